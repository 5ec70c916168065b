/*
 * Checks the settings of Migration through the pair of calls that read them from a text line,
 * setup, and the pair that moves them through a StateCenter, RefreshState and UpdateFromState.
 * Text goes in through setup_from and the six values are read back together through
 * expect_settings, so the tests share one expected order. Rejected lines end the process, so they
 * run as death tests. The last test compares the printed text exactly, through the derived type
 * and through the base reference.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "pro/Inter_Operator.hh"
#include "pro_fixtures.hh"

using namespace Varlo;

namespace {

// setup takes a writable char*, so the line is copied into a string whose buffer lives until the
// call returns.
void setup_from(Inter_Operator& op, const std::string& line) {
    std::string copy = line;
    op.setup(&copy[0]);
}

// The members follow the order of the fields on a setup line after the leading operator number,
// with each parameter right behind its selection. The line "0 5 2 1 3 5 1" therefore becomes {5,
// 2, 1, 3, 5, 1}.
struct Settings {
    unsigned int rate, size, sel1, conf1, sel2, conf2;
};

void expect_settings(const Inter_Operator& op, const Settings& s) {
    EXPECT_EQ(op.rate(), s.rate);
    EXPECT_EQ(op.size(), s.size);
    EXPECT_EQ(op.selection_1(), s.sel1);
    EXPECT_EQ(op.selection_conf_1(), s.conf1);
    EXPECT_EQ(op.selection_2(), s.sel2);
    EXPECT_EQ(op.selection_conf_2(), s.conf2);
}

// An inter operator that is not a migration: it prints nothing.
class Other_Inter : public Inter_Operator {
public:
    Other_Inter() : Inter_Operator(1, maximize) {}
    void execute(Population&, uint32, NetStream&, bool, unsigned int) const override {}
};

// Here both selections come before both parameters, unlike in Settings. Use this array for names
// only, and do not index it and a Settings value with the same position.
const char* const kVariables[] = {
    "_migration_rate",         "_migration_size",
    "_migration_selection_1",  "_migration_selection_2",
    "_migration_selection_conf_1", "_migration_selection_conf_2",
};

} // namespace

TEST(MigrationSettings, DefaultsAndNumber) {
    Migration m(maximize);
    EXPECT_EQ(m.number_operator(), 0u);
    expect_settings(m, {1, 1, 0, 0, 0, 0});
}

TEST(MigrationSettings, SetupReadsTheLineInItsOrder) {
    struct Case {
        const char* line;
        Settings expected;
    };
    // Fields are taken from left to right and a short line leaves the rest at their defaults: "0 7
    // 3 4" sets rate 7, size 3 and selection 1 to 4, while the last three stay 0. Spaces, tabs and
    // trailing words do not matter.
    const Case cases[] = {
        {"0 5 2 1 3 5 1", {5, 2, 1, 3, 5, 1}},
        {"  0\t25 1 1 2 5 1   trailing words", {25, 1, 1, 2, 5, 1}},
        {"0", {1, 1, 0, 0, 0, 0}},
        {"0 7 3", {7, 3, 0, 0, 0, 0}},
        {"0 7 3 4", {7, 3, 4, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Migration m(maximize);
        // Fields missing from the line return to the defaults, not to earlier settings.
        setup_from(m, "0 9 9 9 9 9 9");
        setup_from(m, c.line);
        SCOPED_TRACE(c.line);
        expect_settings(m, c.expected);
    }
}

TEST(MigrationSettingsDeathTest, FirstFailedCheckIsFatal) {
    struct Case {
        const char* line;
        const char* condition;
    };
    // Where a line has several bad fields, the expected condition belongs to the first one in line
    // order. "0 -3 0" has a bad rate and a bad size, and the rate is reported.
    const Case cases[] = {
        {"0 0", "new_migration_rate>0"},
        {"0 -3 0", "new_migration_rate>0"},
        {"0 1 0", "new_migration_size>0"},
        {"0 1 1 -1", "new_migration_selection_1>=0"},
        {"0 1 1 0 -1 -1", "new_migration_selection_conf_1>=0"},
        {"0 1 1 0 0 -1", "new_migration_selection_2>=0"},
        {"0 1 1 0 0 0 -1", "new_migration_selection_conf_2>=0"},
        // Beyond 32 bits a number would wrap into another value, or into a
        // negative one that passes for a missing number.
        {"0 4294967297 1", "new_migration_rate<=2147483647 (new_migration_rate=4294967297)"},
        {"0 1 3000000000", "new_migration_size<=2147483647 (new_migration_size=3000000000)"},
        {"0 1 1 0 -99999999999999999999 0 0",
         "new_migration_selection_conf_1>=-2147483648 "
         "(new_migration_selection_conf_1=-99999999999999999999)"},
        {"4294967296 1 1", "op<=2147483647 (op=4294967296)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The statement runs in a child process, so the exit with status 1 ends the child and the
        // loop goes on to the next line.
        EXPECT_EXIT(
            {
                Migration m(maximize);
                setup_from(m, c.line);
            },
            ::testing::ExitedWithCode(1),
            pro_test::literal(std::string("vrp: Varlo.pro: virtual void "
                                          "Varlo::Inter_Operator::setup(char*): check \"") +
                              c.condition + "\" failed"));
    }
}

TEST(MigrationSettings, StateVariablesRestoreSavedSettings) {
    StateCenter sc;
    // The test reads these objects after RefreshState has written through the center, so the
    // center has to work on the added variables themselves and they must stay alive while it is
    // used.
    State_Vble vars[6];
    for (int i = 0; i < 6; i++) {
        vars[i].set_name(kVariables[i]);
        sc.add(vars[i]);
    }
    Migration m(maximize);
    setup_from(m, "0 5 2 1 3 5 1");
    m.RefreshState(sc);
    for (int i = 0; i < 6; i++) {
        // Each setting is stored as one item of four bytes, the size of an unsigned int here. The
        // later write of the rate uses the same shape.
        EXPECT_EQ(vars[i].get_nitems(), 1u) << kVariables[i];
        EXPECT_EQ(vars[i].get_length(), 4u) << kVariables[i];
    }
    // Selection 1 is 1 and selection 2 is 5 in this line, so storing the wrong one of the two
    // under this name would show.
    unsigned int stored = 0;
    unsigned long nitems, length;
    sc.get_contents_state_variable("_migration_selection_2", reinterpret_cast<char*>(&stored),
                                   sizeof(stored), nitems, length);
    EXPECT_EQ(stored, 5u) << "selection 2 is stored under its own name";

    // Overwriting every setting with 9 first proves that the values seen after the update come
    // from the center and are not left over.
    setup_from(m, "0 9 9 9 9 9 9");
    m.UpdateFromState(sc);
    expect_settings(m, {5, 2, 1, 3, 5, 1});

    // An outside change of one variable takes hold on the next update.
    const unsigned int rate = 12;
    sc.set_contents_state_variable("_migration_rate", reinterpret_cast<const char*>(&rate), 1, 4);
    m.UpdateFromState(sc);
    expect_settings(m, {12, 2, 1, 3, 5, 1});
}

TEST(MigrationSettings, PrintedForm) {
    const std::string defaults = "Migration.\n"
                                 "\t Rate: 1\n"
                                 "\t Size: 1\n"
                                 "\t Selection 1: 0\n"
                                 "\t Selection 1 Parameter: 0\n"
                                 "\t Selection 2: 0\n"
                                 "\t Selection 2 Parameter: 0";
    Migration m(maximize);
    // Both static types must give the same text, so printing through a base reference has to reach
    // the Migration form. The text ends without a line break.
    std::ostringstream as_migration, as_inter;
    as_migration << m;
    as_inter << static_cast<const Inter_Operator&>(m);
    EXPECT_EQ(as_migration.str(), defaults);
    EXPECT_EQ(as_inter.str(), defaults);

    setup_from(m, "0 5 2 1 3 5 1");
    std::ostringstream set;
    set << m;
    EXPECT_EQ(set.str(), "Migration.\n\t Rate: 5\n\t Size: 2\n\t Selection 1: 1\n"
                         "\t Selection 1 Parameter: 3\n\t Selection 2: 5\n"
                         "\t Selection 2 Parameter: 1");

    Other_Inter other;
    std::ostringstream nothing;
    nothing << static_cast<const Inter_Operator&>(other);
    EXPECT_EQ(nothing.str(), "");
}

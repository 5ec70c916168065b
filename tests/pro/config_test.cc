/*
 * Feeds short configuration texts through the stream reader of SetUpParams and checks the
 * settings, the operators that land in the Operator_Pool, the printed form and the refusals. Most
 * tests go through one fixture, whose setup fills its pool; the reader keeps its place in each
 * section between reads, so tests that need a clean start build their own pool and setup. Reading
 * comes first, then for_island or check_runnable where a test needs them, then the getters.
 * Refused input ends the process with exit code 1, so those cases run as googletest death tests
 * and match the condition named in the diagnostic.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "pro/Operator_Pool.hh"
#include "pro/SetUpParams.hh"
#include "pro_fixtures.hh"
#include "req/Adaptive_Penalties.hh"
#include "req/Local_Search.hh"

using namespace Varlo;

namespace {

// General is read by position: 30 runs, 1000 steps, population 60, additional 60, combine 1,
// display 0. ExampleFile and PrintedExampleObject spell these values out again, so a change here
// has to be made there too. Other tests rely on what the text leaves out: it has no Islands
// section, and migration is its only inter operator.
const char* const kExample = "General\n"
                             "30\n"
                             "1000\n"
                             "60\n"
                             "60\n"
                             "1\n"
                             "0\n"
                             "Selections\n"
                             "1 2\n"
                             "4 0\n"
                             "Intra-Operators\n"
                             "0 0.8\n"
                             "1 0.01\n"
                             "Inter-Operators\n"
                             "0 25 1 1 2 5 1\n"
                             "LAN-configuration\n"
                             "10\n"
                             "0\n"
                             "1\n";

// Googletest builds a new fixture object for each test, so the section counters start afresh in
// each one, but they run on between reads inside a test.
class ConfigTest : public ::testing::Test {
protected:
    // The pool must stay declared above setup: members are constructed in the order of
    // declaration, and setup is built from the pool. They are destroyed in reverse, so the pool
    // also outlives setup.
    Operator_Pool pool{pro_test::tiny_problem()};
    SetUpParams setup{pool};

    // The stream is new on each call but setup is not, so a second call adds to what the first one
    // left. A refused text ends the process here and does not return, so such a call belongs
    // inside EXPECT_EXIT.
    void read(const std::string& text) {
        std::istringstream in(text);
        in >> setup;
    }

    // Printing looks up the names of the selections, so a selection number without a selector ends
    // the process here although reading accepted it.
    std::string printed() const {
        std::ostringstream out;
        out << setup;
        return out.str();
    }

    // Uses EXPECT, not ASSERT, so one wrong value does not hide the others. A failure is reported
    // at the line in this helper, not at the caller's.
    void expect_general(unsigned int runs, unsigned int steps, unsigned int p, unsigned int a,
                        bool combine, bool display) const {
        EXPECT_EQ(setup.independent_runs(), runs);
        EXPECT_EQ(setup.nb_evolution_steps(), steps);
        EXPECT_EQ(setup.population_size(), p);
        EXPECT_EQ(setup.population_additional_size(), a);
        EXPECT_EQ(setup.combine(), combine);
        EXPECT_EQ(setup.display_state(), display);
    }
};

// The tests see an operator's probability through this printed text, so they also depend on its
// wording and number format.
std::string operator_text(const Intra_Operator& op) {
    std::ostringstream out;
    out << op;
    return out.str();
}

} // namespace

// Sizes are checked with ASSERT before operators are fetched by index, so a short list stops the
// test instead of reaching past the end.
TEST_F(ConfigTest, ExampleFile) {
    read(kExample);
    expect_general(30, 1000, 60, 60, true, false);
    // A Selections line holds the selection and then its parameter. The first line, \"1 2\", goes
    // to the parents and the second, \"4 0\", to the offspring.
    EXPECT_EQ(setup.select_parents(), 1u);
    EXPECT_EQ(setup.parameter_select_parents(), 2u);
    EXPECT_EQ(setup.select_offsprings(), 4u);
    EXPECT_EQ(setup.parameter_select_offsprings(), 0u);
    ASSERT_EQ(setup.intra_operators_size(), 2u);
    EXPECT_EQ(setup.intra_operator_index(0), 0u);
    EXPECT_EQ(setup.intra_operator_index(1), 1u);
    ASSERT_EQ(pool.intra_operators().size(), 2);
    EXPECT_EQ(pool.intra_operator(0).number_operator(), 0u);
    EXPECT_EQ(pool.intra_operator(1).number_operator(), 1u);
    EXPECT_EQ(operator_text(pool.intra_operator(0)), "Crossover_PMX (Version 1). Probability: 0.8");
    EXPECT_EQ(operator_text(pool.intra_operator(1)), "Mutation. Probability: 0.01");
    ASSERT_EQ(setup.inter_operators_size(), 1u);
    EXPECT_EQ(setup.inter_operator_index(0), 0u);
    // From \"0 25 1 1 2 5 1\" the leading 0 picks the operator; then come rate 25, size 1,
    // selection 1 with parameter 2, and selection 5 with parameter 1.
    const Inter_Operator& migration = pool.inter_operator(0);
    EXPECT_EQ(migration.rate(), 25u);
    EXPECT_EQ(migration.size(), 1u);
    EXPECT_EQ(migration.selection_1(), 1u);
    EXPECT_EQ(migration.selection_conf_1(), 2u);
    EXPECT_EQ(migration.selection_2(), 5u);
    EXPECT_EQ(migration.selection_conf_2(), 1u);
    EXPECT_EQ(setup.refresh_global_state(), 10u);
    EXPECT_FALSE(setup.synchronized());
    EXPECT_EQ(setup.check_asynchronous(), 1u);
}

// Files written with CR or CR LF line ends read as the same lines: the whole
// configuration prints as it does from LF line ends.
TEST_F(ConfigTest, ExampleFileWithOtherLineEnds) {
    // The LF text goes into the fixture's setup once and serves as the reference that both
    // variants below are compared with.
    read(kExample);
    for (const char* end : {"\r", "\r\n"}) {
        // Wrapping the literal in std::string compares the characters; two plain literals would
        // compare addresses.
        SCOPED_TRACE(end == std::string("\r") ? "CR" : "CR LF");
        std::string text;
        // Swaps each LF for the line end under test and copies the other characters. Both arms
        // build a std::string because the conditional needs one common type.
        for (const char* c = kExample; *c != '\0'; c++)
            text += *c == '\n' ? std::string(end) : std::string(1, *c);
        // A fresh pool and setup are needed: reading the variant into the fixture would go on from
        // its counters and add the operators a second time.
        Operator_Pool other_pool(pro_test::tiny_problem());
        SetUpParams other(other_pool);
        std::istringstream in(text);
        in >> other;
        std::ostringstream out;
        out << other;
        EXPECT_EQ(out.str(), printed());
    }
}

// Three defaults are not zero or false: combine is on, and the refresh and check intervals are 1.
// The population sizes stay 0, so this setup can be read and printed but would not pass
// check_runnable.
TEST_F(ConfigTest, EmptyFileKeepsDefaults) {
    read("");
    expect_general(0, 0, 0, 0, true, false);
    EXPECT_EQ(setup.refresh_global_state(), 1u);
    EXPECT_FALSE(setup.synchronized());
    EXPECT_EQ(setup.check_asynchronous(), 1u);
    EXPECT_EQ(setup.select_parents(), 0u);
    EXPECT_EQ(setup.select_offsprings(), 0u);
    EXPECT_EQ(setup.parameter_select_parents(), 0u);
    EXPECT_EQ(setup.parameter_select_offsprings(), 0u);
    EXPECT_EQ(setup.intra_operators_size(), 0u);
    EXPECT_EQ(setup.inter_operators_size(), 0u);
    EXPECT_EQ(pool.intra_operators().size(), 0);
}

// Lines that are skipped do not use up a position: in \"# runs\", empty line, -5, 8, blanks, 9 the
// runs become 8 and the steps 9. Positions that no line reaches keep their defaults.
TEST_F(ConfigTest, GeneralSectionLines) {
    struct Case {
        const char* text;
        unsigned int runs, steps, p, a;
        bool combine, display;
    };
    // In the case with mixed ends, \"3\\r\\n4\\r5\\n\\r6\", the CR LF pair is one end, and the CR
    // after the LF closes an empty line, which is skipped. So 3, 4, 5 and 6 fill the first four
    // positions.
    const Case cases[] = {
        // Lines before any keyword belong to General.
        {"3\n4\n5\n6\n0\n1\n", 3, 4, 5, 6, false, true},
        // Only the position counts: the second number of a line is ignored.
        {"2 10\n7\n", 2, 7, 0, 0, true, false},
        // A seventh number changes nothing.
        {"1\n2\n3\n4\n1\n0\n99\n", 1, 2, 3, 4, true, false},
        // Comments, empty lines and negative numbers are skipped.
        {"# runs\n\n-5\n8\n  \t\n9\n", 8, 9, 0, 0, true, false},
        // Repeating the keyword continues where the first occurrence stopped.
        {"General\n1\n2\n3\n4\n0\n1\nGeneral\n77\n", 1, 2, 3, 4, false, true},
        {"General\n1\n2\nGeneral\n3\n", 1, 2, 3, 0, true, false},
        // Anything may follow the keyword on its line.
        {"Selections\n2 1\nGeneral section follows\n11\n", 11, 0, 0, 0, true, false},
        // Keywords are case-sensitive: "general" switches nothing.
        {"Selections\n2 1\ngeneral\n3 4\n", 0, 0, 0, 0, true, false},
        // The last line counts without a final line break.
        {"5\n6", 5, 6, 0, 0, true, false},
        // Line ends may be mixed; a CR alone ends a line.
        {"3\r\n4\r5\n\r6", 3, 4, 5, 6, true, false},
        // The largest number that fits is taken as it is.
        {"2147483647\n2147483647\n", 2147483647u, 2147483647u, 0, 0, true, false},
    };
    // Each case gets its own pool and setup; with a shared one the second case would start at the
    // position where the first stopped.
    for (const Case& c : cases) {
        Operator_Pool p(pro_test::tiny_problem());
        SetUpParams s(p);
        std::istringstream in(c.text);
        in >> s;
        SCOPED_TRACE(c.text);
        EXPECT_EQ(s.independent_runs(), c.runs);
        EXPECT_EQ(s.nb_evolution_steps(), c.steps);
        EXPECT_EQ(s.population_size(), c.p);
        EXPECT_EQ(s.population_additional_size(), c.a);
        EXPECT_EQ(s.combine(), c.combine);
        EXPECT_EQ(s.display_state(), c.display);
    }
}

// Since \"general\" neither switches the section nor uses up a line of it, \"3 4\" is the second
// Selections line and sets the offspring to 3 with parameter 4.
TEST_F(ConfigTest, LowerCaseKeywordLeavesTheSectionAsItWas) {
    read("Selections\n2 1\ngeneral\n3 4\n");
    EXPECT_EQ(setup.select_offsprings(), 3u);
    EXPECT_EQ(setup.parameter_select_offsprings(), 4u);
}

// The first read uses up the parents' line, with parameter 0 since none is given. In the second
// read \"2 7 surplus 9\" is therefore the offspring's line, its tail ignored, and \"5 -4\" is the
// third. On either of the first two lines a negative parameter would be fatal.
TEST_F(ConfigTest, SelectionsSection) {
    read("Selections\n3\n");
    EXPECT_EQ(setup.select_parents(), 3u);
    EXPECT_EQ(setup.parameter_select_parents(), 0u);

    // A third line is ignored, even with a negative parameter.
    read("Selections\n2 7 surplus 9\n5 -4\n");
    EXPECT_EQ(setup.select_offsprings(), 2u);
    EXPECT_EQ(setup.parameter_select_offsprings(), 7u);
    EXPECT_EQ(setup.select_parents(), 3u);
}

// The first text fills runs and steps, so the lone 3 of the second lands in the third position,
// the population size. The new operator is appended behind the first: pool position 0 stays the
// mutation and position 1 becomes the crossover.
TEST_F(ConfigTest, SecondFileContinuesTheCounters) {
    read("1\n2\nIntra-Operators\n1 0.5\n");
    read("3\nIntra-Operators\n0 0.25\n");
    expect_general(1, 2, 3, 0, true, false);
    ASSERT_EQ(setup.intra_operators_size(), 2u);
    EXPECT_EQ(setup.intra_operator_index(1), 1u);
    EXPECT_EQ(operator_text(pool.intra_operator(1)),
              "Crossover_PMX (Version 1). Probability: 0.25");
    EXPECT_EQ(operator_text(pool.intra_operator(0)), "Mutation. Probability: 0.5");
}

// The three numbers are the refresh interval, the synchronous flag and the check interval. For the
// flag, 7 counts as true like any nonzero number would in C++, and the fourth number, 9, is
// ignored.
TEST_F(ConfigTest, LanConfigurationSection) {
    read("LAN-configuration\n5\n7\n2\n9\n");
    EXPECT_EQ(setup.refresh_global_state(), 5u);
    EXPECT_TRUE(setup.synchronized());
    EXPECT_EQ(setup.check_asynchronous(), 2u);

    // Negative numbers are skipped without using up a position, so -1, 4, 0, -1, 3 reads as 4, 0,
    // 3. The fixture's setup has its three positions filled already, hence the new one.
    Operator_Pool p(pro_test::tiny_problem());
    SetUpParams s(p);
    std::istringstream in("LAN-configuration\n-1\n4\n0\n-1\n3\n");
    in >> s;
    EXPECT_EQ(s.refresh_global_state(), 4u);
    EXPECT_FALSE(s.synchronized());
    EXPECT_EQ(s.check_asynchronous(), 3u);
}

// Operator 1 appears twice and must give two objects with their own probabilities, 0.25 and 0.75;
// sharing one object would let the later line overwrite the earlier.
TEST_F(ConfigTest, IntraOperatorsEachFromTheirOwnLine) {
    read("Intra-Operators\n1 0.25\n0 0.5\n1 0.75 surplus\n");
    ASSERT_EQ(setup.intra_operators_size(), 3u);
    // The index is the place in the pool, not the operator number: the numbers in line order are
    // 1, 0, 1 while the indexes are 0, 1, 2.
    for (unsigned int i = 0; i < 3; i++)
        EXPECT_EQ(setup.intra_operator_index(i), i);
    ASSERT_EQ(pool.intra_operators().size(), 3);
    EXPECT_EQ(pool.intra_operator(0).number_operator(), 1u);
    EXPECT_EQ(pool.intra_operator(1).number_operator(), 0u);
    EXPECT_EQ(pool.intra_operator(2).number_operator(), 1u);
    EXPECT_NE(&pool.intra_operator(0), &pool.intra_operator(2));
    EXPECT_EQ(operator_text(pool.intra_operator(0)), "Mutation. Probability: 0.25");
    EXPECT_EQ(operator_text(pool.intra_operator(1)), "Crossover_PMX (Version 1). Probability: 0.5");
    EXPECT_EQ(operator_text(pool.intra_operator(2)), "Mutation. Probability: 0.75");
}

// The lines come in rising order, so place i in the pool must hold operator number i. Each line
// carries a probability because the reader refuses an operator line without one.
TEST_F(ConfigTest, EveryIntraOperatorNumberIsKnown) {
    read("Intra-Operators\n0 0.1\n1 0.1\n2 0.1\n3 0.1\n4 0.1\n5 0.1\n");
    ASSERT_EQ(pool.intra_operators().size(), 6);
    for (unsigned int i = 0; i < 6; i++)
        EXPECT_EQ(pool.intra_operator(i).number_operator(), i);
}

// This is the accepted side of the limit; a line of 200 characters is refused in
// RejectedValuesAreFatal.
TEST_F(ConfigTest, LinesUpToTheBufferAreRead) {
    // 199 characters fit the line buffer.
    std::string line = "12";
    // Pads \"12\" with 197 blanks, so the value stays 12 while the length reaches 199.
    line += std::string(199 - line.size(), ' ');
    ASSERT_EQ(line.size(), 199u);
    // The same line is read twice, once closed by a line break and once by the end of the text, so
    // both ways of ending must cope with the full length.
    read(line + "\n" + line);
    EXPECT_EQ(setup.independent_runs(), 12u);
    EXPECT_EQ(setup.nb_evolution_steps(), 12u);
}

// The word is 67 characters long and starts with a real keyword, so matching only its beginning
// would switch to General. The section stays Selections, and neither the word nor the empty line
// uses up a position: 1 goes to the parents and 2 to the offspring.
TEST_F(ConfigTest, OverlongFirstWordIsNotAKeyword) {
    const std::string word = "General" + std::string(60, 'x');
    read("Selections\n" + word + "\n1 1\n\n2 2\n");
    EXPECT_EQ(setup.select_parents(), 1u);
    EXPECT_EQ(setup.select_offsprings(), 2u);
    EXPECT_EQ(setup.independent_runs(), 0u);
}

// Compares the whole text, so tabs, blank lines and the line break at the end are part of what is
// fixed. Selection 0 prints as Random Selection, and the two empty operator lists leave just their
// headings.
TEST_F(ConfigTest, PrintedDefaultObject) {
    const std::string expected = "CONFIGURATION -------------------------------------------\n"
                                 "\n"
                                 "\tIndependent runs : 0\n"
                                 "\tEvolution steps: 0\n"
                                 "\tSize of Population: 0\n"
                                 "\tSize of Additional population: 0\n"
                                 "\tWith combination between parents and offsprings\n"
                                 "\tDisplay State: 0\n"
                                 "\n"
                                 "\tSelections:\n"
                                 "\t-----------\n"
                                 "\n"
                                 "\tSelection parents    -> Random Selection\n"
                                 "\tParameter of selection: 0\n"
                                 "\tSelection offsprings -> Random Selection\n"
                                 "\tParameter of selection: 0\n"
                                 "\n"
                                 "\tIntra_Operators: \n"
                                 "\t-----------\n"
                                 "\n"
                                 "\n"
                                 "\tInter_Operators: \n"
                                 "\t-----------\n"
                                 "\n"
                                 "\n"
                                 "\tLAN configuration:\n"
                                 "\t----------------------\n"
                                 "\n"
                                 "\tRefresh global state in number of generations: 1\n"
                                 "\tRunning in asynchronous mode\n"
                                 "\tInterval for checking asynchronous receptions: 1\n"
                                 "\n"
                                 "\n"
                                 "\n"
                                 "END CONFIGURATION -------------------------------------------\n"
                                 "\n";
    EXPECT_EQ(printed(), expected);
}

TEST_F(ConfigTest, PrintedExampleObject) {
    read(kExample);
    const std::string text = printed();
    // Each part is searched for on its own, so the order of the parts is not checked, but the
    // lines inside one part must follow each other exactly.
    const char* const lines[] = {
        "\tIndependent runs : 30\n\tEvolution steps: 1000\n\tSize of Population: 60\n"
        "\tSize of Additional population: 60\n",
        "\tSelection parents    -> Tournament Selection.\n\tParameter of selection: 2\n"
        "\tSelection offsprings -> Selection of best ordered individuals.\n"
        "\tParameter of selection: 0\n",
        "\n\tCrossover_PMX (Version 1). Probability: 0.8\n\tMutation. Probability: 0.01\n\n",
        "\n\tOperator: Migration.\n\t Rate: 25\n\t Size: 1\n\t Selection 1: 1\n"
        "\t Selection 1 Parameter: 2\n\t Selection 2: 5\n\t Selection 2 Parameter: 1\n\n",
        "\tRefresh global state in number of generations: 10\n\tRunning in asynchronous mode\n",
    };
    for (const char* part : lines)
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

// Selection 6 is used for both roles, with parameters 2 and 0 so that the two printed blocks
// differ.
TEST_F(ConfigTest, BestDistinctSelectionIsPrintedAndMirrored) {
    read("Selections\n6 2\n6 0\n");
    EXPECT_NE(printed().find("\tSelection parents    -> Best Distinct Selection.\n"
                             "\tParameter of selection: 2\n"
                             "\tSelection offsprings -> Best Distinct Selection.\n"
                             "\tParameter of selection: 0\n"),
              std::string::npos)
        << printed();

    // The round trip goes through state variables found by name, so these strings must match the
    // names that setup uses.
    StateCenter sc;
    State_Vble parents("_select_parents", sc), offsprings("_select_offsprings", sc);
    State_Vble parameter_1("_parameter_select_parents", sc);
    State_Vble parameter_2("_parameter_select_offsprings", sc);
    State_Vble display("_display_state", sc);
    setup.RefreshState(sc);
    // Clears the values between saving and restoring; without this the checks below would pass
    // even if UpdateFromState did nothing.
    setup.select_parents(0);
    setup.select_offsprings(0);
    setup.UpdateFromState(sc);
    EXPECT_EQ(setup.select_parents(), 6u);
    EXPECT_EQ(setup.select_offsprings(), 6u);
}

// The selections and parameters are 1, 2, 3 and 4, each different, so two variables swapped on the
// way out or back would show.
TEST_F(ConfigTest, StateVariablesMirrorSelectionsAndDisplay) {
    const char* names[] = {"_select_parents", "_parameter_select_parents", "_select_offsprings",
                           "_parameter_select_offsprings", "_display_state"};
    StateCenter sc;
    // Here the variables are built without a name and registered afterwards; the name is set
    // before add.
    State_Vble vars[5];
    for (int i = 0; i < 5; i++) {
        vars[i].set_name(names[i]);
        sc.add(vars[i]);
    }
    read("General\n1\n1\n1\n1\n1\n1\nSelections\n1 2\n3 4\n");
    setup.RefreshState(sc);
    // The four selection values take 4 bytes each, the size of an unsigned int, and the display
    // flag takes 1.
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(vars[i].get_length(), 4u) << names[i];
    EXPECT_EQ(vars[4].get_length(), 1u);

    setup.select_parents(0);
    setup.parameter_select_parents(0);
    setup.select_offsprings(0);
    setup.parameter_select_offsprings(0);
    setup.display_state(false);
    // The call through a const reference compiles only while UpdateFromState is a const method,
    // although it changes what the getters of setup return.
    const SetUpParams& view = setup;
    view.UpdateFromState(sc);
    EXPECT_EQ(setup.select_parents(), 1u);
    EXPECT_EQ(setup.parameter_select_parents(), 2u);
    EXPECT_EQ(setup.select_offsprings(), 3u);
    EXPECT_EQ(setup.parameter_select_offsprings(), 4u);
    EXPECT_TRUE(setup.display_state());
}

// Ones in the first four General positions are enough, since the refresh interval is 1 by default.
// A failed check would end the process, so reaching SUCCEED is the result.
TEST_F(ConfigTest, RunnableSetupPassesTheCheck) {
    read("1\n1\n1\n1\n");
    setup.check_runnable();
    SUCCEED();
}

using ConfigDeathTest = ConfigTest;

// EXPECT_EXIT runs its statement in a child process, so the fixture's setup in the parent stays
// untouched and can serve each case in turn. Googletest also runs suites whose name ends in
// DeathTest before the others.
TEST_F(ConfigDeathTest, RejectedValuesAreFatal) {
    // The first number past the intra-operator family, and its last member.
    const std::string past = std::to_string(Varlo::intra_operator_count());
    // Both bounds come from the family's count, so they follow when an operator is added. With a
    // count of 10 the expected text would be \"op<=9 (op=10)\". The fixed 42 in the cases needs
    // the count to stay at 42 or less.
    const std::string last = std::to_string(Varlo::intra_operator_count() - 1);
    struct Case {
        std::string text;
        std::string condition;
    };
    // The line limit counts blanks too: 250 blanks and a 3 make 251 characters. For the large
    // numbers, 32-bit wrapping would turn 4294967296 into 0 and 3000000000 into -1294967296, so
    // the message must show the number as it was written.
    const Case cases[] = {
        {"Selections\n1 -2\n", "parameter>=0"},
        {"Selections\n1 2\n4 -1\n", "parameter>=0"},
        {"LAN-configuration\n5\n1\n0\n", "op>0"},
        {"Inter-Operators\n2 5 1\n", "index < _inter_operators.size()"},
        {"Intra-Operators\n" + past + " 0.5\n", "op<=" + last + " (op=" + past + ")"},
        {"Intra-Operators\n0 0.5\n42 0.5\n", "op<=" + last + " (op=42)"},
        {"General\n1\n" + std::string(200, '7') + "\n2\n", "line length<200"},
        {"General\n" + std::string(250, ' ') + "3", "line length<200"},
        {"General\r1\r" + std::string(200, '7') + "\r2\r", "line length<200"},
        // A number beyond 32 bits is refused by name instead of wrapping into
        // another value (or a negative one, which would be skipped).
        {"General\n2\n3000000000\n60\n", "op<=2147483647 (op=3000000000)"},
        {"General\n4294967296\n", "op<=2147483647 (op=4294967296)"},
        {"General\n  -3000000000 trials\n", "op>=-2147483648 (op=-3000000000)"},
        {"General\n99999999999999999999999\n", "op<=2147483647 (op=99999999999999999999999)"},
        {"Selections\n1 2147483648\n", "parameter<=2147483647 (parameter=2147483648)"},
        {"LAN-configuration\n5000000000\n", "op<=2147483647 (op=5000000000)"},
        {"Intra-Operators\n4294967296 0.5\n", "op<=2147483647 (op=4294967296)"},
        {"Inter-Operators\n0 1 1 1 2 5 2147483648\n",
         "new_migration_selection_conf_2<=2147483647 (new_migration_selection_conf_2=2147483648)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Passes only if the child ends with exit code 1 and its error output matches the
        // condition; a crash or a normal return fails the case.
        EXPECT_EXIT(read(c.text), ::testing::ExitedWithCode(1), pro_test::fatal_check(c.condition));
    }
}

// The function's signature is part of the expected text, so renaming the reader or changing its
// parameters changes this diagnostic.
TEST_F(ConfigDeathTest, ReaderNamesItselfInTheDiagnostic) {
    EXPECT_EXIT(read("Selections\n1 -2\n"), ::testing::ExitedWithCode(1),
                pro_test::literal("vrp: Varlo.pro: std::istream& Varlo::operator>>(std::istream&, "
                                  "Varlo::SetUpParams&): check \"parameter>=0\" failed"));
}

// The line has an operator number, 3, but nothing after it; no default probability is put in its
// place.
TEST_F(ConfigDeathTest, IntraOperatorLineWithoutProbabilityIsFatal) {
    EXPECT_EXIT(read("Intra-Operators\n3\n"), ::testing::ExitedWithCode(1),
                "check \"" + pro_test::literal(kProbabilityFollows) + "\" failed");
}

// The reader does not check that selection 9 exists, as the getter shows. The refusal comes when
// printing looks the selector up.
TEST_F(ConfigDeathTest, UnknownSelectionFailsWhenPrinted) {
    read("Selections\n9 0\n");
    EXPECT_EQ(setup.select_parents(), 9u);
    EXPECT_EXIT(printed(), ::testing::ExitedWithCode(1),
                pro_test::fatal_check("index < _selectors.size()"));
}

TEST_F(ConfigDeathTest, UnrunnableSetupIsFatal) {
    struct Case {
        const char* text;
        const char* condition;
    };
    // The empty text leaves both population sizes at 0, yet the population size is the one
    // reported, so the order of the checks matters. A refresh interval of 0 passes the reader and
    // is stopped only by check_runnable.
    const Case cases[] = {
        {"", "population_size>=1"},
        {"1\n1\n0\n5\n", "population_size>=1"},
        {"1\n1\n5\n0\n", "population_additional_size>=1"},
        {"1\n1\n5\n5\nLAN-configuration\n0\n", "refresh_global_state>=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Reading happens inside the child as well, so the numbers of one case do not move the
        // parent's counters for the next.
        EXPECT_EXIT(
            {
                read(c.text);
                setup.check_runnable();
            },
            ::testing::ExitedWithCode(1),
            pro_test::literal(std::string("vrp: Varlo.pro: void "
                                          "Varlo::SetUpParams::check_runnable() const: check \"") +
                              c.condition + "\" failed"));
    }
}

// The Islands section: island r takes the value at (r - 1) modulo the count,
// process 0 the first; settings the section leaves alone keep the file's.
TEST_F(ConfigTest, IslandSettingsAreAppliedByRank) {
    // An Islands line is a setting number followed by the values to share out, and setting 3 is
    // written in percent: 20 becomes a target of 0.2. Lists may differ in length, here three
    // neighbour counts against two flags, and each wraps by its own count.
    const std::string text = "General\n1\n10\n50\n40\n1\n0\nSelections\n7 2\n8 500\n"
                             "Intra-Operators\n7 1.0 20 1\n9 0.5 0.2\n"
                             "Islands\n1 20 30 10 // neighbours\n2 1 0\n3 20 40\n"
                             "4 50 25\n6 500 1000 250\n";
    struct Case {
        int rank;
        int neighbours;
        bool swap_star;
        double target;
        unsigned int parents;
        unsigned int restart;
    };
    // Rank 3 takes index 2 modulo 3 = 2, so 10 neighbours, and 2 modulo 2 = 0, so flag 1 and
    // target 0.2. Rank 4 wraps to 20 neighbours but takes the second flag, 3 modulo 2 = 1. Rank 0
    // gets the same values as rank 1.
    const Case cases[] = {
        {0, 20, true, 0.2, 50, 500}, {1, 20, true, 0.2, 50, 500},  {2, 30, false, 0.4, 25, 1000},
        {3, 10, true, 0.2, 50, 250}, {4, 20, false, 0.4, 25, 500}, {7, 20, true, 0.2, 50, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        // for_island changes the operators in the pool and not only the setup, so each rank starts
        // from a pool read anew.
        Operator_Pool p(pro_test::tiny_problem());
        SetUpParams s(p);
        std::istringstream in(text);
        in >> s;
        s.for_island(c.rank);
        // The casts rely on the order of the Intra-Operators lines: operator 7 is at place 0 and
        // operator 9 at place 1. A reference cast to the wrong type throws std::bad_cast, which
        // fails the test.
        const auto& search = dynamic_cast<const Local_Search&>(p.intra_operator(0));
        EXPECT_EQ(search.neighbours(), c.neighbours);
        EXPECT_EQ(search.swap_star(), c.swap_star);
        EXPECT_DOUBLE_EQ(
            dynamic_cast<const Adaptive_Penalties&>(p.intra_operator(1)).penalty_target(),
            c.target);
        EXPECT_EQ(s.population_size(), c.parents);
        EXPECT_EQ(s.population_additional_size(), 40u) << "no line for the offspring";
        EXPECT_EQ(s.restart_generations(), c.restart);
    }
}

// Compares the whole printed configuration before and after for_island, so a change to any printed
// setting would show. The section's heading is left out of the print when the file has none.
TEST_F(ConfigTest, WithoutAnIslandsSectionEveryIslandIsAlike) {
    read(kExample);
    const std::string before = printed();
    EXPECT_FALSE(setup.islands_differ());
    setup.for_island(3);
    EXPECT_EQ(printed(), before);
    EXPECT_EQ(before.find("Islands"), std::string::npos);
}

TEST_F(ConfigDeathTest, IslandSettingsRefusedAreFatal) {
    struct Case {
        std::string text;
        int rank;
        std::string condition;
    };
    // The rank decides which value is tried: rank 2 takes the second entry of \"3 20 100\", so the
    // message names 100 and not 20. In the last case the restart value 100 finds no taker with
    // offspring selection 6, while IslandSettingsAreAppliedByRank sets it with selection 8.
    const Case cases[] = {
        {"Islands\n7 1 2\n", 1, "setting>=1 && setting<=6"},
        {"Islands\n1\n", 1, "a value follows the setting"},
        // No local search to take a neighbour count, island 2's target out of range.
        {"Intra-Operators\n3 1.0\nIslands\n1 20\n", 1,
         "an operator takes island setting 1 value 20"},
        {"Intra-Operators\n9 0.5 0.2\nIslands\n3 20 100\n", 2,
         "an operator takes island setting 3 value 100"},
        {"Selections\n7 2\n6 0\nIslands\n6 100\n", 1,
         "an operator takes island setting 6 value 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Reading and applying stand in one block, so a refusal in either step counts for the
        // case.
        EXPECT_EXIT(
            {
                read(c.text);
                setup.for_island(c.rank);
            },
            ::testing::ExitedWithCode(1), pro_test::fatal_check(c.condition));
    }
}

// Inter operator 1, islands that share one plan: a period in seconds above 0
// and optionally the least customers of a part above 0, then nothing or a
// comment; only a configured line makes the run share a plan.
TEST_F(ConfigTest, PlanSharingLineGivesItsPeriodAndLeast) {
    // A null pointer means that no plan is shared, both before a read and after a file that
    // configures migration alone.
    EXPECT_EQ(setup.plan_sharing(), nullptr);
    read(kExample);
    EXPECT_EQ(setup.plan_sharing(), nullptr) << "migration alone shares no plan";

    const Plan_Sharing::Search own = Plan_Sharing::own_operators;
    const Plan_Sharing::Search population = Plan_Sharing::region_population;
    struct Case {
        const char* line;
        double period;
        int least;
        Plan_Sharing::Search search;
    };
    // After the operator number come the period, the least and the search. A missing least gives
    // kDefaultLeast, and a search that is missing or 0 gives own_operators, while 1 gives
    // region_population. Tabs, blanks at the end, a CR and a // comment must not disturb the
    // figures.
    const Case cases[] = {
        {"1 2", 2.0, Plan_Sharing::kDefaultLeast, own},
        {"1 0.3 120", 0.3, 120, own},
        {"1 0.25\t1", 0.25, 1, own},
        {"1 5e-1 40 // half a second", 0.5, 40, own},
        {"1 1.5 // no least", 1.5, Plan_Sharing::kDefaultLeast, own},
        {"1 3 200\r", 3.0, 200, own},
        {"1 3 200   ", 3.0, 200, own},
        {"1 10 300 1", 10.0, 300, population},
        {"1 10 300 0 // the island's operators", 10.0, 300, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Operator_Pool fresh(pro_test::tiny_problem());
        SetUpParams params(fresh);
        // A migration line goes first, so the plan sharing line is also read correctly when it is
        // not the only inter operator.
        std::istringstream in(std::string("Inter-Operators\n0 25 1 1 2 5 1\n") + c.line + "\n");
        in >> params;
        const Plan_Sharing* sharing = params.plan_sharing();
        // ASSERT stops the test here, since the checks below follow the pointer.
        ASSERT_NE(sharing, nullptr);
        EXPECT_DOUBLE_EQ(sharing->period(), c.period);
        EXPECT_EQ(sharing->least(), c.least);
        EXPECT_EQ(sharing->search(), c.search);
        // The pointer must be the pool's own operator and not a copy, so that both ways of
        // reaching it see the same object.
        EXPECT_EQ(sharing, &fresh.inter_operator(1));
    }
}

TEST_F(ConfigDeathTest, PlanSharingLineRefusedIsFatal) {
    // One message covers each line in the list, whichever figure is wrong, so the cases tell only
    // that a line was refused and not why.
    const std::string figures = "after the number come a period in seconds (above 0) and, "
                                "optionally, the least customers of a part (above 0) and the "
                                "search (0 or 1), then nothing or a comment";
    // Some of these look nearly right: \"300x\" and \"2x\" have letters stuck to the number, 1.5
    // is not a whole least, 7 is no search, and a single slash starts no comment. The period must
    // also be finite and has an upper bound: 1e7 is above 0 and still refused.
    const char* const refused[] = {
        "1",          "1 // nothing", "1 0",      "1 0.0 300", "1 -2",
        "1 -0.5 300", "1 2 0",        "1 2 -300", "1 2 300 7", "1 2 300 1 1",
        "1 2 300 -1", "1 2 300x",     "1 2x",     "1 2 many",  "1 2 1.5",
        "1 nan",      "1 inf",        "1 1e7",    "1 2 / one",
    };
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        // The list has no migration line in front, so the refusal depends on the plan sharing line
        // alone.
        EXPECT_EXIT(read(std::string("Inter-Operators\n") + line + "\n"),
                    ::testing::ExitedWithCode(1), pro_test::fatal_check(figures));
    }
    // A least beyond 32 bits is refused by name.
    EXPECT_EXIT(read("Inter-Operators\n1 2 3000000000\n"), ::testing::ExitedWithCode(1),
                pro_test::fatal_check("least<=2147483647 (least=3000000000)"));
}

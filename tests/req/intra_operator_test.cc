/*
 * Checks the intra operators through their common interface: creation by number, parsing of a
 * setup line, printed form, saved state and the pairing done by execute. kOperators holds the
 * expected values; the parameterised tests run once per row, and the table tests compare the
 * library's own table with it index by index. The probability is observed through the printed
 * form. The execute tests depend on one global random generator: they seed it, replay the expected
 * draws by hand, then seed it again for the operator, so a draw added between a seeding and the
 * code it governs breaks the comparison.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "Quorra/States.hh"
#include "Quorra/random.hh"
#include "req/Crossover_CX.hh"
#include "req/Crossover_ER.hh"
#include "req/Crossover_OX.hh"
#include "req/Crossover_PMX.hh"
#include "req/Intra_Operator.hh"
#include "req/Mutation.hh"
#include "req_support.hh"

using Varlo::Intra_Operator;
using Varlo::Solution;
using namespace req_test;

namespace {

struct OperatorInfo {
    unsigned int number;
    const char* printed;
    const char* state;
    // The signature as the failure message shows it, with "virtual" and the parameter list; it
    // goes through regex_quote before it is matched.
    const char* setup_name;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OperatorInfo; otherwise a failing parameter is shown as raw bytes.
void PrintTo(const OperatorInfo& info, std::ostream* os) { *os << info.printed; }

// A row's position must equal its number, because the table test indexes this array by operator
// number. From number 2 on, the state name ends in the number minus 2: operator 5 saves under
// _user_op_probability3.
const OperatorInfo kOperators[] = {
    {0, "Crossover_PMX (Version 1).", "_crossover_probability",
     "virtual void Varlo::Crossover_PMX1::setup(char*)"},
    {1, "Mutation.", "_mutation_probability", "virtual void Varlo::Mutation::setup(char*)"},
    {2, "Crossover_PMX (Version 2).", "_user_op_probability0",
     "virtual void Varlo::Crossover_PMX2::setup(char*)"},
    {3, "Crossover_OX.", "_user_op_probability1", "virtual void Varlo::Crossover_OX::setup(char*)"},
    {4, "Crossover_CX.", "_user_op_probability2", "virtual void Varlo::Crossover_CX::setup(char*)"},
    {5, "Crossover_ER.", "_user_op_probability3", "virtual void Varlo::Crossover_ER::setup(char*)"},
    {6, "Route_Split.", "_user_op_probability4", "virtual void Varlo::Route_Split::setup(char*)"},
    {7, "Local_Search.", "_user_op_probability5",
     "virtual void Varlo::Local_Search::setup(char*)"},
    {8, "Route_Decomposition.", "_user_op_probability6",
     "virtual void Varlo::Route_Decomposition::setup(char*)"},
    {9, "Adaptive_Penalties (repair).", "_user_op_probability7",
     "virtual void Varlo::Adaptive_Penalties::setup(char*)"},
    {10, "Ruin_Recreate (SISR).", "_user_op_probability8",
     "virtual void Varlo::Ruin_Recreate::setup(char*)"},
};

// Copies the line because setup takes a writable, NUL-terminated char*. The buffer is gone when
// make returns, so an operator must not hold on to it. The number must be a known one: create's
// result is used without a null check.
std::unique_ptr<Intra_Operator> make(unsigned int number, const std::string& line) {
    std::unique_ptr<Intra_Operator> op(Intra_Operator::create(number));
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    op->setup(text.data());
    return op;
}

std::string printed(const Intra_Operator& op) {
    std::ostringstream os;
    os << op;
    return os.str();
}

// Puts a backslash before each regex metacharacter, so "setup(char*)" becomes "setup\(char\*\)"
// and matches itself literally.
std::string regex_quote(const std::string& s) {
    std::string out;
    for (char ch : s) {
        if (std::strchr("()[]*.\\+?{}|^$", ch))
            out += '\\';
        out += ch;
    }
    return out;
}

} // namespace

class IntraOperatorEach : public testing::TestWithParam<OperatorInfo> {};

TEST_P(IntraOperatorEach, CreatedByNumber) {
    std::unique_ptr<Intra_Operator> op(Intra_Operator::create(GetParam().number));
    // ASSERT, not EXPECT: the next line dereferences op.
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->number_operator(), GetParam().number);
}

TEST_P(IntraOperatorEach, PrintedForm) {
    auto op = make(GetParam().number, std::to_string(GetParam().number) + " 0.8");
    EXPECT_EQ(printed(*op), std::string(GetParam().printed) + " Probability: 0.8");
}

TEST_P(IntraOperatorEach, StateVariableRestoresTheSavedProbability) {
    // The leading 9 is the same for every row, which also shows that setup doesn't compare it with
    // the operator's own number.
    auto op = make(GetParam().number, "9 0.25");
    StateCenter sc;
    State_Vble v(GetParam().state, sc);
    op->RefreshState(sc);
    EXPECT_EQ(v.get_nitems(), 1u);
    EXPECT_EQ(v.get_length(), 4u);
    // Overwrites the live probability with 0.5, so the 0.25 printed at the end can only have come
    // back out of sc.
    std::vector<char> line = {'9', ' ', '0', '.', '5', '\0'};
    op->setup(line.data());
    op->UpdateFromState(sc);
    EXPECT_EQ(printed(*op), std::string(GetParam().printed) + " Probability: 0.25");
}

TEST_P(IntraOperatorEach, RestoreReadsNoMoreThanAFloat) {
    // probability[0] is a one-float array: a longer variable must not spill
    // past it (the sanitizer build sees any overflow).
    auto op = make(GetParam().number, "0 0.5");
    StateCenter sc;
    State_Vble v(GetParam().state, sc);
    // Sixteen bytes offered to a four-byte target. The four values differ, so a copy from the
    // wrong offset would show up in the printed probability as well.
    float values[4] = {0.125f, 1.0f, 2.0f, 3.0f};
    v.set_contents(reinterpret_cast<const char*>(values), 4, sizeof(float));
    op->UpdateFromState(sc);
    EXPECT_EQ(printed(*op), std::string(GetParam().printed) + " Probability: 0.125");
}

TEST_P(IntraOperatorEach, NegativeProbabilityIsFatal) {
    const std::string expected = "vrp: Varlo.req: " + regex_quote(GetParam().setup_name) +
                                 ": check \"probability\\[0\\]>=0\" failed";
    // The statement runs in a child process, so its exit(1) doesn't end the test program; expected
    // is then searched as a regex in what the child wrote to stderr.
    EXPECT_EXIT(make(GetParam().number, "0 -0.1"), testing::ExitedWithCode(1), expected);
}

TEST_P(IntraOperatorEach, MissingProbabilityIsFatal) {
    const std::string expected = "vrp: Varlo.req: " + regex_quote(GetParam().setup_name) +
                                 ": check \"a probability follows the operator number\" failed";
    // Two ways to lack a probability: nothing but a blank after the number, and a word where the
    // number should be.
    EXPECT_EXIT(make(GetParam().number, " 3 "), testing::ExitedWithCode(1), expected);
    EXPECT_EXIT(make(GetParam().number, "3 high"), testing::ExitedWithCode(1), expected);
}

INSTANTIATE_TEST_SUITE_P(Numbers, IntraOperatorEach, testing::ValuesIn(kOperators),
                         [](const testing::TestParamInfo<OperatorInfo>& info) {
                             // Test name suffixes may hold only letters, digits and underscores,
                             // which rules out the printed names with their blanks and dots.
                             return "Op" + std::to_string(info.param.number);
                         });

TEST(IntraOperator, UnknownNumberCreatesNothing) {
    EXPECT_EQ(Intra_Operator::create(Varlo::intra_operator_count()), nullptr);
    // Fits an unsigned int but not a 32-bit signed one: a signed comparison with the count would
    // see a negative number and let it through.
    EXPECT_EQ(Intra_Operator::create(4000000000u), nullptr);
}

// The family's table is the one place that knows its members: each row's
// number is its position, its factory builds that class with that number,
// and the printed and state names are the ones that operator shows and saves.
TEST(IntraOperatorTable, EveryRowAgreesWithItsOperator) {
    const unsigned int count = Varlo::intra_operator_count();
    // Has to stop the test on a mismatch, since the loop reads kOperators[n] for every n below
    // count.
    ASSERT_EQ(count, sizeof kOperators / sizeof kOperators[0]);
    for (unsigned int n = 0; n < count; n++) {
        SCOPED_TRACE(n);
        const Varlo::Intra_Operator_Kind* kind = Varlo::intra_operator_kind(n);
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->number, n);
        EXPECT_STREQ(kind->printed_name, kOperators[n].printed);
        EXPECT_STREQ(kind->state_name, kOperators[n].state);
        EXPECT_STREQ(Varlo::intra_operator_name(n), kind->printed_name);
        EXPECT_STREQ(Varlo::intra_operator_state_name(n), kind->state_name);

        std::unique_ptr<Intra_Operator> made(kind->make());
        std::unique_ptr<Intra_Operator> created(Intra_Operator::create(n));
        ASSERT_NE(made, nullptr);
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(made->number_operator(), n);
        // On a dereferenced pointer to a polymorphic class typeid gives the dynamic type, so this
        // compares the concrete classes behind the two base pointers.
        EXPECT_EQ(typeid(*made), typeid(*created));
        // The mangled name holds the class name with its length in front.
        const std::string mangled = typeid(*made).name();
        const std::string cls = kind->class_name;
        // For Mutation the text sought is "8Mutation"; the length keeps a longer class name that
        // merely contains the word from matching.
        EXPECT_NE(mangled.find(std::to_string(cls.size()) + cls), std::string::npos) << mangled;
        EXPECT_NE(std::string(kOperators[n].setup_name).find("Varlo::" + cls + "::"),
                  std::string::npos);

        // It saves its probability under the row's state name and no other.
        std::vector<char> line = {'0', ' ', '0', '.', '5', '\0'};
        made->setup(line.data());
        EXPECT_EQ(printed(*made), std::string(kind->printed_name) + " Probability: 0.5");
        StateCenter sc;
        State_Vble v(kind->state_name, sc);
        made->RefreshState(sc);
        EXPECT_EQ(v.get_nitems() * v.get_length(), sizeof(float));
    }
}

TEST(IntraOperatorTable, RowsHaveDistinctClassesAndNames) {
    const unsigned int count = Varlo::intra_operator_count();
    for (unsigned int a = 0; a < count; a++)
        for (unsigned int b = a + 1; b < count; b++) {
            // b starts at a + 1, so each pair of rows is compared once and no row is compared with
            // itself.
            const Varlo::Intra_Operator_Kind& x = *Varlo::intra_operator_kind(a);
            const Varlo::Intra_Operator_Kind& y = *Varlo::intra_operator_kind(b);
            EXPECT_STRNE(x.class_name, y.class_name) << a << " " << b;
            EXPECT_STRNE(x.printed_name, y.printed_name) << a << " " << b;
            EXPECT_STRNE(x.state_name, y.state_name) << a << " " << b;
        }
}

TEST(IntraOperatorTable, NumberPastTheTableIsRefused) {
    const unsigned int past = Varlo::intra_operator_count();
    for (unsigned int n : {past, past + 1, 4000000000u}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Varlo::intra_operator_kind(n), nullptr);
        EXPECT_EQ(Varlo::intra_operator_name(n), nullptr);
        EXPECT_EQ(Varlo::intra_operator_state_name(n), nullptr);
        EXPECT_EQ(Intra_Operator::create(n), nullptr);
    }
}

TEST(IntraOperator, SetupSkipsBlanksAndIgnoresTheRest) {
    // 3 is the operator number and 0.75 the probability. Operator 3 ignores what follows, whereas
    // Local_Search reads a neighbour count there.
    auto op = make(3, "  \t3   0.75 1 2 words");
    EXPECT_EQ(printed(*op), "Crossover_OX. Probability: 0.75");
    auto large = make(1, "1 1.5"); // above 1 is accepted
    EXPECT_EQ(printed(*large), "Mutation. Probability: 1.5");
}

TEST(IntraOperator, ConcreteClassesPrintTheSameForm) {
    Varlo::Mutation mutation;
    std::vector<char> line = {'1', ' ', '0', '.', '0', '1', '\0'};
    mutation.setup(line.data());
    std::ostringstream os;
    os << mutation;
    EXPECT_EQ(os.str(), "Mutation. Probability: 0.01");
}

// ---- the pairing rule of execute ----

namespace {

// owned keeps the solutions alive while sols lends execute raw pointers to them in the same order.
// pbm is declared first so that it is destroyed last, after the solutions built on it.
struct Population {
    std::unique_ptr<Varlo::Problem> pbm = problem_from_file("tiny.txt");
    std::vector<std::unique_ptr<Solution>> owned;
    Rarray<Solution*> sols;

    explicit Population(int size) : sols(size) {
        for (int i = 0; i < size; i++) {
            // Growth of owned moves the unique_ptrs, not the solutions, so pointers already stored
            // in sols stay valid.
            owned.push_back(std::make_unique<Solution>(*pbm));
            shuffle(*owned.back());
            sols[i] = owned.back().get();
        }
    }
    // Returns copies, so a snapshot taken before execute is unaffected by it.
    std::vector<std::vector<int>> tours() const {
        std::vector<std::vector<int>> t;
        for (const auto& s : owned)
            t.push_back(tour_of(*s));
        return t;
    }
};

} // namespace

TEST(IntraOperatorExecute, CrossesNeighbourPairsAndNeverTheOddLast) {
    random_seed(11);
    Population pop(5);
    auto before = pop.tours();
    auto op = make(3, "3 1.0");
    random_seed(5);
    op->execute(pop.sols);
    auto after = pop.tours();
    EXPECT_EQ(after[4], before[4]);

    // Same as crossing (0,1) and (2,3) directly, with one rand01 per pair first.
    Varlo::Crossover_OX ox;
    Solution a(*pop.pbm), b(*pop.pbm), c(*pop.pbm), d(*pop.pbm);
    set_tour(a, before[0]);
    set_tour(b, before[1]);
    set_tour(c, before[2]);
    set_tour(d, before[3]);
    random_seed(5);
    // The draw that decides whether the pair is crossed. Its value doesn't matter at probability
    // 1.0, but leaving it out would shift every number that cross draws afterwards.
    rand01();
    ox.cross(a, b);
    // Must come after the first cross, which takes numbers of its own from the same sequence.
    rand01();
    ox.cross(c, d);
    EXPECT_EQ(after[0], tour_of(a));
    EXPECT_EQ(after[1], tour_of(b));
    EXPECT_EQ(after[2], tour_of(c));
    EXPECT_EQ(after[3], tour_of(d));
}

TEST(IntraOperatorExecute, OneDrawPerPairOrSolution) {
    struct Case {
        unsigned int number;
        int solutions;
        int draws;
    };
    // Crossovers draw once per pair, so 5 solutions give 5 / 2 = 2 draws and a single one gives
    // none; operators 1 and 6 draw once per solution, 3 for 3.
    for (Case c : {Case{0, 1, 0}, Case{2, 5, 2}, Case{5, 4, 2}, Case{1, 1, 1}, Case{1, 3, 3},
                   Case{6, 3, 3}}) {
        random_seed(3);
        Population pop(c.solutions);
        auto before = pop.tours();
        auto op = make(c.number, "0 0");
        random_seed(21);
        for (int k = 0; k < c.draws; k++)
            rand01();
        // The number that must come next if execute takes exactly c.draws; one draw more or fewer
        // leaves the generator elsewhere in the sequence.
        const double expected = rand01();
        random_seed(21);
        op->execute(pop.sols);
        EXPECT_EQ(rand01(), expected) << c.number << " on " << c.solutions;
        EXPECT_EQ(pop.tours(), before); // probability 0 changes nothing
    }
}

TEST(IntraOperatorExecute, ProbabilityOneMutatesEverySolution) {
    Population pop(3);
    for (auto& s : pop.owned)
        set_tour(*s, range(1, 21)); // all customers in one route: mutation improves it
    // One value serves for all three, as they were just given the same tour. A higher fitness is
    // better.
    const double start = pop.owned[0]->fitness();
    auto op = make(1, "1 1");
    random_seed(2);
    op->execute(pop.sols);
    for (auto& s : pop.owned)
        EXPECT_GT(s->fitness(), start);
}

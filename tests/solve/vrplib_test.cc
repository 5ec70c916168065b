// VRPLIB files and the program's own instances as vrp-solve loads them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "req/Problem.hh"
#include "solve/Instance.hh"
#include "solve/Options.hh"
#include "solve/Vrplib.hh"

namespace {

using Varlo::Instance_Info;
using Varlo::Problem;

// VRP_TEST_DATA is a macro from the build, so the tests find their files whatever directory they
// run in.
std::string vrplib(const std::string& name) {
    return std::string(VRP_TEST_DATA) + "/vrplib/" + name;
}
std::string data(const std::string& name) { return std::string(VRP_TEST_DATA) + "/" + name; }

// A scratch directory for files that must sit beside each other.
struct Scratch {
    std::string dir;
    Scratch() {
        // mkdtemp writes the unique suffix over the X's in place, so this has to be a writable
        // array and not a pointer to a string literal.
        char tmpl[] = "/tmp/vrp-solve-test-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~Scratch() { std::system(("rm -rf '" + dir + "'").c_str()); }
    // Copies byte for byte and returns the new path. Both streams close as the function returns,
    // so the copy is flushed before the caller loads it. A source that cannot be opened throws
    // nothing here and leaves an empty target, which shows up only when the instance is loaded.
    std::string copy(const std::string& from, const std::string& name) const {
        const std::string to = dir + "/" + name;
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(to, std::ios::binary);
        out << in.rdbuf();
        return to;
    }
};

// Checks the raw result of read_vrplib, before a Problem is built from it. The arrays are indexed
// by the file's own node numbers, which start at 1: x[1] is node 1 and demand[4] is node 4.
TEST(Vrplib, ReadsRealCoordinatesAndEveryHonouredKey) {
    std::ifstream in(vrplib("halves.vrp"));
    Varlo::Vrplib_Instance v;
    std::string error;
    ASSERT_TRUE(Varlo::read_vrplib(in, "halves.vrp", v, error)) << error;
    EXPECT_EQ(v.name, "halves");
    EXPECT_EQ(v.dimension, 7);
    EXPECT_EQ(v.capacity, 10);
    EXPECT_TRUE(v.has_distance);
    EXPECT_DOUBLE_EQ(v.distance, 30.5);
    EXPECT_EQ(v.service_time, 1);
    // The depot is held as a node number of the file, not as point zero; that renumbering shows
    // only in the Problem that load_instance fills.
    EXPECT_EQ(v.depot, 1);
    EXPECT_DOUBLE_EQ(v.x[1], 5.5);
    EXPECT_DOUBLE_EQ(v.y[1], 5.25);
    EXPECT_DOUBLE_EQ(v.x[2], 1.25);
    EXPECT_EQ(v.demand[4], 5);
}

TEST(Vrplib, IntegralFileGivesTheSameInstanceAsTheProgramsFormat) {
    Problem from_vrplib, from_text;
    Instance_Info info;
    std::string error;
    ASSERT_TRUE(Varlo::load_instance(vrplib("CMT06.vrp"), Problem::Rounding::none, from_vrplib,
                                     info, error))
        << error;
    // This side goes straight through Problem::read and leaves info alone, so the info checks
    // below speak of the VRPLIB load only.
    std::ifstream text(data("CMT06.txt"));
    ASSERT_TRUE(from_text.read(text, "CMT06.txt", error)) << error;
    EXPECT_TRUE(from_vrplib == from_text);
    EXPECT_TRUE(info.vrplib);
    // The expected name has no zero, unlike the file CMT06.vrp, so a name made from the path would
    // fail here.
    EXPECT_EQ(info.name, "CMT6");
}

TEST(Vrplib, DepotElsewhereBecomesPointZero) {
    Scratch s;
    std::ifstream in(vrplib("halves.vrp"));
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string from = "DEPOT_SECTION\n1\n", to = "DEPOT_SECTION\n3\n";
    // If the section is not found, find gives npos and replace throws std::out_of_range, so a
    // changed data file fails the test instead of leaving the depot at node 1.
    text.replace(text.find(from), from.size(), to);
    // Nodes 1 and 3 swap demands because a depot with a demand is refused, as
    // vrplib-depot-demand.vrp shows. The 12 is the length of the three lines searched for, four
    // characters each, and must change with them.
    text.replace(text.find("1 0\n2 4\n3 3\n"), 12, "1 3\n2 4\n3 0\n");
    const std::string path = s.dir + "/depot3.vrp";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // load_instance opens the path.
    std::ofstream(path) << text;
    Problem pbm;
    Instance_Info info;
    std::string error;
    ASSERT_TRUE(Varlo::load_instance(path, Problem::Rounding::none, pbm, info, error)) << error;
    // Node 3 at (2.0, 8.5) is the depot; node 1 (5.5, 5.25) is customer 1, node 2 customer 2.
    EXPECT_EQ(pbm.demand(1), 3);
    // Node 2 keeps its number: with node 3 taken out as point zero, nodes 1 and 2 become customers
    // 1 and 2 in file order.
    EXPECT_EQ(pbm.demand(2), 4);
    // A leg to a customer includes the service time, 1 in this file, so it is taken off before
    // comparing. The rest is the line from (2.0, 8.5) to (5.5, 5.25): 3.5 across and 3.25 down,
    // about 4.776.
    EXPECT_DOUBLE_EQ(pbm.distance(0, 1) - 1, std::hypot(3.5, 3.25));
}

// Loads three times: with a .sol beside the instance, without one but with a number in the
// comment, and with neither. The same info is passed each time, so values left from one load must
// not leak into the next.
TEST(Vrplib, BestKnownFromTheSolBesideElseFromTheComment) {
    Problem pbm;
    Instance_Info info;
    std::string error;
    ASSERT_TRUE(
        Varlo::load_instance(vrplib("halves.vrp"), Problem::Rounding::none, pbm, info, error));
    EXPECT_TRUE(info.has_best_known);
    // The plan's cost under the run's distances, not its Cost line (40.446308).
    EXPECT_NEAR(info.best_known, 40.44630792131011, 1e-12);
    EXPECT_EQ(info.best_known_source, vrplib("halves.sol"));

    // A copy alone in the scratch directory has no .sol next to it, which forces the fall back to
    // the comment.
    Scratch s;
    const std::string alone = s.copy(vrplib("CMT01.vrp"), "CMT01.vrp");
    ASSERT_TRUE(Varlo::load_instance(alone, Problem::Rounding::none, pbm, info, error));
    EXPECT_TRUE(info.has_best_known);
    EXPECT_DOUBLE_EQ(info.best_known, 524.61);

    // A comment that is not a number gives none.
    const std::string real = s.copy(vrplib("halves.vrp"), "halves.vrp");
    ASSERT_TRUE(Varlo::load_instance(real, Problem::Rounding::none, pbm, info, error));
    // The load before this one set has_best_known to true in the same info, so this also checks
    // that load_instance clears it.
    EXPECT_FALSE(info.has_best_known);
}

TEST(Vrplib, ProgramsFormatTakesItsHeaderAndRefusesRounding) {
    Problem pbm;
    Instance_Info info;
    std::string error;
    ASSERT_TRUE(Varlo::load_instance(data("tiny.txt"), Problem::Rounding::none, pbm, info, error));
    EXPECT_FALSE(info.vrplib);
    // In this format the best known cost is a number of the header line, so neither a .sol nor a
    // comment is needed.
    EXPECT_DOUBLE_EQ(info.best_known, 40.02);
    // Rounding applies to VRPLIB instances only; asking for it with the program's format is an
    // error, not something quietly ignored.
    EXPECT_FALSE(Varlo::load_instance(data("tiny.txt"), Problem::Rounding::nearest_integer, pbm,
                                      info, error));
    EXPECT_NE(error.find("--round nint"), std::string::npos) << error;
    EXPECT_FALSE(Varlo::load_instance(data("instance-short-header.txt"), Problem::Rounding::none,
                                      pbm, info, error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    EXPECT_FALSE(
        Varlo::load_instance(data("no-such-file.vrp"), Problem::Rounding::none, pbm, info, error));
    // On Linux a directory can be opened for reading and fails only when read, so it needs a
    // message of its own to be told from an empty or broken file.
    EXPECT_FALSE(Varlo::load_instance(std::string(VRP_TEST_DATA), Problem::Rounding::none, pbm,
                                      info, error));
    EXPECT_NE(error.find("it is a directory"), std::string::npos) << error;
    // With nearest_integer above, this covers the rounding modes other than none. The expected
    // text is built with rounding_name, so the message must use the name it returns.
    for (Problem::Rounding r : {Problem::Rounding::truncate, Problem::Rounding::one_decimal}) {
        EXPECT_FALSE(Varlo::load_instance(data("tiny.txt"), r, pbm, info, error));
        EXPECT_NE(error.find(std::string("--round ") + Varlo::rounding_name(r) + " needs a VRPLIB"),
                  std::string::npos)
            << error;
    }
}

// Each entry serves twice: as the middle of the file name halves-<layout>.vrp and, without its
// dashes, as the name of the test.
const char* const matrix_layouts[] = {"full-matrix", "lower-row", "lower-diag-row", "upper-row",
                                      "upper-diag-row"};

class VrplibLayout : public testing::TestWithParam<const char*> {};

// halves.vrp's exact Euclidean lengths, written out in each layout.
TEST_P(VrplibLayout, GivesTheDistancesOfTheEuclideanFile) {
    const std::string file = vrplib(std::string("halves-") + GetParam() + ".vrp");
    // The second pass shows that explicit weights are rounded in the same way as computed lengths,
    // since both files are loaded with the same mode and must come out equal.
    for (Problem::Rounding r : {Problem::Rounding::none, Problem::Rounding::nearest_integer}) {
        Problem euclidean, weights;
        Instance_Info info;
        std::string error;
        ASSERT_TRUE(Varlo::load_instance(vrplib("halves.vrp"), r, euclidean, info, error)) << error;
        ASSERT_TRUE(Varlo::load_instance(file, r, weights, info, error)) << error;
        EXPECT_TRUE(weights == euclidean) << Varlo::rounding_name(r);
        // LOWER_ROW and UPPER_ROW list no diagonal, so the loader has to supply the zero itself
        // before the service time of 1 is added.
        EXPECT_EQ(weights.distance(3, 3), 1.0); // the service time alone
    }
}

INSTANTIATE_TEST_SUITE_P(Files, VrplibLayout, testing::ValuesIn(matrix_layouts),
                         [](const testing::TestParamInfo<const char*>& i) {
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name, and names must differ within a suite: lower-diag-row becomes
                             // lowerdiagrow.
                             std::string name;
                             for (const char* c = i.param; *c; c++)
                                 if (*c != '-')
                                     name += *c;
                             return name;
                         });

// Coordinates beside explicit weights are kept for pictures, not used for lengths.
TEST(Vrplib, CoordinatesBesideExplicitWeightsAreKept) {
    // Two files because there are two places for the points: halves-lower-row.vrp fills the
    // display arrays and halves-upper-row.vrp the coordinate arrays. Each has its own flag, and
    // display_x is indexed by node number as x and y are.
    Varlo::Vrplib_Instance display, coordinates;
    std::string error;
    std::ifstream a(vrplib("halves-lower-row.vrp")), b(vrplib("halves-upper-row.vrp"));
    ASSERT_TRUE(Varlo::read_vrplib(a, "a", display, error)) << error;
    ASSERT_TRUE(Varlo::read_vrplib(b, "b", coordinates, error)) << error;
    EXPECT_TRUE(display.has_display);
    EXPECT_FALSE(display.has_coordinates);
    EXPECT_DOUBLE_EQ(display.display_x[7], 9.5);
    EXPECT_TRUE(coordinates.has_coordinates);
    EXPECT_DOUBLE_EQ(coordinates.y[2], 1.0);
}

// Builds the smallest instance that read_vrplib accepts, a depot and one customer, so that a
// length rule can be tried on two points alone. The points are "x y" strings pasted in as they
// stand, which lets a case choose the exact digits of a GEO coordinate.
Varlo::Vrplib_Instance two_points(const std::string& type, const std::string& a,
                                  const std::string& b) {
    std::istringstream in("NAME : p\nTYPE : CVRP\nDIMENSION : 2\nEDGE_WEIGHT_TYPE : " + type +
                          "\nCAPACITY : 5\nNODE_COORD_SECTION\n1 " + a + "\n2 " + b +
                          "\nDEMAND_SECTION\n1 0\n2 1\nDEPOT_SECTION\n1\n-1\nEOF\n");
    Varlo::Vrplib_Instance v;
    std::string error;
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return from the function without a
    // value and compile only in one returning void.
    EXPECT_TRUE(Varlo::read_vrplib(in, "p.vrp", v, error)) << error;
    return v;
}

struct Length_Case {
    const char* type;
    const char* a;
    const char* b;
    double length;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Length_Case. Without it a failure would print the struct's raw bytes, pointers included.
void PrintTo(const Length_Case& c, std::ostream* os) { *os << c.type << " " << c.b; }

// TSPLIB's definitions: ATT rounds up whenever the nearest integer falls short.
const Length_Case length_cases[] = {
    {"EUC_2D", "0 0", "1 1", std::sqrt(2.0)},
    {"CEIL_2D", "0 0", "1 1", 2},
    {"CEIL_2D", "0 0", "3 4", 5},
    {"ATT", "0 0", "10 0", 4},  // sqrt(10) = 3.16: nint 3 falls short
    {"ATT", "0 0", "30 40", 16}, // sqrt(250) = 15.81: nint 16
    {"ATT", "0 0", "0 0", 0},
    {"GEO", "16.47 96.10", "16.47 94.44", 153}, // burma14 nodes 1 and 2
    {"GEO", "16.30 97.38", "16.30 97.38", 1},   // TSPLIB's one for coinciding points
};

class VrplibLength : public testing::TestWithParam<Length_Case> {};

// Asks for the length both ways, since each rule has to be symmetric. CEIL_2D shows both sides of
// rounding up: sqrt(2) = 1.41 becomes 2, while the exact 5 of a 3-4-5 triangle stays 5.
TEST_P(VrplibLength, AsTsplibDefinesIt) {
    const Length_Case& c = GetParam();
    const Varlo::Vrplib_Instance v = two_points(c.type, c.a, c.b);
    EXPECT_DOUBLE_EQ(Varlo::edge_length(v, 1, 2), c.length);
    EXPECT_DOUBLE_EQ(Varlo::edge_length(v, 2, 1), c.length);
}

// No name function here: the cases are numbered by their index, since types such as ATT occur more
// than once and could not serve as unique names.
INSTANTIATE_TEST_SUITE_P(Types, VrplibLength, testing::ValuesIn(length_cases));

// burma14's optimal tour, 3323 under TSPLIB's GEO, as a one-vehicle plan.
TEST(Vrplib, GeoInstanceCostsItsPublishedOptimum) {
    Problem pbm;
    Instance_Info info;
    std::string error;
    ASSERT_TRUE(Varlo::load_instance(vrplib("burma14-geo.vrp"), Problem::Rounding::none, pbm, info,
                                     error))
        << error;
    EXPECT_TRUE(info.has_best_known);
    EXPECT_EQ(info.best_known, 3323.0);
    // The GEO rule gives 1 for coinciding points, as the length table shows, so the diagonal
    // cannot come from edge_length; it has to be set to zero apart from the formula.
    EXPECT_EQ(pbm.distance(0, 0), 0.0); // no leg from a point to itself
}

struct Rounding_Case {
    Problem::Rounding rounding;
    double cost; // of halves.sol's plan
};

void PrintTo(const Rounding_Case& c, std::ostream* os) { *os << Varlo::rounding_name(c.rounding); }

// The costs show that legs are rounded one by one before they are summed. Rounding the total of
// 40.446 would give 40, 40 and 40.4, not 41, 36 and 40.6.
const Rounding_Case rounding_cases[] = {
    {Problem::Rounding::none, 40.44630792131011},
    {Problem::Rounding::nearest_integer, 41},
    {Problem::Rounding::truncate, 36},
    {Problem::Rounding::one_decimal, 40.6},
};

class BestKnownFromSol : public testing::TestWithParam<Rounding_Case> {};

// The plan's cost under the run's distances, whatever its Cost line says.
TEST_P(BestKnownFromSol, IsThePlansCostUnderTheRunsRounding) {
    Problem pbm;
    Instance_Info info;
    std::string error;
    ASSERT_TRUE(
        Varlo::load_instance(vrplib("halves.vrp"), GetParam().rounding, pbm, info, error));
    ASSERT_TRUE(info.has_best_known);
    // A tolerance is needed because tenths have no exact binary form, so a sum of legs such as
    // 40.6 may differ in its last digits.
    EXPECT_NEAR(info.best_known, GetParam().cost, 1e-9);
    EXPECT_EQ(info.best_known_source, vrplib("halves.sol"));
}

INSTANTIATE_TEST_SUITE_P(Roundings, BestKnownFromSol, testing::ValuesIn(rounding_cases),
                         [](const testing::TestParamInfo<Rounding_Case>& i) {
                             std::string name;
                             for (const char* c = Varlo::rounding_name(i.param.rounding); *c; c++)
                                 if (*c != '-')
                                     name += *c;
                             return name;
                         });

struct Bad_Sol {
    const char* name;
    const char* text;
    const char* fragment;
};

void PrintTo(const Bad_Sol& b, std::ostream* os) { *os << b.name; }

// Customers in a .sol run from 1 to 6, the seven nodes without the depot. The last two cases break
// the limits of halves.vrp: a load of 12 against a capacity of 10, and a time of 31.0 against a
// DISTANCE of 30.5. Where several customers are missing the lowest is named: CustomerMissing lacks
// 3 and 6 and reports 3.
const Bad_Sol bad_sols[] = {
    {"CustomerOutOfRange", "Route #1: 1 5 4\nRoute #2: 2 7\nRoute #3: 3 6\n",
     "line 2: customer 7 is not in the instance (1..6)"},
    {"CustomerTwice", "Route #1: 1 5 4\nRoute #2: 2 1\nRoute #3: 3 6\n",
     "line 2: customer 1 is visited twice (routes 1 and 2)"},
    {"CustomerMissing", "Route #1: 1 5 4\nRoute #2: 2\n", "customer 3 is in no route"},
    {"NoRoute", "Cost 40.446308\n", "customer 1 is in no route"},
    {"NotANumber", "Route #1: 1 5 x4\n", "line 1: 'x4' is not a customer number"},
    {"NoColon", "Route 1 5 4\n", "line 1: expected 'Route #k: customers'"},
    {"OverCapacity", "Route #1: 1 5 4 2\nRoute #2: 3 6\n", "route #1 carries 12"},
    {"OverTheRouteTime", "Route #1: 1 4 2\nRoute #2: 3 6\nRoute #3: 5\n", "route #1 takes 31.0"},
};

class BestKnownBadSol : public testing::TestWithParam<Bad_Sol> {};

// A .sol beside the instance that is no feasible plan of it is an error,
// unless the best known cost comes from elsewhere.
TEST_P(BestKnownBadSol, IsRefusedUnlessNotNeeded) {
    Scratch s;
    const std::string instance = s.copy(vrplib("halves.vrp"), "halves.vrp");
    std::ofstream(s.dir + "/halves.sol") << GetParam().text;
    Problem pbm;
    Instance_Info info;
    std::string error;
    ASSERT_FALSE(Varlo::load_instance(instance, Problem::Rounding::none, pbm, info, error));
    // rfind with position 0 tests for a prefix: the message must start with the path of the .sol,
    // not of the instance.
    EXPECT_EQ(error.rfind(s.dir + "/halves.sol: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().fragment), std::string::npos) << error;
    EXPECT_NE(error.find("--best-known"), std::string::npos) << error;
    // The last argument says that no best known cost is wanted from the files. The same bad .sol
    // then no longer stops the load.
    EXPECT_TRUE(Varlo::load_instance(instance, Problem::Rounding::none, pbm, info, error, false))
        << error;
}

INSTANTIATE_TEST_SUITE_P(Table, BestKnownBadSol, testing::ValuesIn(bad_sols),
                         [](const testing::TestParamInfo<Bad_Sol>& i) { return i.param.name; });

// One row of the choice of route slots. A zero in option or file means that source gives no
// number, and a zero in slots means that the choice must fail.
struct Slots_Case {
    const char* name;
    int option;
    int file;
    const char* capacity_and_demand; // of halves.vrp's node 2
    int slots;                       // 0: refused
};

void PrintTo(const Slots_Case& c, std::ostream* os) { *os << c.name; }

// The rows go down the order of precedence: option, fleet in the file, default. In FromTheDemand
// the other customers add 17 to node 2's 40, so capacity 1 needs 57 vehicles; 1.3 x 57 = 74.1 goes
// up to 75, plus 3 is 78. With the file's own figures the same rule stays under 16, so the floor
// applies. A default that comes out too large is refused, but an option still wins over it.
const Slots_Case slots_cases[] = {
    {"Option", 7, 9, "10 4", 7},
    {"FilesFleet", 0, 9, "10 4", 9},
    {"FloorOfSixteen", 0, 0, "10 4", 16},
    {"FromTheDemand", 0, 0, "1 40", 78}, // ceil(1.3 x 57) + 3
    {"DefaultBeyondTheMost", 0, 0, "1 400000000", 0},
    {"OptionDespiteTheDemand", 12, 0, "1 400000000", 12},
};

class RouteSlots : public testing::TestWithParam<Slots_Case> {};

TEST_P(RouteSlots, OptionElseFleetElseBoundedDefault) {
    const Slots_Case& c = GetParam();
    std::ifstream in(vrplib("halves.vrp"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream figures(c.capacity_and_demand);
    std::string capacity, demand;
    figures >> capacity >> demand;
    // The 13 is the length of "CAPACITY : 10".
    text.replace(text.find("CAPACITY : 10"), 13, "CAPACITY : " + capacity);
    // The newline in front ties the match to the start of a line, so only the demand line of node
    // 2 fits and not the tail of a longer one.
    text.replace(text.find("\n2 4\n"), 5, "\n2 " + demand + "\n");
    std::istringstream is(text);
    Problem pbm;
    Instance_Info info;
    std::string error;
    ASSERT_TRUE(Varlo::load_instance_text(is, "h.vrp", Problem::Rounding::none, pbm, info, error))
        << error;
    // Set by hand after the load, so that one instance text can stand for files with and without a
    // fleet.
    info.vehicles = c.file;
    int slots = 0;
    const bool chosen = Varlo::choose_route_slots(c.option, info, pbm, slots, error);
    EXPECT_EQ(chosen, c.slots != 0) << error;
    if (chosen)
        EXPECT_EQ(slots, c.slots);
    else
        EXPECT_NE(error.find("give --vehicles"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Table, RouteSlots, testing::ValuesIn(slots_cases),
                         [](const testing::TestParamInfo<Slots_Case>& i) { return i.param.name; });

// The program's reader takes its header's reals as they come; vrp-solve
// needs them to keep a plan's sums finite.
TEST(ProgramsFormatHeader, RealsThatBreakThePlansSumsAreRefused) {
    // The header's third number is the maximum route time and its fifth the best known cost.
    // -1e308999 is beyond the range of a double and is reported as -inf, but -1e306 is finite and
    // still refused, so a test for finite values alone would not do. nan needs care too, as every
    // ordered comparison with it is false.
    const std::pair<const char*, const char*> cases[] = {
        {"3 10 -1e308999 0 0", "the maximum route time -inf"},
        {"3 10 -1e306 0 0", "the maximum route time"},
        {"3 10 nan 0 0", "the maximum route time nan"},
        {"3 10 100 0 inf", "the best known cost inf"},
    };
    for (const auto& c : cases) {
        // The header promises three customers; the depot's point follows, then a line of x, y and
        // demand for each. The rest of the text is well formed, so only the header can be at
        // fault.
        std::istringstream is(std::string(c.first) + "\n0 0\n1 1 1\n2 2 1\n3 3 1\n");
        Problem pbm;
        Instance_Info info;
        std::string error;
        EXPECT_FALSE(
            Varlo::load_instance_text(is, "h.txt", Problem::Rounding::none, pbm, info, error))
            << c.first;
        EXPECT_NE(error.find(std::string("h.txt: line 1: ") + c.second), std::string::npos)
            << error;
    }
}

// Capacity 0 is accepted on loading, but a number of vehicles cannot be worked out by dividing the
// demand by it. With no option and no fleet the choice fails, while an explicit 5 is taken as it
// is.
TEST(RouteSlotsProgramsFormat, CapacityZeroNeedsTheOption) {
    std::istringstream is("3 0 100 0 0\n0 0\n1 1 1\n2 2 1\n3 3 1\n");
    Problem pbm;
    Instance_Info info;
    std::string error;
    ASSERT_TRUE(Varlo::load_instance_text(is, "c.txt", Problem::Rounding::none, pbm, info, error));
    int slots = 0;
    EXPECT_FALSE(Varlo::choose_route_slots(0, info, pbm, slots, error));
    EXPECT_NE(error.find("capacity 0"), std::string::npos) << error;
    EXPECT_TRUE(Varlo::choose_route_slots(5, info, pbm, slots, error));
    EXPECT_EQ(slots, 5);
}

struct Broken {
    const char* file;
    const char* fragment;
};

void PrintTo(const Broken& b, std::ostream* os) { *os << b.file; }

// Each file is paired with a piece of the message that identifies its fault, often with the line
// or node. For the weight counts, LOWER_ROW without a diagonal holds 7 x 6 / 2 = 21 weights for
// seven nodes, so 20 are too few. DIMENSION 1 is refused because it would leave a depot and no
// customer.
const Broken broken_files[] = {
    {"vrplib-no-capacity.vrp", "missing CAPACITY"},
    {"vrplib-explicit-no-weight-section.vrp", "missing EDGE_WEIGHT_SECTION"},
    {"vrplib-unknown-key.vrp", "line 7: key TIME_WINDOW"},
    {"vrplib-type-cvrptw.vrp", "line 3: TYPE CVRPTW"},
    {"vrplib-two-depots.vrp", "a second depot"},
    {"vrplib-missing-node.vrp", "no line for node 7"},
    {"vrplib-duplicate-node.vrp", "node 7 appears twice"},
    {"vrplib-node-out-of-range.vrp", "node number '8'"},
    {"vrplib-fractional-service-time.vrp", "SERVICE_TIME '1.5'"},
    {"vrplib-fractional-demand.vrp", "demand of node 2"},
    {"vrplib-depot-demand.vrp", "the depot (node 1) has demand 3"},
    {"vrplib-non-numeric-coordinate.vrp", "coordinates of node 2"},
    {"vrplib-unknown-section.vrp", "section TIME_WINDOW_SECTION"},
    {"vrplib-no-depot-section.vrp", "missing DEPOT_SECTION"},
    {"vrplib-no-demand-section.vrp", "missing DEMAND_SECTION"},
    {"vrplib-negative-distance.vrp", "DISTANCE '-3'"},
    {"vrplib-dimension-one.vrp", "DIMENSION '1'"},
    {"vrplib-short-coordinate-line.vrp", "line 12: NODE_COORD_SECTION"},
    {"vrplib-demand-line-missing.vrp", "DEMAND_SECTION has no line for node 7"},
    {"vrplib-weights-too-few.vrp",
     "line 17: EDGE_WEIGHT_SECTION ends here with 20 of the 21 weights of LOWER_ROW"},
    {"vrplib-weights-too-many.vrp", "line 16: EDGE_WEIGHT_SECTION: more than the 21 weights"},
    {"vrplib-weights-negative.vrp", "line 13: EDGE_WEIGHT_SECTION: weight '-10.965856099730654'"},
    {"vrplib-weights-no-format.vrp", "line 9: EDGE_WEIGHT_SECTION needs EDGE_WEIGHT_FORMAT"},
    {"vrplib-weights-asymmetric.vrp", "the weight from node 2 to node 5 differs"},
    {"vrplib-weights-format-without-explicit.vrp",
     "EDGE_WEIGHT_FORMAT LOWER_ROW needs EDGE_WEIGHT_TYPE EXPLICIT"},
};

class VrplibBroken : public testing::TestWithParam<Broken> {};

TEST_P(VrplibBroken, ErrorNamesTheFileAndTheFault) {
    Problem pbm;
    Instance_Info info;
    std::string error;
    const std::string path = vrplib(GetParam().file);
    ASSERT_FALSE(Varlo::load_instance(path, Problem::Rounding::none, pbm, info, error));
    // The message has to open with the path just as it was passed in, so that a user loading many
    // files can tell which one failed.
    EXPECT_EQ(error.rfind(path, 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().fragment), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Files, VrplibBroken, testing::ValuesIn(broken_files),
                         [](const testing::TestParamInfo<Broken>& i) {
                             std::string name;
                             // Keeps the letters and digits before the first dot, so
                             // vrplib-no-capacity.vrp becomes vrplibnocapacity. The loop stops
                             // only at a dot, so each file name in the table must contain one. The
                             // cast is there because isalnum is undefined for negative char
                             // values.
                             for (const char* c = i.param.file; *c != '.'; c++)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

} // namespace

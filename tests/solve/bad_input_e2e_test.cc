// Bad input given to the real program: the inputs that once crashed
// vrp-solve's load path (kept as fuzz regressions), and a table of files
// that could hang it, flood its messages or its memory, or that it took
// too loosely. Each refusal is one short line and status 2, at once; the
// odd but valid inputs run.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../driver/run_dir.hh"

namespace {

struct Regression {
    const char* name;
    const char* file; // in fuzz/regressions/
    // Just a part of the expected message; the test searches for it, so the wording around it may
    // change.
    const char* fragment;
};

// googletest calls this to show the parameter, which gives the file's path instead of the raw
// bytes of the struct.
void PrintTo(const Regression& r, std::ostream* os) { *os << r.file; }

// The names become test names, so they have to be unique and made of letters, digits or
// underscores.
const Regression regressions[] = {
    {"VerticalTabLine", "vrplib_reader/vertical-tab-line.vrp", "missing DIMENSION"},
    {"FormFeedLine", "vrplib_reader/form-feed-line.vrp", "missing DIMENSION"},
    {"DimensionBeyondTheFile", "vrplib_reader/dimension-1e9.vrp",
     "line 1: DIMENSION 1000000000 is more nodes than the 23 bytes"},
    {"DimensionIntMax", "vrplib_reader/dimension-int-max.vrp", "line 1: DIMENSION 2147483647"},
    {"VehiclesIntMax", "vrplib_reader/vehicles-int-max.vrp",
     "line 9: VEHICLES '2147483647' is not an integer from 1 to 1000000"},
    {"CoordinatesNear1e308", "vrplib_reader/coordinates-1e308.vrp",
     "NODE_COORD_SECTION: the coordinates lie so far apart"},
    {"CapacityZeroInTheProgramsFormat", "load_path/capacity-zero.txt",
     "capacity 0 leaves no default number of route slots"},
    {"DefaultRouteSlotsBeyondTheMost", "load_path/capacity-1-demand-4e8.vrp",
     "the default route slots"},
    {"CustomersBeyondTheFile", "load_path/customers-2e9.txt",
     "line 1: the header announces 2000000000 customers"},
    {"RouteTimeMinusInfinity", "load_path/route-time-minus-infinity.txt",
     "line 1: the maximum route time -inf would make the sums of a plan overflow"},
};

class SolveRegression : public testing::TestWithParam<Regression> {};

TEST_P(SolveRegression, RefusedWithOneLineAndStatusTwo) {
    RunDir dir;
    // The copy is called plain "instance", so the program gets no file extension to tell the
    // formats apart.
    dir.copy_in(std::string(VRP_FUZZ_REGRESSIONS) + "/" + GetParam().file, "instance");
    for (int processes : {1, 2}) {
        // A single process is started directly, without mpiexec.
        const std::string launcher =
            processes == 1 ? "" : VRP_MPIEXEC " -n " + std::to_string(processes) + " ";
        // The small number of generations bounds the run should a file be accepted by mistake.
        ASSERT_EQ(dir.run(launcher + "'" VRP_SOLVE "' instance --generations 5"), 2)
            << processes << " processes: " << dir.err();
        EXPECT_EQ(dir.out(), "");
        std::istringstream err(dir.err());
        std::vector<std::string> lines;
        for (std::string line; std::getline(err, line);)
            lines.push_back(line);
        // With two processes there must still be one line in total, so a message from each of them
        // would fail. The ASSERT also guards the reads of lines[0] below.
        ASSERT_EQ(lines.size(), 1u) << dir.err();
        // rfind from position 0 can match at the start alone, so this tests for a prefix.
        EXPECT_EQ(lines[0].rfind("vrp-solve: error: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(GetParam().fragment), std::string::npos) << lines[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, SolveRegression, testing::ValuesIn(regressions),
                         [](const testing::TestParamInfo<Regression>& i) { return i.param.name; });

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const std::string vrplib_dir = std::string(VRP_TEST_DATA) + "/vrplib/";

// halves.vrp with each `from` (its first occurrence) replaced by `to`.
std::string halves_with(const std::vector<std::pair<std::string, std::string>>& edits) {
    std::string text = file_text(vrplib_dir + "halves.vrp");
    for (const auto& e : edits) {
        const std::size_t at = text.find(e.first);
        EXPECT_NE(at, std::string::npos) << e.first;
        if (at != std::string::npos)
            text.replace(at, e.first.size(), e.second);
    }
    return text;
}

// Three nodes, every leg `weight`, no route-time limit.
std::string triangle(const std::string& weight, const std::string& other = "1") {
    return "NAME : triangle\nTYPE : CVRP\nDIMENSION : 3\nEDGE_WEIGHT_TYPE : EXPLICIT\n"
           "EDGE_WEIGHT_FORMAT : LOWER_ROW\nCAPACITY : 10\nEDGE_WEIGHT_SECTION\n" +
           weight + "\n" + weight + " " + other + "\nDEMAND_SECTION\n1 0\n2 4\n3 4\n"
           "DEPOT_SECTION\n1\n-1\nEOF\n";
}

const std::string kHalvesSol = "Route #1: 1 5 4\nRoute #2: 2\nRoute #3: 3 6\nCost 40.446308\n";

struct Bad_File {
    const char* name;
    // The files of the run directory: name and text, or a FIFO when the text is null.
    std::vector<std::pair<std::string, const char*>> fixed;
    std::function<std::vector<std::pair<std::string, std::string>>()> made;
    const char* args;
    const char* fragment;
};

void PrintTo(const Bad_File& b, std::ostream* os) { *os << b.name; }

using Files = std::vector<std::pair<std::string, std::string>>;

const Bad_File bad_files[] = {
    // Nothing that could block or read without end: refused before a byte is read.
    {"InitialIsAFifo", {{"plan.fifo", nullptr}}, nullptr, "halves.vrp --initial plan.fifo",
     "plan.fifo: cannot read the initial plan (not a regular file: a FIFO)"},
    {"InitialIsADevice", {}, nullptr, "halves.vrp --initial /dev/zero",
     "/dev/zero: cannot read the initial plan (not a regular file: a device)"},
    {"InstanceIsAFifo", {{"fifo.vrp", nullptr}}, nullptr, "fifo.vrp",
     "fifo.vrp: cannot read the instance (not a regular file: a FIFO)"},
    {"ConfigIsAFifo", {{"run.cfg", nullptr}}, nullptr, "halves.vrp --config run.cfg",
     "run.cfg: cannot read the configuration (not a regular file: a FIFO)"},
    {"SolBesideIsAFifo", {{"beside.sol", nullptr}},
     [] { return Files{{"beside.vrp", file_text(vrplib_dir + "halves.vrp")}}; }, "beside.vrp",
     "beside.sol: cannot read the solution file (not a regular file: a FIFO)"},
    {"InitialFarBeyondAnyPlan", {}, [] { return Files{{"big.sol", std::string(100000, ' ')}}; },
     "halves.vrp --initial big.sol",
     "big.sol: cannot read the initial plan (100000 bytes, more than the 65984 it can take)"},
    // Long tokens shortened, with their length.
    {"LongCustomerToken", {},
     [] { return Files{{"long.sol", "Route #1: " + std::string(5000, '7') + "\n"}}; },
     "halves.vrp --initial long.sol",
     "long.sol: line 1: customer 7777777777777777777777777777777777777777... (5000 bytes) is "
     "not in the instance (1..6)"},
    {"LongHeaderValue", {},
     [] { return Files{{"long.vrp", halves_with({{"CAPACITY : 10", "CAPACITY : x" +
                                                                       std::string(1000000, '9')}})}}; },
     "long.vrp", "long.vrp: line 6: CAPACITY 'x999999999999999999999999999999999999999...' "
                 "(1000001 bytes) is not a positive integer"},
    // GEO coordinates are degrees.minutes on the earth.
    {"GeoLatitude1000", {},
     [] {
         return Files{{"geo.vrp", halves_with({{"EUC_2D", "GEO"}, {"2 1.25 1.0", "2 1000 1.0"}})}};
     },
     "geo.vrp", "geo.vrp: NODE_COORD_SECTION: node 2 at 1000 1 is not a GEO latitude"},
    {"GeoNear1e308", {},
     [] {
         return Files{{"geo.vrp", halves_with({{"EUC_2D", "GEO"}, {"2 1.25 1.0", "2 1e308 1.0"}})}};
     },
     "geo.vrp", "node 2 at 1e+308 1 is not a GEO latitude"},
    // The plan rules of --initial hold for the .sol beside the instance.
    {"SolBesideWithMoreRoutesThanVehicles", {},
     [] {
         return Files{{"fleet.vrp", halves_with({{"SERVICE_TIME : 1", "SERVICE_TIME : 1\nVEHICLES : 2"}})},
                      {"fleet.sol", kHalvesSol}};
     },
     "fleet.vrp", "fleet.sol: 3 routes, more than the instance's VEHICLES 2"},
    {"SolBesideRoutefoo", {},
     [] {
         return Files{{"foo.vrp", file_text(vrplib_dir + "halves.vrp")},
                      {"foo.sol", "Routefoo: 1 5 4\nRoute #2: 2\nRoute #3: 3 6\n"}};
     },
     "foo.vrp", "foo.sol: line 1: expected 'Route #k: customers', found 'Routefoo:'"},
    {"InitialRoutefoo", {},
     [] { return Files{{"foo.sol", "Route #1: 2\nRoutefoo: 1 5 4\nRoute #3: 3 6\n"}}; },
     "halves.vrp --initial foo.sol",
     "foo.sol: line 2: expected 'Route #k: customers', found 'Routefoo:'"},
    {"InitialSignedCustomer", {},
     [] { return Files{{"plus.sol", "Route #1: +1 5 4\nRoute #2: 2\nRoute #3: 3 6\n"}}; },
     "halves.vrp --initial plus.sol", "plus.sol: line 1: '+1' is not a customer number"},
    // Numbers in the forms VRPLIB files use.
    {"HexWeight", {}, [] { return Files{{"hex.vrp", triangle("0x1p3")}}; }, "hex.vrp",
     "hex.vrp: line 8: EDGE_WEIGHT_SECTION: weight '0x1p3' is not a non-negative number"},
    {"HexIntegerWeight", {}, [] { return Files{{"hex.vrp", triangle("0x10")}}; }, "hex.vrp",
     "line 8: EDGE_WEIGHT_SECTION: weight '0x10' is not a non-negative number"},
    // A word is a key, so "inf" ends the weights.
    {"InfiniteWeight", {}, [] { return Files{{"inf.vrp", triangle("inf")}}; }, "inf.vrp",
     "line 8: EDGE_WEIGHT_SECTION ends here with 0 of the 3 weights"},
    {"WeightBeyondADouble", {}, [] { return Files{{"big.vrp", triangle("1e400")}}; }, "big.vrp",
     "line 8: EDGE_WEIGHT_SECTION: weight '1e400' is not a non-negative number"},
    {"HexDimension", {}, [] { return Files{{"hex.vrp", halves_with({{"DIMENSION : 7", "DIMENSION : 0x7"}})}}; },
     "hex.vrp", "hex.vrp: line 4: DIMENSION '0x7' is not an integer of at least 2"},
    {"CapacityWithAnExponent", {},
     [] { return Files{{"exp.vrp", halves_with({{"CAPACITY : 10", "CAPACITY : 1e1"}})}}; },
     "exp.vrp", "exp.vrp: line 6: CAPACITY '1e1' is not a positive integer"},
    {"NodeNumberWithAnExponent", {},
     [] { return Files{{"exp.vrp", halves_with({{"\n2 4\n", "\n2e0 4\n"}})}}; }, "exp.vrp",
     "exp.vrp: line 19: node number '2e0' is not in 1..7"},
    {"NodeNumberWithAFraction", {},
     [] { return Files{{"frac.vrp", halves_with({{"\n3 3\n", "\n3.0 3\n"}})}}; }, "frac.vrp",
     "frac.vrp: line 20: node number '3.0' is not in 1..7"},
    {"SignedNodeNumber", {},
     [] { return Files{{"sign.vrp", halves_with({{"\n3 3\n", "\n+3 3\n"}})}}; }, "sign.vrp",
     "sign.vrp: line 20: node number '+3' is not in 1..7"},
};

class BadFile : public testing::TestWithParam<Bad_File> {};

TEST_P(BadFile, RefusedAtOnceWithOneShortLineAndStatusTwo) {
    const Bad_File& c = GetParam();
    RunDir dir;
    dir.copy_in(vrplib_dir + "halves.vrp", "halves.vrp");
    for (const auto& f : c.fixed)
        if (f.second == nullptr)
            ASSERT_EQ(RunDir::sh("mkfifo '" + dir.file(f.first) + "'"), 0);
        else
            dir.write(f.first, f.second);
    if (c.made)
        for (const auto& f : c.made())
            dir.write(f.first, f.second);
    // A FIFO nobody writes to would block a reader for ever: ten seconds is "at once".
    ASSERT_EQ(dir.run("'" VRP_SOLVE "' " + std::string(c.args) + " --generations 5", 10), 2)
        << dir.err();
    EXPECT_EQ(dir.out(), "");
    std::istringstream err(dir.err());
    std::vector<std::string> lines;
    for (std::string line; std::getline(err, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u) << dir.err().substr(0, 1000);
    EXPECT_LT(lines[0].size(), 300u) << lines[0].substr(0, 1000);
    EXPECT_EQ(lines[0].rfind("vrp-solve: error: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.fragment), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Table, BadFile, testing::ValuesIn(bad_files),
                         [](const testing::TestParamInfo<Bad_File>& i) { return i.param.name; });

// Odd but valid: each runs to a feasible plan.
struct Odd_File {
    const char* name;
    std::function<Files()> made;
    const char* args;
    const char* in_json; // a fragment of the --json document
};

void PrintTo(const Odd_File& o, std::ostream* os) { *os << o.name; }

const Odd_File odd_files[] = {
    // Legs as long as the stand-in for "no route-time limit" make no plan infeasible.
    {"LegsOf1e30WithoutALimit", [] { return Files{{"long.vrp", triangle("1e30")}}; }, "long.vrp",
     "\"feasible\": true"},
    {"LegsOf1e35WithoutALimit", [] { return Files{{"long.vrp", triangle("1e35")}}; }, "long.vrp",
     "\"feasible\": true"},
    // Below the smallest double: the nearest one, 0.
    {"WeightBelowTheSmallestDouble", [] { return Files{{"tiny.vrp", triangle("1", "1e-400")}}; },
     "tiny.vrp", "\"cost\": 2"}, // 1 out, 0 between, 1 back
    // A zero fraction is an integer, as VRPLIB files write SERVICE_TIME.
    {"IntegersWithAZeroFraction",
     [] {
         return Files{{"zero.vrp", halves_with({{"SERVICE_TIME : 1", "SERVICE_TIME : 1.0"},
                                                 {"CAPACITY : 10", "CAPACITY : 10.00"}})}};
     },
     "zero.vrp", "\"feasible\": true"},
    // A fleet beyond one route per customer is the default floor of 16 slots.
    {"VehiclesAMillion",
     [] { return Files{{"fleet.vrp", halves_with({{"SERVICE_TIME : 1", "SERVICE_TIME : 1\nVEHICLES : 1000000"}})}}; },
     "fleet.vrp", "\"route_slots\": 16"},
    {"VehiclesBeyondTheCustomersWithinTheFloor",
     [] { return Files{{"fleet.vrp", halves_with({{"SERVICE_TIME : 1", "SERVICE_TIME : 1\nVEHICLES : 12"}})}}; },
     "fleet.vrp", "\"route_slots\": 12"},
};

class OddFile : public testing::TestWithParam<Odd_File> {};

TEST_P(OddFile, RunsToAFeasiblePlan) {
    const Odd_File& c = GetParam();
    RunDir dir;
    for (const auto& f : c.made())
        dir.write(f.first, f.second);
    ASSERT_EQ(dir.run("'" VRP_SOLVE "' " + std::string(c.args) +
                          " --generations 20 --seed 3 --json run.json --sol best.sol",
                      60),
              0)
        << dir.err();
    EXPECT_NE(dir.read("run.json").find(c.in_json), std::string::npos) << dir.read("run.json");
    EXPECT_NE(dir.read("best.sol").find("Route #1:"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, OddFile, testing::ValuesIn(odd_files),
                         [](const testing::TestParamInfo<Odd_File>& i) { return i.param.name; });

// A DIMENSION of 30,000 in a file of 631 KB asks for a table of 7.2 GB (CEIL_2D
// legs fill a table at any size; EUC_2D ones are computed on demand there): the
// table's size is checked against what the process can have before it is
// allocated, and refused with message 7.
TEST(BadSize, TableBeyondTheMemoryWithinReachIsMessage7AtOnce) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not live under an address limit";
#endif
    RunDir dir;
    std::ostringstream text;
    const int n = 30000;
    text << "NAME : big\nTYPE : CVRP\nDIMENSION : " << n
         << "\nEDGE_WEIGHT_TYPE : CEIL_2D\nCAPACITY : 100\nNODE_COORD_SECTION\n";
    for (int i = 1; i <= n; i++)
        text << i << " " << (i * 7919LL) % 1000 << " " << (i * 104729LL) % 1000 << "\n";
    text << "DEMAND_SECTION\n";
    for (int i = 1; i <= n; i++)
        text << i << " " << (i == 1 ? 0 : 1) << "\n";
    text << "DEPOT_SECTION\n1\n-1\nEOF\n";
    dir.write("big.vrp", text.str());
    ASSERT_EQ(dir.run("sh -c \"ulimit -v 2000000 && exec '" VRP_SOLVE "' big.vrp --generations 1\"", 30),
              255)
        << dir.err();
    EXPECT_EQ(dir.out(), "");
    EXPECT_EQ(dir.err(), "vrp-solve: error: Error: No avalible memory for \"malloc\" operation "
                         "!! (message 7)\n");
}

// Storage that cannot be had once the run has begun (the population's, at
// the first trial) is the same line on standard error, though standard
// output is silenced while the run goes: it used to end with status 255
// and nothing said.
TEST(BadSize, PopulationBeyondTheMemoryWithinReachIsMessage7OnStandardError) {
    RunDir dir;
    dir.copy_in(vrplib_dir + "halves.vrp", "halves.vrp");
    dir.write("big.cfg", "General\n1\n10\n2000000000\n10\n1\n0\nSelections\n1 2\n4 0\n"
                         "Intra-Operators\n0 0.8\n1 0.2\n");
    ASSERT_EQ(dir.run("'" VRP_SOLVE "' halves.vrp --config big.cfg --generations 2 --quiet", 30),
              255);
    EXPECT_EQ(dir.out(), "");
    EXPECT_NE(dir.err().find("vrp-solve: error: Error: No avalible memory for \"malloc\" operation "
                             "!! (message 7)\n"),
              std::string::npos)
        << dir.err();
}

} // namespace

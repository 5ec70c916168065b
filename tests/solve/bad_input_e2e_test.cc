// The inputs that once crashed vrp-solve's load path, kept as fuzz
// regressions, given to the real program: each is refused with one line
// and status 2, alone and under mpiexec.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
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

} // namespace

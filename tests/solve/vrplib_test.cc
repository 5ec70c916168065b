// VRPLIB files and the program's own instances as vrp-solve loads them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "req/Problem.hh"
#include "solve/Instance.hh"
#include "solve/Vrplib.hh"

namespace {

using Varlo::Instance_Info;
using Varlo::Problem;

std::string vrplib(const std::string& name) {
    return std::string(VRP_TEST_DATA) + "/vrplib/" + name;
}
std::string data(const std::string& name) { return std::string(VRP_TEST_DATA) + "/" + name; }

// A scratch directory for files that must sit beside each other.
struct Scratch {
    std::string dir;
    Scratch() {
        char tmpl[] = "/tmp/vrp-solve-test-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~Scratch() { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string copy(const std::string& from, const std::string& name) const {
        const std::string to = dir + "/" + name;
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(to, std::ios::binary);
        out << in.rdbuf();
        return to;
    }
};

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
    std::ifstream text(data("CMT06.txt"));
    ASSERT_TRUE(from_text.read(text, "CMT06.txt", error)) << error;
    EXPECT_TRUE(from_vrplib == from_text);
    EXPECT_TRUE(info.vrplib);
    EXPECT_EQ(info.name, "CMT6");
}

TEST(Vrplib, DepotElsewhereBecomesPointZero) {
    Scratch s;
    std::ifstream in(vrplib("halves.vrp"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string from = "DEPOT_SECTION\n1\n", to = "DEPOT_SECTION\n3\n";
    text.replace(text.find(from), from.size(), to);
    text.replace(text.find("1 0\n2 4\n3 3\n"), 12, "1 3\n2 4\n3 0\n");
    const std::string path = s.dir + "/depot3.vrp";
    std::ofstream(path) << text;
    Problem pbm;
    Instance_Info info;
    std::string error;
    ASSERT_TRUE(Varlo::load_instance(path, Problem::Rounding::none, pbm, info, error)) << error;
    // Node 3 at (2.0, 8.5) is the depot; node 1 (5.5, 5.25) is customer 1, node 2 customer 2.
    EXPECT_EQ(pbm.demand(1), 3);
    EXPECT_EQ(pbm.demand(2), 4);
    EXPECT_DOUBLE_EQ(pbm.distance(0, 1) - 1, std::hypot(3.5, 3.25));
}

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

    Scratch s;
    const std::string alone = s.copy(vrplib("CMT01.vrp"), "CMT01.vrp");
    ASSERT_TRUE(Varlo::load_instance(alone, Problem::Rounding::none, pbm, info, error));
    EXPECT_TRUE(info.has_best_known);
    EXPECT_DOUBLE_EQ(info.best_known, 524.61);

    // A comment that is not a number gives none.
    const std::string real = s.copy(vrplib("halves.vrp"), "halves.vrp");
    ASSERT_TRUE(Varlo::load_instance(real, Problem::Rounding::none, pbm, info, error));
    EXPECT_FALSE(info.has_best_known);
}

TEST(Vrplib, ProgramsFormatTakesItsHeaderAndRefusesRounding) {
    Problem pbm;
    Instance_Info info;
    std::string error;
    ASSERT_TRUE(Varlo::load_instance(data("tiny.txt"), Problem::Rounding::none, pbm, info, error));
    EXPECT_FALSE(info.vrplib);
    EXPECT_DOUBLE_EQ(info.best_known, 40.02);
    EXPECT_FALSE(Varlo::load_instance(data("tiny.txt"), Problem::Rounding::nearest_integer, pbm,
                                      info, error));
    EXPECT_NE(error.find("--round nint"), std::string::npos) << error;
    EXPECT_FALSE(Varlo::load_instance(data("instance-short-header.txt"), Problem::Rounding::none,
                                      pbm, info, error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    EXPECT_FALSE(
        Varlo::load_instance(data("no-such-file.vrp"), Problem::Rounding::none, pbm, info, error));
    EXPECT_FALSE(Varlo::load_instance(std::string(VRP_TEST_DATA), Problem::Rounding::none, pbm,
                                      info, error));
}

struct Broken {
    const char* file;
    const char* fragment;
};

void PrintTo(const Broken& b, std::ostream* os) { *os << b.file; }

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
};

class VrplibBroken : public testing::TestWithParam<Broken> {};

TEST_P(VrplibBroken, ErrorNamesTheFileAndTheFault) {
    Problem pbm;
    Instance_Info info;
    std::string error;
    const std::string path = vrplib(GetParam().file);
    ASSERT_FALSE(Varlo::load_instance(path, Problem::Rounding::none, pbm, info, error));
    EXPECT_EQ(error.rfind(path, 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().fragment), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Files, VrplibBroken, testing::ValuesIn(broken_files),
                         [](const testing::TestParamInfo<Broken>& i) {
                             std::string name;
                             for (const char* c = i.param.file; *c != '.'; c++)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

} // namespace

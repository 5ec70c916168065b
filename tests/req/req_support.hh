#ifndef VRP_TESTS_REQ_SUPPORT_HH
#define VRP_TESTS_REQ_SUPPORT_HH

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "req/Problem.hh"
#include "req/Solution.hh"

namespace req_test {

// An instance read from text; the test fails when the text does not parse.
inline std::unique_ptr<Varlo::Problem> problem_from(const std::string& text) {
    auto pbm = std::make_unique<Varlo::Problem>();
    std::istringstream is(text);
    std::string error;
    EXPECT_TRUE(pbm->read(is, "test instance", error)) << error;
    return pbm;
}

inline std::unique_ptr<Varlo::Problem> problem_from_file(const std::string& name) {
    auto pbm = std::make_unique<Varlo::Problem>();
    std::string path = std::string(VRP_TEST_DATA) + "/" + name;
    std::ifstream is(path);
    std::string error;
    EXPECT_TRUE(is.good()) << path;
    EXPECT_TRUE(pbm->read(is, path.c_str(), error)) << error;
    return pbm;
}

// The example instance: depot (0,0), customer 1 at (3,4) demanding 5,
// customer 2 at (6,8) demanding 7, capacity 10, route time 100.
inline std::string two_customers(int service_time = 0, int max_time = 100) {
    return "2 10 " + std::to_string(max_time) + " " + std::to_string(service_time) +
           " 0\n0 0\n3 4 5\n6 8 7\n";
}

// One customer: tours of 16 entries.
inline const char* one_customer() { return "1 10 100 0 0\n0 0\n1 1 1\n"; }

inline std::vector<int> range(int from, int to) {
    std::vector<int> v(static_cast<std::size_t>(to - from + 1));
    std::iota(v.begin(), v.end(), from);
    return v;
}

inline std::vector<int> concat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::vector<int> reversed(std::vector<int> v) { return {v.rbegin(), v.rend()}; }

inline void set_tour(Varlo::Solution& s, const std::vector<int>& tour) {
    ASSERT_EQ(tour.size(), s.dimension());
    for (std::size_t i = 0; i < tour.size(); i++)
        s.pos(static_cast<int>(i)) = tour[i];
}

inline std::vector<int> tour_of(const Varlo::Solution& s) {
    std::vector<int> v(s.dimension());
    for (std::size_t i = 0; i < v.size(); i++)
        v[i] = s.pos(static_cast<int>(i));
    return v;
}

// A random tour without the line break of initialize() on standard output.
inline void shuffle(Varlo::Solution& s) {
    testing::internal::CaptureStdout();
    s.initialize();
    testing::internal::GetCapturedStdout();
}

} // namespace req_test

#endif

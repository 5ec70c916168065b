// The grid's lists against a ranking of every row by brute force: the same
// customers in the same order, ties by number, with exact and rounded
// distances, service times, duplicate and collinear points.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "req/Neighbour_Lists.hh"
#include "req/Problem.hh"

using Varlo::NeighbourLists;
using Varlo::Problem;

namespace {

// The width must stay at or below n - 1, the number of other customers; every_other_customer sits
// on that bound with 12 and 11.
struct Case {
    const char* name;
    int n;
    int width;
    int side; // coordinates 0..side; 0 puts every customer on one spot
    bool line; // every customer on the x axis
    int service;
    Problem::Rounding rounding;
};

// The same case and seed give the same points again. The depot sits at the middle of the square,
// so with `line` set it lies off the customers' axis.
Problem instance(const Case& c, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> coord(0, std::max(c.side, 0));
    std::uniform_real_distribution<double> real(0.0, c.side);
    std::vector<double> x{c.side / 2.0}, y{c.side / 2.0};
    std::vector<int> demand{0};
    for (int i = 1; i <= c.n; i++) {
        // Exact distances get fractional x values, while rounded ones get whole coordinates, which
        // makes equal distances common.
        x.push_back(c.rounding == Problem::Rounding::none ? real(gen) : coord(gen));
        y.push_back(c.line ? 0.0 : coord(gen));
        demand.push_back(1);
    }
    Problem pbm;
    pbm.build(x, y, demand, 10, 1e30, c.service, 0.0, c.rounding);
    return pbm;
}

// Candidates start at 1, which keeps the depot out, and are gathered in ascending number.
std::vector<int> brute_force(const Problem& pbm, int u, int width) {
    std::vector<int> others;
    for (int v = 1; v <= pbm.nCustomers(); v++)
        if (v != u)
            others.push_back(v);
    // Stability is what breaks ties by number: in one_spot all distances are equal, so customer 3
    // gets 1, 2, 4 and on to 11.
    std::stable_sort(others.begin(), others.end(), [&pbm, u](int a, int b) {
        return pbm.distance(u, a) < pbm.distance(u, b);
    });
    // A width above n - 1 would pad the list with zeros here instead of cutting it.
    others.resize(static_cast<std::size_t>(width));
    return others;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class GridLists : public testing::TestWithParam<Case> {};

TEST_P(GridLists, AreTheNearestByTheMatrixTiesByNumber) {
    const Case& c = GetParam();
    for (unsigned seed : {1u, 2u}) {
        const Problem pbm = instance(c, seed);
        ASSERT_TRUE(pbm.has_coordinates());
        NeighbourLists lists;
        lists.ensure(pbm, c.width);
        for (int u = 1; u <= c.n; u++) {
            const std::vector<int> want = brute_force(pbm, u, c.width);
            const std::vector<int> got(lists.of(u), lists.of(u) + c.width);
            // The first mismatch ends the test for this case, skipping its remaining customers and
            // seeds.
            ASSERT_EQ(got, want) << c.name << " seed " << seed << " customer " << u;
        }
    }
}

// In small_square_many_ties 500 customers share 13 x 13 = 169 spots, so duplicates are certain.
const Case cases[] = {
    {"uniform_exact", 600, 20, 1000, false, 0, Problem::Rounding::none},
    {"uniform_rounded", 600, 40, 1000, false, 0, Problem::Rounding::nearest_integer},
    {"small_square_many_ties", 500, 30, 12, false, 3, Problem::Rounding::nearest_integer},
    {"one_spot", 60, 10, 0, false, 0, Problem::Rounding::nearest_integer},
    {"collinear", 300, 15, 100, true, 1, Problem::Rounding::nearest_integer},
    {"every_other_customer", 12, 11, 1000, false, 0, Problem::Rounding::none},
};

// Names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, GridLists, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace

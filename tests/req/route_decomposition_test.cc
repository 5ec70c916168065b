// Intra operator 8: the group of routes it takes lies together around the
// depot, a part's improved routes merge into a valid plan that is never
// worse and gains what the part gained, and its figures are read or refused
// like the other operators'.
#include <gtest/gtest.h>
#include <tuple>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "random_instance.hh"
#include "req/Local_Search.hh"
#include "req/Plan_Regions.hh"
#include "req/Route_Decomposition.hh"
#include "req/Route_Split.hh"
#include "req/Ruin_Recreate.hh"

using Varlo::Local_Search;
using Varlo::Problem;
using Varlo::Route_Decomposition;
using Varlo::Route_Split;
using Varlo::Solution;

namespace {

Problem random_problem(int n, unsigned seed, double max_route_time = 1e30) {
    Problem pbm = Random_Instance{200, 50, max_route_time, 1}.make(n, seed);
    pbm.route_slots(n / 6);
    return pbm;
}

// A random tour split into its cheapest routes: a plan worth improving.
void random_plan(Solution& sol, unsigned seed) {
    srand48(seed);
    srand(seed);
    sol.initialize();
    Route_Split split;
    split.split(sol);
}

TEST(RouteDecomposition, ImprovedPartMergesIntoAValidPlanThatGainsWhatThePartGained) {
    for (unsigned seed : {1u, 2u, 3u}) {
        const Problem pbm = random_problem(240, seed, seed == 3 ? 260.0 : 1e30);
        Solution sol(pbm);
        random_plan(sol, seed);
        const std::vector<int> slots = Route_Decomposition::group_of(sol, 2, 60);
        const std::vector<int> points = Route_Decomposition::points_of(sol, slots);
        Problem part_pbm;
        part_pbm.build_part(pbm, points);
        part_pbm.route_slots(static_cast<int>(slots.size()));
        Solution part(part_pbm);
        Route_Decomposition::part_plan(sol, slots, part);
        ASSERT_TRUE(part.is_permutation());
        const double part_before = part.fitness(), before = sol.fitness();
        Local_Search search;
        search.improve(part);
        const double gain = part.fitness() - part_before;
        ASSERT_GT(gain, 0.0) << "seed " << seed;
        ASSERT_TRUE(Route_Decomposition::merge(sol, slots, points, part));
        EXPECT_TRUE(sol.is_permutation());
        EXPECT_NEAR(sol.fitness() - before, gain, 1e-6 * std::fabs(before)) << "seed " << seed;
    }
}

TEST(RouteDecomposition, WorsePartIsNotMerged) {
    const Problem pbm = random_problem(120, 4);
    Solution sol(pbm);
    random_plan(sol, 4);
    Local_Search search;
    search.improve(sol);
    const std::vector<int> slots = Route_Decomposition::group_of(sol, 0, 30);
    const std::vector<int> points = Route_Decomposition::points_of(sol, slots);
    Problem part_pbm;
    part_pbm.build_part(pbm, points);
    part_pbm.route_slots(static_cast<int>(slots.size()));
    Solution part(part_pbm);
    Route_Decomposition::part_plan(sol, slots, part);
    const double part_before = part.fitness();
    // Every customer of the part in its first route: far over the capacity.
    for (int i = 0; i < static_cast<int>(part.dimension()); i++)
        part.pos(i) = i + 1;
    ASSERT_LT(part.fitness(), part_before);
    const std::vector<int> kept(sol.routes().get_first(),
                                sol.routes().get_first() + sol.dimension());
    EXPECT_FALSE(Route_Decomposition::merge(sol, slots, points, part));
    EXPECT_EQ(
        std::vector<int>(sol.routes().get_first(), sol.routes().get_first() + sol.dimension()),
        kept);
}

// A part that comes back as it went (or its routes turned round) keeps the
// fitness: the merge takes it, as the search takes a move that costs nothing.
TEST(RouteDecomposition, PartOfEqualFitnessIsMerged) {
    const Problem pbm = random_problem(120, 5);
    Solution sol(pbm);
    random_plan(sol, 5);
    const std::vector<int> slots = Route_Decomposition::group_of(sol, 1, 30);
    const std::vector<int> points = Route_Decomposition::points_of(sol, slots);
    Problem part_pbm;
    part_pbm.build_part(pbm, points);
    part_pbm.route_slots(static_cast<int>(slots.size()));
    Solution part(part_pbm);
    Route_Decomposition::part_plan(sol, slots, part);
    const std::vector<int> before(sol.routes().get_first(),
                                  sol.routes().get_first() + sol.dimension());
    EXPECT_TRUE(Route_Decomposition::merge(sol, slots, points, part));
    EXPECT_EQ(
        std::vector<int>(sol.routes().get_first(), sol.routes().get_first() + sol.dimension()),
        before);
}

// Eight routes, one to each eighth of the circle around the depot: a group
// starting at the third by angle holds it and the next, whatever the slots.
TEST(RouteDecomposition, GroupFollowsTheAngleRoundTheDepot) {
    std::vector<double> x{0}, y{0};
    std::vector<int> demand{0};
    const double pi = std::acos(-1.0);
    for (int sector = 0; sector < 8; sector++)
        for (int k = 1; k <= 3; k++) {
            const double angle = -pi + (sector + 0.5) * pi / 4;
            x.push_back(10 * k * std::cos(angle));
            y.push_back(10 * k * std::sin(angle));
            demand.push_back(1);
        }
    Problem pbm;
    pbm.build(x, y, demand, 3, 1e30, 0, 0.0, Problem::Rounding::none);
    pbm.route_slots(10);
    // Slot r holds sector order[r]; slots 8 and 9 are empty.
    const int order[8] = {5, 0, 7, 2, 1, 6, 3, 4};
    Solution sol(pbm);
    int p = 0;
    for (int r = 0; r < 10; r++) {
        if (r < 8)
            for (int k = 1; k <= 3; k++)
                sol.pos(p++) = order[r] * 3 + k;
        if (r < 9)
            sol.pos(p++) = 24 + 1 + r;
    }
    ASSERT_TRUE(sol.is_permutation());
    // Sectors 2 and 3 sit in slots 3 and 6.
    EXPECT_EQ(Route_Decomposition::group_of(sol, 2, 6), (std::vector<int>{3, 6}));
    // Round the circle: sectors 7 and 0, in slots 2 and 1.
    EXPECT_EQ(Route_Decomposition::group_of(sol, 7, 4), (std::vector<int>{1, 2}));
    EXPECT_EQ(Route_Decomposition::group_of(sol, 0, 1000).size(), 8u);
}

TEST(RouteDecomposition, ImproveNeverLowersTheFitness) {
    const Problem pbm = random_problem(300, 5);
    Route_Decomposition op;
    std::vector<char> line{'8', ' ', '1', ' ', '8', '0', ' ', '5', '\0'};
    op.setup(line.data());
    for (unsigned seed : {6u, 7u, 8u, 9u}) {
        Solution sol(pbm);
        random_plan(sol, seed);
        const double before = sol.fitness();
        op.improve(sol);
        EXPECT_TRUE(sol.is_permutation());
        EXPECT_GT(sol.fitness(), before) << "seed " << seed;
    }
}

struct SetupCase {
    const char* line;
    int customers; // 0: refused
    int rounds;
    bool swap_star = false;
};

void PrintTo(const SetupCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class RouteDecompositionSetup : public testing::TestWithParam<SetupCase> {};

TEST_P(RouteDecompositionSetup, ReadsTheFiguresOrRefusesThem) {
    const SetupCase& c = GetParam();
    auto make = [&c]() {
        Route_Decomposition op;
        std::string text(c.line);
        std::vector<char> line(text.begin(), text.end());
        line.push_back('\0');
        op.setup(line.data());
        return std::make_tuple(op.customers(), op.rounds(), op.swap_star());
    };
    if (c.customers == 0) {
        EXPECT_EXIT(make(), testing::ExitedWithCode(1), "one or two positive numbers");
        return;
    }
    EXPECT_EQ(make(), std::make_tuple(c.customers, c.rounds, c.swap_star));
}

const SetupCase setups[] = {
    {"8 0.5", Route_Decomposition::kDefaultCustomers, Route_Decomposition::kDefaultRounds},
    {"8 0.5 // groups", Route_Decomposition::kDefaultCustomers,
     Route_Decomposition::kDefaultRounds},
    {"8 0.5 120", 120, Route_Decomposition::kDefaultRounds},
    {"8 0.5 120 7\t// both", 120, 7},
    {"8 0.5 0", 0, 0},
    {"8 0.5 120 -1", 0, 0},
    {"8 0.5 many", 0, 0},
    {"8 0.5 120 7 3", 0, 0},
    {"8 0.5 120 7 1", 120, 7, true},
    {"8 0.5 120 7 0 // without SWAP*", 120, 7, false},
    {"8 0.5 120 7 1 1", 0, 0},
    {"8 0.5 99999999999", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, RouteDecompositionSetup, testing::ValuesIn(setups));

} // namespace

// On metre coordinates (a square of 2,000 km) the searches price moves with
// the instance's own excess weight: the improved plan is feasible, so the
// trial's best feasible plan improves with it.
TEST(RouteDecomposition, ImprovesTheFeasiblePlanOnMetreCoordinates) {
    Problem pbm = Random_Instance{2000000, 50}.make(300, 11);
    pbm.route_slots(300 / 6);
    Route_Decomposition op;
    std::vector<char> line{'8', ' ', '1', ' ', '3', '0', '0', ' ', '5', '\0'};
    op.setup(line.data());
    Solution sol(pbm);
    random_plan(sol, 12);
    ASSERT_TRUE(sol.feasible());
    const double before = sol.figures().travel;
    for (int k = 0; k < 3; k++)
        op.improve(sol);
    EXPECT_TRUE(sol.feasible());
    EXPECT_LT(sol.figures().travel, before);
}

// Intra operator 10 (ruin and recreate on small regions): from a split of a
// random tour it finds a cheaper plan that keeps every limit, never a
// dearer one, and reads or refuses its figures like operator 8.
TEST(RuinRecreate, ImprovesAFeasiblePlanAndKeepsItFeasible) {
    for (unsigned seed : {21u, 22u}) {
        SCOPED_TRACE(seed);
        const Problem pbm = random_problem(300, seed, seed == 22 ? 260.0 : 1e30);
        Solution sol(pbm);
        random_plan(sol, seed);
        Varlo::Ruin_Recreate op;
        std::vector<char> line{'1', '0', ' ', '1', ' ', '2', '0', '0', '0', '\0'};
        op.setup(line.data());
        EXPECT_EQ(op.rounds(), 2000);
        EXPECT_EQ(op.removed(), Varlo::Ruin_Recreate::kDefaultRemoved);
        const bool feasible = sol.feasible();
        const double before = sol.fitness();
        op.search(sol, Varlo::fixed_weights(pbm));
        ASSERT_TRUE(sol.is_permutation());
        EXPECT_GT(sol.fitness(), before + 1.0);
        if (feasible) {
            EXPECT_TRUE(sol.feasible());
        }
    }
    Varlo::Ruin_Recreate bad;
    std::vector<char> line{'1', '0', ' ', '1', ' ', 'x', '\0'};
    EXPECT_EXIT(bad.setup(line.data()), testing::ExitedWithCode(1), "one or two positive numbers");
}

namespace {

std::vector<int> tour_of(const Solution& sol) {
    return std::vector<int>(sol.routes().get_first(), sol.routes().get_first() + sol.dimension());
}

void setup_line(Route_Decomposition& op, const char* text) {
    std::string s(text);
    std::vector<char> line(s.begin(), s.end());
    line.push_back('\0');
    op.setup(line.data());
}

} // namespace

// Islands that share one plan: while focused on a part, the search changes
// the routes of the part's slots and no others, and never lowers the
// fitness; once unfocused it takes groups anywhere again, drawing as an
// operator that was never focused.
TEST(RouteDecompositionFocus, ChangesOnlyThePartsRoutesUntilUnfocused) {
    for (unsigned seed : {11u, 12u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Problem pbm = random_problem(360, seed, seed == 12 ? 300.0 : 1e30);
        Solution sol(pbm);
        random_plan(sol, seed);
        const std::vector<std::vector<int>> parts = Varlo::cut_plan(sol, 3, 1, 0.5);
        ASSERT_EQ(parts.size(), 3u);
        const std::vector<int>& part = parts[1];
        const std::vector<int> focused = Varlo::slots_holding(sol, part);
        const std::vector<std::vector<int>> start = Varlo::routes_of(sol);

        Route_Decomposition op;
        setup_line(op, "8 1 60 3");
        op.focus(sol, part);
        double fitness = sol.fitness();
        bool changed = false;
        for (int k = 0; k < 40; k++) {
            op.improve(sol);
            ASSERT_TRUE(sol.is_permutation());
            ASSERT_GE(sol.fitness(), fitness) << "call " << k;
            fitness = sol.fitness();
            const std::vector<std::vector<int>> now = Varlo::routes_of(sol);
            for (int r = 0; r < static_cast<int>(now.size()); r++) {
                const bool inside = std::binary_search(focused.begin(), focused.end(), r);
                if (!inside) {
                    ASSERT_EQ(now[r], start[r]) << "slot " << r << " outside the part, call " << k;
                } else {
                    changed = changed || now[r] != start[r];
                }
            }
        }
        EXPECT_TRUE(changed) << "the part was never improved";
        // Still the part's customers in the part's slots.
        for (int slot : Varlo::slots_holding(sol, part))
            EXPECT_TRUE(std::binary_search(focused.begin(), focused.end(), slot));

        op.unfocus();
        Route_Decomposition fresh;
        setup_line(fresh, "8 1 60 3");
        Solution same(sol);
        bool outside_changed = false;
        for (int k = 0; k < 10; k++) {
            srand48(seed * 100 + k);
            srand(seed * 100 + k);
            op.improve(sol);
            srand48(seed * 100 + k);
            srand(seed * 100 + k);
            fresh.improve(same);
            ASSERT_EQ(tour_of(sol), tour_of(same)) << "call " << k << " after unfocus";
            const std::vector<std::vector<int>> now = Varlo::routes_of(sol);
            for (int r = 0; r < static_cast<int>(now.size()); r++)
                if (!std::binary_search(focused.begin(), focused.end(), r))
                    outside_changed = outside_changed || now[r] != start[r];
        }
        EXPECT_TRUE(outside_changed) << "no route outside the part changed after unfocus";
    }
}

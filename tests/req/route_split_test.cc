#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Quorra/random.hh"
#include "req/Route_Split.hh"
#include "req_support.hh"

using Varlo::Problem;
using Varlo::Route_Split;
using Varlo::Solution;
using namespace req_test;

namespace {

// Far below any travel time, above the rounding of a fitness near 1e7.
const double kTolerance = 1e-6;

std::vector<int> customers_of(const std::vector<int>& tour, int n) {
    std::vector<int> out;
    for (int v : tour)
        if (v <= n)
            out.push_back(v);
    return out;
}

std::vector<int> separators_of(const std::vector<int>& tour, int n) {
    std::vector<int> out;
    for (int v : tour)
        if (v > n)
            out.push_back(v);
    return out;
}

// Routes one after the other, a separator between two, the unused separators
// at the end: no tour position starts an empty route before a used one.
bool in_split_form(const std::vector<int>& tour, int n) {
    bool only_separators_left = false;
    bool previous_is_separator = true; // the depot before the first entry
    for (int v : tour) {
        const bool separator = v > n;
        if (!separator && only_separators_left)
            return false;
        if (separator && previous_is_separator)
            only_separators_left = true;
        previous_is_separator = separator;
    }
    return true;
}

// The best fitness over every placement of the separators among the tour's
// positions, the customers kept in the order of `tour`.
double best_placement(const Problem& pbm, const std::vector<int>& tour) {
    const int n = pbm.nCustomers();
    const std::vector<int> customers = customers_of(tour, n);
    const std::vector<int> separators = separators_of(tour, n);
    const int m = static_cast<int>(tour.size());
    Solution sol(pbm);
    std::vector<int> candidate(tour.size());
    double best = -std::numeric_limits<double>::infinity();
    for (unsigned int mask = 0; mask < (1u << m); mask++) {
        if (__builtin_popcount(mask) != static_cast<int>(separators.size()))
            continue;
        int c = 0, s = 0;
        for (int p = 0; p < m; p++)
            candidate[p] = (mask >> p) & 1u ? separators[s++] : customers[c++];
        set_tour(sol, candidate);
        best = std::max(best, sol.fitness());
    }
    return best;
}

// The best fitness with at most K routes by a plain programme over every
// start of the last route, each route's figures summed leg by leg.
double best_by_programme(const Problem& pbm, const std::vector<int>& tour) {
    const int n = pbm.nCustomers();
    const int slots = pbm.route_slots();
    const std::vector<int> c = customers_of(tour, n);
    auto route_price = [&](int from, int to) { // customers c[from..to-1]; empty when equal
        double cost = 0.0;
        long long load = 0;
        int last = 0;
        for (int k = from; k < to; k++) {
            cost += pbm.distance(last, c[k]);
            load += pbm.demand(c[k]);
            last = c[k];
        }
        cost += pbm.distance(last, 0);
        const double time_excess = cost - pbm.service_time() - pbm.maxRouteTime();
        const long long load_excess = load - pbm.capacity();
        return cost + 1000.0 * std::max(0.0, time_excess) +
               1000.0 * static_cast<double>(std::max(0LL, load_excess));
    };
    const double inf = std::numeric_limits<double>::infinity();
    // best[j]: customers c[0..j-1] in the routes placed so far, empty ones included.
    std::vector<double> best(n + 1, inf), next(n + 1);
    best[0] = 0.0;
    for (int k = 1; k <= slots; k++) {
        for (int j = 0; j <= n; j++) {
            next[j] = inf;
            for (int i = 0; i <= j; i++)
                if (best[i] < inf)
                    next[j] = std::min(next[j], best[i] + route_price(i, j));
        }
        best.swap(next);
    }
    return 10000000.0 - best[n];
}

struct Shape {
    const char* what;
    int max_customers;
    bool time_limit;
    int min_service, max_service;
    int min_demand; // demands min_demand..9
    bool few_slots; // K of 1 or 2, below what the demand needs
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.what; }

// A random instance of the shape, coordinates 0..30.
std::string random_instance(const Shape& shape, std::mt19937& gen) {
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    const int n = uniform(1, shape.max_customers);
    const int capacity = uniform(5, 20);
    const int max_time = shape.time_limit ? uniform(10, 90) : 999999;
    const int service = uniform(shape.min_service, shape.max_service);
    std::ostringstream os;
    os << n << " " << capacity << " " << max_time << " " << service << " 0\n";
    os << uniform(0, 30) << " " << uniform(0, 30) << "\n";
    for (int i = 0; i < n; i++)
        os << uniform(0, 30) << " " << uniform(0, 30) << " " << uniform(shape.min_demand, 9)
           << "\n";
    return os.str();
}

// One split of `sol` checked against the properties every split keeps.
void expect_split_keeps_its_promises(const Route_Split& op, Solution& sol) {
    const int n = sol.pbm().nCustomers();
    const std::vector<int> before = tour_of(sol);
    const double fitness_before = sol.fitness();
    op.split(sol);
    const std::vector<int> after = tour_of(sol);
    EXPECT_TRUE(sol.is_permutation());
    EXPECT_EQ(customers_of(after, n), customers_of(before, n));
    EXPECT_EQ(separators_of(after, n), separators_of(before, n));
    EXPECT_GE(sol.fitness(), fitness_before);
    if (after != before) {
        EXPECT_TRUE(in_split_form(after, n));
    }
    op.split(sol);
    EXPECT_EQ(tour_of(sol), after) << "a second split finds the same cuts";
}

class RouteSplitOptimum : public testing::TestWithParam<Shape> {};

TEST_P(RouteSplitOptimum, EqualsTheBestPlacementOfTheSeparators) {
    const Shape& shape = GetParam();
    const Route_Split op;
    for (unsigned int seed = 1; seed <= 300; seed++) {
        std::mt19937 gen(seed);
        auto pbm = problem_from(random_instance(shape, gen));
        const int n = pbm->nCustomers();
        const int slots = shape.few_slots ? std::uniform_int_distribution<int>(1, 2)(gen)
                                          : std::uniform_int_distribution<int>(1, n + 1)(gen);
        pbm->route_slots(slots);
        Solution sol(*pbm);
        std::vector<int> tour = range(1, static_cast<int>(sol.dimension()));
        std::shuffle(tour.begin(), tour.end(), gen);
        set_tour(sol, tour);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", K " << slots << ", tour " << sol);
        const double best = best_placement(*pbm, tour);
        expect_split_keeps_its_promises(op, sol);
        EXPECT_NEAR(sol.fitness(), best, kTolerance);
        if (HasFailure())
            return;
    }
}

// Negative demands or service times break the triangle inequality or the
// growth of the load, which the fast programme relies on.
const Shape kShapes[] = {
    {"CapacityOnly", 7, false, 0, 0, 0, false},
    {"RouteTimeAndServiceTime", 7, true, 0, 5, 0, false},
    {"TooFewRoutesForTheDemand", 8, true, 0, 3, 0, true},
    {"NegativeDemands", 8, true, 0, 3, -9, false},
    {"NegativeServiceTimes", 8, true, -12, -3, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Shapes, RouteSplitOptimum, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<Shape>& info) {
                             return std::string(info.param.what);
                         });

// Distances rounded to the nearest integer from points a unit or two
// apart: two customers in a row can be 0 apart while their distances to
// the depot differ by 1, so the legs break the triangle inequality through
// the depot, and a route-time limit makes that count.
std::unique_ptr<Problem> rounded(const std::vector<double>& x, const std::vector<double>& y,
                                 const std::vector<int>& demand, double max_time, int slots) {
    auto pbm = std::make_unique<Problem>();
    pbm->build(x, y, demand, 15, max_time, 0, 0.0, Problem::Rounding::nearest_integer);
    pbm->route_slots(slots);
    return pbm;
}

void expect_best_placement(const Problem& pbm, const std::vector<int>& tour) {
    const Route_Split op;
    Solution sol(pbm);
    set_tour(sol, tour);
    SCOPED_TRACE(testing::Message() << "tour " << sol);
    const double best = best_placement(pbm, tour);
    expect_split_keeps_its_promises(op, sol);
    EXPECT_NEAR(sol.fitness(), best, kTolerance);
}

TEST(RouteSplit, EqualsTheBestPlacementOnARoundedMatrix) {
    {
        SCOPED_TRACE("a fast pass that trusts the triangle inequality misses the best cuts");
        auto pbm = rounded({0.150, 0.927, 1.779, 1.177, 1.555, 1.607, 0.038, 0.502, 0.336},
                           {0.048, 0.152, 0.128, 0.139, 0.411, 0.652, 0.352, 1.520, 1.427},
                           {0, 8, 2, 2, 9, 7, 4, 4, 2}, 4, 7);
        ASSERT_LT(pbm->distance(2, 4) + pbm->distance(4, 0), pbm->distance(2, 0));
        expect_best_placement(*pbm, {11, 5, 7, 6, 1, 3, 14, 2, 13, 12, 9, 4, 8, 10});
    }
    for (unsigned int seed = 1; seed <= 2000 && !HasFailure(); seed++) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> coord(0.0, 2.0);
        std::uniform_int_distribution<int> count(2, 8), demand(1, 9), limit(1, 6);
        const int n = count(gen);
        std::vector<double> x(n + 1), y(n + 1);
        std::vector<int> demands(n + 1, 0);
        for (int i = 0; i <= n; i++) {
            x[i] = coord(gen);
            y[i] = coord(gen);
            if (i > 0)
                demands[i] = demand(gen);
        }
        const double max_time = limit(gen);
        auto pbm = rounded(x, y, demands, max_time, std::uniform_int_distribution<int>(1, n)(gen));
        std::vector<int> tour = range(1, n + pbm->route_slots() - 1);
        std::shuffle(tour.begin(), tour.end(), gen);
        expect_best_placement(*pbm, tour);
    }
}

// An instance file with its capacity replaced.
std::unique_ptr<Problem> with_capacity(const std::string& file, int capacity) {
    std::ifstream in(std::string(VRP_TEST_DATA) + "/" + file);
    std::string header, rest;
    std::getline(in, header);
    std::stringstream tail;
    tail << in.rdbuf();
    std::istringstream fields(header);
    std::string n, old_capacity, max_time, service, best;
    fields >> n >> old_capacity >> max_time >> service >> best;
    return problem_from(n + " " + std::to_string(capacity) + " " + max_time + " " + service + " " +
                        best + "\n" + tail.str());
}

TEST(RouteSplit, EqualsThePlainProgrammeOnFiftyCustomers) {
    struct Case {
        const char* file;
        int capacity;
        int slots;
    };
    // CMT06 has a route-time limit and service times; capacities from one
    // route per customer to a single route, K above and below what is needed.
    const Case cases[] = {{"CMT06.txt", 160, 16}, {"CMT06.txt", 60, 16}, {"CMT06.txt", 60, 4},
                          {"CMT06.txt", 30, 40},  {"CMT06.txt", 900, 3}, {"CMT01.txt", 160, 16},
                          {"CMT01.txt", 40, 12},  {"CMT01.txt", 800, 1}};
    const Route_Split op;
    for (const Case& c : cases) {
        auto pbm = with_capacity(c.file, c.capacity);
        pbm->route_slots(c.slots);
        Solution sol(*pbm);
        for (unsigned int seed = 1; seed <= 10; seed++) {
            SCOPED_TRACE(testing::Message() << c.file << " capacity " << c.capacity << " K "
                                            << c.slots << " seed " << seed);
            random_seed(seed);
            shuffle(sol);
            const double best = best_by_programme(*pbm, tour_of(sol));
            expect_split_keeps_its_promises(op, sol);
            EXPECT_NEAR(sol.fitness(), best, kTolerance);
        }
    }
}

TEST(RouteSplit, HandWorkedPlans) {
    struct Case {
        const char* what;
        std::string instance;
        int slots;
        std::vector<int> tour, expected;
    };
    // two_customers(): d(0,1) = d(1,2) = 5, d(0,2) = 10, demands 5 and 7, capacity 10.
    const Case cases[] = {
        {"overloaded route cut in two", two_customers(), 16, range(1, 17),
         concat({1, 3, 2}, range(4, 17))},
        // The first separator met closes the first route; the others follow.
        {"separators keep their order", two_customers(), 4, {5, 1, 2, 3, 4}, {1, 5, 2, 3, 4}},
        {"one slot: nothing to place", two_customers(), 1, {2, 1}, {2, 1}},
        {"customers first", two_customers(), 3, {3, 4, 1, 2}, {1, 3, 2, 4}},
        // Limit 15: customer 2 alone breaks it by 5, so one route (travel 20,
        // 5020 in all) beats two (30, 5030).
        {"cutting does not mend the time",
         "2 100 15 0 0\n0 0\n3 4 1\n6 8 1\n",
         2,
         {1, 3, 2},
         {1, 2, 3}},
        // Service time 1: one route travels 23 and lasts 22 (the depot has no
        // service); two routes travel 12 + 22.
        {"the depot's service share", "2 100 22 1 0\n0 0\n3 4 1\n6 8 1\n", 2, {1, 3, 2}, {1, 2, 3}},
        {"half a unit over the limit",
         "2 100 21.5 1 0\n0 0\n3 4 1\n6 8 1\n",
         2,
         {1, 2, 3},
         {1, 3, 2}},
    };
    const Route_Split op;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto pbm = problem_from(c.instance);
        pbm->route_slots(c.slots);
        Solution sol(*pbm);
        set_tour(sol, c.tour);
        op.split(sol);
        EXPECT_EQ(tour_of(sol), c.expected);
    }
}

TEST(RouteSplit, ExecuteSplitsWithOneDrawPerSolution) {
    auto pbm = problem_from_file("CMT06.txt");
    std::vector<std::unique_ptr<Solution>> owned;
    Rarray<Solution*> sols(4);
    random_seed(9);
    for (int i = 0; i < sols.size(); i++) {
        owned.push_back(std::make_unique<Solution>(*pbm));
        shuffle(*owned.back());
        sols[i] = owned.back().get();
    }
    std::vector<std::vector<int>> expected;
    const Route_Split op;
    for (const auto& s : owned) {
        Solution copy(*s);
        op.split(copy);
        expected.push_back(tour_of(copy));
    }
    // The draws at 0.5 from this seed, so some solutions are split and some not.
    random_seed(31);
    std::vector<bool> drawn;
    for (int i = 0; i < sols.size(); i++)
        drawn.push_back(rand01() <= 0.5);
    const double next = rand01();
    ASSERT_NE(std::count(drawn.begin(), drawn.end(), true), 0);
    ASSERT_NE(std::count(drawn.begin(), drawn.end(), false), 0);

    std::unique_ptr<Varlo::Intra_Operator> half(Varlo::Intra_Operator::create(6));
    std::string line = "6 0.5";
    half->setup(&line[0]);
    std::vector<std::vector<int>> before;
    for (const auto& s : owned)
        before.push_back(tour_of(*s));
    random_seed(31);
    half->execute(sols);
    EXPECT_EQ(rand01(), next) << "one draw per solution, none inside the split";
    for (int i = 0; i < sols.size(); i++)
        EXPECT_EQ(tour_of(*owned[i]), drawn[i] ? expected[i] : before[i]) << "solution " << i;
}

TEST(RouteSplit, PrintedByItsOwnOperator) {
    Route_Split op;
    std::string line = "6 0.3";
    op.setup(&line[0]);
    std::ostringstream os;
    os << op;
    EXPECT_EQ(os.str(), "Route_Split. Probability: 0.3");
}

} // namespace

/*
 * Compares what Swap_Star finds with answers worked out by simpler means. On small random pairs of
 * routes, an exhaustive enumeration prices the exchanges, and the move returned is also replayed
 * and priced again. A second test runs a full Local_Search descent, reads the final routes back
 * from the tour and asks Swap_Star whether pairs with overlapping sectors still offer a gain. The
 * remaining tests pin down the empty route and the sector arithmetic on which that pair filter
 * rests. Prices on both sides come from Route_Cost, so the figures can be compared directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "req/Local_Search.hh"
#include "req/Route_Cost.hh"
#include "req/Solution.hh"
#include "req/Tour_Routes.hh"
#include "req/search/Swap_Star.hh"
#include "req_support.hh"

using Varlo::Problem;
using Varlo::Route_Cost;
using Varlo::Route_Points;
using Varlo::Sector;
using Varlo::Swap_Star;
using Varlo::Swap_Star_Move;
using namespace req_test;

namespace {

using Route = std::vector<int>;

// The route with the depot at both ends, and its travel time and load.
struct Priced_Route {
    // Starts as a copy of the customers and then gets the depot at both ends, so customer k of the
    // route, counted from 1, sits at index k and an empty route is {0, 0}.
    std::vector<int> point;
    double cost = 0.0;
    long long load = 0;

    Priced_Route(const Problem& pbm, const Route& customers) : point(customers) {
        point.insert(point.begin(), 0);
        point.push_back(0);
        for (std::size_t k = 0; k + 1 < point.size(); k++)
            cost += pbm.distance(point[k], point[k + 1]);
        for (int v : customers)
            load += pbm.demand(v);
    }
    // The view carries a raw pointer into `point`, so this object must outlive every use of it;
    // the tests keep each Priced_Route in a named local for that reason. The size less 2 is the
    // number of customers, the two depots left out.
    Route_Points view() const {
        return Route_Points{point.data(), static_cast<int>(point.size()) - 2, cost, load};
    }
};

double price(const Problem& pbm, const Route& r) {
    const Priced_Route p(pbm, r);
    return Route_Cost(pbm).price(p.cost, p.load);
}

// Every exchange of a customer of `one` with one of `two`, each put at
// every place of the other route.
double brute_force_best(const Problem& pbm, const Route& one, const Route& two) {
    // Subtracted from each candidate below, so the result is a change in price: negative means a
    // gain. With an empty route the loops never run and the result stays infinite.
    const double now = price(pbm, one) + price(pbm, two);
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < one.size(); i++)
        for (std::size_t j = 0; j < two.size(); j++) {
            Route rest_one = one, rest_two = two;
            rest_one.erase(rest_one.begin() + static_cast<long>(i));
            rest_two.erase(rest_two.begin() + static_cast<long>(j));
            // The leaving customers are already out, so the place one vacates is among those
            // tried, and the inclusive bounds add the place at the end. Two routes of seven give
            // 49 pairs times 7 x 7 places, 2401 candidates.
            for (std::size_t a = 0; a <= rest_one.size(); a++)
                for (std::size_t b = 0; b <= rest_two.size(); b++) {
                    Route new_one = rest_one, new_two = rest_two;
                    new_one.insert(new_one.begin() + static_cast<long>(a), two[j]);
                    new_two.insert(new_two.begin() + static_cast<long>(b), one[i]);
                    best = std::min(best, price(pbm, new_one) + price(pbm, new_two) - now);
                }
        }
    return best;
}

// Route r with its customer at position p (from 1) replaced by `arriving`
// placed after position `after` as Swap_Star_Move describes it.
Route exchanged(const Route& r, int p, int after, int arriving) {
    // Positions are those of r before the removal, with 0 for the depot, so `after` 0 puts the
    // newcomer first. With r = {7, 8, 9}, p = 2 and arriving 4, `after` 3 gives {7, 9, 4}, and
    // `after` 2, the place of the customer that leaves, gives {7, 4, 9}.
    Route out;
    for (int k = 0; k <= static_cast<int>(r.size()); k++) {
        if (k >= 1 && k != p)
            out.push_back(r[static_cast<std::size_t>(k - 1)]);
        if (k == after)
            out.push_back(arriving);
    }
    return out;
}

std::string text_of(const Route& r) {
    std::ostringstream os;
    for (int v : r)
        os << v << " ";
    return os.str();
}

// Customers on a 40 x 40 grid, tight capacities, often a route-time limit.
std::unique_ptr<Problem> random_problem(std::mt19937& gen, int n) {
    std::uniform_int_distribution<int> coord(0, 40), demand(1, 12), service(0, 3);
    std::ostringstream text;
    // Half the draws leave the time practically unlimited; the others set a limit of 50 to 109.
    const int max_time = gen() % 2 ? 999999 : 50 + static_cast<int>(gen() % 60);
    text << n << " " << 10 + gen() % 30 << " " << max_time << " " << service(gen) << " 0\n"
         << coord(gen) << " " << coord(gen) << "\n";
    for (int i = 0; i < n; i++)
        text << coord(gen) << " " << coord(gen) << " " << demand(gen) << "\n";
    return problem_from(text.str());
}

TEST(SwapStar, BestExchangeEqualsTheBruteForceBest) {
    // Routes of one to seven customers, so that the three cheapest places
    // often include both beside the customer that leaves.
    std::mt19937 gen(19);
    Swap_Star op;
    for (int trial = 0; trial < 500; trial++) {
        const int n = 2 + static_cast<int>(gen() % 13);
        auto pbm = random_problem(gen, n);
        Route all = range(1, n);
        std::shuffle(all.begin(), all.end(), gen);
        // At most n - 1, so that at least one customer remains for the second route.
        const int cut = 1 + static_cast<int>(gen() % static_cast<unsigned>(std::min(n - 1, 7)));
        const Route one(all.begin(), all.begin() + cut);
        // Takes up to seven of the customers that follow; any left over belong to neither route.
        // With n = 14 and cut = 3 it takes seven and leaves four out.
        const Route two(all.begin() + cut, all.begin() + std::min(n, cut + 7));
        const Priced_Route p1(*pbm, one), p2(*pbm, two);
        const Swap_Star_Move move = op.best(*pbm, Route_Cost(*pbm), p1.view(), p2.view());
        SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << text_of(one) << "/ "
                                        << text_of(two));
        // Only the change is compared, since several exchanges may tie for the best; the replay
        // below then checks the positions.
        EXPECT_NEAR(move.change, brute_force_best(*pbm, one, two), 1e-6);
        // The move it names gives the change it reports.
        const Route new_one = exchanged(one, move.u, move.v_after, two[move.v - 1]);
        // The indices cross over: u and v_after are positions in the first route, v and u_after in
        // the second. Positions count from 1, hence the - 1 when a customer is looked up.
        const Route new_two = exchanged(two, move.v, move.u_after, one[move.u - 1]);
        EXPECT_NEAR(price(*pbm, new_one) + price(*pbm, new_two) - price(*pbm, one) -
                        price(*pbm, two),
                    move.change, 1e-6)
            << text_of(new_one) << "/ " << text_of(new_two);
        if (HasFailure())
            return;
    }
}

// The routes of a tour, in slot order.
std::vector<Route> routes_of(const Varlo::Solution& sol) {
    // Entries above n separate routes, so K - 1 of them give K routes, empty ones included: with n
    // = 2 the tour 1 3 2 4 becomes {1}, {2}, {}.
    const int n = sol.pbm().nCustomers();
    std::vector<Route> routes(1);
    for (int v : tour_of(sol)) {
        if (v <= n)
            routes.back().push_back(v);
        else
            routes.emplace_back();
    }
    return routes;
}

Sector sector_of(const Problem& pbm, const Route& r) {
    std::vector<double> angles;
    for (int v : r) {
        // atan2 gives negative angles below the depot; adding a full turn brings them into 0 to 2
        // pi, so straight down becomes 3/2 pi.
        const double a = std::atan2(pbm.y(v) - pbm.y(0), pbm.x(v) - pbm.x(0));
        angles.push_back(a < 0 ? a + 2 * std::acos(-1.0) : a);
    }
    return Sector::covering(angles.data(), static_cast<int>(angles.size()));
}

// Plans of many routes, searched with short neighbour lists so that SWAP*
// has work the other moves leave: at the end no two routes whose sectors
// (as they are now, not as they were when the search began) overlap offer
// an exchange that gains.
TEST(SwapStar, DescentEndsWithNoGainBetweenTheRoutesSectorsAsTheyEnd) {
    std::mt19937 gen(23);
    Varlo::Local_Search search;
    std::string line = "7 1 3 1";
    line.push_back('\0');
    search.setup(&line[0]);
    // Without the exchange switched on, the descent could rightly stop where a gain remains, and
    // the check below would mean nothing.
    ASSERT_TRUE(search.swap_star());
    Swap_Star op;
    for (int trial = 0; trial < 60; trial++) {
        const int n = 30 + static_cast<int>(gen() % 30);
        auto pbm = random_problem(gen, n);
        pbm->route_slots(n / 3);
        Varlo::Solution sol(*pbm);
        random_seed(trial);
        shuffle(sol);
        search.improve(sol);
        const std::vector<Route> routes = routes_of(sol);
        for (std::size_t a = 0; a < routes.size(); a++)
            for (std::size_t b = a + 1; b < routes.size(); b++) {
                // Pairs whose sectors lie apart may still offer a gain, so nothing is asserted
                // about them.
                if (routes[a].empty() || routes[b].empty() ||
                    !sector_of(*pbm, routes[a]).overlaps(sector_of(*pbm, routes[b])))
                    continue;
                const Priced_Route one(*pbm, routes[a]), two(*pbm, routes[b]);
                // A gain no larger than kImprovement is tolerated.
                ASSERT_GE(op.best(*pbm, Route_Cost(*pbm), one.view(), two.view()).change,
                          -Varlo::kImprovement)
                    << "trial " << trial << ": " << text_of(routes[a]) << "/ " << text_of(routes[b]);
            }
    }
}

TEST(SwapStar, AnEmptyRouteOffersNothing) {
    auto pbm = problem_from(two_customers());
    const Priced_Route empty(*pbm, {}), full(*pbm, {1, 2});
    Swap_Star op;
    // With no customer to exchange the change is exactly 0, not the infinity brute_force_best
    // would return, so a caller looking for a negative change sees no gain.
    EXPECT_EQ(op.best(*pbm, Route_Cost(*pbm), empty.view(), full.view()).change, 0.0);
    EXPECT_EQ(op.best(*pbm, Route_Cost(*pbm), full.view(), empty.view()).change, 0.0);
}

TEST(SwapStar, SectorsCoverTheirAnglesAndOverlapAcrossZero) {
    const double pi = 3.14159265358979323846;
    struct Case {
        const char* what;
        std::vector<double> one, two;
        bool overlap;
    };
    const Case cases[] = {
        {"apart", {0.1, 0.5}, {1.0, 2.0}, false},
        {"one inside the other", {0.1, 3.0}, {1.0, 2.0}, true},
        {"crossing", {0.1, 1.5}, {1.0, 2.0}, true},
        {"touching", {0.1, 1.0}, {1.0, 2.0}, true},
        {"across zero", {2 * pi - 0.2, 0.2}, {0.1}, true},
        {"across zero, apart", {2 * pi - 0.2, 0.2}, {0.5, 1.0}, false},
        {"the widest gap left out", {0.1, 0.5, 4.0}, {2.0}, false},
        {"a single customer each", {1.0}, {1.0}, true},
        {"an empty route", {}, {1.0}, false},
    };
    for (const Case& c : cases) {
        std::vector<double> a = c.one, b = c.two;
        const Sector s1 = Sector::covering(a.data(), static_cast<int>(a.size()));
        const Sector s2 = Sector::covering(b.data(), static_cast<int>(b.size()));
        // Overlap must not depend on which sector asks, so both directions are checked.
        EXPECT_EQ(s1.overlaps(s2), c.overlap) << c.what;
        EXPECT_EQ(s2.overlaps(s1), c.overlap) << c.what;
    }
    // The gaps are 0.4, 3.5 and, across zero, about 2.38. Leaving out the widest makes the sector
    // start at 4.0 and run through zero to 0.5, a width of 2 pi - 3.5.
    std::vector<double> wide = {0.1, 0.5, 4.0};
    const Sector s = Sector::covering(wide.data(), 3);
    EXPECT_DOUBLE_EQ(s.start, 4.0);
    EXPECT_DOUBLE_EQ(s.width, 2 * pi - 3.5);
}

} // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Quorra/random.hh"
#include "req/Local_Search.hh"
#include "req/search/Swap_Star.hh"
#include "req_support.hh"

using Varlo::Local_Search;
using Varlo::Problem;
using Varlo::Solution;
using namespace req_test;

namespace {

const double kImprovement = 1e-6;

void configure(Local_Search& op, const std::string& line) {
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    op.setup(text.data());
}

std::unique_ptr<Local_Search> search_with(const std::string& line) {
    auto op = std::make_unique<Local_Search>();
    configure(*op, line);
    return op;
}

// A random instance: customers on a 50 x 50 grid, a capacity of about a
// third of the total demand, often a route-time limit and a service time.
std::string random_instance(std::mt19937& gen, int n) {
    std::uniform_int_distribution<int> coord(0, 50), demand(1, 20), service(0, 2);
    std::ostringstream customers;
    int total = 0;
    for (int i = 0; i < n; i++) {
        const int q = demand(gen);
        total += q;
        customers << coord(gen) << " " << coord(gen) << " " << q << "\n";
    }
    const int capacity = std::max(20, total / 3);
    const int service_time = 3 * service(gen);
    const int max_time = gen() % 2 ? 999999 : 60 + static_cast<int>(gen() % 80);
    std::ostringstream text;
    text << n << " " << capacity << " " << max_time << " " << service_time << " 0\n"
         << coord(gen) << " " << coord(gen) << "\n"
         << customers.str();
    return text.str();
}

// A plan as routes of customers, in slot order, and the separators between them.
struct Plan {
    std::vector<std::vector<int>> routes;
    std::vector<int> separators;
};

Plan plan_of(const std::vector<int>& tour, int n) {
    Plan plan;
    plan.routes.emplace_back();
    for (int v : tour) {
        if (v <= n) {
            plan.routes.back().push_back(v);
        } else {
            plan.separators.push_back(v);
            plan.routes.emplace_back();
        }
    }
    return plan;
}

std::vector<int> tour_of_plan(const std::vector<std::vector<int>>& routes,
                              const std::vector<int>& separators) {
    std::vector<int> tour;
    for (std::size_t r = 0; r < routes.size(); r++) {
        tour.insert(tour.end(), routes[r].begin(), routes[r].end());
        if (r < separators.size())
            tour.push_back(separators[r]);
    }
    return tour;
}

using Routes = std::vector<std::vector<int>>;
using Seq = std::vector<int>;

Seq slice(const Seq& s, std::size_t from, std::size_t to) {
    return Seq(s.begin() + from, s.begin() + to);
}

// Every move of the neighbourhood, made the plain way on copies of the routes.
template <class Visit> void for_each_move(const Routes& routes, Visit visit) {
    const std::size_t K = routes.size();
    // Relocations of one or two customers, the pair either way round.
    for (std::size_t r = 0; r < K; r++)
        for (std::size_t i = 0; i < routes[r].size(); i++)
            for (std::size_t len = 1; len <= 2 && i + len <= routes[r].size(); len++)
                for (int rev = 0; rev < (len == 2 ? 2 : 1); rev++) {
                    Routes base = routes;
                    Seq seg = slice(base[r], i, i + len);
                    if (rev)
                        seg = reversed(seg);
                    base[r].erase(base[r].begin() + i, base[r].begin() + i + len);
                    for (std::size_t t = 0; t < K; t++)
                        for (std::size_t j = 0; j <= base[t].size(); j++) {
                            Routes moved = base;
                            moved[t].insert(moved[t].begin() + j, seg.begin(), seg.end());
                            visit(moved, "relocate");
                        }
                }
    // Swaps of segments of one or two customers, each keeping its direction.
    for (std::size_t r1 = 0; r1 < K; r1++)
        for (std::size_t i1 = 0; i1 < routes[r1].size(); i1++)
            for (std::size_t l1 = 1; l1 <= 2 && i1 + l1 <= routes[r1].size(); l1++)
                for (std::size_t r2 = 0; r2 < K; r2++)
                    for (std::size_t i2 = 0; i2 < routes[r2].size(); i2++)
                        for (std::size_t l2 = 1; l2 <= 2 && i2 + l2 <= routes[r2].size(); l2++) {
                            const Seq& a = routes[r1];
                            const Seq& b = routes[r2];
                            Routes moved = routes;
                            if (r1 != r2) {
                                moved[r1] = concat(concat(slice(a, 0, i1), slice(b, i2, i2 + l2)),
                                                   slice(a, i1 + l1, a.size()));
                                moved[r2] = concat(concat(slice(b, 0, i2), slice(a, i1, i1 + l1)),
                                                   slice(b, i2 + l2, b.size()));
                            } else if (i1 + l1 <= i2) {
                                moved[r1] = concat(
                                    concat(concat(concat(slice(a, 0, i1), slice(a, i2, i2 + l2)),
                                                  slice(a, i1 + l1, i2)),
                                           slice(a, i1, i1 + l1)),
                                    slice(a, i2 + l2, a.size()));
                            } else {
                                continue;
                            }
                            visit(moved, "swap");
                        }
    // 2-opt inside a route.
    for (std::size_t r = 0; r < K; r++)
        for (std::size_t i = 0; i < routes[r].size(); i++)
            for (std::size_t j = i + 1; j < routes[r].size(); j++) {
                Routes moved = routes;
                std::reverse(moved[r].begin() + i, moved[r].begin() + j + 1);
                visit(moved, "2-opt");
            }
    // 2-opt* between two routes, both ways of joining the four ends.
    for (std::size_t r1 = 0; r1 < K; r1++)
        for (std::size_t r2 = 0; r2 < K; r2++) {
            if (r1 == r2)
                continue;
            const Seq& a = routes[r1];
            const Seq& b = routes[r2];
            for (std::size_t i = 0; i <= a.size(); i++)
                for (std::size_t j = 0; j <= b.size(); j++) {
                    Routes tails = routes;
                    tails[r1] = concat(slice(a, 0, i), slice(b, j, b.size()));
                    tails[r2] = concat(slice(b, 0, j), slice(a, i, a.size()));
                    visit(tails, "2-opt* tails");
                    Routes heads = routes;
                    heads[r1] = concat(slice(a, 0, i), reversed(slice(b, 0, j)));
                    heads[r2] = concat(reversed(slice(a, i, a.size())), slice(b, j, b.size()));
                    visit(heads, "2-opt* heads");
                }
        }
}

// The largest rise of fitness() that one move gives, and which move.
struct BestMove {
    double gain = -1e300;
    std::string what;
    std::vector<int> tour;
};

// The smallest arc around the depot holding each route's customers.
std::vector<Varlo::Sector> sectors_of(const Problem& pbm, const Routes& routes) {
    std::vector<Varlo::Sector> out;
    for (const Seq& r : routes) {
        std::vector<double> angles;
        for (int v : r) {
            double a = std::atan2(pbm.y(v) - pbm.y(0), pbm.x(v) - pbm.x(0));
            angles.push_back(a < 0 ? a + 2 * 3.14159265358979323846 : a);
        }
        out.push_back(Varlo::Sector::covering(angles.data(), static_cast<int>(angles.size())));
    }
    return out;
}

// SWAP* between two routes whose sectors overlap: a customer of each goes
// to any place of the other route.
template <class Visit> void for_each_swap_star(const Problem& pbm, const Routes& routes, Visit visit) {
    const std::vector<Varlo::Sector> sectors = sectors_of(pbm, routes);
    for (std::size_t r1 = 0; r1 < routes.size(); r1++)
        for (std::size_t r2 = r1 + 1; r2 < routes.size(); r2++) {
            if (!sectors[r1].overlaps(sectors[r2]))
                continue;
            for (std::size_t i = 0; i < routes[r1].size(); i++)
                for (std::size_t j = 0; j < routes[r2].size(); j++) {
                    Seq one = routes[r1], two = routes[r2];
                    one.erase(one.begin() + static_cast<long>(i));
                    two.erase(two.begin() + static_cast<long>(j));
                    for (std::size_t a = 0; a <= one.size(); a++)
                        for (std::size_t b = 0; b <= two.size(); b++) {
                            Routes moved = routes;
                            moved[r1] = one;
                            moved[r2] = two;
                            moved[r1].insert(moved[r1].begin() + static_cast<long>(a), routes[r2][j]);
                            moved[r2].insert(moved[r2].begin() + static_cast<long>(b), routes[r1][i]);
                            visit(moved, "SWAP*");
                        }
                }
        }
}

// Keeps the move of `moves` that raises fitness() the most.
template <class Moves> BestMove best_of(const Solution& sol, Moves moves) {
    const Plan plan = plan_of(tour_of(sol), sol.pbm().nCustomers());
    const double now = sol.fitness();
    Solution probe(sol);
    BestMove best;
    moves(plan.routes, [&](const Routes& moved, const char* what) {
        const std::vector<int> tour = tour_of_plan(moved, plan.separators);
        for (std::size_t i = 0; i < tour.size(); i++)
            probe.pos(static_cast<int>(i)) = tour[i];
        const double gain = probe.fitness() - now;
        if (gain > best.gain) {
            best.gain = gain;
            best.what = what;
            best.tour = tour;
        }
    });
    return best;
}

BestMove best_single_move(const Solution& sol, bool swap_star = false) {
    return best_of(sol, [&](const Routes& routes, auto visit) {
        for_each_move(routes, visit);
        if (swap_star)
            for_each_swap_star(sol.pbm(), routes, visit);
    });
}

// u's `width` nearest customers, nearest first, ties by number.
std::vector<int> nearest(const Problem& pbm, int u, int width) {
    std::vector<int> others;
    for (int v = 1; v <= pbm.nCustomers(); v++)
        if (v != u)
            others.push_back(v);
    std::stable_sort(others.begin(), others.end(),
                     [&](int a, int b) { return pbm.distance(u, a) < pbm.distance(u, b); });
    others.resize(static_cast<std::size_t>(std::min<int>(width, static_cast<int>(others.size()))));
    return others;
}

// The moves the descent lists for customer u and one of its neighbours v,
// made the plain way: u, (u, next) or (next, u) after v, or before v when v
// opens its route; u or (u, next) swapped with v, and (u, next) with
// (v, next); the two 2-opt reversals that join u and v in one route; 2-opt*
// at u and v, or at u and the depot before v when v opens its route.
template <class Visit> void for_each_listed_move(const Routes& routes, int u, int v, Visit visit) {
    auto find = [&](int c, std::size_t& r, std::size_t& i) {
        for (r = 0; r < routes.size(); r++)
            for (i = 0; i < routes[r].size(); i++)
                if (routes[r][i] == c)
                    return;
    };
    std::size_t ru = 0, iu = 0, rv = 0, iv = 0;
    find(u, ru, iu);
    find(v, rv, iv);
    const Seq& a = routes[ru];
    const Seq& b = routes[rv];
    const bool pair_u = iu + 1 < a.size(), pair_v = iv + 1 < b.size();
    // Relocations after v (at = 1) or before it (at = 0).
    for (int at = 1; at >= (iv == 0 ? 0 : 1); at--)
        for (std::size_t len = 1; len <= (pair_u ? 2 : 1); len++)
            for (int rev = 0; rev < (len == 2 ? 2 : 1); rev++) {
                Seq seg = slice(a, iu, iu + len);
                if (std::find(seg.begin(), seg.end(), v) != seg.end())
                    continue;
                if (rev)
                    seg = reversed(seg);
                Routes moved = routes;
                moved[ru].erase(moved[ru].begin() + static_cast<long>(iu),
                                moved[ru].begin() + static_cast<long>(iu + len));
                Seq& to = moved[rv];
                const auto where = std::find(to.begin(), to.end(), v) + at;
                to.insert(where, seg.begin(), seg.end());
                visit(moved, "relocate");
            }
    // Swaps, each segment keeping its direction; in one route only apart.
    const std::size_t kinds[3][2] = {{1, 1}, {2, 1}, {2, 2}};
    for (const auto& k : kinds) {
        const std::size_t lu = k[0], lv = k[1];
        if ((lu == 2 && !pair_u) || (lv == 2 && !pair_v))
            continue;
        Routes moved = routes;
        if (ru != rv) {
            moved[ru] = concat(concat(slice(a, 0, iu), slice(b, iv, iv + lv)), slice(a, iu + lu, a.size()));
            moved[rv] = concat(concat(slice(b, 0, iv), slice(a, iu, iu + lu)), slice(b, iv + lv, b.size()));
        } else if (iu + lu < iv || iv + lv < iu) {
            const std::size_t p = std::min(iu, iv), lp = p == iu ? lu : lv;
            const std::size_t q = std::max(iu, iv), lq = q == iu ? lu : lv;
            moved[ru] = concat(concat(concat(concat(slice(a, 0, p), slice(a, q, q + lq)), slice(a, p + lp, q)),
                                      slice(a, p, p + lp)),
                               slice(a, q + lq, a.size()));
        } else {
            continue;
        }
        visit(moved, "swap");
    }
    if (ru == rv) {
        const std::size_t p = std::min(iu, iv), q = std::max(iu, iv);
        if (q >= p + 2) {
            Routes after = routes, before = routes;
            std::reverse(after[ru].begin() + static_cast<long>(p + 1), after[ru].begin() + static_cast<long>(q + 1));
            std::reverse(before[ru].begin() + static_cast<long>(p), before[ru].begin() + static_cast<long>(q));
            visit(after, "2-opt");
            visit(before, "2-opt");
        }
        return;
    }
    std::vector<std::size_t> cuts_v = {iv + 1};
    if (iv == 0)
        cuts_v.push_back(0);
    for (std::size_t j : cuts_v) {
        const std::size_t i = iu + 1;
        Routes tails = routes, heads = routes;
        tails[ru] = concat(slice(a, 0, i), slice(b, j, b.size()));
        tails[rv] = concat(slice(b, 0, j), slice(a, i, a.size()));
        heads[ru] = concat(slice(a, 0, i), reversed(slice(b, 0, j)));
        heads[rv] = concat(reversed(slice(a, i, a.size())), slice(b, j, b.size()));
        visit(tails, "2-opt* tails");
        visit(heads, "2-opt* heads");
    }
}

// u, (u, next) or what follows u in its route into an empty route, if
// there is one.
template <class Visit> void for_each_empty_route_move(const Routes& routes, int u, Visit visit) {
    std::size_t e = 0;
    while (e < routes.size() && !routes[e].empty())
        e++;
    if (e == routes.size())
        return;
    for (std::size_t r = 0; r < routes.size(); r++)
        for (std::size_t i = 0; i < routes[r].size(); i++) {
            if (routes[r][i] != u)
                continue;
            const Seq& a = routes[r];
            const std::size_t spans[3][2] = {{i, i + 1}, {i, std::min(i + 2, a.size())}, {i + 1, a.size()}};
            for (const auto& span : spans) {
                Routes moved = routes;
                moved[e] = slice(a, span[0], span[1]);
                moved[r] = concat(slice(a, 0, span[0]), slice(a, span[1], a.size()));
                visit(moved, "into an empty route");
            }
        }
}

std::string text_of(const std::vector<int>& tour) {
    std::ostringstream os;
    for (int v : tour)
        os << v << " ";
    return os.str();
}

// The customers of each route in order, whatever the separators are.
bool same_routes_in_slots(const std::vector<int>& a, const std::vector<int>& b, int n) {
    return plan_of(a, n).routes == plan_of(b, n).routes;
}

std::vector<int> separators_of(const std::vector<int>& tour, int n) {
    return plan_of(tour, n).separators;
}

} // namespace

// ---- the descent ----

// Small instances, so that every customer is every other's neighbour and
// the brute force sees the whole neighbourhood; tight capacities, route-time
// limits, service times, empty routes.
void expect_local_optima(const char* line, bool swap_star, int trials) {
    std::mt19937 gen(2024);
    auto op = search_with(line);
    for (int trial = 0; trial < trials; trial++) {
        const int n = 2 + static_cast<int>(gen() % 11);
        auto pbm = problem_from(random_instance(gen, n));
        pbm->route_slots(1 + static_cast<int>(gen() % 5));
        Solution sol(*pbm);
        random_seed(static_cast<long>(trial));
        shuffle(sol);
        const std::vector<int> start = tour_of(sol);
        const double before = sol.fitness();
        op->improve(sol);
        ASSERT_TRUE(sol.is_permutation()) << text_of(start);
        EXPECT_GE(sol.fitness(), before) << text_of(start);
        EXPECT_EQ(separators_of(tour_of(sol), n), separators_of(start, n));
        const BestMove best = best_single_move(sol, swap_star);
        EXPECT_LE(best.gain, kImprovement) << "trial " << trial << " from " << text_of(start)
                                           << "\nresult " << text_of(tour_of(sol)) << "\n"
                                           << best.what << " gives " << text_of(best.tour);
    }
}

TEST(LocalSearch, EndsAtALocalOptimumOfEveryListedMove) { expect_local_optima("7 1", false, 400); }

TEST(LocalSearch, WithSwapStarEndsWhereNoExchangeBetweenOverlappingSectorsImproves) {
    expect_local_optima("7 1 20 1", true, 150);
}

TEST(LocalSearch, ShortListsEndWithNoImprovingListedMove) {
    // Three neighbours among up to 25 customers: every move the descent
    // lists for a customer and one of its three nearest, and every move into
    // an empty route, is tried the plain way on the result.
    std::mt19937 gen(33);
    auto op = search_with("7 1 3");
    for (int trial = 0; trial < 150; trial++) {
        const int n = 8 + static_cast<int>(gen() % 18);
        auto pbm = problem_from(random_instance(gen, n));
        pbm->route_slots(1 + static_cast<int>(gen() % 7));
        Solution sol(*pbm);
        random_seed(static_cast<long>(trial));
        shuffle(sol);
        op->improve(sol);
        for (int u = 1; u <= n; u++) {
            const BestMove best = best_of(sol, [&](const Routes& routes, auto visit) {
                for (int v : nearest(*pbm, u, 3))
                    for_each_listed_move(routes, u, v, visit);
                for_each_empty_route_move(routes, u, visit);
            });
            EXPECT_LE(best.gain, kImprovement)
                << "trial " << trial << ", customer " << u << ": result " << text_of(tour_of(sol))
                << "\n" << best.what << " gives " << text_of(best.tour);
        }
        if (HasFailure())
            return;
    }
}

TEST(LocalSearch, LocalOptimumFromHandPickedTours) {
    struct Case {
        const char* instance;
        int slots;
        std::vector<int> tour;
        long seed;
    };
    const char* six = "6 12 40 2 0\n10 10\n0 0 5\n20 0 6\n20 20 4\n0 20 7\n10 0 3\n10 20 2\n";
    // A local optimum of every other move, which one 2-2 swap improves by 96.
    const char* swap_2_2 = "10 35 85 6 0\n24 11\n12 17 15\n43 8 18\n21 37 14\n27 4 2\n18 18 16\n"
                           "31 19 13\n43 23 7\n29 23 1\n3 43 10\n15 33 9\n";
    // A route emptied half-way must be offered again as a target: a search
    // that stops retrying empty routes ends 2053 worse from this start.
    const char* emptied = "4 16 90 2 0\n18 2\n8 31 6\n5 47 6\n42 25 9\n37 23 7\n";
    // Separators at both ends, several empty routes in a row, all customers
    // in one route, every customer alone.
    const std::vector<Case> cases = {
        {six, 5, {7, 1, 2, 3, 8, 4, 5, 6, 9, 10}, 1},
        {six, 5, {7, 8, 9, 10, 1, 2, 3, 4, 5, 6}, 1},
        {six, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1},
        {six, 5, {1, 7, 2, 8, 3, 9, 4, 10, 5, 6}, 1},
        {six, 5, {7, 6, 5, 4, 3, 2, 1, 8, 9, 10}, 1},
        {six, 5, {7, 8, 3, 1, 9, 10, 6, 2, 4, 5}, 1},
        {swap_2_2, 3, {3, 9, 10, 11, 4, 2, 6, 8, 12, 7, 5, 1}, 1},
        {emptied, 3, {3, 1, 6, 2, 5, 4}, 264},
    };
    Local_Search op;
    for (const Case& c : cases) {
        auto pbm = problem_from(c.instance);
        pbm->route_slots(c.slots);
        Solution sol(*pbm);
        set_tour(sol, c.tour);
        const double before = sol.fitness();
        random_seed(c.seed);
        op.improve(sol);
        ASSERT_TRUE(sol.is_permutation()) << text_of(c.tour);
        EXPECT_GE(sol.fitness(), before) << text_of(c.tour);
        const BestMove best = best_single_move(sol);
        EXPECT_LE(best.gain, kImprovement)
            << "from " << text_of(c.tour) << ": " << best.what << " gives " << text_of(best.tour);
    }
}

TEST(LocalSearch, PermutationAndNeverWorseOnRealInstances) {
    // Few neighbours, so only the granular lists are searched.
    struct Case {
        const char* file;
        const char* line;
        int slots;
    };
    for (const Case& c : {Case{"CMT01.txt", "7 1", 16}, Case{"CMT01.txt", "7 1 3", 16},
                          Case{"CMT01.txt", "7 1 5", 4}, Case{"tiny.txt", "7 1 2", 16},
                          Case{"CMT05.txt", "7 1 8", 18}}) {
        auto pbm = problem_from_file(c.file);
        pbm->route_slots(c.slots);
        auto op = search_with(c.line);
        for (long seed = 1; seed <= 5; seed++) {
            Solution sol(*pbm);
            random_seed(seed);
            shuffle(sol);
            const std::vector<int> start = tour_of(sol);
            const double before = sol.fitness();
            op->improve(sol);
            ASSERT_TRUE(sol.is_permutation()) << c.file << " " << c.line << " seed " << seed;
            EXPECT_GT(sol.fitness(), before) << c.file << " " << c.line << " seed " << seed;
            EXPECT_EQ(separators_of(tour_of(sol), pbm->nCustomers()),
                      separators_of(start, pbm->nCustomers()));
            // A second descent from the result finds nothing more.
            const std::vector<int> done = tour_of(sol);
            op->improve(sol);
            EXPECT_EQ(tour_of(sol), done) << c.file << " " << c.line << " seed " << seed;
        }
    }
}

TEST(LocalSearch, ReachesAGoodPlanOnCmt01) {
    // From random tours, one descent with the default lists lands within a
    // few per cent of the best known 524.61 and respects every limit.
    auto pbm = problem_from_file("CMT01.txt");
    Local_Search op;
    for (long seed = 1; seed <= 5; seed++) {
        Solution sol(*pbm);
        random_seed(seed);
        shuffle(sol);
        op.improve(sol);
        const double travel = 10000000.0 - sol.fitness(); // with service times of 0
        EXPECT_LT(travel, 524.61 * 1.15) << "seed " << seed;
    }
}

TEST(LocalSearch, SameSeedSameResult) {
    auto pbm = problem_from_file("CMT01.txt");
    Local_Search op;
    std::vector<std::vector<int>> results;
    for (int run = 0; run < 3; run++) {
        Solution sol(*pbm);
        random_seed(77);
        shuffle(sol);
        op.improve(sol);
        results.push_back(tour_of(sol));
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
}

TEST(LocalSearch, DrawsOneIntegerPerCustomerButOneAndNoReal) {
    // The visiting order costs n - 1 rand_int draws; rand01 is left alone.
    // SWAP* draws nothing.
    auto pbm = problem_from_file("CMT01.txt");
    for (const char* line : {"7 1", "7 1 20 1"}) {
    SCOPED_TRACE(line);
    auto made = search_with(line);
    const Local_Search& op = *made;
    Solution sol(*pbm);
    random_seed(5);
    shuffle(sol);
    const std::vector<int> start = tour_of(sol);

    random_seed(9);
    for (int k = 0; k < pbm->nCustomers() - 1; k++)
        rand();
    const int next_int = rand();
    const double next_real = rand01();

    random_seed(9);
    op.improve(sol);
    EXPECT_EQ(rand(), next_int);
    EXPECT_EQ(rand01(), next_real);
    }
}

TEST(LocalSearch, DifferentSeedsVisitInDifferentOrders) {
    auto pbm = problem_from_file("CMT01.txt");
    Local_Search op;
    Solution first(*pbm);
    random_seed(3);
    shuffle(first);
    Solution second(first);
    random_seed(100);
    op.improve(first);
    random_seed(200);
    op.improve(second);
    EXPECT_NE(tour_of(first), tour_of(second));
}

TEST(LocalSearch, KeepsEachRouteInItsSlot) {
    // Already a local optimum: nothing moves, separators and empty routes
    // included.
    auto pbm = problem_from(two_customers());
    Solution sol(*pbm);
    const std::vector<int> start = concat({3, 4, 1, 5, 2}, range(6, 17));
    set_tour(sol, start);
    Local_Search op;
    op.improve(sol);
    EXPECT_EQ(tour_of(sol), start);

    // Both customers in the third slot, over capacity: one moves to the first
    // empty slot, and the separators stay in order.
    const std::vector<int> crowded = concat({3, 4, 1, 2}, range(5, 17));
    set_tour(sol, crowded);
    op.improve(sol);
    EXPECT_EQ(sol.fitness(), 9999970.0);
    EXPECT_EQ(separators_of(tour_of(sol), 2), range(3, 17));
    EXPECT_TRUE(same_routes_in_slots(tour_of(sol), concat({1, 3, 4, 2}, range(5, 17)), 2) ||
                same_routes_in_slots(tour_of(sol), concat({2, 3, 4, 1}, range(5, 17)), 2))
        << text_of(tour_of(sol));
}

TEST(LocalSearch, TinyInstancesAreLeftValid) {
    struct Case {
        const char* text;
        int slots;
    };
    for (const Case& c :
         {Case{one_customer(), 16}, Case{one_customer(), 1},
          Case{"2 10 100 0 0\n0 0\n3 4 5\n6 8 7\n", 1}, Case{"0 10 100 0 0\n0 0\n", 3}}) {
        auto pbm = problem_from(c.text);
        pbm->route_slots(c.slots);
        Solution sol(*pbm);
        random_seed(4);
        shuffle(sol);
        const double before = sol.fitness();
        Local_Search op;
        op.improve(sol);
        EXPECT_TRUE(sol.is_permutation()) << c.text;
        EXPECT_GE(sol.fitness(), before) << c.text;
    }
}

TEST(LocalSearch, NeighbourListsFollowTheInstance) {
    // One Problem object read twice: the second instance must get lists of
    // its own, as a fresh object would.
    std::mt19937 gen(8);
    const std::string first = random_instance(gen, 30), second = random_instance(gen, 30);
    auto op = search_with("7 1 3");

    Problem reused;
    std::string error;
    std::istringstream a(first), b(second);
    ASSERT_TRUE(reused.read(a, "first", error)) << error;
    Solution on_first(reused);
    random_seed(6);
    shuffle(on_first);
    op->improve(on_first);
    ASSERT_TRUE(reused.read(b, "second", error)) << error;
    Solution on_reused(reused);
    random_seed(6);
    shuffle(on_reused);
    op->improve(on_reused);

    auto fresh = problem_from(second);
    Solution on_fresh(*fresh);
    random_seed(6);
    shuffle(on_fresh);
    op->improve(on_fresh);
    EXPECT_EQ(tour_of(on_reused), tour_of(on_fresh));

    // Asking for more neighbours on the same instance gets longer lists.
    Local_Search wide;
    Solution wide_on_fresh(*fresh);
    random_seed(6);
    shuffle(wide_on_fresh);
    wide.improve(wide_on_fresh);
    auto again = problem_from(second);
    Solution wide_on_again(*again);
    random_seed(6);
    shuffle(wide_on_again);
    wide.improve(wide_on_again);
    EXPECT_EQ(tour_of(wide_on_fresh), tour_of(wide_on_again));
}

TEST(LocalSearch, FewerNeighboursSearchLess) {
    // With one neighbour only the nearest customer is ever tried; the result
    // differs from the default's on a real instance, and both are valid.
    auto pbm = problem_from_file("CMT01.txt");
    auto narrow = search_with("7 1 1");
    Local_Search wide;
    Solution a(*pbm);
    random_seed(12);
    shuffle(a);
    Solution b(a);
    random_seed(1);
    narrow->improve(a);
    random_seed(1);
    wide.improve(b);
    EXPECT_TRUE(a.is_permutation());
    EXPECT_NE(tour_of(a), tour_of(b));
}

// ---- execute, setup, state ----

TEST(LocalSearchExecute, OneDrawPerSolutionAndOnlyThoseDrawnImprove) {
    auto pbm = problem_from_file("CMT01.txt");
    std::vector<std::unique_ptr<Solution>> owned;
    Rarray<Solution*> sols(4);
    for (int i = 0; i < 4; i++) {
        owned.push_back(std::make_unique<Solution>(*pbm));
        random_seed(40 + i);
        shuffle(*owned.back());
        sols[i] = owned.back().get();
    }
    std::vector<std::vector<int>> before;
    for (auto& s : owned)
        before.push_back(tour_of(*s));

    auto op = search_with("7 0.5");
    random_seed(31);
    std::vector<bool> drawn;
    for (int i = 0; i < 4; i++)
        drawn.push_back(rand01() <= 0.5);
    random_seed(31);
    op->execute(sols);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(tour_of(*owned[i]) != before[i], static_cast<bool>(drawn[i])) << i;
}

TEST(LocalSearchSetup, NeighbourCountAfterTheProbability) {
    struct Case {
        const char* line;
        int neighbours;
        bool swap_star;
    };
    // After the count, 1 adds SWAP*; what is not a number is left unread as
    // it always was.
    for (const Case& c :
         {Case{"7 0.5", 20, false}, Case{"7 0.5   ", 20, false},
          Case{"7 0.5 // comment", 20, false}, Case{"7 0.5\t\t// comment", 20, false},
          Case{"7 0.5 12", 12, false}, Case{"  7 1.0 30 // more", 30, false},
          Case{"7 1 1//x", 1, false}, Case{"7 0.25 2147483647", 2147483647, false},
          Case{"7 1 30 words", 30, false}, Case{"7 1 30 1", 30, true},
          Case{"7 1 30 0", 30, false}, Case{"7 1 30\t1// SWAP*", 30, true},
          Case{"7 1 30 1 more words", 30, true}}) {
        auto op = search_with(c.line);
        EXPECT_EQ(op->neighbours(), c.neighbours) << c.line;
        EXPECT_EQ(op->swap_star(), c.swap_star) << c.line;
    }
    auto op = search_with("7 0.8 12");
    std::ostringstream os;
    os << *op;
    EXPECT_EQ(os.str(), "Local_Search. Probability: 0.8");
}

TEST(LocalSearchSetup, BadNeighbourCountIsFatal) {
    const std::string expected =
        "vrp: Varlo.req: virtual void Varlo::Local_Search::setup\\(char\\*\\): check \"" +
        std::string(Varlo::kNeighboursPositive) + "\" failed";
    for (const char* line : {"7 0.5 0", "7 0.5 -3", "7 0.5 2.5", "7 0.5 abc", "7 0.5 12abc",
                             "7 0.5 99999999999", "7 0.5 / 3", "7 0.5 local search"}) {
        EXPECT_EXIT(search_with(line), testing::ExitedWithCode(1), expected) << line;
    }
}

TEST(LocalSearchSetup, BadSwapStarFlagIsFatal) {
    std::string condition;
    for (const char* c = Varlo::kSwapStarFlag; *c != '\0'; c++) {
        if (std::string("()*.").find(*c) != std::string::npos)
            condition += '\\';
        condition += *c;
    }
    const std::string expected =
        "vrp: Varlo.req: virtual void Varlo::Local_Search::setup\\(char\\*\\): check \"" +
        condition + "\" failed";
    for (const char* line : {"7 0.5 20 2", "7 0.5 20 10", "7 0.5 20 01", "7 0.5 20 1x"})
        EXPECT_EXIT(search_with(line), testing::ExitedWithCode(1), expected) << line;
}

TEST(LocalSearchSetup, ProbabilityIsCheckedFirst) {
    EXPECT_EXIT(search_with("7 -1 0"), testing::ExitedWithCode(1),
                "check \"probability\\[0\\]>=0\" failed");
}

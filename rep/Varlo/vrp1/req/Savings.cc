/*
 * Builds a starting plan by merging one-customer routes, best saving first, and writes it into a
 * Solution as a giant tour. savings_plan draws a shape; the first request for that shape runs
 * build_plan, which ranks customer pairs, merges through Routes and lays the result out between
 * separators, and later requests copy the kept tour. The kept tours belong to one thread and are
 * all dropped once the problem, its revision or the tour length differs.
 */
#include "req/Savings.hh"

#include <algorithm>
#include <vector>

#include "Quorra/random.hh"
#include "req/Neighbour_Lists.hh"
#include "req/Route_Cost.hh"

namespace Varlo {

namespace {

struct Saving {
    double value;
    int i, j;
};

// The routes being joined: each customer's route, and per route its two
// ends, load, travel and the order of its customers as a linked list.
struct Routes {
    std::vector<int> route_of;    // by customer
    std::vector<int> head, tail;  // by route: first and last customer
    std::vector<long long> load;  // by route
    std::vector<double> travel;   // by route, depot legs included
    std::vector<int> next, prev;  // by customer, 0 at an end

    Routes(const Problem& pbm) {
        const int n = pbm.nCustomers();
        // Customers count from 1, which leaves 0 free to mean "no customer" in head, tail, next
        // and prev. A route carries the number of the customer it started with.
        route_of.resize(static_cast<std::size_t>(n) + 1);
        head.resize(route_of.size());
        tail.resize(route_of.size());
        load.resize(route_of.size());
        travel.resize(route_of.size());
        next.assign(route_of.size(), 0);
        prev.assign(route_of.size(), 0);
        for (int v = 1; v <= n; v++) {
            route_of[v] = head[v] = tail[v] = v;
            load[v] = pbm.demand(v);
            travel[v] = pbm.distance(0, v) + pbm.distance(v, 0);
        }
    }

    bool is_end(int v) const { return head[route_of[v]] == v || tail[route_of[v]] == v; }

    void reverse(int r) {
        // After the swap prev[v] holds the old successor, so following prev still walks the route
        // forwards.
        for (int v = head[r]; v != 0; v = prev[v])
            std::swap(next[v], prev[v]);
        std::swap(head[r], tail[r]);
    }

    // Route of i then route of j, i at the tail of its own and j at the head
    // of its own; j's route goes into i's.
    void join(int i, int j, double travel_after) {
        const int a = route_of[i], b = route_of[j];
        next[i] = j;
        prev[j] = i;
        // Walks only j's old route, as next leads away from i; the cost grows with the length of
        // that route.
        for (int v = j; v != 0; v = next[v])
            route_of[v] = a;
        tail[a] = tail[b];
        load[a] += load[b];
        travel[a] = travel_after;
        // A head of 0 marks the route as absorbed; tail[b] must have been read before this.
        head[b] = tail[b] = 0;
    }
};


void build_plan(Solution& sol, double lambda);

// The plans built so far, by shape, for one instance and tour length.
struct Built_Plans {
    const Problem* owner = nullptr;
    unsigned long revision = 0;
    unsigned int dimension = 0;
    std::vector<std::vector<int>> tours = std::vector<std::vector<int>>(kSavingsShapes);
};

} // namespace

void savings_plan(Solution& sol) {
    const Problem& pbm = sol.pbm();
    // The draw is spent even when the plan is already kept, so the random sequence does not depend
    // on the cache. A draw of 0.55 gives shape 4, hence lambda 0.8 + 0.4 * 4 / 7, about 1.03; the
    // min keeps the index at 7 or below.
    const int shape = std::min(kSavingsShapes - 1, static_cast<int>(rand01() * kSavingsShapes));
    thread_local Built_Plans built;
    if (built.owner != &pbm || built.revision != pbm.revision() ||
        built.dimension != sol.dimension()) {
        built = Built_Plans();
        built.owner = &pbm;
        built.revision = pbm.revision();
        built.dimension = sol.dimension();
    }
    std::vector<int>& tour = built.tours[static_cast<std::size_t>(shape)];
    if (tour.empty()) {
        build_plan(sol, 0.8 + 0.4 * shape / (kSavingsShapes - 1));
        tour.assign(sol.routes().get_first(), sol.routes().get_first() + sol.dimension());
        return;
    }
    std::copy(tour.begin(), tour.end(), sol.routes().get_first());
}

namespace {

void build_plan(Solution& sol, double lambda) {
    const Problem& pbm = sol.pbm();
    const int n = pbm.nCustomers();
    thread_local NeighbourLists lists;
    // With one customer this is 0 and with none -1, so the loops below find no pairs; the sizes
    // passed on are clamped to 0.
    const int width = std::min(kSavingsNeighbours, n - 1);
    lists.ensure(pbm, std::max(0, width));

    std::vector<Saving> savings;
    savings.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(std::max(0, width)));
    for (int i = 1; i <= n; i++)
        for (int k = 0; k < width; k++) {
            // For i = 7 and j = 3 the pair is skipped if 3's list holds 7, because the pass for i
            // = 3 has met it; otherwise this is its only chance.
            const int j = lists.of(i)[k];
            // A pair in both lists is ranked once.
            if (j < i && std::find(lists.of(j), lists.of(j) + width, i) != lists.of(j) + width)
                continue;
            const double value = pbm.distance(0, i) + pbm.distance(0, j) - lambda * pbm.distance(i, j);
            if (value > 0.0)
                savings.push_back(Saving{value, i, j});
        }
    // Ties fall back to i and j because std::sort is not stable; equal savings would otherwise
    // have no fixed order.
    std::sort(savings.begin(), savings.end(), [](const Saving& a, const Saving& b) {
        return a.value > b.value || (a.value == b.value && (a.i < b.i || (a.i == b.i && a.j < b.j)));
    });

    const Route_Cost rules(pbm);
    Routes routes(pbm);
    for (const Saving& s : savings) {
        int i = s.i, j = s.j;
        const int a = routes.route_of[i], b = routes.route_of[j];
        // A shared route would close into a loop, and a customer inside a route has no free side
        // to join at.
        if (a == b || !routes.is_end(i) || !routes.is_end(j))
            continue;
        if (routes.load[a] + routes.load[b] > rules.capacity())
            continue;
        // With d(0,i) = 10, d(0,j) = 12 and d(i,j) = 5, two single routes of 20 and 24 become 20 +
        // 24 - 10 - 12 + 5 = 27.
        const double travel = routes.travel[a] + routes.travel[b] - pbm.distance(i, 0) -
                              pbm.distance(0, j) + pbm.distance(i, j);
        if (rules.time_excess(travel) > 0.0)
            continue;
        if (routes.tail[a] != i)
            routes.reverse(a);
        if (routes.head[b] != j)
            routes.reverse(b);
        routes.join(i, j, travel);
    }

    const int separators = static_cast<int>(sol.dimension()) - n;
    int p = 0, used = 0;
    bool first = true;
    for (int r = 1; r <= n; r++) {
        if (routes.head[r] == 0 || routes.route_of[routes.head[r]] != r)
            continue;
        // With 5 customers and 3 slots, routes 1 2, 3 and 4 5 become 1 2 6 3 7 4 5. Once the
        // separators run out, further routes follow on without one.
        if (!first && used < separators)
            sol.pos(p++) = n + 1 + used++;
        first = false;
        for (int v = routes.head[r]; v != 0; v = routes.next[v])
            sol.pos(p++) = v;
    }
    // Leftover separators stand for empty routes and keep the tour a full permutation.
    while (used < separators)
        sol.pos(p++) = n + 1 + used++;
}

} // namespace

} // namespace Varlo

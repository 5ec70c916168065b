#ifndef VARLO_REQ_SEARCH_SWAP_STAR_HH
#define VARLO_REQ_SEARCH_SWAP_STAR_HH

#include <vector>

#include "req/Problem.hh"
#include "req/Route_Cost.hh"

namespace Varlo {

// SWAP* (Vidal 2022, "Hybrid genetic search for the CVRP: Open-source
// implementation and SWAP* neighborhood", Computers & Operations Research
// 140): a customer of one route and a customer of another change routes,
// each going to its cheapest place in the other route, not necessarily the
// one the other left. Tried only between routes whose sectors around the
// depot overlap.

// One route as SWAP* reads it: point[0] and point[size + 1] are the depot,
// cost its travel time with the return leg, load its customers' demand.
struct Route_Points {
    const int* point;
    int size;
    double cost;
    long long load;
};

// The best exchange between two routes `one` and `two`.
struct Swap_Star_Move {
    double change = 0.0; // of the two routes' penalised cost
    int u = 0;           // position in `one` of the customer that goes to `two`
    int v = 0;           // position in `two` of the customer that goes to `one`
    int v_after = 0;     // v goes after this position of `one`; u's own: in u's place
    int u_after = 0;     // u goes after this position of `two`; v's own: in v's place
};

class Swap_Star {
public:
    // The exchange of lowest change over every customer of `one`, every
    // customer of `two` and every place for each in the other route, priced
    // as the fitness prices routes (`rules`). Each customer's three cheapest
    // places in the other route are found first, O(|one| |two|); one of them
    // not beside the customer that leaves is its cheapest place in what
    // remains, unless the place that customer leaves is cheaper still, so
    // each pair is then priced in constant time. Change 0 and positions 0
    // when either route is empty. Allocates only when the routes grow.
    Swap_Star_Move best(const Problem& pbm, const Route_Cost& rules, const Route_Points& one,
                        const Route_Points& two);

private:
    struct Places {
        double cost[3];
        int after[3];
        void offer(double cost, int after);
    };
    // Cheapest places in `into` for each customer of `from`, by its position.
    static void rank_places(const Problem& pbm, const Route_Points& from, const Route_Points& into,
                            std::vector<Places>& places);
    std::vector<Places> _into_one, _into_two; // for two's customers, for one's
    std::vector<double> _removal_one, _removal_two;
};

// The polar angles of the customers around the depot, computed once per
// revision of a problem.
class Polar_Angles {
public:
    void ensure(const Problem& pbm);
    double of(int customer) const { return _angle[static_cast<std::size_t>(customer)]; }

private:
    const Problem* _owner = nullptr;
    unsigned long _revision = 0;
    std::vector<double> _angle; // in [0, 2 pi), by point
};

// The smallest arc around the depot that holds the angles of a route's
// customers: from `start`, counter-clockwise over `width`.
struct Sector {
    double start = 0.0;
    double width = -1.0; // below 0: no customer

    // Sorts `angles` (count entries).
    static Sector covering(double* angles, int count);
    bool overlaps(const Sector& other) const;
};

} // namespace Varlo

#endif

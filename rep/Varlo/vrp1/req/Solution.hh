#ifndef VARLO_REQ_SOLUTION_HH
#define VARLO_REQ_SOLUTION_HH

#include <iostream>
#include <vector>

#include "Quorra/Rarray.hh"
#include "req/Problem.hh"

class NetStream;

namespace Varlo {

struct Penalty_Weights;

// What a plan's fitness is made of: the travel time and the summed excesses
// of its routes over the route-time limit and the capacity.
struct Plan_Figures {
    double travel = 0.0;
    double time_excess = 0.0;
    long long load_excess = 0;
};

// A route plan encoded as a giant tour: a permutation of 1..n+K-1 in which
// 1..n are customers and n+1..n+K-1 route separators, K being the problem's
// route slots. Every route, the one after the last separator included,
// starts and ends at the depot.
class Solution {
private:
    Rarray<int> _routes;
    unsigned int _dimension;
    const Problem& _pbm;

    // The tour last evaluated and its fitness. A generation asks for the
    // fitness of the same tours several times (parents, copies of them, the
    // chosen next generation); a tour equal to the remembered one, of a
    // problem whose data have not changed, is answered from here. Only the
    // content counts, however the tour was changed, so the answer is always
    // that of a full evaluation. Copies take the memo along.
    struct Memo {
        std::vector<int> tour;
        Plan_Figures figures;
        double fitness = 0.0;
        unsigned long revision = 0;
        bool valid = false;
    };
    mutable Memo _memo;

    Plan_Figures evaluate() const;
    bool memo_holds_tour() const;
    const Memo& evaluated() const;

public:
    // Starts with the identity tour 1..dimension, so it is valid at once.
    explicit Solution(const Problem& pbm);
    Solution(const Solution& sol);
    ~Solution();

    const Problem& pbm() const { return _pbm; }

    // Takes the other's dimension and tour; the problem stays as it was.
    Solution& operator=(const Solution& sol);
    // Compares the problems, not the tours.
    bool operator==(const Solution& sol) const;
    bool operator!=(const Solution& sol) const;

    // A random tour: the identity shuffled by 5 x dimension random swaps.
    // Above kConstructedFrom customers, when the problem has coordinates, a
    // constructed plan instead (the savings of req/Savings.hh, one rand01()),
    // as a local search from a random tour of that size takes longer than a
    // whole run. Writes one line break
    // on standard output.
    void initialize();
    // The same swaps without the line break.
    void randomize();
    static const int kConstructedFrom = 1001;
    // Sweep construction (Gillett and Miller 1974): the customers in order of
    // their polar angle around the depot, from a random angle (one rand01())
    // and in a random sense (one more), cut greedily into routes that keep
    // the capacity and the route-time limit; the last route takes whatever
    // the route slots leave over. Unused separators go to the end.
    void sweep();

    // 10000000 minus travel time minus 1000 per unit of route-time and load
    // excess. One pass, or a comparison with the tour last evaluated; the
    // first evaluation obtains the memo's storage, later ones allocate nothing.
    double fitness() const;
    // The same with other weights of the excesses; the same memo.
    double fitness(const Penalty_Weights& weights) const;
    const Plan_Figures& figures() const;
    // Whether every route, the last one included, keeps within the capacity
    // and the route-time limit, by the same sums as fitness() (no tolerance).
    bool feasible() const;

    // The routes one per line and the travel time, on standard output.
    void print() const;
    void print(std::ostream& os) const;

    // The byte form: dimension native ints, no header.
    char* to_String() const;
    void to_Solution(char* _routes_);
    unsigned int size() const { return _dimension * sizeof(int); }

    unsigned int dimension() const { return _dimension; }
    int& pos(int index) { return _routes[index]; }
    int pos(int index) const { return _routes[index]; }
    Rarray<int>& routes() { return _routes; }
    const Rarray<int>& routes() const { return _routes; }

    // The broken-pairs distance (Prins 2009; Vidal et al. 2012): the share
    // of customers whose successor here (the depot after a route's last) is
    // neither neighbour in the other plan, in [0, 1]; 0 for the same routes
    // in any order or direction. Both of one problem.
    double distance(const Solution& other) const;

    // Whether the tour holds every number 1..dimension exactly once.
    bool is_permutation() const;

    friend std::ostream& operator<<(std::ostream& os, const Solution& sol);
    friend std::istream& operator>>(std::istream& is, Solution& sol);
    friend NetStream& operator<<(NetStream& ns, const Solution& sol);
    friend NetStream& operator>>(NetStream& ns, Solution& sol);
};

// Each entry as a blank-padded number of at least two characters and a blank.
std::ostream& operator<<(std::ostream& os, const Solution& sol);
// Reads dimension integers into the tour, unchecked.
std::istream& operator>>(std::istream& is, Solution& sol);
// The tour as dimension ints in tour order, nothing else; the receiver must
// belong to the same instance.
NetStream& operator<<(NetStream& ns, const Solution& sol);
NetStream& operator>>(NetStream& ns, Solution& sol);

} // namespace Varlo

#endif

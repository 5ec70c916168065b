#ifndef VARLO_REQ_ROUTE_DECOMPOSITION_HH
#define VARLO_REQ_ROUTE_DECOMPOSITION_HH

#include <iostream>
#include <vector>

#include "req/Intra_Operator.hh"
#include "req/Local_Search.hh"

namespace Varlo {

// Intra operator 8: improves a part of a plan as a problem of its own, a
// group of routes that lie together by the polar angle of their centres
// around the depot, and puts the improved routes back in the routes' slots
// (decomposition in the manner of Taillard 1993 and Santini, Schneider,
// Vidal and Vigo 2023). The part is searched by an iterated local search
// (Lourenco, Martin and Stuetzle 2003): the local search, then rounds of a
// random segment reversal of the part's tour followed by the local search,
// keeping the best. At ten thousand customers a part of a few hundred
// improves in milliseconds where a descent over the whole plan takes
// seconds. Needs coordinates; without them it leaves plans as they are.
class Route_Decomposition : public Intra_Operator {
public:
    static const int kDefaultCustomers = 300;
    static const int kDefaultRounds = 20;

    Route_Decomposition();
    ~Route_Decomposition() override;

    // One rand01() per solution; improves a part of those drawn at or below
    // the probability.
    void execute(Rarray<Solution*>& sols) const override;
    // "<number> <probability> [customers [rounds [swap*]]]": after the
    // probability come nothing, a comment starting with "//", or one or two
    // positive integers (the part's least size in customers, the rounds of
    // the search), then optionally 1 for SWAP* in the part's local search (0
    // without, as when it is left out); anything else is a fatal
    // configuration error.
    void setup(char* line) override;
    void RefreshState(const StateCenter& _sc) const override;
    void UpdateFromState(const StateCenter& _sc) override;

    // Islands that share one plan: only the routes of `plan` that serve the
    // part's customers are improved (their slots), until unfocus().
    void focus(const Solution& plan, const std::vector<int>& part) override;
    void unfocus() override;

    int customers() const { return _customers; }
    int rounds() const { return _rounds; }
    bool swap_star() const { return _search.swap_star(); }

    // Draws the group's first route (one rand_int over the used routes),
    // then two rand_int per round of the search. Never lowers the fitness.
    void improve(Solution& sol) const;

    // The slots of the used routes that follow the `first` (0-based) in the
    // order of their centres' polar angle around the depot (ties by slot),
    // round the circle, until they hold at least `customers` customers or
    // all are taken; in increasing slot order. With `within` (increasing) not
    // empty, only those slots count as used.
    static std::vector<int> group_of(const Solution& sol, int first, int customers,
                                     const std::vector<int>& within = {});
    // The depot, then the customers of those slots' routes in slot and route order.
    static std::vector<int> points_of(const Solution& sol, const std::vector<int>& slots);
    // The part's plan of points_of(sol, slots).size() - 1 customers in
    // slots.size() route slots, as points_of numbers them: its routes as sol's.
    static void part_plan(const Solution& sol, const std::vector<int>& slots, Solution& part);
    // The part's routes (points numbered as points_of gives them) in place of
    // those of the slots, in order; the rest of sol as it was. Kept only when
    // the fitness does not fall; returns whether kept.
    static bool merge(Solution& sol, const std::vector<int>& slots, const std::vector<int>& points,
                      const Solution& part);

private:
    int _customers;
    int _rounds;
    std::vector<int> _focus; // slots; empty: the whole plan
    Local_Search _search;
};

std::ostream& operator<<(std::ostream& os, const Route_Decomposition& op);

// Condition text of the fatal error for bad figures after the probability.
extern const char* const kDecompositionFigures;

} // namespace Varlo

#endif

#ifndef VARLO_PRO_REGION_SEARCH_HH
#define VARLO_PRO_REGION_SEARCH_HH

#include <memory>
#include <vector>

namespace Varlo {

class Operator_Pool;
class Region_Rules;
class Population;
class Problem;
class SetUpParams;
class Solution;

// An island's genetic search of its part of a shared plan, as an instance
// of its own (decomposition in the manner of Santini, Schneider, Vidal and
// Vigo 2023): a population of the part's own, under the settings the
// problem half gives (Region_Rules::region_configuration), whose first parent is
// the part's routes as the plan has them, so the part never gets worse.
class Region_Search {
public:
    explicit Region_Search(const Region_Rules& rules);
    ~Region_Search();
    Region_Search(const Region_Search&) = delete;
    Region_Search& operator=(const Region_Search&) = delete;

    // The part of `plan` becomes the search's instance; false (and no search)
    // when it is none (its routes serve other customers too).
    bool begin(const Solution& plan, const std::vector<int>& part);
    void end();
    bool active() const { return _population != nullptr; }

    // One generation of the part's population: true when it holds a better
    // feasible plan of the part than before, which plan() then carries.
    bool step();
    // The whole plan with the best part found.
    const Solution& plan() const { return *_plan; }

    // Route slots beyond the part's routes, so the search can open routes.
    static const int kSpareSlots = 2;

private:
    const Region_Rules& _rules;
    // In the order they are built; destroyed the other way round.
    std::unique_ptr<Problem> _sub;
    std::unique_ptr<Operator_Pool> _pool;
    std::unique_ptr<SetUpParams> _setup;
    std::unique_ptr<Population> _population;
    std::vector<int> _points;
    std::unique_ptr<Solution> _plan;
    double _best; // the sub-plan's fitness that plan() carries
};

} // namespace Varlo

#endif

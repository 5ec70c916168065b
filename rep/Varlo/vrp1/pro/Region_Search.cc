/*
 * Runs a small genetic search on one part of a plan and writes its gains back into a private copy
 * of the whole plan. begin() builds the sub-problem, its settings and its population, each from
 * the one before; step() then evolves one generation and moves _best and the plan forward
 * together.
 */
#include "pro/Region_Search.hh"

#include <sstream>

#include "pro/Direction.hh"
#include "pro/Operator_Pool.hh"
#include "pro/Population.hh"
#include "pro/Region_Rules.hh"
#include "pro/SetUpParams.hh"
#include "req/Problem.hh"
#include "req/Solution.hh"

namespace Varlo {

namespace {

const double kImprovement = 1e-6;

} // namespace

Region_Search::Region_Search(const Region_Rules& rules) : _rules(rules), _best(0.0) {}

Region_Search::~Region_Search() { end(); }

void Region_Search::end() {
    _population.reset();
    _setup.reset();
    _pool.reset();
    _sub.reset();
}

bool Region_Search::begin(const Solution& plan, const std::vector<int>& part) {
    end();
    std::unique_ptr<Problem> sub(new Problem());
    // Fewer than three points means the depot and at most one customer, which leaves nothing to
    // search. end() has already run, so a refusal leaves the search inactive.
    if (!_rules.part_instance(plan, part, kSpareSlots, *sub, _points) || _points.size() < 3)
        return false;
    _sub = std::move(sub);
    _plan.reset(new Solution(plan));
    _pool.reset(new Operator_Pool(*_sub));
    _setup.reset(new SetUpParams(*_pool));
    std::istringstream settings(_rules.region_configuration());
    settings >> *_setup;
    _population.reset(new Population(*_sub, *_setup));
    for (int i = 0; i < static_cast<int>(_population->parents().size()); i++)
        _population->solution(static_cast<unsigned int>(i)).randomize();
    // Written after the random fill, which would otherwise overwrite the part's present routes.
    Solution& first = _population->solution(0);
    _rules.part_routes(plan, _points, first);
    _best = first.fitness();
    _population->begin_trial();
    _population->evaluate_parents();
    return true;
}

bool Region_Search::step() {
    if (!active())
        return false;
    _population->evolution();
    const Solution* better = nullptr;
    double best = _best;
    for (int i = 0; i < static_cast<int>(_population->parents().size()); i++) {
        const Solution& sol = _population->solution(static_cast<unsigned int>(i));
        // Parents are compared by fitness and feasibility directly, because the population's table
        // may rank them by another figure.
        if (better_by(_sub->direction(), sol.fitness(), best, kImprovement) && sol.feasible()) {
            best = sol.fitness();
            better = &sol;
        }
    }
    if (better == nullptr || !_rules.put_part(*_plan, _points, *better))
        return false;
    // Updated only after put_part() succeeds, so a better sub-plan that did not fit does not raise
    // the bar for later generations.
    _best = best;
    return true;
}

} // namespace Varlo

#include "pro/Shared_Plan.hh"

#include "pro/Inter_Operator.hh"
#include "pro/Region_Orders.hh"
#include "req/Problem.hh"

namespace Varlo {

namespace {

// Each round of orders cuts from another angle, so that routes at the border
// of two parts fall inside one the next time (the golden angle: no two
// rounds of a run cut alike).
const double kTurn = 2.399963229728653;

const std::vector<int> kNoPart;

} // namespace

Shared_Plan::Shared_Plan(const Problem& pbm, const Plan_Sharing& settings, int nb_proc)
    : _rules(make_region_rules()), _plan(pbm), _fitness(0.0), _nb_proc(nb_proc),
      _period(settings.period()), _least(settings.least()), _orders_sent(0) {}

Shared_Plan::~Shared_Plan() {}

void Shared_Plan::begin_trial() {
    _parts.clear();
    _previous.clear();
    _orders_sent = 0;
}

bool Shared_Plan::due() const {
    if (_orders_sent == 0)
        return true;
    return std::chrono::duration<double>(Clock::now() - _last_orders).count() >= _period;
}

void Shared_Plan::send_orders(const Solution& best, double fitness, Region_Orders& orders) {
    _plan = best;
    _fitness = fitness;
    const int islands = _nb_proc - 1;
    _previous.swap(_parts);
    _parts = _rules->cut(_plan, islands, _least, kTurn * _orders_sent);
    for (int island = 1; island <= islands; island++)
        orders.send(island, _plan, part_of(island));
    _orders_sent++;
    _last_orders = Clock::now();
}

namespace {

const std::vector<int>& part_in(const std::vector<std::vector<int>>& parts, int island) {
    if (parts.empty() || island < 1)
        return kNoPart;
    return parts[static_cast<std::size_t>(island - 1) % parts.size()];
}

} // namespace

const std::vector<int>& Shared_Plan::part_of(int island) const { return part_in(_parts, island); }

bool Shared_Plan::take(int island, const Solution& reported) {
    // A report can answer the orders before these: the island had not taken
    // the new ones yet. Its old part's routes are still its own alone in the
    // plan unless another merge has touched them, which merge() finds.
    for (const std::vector<int>* part : {&part_of(island), &part_in(_previous, island)}) {
        double gain = 0.0;
        if (!part->empty() && _rules->merge(_plan, reported, *part, gain)) {
            _fitness += gain;
            return true;
        }
    }
    return false;
}

} // namespace Varlo

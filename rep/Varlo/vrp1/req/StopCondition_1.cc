#include "req/StopCondition_1.hh"

#include "req/Problem.hh"
#include "req/Route_Cost.hh"

namespace Varlo {

namespace {
// Published best known costs are rounded to two decimals.
const double rounding = 0.005;
} // namespace

// The trial's best is a fitness, the instance's best known cost a travel
// distance without service times: turn the fitness back into that distance
// before comparing. Reaching or beating the known cost ends the trial; exact
// equality with a rounded published figure would almost never hold.
bool StopCondition_1::EvaluateCondition(const Problem& pbm, const Trial_Figures& trial) {
    const double cost = kFitnessBase - trial.best_cost_trial;
    // Every route slot is closed, so the cost holds one service time per
    // customer and one per route.
    const double services = static_cast<double>(pbm.nCustomers() + pbm.route_slots()) *
                            static_cast<double>(pbm.service_time());
    return cost - services <= pbm.best_cost() + rounding;
}

bool terminateQ(const Problem& pbm, const Trial_Figures& trial) {
    StopCondition_1 stop;
    return stop.EvaluateCondition(pbm, trial);
}

} // namespace Varlo

#ifndef VARLO_REQ_PENALTY_CONTROL_HH
#define VARLO_REQ_PENALTY_CONTROL_HH

#include "pro/Tuning.hh"
#include "req/Route_Cost.hh"

namespace Varlo {

class Problem;
struct Plan_Figures;

// Weights of the load and route-time excesses that follow how often a search
// ends feasible, after Vidal et al., "A hybrid genetic algorithm for
// multidepot and periodic vehicle routing problems", Operations Research 60
// (2012), and Vidal, "Hybrid genetic search for the CVRP: open-source
// implementation and SWAP* neighborhood", Computers & Operations Research 140
// (2022): after every `window` results (Penalty_Tuning), a weight whose
// share of results within its limit is below the target less 0.05 grows by
// 1.2, above the target plus 0.05 shrinks by 0.85, kept in [lowest,
// highest]. Load and time are counted and adjusted apart. A target of 0
// keeps the fixed weights.
class Penalty_Control {
public:
    Penalty_Control() = default;
    explicit Penalty_Control(double target, const Penalty_Tuning& tuning = Penalty_Tuning())
        : _target(target), _tuning(tuning) {}
    const Penalty_Tuning& tuning() const { return _tuning; }

    bool adaptive() const { return _target > 0.0; }
    double target() const { return _target; }

    // Weights taken from the instance: a unit of excess load costs the
    // largest distance over the largest demand, a unit of excess time one
    // unit of travel. Fixed weights stay as they are.
    void start(const Problem& pbm);
    // One search result; true when it moved a weight.
    bool record(const Plan_Figures& result);

    const Penalty_Weights& weights() const { return _weights; }
    // The weights of a search that must end feasible.
    Penalty_Weights stricter(double factor) const;

private:
    double _target = 0.0;
    Penalty_Tuning _tuning;
    Penalty_Weights _weights;
    int _results = 0;
    int _load_within = 0;
    int _time_within = 0;

    double adjusted(double weight, int within) const;
};

} // namespace Varlo

#endif

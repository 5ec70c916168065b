#ifndef VARLO_PRO_STOPCONDITION_HH
#define VARLO_PRO_STOPCONDITION_HH

#include "pro/Trial_Figures.hh"

namespace Varlo {

class Problem;
class Solver;
class SetUpParams;

// Whether a trial may end before its generation limit; the routing half
// supplies the concrete condition and terminateQ. The condition reads the
// trial's figures only.
class StopCondition {
public:
    virtual bool EvaluateCondition(const Problem& pbm, const Trial_Figures& trial) = 0;
    // The same on a solver's figures (defined with the solver).
    bool EvaluateCondition(const Problem& pbm, const Solver& solver, const SetUpParams& setup);

protected:
    ~StopCondition() = default;
};

} // namespace Varlo

#endif

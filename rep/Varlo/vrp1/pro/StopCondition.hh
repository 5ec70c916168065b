#ifndef VARLO_PRO_STOPCONDITION_HH
#define VARLO_PRO_STOPCONDITION_HH

namespace Varlo {

class Problem;
class Solver;
class SetUpParams;

// Whether a trial may end before its generation limit; the routing half
// supplies the concrete condition and terminateQ.
class StopCondition {
public:
    virtual bool EvaluateCondition(const Problem& pbm, const Solver& solver,
                                   const SetUpParams& setup) = 0;

protected:
    ~StopCondition() = default;
};

} // namespace Varlo

#endif

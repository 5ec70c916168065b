#ifndef VARLO_REQ_STOPCONDITION_1_HH
#define VARLO_REQ_STOPCONDITION_1_HH

#include "pro/StopCondition.hh"

namespace Varlo {

class Problem;

// The trial has reached the instance's best known cost (see the .cc for the
// comparison of a fitness with a travel distance).
class StopCondition_1 : public StopCondition {
public:
    StopCondition_1() {}
    virtual ~StopCondition_1() {}
    using StopCondition::EvaluateCondition;
    bool EvaluateCondition(const Problem& pbm, const Trial_Figures& trial) override;
};

bool terminateQ(const Problem& pbm, const Trial_Figures& trial);

} // namespace Varlo

#endif

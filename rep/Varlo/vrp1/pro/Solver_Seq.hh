#ifndef VARLO_PRO_SOLVER_SEQ_HH
#define VARLO_PRO_SOLVER_SEQ_HH

#include "pro/Solver.hh"

namespace Varlo {

// All trials of a run in one process, without message passing.
class Solver_Seq : public Solver {
public:
    Solver_Seq(const Problem& pbm, const SetUpParams& setup);
    ~Solver_Seq() override;

    using Solver::StartUp;
    void StartUp(const Population& pop) override;
    void DoStep() override;
};

} // namespace Varlo

#endif

#ifndef VARLO_PRO_SOLVER_SEQ_HH
#define VARLO_PRO_SOLVER_SEQ_HH

#include "pro/Solver.hh"

namespace Varlo {

// All trials of a run in one process, without message passing.
class Solver_Seq : public Solver {
public:
    Solver_Seq(const Problem& pbm, const SetUpParams& setup);
    ~Solver_Seq() override;

    void run() override;
    void run(uint32 nb_generations) override;
    void run(const Population& pop, uint32 nb_generations) override;
    void StartUp() override;
    void StartUp(const Population& pop) override;
    void DoStep() override;

private:
    // The generations of a trial after StartUp, the same for both run overloads.
    void play_trial(uint32 nb_generations);
};

} // namespace Varlo

#endif

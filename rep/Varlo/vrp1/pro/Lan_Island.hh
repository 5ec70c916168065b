#ifndef VARLO_PRO_LAN_ISLAND_HH
#define VARLO_PRO_LAN_ISLAND_HH

#include "pro/Generation.hh"
#include "pro/Lan_Role.hh"

namespace Varlo {

class Island_Link;
class Solver_Lan;

// An island of the distributed solver: it evolves its population, watches
// for the coordinator's stop order, exchanges migrants through the link's
// channel and reports its state to process 0 every refresh_global_state
// generations and once more, as its final report, at the end of its trial.
// It works on its solver's population and figures and on the link; it
// receives nothing but migrants and stop orders.
class Lan_Island : public Lan_Role, private Generation_Exchange {
public:
    Lan_Island(Solver_Lan& solver, Island_Link& link);

    void start_trial(const Population& pop) override;
    void play_trial(uint32 nb_generations) override;
    void finish_trial() override;
    void clear_trial() override;

    // One generation (the solver's DoStep).
    void step();
    // One state report to process 0, `pid` as its first field.
    void send_report(int pid);

private:
    void exchange(uint32 generation) override;
    void report() override;

    Solver_Lan& _solver;
    Island_Link& _link;
};

} // namespace Varlo

#endif

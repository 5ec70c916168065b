#ifndef VARLO_PRO_LAN_COORDINATOR_HH
#define VARLO_PRO_LAN_COORDINATOR_HH

#include <memory>

#include "pro/Lan_Role.hh"

namespace Varlo {

class Island_Link;
class Shared_Plan;
class Solver_Lan;

// Process 0 of the distributed solver: it evolves nothing. It receives the
// islands' state reports in arrival order, folds each into the group's trial
// and run figures, sends every island the stop order once the group's trial
// best reaches the best known value (or the control cuts the trial short),
// and closes the trial after the last final report. It works on its
// solver's figures and receive fields and on the link; it sends nothing but
// stop orders and, when islands share one plan, their region orders.
class Lan_Coordinator : public Lan_Role {
public:
    Lan_Coordinator(Solver_Lan& solver, Island_Link& link);
    ~Lan_Coordinator() override;

    void start_trial(const Population& pop) override;
    void play_trial(uint32 nb_generations) override;
    void finish_trial() override;
    void clear_trial() override;

    // Waits for one state report, stores it in the receive fields and
    // returns its first field.
    int receive_report();
    // The collection loop of one trial and its closing figures.
    void collect_trial();

private:
    // The stop order to every island; the trial is in its final phase.
    void send_stop_orders();
    // With a control: the group's feasible best takes in the sender's, and
    // a trial the control cuts short is stopped on every island at once.
    void follow_control();
    // With plan sharing: the reporter's part into the shared plan, which the
    // group's feasible best takes when better; new orders when they are due.
    void share_plan();
    // The generation of the trial's best: the islands' mean (Solver_Lan::acum_evaluations).
    void close_trial_figures();

    Solver_Lan& _solver;
    Island_Link& _link;
    std::unique_ptr<Shared_Plan> _shared; // with plan sharing under a control
};

} // namespace Varlo

#endif

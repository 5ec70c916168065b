#ifndef VARLO_PRO_SOLVER_LAN_HH
#define VARLO_PRO_SOLVER_LAN_HH

#include <memory>

#include "Quorra/netstream.hh"
#include "pro/Solver.hh"

namespace Varlo {

class Island_Link;
class Lan_Coordinator;
class Lan_Island;
class Lan_Role;

// The distributed solver: process 0 coordinates (collects state reports,
// keeps the group's figures, sends stop orders); every other process is an
// island that evolves a population and exchanges migrants on a ring. The two
// roles live in Lan_Coordinator and Lan_Island, one of them chosen when the
// solver is built; this class runs the steps every process shares (the
// trial's barriers and first steps, the end-of-trial clean-up) and holds the
// fields both roles work on.
class Solver_Lan : public Solver {
protected:
    NetStream _netstream;
    int mypid;
    // Coordinator: the figures of the last report received, apart from this
    // process's own state variables of the same meaning.
    struct Received_Report {
        unsigned int current_trial;
        unsigned int current_iteration;
        double best_cost_trial;
        Solution best_solution_trial;
        double worst_cost_trial;
        microseconds time_best_found_in_trial;
        unsigned int iteration_best_found_in_trial;
    } _received;
    bool final_phase;
    int acum_evaluations;
    // Coordinator, with a control: the sender of the last report and its feasible best.
    int _reporter;
    Feasible_Best _reported_feasible;
    Solution _reported_solution;

    void play_trial(uint32 nb_generations) override;
    bool stop_ordered() const override { return final_phase; }
    long clock_seed() const override;

private:
    friend class Lan_Coordinator;
    friend class Lan_Island;

    // Non-blocking sends and the end-of-trial hand-over, beside _netstream.
    std::unique_ptr<Island_Link> _link;
    std::unique_ptr<Lan_Coordinator> _coordinator; // process 0 only
    std::unique_ptr<Lan_Island> _island;           // the other processes only
    Lan_Role* _role;                               // the one of the two

    // The role's work; the process aborts when it has the other role.
    Lan_Island& island();
    Lan_Coordinator& coordinator();
    // A barrier of the trial, once this process's output has left.
    void trial_barrier();

public:
    Solver_Lan(const Problem& pbm, const SetUpParams& setup, int argc, char** argv);
    ~Solver_Lan() override;

    int pid() const override;
    NetStream& netstream();

    using Solver::StartUp;
    void StartUp(const Population& pop) override;
    void DoStep() override;

    // Collective, once after run(): every process learns whether process 0
    // completed the run's output (`ok` of the others is not used), so that a
    // failed results file ends every process with a failure status, after
    // all output has left and without an abort that could lose it.
    bool share_outcome(bool ok);

    void send_local_state_to(int _mypid);
    int receive_local_state();
    void check_for_refresh_global_state();
    void reset();
};

// The same solver under its second name.
class Solver_Wan : public Solver_Lan {
public:
    Solver_Wan(const Problem& pbm, const SetUpParams& setup, int argc, char** argv)
        : Solver_Lan(pbm, setup, argc, argv) {}
    ~Solver_Wan() override {}
};

} // namespace Varlo

#endif

#ifndef VARLO_PRO_RUN_CONTROL_HH
#define VARLO_PRO_RUN_CONTROL_HH

#include "Quorra/Quorra.hh"
#include "Varlostructures.hh"

namespace Varlo {

class Feasible_Best;
class Solver;

// Why a trial ended: the first rule that ended it, as the process deciding
// for the trial saw it. `running` while none has (or for a trial that ran to
// its generation count, which the control does not watch).
enum class Trial_End { running, generations, time_limit, stagnation, best_known, signal };

// The name the output files give a reason: "generations", "time_limit", ...
const char* trial_end_name(Trial_End end);

// What a driver watches while a trial runs.
class Run_Observer {
public:
    virtual ~Run_Observer() = default;
    // The solver's figures have just taken in those of `island` after its
    // generation `generation`: after every generation of a sequential solver
    // (island 0), after every state report on a coordinator.
    virtual void reported(const Solver& solver, int island, uint32 generation) = 0;
};

// What a driver adds to the configuration of a run: a wall-clock limit per
// trial, a feasible plan good enough to end a trial, an observer, and a stop
// request that a signal handler may make. A solver with a control also keeps
// its best feasible plans and, when distributed, carries them in its reports,
// so every process of a run must be given one alike. The solvers test the
// control once per generation.
class Run_Control {
public:
    Run_Control();

    // Async-signal-safe. The first signal is kept; the current trial of
    // every process that sees it ends at its next generation.
    static void request_stop(int signal);
    // The signal of the stop request, 0 while none was made.
    static int stop_signal();
    static bool stop_requested() { return stop_signal() != 0; }
    // Forgets the request (for tests).
    static void clear_stop();

    // Seconds of wall clock per trial; 0 means no limit.
    void time_limit(double seconds) { _time_limit = seconds; }
    double time_limit() const { return _time_limit; }

    // A trial ends once it holds a feasible plan whose fitness reaches
    // `fitness` in the problem's direction.
    void feasible_target(double fitness);
    bool has_feasible_target() const { return _has_target; }
    double feasible_target() const { return _target; }

    // A trial ends once `generations` generations have passed since its
    // feasible best last improved (since its start while it has none);
    // 0 means never. Give it only to the process that decides for the
    // trial: the only one, or the coordinator, which stops every island.
    void stagnation(uint32 generations) { _stagnation = generations; }
    uint32 stagnation() const { return _stagnation; }

    void observer(Run_Observer* observer) { _observer = observer; }
    Run_Observer* observer() const { return _observer; }

    // Why a trial that has run `trial_time` and holds `best` must end now;
    // `running` when it goes on.
    Trial_End end_reason(microseconds trial_time, const Feasible_Best& best, Direction d) const;
    // The same after generation `generation` of the trial (the latest one
    // reported, on a coordinator).
    Trial_End end_reason(microseconds trial_time, const Feasible_Best& best, uint32 generation,
                         Direction d) const;
    bool trial_must_end(microseconds trial_time, const Feasible_Best& best, Direction d) const {
        return end_reason(trial_time, best, d) != Trial_End::running;
    }
    bool trial_must_end(microseconds trial_time, const Feasible_Best& best, uint32 generation,
                        Direction d) const {
        return end_reason(trial_time, best, generation, d) != Trial_End::running;
    }

    // What a solver acted on: the first reason of the trial is kept. A
    // solver forgets it when its next trial starts.
    void note_end(Trial_End end) {
        if (_ended == Trial_End::running)
            _ended = end;
    }
    Trial_End ended() const { return _ended; }
    void forget_end() { _ended = Trial_End::running; }

private:
    double _time_limit;
    bool _has_target;
    double _target;
    uint32 _stagnation;
    Run_Observer* _observer;
    Trial_End _ended;
};

} // namespace Varlo

#endif

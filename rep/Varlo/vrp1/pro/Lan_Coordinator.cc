/*
 * Runs process 0's side of a trial. A loop takes one report at a time into the solver's receive
 * fields, passes it through the solver's history and statistics, and ends after one final report
 * per island. Under a control each report also feeds the group's feasible best and the shared
 * plan, which can lead to stop orders or new region orders. final_phase records that the stop
 * orders have gone out: both places that send them test it first, and finish_trial hands it on to
 * the link.
 */
#include "pro/Lan_Coordinator.hh"

#include "Quorra/backoff.hh"
#include "pro/Direction.hh"
#include "pro/Island_Link.hh"
#include "pro/Run_Control.hh"
#include "pro/SetUpParams.hh"
#include "pro/Shared_Plan.hh"
#include "pro/Solver_Lan.hh"
#include "pro/State_Report.hh"
#include "req/Problem.hh"
#include "req/Solution.hh"

namespace Varlo {

Lan_Coordinator::Lan_Coordinator(Solver_Lan& solver, Island_Link& link)
    : _solver(solver), _link(link) {}

Lan_Coordinator::~Lan_Coordinator() {}

void Lan_Coordinator::start_trial(const Population&) {
    Solver_Lan& s = _solver;
    const Plan_Sharing* sharing = s.params.plan_sharing();
    // The shared plan is built at the first trial that has both plan sharing and a control, then
    // kept; later trials just reset it. While it is null, share_plan does nothing.
    if (_shared == nullptr && sharing != nullptr && s._control != nullptr)
        _shared.reset(new Shared_Plan(s.problem, *sharing, s._netstream.pnumber()));
    if (_shared != nullptr)
        _shared->begin_trial();
}

void Lan_Coordinator::play_trial(uint32) { _solver.check_for_refresh_global_state(); }

void Lan_Coordinator::finish_trial() { _link.finish_coordinator_trial(_solver.final_phase); }

void Lan_Coordinator::clear_trial() {}

int Lan_Coordinator::receive_report() {
    Solver_Lan& s = _solver;
    int received_pid = 0;
    int source = any_source;
    s._netstream << get_source(&source);
    // The stream's wait(packed), through the pool, which keeps the stop orders moving.
    _link.pool().await_message(source, packed, Backoff::idle());
    s._netstream << pack_begin;
    // The report is tied to the variables listed here, so unpacking fills received_pid and the
    // solver's figures directly. Their order must match the one in which Lan_Island::send_report
    // packs them.
    State_Report report{received_pid,
                        s._received.current_trial,
                        s._received.current_iteration,
                        s._received.best_cost_trial,
                        s._received.best_solution_trial,
                        s._received.iteration_best_found_in_trial,
                        s._received.time_best_found_in_trial,
                        s._received.worst_cost_trial,
                        s.best_cost,
                        s.best_solution,
                        s.worst_cost,
                        s.average_cost,
                        s.standard_deviation};
    unpack_fields(s._netstream, report);
    // The island adds this second section when it has a control itself, so both sides must agree
    // on having one or the unpacking gets out of step.
    if (s._control != nullptr) {
        int signal = 0, found = 0;
        double fitness = 0.0;
        unsigned int generation = 0;
        microseconds time = 0.0f;
        Feasible_Report feasible{s._reporter,          signal,     found, fitness,
                                 s._reported_solution, generation, time};
        unpack_fields(s._netstream, feasible);
        // An island that alone received a signal stops the whole group.
        if (signal != 0)
            Run_Control::request_stop(signal);
        // Cleared before the test, because otherwise a report without a feasible plan would leave
        // the previous sender's plan here for follow_control to offer again under the wrong
        // report.
        s._reported_feasible.clear();
        if (found)
            s._reported_feasible.set(s._reported_solution, fitness, s._received.current_trial,
                                     generation, time, s._reporter);
    }
    s._netstream << pack_end;
    return received_pid;
}

void Lan_Coordinator::send_stop_orders() {
    Solver_Lan& s = _solver;
    const Solution stop_order(s.problem);
    // Targets start at 1 because process 0 has no island.
    for (int i = 1; i < s._netstream.pnumber(); i++) {
        s._netstream << set_target(i);
        _link.stops().send(stop_order, i);
    }
    s.final_phase = true;
}

void Lan_Coordinator::follow_control() {
    Solver_Lan& s = _solver;
    const Direction d = s.problem.direction();
    if (s._feasible_trial.offer(s._reported_feasible, d))
        s._feasible_global.offer(s._feasible_trial, d);
    // Merging comes before the stop test, so _feasible_trial already holds a better merged plan
    // when cut_short is asked, and final_phase is not yet set by this report's own stop.
    share_plan();
    if (!s.final_phase && s.cut_short())
        send_stop_orders();
}

void Lan_Coordinator::share_plan() {
    if (_shared == nullptr)
        return;
    Solver_Lan& s = _solver;
    const Direction d = s.problem.direction();
    const Feasible_Best& reported = s._reported_feasible;
    // The merged plan differs from what the island sent, so it is offered as a second candidate.
    // It carries the trial, generation, time and reporter of the report whose routes went into it.
    if (reported.found() && _shared->take(s._reporter, reported.solution())) {
        Feasible_Best merged(s.problem);
        merged.set(_shared->plan(), _shared->fitness(), reported.trial(), reported.generation(),
                   reported.time(), s._reporter);
        if (s._feasible_trial.offer(merged, d))
            s._feasible_global.offer(s._feasible_trial, d);
    }
    // Orders need a feasible plan to cut into parts, so none go out before the group has one, and
    // none once the stop orders are sent.
    if (!s.final_phase && s._feasible_trial.found() && _shared->due())
        _shared->send_orders(s._feasible_trial.solution(), s._feasible_trial.fitness(),
                             _link.region_orders());
}

void Lan_Coordinator::collect_trial() {
    Solver_Lan& s = _solver;
    unsigned int nb_finalized_processes = 0;
    const int nb_proc = s._netstream.pnumber();
    s._netstream << set_source(any_source);

    while (!s._end_trial) {
        const int received_pid = s.receive_local_state();

        s.current_trial(s._received.current_trial);
        // KeepHistory records the generation at which the sender found its best.
        s.current_iteration(s._received.iteration_best_found_in_trial);
        s.KeepHistory(s._received.best_solution_trial, s._received.best_cost_trial,
                      s._received.worst_cost_trial, s._received.time_best_found_in_trial);

        // A first field of -1 marks an island's final report; its other reports carry its process
        // id there.
        if (received_pid == -1) {
            if (!s.final_phase && s.best_known_reached()) {
                // Islands that finished before the best known value was reached count with their
                // full number of generations. With 4 islands and 1000 steps, if two have finished
                // and the third's final report reaches it at generation 400, the sum becomes 2 *
                // 1000 and then 2400 below.
                s.acum_evaluations = nb_finalized_processes * s.params.nb_evolution_steps();
                send_stop_orders();
            }
            nb_finalized_processes++;
            s.acum_evaluations += s._received.iteration_best_found_in_trial;
        }
        if (nb_finalized_processes == static_cast<unsigned int>(nb_proc - 1))
            s._end_trial = true;

        // KeepHistory needed the generation of the sender's best; the state, statistics and
        // progress below describe the generation the sender has reached.
        s.current_iteration(s._received.current_iteration);
        // After the sender's generation is back: the control's stagnation counts from it.
        if (s._control != nullptr)
            follow_control();

        s.measure_trial_time();

        s.RefreshState();
        s.RefreshCfgState();

        s._stat.update(s);
        s.report_progress(s._reporter, s._received.current_iteration);

        if (s.display_state())
            s.show_state();
    }
    close_trial_figures();
}

void Lan_Coordinator::close_trial_figures() {
    Solver_Lan& s = _solver;
    // Divides by the number of islands, one less than the processes. If the fourth island of the
    // example in collect_trial adds 600, the sum is 3000 and the mean 750.
    s.iteration_best_found_in_trial(s.acum_evaluations / (s._netstream.pnumber() - 1));

    const Direction d = s.problem.direction();
    const double b = s.best_cost_trial();
    // On equal cost the trial still counts as the run's best if its best was not found later:
    // times 12 and 12 pass, while 13 in the trial against 12 in the run does not. The tie needs a
    // known direction.
    const bool betterG =
        better(d, b, s.global_best_cost()) || (known_direction(d) && s.global_best_cost() == b &&
                                               s.time_best_found() >= s.time_best_found_trial());
    if (betterG)
        s.iteration_best_found(s.iteration_best_found_in_trial());

    // Refreshed once more after the loop, because the mean generation has just replaced the value
    // the last report left.
    s.RefreshState();
    s.RefreshCfgState();
    s._stat.update(s);
    s.record_user_statistics();

    if (s.display_state())
        s.show_state();
}

} // namespace Varlo

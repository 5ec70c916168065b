/*
 * Runs an island's side of a trial: start_trial sets up the population and sends a first report,
 * play_trial evolves and sends the final one. Each step hands this object to the solver's
 * generation, which calls back for orders and migrants, for evolution inside a part, and for
 * reports. Every report records which feasible plan it carried, and that record decides both
 * whether a plan is news and whether a region order must wait for a report first.
 */
#include "pro/Lan_Island.hh"

#include "pro/Inter_Operator.hh"
#include "pro/Island_Link.hh"
#include "pro/Operator_Pool.hh"
#include "pro/Region_Rules.hh"
#include "pro/Region_Search.hh"
#include "pro/Run_Control.hh"
#include "pro/SetUpParams.hh"
#include "pro/Solver_Lan.hh"
#include "pro/State_Report.hh"
#include "req/Intra_Operator.hh"
#include "req/Problem.hh"
#include "req/Solution.hh"

namespace Varlo {

Lan_Island::Lan_Island(Solver_Lan& solver, Island_Link& link) : _solver(solver), _link(link) {}

Lan_Island::~Lan_Island() {}

void Lan_Island::start_trial(const Population& pop) {
    Solver_Lan& s = _solver;
    const Plan_Sharing* sharing = s.params.plan_sharing();
    // Created once and kept for later trials. A null _order turns region orders off, and a
    // non-null _region_search means that parts are searched by their own population instead of by
    // focused operators.
    if (_order == nullptr && sharing != nullptr && s._control != nullptr) {
        _order.reset(new Solution(s.problem));
        if (sharing->search() == Plan_Sharing::region_population) {
            _rules.reset(make_region_rules());
            _region_search.reset(new Region_Search(*_rules));
        }
    }
    // A part taken in the previous trial must not restrict the search of the new population.
    unfocus();
    s.begin_population(pop);
    s.send_local_state_to(s.mypid);
    // The first report carries the first feasible plans to process 0. A large
    // one moves on only while this process calls MPI, and at ten thousand
    // customers the first generation makes no call for many seconds.
    _link.pool().complete();
    s._stat.update(s);
    s.record_user_statistics();
}

void Lan_Island::play_trial(uint32 nb_generations) {
    _solver.play_generations(nb_generations);
    // The -1 marks the final report, which process 0 counts to know when the trial is over.
    _solver.send_local_state_to(-1);
}

void Lan_Island::finish_trial() { _link.finish_island_trial(); }

void Lan_Island::clear_trial() {
    unfocus();
    _link.handover().discard_waiting();
}

// Returns false when no part is being searched. Otherwise it returns true even if the step gave no
// plan to adopt, and the population then stays as it is.
bool Lan_Island::evolve() {
    if (_region_search == nullptr || !_region_search->active())
        return false;
    if (_region_search->step())
        _solver.current_population.adopt(_region_search->plan());
    return true;
}

// Undoes both ways in which take_region_order can bind the island to a part, and may be called
// when neither is in force.
void Lan_Island::unfocus() {
    if (_region_search != nullptr)
        _region_search->end();
    Rlist<Intra_Operator>& ops = _solver.params.pool().intra_operators();
    for (int i = 0; i < ops.size(); i++)
        ops[i].unfocus();
}

void Lan_Island::take_region_order() {
    if (_order == nullptr || !_link.region_orders().take(*_order, _part))
        return;
    Solver_Lan& s = _solver;
    // What the island found since its last report would be lost with its parents.
    if (s._control != nullptr && unreported())
        report();
    s.current_population.adopt(*_order);
    if (_region_search != nullptr) {
        // The two ways of searching a part exclude each other: with a region search the intra
        // operators are left unfocused.
        _region_search->begin(*_order, _part);
        return;
    }
    Rlist<Intra_Operator>& ops = s.params.pool().intra_operators();
    for (int i = 0; i < ops.size(); i++)
        ops[i].focus(*_order, _part);
}

void Lan_Island::step() { _solver.generation(this); }

void Lan_Island::exchange(uint32 generation) {
    Solver_Lan& s = _solver;
    // Only process 0 sends packets to an island, and only stop orders (region
    // orders travel on the hand-over's communicator).
    s._netstream << set_source(0);
    if (_link.stops().take())
        s.final_phase = true;

    // Comes before the interchange, so migrants meet the parents of the new order and are not
    // wiped out by its adoption.
    take_region_order();
    s.current_population.interchange(generation, _link.channel());
    // A synchronous exchange may have given up on a stop order that came meanwhile.
    if (_link.stops().stopped())
        s.final_phase = true;
}

void Lan_Island::report() { _solver.send_local_state_to(_solver.mypid); }

void Lan_Island::between_reports() {
    if (!has_news())
        return;
    report();
    // A plan of thousands of customers moves on only while this process
    // calls MPI, which a long generation may not do for seconds.
    _link.pool().complete();
}

// Without a control the reports carry no feasible plan, so there is no news. A better plan found
// 0.2 seconds after the last report waits, and goes out at the first call made 0.5 seconds or more
// after that report, whatever caused that report.
bool Lan_Island::has_news() const {
    const Solver_Lan& s = _solver;
    if (s._control == nullptr || !unreported())
        return false;
    return std::chrono::duration<double>(Clock::now() - _last_report).count() >= kNewsInterval;
}

bool Lan_Island::unreported() const {
    const Feasible_Best& best = _solver._feasible_trial;
    // An exact comparison works because _reported_fitness is a copy of the same value. A different
    // plan of equal fitness therefore does not count as a change. The report sent in start_trial
    // renews the record, so nothing of the previous trial remains in it.
    return best.found() && !(_reported_found && best.fitness() == _reported_fitness);
}

void Lan_Island::send_report(int pid) {
    Solver_Lan& s = _solver;
    // Noted for every report, including the regular and final ones, so each of them restarts the
    // news interval. The plan noted here is the one packed below.
    _last_report = Clock::now();
    _reported_found = s._feasible_trial.found();
    _reported_fitness = s._feasible_trial.fitness();
    s._netstream << set_target(0);
    const Solution trial_best = s.best_solution_trial();
    const Solution current_best = s.current_best_solution();
    unsigned int trial = s.current_trial();
    unsigned int generation = static_cast<unsigned int>(s.current_iteration());
    double best_cost_trial = s.best_cost_trial();
    unsigned int iteration_best = s.iteration_best_found_in_trial();
    microseconds time_best = s.time_best_found_trial();
    double worst_cost_trial = s.worst_cost_trial();
    double current_best_cost = s.current_best_cost();
    double current_worst_cost = s.current_worst_cost();
    double current_average_cost = s.current_average_cost();
    double current_deviation = s.current_standard_deviation();
    // Keeps the field order of the State_Report in receive_report: current_best_cost, for
    // instance, arrives in the solver's best_cost on process 0.
    Outgoing_State_Report report{pid,
                                 trial,
                                 generation,
                                 best_cost_trial,
                                 trial_best,
                                 iteration_best,
                                 time_best,
                                 worst_cost_trial,
                                 current_best_cost,
                                 current_best,
                                 current_worst_cost,
                                 current_average_cost,
                                 current_deviation};

    Packet_Writer& packets = _link.packets();
    packets.begin();
    pack_fields(packets, report);
    // Goes into the same packet as the state. It is packed even when found is 0, because process 0
    // unpacks all its fields whenever it has a control.
    if (s._control != nullptr) {
        const Feasible_Best& best = s._feasible_trial;
        int reporter = s.mypid;
        // A signal that reached this island alone travels with its next report, and process 0 then
        // requests the stop for the group.
        int signal = Run_Control::stop_signal();
        int found = best.found() ? 1 : 0;
        double fitness = best.fitness();
        unsigned int best_generation = static_cast<unsigned int>(best.generation());
        microseconds time = best.time();
        Outgoing_Feasible_Report feasible{reporter,        signal,          found, fitness,
                                          best.solution(), best_generation, time};
        pack_fields(packets, feasible);
    }
    // Callers that cannot rely on later MPI calls to move a large packet along follow this with
    // the pool's complete().
    packets.send(0);
}

} // namespace Varlo

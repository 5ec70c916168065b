#include "pro/Solver_Lan.hh"

#include <mpi.h>

#include <cstdlib>
#include <ctime>
#include <iostream>

#include "Quorra/Messages.hh"
#include "Quorra/fatal.hh"
#include "Quorra/memory.hh"
#include "Quorra/output.hh"
#include "pro/Island_Link.hh"
#include "pro/Run_Control.hh"
#include "req/Problem.hh"
#include "req/Solution.hh"
#include "req/StopCondition_1.hh"

namespace Varlo {

namespace {

// Populations beyond reach are refused on every process alike, and each
// process says so before any of them ends: the launcher ends the others as
// soon as one has gone, and one that was slower to get here would be ended
// before its message. Without the message passing running, the
// population's own check refuses alone.
const Problem& populations_checked_together(const Problem& pbm, const SetUpParams& setup) {
    int started = 0, ended = 0;
    MPI_Initialized(&started);
    MPI_Finalized(&ended);
    if (!started || ended)
        return pbm;
    int fits = Population::fits_in_memory(pbm, setup) ? 1 : 0, everywhere = 0;
    MPI_Allreduce(&fits, &everywhere, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    if (everywhere)
        return pbm;
    print_message(7);
    std::cout.flush();
    MPI_Barrier(MPI_COMM_WORLD);
    NetStream::finalize();
    std::exit(-1);
}

} // namespace

Solver_Lan::Solver_Lan(const Problem& pbm, const SetUpParams& setup, int argc, char** argv)
    : Solver(populations_checked_together(pbm, setup), setup), _netstream(), mypid(0), _current_trial(0), _current_iteration(0),
      _best_cost_trial(-pbm.direction() * infinity()), _best_solution_trial(pbm),
      _worst_cost_trial(pbm.direction() * infinity()), _time_best_found_in_trial(0.0f),
      _iteration_best_found_in_trial(0), final_phase(false), acum_evaluations(0), _reporter(0),
      _reported_feasible(pbm), _reported_solution(pbm) {
    NetStream::init(argc, argv);
    mypid = _netstream.my_pid();
    // Processes started in the same second still draw different numbers.
    const long seed = static_cast<long>(time(nullptr)) + mypid + 1;
    srand48(seed);
    srand(static_cast<unsigned int>(seed));
    _link.reset(new Island_Link(_netstream));
}

Solver_Lan::~Solver_Lan() {
    _link->align_shutdown();
    // The link's communicator must go before the message passing ends.
    _link.reset();
    NetStream::finalize();
}

int Solver_Lan::pid() const { return mypid; }

NetStream& Solver_Lan::netstream() { return _netstream; }

void Solver_Lan::run() {
    while (current_trial() < params.independent_runs())
        run(params.nb_evolution_steps());
}

void Solver_Lan::run(uint32 nb_generations) {
    StartUp();
    play_trial(nb_generations);
}

void Solver_Lan::run(const Population& pop, uint32 nb_generations) {
    StartUp(pop);
    play_trial(nb_generations);
}

void Solver_Lan::play_trial(uint32 nb_generations) {
    if (mypid != 0) {
        while (!final_phase && current_iteration() < nb_generations &&
               !terminateQ(problem, *this, params) && !cut_short())
            DoStep();
        send_local_state_to(-1);
    } else {
        check_for_refresh_global_state();
    }
    finish_trial();
    trial_barrier();
    reset();
}

void Solver_Lan::finish_trial() {
    if (mypid == 0)
        _link->finish_coordinator_trial(final_phase);
    else
        _link->finish_island_trial();
}

// Every process builds the population, process 0 too, so that all draw the
// same way; a run that cannot start is a fatal error on all of them alike.
void Solver_Lan::StartUp() {
    params.check_runnable();
    Population pop(problem, params);
    pop.initialize();
    StartUp(pop);
}

void Solver_Lan::StartUp(const Population& pop) {
    params.check_runnable();
    // A coordinator alone would wait for reports that never come.
    FATAL_CHECK("Varlo.pro", _netstream.pnumber()>=2);
    trial_barrier();
    _link->begin_trial();

    final_phase = false;
    acum_evaluations = 0;

    start_trial = _used_time();
    start_global = total_time_spent;

    _end_trial = false;

    current_trial(current_trial() + 1);
    current_iteration(0);

    time_spent_in_trial = 0.0f;

    best_cost_trial(-problem.direction() * infinity());
    worst_cost_trial(-1 * best_cost_trial());
    best_solution_trial(Solution(problem));
    iteration_best_found_in_trial(0);
    time_best_found_trial(0.0f);
    time_spent_trial(0.0f);
    _feasible_trial.clear();

    if (mypid == 0)
        return;

    current_population = pop;
    current_population.evaluate_parents();

    take_population_figures();

    RefreshState();
    RefreshCfgState();
    note_feasible_parents();

    send_local_state_to(mypid);

    _stat.update(*this);
    _userstat.update(*this);
}

void Solver_Lan::DoStep() {
    current_iteration(current_iteration() + 1);

    current_population.evolution();

    // Only process 0 sends packets to an island, and only stop orders.
    _netstream << set_source(0);
    if (_link->take_stop_order())
        final_phase = true;

    current_population.interchange(current_iteration(), _netstream);
    // A synchronous exchange may have given up on a stop order that came meanwhile.
    if (_link->stopped())
        final_phase = true;

    take_population_figures();

    measure_trial_time();

    RefreshState();
    RefreshCfgState();
    note_feasible_parents();

    // StartUp has made sure the divisor is at least 1.
    if (current_iteration() % params.refresh_global_state() == 0) {
        send_local_state_to(mypid);
        UpdateFromCfgState();
    }

    _stat.update(*this);
    _userstat.update(*this);
}

bool Solver_Lan::share_outcome(bool ok) { return _link->share_outcome(ok); }

// Packed by the link rather than in a section of the stream: a section opened
// to write would fetch a waiting stop order into the stream's buffer, where
// the stop check could not see it.
void Solver_Lan::send_local_state_to(int _mypid) {
    _netstream << set_target(0);
    const Solution trial_best = best_solution_trial();
    const Solution current_best = current_best_solution();

    _link->begin_packet();
    _link->pack(_mypid);
    _link->pack(current_trial());
    _link->pack(static_cast<unsigned int>(current_iteration()));
    _link->pack(best_cost_trial());
    _link->pack(trial_best);
    _link->pack(iteration_best_found_in_trial());
    _link->pack(time_best_found_trial());
    _link->pack(worst_cost_trial());
    _link->pack(current_best_cost());
    _link->pack(current_best);
    _link->pack(current_worst_cost());
    _link->pack(current_average_cost());
    _link->pack(current_standard_deviation());
    if (_control != nullptr)
        pack_feasible();
    _link->send_packet(0);
}

// After the thirteen fields, only in runs with a control: the sender's own
// number (the first field is -1 in a final report), a stop request it has
// seen, and its feasible best.
void Solver_Lan::pack_feasible() {
    _link->pack(mypid);
    _link->pack(Run_Control::stop_signal());
    _link->pack(_feasible_trial.found() ? 1 : 0);
    _link->pack(_feasible_trial.fitness());
    _link->pack(_feasible_trial.solution());
    _link->pack(static_cast<unsigned int>(_feasible_trial.generation()));
    _link->pack(_feasible_trial.time());
}

void Solver_Lan::unpack_feasible() {
    int signal = 0, found = 0;
    double fitness = 0.0;
    unsigned int generation = 0;
    microseconds time = 0.0f;
    _netstream >> _reporter >> signal >> found >> fitness >> _reported_solution >> generation >>
        time;
    // An island that alone received a signal stops the whole group.
    if (signal != 0)
        Run_Control::request_stop(signal);
    _reported_feasible.clear();
    if (found)
        _reported_feasible.set(_reported_solution, fitness, _current_trial, generation, time,
                               _reporter);
}

void Solver_Lan::send_stop_orders() {
    const Solution stop_order(problem);
    for (int i = 1; i < _netstream.pnumber(); i++) {
        _netstream << set_target(i);
        _link->send_stop_order(stop_order, i);
    }
    final_phase = true;
}

// With a control, the group's feasible best takes in the sender's, and a
// trial the control cuts short is stopped on every island at once.
void Solver_Lan::follow_control() {
    const Direction d = problem.direction();
    if (_feasible_trial.offer(_reported_feasible, d))
        _feasible_global.offer(_feasible_trial, d);
    if (!final_phase && cut_short())
        send_stop_orders();
}

int Solver_Lan::receive_local_state() {
    int received_pid = 0;
    int source = any_source;
    _netstream << get_source(&source);
    // The stream's wait(packed), through the link, which keeps the stop orders moving.
    _link->await_packet(source);
    _netstream << pack_begin;
    _netstream >> received_pid >> _current_trial >> _current_iteration >> _best_cost_trial >>
        _best_solution_trial >> _iteration_best_found_in_trial >> _time_best_found_in_trial >>
        _worst_cost_trial >> best_cost >> best_solution >> worst_cost >> average_cost >>
        standard_deviation;
    if (_control != nullptr)
        unpack_feasible();
    _netstream << pack_end;
    return received_pid;
}

void Solver_Lan::check_for_refresh_global_state() {
    unsigned int nb_finalized_processes = 0;
    const int nb_proc = _netstream.pnumber();
    _netstream << set_source(any_source);

    while (!_end_trial) {
        const int received_pid = receive_local_state();

        current_trial(_current_trial);
        // KeepHistory records the generation at which the sender found its best.
        current_iteration(_iteration_best_found_in_trial);
        KeepHistory(_best_solution_trial, _best_cost_trial, _worst_cost_trial,
                    _time_best_found_in_trial);

        if (received_pid == -1) {
            if (!final_phase && terminateQ(problem, *this, params)) {
                acum_evaluations = nb_finalized_processes * params.nb_evolution_steps();
                send_stop_orders();
            }
            nb_finalized_processes++;
            acum_evaluations += _iteration_best_found_in_trial;
        }
        if (_control != nullptr)
            follow_control();

        if (nb_finalized_processes == static_cast<unsigned int>(nb_proc - 1))
            _end_trial = true;

        current_iteration(_current_iteration);

        measure_trial_time();

        RefreshState();
        RefreshCfgState();

        _stat.update(*this);
        report_progress(_reporter, _current_iteration);

        if (display_state())
            show_state();
    }

    iteration_best_found_in_trial(acum_evaluations / (_netstream.pnumber() - 1));

    const double b = best_cost_trial();
    bool betterG = false;
    switch (problem.direction()) {
    case minimize:
        betterG = global_best_cost() > b ||
                  (global_best_cost() == b && time_best_found() >= time_best_found_trial());
        break;
    case maximize:
        betterG = b > global_best_cost() ||
                  (global_best_cost() == b && time_best_found() >= time_best_found_trial());
        break;
    }
    if (betterG)
        iteration_best_found(iteration_best_found_in_trial());

    RefreshState();
    RefreshCfgState();
    _stat.update(*this);
    _userstat.update(*this);

    if (display_state())
        show_state();
}

void Solver_Lan::reset() {
    _netstream << set_source(any_source);
    // The hand-over has taken everything owed; this only guards against
    // anything a broken peer might still have sent.
    if (mypid != 0)
        _link->discard_waiting();
    trial_barrier();
}

// What a process has written reaches the launcher before the others go on,
// so its output never lands inside process 0's report.
void Solver_Lan::trial_barrier() {
    flush_output();
    _netstream << barrier;
}

} // namespace Varlo

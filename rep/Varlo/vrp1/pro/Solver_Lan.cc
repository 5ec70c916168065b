#include "pro/Solver_Lan.hh"

#include <mpi.h>

#include <cstdlib>
#include <iostream>

#include "Quorra/Messages.hh"
#include "Quorra/check.hh"
#include "Quorra/fatal.hh"
#include "Quorra/memory.hh"
#include "Quorra/output.hh"
#include "pro/Island_Link.hh"
#include "pro/Lan_Coordinator.hh"
#include "pro/Lan_Island.hh"
#include "pro/Mpi_Checked.hh"
#include "req/Problem.hh"
#include "req/Solution.hh"

namespace Varlo {

namespace {

// Populations beyond reach are refused on every process alike, and each
// process says so before any of them ends: the launcher ends the others as
// soon as one has gone, and one that was slower to get here would be ended
// before its message. Without the message passing running, the
// population's own check refuses alone.
const Problem& populations_checked_together(const Problem& pbm, const SetUpParams& setup) {
    if (!mpi_running())
        return pbm;
    int fits = Population::fits_in_memory(pbm, setup) ? 1 : 0, everywhere = 0;
    MPI_CHECKED(MPI_Allreduce(&fits, &everywhere, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD));
    if (everywhere)
        return pbm;
    print_message(7);
    std::cout.flush();
    MPI_CHECKED(MPI_Barrier(MPI_COMM_WORLD));
    NetStream::finalize();
    std::exit(-1);
}

} // namespace

Solver_Lan::Solver_Lan(const Problem& pbm, const SetUpParams& setup, int argc, char** argv)
    : Solver(populations_checked_together(pbm, setup), setup), _netstream(), mypid(0),
      _received{0,    0, -pbm.direction() * infinity(), Solution(pbm), pbm.direction() * infinity(),
                0.0f, 0},
      final_phase(false), acum_evaluations(0), _reporter(0), _reported_feasible(pbm),
      _reported_solution(pbm) {
    NetStream::init(argc, argv);
    mypid = _netstream.my_pid();
    _link.reset(new Island_Link(_netstream));
    // The role is chosen here, once: process 0 coordinates, the others are islands.
    if (mypid == 0) {
        _coordinator.reset(new Lan_Coordinator(*this, *_link));
        _role = _coordinator.get();
    } else {
        _island.reset(new Lan_Island(*this, *_link));
        _role = _island.get();
    }
}

Solver_Lan::~Solver_Lan() {
    _link->align_shutdown();
    _island.reset();
    _coordinator.reset();
    // The link's communicator must go before the message passing ends.
    _link.reset();
    NetStream::finalize();
}

int Solver_Lan::pid() const { return mypid; }

NetStream& Solver_Lan::netstream() { return _netstream; }

// Processes started in the same second still draw different numbers.
long Solver_Lan::clock_seed() const { return Solver::clock_seed() + mypid + 1; }

Lan_Island& Solver_Lan::island() {
    QUORRA_CHECK("Varlo.pro", _island!=nullptr);
    return *_island;
}

Lan_Coordinator& Solver_Lan::coordinator() {
    QUORRA_CHECK("Varlo.pro", _coordinator!=nullptr);
    return *_coordinator;
}

void Solver_Lan::play_trial(uint32 nb_generations) {
    _role->play_trial(nb_generations);
    // Every exchange of the trial completes before its closing barrier.
    _role->finish_trial();
    trial_barrier();
    reset();
}

// Every process builds the population (Solver::StartUp), process 0 too, so
// that all draw the same way; a run that cannot start is a fatal error on all
// of them alike.
void Solver_Lan::StartUp(const Population& pop) {
    params.check_runnable();
    // A coordinator alone would wait for reports that never come.
    FATAL_CHECK("Varlo.pro", _netstream.pnumber()>=2);
    trial_barrier();
    _link->begin_trial();

    final_phase = false;
    acum_evaluations = 0;
    _end_trial = false;

    begin_trial_figures();
    iteration_best_found_in_trial(0);
    time_spent_trial(0.0f);

    _role->start_trial(pop);
}

void Solver_Lan::DoStep() { island().step(); }

bool Solver_Lan::share_outcome(bool ok) { return _link->handover().share_outcome(ok); }

void Solver_Lan::send_local_state_to(int _mypid) { island().send_report(_mypid); }

int Solver_Lan::receive_local_state() { return coordinator().receive_report(); }

void Solver_Lan::check_for_refresh_global_state() { coordinator().collect_trial(); }

void Solver_Lan::reset() {
    _netstream << set_source(any_source);
    _role->clear_trial();
    trial_barrier();
}

// What a process has written reaches the launcher before the others go on,
// so its output never lands inside process 0's report.
void Solver_Lan::trial_barrier() {
    flush_output();
    _netstream << barrier;
}

} // namespace Varlo

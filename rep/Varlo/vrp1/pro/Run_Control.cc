/*
 * Decides whether a trial goes on, by testing the stop signal, the time limit, the target and then
 * stagnation, and returning the first that holds. The stop request is one variable for the whole
 * process, shared by all controls, and stays set across trials until clear_stop().
 */
#include "pro/Run_Control.hh"

#include <csignal>

#include "pro/Direction.hh"
#include "pro/Feasible_Best.hh"

namespace Varlo {

namespace {
// A signal handler may portably write only a volatile sig_atomic_t or a lock-free atomic, hence
// this type and no lock.
volatile std::sig_atomic_t stop_signal_seen = 0;
} // namespace

const char* trial_end_name(Trial_End end) {
    switch (end) {
    case Trial_End::generations:
        return "generations";
    case Trial_End::time_limit:
        return "time_limit";
    case Trial_End::stagnation:
        return "stagnation";
    case Trial_End::best_known:
        return "best_known";
    case Trial_End::signal:
        return "signal";
    case Trial_End::running:
        break;
    }
    return "running";
}

Run_Control::Run_Control()
    : _time_limit(0.0), _has_target(false), _target(0.0), _stagnation(0), _observer(nullptr),
      _ended(Trial_End::running) {}

void Run_Control::request_stop(int signal) {
    if (stop_signal_seen == 0)
        stop_signal_seen = signal;
}

int Run_Control::stop_signal() { return stop_signal_seen; }

void Run_Control::clear_stop() { stop_signal_seen = 0; }

void Run_Control::feasible_target(double fitness) {
    _has_target = true;
    _target = fitness;
}

Trial_End Run_Control::end_reason(microseconds trial_time, const Feasible_Best& best,
                                  Direction d) const {
    if (stop_requested())
        return Trial_End::signal;
    // The limit is in seconds and the trial time in microseconds: 2.5 s is compared as 2500000.
    if (_time_limit > 0.0 && static_cast<double>(trial_time) >= _time_limit * 1e6)
        return Trial_End::time_limit;
    if (_has_target && best.found() && at_least_as_good(d, best.fitness(), _target))
        return Trial_End::best_known;
    return Trial_End::running;
}

Trial_End Run_Control::end_reason(microseconds trial_time, const Feasible_Best& best,
                                  uint32 generation, Direction d) const {
    const Trial_End end = end_reason(trial_time, best, d);
    if (end != Trial_End::running || _stagnation == 0)
        return end;
    const uint32 since = best.found() ? best.generation() : 0;
    // The first test guards the unsigned subtraction, which would wrap to a huge number if the
    // best came from a later generation than the one given. With a best at generation 40 and a
    // stagnation of 100, the trial ends at generation 140.
    return generation >= since && generation - since >= _stagnation ? Trial_End::stagnation
                                                                    : Trial_End::running;
}

} // namespace Varlo

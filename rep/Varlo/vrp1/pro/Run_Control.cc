/*
 * Decides when a trial ends, from a process-wide stop signal and the limits set on each object.
 * The shorter trial_must_end() tests signal, time and target; the longer one calls it first, then
 * tests stagnation.
 */
#include "pro/Run_Control.hh"

#include <csignal>

#include "pro/Direction.hh"
#include "pro/Feasible_Best.hh"

namespace Varlo {

namespace {
volatile std::sig_atomic_t stop_signal_seen = 0;
} // namespace

Run_Control::Run_Control()
    : _time_limit(0.0), _has_target(false), _target(0.0), _stagnation(0),
      _observer(nullptr) {}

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

bool Run_Control::trial_must_end(microseconds trial_time, const Feasible_Best& best,
                                 Direction d) const {
    if (stop_requested())
        return true;
    // The limit is in seconds, the trial time in microseconds: 2.5 becomes 2,500,000.
    if (_time_limit > 0.0 && static_cast<double>(trial_time) >= _time_limit * 1e6)
        return true;
    if (_has_target && best.found())
        return at_least_as_good(d, best.fitness(), _target);
    return false;
}

bool Run_Control::trial_must_end(microseconds trial_time, const Feasible_Best& best,
                                 uint32 generation, Direction d) const {
    if (trial_must_end(trial_time, best, d))
        return true;
    if (_stagnation == 0)
        return false;
    const uint32 since = best.found() ? best.generation() : 0;
    // With a limit of 50 and a best from generation 120, the trial ends at 170. The first
    // comparison keeps the unsigned difference from wrapping when `generation` is below `since`.
    return generation >= since && generation - since >= _stagnation;
}

} // namespace Varlo

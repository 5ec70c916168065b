#include "Quorra/backoff.hh"

#include <sched.h>
#include <sys/prctl.h>
#include <time.h>

namespace {

// The kernel lets a sleep overrun by the thread's timer slack, 50 us by
// default, which would make every short pause as long as that. This thread
// asks for 1 us instead; it affects only its own sleeps.
void tighten_timer_slack() {
    static bool done = false;
    if (done)
        return;
    done = true;
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
}

} // namespace

Backoff::Backoff(int polls, long shortest_us, long longest_us)
    : _polls(polls), _shortest_ns(shortest_us * 1000), _longest_ns(longest_us * 1000), _polled(0),
      _next_ns(shortest_us * 1000) {}

void Backoff::pause() {
    if (_polled < _polls) {
        _polled++;
        sched_yield();
        return;
    }
    tighten_timer_slack();
    struct timespec delay;
    delay.tv_sec = _next_ns / 1000000000L;
    delay.tv_nsec = _next_ns % 1000000000L;
    nanosleep(&delay, nullptr);
    _next_ns = _next_ns * 2 > _longest_ns ? _longest_ns : _next_ns * 2;
}

void Backoff::reset() {
    _polled = 0;
    _next_ns = _shortest_ns;
}

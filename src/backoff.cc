#include "Quorra/backoff.hh"

#include <sched.h>
#include <sys/prctl.h>
#include <time.h>

namespace {

// The kernel lets a sleep overrun by the thread's timer slack, 50 us by
// default, which would make every short pause as long as that. A thread that
// pauses briefly asks for 1 us instead; it affects only its own sleeps. Long
// pauses keep the default, which lets the kernel wake them together with
// other timers.
void tighten_timer_slack() {
    static bool done = false;
    if (done)
        return;
    done = true;
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
}

long long now_ns() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

} // namespace

Backoff::Backoff(long poll_us, long shortest_us, long longest_us)
    : _poll_ns(poll_us * 1000), _shortest_ns(shortest_us * 1000), _longest_ns(longest_us * 1000),
      _next_ns(shortest_us * 1000), _since_ns(-1) {}

void Backoff::pause() {
    if (_poll_ns > 0) {
        const long long now = now_ns();
        if (_since_ns < 0)
            _since_ns = now;
        if (now - _since_ns < _poll_ns) {
            sched_yield();
            return;
        }
    }
    if (_shortest_ns < 50000)
        tighten_timer_slack();
    struct timespec delay;
    delay.tv_sec = _next_ns / 1000000000L;
    delay.tv_nsec = _next_ns % 1000000000L;
    nanosleep(&delay, nullptr);
    _next_ns = _next_ns * 2 > _longest_ns ? _longest_ns : _next_ns * 2;
}

void Backoff::reset() {
    _since_ns = -1;
    _next_ns = _shortest_ns;
}

/*
 * Keeps one process-wide moment on the steady clock, which changes to the wall clock do not move;
 * until set_deadline is called, deadline_passed returns false.
 */
#include "Quorra/deadline.hh"

#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;
bool g_set = false;
bool g_passed = false;
Clock::time_point g_moment;
} // namespace

void set_deadline(double seconds_from_now) {
    g_set = true;
    g_passed = false;
    g_moment = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(seconds_from_now));
}

void clear_deadline() {
    g_set = false;
    g_passed = false;
}

bool deadline_passed() {
    if (!g_set)
        return false;
    // Once passed, the answer sticks and the clock is not read again.
    if (!g_passed && Clock::now() >= g_moment)
        g_passed = true;
    return g_passed;
}

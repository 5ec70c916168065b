#ifndef QUORRA_BACKOFF_HH
#define QUORRA_BACKOFF_HH

// Pauses for a process that waits for another one, without holding a
// processor meanwhile: for the first `poll_us` microseconds a pause only
// yields the processor; after them each pause sleeps twice as long as the
// one before, from `shortest_us` to at most `longest_us`. A waiter polls
// between pauses and calls reset() whenever something has arrived, so a busy
// stream is answered at once and an idle one costs a few wake-ups per
// millisecond. The longest sleep bounds how late an arrival is noticed.
class Backoff {
public:
    // For the coordinator's collection loop and for every wait that may be
    // long: no polling, sleeps of 0.5 ms, so an arrival is noticed at most
    // that late. Wake-ups are what such a wait costs (tens of microseconds of
    // processor each on a virtual machine), and nothing it waits for needs
    // a quicker answer, so it does not start shorter.
    static Backoff idle() { return Backoff(0, 500, 500); }
    // For a wait that usually ends soon (the rest of a message already on
    // its way, a ring neighbour a few generations behind), where every
    // island of a synchronous ring waits in turn for the one before it:
    // polling for 20 ms, then sleeps. A ring's waits last milliseconds, and
    // an island that wakes late makes its successor wait longer in turn:
    // sleeping after 1 ms or 5 ms of polling halved a ring of 8 islands.
    static Backoff brief() { return Backoff(20000, 20, 500); }

    Backoff(long poll_us, long shortest_us, long longest_us);

    void pause();
    void reset();

private:
    long _poll_ns;
    long _shortest_ns;
    long _longest_ns;
    long _next_ns;
    long long _since_ns; // when polling started; -1 until the first pause
};

// Waits until ready() holds, calling pause() between looks. A look into the
// transport that finds nothing lets it move what has come in, and only the
// next look sees it: each round looks twice before it pauses.
template <class Ready, class Pause> void await_ready(Ready ready, Pause pause) {
    while (!ready() && !ready())
        pause();
}

#endif

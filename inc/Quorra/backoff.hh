#ifndef QUORRA_BACKOFF_HH
#define QUORRA_BACKOFF_HH

// Pauses for a process that waits for another one, without holding a
// processor meanwhile: the first `polls` pauses only yield the processor;
// after them each pause sleeps twice as long as the one before, from
// `shortest` to at most `longest` microseconds. A waiter polls between
// pauses and calls reset() whenever something has arrived, so a busy stream
// is answered at once and an idle one costs a few wake-ups per millisecond.
// The longest sleep bounds how late an arrival is noticed.
class Backoff {
public:
    // For the coordinator's collection loop and for every wait that may be
    // long: no polling phase; an arrival is noticed at most ~0.5 ms late.
    static Backoff idle() { return Backoff(0, 250, 500); }
    // For a wait that usually ends within microseconds (the rest of a
    // message already on its way, a neighbour at the same generation).
    static Backoff brief() { return Backoff(64, 2, 500); }

    Backoff(int polls, long shortest_us, long longest_us);

    void pause();
    void reset();

private:
    int _polls;
    long _shortest_ns;
    long _longest_ns;
    int _polled;
    long _next_ns;
};

#endif

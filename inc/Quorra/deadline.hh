#ifndef QUORRA_DEADLINE_HH
#define QUORRA_DEADLINE_HH

// The moment a trial's time runs out, for the loops inside a generation
// that can last longer than a whole trial may (building the first
// population, one local search at ten thousand customers). One per process;
// none is set until a solver with a time limit starts a trial. Reading it
// draws nothing, so a run that is never cut short goes exactly as it would
// without it.
void set_deadline(double seconds_from_now);
void clear_deadline();
// Whether a deadline is set and has passed; once passed it stays so until
// the next set or clear. Reads the clock.
bool deadline_passed();

// For a hot loop: looks at the clock only every `every` calls.
class Deadline_Watch {
public:
    explicit Deadline_Watch(int every = 256) : _every(every), _count(0) {}
    bool passed() {
        if (++_count < _every)
            return false;
        _count = 0;
        return deadline_passed();
    }

private:
    int _every;
    int _count;
};

#endif

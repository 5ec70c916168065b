#ifndef VARLO_PRO_GENERATION_HH
#define VARLO_PRO_GENERATION_HH

#include "Varlostructures.hh"

namespace Varlo {

// What a generation of a distributed run adds to the sequential one: the
// exchange with the other processes after the population has evolved, and
// the state report at each refresh generation. Solver::generation (in
// pro/Generation.cc, beside the trial loop) runs the one recipe of a
// generation for the sequential solver (no exchange) and for an island.
class Generation_Exchange {
public:
    virtual ~Generation_Exchange() {}
    // After evolution(): take a waiting stop order, exchange migrants.
    virtual void exchange(uint32 generation) = 0;
    // At a refresh generation, before the settings are read back.
    virtual void report() = 0;
    // At every other generation: a report of news, if the exchange has any.
    virtual void between_reports() {}
    // In place of the population's evolution: true when the exchange evolved
    // something of its own this generation (an island's search of its part).
    virtual bool evolve() { return false; }
};

} // namespace Varlo

#endif

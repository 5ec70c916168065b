#ifndef VARLO_PRO_LAN_ROLE_HH
#define VARLO_PRO_LAN_ROLE_HH

#include "Varlostructures.hh"

namespace Varlo {

class Population;

// What a process of the distributed solver does in a trial, chosen once when
// the solver is built: process 0 coordinates (Lan_Coordinator), every other
// process is an island (Lan_Island). The solver runs the steps that every
// process shares and hands each of these to its role.
class Lan_Role {
public:
    virtual ~Lan_Role() {}
    // After the trial's shared first steps: the island's population and
    // first report; nothing on process 0.
    virtual void start_trial(const Population& pop) = 0;
    // The trial up to its end: the island's generations and final report,
    // or process 0's collection of the reports.
    virtual void play_trial(uint32 nb_generations) = 0;
    // The end-of-trial hand-over, before the trial's closing barrier.
    virtual void finish_trial() = 0;
    // Between the last two barriers: whatever a broken peer may still have sent.
    virtual void clear_trial() = 0;
};

} // namespace Varlo

#endif

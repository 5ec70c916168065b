#include "pro/Solver_Seq.hh"

#include "req/Problem.hh"
#include "req/Solution.hh"

namespace Varlo {

Solver_Seq::Solver_Seq(const Problem& pbm, const SetUpParams& setup) : Solver(pbm, setup) {
    _end_trial = true;
}

Solver_Seq::~Solver_Seq() {}

// A trial cannot start with an empty population or a refresh interval of 0
// (DoStep divides by it); both are fatal configuration errors.
void Solver_Seq::StartUp(const Population& pop) {
    params.check_runnable();
    // Any finite best beats the reset trial best, so the population's
    // figures are recorded at iteration 0.
    begin_trial_figures();
    begin_population(pop);

    _stat.update(*this);
    record_user_statistics();
    report_progress(0, 0);

    if (display_state())
        show_state();
}

void Solver_Seq::DoStep() {
    generation(nullptr);
    report_progress(0, current_iteration());
    if (display_state())
        show_state();
}

} // namespace Varlo

#include "req/Adaptive_Penalties.hh"

#include "Quorra/fatal.hh"
#include "req/Line_Rest.hh"

namespace Varlo {

const char* const kPenaltyTargetShare =
    "a repair probability in [0, 1], then a target share in (0, 1) or a comment";

namespace {

// The target after the probability: nothing or a comment gives the
// fallback, a number in (0, 1) itself, anything else -1. What follows the
// target is not read.
double read_target(const char* after, double fallback) {
    Line_Rest rest(after);
    if (rest.at_end())
        return fallback;
    double value = 0.0;
    if (!rest.real(value))
        return -1.0;
    return value > 0.0 && value < 1.0 ? value : -1.0;
}

} // namespace

Adaptive_Penalties::Adaptive_Penalties() : Intra_Operator(9), _target(kDefaultTarget) {
    probability = new float[1]{0.0f};
}

Adaptive_Penalties::~Adaptive_Penalties() { delete[] probability; }

void Adaptive_Penalties::execute(Rarray<Solution*>&) const {}

void Adaptive_Penalties::setup(char* line) {
    setup_probability(line, __PRETTY_FUNCTION__);
    const double target = read_target(after_probability(line), kDefaultTarget);
    // Written as a negated comparison so that a NaN probability is rejected along with values
    // above 1.
    if (!(probability[0] <= 1.0f) || target < 0.0)
        fatal_condition("Varlo.req", __PRETTY_FUNCTION__, kPenaltyTargetShare);
    _target = target;
}

void Adaptive_Penalties::RefreshState(const StateCenter& _sc) const { save_probability(_sc); }

void Adaptive_Penalties::UpdateFromState(const StateCenter& _sc) { load_probability(_sc); }

} // namespace Varlo

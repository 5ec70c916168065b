#include "req/Adaptive_Penalties.hh"

#include <cstdio>
#include <cstdlib>

#include "Quorra/fatal.hh"

namespace Varlo {

const char* const kPenaltyTargetShare =
    "a repair probability in [0, 1], then a target share in (0, 1) or a comment";

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The target after the probability: nothing or a comment gives the
// fallback, a number in (0, 1) itself, anything else -1.
double read_target(const char* rest, double fallback) {
    while (blank(*rest))
        rest++;
    if (*rest == '\0' || (rest[0] == '/' && rest[1] == '/'))
        return fallback;
    char* end = nullptr;
    const double value = std::strtod(rest, &end);
    if (end == rest || !(*end == '\0' || blank(*end) || (end[0] == '/' && end[1] == '/')))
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
    if (!(probability[0] <= 1.0f) || target < 0.0)
        fatal_condition("Varlo.req", __PRETTY_FUNCTION__, kPenaltyTargetShare);
    _target = target;
}

bool Adaptive_Penalties::vary(Island_Setting setting, int value) {
    if (setting != Island_Setting::penalty_target || value < 1 || value > 99)
        return false;
    _target = value / 100.0;
    return true;
}

void Adaptive_Penalties::RefreshState(const StateCenter& _sc) const { save_probability(_sc); }

void Adaptive_Penalties::UpdateFromState(const StateCenter& _sc) { load_probability(_sc); }

} // namespace Varlo

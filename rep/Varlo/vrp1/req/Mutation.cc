#include "req/Mutation.hh"

#include "Quorra/fatal.hh"
#include "Quorra/random.hh"

namespace Varlo {

namespace {
// Far below any real travel time, above the rounding noise of a fitness near 1e7.
const double kImprovement = 1e-6;
} // namespace

Mutation::Mutation() : Intra_Operator(1) { probability = new float[1]{0.0f}; }

Mutation::~Mutation() { delete[] probability; }

void Mutation::execute(Rarray<Solution*>& sols) const {
    for (int i = 0; i < sols.size(); i++)
        if (rand01() <= probability[0])
            mutate(*sols[i]);
}

void Mutation::setup(char* line) {
    if (!read_probability(line))
        fatal_condition("Varlo.req", __PRETTY_FUNCTION__, kProbabilityFollows);
    if (!(probability[0] >= 0))
        fatal_condition("Varlo.req", __PRETTY_FUNCTION__, "probability[0]>=0");
}

void Mutation::RefreshState(const StateCenter& _sc) const { save_probability(_sc); }

void Mutation::UpdateFromState(const StateCenter& _sc) { load_probability(_sc); }

void Mutation::mutate(Solution& sol) const {
    Solution aux(sol);
    const int max = static_cast<int>(sol.dimension());
    double fit = sol.fitness();
    const Direction d = sol.pbm().direction();
    for (int i = 0; i < max; i++)
        for (int j = i + 1; j < max; j++) {
            if (!(rand01() < prob))
                continue;
            aux.routes().invert(i, j);
            const double fit_a = aux.fitness();
            const bool better =
                d == maximize ? fit_a > fit + kImprovement : fit_a < fit - kImprovement;
            // Reversing the same segment again keeps aux equal to sol.
            if (better) {
                sol.routes().invert(i, j);
                fit = fit_a;
            } else {
                aux.routes().invert(i, j);
            }
        }
}

std::ostream& operator<<(std::ostream& os, const Mutation& mutation) {
    return os << static_cast<const Intra_Operator&>(mutation);
}

} // namespace Varlo

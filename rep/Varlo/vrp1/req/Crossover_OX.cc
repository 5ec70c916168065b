/*
 * Builds two children in place by order crossover. The short cross draws a segment and passes it
 * to the long one, where each solution keeps its own entries in [limit1, limit2) and takes the
 * rest from the other parent, in that parent's order from limit2 onwards, wrapping round. Both
 * must be permutations of 1 to the dimension.
 */
#include "req/Crossover_OX.hh"

#include <vector>

#include "Quorra/fatal.hh"

namespace Varlo {

namespace {

// Reused from call to call; grows only with the tour.
struct OxScratch {
    Rarray<int> aux1, aux2;
    std::vector<char> esta1, esta2; // per value - 1: the child holds it already
};

thread_local OxScratch scratch;

} // namespace

Crossover_OX::Crossover_OX() : Intra_Operator(3) { probability = new float[1]{0.0f}; }

Crossover_OX::~Crossover_OX() { delete[] probability; }

void Crossover_OX::execute(Rarray<Solution*>& sols) const { cross_pairs(*this, sols); }

void Crossover_OX::setup(char* line) {
    setup_probability(line, __PRETTY_FUNCTION__);
}

void Crossover_OX::RefreshState(const StateCenter& _sc) const { save_probability(_sc); }

void Crossover_OX::UpdateFromState(const StateCenter& _sc) { load_probability(_sc); }

void Crossover_OX::cross(Solution& sol1, Solution& sol2) const {
    int limit1 = 0, limit2 = 0;
    draw_segment(sol1.dimension(), limit1, limit2);
    cross(sol1, sol2, limit1, limit2);
}

void Crossover_OX::cross(Solution& sol1, Solution& sol2, int limit1, int limit2) const {
    check_segment(sol1, sol2, limit1, limit2);
    const int max = static_cast<int>(sol1.dimension());
    Rarray<int>& aux1 = scratch.aux1;
    Rarray<int>& aux2 = scratch.aux2;
    // The parents are read through aux1 and aux2 from here on, because both solutions are
    // overwritten while both tours are still needed.
    aux1 = sol1.routes();
    aux2 = sol2.routes();
    std::vector<char>& esta1 = scratch.esta1;
    std::vector<char>& esta2 = scratch.esta2;
    esta1.assign(static_cast<std::size_t>(max), 0);
    esta2.assign(static_cast<std::size_t>(max), 0);

    for (int i = limit1; i < limit2; i++) {
        sol1.pos(i) = aux1[i];
        sol2.pos(i) = aux2[i];
        esta1[aux1[i] - 1] = 1;
        esta2[aux2[i] - 1] = 1;
    }
    // limit2 is used as an index before any wrapping, so it must be below max when there is
    // anything to fill. Equal limits skip the loop and leave both tours unchanged.
    int i = limit2, j1 = limit2, j2 = limit2;
    while (i != limit1) {
        // With 1 2 3 4 5 and 5 4 3 2 1 and limits 1 and 3, sol1 keeps 2 3; from position 3 it
        // skips 2, takes 1, then 5, then 4, giving 4 2 3 1 5. The search ends because an open
        // position means a value is still missing.
        while (esta1[aux2[j1] - 1])
            j1 = (j1 + 1) % max;
        sol1.pos(i) = aux2[j1];
        esta1[aux2[j1] - 1] = 1;
        j1 = (j1 + 1) % max;

        while (esta2[aux1[j2] - 1])
            j2 = (j2 + 1) % max;
        sol2.pos(i) = aux1[j2];
        esta2[aux1[j2] - 1] = 1;
        j2 = (j2 + 1) % max;

        i = (i + 1) % max;
    }
}

std::ostream& operator<<(std::ostream& os, const Crossover_OX& cross) {
    return os << static_cast<const Intra_Operator&>(cross);
}

} // namespace Varlo

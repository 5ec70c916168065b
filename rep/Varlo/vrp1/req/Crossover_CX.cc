/*
 * Builds two children by cycle crossover. execute hands the solutions to cross_pairs, and cross
 * has replace_by_children fill two scratch buffers through crossAux. crossAux indexes both parents
 * by value, then follows position cycles and switches the donor parent after each one. Both
 * parents must be permutations of 1 to the dimension, as values minus one serve as indices.
 */
#include "req/Crossover_CX.hh"

#include <vector>

#include "Quorra/fatal.hh"

namespace Varlo {

namespace {

// Reused from call to call; grows only with the tour.
struct CxScratch {
    std::vector<char> elegidos;  // per position: already filled
    std::vector<int> pos1, pos2; // per value - 1: its position in each parent
    std::vector<int> child1, child2;
};

// One set per thread, so the const methods can write to it without locking. The child buffers are
// separate from the work arrays because crossAux uses both at once.
thread_local CxScratch scratch;

} // namespace

Crossover_CX::Crossover_CX() : Intra_Operator(4) { probability = new float[1]{0.0f}; }

Crossover_CX::~Crossover_CX() { delete[] probability; }

void Crossover_CX::execute(Rarray<Solution*>& sols) const { cross_pairs(*this, sols); }

void Crossover_CX::setup(char* line) {
    setup_probability(line, __PRETTY_FUNCTION__);
}

void Crossover_CX::RefreshState(const StateCenter& _sc) const { save_probability(_sc); }

void Crossover_CX::UpdateFromState(const StateCenter& _sc) { load_probability(_sc); }

void Crossover_CX::cross(Solution& sol1, Solution& sol2) const {
    replace_by_children(*this, sol1, sol2, scratch.child1, scratch.child2);
}

void Crossover_CX::crossAux(const Solution& sol1, const Solution& sol2, int* child) const {
    const int max = static_cast<int>(sol1.dimension());
    std::vector<char>& elegidos = scratch.elegidos;
    std::vector<int>& pos1 = scratch.pos1;
    std::vector<int>& pos2 = scratch.pos2;
    // The flags must be cleared on every call; pos1 and pos2 need no clearing, since a permutation
    // overwrites every entry.
    elegidos.assign(static_cast<std::size_t>(max), 0);
    pos1.resize(static_cast<std::size_t>(max));
    pos2.resize(static_cast<std::size_t>(max));
    for (int i = 0; i < max; i++) {
        child[i] = 0;
        pos1[sol1.pos(i) - 1] = i;
        pos2[sol2.pos(i) - 1] = i;
    }
    int parent = 0;
    for (int i = 0; i < max; i++) {
        // This position belongs to a cycle already copied; skipping it leaves the donor unchanged.
        if (elegidos[i])
            continue;
        const Solution& donor = parent == 0 ? sol1 : sol2;
        // Where the other parent holds the value just placed.
        const std::vector<int>& other = parent == 0 ? pos2 : pos1;
        child[i] = donor.pos(i);
        elegidos[i] = 1;
        int elemento = child[i] - 1;
        for (;;) {
            // With parents 1 2 3 4 and 2 1 4 3, position 0 takes 1 from sol1; sol2 holds 1 at
            // position 1, so sol1's 2 goes there, and 2 leads back to position 0. The second cycle
            // comes from sol2, giving 1 2 4 3.
            const int next = other[elemento];
            // A filled position closes the cycle. Taking whole cycles is what keeps a value from
            // appearing twice.
            if (elegidos[next])
                break;
            child[next] = donor.pos(next);
            elegidos[next] = 1;
            elemento = child[next] - 1;
        }
        parent = 1 - parent;
    }
}

std::ostream& operator<<(std::ostream& os, const Crossover_CX& cross) {
    return os << static_cast<const Intra_Operator&>(cross);
}

} // namespace Varlo

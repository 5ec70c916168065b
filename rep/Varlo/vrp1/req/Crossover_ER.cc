/*
 * Builds two children by edge recombination. crossAux has create_map list the neighbours of every
 * value in both parents, then repeatedly places a value, removes it from the lists and moves to a
 * remaining neighbour, or to a random unplaced value at a dead end. The working lists shrink as
 * values are placed, while a full copy tells which lists to update and which values are still
 * open. Lists are indexed by value minus one but hold the values themselves.
 */
#include "req/Crossover_ER.hh"

#include <vector>

#include "Quorra/fatal.hh"
#include "Quorra/random.hh"

namespace Varlo {

namespace {

// Reused from call to call; grows only with the tour.
struct ErScratch {
    std::vector<int> map_block, pos_block; // kListSize entries per value
    std::vector<int*> map, pos;            // the lists, pointing into the blocks
    // count_map shrinks with the lists; count_pos keeps the full length until its value is placed
    // and then becomes 0, which is the mark choose_random tests.
    std::vector<int> count_map, count_pos;
    std::vector<int> child1, child2;
};

thread_local ErScratch scratch;

} // namespace

Crossover_ER::Crossover_ER() : Intra_Operator(5) { probability = new float[1]{0.0f}; }

Crossover_ER::~Crossover_ER() { delete[] probability; }

void Crossover_ER::execute(Rarray<Solution*>& sols) const { cross_pairs(*this, sols); }

void Crossover_ER::setup(char* line) {
    setup_probability(line, __PRETTY_FUNCTION__);
}

void Crossover_ER::RefreshState(const StateCenter& _sc) const { save_probability(_sc); }

void Crossover_ER::UpdateFromState(const StateCenter& _sc) { load_probability(_sc); }

void Crossover_ER::cross(Solution& sol1, Solution& sol2) const {
    replace_by_children(*this, sol1, sol2, scratch.child1, scratch.child2);
}

void Crossover_ER::crossAux(const Solution& sol1, const Solution& sol2, int* child) const {
    const int max = static_cast<int>(sol1.dimension());
    const std::size_t values = static_cast<std::size_t>(max);
    ErScratch& w = scratch;
    // A resize can move the blocks, so the list pointers are rebuilt whenever the dimension
    // changes. Old list contents may stay, because the counts set to zero below decide what is
    // read.
    if (w.map.size() != values) {
        w.map_block.resize(values * kListSize);
        w.pos_block.resize(values * kListSize);
        w.map.resize(values);
        w.pos.resize(values);
        for (std::size_t i = 0; i < values; i++) {
            w.map[i] = w.map_block.data() + i * kListSize;
            w.pos[i] = w.pos_block.data() + i * kListSize;
        }
    }
    w.count_map.assign(values, 0);
    w.count_pos.assign(values, 0);
    int** map = w.map.data();
    int** pos = w.pos.data();
    int* count_map = w.count_map.data();
    int* count_pos = w.count_pos.data();

    create_map(map, count_map, pos, count_pos, sol1, sol2);

    int cur = sol1.pos(0) - 1;
    for (int ind = 0; ind < max; ind++) {
        child[ind] = cur + 1;
        // Must come before the choice: with cur gone from every list, the neighbours left in
        // map[cur] are all unplaced and their counts are up to date.
        remove_of_map(cur, map, count_map, pos, count_pos);
        if (count_map[cur] > 0)
            cur = choose_minimum(cur, map[cur], count_map);
        else
            cur = choose_random(count_pos, max);
    }
}

void Crossover_ER::create_map(int** m, int* c_m, int** p, int* c_p, const Solution& s1,
                              const Solution& s2) const {
    const int max = static_cast<int>(s1.dimension());
    const int first1 = s1.pos(0), last1 = s1.pos(max - 1);
    // In the lists from s1, slot 0 holds the previous value and slot 1 the next one; the first
    // value's previous is the last, which closes the cycle.
    m[first1 - 1][0] = last1;
    for (int i = 0; i < max - 1; i++) {
        const int act = s1.pos(i), sig = s1.pos(i + 1);
        m[act - 1][1] = sig;
        m[sig - 1][0] = act;
        c_m[act - 1] = 2;
    }
    m[last1 - 1][1] = first1;
    // All counts must be 2 before the first append, which uses them to find duplicates and the
    // next free slot.
    c_m[last1 - 1] = 2;

    // With s1 = 1 2 3 4 and s2 = 1 3 2 4, value 1 starts with 4 and 2; from s2 it meets 4 again,
    // which is skipped, and gains 3, giving 4 2 3.
    auto append = [&](int value, int neighbour) {
        int* list = m[value - 1];
        int& count = c_m[value - 1];
        if (is_in(neighbour, list, count))
            return;
        QUORRA_CHECK("Varlo.req", count < kListSize);
        list[count++] = neighbour;
    };
    // The loop covers the inner edges of s2; this call and the one after the loop add its closing
    // edge from both ends.
    append(s2.pos(0), s2.pos(max - 1));
    for (int k = 1; k < max; k++) {
        const int act = s2.pos(k - 1), sig = s2.pos(k);
        append(act, sig);
        append(sig, act);
    }
    append(s2.pos(max - 1), s2.pos(0));

    for (int v = 0; v < max; v++) {
        c_p[v] = c_m[v];
        for (int k = 0; k < c_m[v]; k++)
            p[v][k] = m[v][k];
    }
}

void Crossover_ER::remove_of_map(int c, int** m, int* c_m, int** p, int* c_p) const {
    // Neighbourhood is mutual, so the full list of c names every list that can hold it. With two
    // values the same neighbour stands twice in both lists, and the two passes remove both
    // entries.
    for (int k = 0; k < c_p[c]; k++)
        remove_pos(c, p[c][k] - 1, m, c_m);
    // Set after the loop, which still needs the length.
    c_p[c] = 0;
}

void Crossover_ER::remove_pos(int e, int l, int** m, int* c_m) const {
    int* list = m[l];
    const int count = c_m[l];
    int k = 0;
    while (k < count && list[k] != e + 1)
        k++;
    if (k == count)
        return;
    // Later entries move down one place, so the order stays, and with it the tie-breaking of
    // choose_minimum.
    for (; k + 1 < count; k++)
        list[k] = list[k + 1];
    c_m[l] = count - 1;
}

int Crossover_ER::choose_minimum(int p, int* m, int* c) const {
    // Needs a non-empty list; crossAux calls this only when the count is above 0.
    int best = m[0] - 1;
    for (int k = 1; k < c[p]; k++) {
        const int candidate = m[k] - 1;
        // Neighbours with few options go first, as they are the likeliest to be stranded later. If
        // the candidates have 2, 1 and 1 neighbours left, the third wins, because >= lets an equal
        // later one replace the best.
        if (c[best] >= c[candidate])
            best = candidate;
    }
    return best;
}

int Crossover_ER::choose_random(int* c, int size) const {
    // With size 5 and start 3 the search order is 3, 4, 0, 1, 2, so an open value is found
    // wherever it lies.
    const int start = rand_int(0, static_cast<float>(size) - 1.0f);
    for (int i = start; i < size; i++)
        if (c[i] != 0)
            return i;
    for (int i = 0; i < start; i++)
        if (c[i] != 0)
            return i;
    // Reached once everything is placed; crossAux then leaves its loop without using the result.
    // Skipping that last call would still change the random sequence, since the draw has been made
    // by then.
    return 0;
}

bool Crossover_ER::is_in(int p, int* m, int size) const {
    for (int k = 0; k < size; k++)
        if (m[k] == p)
            return true;
    return false;
}

std::ostream& operator<<(std::ostream& os, const Crossover_ER& cross) {
    return os << static_cast<const Intra_Operator&>(cross);
}

} // namespace Varlo

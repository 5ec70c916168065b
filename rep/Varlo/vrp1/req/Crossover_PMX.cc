#include "req/Crossover_PMX.hh"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Quorra/fatal.hh"

namespace Varlo {

namespace {

// Scratch reused from call to call, so that a crossover allocates only when
// it first meets a larger tour.
struct PmxScratch {
    Rarray<int> aux1, aux2;          // the parents before anything changed
    Rarray<int> new1, new2;          // segment mapping of Crossover_PMX2
    std::vector<std::uint32_t> seen; // marks of Crossover_PMX2::newValue
    std::uint32_t epoch = 0;
    std::vector<char> chosen; // values present, for complete
    // Crossover_PMX1: value - 1 to its first position in a parent's segment,
    // -1 elsewhere. All -1 between calls.
    std::vector<int> at1, at2;
};

thread_local PmxScratch scratch;

// Indexes the segment l1..l2-1 of tour s by value, the lowest position of a
// repeated value winning, as a search from l1 upward finds it. False, with
// nothing indexed, when a segment value lies outside 1..D.
bool index_segment(std::vector<int>& at, const Rarray<int>& s, int l1, int l2, int D) {
    if (at.size() < static_cast<std::size_t>(D))
        at.assign(static_cast<std::size_t>(D), -1);
    for (int i = l1; i < l2; i++)
        if (static_cast<unsigned int>(s[i]) - 1u >= static_cast<unsigned int>(D))
            return false;
    for (int i = l2 - 1; i >= l1; i--)
        at[s[i] - 1] = i;
    return true;
}

void clear_segment(std::vector<int>& at, const Rarray<int>& s, int l1, int l2) {
    for (int i = l1; i < l2; i++)
        at[s[i] - 1] = -1;
}

// Crossover_PMX1::newValue through the index `at` of s2's segment: the same
// chain of segment positions, each found in one look-up.
int resolve_indexed(int oldValue, const std::vector<int>& at, const Rarray<int>& s1, int segment,
                    int D) {
    int nv = oldValue;
    int finds = 0;
    for (;;) {
        const int i =
            static_cast<unsigned int>(nv) - 1u < static_cast<unsigned int>(D) ? at[nv - 1] : -1;
        if (i < 0)
            return nv;
        if (++finds > segment)
            return -1;
        nv = s1[i];
    }
}

void complete_tour(Solution& s) {
    const int D = static_cast<int>(s.dimension());
    int num = 0;
    for (int i = 0; i < D; i++)
        if (s.pos(i) == -1)
            num++;
    if (num == 0)
        return;
    std::vector<char>& chosen = scratch.chosen;
    chosen.assign(static_cast<std::size_t>(D), 0);
    for (int i = 0; i < D; i++) {
        const int v = s.pos(i);
        if (v >= 1 && v <= D)
            chosen[v - 1] = 1;
    }
    int next = 0;
    for (int i = 0; i < D && num > 0; i++) {
        if (s.pos(i) != -1)
            continue;
        while (next < D && chosen[next])
            next++;
        if (next == D)
            return;
        s.pos(i) = next + 1;
        chosen[next] = 1;
        num--;
    }
}

} // namespace

// ---- Crossover_PMX1 ----

Crossover_PMX1::Crossover_PMX1() : Intra_Operator(0) { probability = new float[1]{0.0f}; }

Crossover_PMX1::~Crossover_PMX1() { delete[] probability; }

void Crossover_PMX1::execute(Rarray<Solution*>& sols) const { cross_pairs(*this, sols); }

void Crossover_PMX1::setup(char* line) {
    setup_probability(line, __PRETTY_FUNCTION__);
}

void Crossover_PMX1::RefreshState(const StateCenter& _sc) const { save_probability(_sc); }

void Crossover_PMX1::UpdateFromState(const StateCenter& _sc) { load_probability(_sc); }

void Crossover_PMX1::cross(Solution& sol1, Solution& sol2) const {
    int limit1 = 0, limit2 = 0;
    draw_segment(sol1.dimension(), limit1, limit2);
    cross(sol1, sol2, limit1, limit2);
}

void Crossover_PMX1::cross(Solution& sol1, Solution& sol2, int limit1, int limit2) const {
    check_segment(sol1, sol2, limit1, limit2);
    const int D = static_cast<int>(sol1.dimension());
    Rarray<int>& aux1 = scratch.aux1;
    Rarray<int>& aux2 = scratch.aux2;
    aux1 = sol1.routes();
    aux2 = sol2.routes();
    for (int i = limit1; i < limit2; i++) {
        sol2.pos(i) = aux1[i];
        sol1.pos(i) = aux2[i];
    }
    std::vector<int>& at1 = scratch.at1;
    std::vector<int>& at2 = scratch.at2;
    const bool indexed1 = index_segment(at1, aux1, limit1, limit2, D);
    const bool indexed2 = indexed1 && index_segment(at2, aux2, limit1, limit2, D);
    if (indexed2) {
        // Valid parents make the chains disjoint: all of them together visit
        // each segment position at most once, so the pass is linear in D.
        const int segment = limit2 - limit1;
        bool gap1 = false, gap2 = false;
        for (int j = 0; j < D; j++) {
            if (j == limit1)
                j = limit2;
            const int c1 = resolve_indexed(aux1[j], at2, aux1, segment, D);
            const int c2 = resolve_indexed(aux2[j], at1, aux2, segment, D);
            sol1.pos(j) = c1;
            sol2.pos(j) = c2;
            gap1 |= c1 == -1;
            gap2 |= c2 == -1;
        }
        clear_segment(at1, aux1, limit1, limit2);
        clear_segment(at2, aux2, limit1, limit2);
        // The segment holds values of 1..D only, so complete has something
        // to fill only where a cycle or a parent's own -1 left one.
        if (gap1)
            complete(sol1);
        if (gap2)
            complete(sol2);
    } else {
        // A segment value outside the tour's range has no index entry: search.
        if (indexed1)
            clear_segment(at1, aux1, limit1, limit2);
        for (int j = 0; j < D; j++) {
            if (j == limit1)
                j = limit2;
            sol1.pos(j) = newValue(aux1[j], limit1, limit2, aux1, aux2);
            sol2.pos(j) = newValue(aux2[j], limit1, limit2, aux2, aux1);
        }
        complete(sol1);
        complete(sol2);
    }
}

int Crossover_PMX1::newValue(const int oldValue, const int l1, const int l2, Rarray<int>& s1,
                             Rarray<int>& s2) const {
    // The chain of segment positions depends only on the position last found,
    // so it repeats a position exactly when it would never end: more finds than
    // the segment has positions means a mapping cycle.
    const int segment = l2 - l1;
    int nv = oldValue;
    int finds = 0;
    for (;;) {
        int i = l1;
        while (i < l2 && s2[i] != nv)
            i++;
        if (i == l2)
            return nv;
        if (++finds > segment)
            return -1;
        nv = s1[i];
    }
}

void Crossover_PMX1::complete(Solution& s) const { complete_tour(s); }

// ---- Crossover_PMX2 ----

Crossover_PMX2::Crossover_PMX2() : Intra_Operator(2) { probability = new float[1]{0.0f}; }

Crossover_PMX2::~Crossover_PMX2() { delete[] probability; }

void Crossover_PMX2::execute(Rarray<Solution*>& sols) const { cross_pairs(*this, sols); }

void Crossover_PMX2::setup(char* line) {
    setup_probability(line, __PRETTY_FUNCTION__);
}

void Crossover_PMX2::RefreshState(const StateCenter& _sc) const { save_probability(_sc); }

void Crossover_PMX2::UpdateFromState(const StateCenter& _sc) { load_probability(_sc); }

void Crossover_PMX2::cross(Solution& sol1, Solution& sol2) const {
    int limit1 = 0, limit2 = 0;
    draw_segment(sol1.dimension(), limit1, limit2);
    cross(sol1, sol2, limit1, limit2);
}

void Crossover_PMX2::cross(Solution& sol1, Solution& sol2, int limit1, int limit2) const {
    check_segment(sol1, sol2, limit1, limit2);
    const int D = static_cast<int>(sol1.dimension());
    Rarray<int>& aux1 = scratch.aux1;
    Rarray<int>& aux2 = scratch.aux2;
    Rarray<int>& new1 = scratch.new1;
    Rarray<int>& new2 = scratch.new2;
    aux1 = sol1.routes();
    aux2 = sol2.routes();
    new1 = aux1; // gives both tables D entries without a new allocation
    new2 = aux1;
    for (int i = 0; i < D; i++) {
        new1[i] = -1;
        new2[i] = -1;
    }
    for (int i = limit1; i < limit2; i++) {
        sol2.pos(i) = aux1[i];
        sol1.pos(i) = aux2[i];
        new1[aux2[i] - 1] = aux1[i] - 1;
        new2[aux1[i] - 1] = aux2[i] - 1;
    }
    for (int j = 0; j < D; j++) {
        if (j == limit1)
            j = limit2;
        sol1.pos(j) = newValue(aux1[j], new1);
        sol2.pos(j) = newValue(aux2[j], new2);
    }
    complete(sol1);
    complete(sol2);
}

int Crossover_PMX2::newValue(const int oldValue, const Rarray<int>& n) const {
    // A mark per value, valid for one call: a new epoch clears them all.
    std::vector<std::uint32_t>& seen = scratch.seen;
    if (seen.size() < static_cast<std::size_t>(n.size()))
        seen.resize(static_cast<std::size_t>(n.size()), 0);
    std::uint32_t mark = ++scratch.epoch;
    if (mark == 0) {
        std::fill(seen.begin(), seen.end(), 0);
        mark = ++scratch.epoch;
    }
    int nv = oldValue - 1;
    while (n[nv] != -1 && seen[nv] != mark) {
        seen[nv] = mark;
        nv = n[nv];
    }
    return nv + 1;
}

void Crossover_PMX2::complete(Solution& s) const { complete_tour(s); }

std::ostream& operator<<(std::ostream& os, const Crossover_PMX1& cross) {
    return os << static_cast<const Intra_Operator&>(cross);
}

std::ostream& operator<<(std::ostream& os, const Crossover_PMX2& cross) {
    return os << static_cast<const Intra_Operator&>(cross);
}

} // namespace Varlo

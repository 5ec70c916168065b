#include "pro/Selection.hh"

#include <cfloat>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Quorra/deadline.hh"
#include "req/Solution.hh"

namespace Varlo {

namespace {

const char* const selection_names[] = {
    "Random Selection",
    "Tournament Selection.",
    "Roulette Wheel Selection.",
    "Rank-Ordered Selection.",
    "Selection of best ordered individuals.",
    "Selection of worst ordered individuals.",
    "Best Distinct Selection.",
    "Biased Fitness Tournament Selection.",
    "Survivors by Biased Fitness.",
};

// The first position from j on whose value beats x (is greater when
// `greater`, smaller otherwise), or n. A comparison with a value that is not
// a number is false, in the vector compares as in the plain ones.
template <bool greater> int first_beating(const double* f, int j, int n, double x) {
#if defined(__SSE2__)
    const __m128d vx = _mm_set1_pd(x);
    auto beats = [&vx](const double* at) {
        const __m128d v = _mm_loadu_pd(at);
        return _mm_movemask_pd(greater ? _mm_cmpgt_pd(v, vx) : _mm_cmplt_pd(v, vx));
    };
    for (; j + 8 <= n; j += 8) {
        const int mask =
            beats(f + j) | beats(f + j + 2) << 2 | beats(f + j + 4) << 4 | beats(f + j + 6) << 6;
        if (mask != 0)
            return j + __builtin_ctz(static_cast<unsigned int>(mask));
    }
#endif
    for (; j < n; j++)
        if (greater ? f[j] > x : f[j] < x)
            return j;
    return n;
}

// The exchange sort: for each position i, every later entry that beats the
// one at i trades places with it. Its order of equal values is part of what
// the best and worst walks return. Done here with the entry at i held aside
// and the entries that beat it found by a scan over the fitness values alone,
// which trades the same entries in the same order. In a generation's table
// most passes trade a few times, and the vector scan skips the rest quickly;
// a table that starts far from sorted makes passes that trade at every other
// entry, where looking at each entry in turn is quicker. The number of trades
// of one pass foretells the next one's.
template <bool greater> void exchange_sort(Rarray<individual>& t) {
    static thread_local std::vector<double> fitness;
    const int n = t.size();
    fitness.resize(static_cast<std::size_t>(n));
    double* f = fitness.data();
    for (int i = 0; i < n; i++)
        f[i] = t[i].fitness;
    int trades = 0;
    for (int i = 0; i < n; i++) {
        individual held = t[i];
        auto trade = [&](int j) {
            const individual beaten = held;
            held = t[j];
            t[j] = beaten;
            f[j] = beaten.fitness;
        };
        const bool dense = 8 * trades > n - i;
        trades = 0;
        if (dense) {
            for (int j = i + 1; j < n; j++)
                if (greater ? f[j] > held.fitness : f[j] < held.fitness) {
                    trade(j);
                    trades++;
                }
        } else {
            for (int j = first_beating<greater>(f, i + 1, n, held.fitness); j < n;
                 j = first_beating<greater>(f, j + 1, n, held.fitness)) {
                trade(j);
                trades++;
            }
        }
        t[i] = held;
        f[i] = held.fitness;
    }
}

} // namespace

// ---------------------------------------------------------------- Selection

Selection::Selection(Direction dir) : _number_selection(0), direction(dir) {}

Selection::Selection(unsigned int _number_sel, Direction dir)
    : _number_selection(_number_sel), direction(dir) {}

Selection::~Selection() {}

Solution& Selection::designated(const Rarray<Solution*>& to_select_1,
                                const Rarray<Solution*>& to_select_2, int k) {
    if (k < to_select_1.size())
        return *to_select_1[k];
    return *to_select_2[k - to_select_1.size()];
}

void Selection::prepare(Rarray<individual>&, bool) {}

void Selection::prepare(Rarray<individual>& fitness_values, const Rarray<Solution*>&,
                        const Rarray<Solution*>&, bool remplace) {
    prepare(fitness_values, remplace);
}

Solution& Selection::select_one(const Rarray<Solution*>& to_select_1,
                                const Rarray<Solution*>& to_select_2,
                                const Rarray<individual>& fitness_values, unsigned int,
                                bool) const {
    const int n = fitness_values.size();
    const int r = rand_int(0, n - 1);
    return designated(to_select_1, to_select_2, fitness_values[r].index);
}

unsigned int Selection::number_selection() const { return _number_selection; }

// ---------------------------------------------------------------- Tournament

Selection_Tournament::Selection_Tournament(Direction dir) : Selection(1, dir) {}

Selection_Tournament::~Selection_Tournament() {}

Solution& Selection_Tournament::select_one(const Rarray<Solution*>& to_select_1,
                                           const Rarray<Solution*>& to_select_2,
                                           const Rarray<individual>& fitness_values,
                                           unsigned int tournament_size, bool remplace) const {
    const int n = fitness_values.size();
    const unsigned int new_tournament_size = tournament_size == 0 ? 1 : tournament_size;
    double best_fitness = -static_cast<int>(direction) * infinity();
    if (remplace)
        best_fitness = -best_fitness;
    // Lower wins when minimising for the good ones or maximising for the bad ones.
    const bool lower_wins = (direction == minimize) != remplace;
    int best_sol = 0;

    for (unsigned int t = 0; t < new_tournament_size; t++) {
        const int r = rand_int(0, n - 1);
        const int index = fitness_values[r].index;
        const double f = fitness_values[index].fitness;
        if (lower_wins ? (f < best_fitness) : (f > best_fitness)) {
            best_fitness = f;
            best_sol = fitness_values[index].index;
        }
    }
    return designated(to_select_1, to_select_2, best_sol);
}

// ---------------------------------------------------------------- Roulette wheel

Selection_Roulette_Wheel::Selection_Roulette_Wheel(Direction dir) : Selection(2, dir) {}

Selection_Roulette_Wheel::~Selection_Roulette_Wheel() {}

void Selection_Roulette_Wheel::prepare(Rarray<individual>& fitness_values, bool remplace) {
    const int n = fitness_values.size();
    const bool favour_small = (direction == minimize) != remplace;

    if (favour_small) {
        double value_if_zero = DBL_MAX;
        unsigned int nb_zeros = 0;
        for (int i = 0; i < n; i++) {
            if (fitness_values[i].fitness == 0)
                nb_zeros++;
            else
                value_if_zero -= fitness_values[i].fitness;
        }
        if (nb_zeros > 0)
            value_if_zero /= nb_zeros;
        for (int i = 0; i < n; i++) {
            if (fitness_values[i].fitness == 0)
                fitness_values[i].fitness = value_if_zero;
            else
                fitness_values[i].fitness = 1 / fitness_values[i].fitness;
        }
    }

    double overall_fitness = 0;
    for (int i = 0; i < n; i++)
        overall_fitness += fitness_values[i].fitness;
    const double divisor = overall_fitness > DBL_MAX ? DBL_MAX : overall_fitness;

    double previous = 0;
    for (int i = 0; i < n; i++) {
        fitness_values[i].fitness = previous + fitness_values[i].fitness / divisor;
        previous = fitness_values[i].fitness;
    }
}

Solution& Selection_Roulette_Wheel::select_one(const Rarray<Solution*>& to_select_1,
                                               const Rarray<Solution*>& to_select_2,
                                               const Rarray<individual>& fitness_values,
                                               unsigned int, bool) const {
    const int n = fitness_values.size();
    const double random_selected = rand01();
    double previous = 0;
    // A draw at or above the last bound (rounding, or bounds that are not
    // numbers) falls to the last slice so the walk never leaves the table.
    int i = 0;
    for (; i < n - 1; i++) {
        if (previous <= random_selected && random_selected < fitness_values[i].fitness)
            break;
        previous = fitness_values[i].fitness;
    }
    return designated(to_select_1, to_select_2, fitness_values[i].index);
}

// ---------------------------------------------------------------- Rank

Selection_Rank::Selection_Rank(Direction dir) : Selection(3, dir) {}

Selection_Rank::Selection_Rank(unsigned int _number_sel, Direction dir)
    : Selection(_number_sel, dir) {}

Selection_Rank::~Selection_Rank() {}

void Selection_Rank::prepare(Rarray<individual>& fitness_values, bool remplace) {
    reset();
    const bool descendent = (direction == maximize) != remplace;
    // The exchange sort fixes the order of equal values, which the best and
    // worst walks expose; do not replace it by a stable sort.
    if (descendent)
        exchange_sort<true>(fitness_values);
    else
        exchange_sort<false>(fitness_values);
}

Solution& Selection_Rank::select_one(const Rarray<Solution*>& to_select_1,
                                     const Rarray<Solution*>& to_select_2,
                                     const Rarray<individual>& fitness_values, unsigned int portion,
                                     bool) const {
    const unsigned int n = fitness_values.size();
    const unsigned int new_portion = (portion >= 1 && portion <= 100) ? portion : 100;
    unsigned int m = (new_portion * n) / 100;
    // An empty range (a small portion of a small table) keeps the best entry
    // only; the draw is still made so every call consumes one integer draw.
    if (m == 0)
        m = 1;
    const int r = rand_int(0, m - 1);
    return designated(to_select_1, to_select_2, fitness_values[r].index);
}

void Selection_Rank::reset() {}

// ---------------------------------------------------------------- Best and worst

Selection_Best::Selection_Best(Direction dir) : Selection_Best(4, dir) {}

Selection_Best::Selection_Best(unsigned int _number_sel, Direction dir)
    : Selection_Rank(_number_sel, dir), selection_best_position(0) {}

Selection_Best::~Selection_Best() {}

Solution& Selection_Best::select_one(const Rarray<Solution*>& to_select_1,
                                     const Rarray<Solution*>& to_select_2,
                                     const Rarray<individual>& fitness_values,
                                     unsigned int position, bool) const {
    const unsigned int n = fitness_values.size();
    unsigned int position_to_return;
    if (position >= 1)
        position_to_return = position - 1;
    else
        position_to_return = selection_best_position++;
    return designated(to_select_1, to_select_2, fitness_values[position_to_return % n].index);
}

void Selection_Best::reset() { selection_best_position = 0; }

Selection_Worst::Selection_Worst(Direction dir)
    : Selection_Rank(5, dir), selection_worst_position(0) {}

Selection_Worst::~Selection_Worst() {}

Solution& Selection_Worst::select_one(const Rarray<Solution*>& to_select_1,
                                      const Rarray<Solution*>& to_select_2,
                                      const Rarray<individual>& fitness_values,
                                      unsigned int position, bool) const {
    const unsigned int n = fitness_values.size();
    unsigned int position_to_return;
    if (position >= 1)
        position_to_return = position - 1;
    else
        position_to_return = selection_worst_position++;
    return designated(to_select_1, to_select_2,
                      fitness_values[n - 1 - (position_to_return % n)].index);
}

void Selection_Worst::reset() { selection_worst_position = 0; }

// ---------------------------------------------------------------- Best distinct

Selection_Best_Distinct::Selection_Best_Distinct(Direction dir) : Selection_Best(6, dir) {}

Selection_Best_Distinct::~Selection_Best_Distinct() {}

void Selection_Best_Distinct::prepare(Rarray<individual>& fitness_values, bool remplace) {
    Selection_Rank::prepare(fitness_values, remplace);
    const int n = fitness_values.size();
    if (n == 0)
        return;
    // Sorted, so the entry chosen last is the nearest chosen one.
    clones.clear();
    double chosen = fitness_values[0].fitness;
    int kept = 1;
    for (int i = 1; i < n; i++) {
        const individual entry = fitness_values[i];
        if (std::fabs(entry.fitness - chosen) <= kCloneTolerance) {
            clones.push_back(entry);
        } else {
            chosen = entry.fitness;
            fitness_values[kept++] = entry;
        }
    }
    for (const individual& clone : clones)
        fitness_values[kept++] = clone;
}

// ---------------------------------------------------------------- Biased fitness

namespace {
const Solution& entry(const Rarray<Solution*>& to_select_1, const Rarray<Solution*>& to_select_2,
                      int k) {
    return k < to_select_1.size() ? *to_select_1[k] : *to_select_2[k - to_select_1.size()];
}

// The table's solutions with their fitness, feasibility and distances. The
// distances cost O(n) a pair, longer than a whole trial may last at thousands
// of customers; once the trial's time is out the rows left are put at
// distance 1 from every other member, which ranks them by fitness alone.
void load_table(Biased_Fitness& biased, const Rarray<individual>& table,
                const Rarray<Solution*>& to_select_1, const Rarray<Solution*>& to_select_2,
                Direction direction) {
    const int n = table.size();
    biased.reset(n, direction);
    bool out_of_time = false;
    for (int i = 0; i < n; i++) {
        const Solution& a = entry(to_select_1, to_select_2, table[i].index);
        biased.member(i, table[i].fitness, a.feasible());
        out_of_time = out_of_time || deadline_passed();
        for (int j = 0; j < i; j++) {
            const Solution& b = entry(to_select_1, to_select_2, table[j].index);
            biased.distance(i, j, out_of_time ? 1.0 : a.distance(b));
        }
    }
}
} // namespace

Selection_Biased_Tournament::Selection_Biased_Tournament(Direction dir) : Selection(7, dir) {}

Selection_Biased_Tournament::~Selection_Biased_Tournament() {}

// Every member in one group at distance 1 from the others: the rank by
// fitness alone.
void Selection_Biased_Tournament::prepare(Rarray<individual>& fitness_values, bool) {
    const int n = fitness_values.size();
    _biased.reset(n, direction);
    for (int i = 0; i < n; i++)
        _biased.member(i, fitness_values[i].fitness, true);
    _biased.compute();
    _value.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++)
        _value[i] = _biased.value(i);
}

void Selection_Biased_Tournament::prepare(Rarray<individual>& fitness_values,
                                          const Rarray<Solution*>& to_select_1,
                                          const Rarray<Solution*>& to_select_2, bool) {
    load_table(_biased, fitness_values, to_select_1, to_select_2, direction);
    _biased.compute();
    const int n = fitness_values.size();
    _value.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++)
        _value[i] = _biased.value(i);
}

Solution& Selection_Biased_Tournament::select_one(const Rarray<Solution*>& to_select_1,
                                                  const Rarray<Solution*>& to_select_2,
                                                  const Rarray<individual>& fitness_values,
                                                  unsigned int tournament_size,
                                                  bool remplace) const {
    const int n = fitness_values.size();
    const unsigned int rounds = tournament_size == 0 ? 1 : tournament_size;
    int chosen = -1;
    for (unsigned int t = 0; t < rounds; t++) {
        const int r = rand_int(0, n - 1);
        const bool wins =
            chosen < 0 || (remplace ? _value[r] > _value[chosen] : _value[r] < _value[chosen]);
        if (wins)
            chosen = r;
    }
    return designated(to_select_1, to_select_2, fitness_values[chosen].index);
}

Selection_Survivors::Selection_Survivors(Direction dir) : Selection_Best_Distinct(dir), _keep(0) {
    _number_selection = 8;
}

Selection_Survivors::~Selection_Survivors() {}

void Selection_Survivors::prepare(Rarray<individual>& fitness_values, bool remplace) {
    reset();
    Selection_Best_Distinct::prepare(fitness_values, remplace);
}

void Selection_Survivors::prepare(Rarray<individual>& fitness_values,
                                  const Rarray<Solution*>& to_select_1,
                                  const Rarray<Solution*>& to_select_2, bool) {
    reset();
    const int n = fitness_values.size();
    load_table(_biased, fitness_values, to_select_1, to_select_2, direction);
    _biased.survivors(_keep == 0 ? n : static_cast<int>(_keep), _order);
    _copy.assign(fitness_values.get_first(), fitness_values.get_first() + n);
    for (int i = 0; i < n; i++)
        fitness_values[i] = _copy[_order[i]];
}

Solution& Selection_Survivors::select_one(const Rarray<Solution*>& to_select_1,
                                          const Rarray<Solution*>& to_select_2,
                                          const Rarray<individual>& fitness_values, unsigned int,
                                          bool remplace) const {
    return Selection_Best_Distinct::select_one(to_select_1, to_select_2, fitness_values, 0,
                                               remplace);
}

// ---------------------------------------------------------------- Printed names

std::ostream& operator<<(std::ostream& os, const Selection& sel) {
    const unsigned int number = sel.number_selection();
    if (number < sizeof(selection_names) / sizeof(selection_names[0]))
        os << selection_names[number];
    return os;
}

std::ostream& operator<<(std::ostream& os, const Selection_Tournament&) {
    return os << selection_names[1];
}

std::ostream& operator<<(std::ostream& os, const Selection_Roulette_Wheel&) {
    return os << selection_names[2];
}

std::ostream& operator<<(std::ostream& os, const Selection_Rank&) {
    return os << selection_names[3];
}

std::ostream& operator<<(std::ostream& os, const Selection_Best&) {
    return os << selection_names[4];
}

std::ostream& operator<<(std::ostream& os, const Selection_Worst&) {
    return os << selection_names[5];
}

std::ostream& operator<<(std::ostream& os, const Selection_Best_Distinct&) {
    return os << selection_names[6];
}

} // namespace Varlo

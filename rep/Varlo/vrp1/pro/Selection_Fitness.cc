/*
 * Chooses solutions from a table of fitness entries by tournament, by slices of a wheel, by a draw
 * among the best ranked, or by walking the sorted table from either end. The tournament compares
 * raw fitness at each draw; for the others prepare first rewrites or reorders the table, and
 * select_one must then get that same table. They settle the preference of remplace in prepare, so
 * their select_one ignores the flag. The walks keep their position in the object, and prepare
 * rewinds it. Each select_one needs at least one entry.
 */
#include "pro/Selection_Fitness.hh"

#include <cfloat>
#include <cmath>

#include "pro/Direction.hh"
#include "pro/Exchange_Sort.hh"
#include "req/Solution.hh"

namespace Varlo {

// ---------------------------------------------------------------- Tournament

Selection_Tournament::Selection_Tournament(Direction dir) : Selection(kSelectTournament, dir) {}

Selection_Tournament::~Selection_Tournament() {}

Solution& Selection_Tournament::select_one(const Rarray<Solution*>& to_select_1,
                                           const Rarray<Solution*>& to_select_2,
                                           const Rarray<individual>& fitness_values,
                                           unsigned int tournament_size, bool remplace) const {
    const int n = fitness_values.size();
    const unsigned int new_tournament_size = tournament_size == 0 ? 1 : tournament_size;
    // The start is an infinity whose sign comes from the numeric value of direction, and remplace
    // flips it, so this line depends on the values of that enum.
    double best_fitness = -static_cast<int>(direction) * infinity();
    if (remplace)
        best_fitness = -best_fitness;
    const Direction wanted = preferred(direction, remplace);
    int best_sol = 0;

    for (unsigned int t = 0; t < new_tournament_size; t++) {
        const int r = rand_int(0, n - 1);
        const int index = fitness_values[r].index;
        const double f = fitness_values[index].fitness;
        if (better(wanted, f, best_fitness)) {
            best_fitness = f;
            best_sol = fitness_values[index].index;
        }
    }
    return designated(to_select_1, to_select_2, best_sol);
}

// ---------------------------------------------------------------- Roulette wheel

Selection_Roulette_Wheel::Selection_Roulette_Wheel(Direction dir)
    : Selection(kSelectRouletteWheel, dir) {}

Selection_Roulette_Wheel::~Selection_Roulette_Wheel() {}

void Selection_Roulette_Wheel::prepare(Rarray<individual>& fitness_values, bool remplace) {
    const int n = fitness_values.size();
    const bool favour_small = !highest_is_best(preferred(direction, remplace));

    // Small fitness is favoured by inverting it. Fitness 1 and 3 become 1 and 0.333, a sum of
    // 1.333, and end as bounds 0.75 and 1, so the smaller one takes three quarters of the wheel.
    if (favour_small) {
        // A zero cannot be inverted, so the zeros share what is left of DBL_MAX. With fitness 0
        // and 2 practically the whole wheel goes to the zero; two zeros get about half each.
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
    // The sum can overflow to infinity, and dividing by that would make every finite slice zero
    // wide.
    const double divisor = overall_fitness > DBL_MAX ? DBL_MAX : overall_fitness;

    // Each bound is the sum of the shares so far: 0.75 and 0.25 become 0.75 and 1. The walk in
    // select_one relies on rising bounds, so no share may be negative. The original fitness is
    // gone afterwards.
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

Selection_Rank::Selection_Rank(Direction dir) : Selection(kSelectRank, dir) {}

Selection_Rank::Selection_Rank(unsigned int _number_sel, Direction dir)
    : Selection(_number_sel, dir) {}

Selection_Rank::~Selection_Rank() {}

void Selection_Rank::prepare(Rarray<individual>& fitness_values, bool remplace) {
    // reset is virtual, so this call rewinds the walk of a derived class and a new batch starts at
    // its first choice.
    reset();
    const bool descendent = highest_is_best(preferred(direction, remplace));
    exchange_sort(fitness_values, descendent);
}

Solution& Selection_Rank::select_one(const Rarray<Solution*>& to_select_1,
                                     const Rarray<Solution*>& to_select_2,
                                     const Rarray<individual>& fitness_values, unsigned int portion,
                                     bool) const {
    const unsigned int n = fitness_values.size();
    // portion is a percentage, and a value outside 1 to 100 means the whole table. With 10
    // entries, 25 gives m = 2, a draw between the first two; 5 gives 0, raised to 1 below.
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

Selection_Best::Selection_Best(Direction dir) : Selection_Best(kSelectBest, dir) {}

Selection_Best::Selection_Best(unsigned int _number_sel, Direction dir)
    : Selection_Rank(_number_sel, dir), selection_best_position(0) {}

Selection_Best::~Selection_Best() {}

Solution& Selection_Best::select_one(const Rarray<Solution*>& to_select_1,
                                     const Rarray<Solution*>& to_select_2,
                                     const Rarray<individual>& fitness_values,
                                     unsigned int position, bool) const {
    const unsigned int n = fitness_values.size();
    unsigned int position_to_return;
    // A position of 1 or more is counted from 1 and leaves the counter alone; 0 takes the next of
    // the walk. With 3 entries, calls with 0 visit places 0, 1, 2 and then 0 again through the
    // remainder below, and position 5 gives place 1. The counter is mutable, so it moves although
    // the method is const.
    if (position >= 1)
        position_to_return = position - 1;
    else
        position_to_return = selection_best_position++;
    return designated(to_select_1, to_select_2, fitness_values[position_to_return % n].index);
}

void Selection_Best::reset() { selection_best_position = 0; }

Selection_Worst::Selection_Worst(Direction dir)
    : Selection_Rank(kSelectWorst, dir), selection_worst_position(0) {}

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
    // Counts back from the end of the sorted table: with 4 entries, position 1 gives place 3,
    // position 4 gives place 0, and position 5 wraps to place 3.
    return designated(to_select_1, to_select_2,
                      fitness_values[n - 1 - (position_to_return % n)].index);
}

void Selection_Worst::reset() { selection_worst_position = 0; }

// ---------------------------------------------------------------- Best distinct

Selection_Best_Distinct::Selection_Best_Distinct(Direction dir)
    : Selection_Best_Distinct(kSelectBestDistinct, dir) {}

Selection_Best_Distinct::Selection_Best_Distinct(unsigned int _number_sel, Direction dir)
    : Selection_Best(_number_sel, dir) {}

Selection_Best_Distinct::~Selection_Best_Distinct() {}

void Selection_Best_Distinct::prepare(Rarray<individual>& fitness_values, bool remplace) {
    Selection_Rank::prepare(fitness_values, remplace);
    const int n = fitness_values.size();
    // The first entry is read below, so an empty table stops here, its walk already rewound.
    if (n == 0)
        return;
    // Sorted, so the entry chosen last is the nearest chosen one.
    clones.clear();
    double chosen = fitness_values[0].fitness;
    // kept is the next free place and never passes i, so no unread entry is overwritten. Fitness
    // 10, 10, 12, 12, 15 becomes 10, 12, 15, 10, 12.
    int kept = 1;
    for (int i = 1; i < n; i++) {
        const individual entry = fitness_values[i];
        // Measured from the last kept entry, not from the neighbour: of 1, 1.0000008 and 1.0000016
        // the second is a clone, but the third is kept, being 1.6e-6 from the first.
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

// ---------------------------------------------------------------- Printed names

std::ostream& operator<<(std::ostream& os, const Selection_Tournament&) {
    // The static type picks the overload; through a Selection reference the general operator
    // prints by the object's number instead. The row is used without a null test, so the table
    // must keep one for this number.
    return os << selection_kind(kSelectTournament)->printed_name;
}

std::ostream& operator<<(std::ostream& os, const Selection_Roulette_Wheel&) {
    return os << selection_kind(kSelectRouletteWheel)->printed_name;
}

std::ostream& operator<<(std::ostream& os, const Selection_Rank&) {
    return os << selection_kind(kSelectRank)->printed_name;
}

std::ostream& operator<<(std::ostream& os, const Selection_Best&) {
    return os << selection_kind(kSelectBest)->printed_name;
}

std::ostream& operator<<(std::ostream& os, const Selection_Worst&) {
    return os << selection_kind(kSelectWorst)->printed_name;
}

std::ostream& operator<<(std::ostream& os, const Selection_Best_Distinct&) {
    return os << selection_kind(kSelectBestDistinct)->printed_name;
}

} // namespace Varlo

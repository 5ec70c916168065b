/*
 * Ranks a table's solutions by a value that joins fitness with diversity, then hands them out by
 * tournament or as an ordered walk. Where the solutions are given, load_table fills a
 * Biased_Fitness; the tournament copies out one value per table position, while the survivors
 * rewrite the table itself in the order computed. select_one relies on what the last prepare left,
 * so it must get the same table, unchanged and with at least one entry.
 */
#include "pro/Selection_Biased.hh"

#include "Quorra/deadline.hh"
#include "req/Solution.hh"

namespace Varlo {

// ---------------------------------------------------------------- Biased fitness

namespace {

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
        const Solution& a = Selection::designated(to_select_1, to_select_2, table[i].index);
        biased.member(i, table[i].fitness, a.feasible());
        // The clock is read once a row, and no more after it has run out, so a row begun in time
        // gets its real distances to the end.
        out_of_time = out_of_time || deadline_passed();
        for (int j = 0; j < i; j++) {
            const Solution& b = Selection::designated(to_select_1, to_select_2, table[j].index);
            // With j below i each pair is measured once: 4 members need 6 distances.
            biased.distance(i, j, out_of_time ? 1.0 : a.distance(b));
        }
    }
}
} // namespace

Selection_Biased_Tournament::Selection_Biased_Tournament(Direction dir)
    : Selection(kSelectBiasedTournament, dir) {}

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
    // A size of 0 still draws once, which makes the choice a plain random one.
    const unsigned int rounds = tournament_size == 0 ? 1 : tournament_size;
    int chosen = -1;
    for (unsigned int t = 0; t < rounds; t++) {
        const int r = rand_int(0, n - 1);
        // The smaller value is the better one, and remplace turns the test round. With values 3,
        // 1, 2 and draws 0, 2, 1, position 1 wins; under remplace position 0 stays. The first draw
        // always wins, and a tie keeps the earlier draw.
        const bool wins =
            chosen < 0 || (remplace ? _value[r] > _value[chosen] : _value[r] < _value[chosen]);
        if (wins)
            chosen = r;
    }
    return designated(to_select_1, to_select_2, fitness_values[chosen].index);
}

Selection_Survivors::Selection_Survivors(Direction dir)
    : Selection_Best_Distinct(kSelectSurvivors, dir), _keep(0) {}

Selection_Survivors::~Selection_Survivors() {}

void Selection_Survivors::prepare(Rarray<individual>& fitness_values, bool remplace) {
    reset();
    Selection_Best_Distinct::prepare(fitness_values, remplace);
}

void Selection_Survivors::prepare(Rarray<individual>& fitness_values,
                                  const Rarray<Solution*>& to_select_1,
                                  const Rarray<Solution*>& to_select_2, bool) {
    // This path does not pass through Selection_Rank::prepare, so without this call the walk would
    // go on from the last batch's position.
    reset();
    const int n = fitness_values.size();
    load_table(_biased, fitness_values, to_select_1, to_select_2, direction);
    _biased.survivors(_keep == 0 ? n : static_cast<int>(_keep), _order);
    // The loop below overwrites the table, so it reads from a copy: an _order of 2, 0, 1 turns A,
    // B, C into C, A, B.
    _copy.assign(fitness_values.get_first(), fitness_values.get_first() + n);
    for (int i = 0; i < n; i++)
        fitness_values[i] = _copy[_order[i]];
}

Solution& Selection_Survivors::select_one(const Rarray<Solution*>& to_select_1,
                                          const Rarray<Solution*>& to_select_2,
                                          const Rarray<individual>& fitness_values, unsigned int,
                                          bool remplace) const {
    // The 0 makes the inherited walk use its own counter; a restart of 1 or more passed on would
    // pick one fixed position each time.
    return Selection_Best_Distinct::select_one(to_select_1, to_select_2, fitness_values, 0,
                                               remplace);
}

} // namespace Varlo

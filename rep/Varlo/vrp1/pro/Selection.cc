/*
 * Holds what the selections share: a default uniform draw, a preparation step that does nothing
 * unless replaced, and the mapping from a table index to a solution. Two pools are numbered as one
 * sequence, the first pool's solutions before the second's.
 */
#include "pro/Selection.hh"

#include "req/Solution.hh"

namespace Varlo {

Selection::Selection(Direction dir) : _number_selection(0), direction(dir) {}

Selection::Selection(unsigned int _number_sel, Direction dir)
    : _number_selection(_number_sel), direction(dir) {}

Selection::~Selection() {}

Solution& Selection::designated(const Rarray<Solution*>& to_select_1,
                                const Rarray<Solution*>& to_select_2, int k) {
    // With 10 solutions in the first pool, k = 9 is its last and k = 12 is entry 2 of the second.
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
    // The drawn row is not itself a solution number; its index field is, so the draw still works
    // on a reordered table.
    return designated(to_select_1, to_select_2, fitness_values[r].index);
}

unsigned int Selection::number_selection() const { return _number_selection; }

std::ostream& operator<<(std::ostream& os, const Selection& sel) {
    // A number without a known kind prints nothing.
    if (const Selection_Kind* kind = selection_kind(sel.number_selection()))
        os << kind->printed_name;
    return os;
}

} // namespace Varlo

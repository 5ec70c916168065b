/*
 * Builds the selections and inter operators of the process at fixed list positions and hands them
 * out by reference, so that a configured number is all a caller needs to reach an operator. Each
 * lookup checks its index first and ends in a fatal error when the list is too short. The
 * constructor adds no intra operators: that list starts empty and is reached through
 * intra_operators().
 */
#include "pro/Operator_Pool.hh"

#include "Quorra/check.hh"
#include "Quorra/fatal.hh"
#include "req/Problem.hh"

namespace Varlo {

Operator_Pool::Operator_Pool(const Problem& pbm) {
    // List positions are the selection numbers, one per row of the table.
    for (unsigned int number = 0; number < selection_count(); number++) {
        Selection* selection = selection_kind(number)->make(pbm.direction());
        // The position in the list must equal the number the selection reports for itself;
        // otherwise a configured number would silently pick a different selection.
        QUORRA_CHECK("Varlo.pro", selection->number_selection() == number);
        _selectors.append(selection);
    }

    // The order of these two lines is the numbering that inter_operator() looks up: swapped, index
    // 0 would give Plan_Sharing.
    _inter_operators.append(new Migration(pbm.direction()));
    _inter_operators.append(new Plan_Sharing(pbm.direction()));
}

Operator_Pool::~Operator_Pool() {
    _inter_operators.remove();
    _selectors.remove();
    _intra_operators.remove();
}

Intra_Operator& Operator_Pool::intra_operator(unsigned int index) const {
    // With an empty list even index 0 is refused.
    if (!(index < static_cast<unsigned int>(_intra_operators.size())))
        fatal_condition("Varlo.pro", __PRETTY_FUNCTION__, "index < _intra_operators.size()");
    return _intra_operators[index];
}

// A const pool still gives out a list that can be changed, which is why the member is mutable.
Rlist<Intra_Operator>& Operator_Pool::intra_operators() const { return _intra_operators; }

Selection& Operator_Pool::selector(unsigned int index) const {
    if (!(index < static_cast<unsigned int>(_selectors.size())))
        fatal_condition("Varlo.pro", __PRETTY_FUNCTION__, "index < _selectors.size()");
    return _selectors[index];
}

const Rlist<Selection>& Operator_Pool::selectors() const { return _selectors; }

Inter_Operator& Operator_Pool::inter_operator(unsigned int index) const {
    if (!(index < static_cast<unsigned int>(_inter_operators.size())))
        fatal_condition("Varlo.pro", __PRETTY_FUNCTION__, "index < _inter_operators.size()");
    return _inter_operators[index];
}

const Rlist<Inter_Operator>& Operator_Pool::inter_operators() const { return _inter_operators; }

} // namespace Varlo

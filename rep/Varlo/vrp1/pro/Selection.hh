#ifndef VARLO_PRO_SELECTION_HH
#define VARLO_PRO_SELECTION_HH

#include <iostream>

#include "Quorra/Quorra.hh"
#include "Varlostructures.hh"
#include "pro/Tuning.hh"

namespace Varlo {

class Solution;

// The selection numbers, each written once: the table in
// pro/Selection_Table.cc makes the selection of every number, and each
// class's constructor gives its objects the number of its row.
enum Selection_Number : unsigned int {
    kSelectRandom = 0,
    kSelectTournament = 1,
    kSelectRouletteWheel = 2,
    kSelectRank = 3,
    kSelectBest = 4,
    kSelectWorst = 5,
    kSelectBestDistinct = 6,
    kSelectBiasedTournament = 7,
    kSelectSurvivors = 8,
};

// Random selection (number 0) and the base of the selection family. A batch of
// choices is one prepare() followed by select_one() calls over the same table;
// remplace=true turns the preference toward bad solutions.
class Selection {
protected:
    unsigned int _number_selection;
    const Direction direction;

public:
    // The solution that index k designates in to_select_1 followed by to_select_2.
    static Solution& designated(const Rarray<Solution*>& to_select_1,
                                const Rarray<Solution*>& to_select_2, int k);

    explicit Selection(Direction dir);
    Selection(unsigned int _number_sel, Direction dir);
    virtual ~Selection();

    virtual void prepare(Rarray<individual>& fitness_values, bool remplace);
    // The same for a table of solutions of to_select_1 followed by
    // to_select_2; the selections that weigh diversity look at them.
    virtual void prepare(Rarray<individual>& fitness_values, const Rarray<Solution*>& to_select_1,
                         const Rarray<Solution*>& to_select_2, bool remplace);
    virtual Solution& select_one(const Rarray<Solution*>& to_select_1,
                                 const Rarray<Solution*>& to_select_2,
                                 const Rarray<individual>& fitness_values, unsigned int dummy,
                                 bool remplace) const;
    unsigned int number_selection() const;
    // The diversity figures of the selections that weigh diversity (7, 8);
    // the others have none.
    virtual void tune(const Diversity_Tuning&) {}
};

// One member of the family. Adding a selection is one number above, one row
// of the table and the class; the pool, the printed names and the
// configuration printer follow from the table.
struct Selection_Kind {
    unsigned int number;           // its row's position in the table
    const char* class_name;        // the C++ class that make() builds
    const char* printed_name;      // what operator<< writes
    Selection* (*make)(Direction); // a new selection, owned by the caller
};

// The family's extent: the selections are numbered 0 .. selection_count() - 1.
unsigned int selection_count();
// The row of selection `number`; null past the table.
const Selection_Kind* selection_kind(unsigned int number);

// The printed name of the object's selection number; nothing past the table.
std::ostream& operator<<(std::ostream& os, const Selection& sel);

} // namespace Varlo

#endif

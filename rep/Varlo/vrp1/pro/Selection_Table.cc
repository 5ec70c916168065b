/*
 * Holds one constant row per selection and looks rows up by number. The lookup goes by position,
 * so a row must stand at the place of its number; one out of order would build and print a
 * different selection.
 */
#include "pro/Selection.hh"
#include "pro/Selection_Biased.hh"
#include "pro/Selection_Fitness.hh"

namespace Varlo {

namespace {

// Gives each class a function of the one type that the make column takes; Kind needs a public
// constructor from a Direction.
template <class Kind> Selection* make(Direction dir) { return new Kind(dir); }

// The selection family, one row per number, in number order.
const Selection_Kind kFamily[] = {
    {kSelectRandom, "Selection", "Random Selection", make<Selection>},
    {kSelectTournament, "Selection_Tournament", "Tournament Selection.",
     make<Selection_Tournament>},
    {kSelectRouletteWheel, "Selection_Roulette_Wheel", "Roulette Wheel Selection.",
     make<Selection_Roulette_Wheel>},
    {kSelectRank, "Selection_Rank", "Rank-Ordered Selection.", make<Selection_Rank>},
    {kSelectBest, "Selection_Best", "Selection of best ordered individuals.", make<Selection_Best>},
    {kSelectWorst, "Selection_Worst", "Selection of worst ordered individuals.",
     make<Selection_Worst>},
    {kSelectBestDistinct, "Selection_Best_Distinct", "Best Distinct Selection.",
     make<Selection_Best_Distinct>},
    {kSelectBiasedTournament, "Selection_Biased_Tournament", "Biased Fitness Tournament Selection.",
     make<Selection_Biased_Tournament>},
    {kSelectSurvivors, "Selection_Survivors", "Survivors by Biased Fitness.",
     make<Selection_Survivors>},
};

// Counted from the array, so a new row is included without a change here.
const unsigned int kFamilySize = sizeof kFamily / sizeof kFamily[0];

} // namespace

unsigned int selection_count() { return kFamilySize; }

// With 9 rows, 8 gives the last one and 9 gives null.
const Selection_Kind* selection_kind(unsigned int number) {
    return number < kFamilySize ? &kFamily[number] : nullptr;
}

} // namespace Varlo

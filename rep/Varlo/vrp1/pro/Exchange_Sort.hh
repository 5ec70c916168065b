#ifndef VARLO_PRO_EXCHANGE_SORT_HH
#define VARLO_PRO_EXCHANGE_SORT_HH

#include "Quorra/Quorra.hh"
#include "Varlostructures.hh"

namespace Varlo {

// The rank selections' sort of a fitness table, best first for `descending`
// (greater fitness first) and worst first otherwise. Its order of equal
// values is the exchange sort's, which the best and worst walks expose: for
// each position i, every later entry that beats the one at i trades places
// with it. Not a stable sort, and not to be replaced by one.
void exchange_sort(Rarray<individual>& table, bool descending);

} // namespace Varlo

#endif

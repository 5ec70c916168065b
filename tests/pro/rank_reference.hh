#ifndef VRP_TESTS_PRO_RANK_REFERENCE_HH
#define VRP_TESTS_PRO_RANK_REFERENCE_HH

#include "Quorra/Rarray.hh"
#include "Varlostructures.hh"

namespace pro_test {

// The exchange sort entry by entry, as Selection_Rank::prepare sorted before:
// the order it must still give, equal values included.
inline void plain_exchange_sort(Rarray<Varlo::individual>& t, bool descendent) {
    for (int i = 0; i < t.size(); i++)
        for (int j = i + 1; j < t.size(); j++)
            if (descendent ? t[j].fitness > t[i].fitness : t[i].fitness > t[j].fitness) {
                const Varlo::individual interchange = t[i];
                t[i] = t[j];
                t[j] = interchange;
            }
}

} // namespace pro_test

#endif

#ifndef VRP_TESTS_REQ_MUTATION_REFERENCE_HH
#define VRP_TESTS_REQ_MUTATION_REFERENCE_HH

#include "Quorra/random.hh"
#include "req/Mutation.hh"
#include "req/Solution.hh"

namespace req_test {

// The reversal climb evaluated the plain way: every tried reversal is made
// on a working copy of the tour, the whole copy is evaluated, and a rejected
// reversal is undone. Same draws, same rule for keeping a reversal as
// Mutation::mutate.
inline void reference_mutate(Varlo::Solution& sol) {
    Varlo::Solution aux(sol);
    const int max = static_cast<int>(sol.dimension());
    double fit = sol.fitness();
    const ::Direction d = sol.pbm().direction();
    for (int i = 0; i < max; i++)
        for (int j = i + 1; j < max; j++) {
            if (!(rand01() < Varlo::Mutation::prob))
                continue;
            aux.routes().invert(i, j);
            const double fit_a = aux.fitness();
            const bool better = d == ::maximize ? fit_a > fit + 1e-6 : fit_a < fit - 1e-6;
            if (better) {
                sol.routes().invert(i, j);
                fit = fit_a;
            } else {
                aux.routes().invert(i, j);
            }
        }
}

} // namespace req_test

#endif

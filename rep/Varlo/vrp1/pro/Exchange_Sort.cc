#include "pro/Exchange_Sort.hh"

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Varlo {

namespace {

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

// The exchange sort, done with the entry at i held aside and the entries that beat it found by a
// scan over the fitness values alone, which trades the same entries in the same order. In a
// generation's table most passes trade a few times, and the vector scan skips the rest quickly; a
// table that starts far from sorted makes passes that trade at every other entry, where looking at
// each entry in turn is quicker. The number of trades of one pass foretells the next one's.
template <bool greater> void sort_by(Rarray<individual>& t) {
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

void exchange_sort(Rarray<individual>& table, bool descending) {
    if (descending)
        sort_by<true>(table);
    else
        sort_by<false>(table);
}

} // namespace Varlo

#ifndef VARLO_REQ_CROSSOVER_PMX_HH
#define VARLO_REQ_CROSSOVER_PMX_HH

#include <iostream>

#include "req/Intra_Operator.hh"

namespace Varlo {

struct PmxTestAccess;

// Intra operator 0: partially mapped crossover that resolves a clash by
// finding the value in the exchanged segment; a mapping cycle, which valid
// parents never make, leaves -1 for complete to fill. The segment is indexed
// by value, so a cross costs time linear in the tour's length.
class Crossover_PMX1 : public Intra_Operator {
private:
    friend struct PmxTestAccess;
    // The value that entry oldValue of parent s1 takes against the segment
    // l1..l2-1 of parent s2, searched position by position; -1 on a mapping
    // cycle. Allocates nothing. cross resolves the same way through an index.
    int newValue(const int oldValue, const int l1, const int l2, Rarray<int>& s1,
                 Rarray<int>& s2) const;
    // Fills every -1 entry with the smallest value the tour lacks, in position order.
    void complete(Solution& s) const;

public:
    Crossover_PMX1();
    ~Crossover_PMX1() override;

    void execute(Rarray<Solution*>& sols) const override;
    void setup(char* line) override;
    void RefreshState(const StateCenter& _sc) const override;
    void UpdateFromState(const StateCenter& _sc) override;

    // Replaces the parents by their children. Draws limit2 = rand_int(1, D-1),
    // then limit1 = rand_int(0, limit2-1); the parents must be permutations
    // of the same dimension D.
    void cross(Solution& sol1, Solution& sol2) const;
    // The same with a given segment limit1..limit2-1, 0 <= limit1 < limit2 <= D-1.
    void cross(Solution& sol1, Solution& sol2, int limit1, int limit2) const;
};

// Intra operator 2: the same crossover resolving clashes through a table of
// the segment's mapping. Same draws, same children as Crossover_PMX1.
class Crossover_PMX2 : public Intra_Operator {
private:
    friend struct PmxTestAccess;
    // Follows the mapping n (value-1 to value-1, -1 outside the segment) from
    // oldValue; on a cycle returns the value met a second time.
    int newValue(const int oldValue, const Rarray<int>& n) const;
    void complete(Solution& s) const;

public:
    Crossover_PMX2();
    ~Crossover_PMX2() override;

    void execute(Rarray<Solution*>& sols) const override;
    void setup(char* line) override;
    void RefreshState(const StateCenter& _sc) const override;
    void UpdateFromState(const StateCenter& _sc) override;

    void cross(Solution& sol1, Solution& sol2) const;
    void cross(Solution& sol1, Solution& sol2, int limit1, int limit2) const;
};

std::ostream& operator<<(std::ostream& os, const Crossover_PMX1& cross);
std::ostream& operator<<(std::ostream& os, const Crossover_PMX2& cross);

} // namespace Varlo

#endif

#ifndef VARLO_REQ_CROSSOVER_ER_HH
#define VARLO_REQ_CROSSOVER_ER_HH

#include <iostream>

#include "req/Intra_Operator.hh"

namespace Varlo {

// Intra operator 5: edge recombination. Both parents are read as closed
// cycles; each child grows from its parent's first entry, always moving to the
// neighbour (in either parent) that has the fewest neighbours left.
class Crossover_ER : public Intra_Operator {
private:
    friend class Intra_Operator; // replace_by_children calls crossAux
    // Adjacency lists hold at most this many entries: two per parent.
    static const int kListSize = 4;

    // Writes into `child` (dimension entries) the child that starts with
    // sol1's first entry; one rand_int draw per dead end, plus one at the end.
    void crossAux(const Solution& sol1, const Solution& sol2, int* child) const;
    // Lists (indexed by value - 1, holding values) of the neighbours in s1,
    // then the new ones in s2; p and c_p receive a copy.
    void create_map(int** m, int* c_m, int** p, int* c_p, const Solution& s1,
                    const Solution& s2) const;
    // Removes value c + 1 from every list that holds it and marks it placed.
    void remove_of_map(int c, int** m, int* c_m, int** p, int* c_p) const;
    // Removes value e + 1 from the list of value l + 1.
    void remove_pos(int e, int l, int** m, int* c_m) const;
    // The neighbour of p + 1 (list m) with the fewest neighbours left; among
    // equals the last in the list. Returns value - 1.
    int choose_minimum(int p, int* m, int* c) const;
    // The first value - 1 still to be placed from a random start, wrapping; 0 if none.
    int choose_random(int* c, int size) const;
    bool is_in(int p, int* m, int size) const;

public:
    Crossover_ER();
    ~Crossover_ER() override;

    void execute(Rarray<Solution*>& sols) const override;
    void setup(char* line) override;
    void RefreshState(const StateCenter& _sc) const override;
    void UpdateFromState(const StateCenter& _sc) override;

    // Replaces the parents, permutations of one dimension, by their children;
    // both children are built from the unchanged parents.
    void cross(Solution& sol1, Solution& sol2) const;
};

std::ostream& operator<<(std::ostream& os, const Crossover_ER& cross);

} // namespace Varlo

#endif

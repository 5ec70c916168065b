#ifndef VARLO_PRO_SELECTION_HH
#define VARLO_PRO_SELECTION_HH

#include <iostream>
#include <vector>

#include "Quorra/Quorra.hh"
#include "Varlostructures.hh"
#include "pro/Biased_Fitness.hh"

namespace Varlo {

class Solution;

// Random selection (number 0) and the base of the selection family. A batch of
// choices is one prepare() followed by select_one() calls over the same table;
// remplace=true turns the preference toward bad solutions.
class Selection {
protected:
    unsigned int _number_selection;
    const Direction direction;

    // The solution that index k designates in to_select_1 followed by to_select_2.
    static Solution& designated(const Rarray<Solution*>& to_select_1,
                                const Rarray<Solution*>& to_select_2, int k);

public:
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
};

class Selection_Tournament : public Selection {
public:
    explicit Selection_Tournament(Direction dir);
    ~Selection_Tournament() override;
    Solution& select_one(const Rarray<Solution*>& to_select_1,
                         const Rarray<Solution*>& to_select_2,
                         const Rarray<individual>& fitness_values, unsigned int tournament_size,
                         bool remplace) const override;
};

class Selection_Roulette_Wheel : public Selection {
public:
    explicit Selection_Roulette_Wheel(Direction dir);
    ~Selection_Roulette_Wheel() override;
    // Rewrites every fitness into the upper bound of its slice of [0, 1).
    void prepare(Rarray<individual>& fitness_values, bool remplace) override;
    Solution& select_one(const Rarray<Solution*>& to_select_1,
                         const Rarray<Solution*>& to_select_2,
                         const Rarray<individual>& fitness_values, unsigned int dummy,
                         bool remplace) const override;
};

class Selection_Rank : public Selection {
protected:
    Selection_Rank(unsigned int _number_sel, Direction dir);

public:
    explicit Selection_Rank(Direction dir);
    ~Selection_Rank() override;
    // Sorts the table so that the favoured solutions come first.
    void prepare(Rarray<individual>& fitness_values, bool remplace) override;
    Solution& select_one(const Rarray<Solution*>& to_select_1,
                         const Rarray<Solution*>& to_select_2,
                         const Rarray<individual>& fitness_values, unsigned int portion,
                         bool remplace) const override;
    virtual void reset();
};

class Selection_Best : public Selection_Rank {
private:
    mutable unsigned int selection_best_position;

protected:
    Selection_Best(unsigned int _number_sel, Direction dir);

public:
    explicit Selection_Best(Direction dir);
    ~Selection_Best() override;
    Solution& select_one(const Rarray<Solution*>& to_select_1,
                         const Rarray<Solution*>& to_select_2,
                         const Rarray<individual>& fitness_values, unsigned int position,
                         bool remplace) const override;
    void reset() override;
};

class Selection_Worst : public Selection_Rank {
private:
    mutable unsigned int selection_worst_position;

public:
    explicit Selection_Worst(Direction dir);
    ~Selection_Worst() override;
    Solution& select_one(const Rarray<Solution*>& to_select_1,
                         const Rarray<Solution*>& to_select_2,
                         const Rarray<individual>& fitness_values, unsigned int position,
                         bool remplace) const override;
    void reset() override;
};

// Number 6: the best walk over a table whose clones (a fitness within
// kCloneTolerance of the entry chosen before it) stand behind every distinct
// entry, so the distinct ones are chosen first, then the best clones.
class Selection_Best_Distinct : public Selection_Best {
private:
    std::vector<individual> clones; // prepare's scratch; grows, never shrinks

public:
    static constexpr double kCloneTolerance = 1e-6;

    explicit Selection_Best_Distinct(Direction dir);
    ~Selection_Best_Distinct() override;
    // Sorts like the rank selection, then moves the clones, in their sorted
    // order, behind the distinct entries.
    void prepare(Rarray<individual>& fitness_values, bool remplace) override;
};

// Number 7: a tournament of the given size (drawn uniformly, one rand_int
// each) on the biased fitness of the table's solutions: their fitness with
// their diversity inside the feasible or the infeasible group. Without the
// solutions, on fitness alone.
class Selection_Biased_Tournament : public Selection {
private:
    Biased_Fitness _biased;
    std::vector<double> _value; // by table position

public:
    explicit Selection_Biased_Tournament(Direction dir);
    ~Selection_Biased_Tournament() override;
    void prepare(Rarray<individual>& fitness_values, bool remplace) override;
    void prepare(Rarray<individual>& fitness_values, const Rarray<Solution*>& to_select_1,
                 const Rarray<Solution*>& to_select_2, bool remplace) override;
    Solution& select_one(const Rarray<Solution*>& to_select_1,
                         const Rarray<Solution*>& to_select_2,
                         const Rarray<individual>& fitness_values, unsigned int tournament_size,
                         bool remplace) const override;
};

// Number 8: survivors. prepare reorders the table so that the members that
// Biased_Fitness::survivors keeps when `keep` (the parameter of the last
// prepare's caller: the parents' number, see keep()) remain come first, best
// fitness first; select_one walks it from the start, draws nothing. Without
// the solutions, the best distinct walk.
class Selection_Survivors : public Selection_Best_Distinct {
private:
    Biased_Fitness _biased;
    std::vector<int> _order;
    std::vector<individual> _copy;
    unsigned int _keep;

public:
    explicit Selection_Survivors(Direction dir);
    ~Selection_Survivors() override;
    // How many the next prepare keeps.
    void keep(unsigned int count) { _keep = count; }
    void prepare(Rarray<individual>& fitness_values, bool remplace) override;
    void prepare(Rarray<individual>& fitness_values, const Rarray<Solution*>& to_select_1,
                 const Rarray<Solution*>& to_select_2, bool remplace) override;
    // The next of the walk; the parameter (the restart) plays no part.
    Solution& select_one(const Rarray<Solution*>& to_select_1,
                         const Rarray<Solution*>& to_select_2,
                         const Rarray<individual>& fitness_values, unsigned int restart,
                         bool remplace) const override;
};

// The printed name of the object's selection number; nothing above 8.
std::ostream& operator<<(std::ostream& os, const Selection& sel);
std::ostream& operator<<(std::ostream& os, const Selection_Tournament& sel);
std::ostream& operator<<(std::ostream& os, const Selection_Roulette_Wheel& sel);
std::ostream& operator<<(std::ostream& os, const Selection_Rank& sel);
std::ostream& operator<<(std::ostream& os, const Selection_Best& sel);
std::ostream& operator<<(std::ostream& os, const Selection_Worst& sel);
std::ostream& operator<<(std::ostream& os, const Selection_Best_Distinct& sel);

} // namespace Varlo

#endif

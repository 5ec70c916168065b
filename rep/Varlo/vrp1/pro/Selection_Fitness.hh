#ifndef VARLO_PRO_SELECTION_FITNESS_HH
#define VARLO_PRO_SELECTION_FITNESS_HH

#include <iostream>
#include <vector>

#include "pro/Selection.hh"

namespace Varlo {

// The selections that look at the fitness table alone: numbers 1 to 6.

class Selection_Tournament : public Selection {
public:
    explicit Selection_Tournament(Direction dir);
    ~Selection_Tournament() override;
    Solution& select_one(const Rarray<Solution*>& to_select_1, const Rarray<Solution*>& to_select_2,
                         const Rarray<individual>& fitness_values, unsigned int tournament_size,
                         bool remplace) const override;
};

class Selection_Roulette_Wheel : public Selection {
public:
    explicit Selection_Roulette_Wheel(Direction dir);
    ~Selection_Roulette_Wheel() override;
    // Rewrites every fitness into the upper bound of its slice of [0, 1).
    void prepare(Rarray<individual>& fitness_values, bool remplace) override;
    Solution& select_one(const Rarray<Solution*>& to_select_1, const Rarray<Solution*>& to_select_2,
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
    Solution& select_one(const Rarray<Solution*>& to_select_1, const Rarray<Solution*>& to_select_2,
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
    Solution& select_one(const Rarray<Solution*>& to_select_1, const Rarray<Solution*>& to_select_2,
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
    Solution& select_one(const Rarray<Solution*>& to_select_1, const Rarray<Solution*>& to_select_2,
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

protected:
    Selection_Best_Distinct(unsigned int _number_sel, Direction dir);

public:
    static constexpr double kCloneTolerance = 1e-6;

    explicit Selection_Best_Distinct(Direction dir);
    ~Selection_Best_Distinct() override;
    // Sorts like the rank selection, then moves the clones, in their sorted
    // order, behind the distinct entries.
    void prepare(Rarray<individual>& fitness_values, bool remplace) override;
};

// Each class's own printed name, the one of its row.
std::ostream& operator<<(std::ostream& os, const Selection_Tournament& sel);
std::ostream& operator<<(std::ostream& os, const Selection_Roulette_Wheel& sel);
std::ostream& operator<<(std::ostream& os, const Selection_Rank& sel);
std::ostream& operator<<(std::ostream& os, const Selection_Best& sel);
std::ostream& operator<<(std::ostream& os, const Selection_Worst& sel);
std::ostream& operator<<(std::ostream& os, const Selection_Best_Distinct& sel);

} // namespace Varlo

#endif

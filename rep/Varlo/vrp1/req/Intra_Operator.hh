#ifndef VARLO_REQ_INTRA_OPERATOR_HH
#define VARLO_REQ_INTRA_OPERATOR_HH

#include <iostream>
#include <vector>

#include "Quorra/Rarray.hh"
#include "Quorra/States.hh"
#include "Quorra/check.hh"
#include "Quorra/random.hh"
#include "req/Solution.hh"

namespace Varlo {

// Settings that a configuration's Islands section may give each island its
// own value of (SetUpParams::for_island); the numbers are the section's.
enum class Island_Setting : int {
    neighbours = 1,     // the local search's neighbour count
    swap_star = 2,      // the local search with SWAP* (1) or without (0)
    penalty_target = 3, // the adaptive penalties' target, in percent
    parents = 4,
    offspring = 5,
    restart = 6, // generations without a better plan before a restart
};

// An operator that changes solutions inside one population, created by number.
// The family's members are the rows of req/Intra_Operator_Table.cc.
class Intra_Operator {
protected:
    unsigned int _number_operator;
    float* probability; // one entry, owned by the concrete class

    // Parses " <number> <probability>"; false when no real number follows
    // the operator number. The probability is left unchecked.
    bool read_probability(const char* line);
    // setup's whole body: reads the probability or ends with a fatal
    // configuration error that names `operation`, the concrete setup.
    void setup_probability(const char* line, const char* operation);
    // What follows " <number> <probability>" on a line that setup_probability
    // accepted: where an operator's own figures start.
    static const char* after_probability(const char* line);
    // Mirror probability[0] in this class's state variable: 1 item of 4 bytes.
    void save_probability(const StateCenter& _sc) const;
    void load_probability(const StateCenter& _sc);

    // The segment of the segment crossovers: limit2 = rand_int(1, D-1), then
    // limit1 = rand_int(0, limit2-1), so 0 <= limit1 < limit2 <= D-1.
    static void draw_segment(unsigned int D, int& limit1, int& limit2);
    // Two parents of one dimension and a segment inside it, or the process aborts.
    static void check_segment(const Solution& sol1, const Solution& sol2, int limit1, int limit2);

    // The pairing rule of every crossover: neighbours (0,1), (2,3), ... with
    // one rand01() draw per pair; an odd last solution is never crossed.
    template <class Crossover>
    void cross_pairs(const Crossover& op, Rarray<Solution*>& sols) const {
        for (int i = 0; i + 1 < sols.size(); i += 2)
            if (rand01() <= probability[0])
                op.cross(*sols[i], *sols[i + 1]);
    }

    // The rule of every operator that changes one solution at a time: one
    // rand01() draw per solution, in order; those drawn at or below the
    // probability are changed.
    template <class Change> void each_drawn(Rarray<Solution*>& sols, Change change) const {
        for (int i = 0; i < sols.size(); i++)
            if (rand01() <= probability[0])
                change(*sols[i]);
    }

    // Builds both children from the unchanged parents with op.crossAux, then
    // overwrites the parents with them.
    template <class Crossover>
    static void replace_by_children(const Crossover& op, Solution& sol1, Solution& sol2,
                                    std::vector<int>& child1, std::vector<int>& child2) {
        QUORRA_CHECK("Varlo.req", sol2.dimension() == sol1.dimension());
        const std::size_t max = sol1.dimension();
        child1.resize(max);
        child2.resize(max);
        op.crossAux(sol1, sol2, child1.data());
        op.crossAux(sol2, sol1, child2.data());
        for (std::size_t i = 0; i < max; i++) {
            sol1.pos(static_cast<int>(i)) = child1[i];
            sol2.pos(static_cast<int>(i)) = child2[i];
        }
    }

public:
    explicit Intra_Operator(const unsigned int _number_op);
    Intra_Operator(const Intra_Operator&) = delete;
    Intra_Operator& operator=(const Intra_Operator&) = delete;
    virtual ~Intra_Operator();

    unsigned int number_operator() const { return _number_operator; }
    // The configured probability.
    double chance() const { return probability[0]; }

    // A new operator of the class with that number, owned by the caller;
    // null for a number past the table.
    static Intra_Operator* create(const unsigned int _number_op);

    // With the fixed prices; the operators that price plans also run with
    // the island's weights (req/Priced_Operator.hh).
    virtual void execute(Rarray<Solution*>& sols) const = 0;
    // Reads the probability from a configuration line; a missing or negative
    // probability is a fatal configuration error.
    virtual void setup(char* line) = 0;
    // Takes an island's own value of a setting it has; false when it has
    // none such or refuses the value.
    virtual bool vary(Island_Setting, int) { return false; }
    // Islands that share one plan: the search may change only the part of
    // `plan` (its customers) until unfocus(). Operators that rebuild whole
    // plans take no part.
    virtual void focus(const Solution& /*plan*/, const std::vector<int>& /*part*/) {}
    virtual void unfocus() {}
    virtual void RefreshState(const StateCenter& _sc) const = 0;
    virtual void UpdateFromState(const StateCenter& _sc) = 0;

    friend std::ostream& operator<<(std::ostream& os, const Intra_Operator& intra);
};

// "<printed name> Probability: <p>", no line break; nothing for an unknown number.
std::ostream& operator<<(std::ostream& os, const Intra_Operator& intra);

// One member of the family. Adding an operator is one row of the table in
// req/Intra_Operator_Table.cc and the operator's own files; the factory, the
// printed and state names, the reader's range check and the solver's mirror
// of the settings all come from the table.
struct Intra_Operator_Kind {
    unsigned int number;       // its row's position in the table
    const char* class_name;    // the C++ class that make() builds
    const char* printed_name;  // what operator<< writes before the probability
    const char* state_name;    // the state variable that mirrors its probability
    Intra_Operator* (*make)(); // a new operator, owned by the caller
};

// The family's extent: the operators are numbered 0 .. intra_operator_count() - 1.
unsigned int intra_operator_count();
// The row of operator `number`; null past the table.
const Intra_Operator_Kind* intra_operator_kind(unsigned int number);

// Printed name and state-variable name of operator `number`; null past the table.
const char* intra_operator_name(unsigned int number);
const char* intra_operator_state_name(unsigned int number);

// Condition text of the fatal error for a line without a probability.
extern const char* const kProbabilityFollows;

} // namespace Varlo

#endif

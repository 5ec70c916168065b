/*
 * Holds what the numbered operators have in common: creation and naming through the family table,
 * reading the probability from a configuration line, mirroring it in a state variable, and drawing
 * and checking crossover segments. The table row found by number links these, since it supplies
 * the maker, the printed name and the state name. A concrete operator allocates probability in its
 * constructor, and setup or a state load then fills it.
 */
#include "req/Intra_Operator.hh"

#include <cstdio>

#include "Quorra/check.hh"
#include "Quorra/fatal.hh"

namespace Varlo {

const char* const kProbabilityFollows = "a probability follows the operator number";

void Intra_Operator::setup_probability(const char* line, const char* operation) {
    if (!read_probability(line))
        fatal_condition("Varlo.req", operation, kProbabilityFollows);
    // Written as a negation so that NaN, which fails every comparison, is refused too. Values
    // above 1 pass.
    if (!(probability[0] >= 0))
        fatal_condition("Varlo.req", operation, "probability[0]>=0");
}

const char* Intra_Operator::after_probability(const char* line) {
    int number = 0, consumed = 0;
    float value = 0.0f;
    // %n stores the characters read so far and adds nothing to sscanf's result. For "7 0.5 20"
    // consumed is 5, so the result points at " 20"; if parsing stops earlier it stays 0 and the
    // whole line comes back.
    std::sscanf(line, " %d %f%n", &number, &value, &consumed);
    return line + consumed;
}

const char* intra_operator_name(unsigned int number) {
    const Intra_Operator_Kind* kind = intra_operator_kind(number);
    return kind != nullptr ? kind->printed_name : nullptr;
}

const char* intra_operator_state_name(unsigned int number) {
    const Intra_Operator_Kind* kind = intra_operator_kind(number);
    return kind != nullptr ? kind->state_name : nullptr;
}

Intra_Operator::Intra_Operator(const unsigned int _number_op)
    : _number_operator(_number_op), probability(nullptr) {}

// Frees nothing: the concrete class that allocated probability deletes it.
Intra_Operator::~Intra_Operator() {}

Intra_Operator* Intra_Operator::create(const unsigned int _number_op) {
    const Intra_Operator_Kind* kind = intra_operator_kind(_number_op);
    return kind != nullptr ? kind->make() : nullptr;
}

void Intra_Operator::draw_segment(unsigned int D, int& limit1, int& limit2) {
    // limit2 comes first because it bounds limit1. With D = 10 and limit2 = 4, limit1 lies in
    // 0..3, so the segment is never empty.
    limit2 = rand_int(1, static_cast<float>(D) - 1.0f);
    limit1 = rand_int(0, static_cast<float>(limit2) - 1.0f);
}

void Intra_Operator::check_segment(const Solution& sol1, const Solution& sol2, int limit1,
                                   int limit2) {
    const int D = static_cast<int>(sol1.dimension());
    QUORRA_CHECK("Varlo.req", sol2.dimension() == sol1.dimension());
    // The crossovers' loops jump from limit1 straight to limit2 and use that position at once, so
    // limit2 = D would index past the tour.
    QUORRA_CHECK("Varlo.req", 0 <= limit1 && limit1 < limit2 && limit2 <= D - 1);
}

bool Intra_Operator::read_probability(const char* line) {
    if (line == nullptr)
        return false;
    int number = 0; // the factory has used it already
    float value = 0.0f;
    // An empty line gives EOF rather than 0, so anything but 2 counts as failure, and
    // probability[0] keeps its old value.
    if (std::sscanf(line, " %d %f", &number, &value) != 2)
        return false;
    probability[0] = value;
    return true;
}

void Intra_Operator::save_probability(const StateCenter& _sc) const {
    const char* name = intra_operator_state_name(_number_operator);
    QUORRA_CHECK("Varlo.req", _sc.find(name) != nullptr);
    _sc.set_contents_state_variable(name, reinterpret_cast<const char*>(probability), 1,
                                    sizeof(float));
}

void Intra_Operator::load_probability(const StateCenter& _sc) {
    const char* name = intra_operator_state_name(_number_operator);
    QUORRA_CHECK("Varlo.req", _sc.find(name) != nullptr);
    unsigned long nitems = 0, length = 0;
    // Bounded: a variable holding more than a float never writes past it.
    _sc.get_contents_state_variable(name, reinterpret_cast<char*>(probability), sizeof(float),
                                    nitems, length);
}

std::ostream& operator<<(std::ostream& os, const Intra_Operator& intra) {
    const char* name = intra_operator_name(intra._number_operator);
    if (name == nullptr)
        return os;
    return os << name << " Probability: " << static_cast<double>(intra.probability[0]);
}

} // namespace Varlo

#include "req/Intra_Operator.hh"

#include "req/Adaptive_Penalties.hh"
#include "req/Crossover_CX.hh"
#include "req/Crossover_ER.hh"
#include "req/Crossover_OX.hh"
#include "req/Crossover_PMX.hh"
#include "req/Local_Search.hh"
#include "req/Mutation.hh"
#include "req/Route_Decomposition.hh"
#include "req/Route_Split.hh"
#include "req/Ruin_Recreate.hh"

namespace Varlo {

namespace {

template <class Operator> Intra_Operator* make() { return new Operator(); }

// The intra-operator family, one row per number, in number order. Two
// operators of one class share one state variable; the solver registers the
// names of this table, those it has no member of its own for in row order.
const Intra_Operator_Kind kFamily[] = {
    {0, "Crossover_PMX1", "Crossover_PMX (Version 1).", "_crossover_probability",
     make<Crossover_PMX1>},
    {1, "Mutation", "Mutation.", "_mutation_probability", make<Mutation>},
    {2, "Crossover_PMX2", "Crossover_PMX (Version 2).", "_user_op_probability0",
     make<Crossover_PMX2>},
    {3, "Crossover_OX", "Crossover_OX.", "_user_op_probability1", make<Crossover_OX>},
    {4, "Crossover_CX", "Crossover_CX.", "_user_op_probability2", make<Crossover_CX>},
    {5, "Crossover_ER", "Crossover_ER.", "_user_op_probability3", make<Crossover_ER>},
    {6, "Route_Split", "Route_Split.", "_user_op_probability4", make<Route_Split>},
    {7, "Local_Search", "Local_Search.", "_user_op_probability5", make<Local_Search>},
    {8, "Route_Decomposition", "Route_Decomposition.", "_user_op_probability6",
     make<Route_Decomposition>},
    {9, "Adaptive_Penalties", "Adaptive_Penalties (repair).", "_user_op_probability7",
     make<Adaptive_Penalties>},
    {10, "Ruin_Recreate", "Ruin_Recreate (SISR).", "_user_op_probability8", make<Ruin_Recreate>},
};

const unsigned int kFamilySize = sizeof kFamily / sizeof kFamily[0];

} // namespace

unsigned int intra_operator_count() { return kFamilySize; }

const Intra_Operator_Kind* intra_operator_kind(unsigned int number) {
    return number < kFamilySize ? &kFamily[number] : nullptr;
}

} // namespace Varlo

#ifndef VARLO_PRO_OPERATOR_POOL_HH
#define VARLO_PRO_OPERATOR_POOL_HH

#include "Quorra/Quorra.hh"
#include "pro/Inter_Operator.hh"
#include "pro/Selection.hh"
#include "req/Intra_Operator.hh"

namespace Varlo {

class Problem;

// Owns every operator of the process. Selections sit at their numbers, the
// one Migration at inter number 0, the Plan_Sharing at 1, intra operators in configuration order.
// An index out of range is a fatal error naming the failed check.
class Operator_Pool {
private:
    mutable Rlist<Intra_Operator> _intra_operators;
    Rlist<Selection> _selectors;
    Rlist<Inter_Operator> _inter_operators;

public:
    explicit Operator_Pool(const Problem& pbm);
    Operator_Pool(const Operator_Pool&) = delete;
    Operator_Pool& operator=(const Operator_Pool&) = delete;
    ~Operator_Pool();

    Intra_Operator& intra_operator(unsigned int index) const;
    Rlist<Intra_Operator>& intra_operators() const;
    Selection& selector(unsigned int index) const;
    const Rlist<Selection>& selectors() const;
    Inter_Operator& inter_operator(unsigned int index) const;
    const Rlist<Inter_Operator>& inter_operators() const;
};

} // namespace Varlo

#endif

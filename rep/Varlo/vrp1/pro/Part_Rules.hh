#ifndef VARLO_PRO_PART_RULES_HH
#define VARLO_PRO_PART_RULES_HH

#include <vector>

namespace Varlo {

class Solution;

// What a part of a plan is, which only the problem half can say (its
// routing half is req/Plan_Parts).
class Part_Rules {
public:
    virtual ~Part_Rules() {}
    // The plan's customers in at most `parts` parts of at least `least`
    // customers, cut from `turn` (radians) on; each customer in one part.
    virtual std::vector<std::vector<int>> cut(const Solution& plan, int parts, int least,
                                              double turn) const = 0;
    // The plan takes the candidate's version of the part when it is valid
    // and better; `gain` is then what the fitness gained.
    virtual bool merge(Solution& plan, const Solution& candidate, const std::vector<int>& part,
                       double& gain) const = 0;
};

// Made by the problem half; owned by the caller.
Part_Rules* make_part_rules();

} // namespace Varlo

#endif

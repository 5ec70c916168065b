#ifndef VARLO_PRO_REGION_RULES_HH
#define VARLO_PRO_REGION_RULES_HH

#include <vector>

namespace Varlo {

class Problem;
class Solution;

// What a part of a plan is, which only the problem half can say (its
// routing half is req/Plan_Regions).
class Region_Rules {
public:
    virtual ~Region_Rules() {}
    // The plan's customers in at most `parts` parts of at least `least`
    // customers, cut from `turn` (radians) on; each customer in one part.
    virtual std::vector<std::vector<int>> cut(const Solution& plan, int parts, int least,
                                              double turn) const = 0;
    // The plan takes the candidate's version of the part when it is valid
    // and better; `gain` is then what the fitness gained.
    virtual bool merge(Solution& plan, const Solution& candidate, const std::vector<int>& part,
                       double& gain) const = 0;

    // The part as an instance of its own: `sub` its problem (as many route
    // slots as the part's routes and `spare` more), `points` the depot and
    // the customers in the numbering of `sub`, `sub_plan` (of `sub`) the
    // part's routes. False when those routes serve other customers too.
    virtual bool part_instance(const Solution& plan, const std::vector<int>& part, int spare,
                               Problem& sub, std::vector<int>& points) const = 0;
    virtual void part_routes(const Solution& plan, const std::vector<int>& points,
                             Solution& sub_plan) const = 0;
    // The plan's routes of those customers replaced by the sub-plan's;
    // false, the plan unchanged, when they do not fit in its slots.
    virtual bool put_part(Solution& plan, const std::vector<int>& points,
                          const Solution& sub_plan) const = 0;
    // The settings of a part's own genetic search, as a configuration file.
    virtual const char* region_configuration() const = 0;
};

// Made by the problem half; owned by the caller.
Region_Rules* make_region_rules();

} // namespace Varlo

#endif

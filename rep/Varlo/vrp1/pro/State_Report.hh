#ifndef VARLO_PRO_STATE_REPORT_HH
#define VARLO_PRO_STATE_REPORT_HH

#include "Varlostructures.hh"

class NetStream;

namespace Varlo {

class Packet_Writer;
class Solution;

// A state report, island to process 0: one `packed` message whose fields
// follow in the order below, each packed with the stream's operation for its
// type (a solution as its tour). The fields refer to where the values are
// taken from on the island (`Sol` a constant Solution) and put on process 0
// (`Sol` a Solution); each_field is the one description that both packing
// and unpacking follow.
template <class Sol> struct State_Report_Of {
    int& pid;                     // the sender's number; -1 in its final report
    unsigned int& trial;          // current_trial()
    unsigned int& generation;     // current_iteration()
    double& best_cost_trial;      // best_cost_trial()
    Sol& best_solution_trial;     // best_solution_trial()
    unsigned int& iteration_best; // iteration_best_found_in_trial()
    microseconds& time_best;      // time_best_found_trial()
    double& worst_cost_trial;     // worst_cost_trial()
    double& current_best_cost;    // current_best_cost()
    Sol& current_best;            // current_best_solution()
    double& current_worst_cost;   // current_worst_cost()
    double& current_average_cost; // current_average_cost()
    double& current_deviation;    // current_standard_deviation()

    template <class Visit> void each_field(Visit visit) {
        visit(pid);
        visit(trial);
        visit(generation);
        visit(best_cost_trial);
        visit(best_solution_trial);
        visit(iteration_best);
        visit(time_best);
        visit(worst_cost_trial);
        visit(current_best_cost);
        visit(current_best);
        visit(current_worst_cost);
        visit(current_average_cost);
        visit(current_deviation);
    }
};

// What follows the thirteen fields in runs with a control: the sender's own
// number (the first field is -1 in a final report), a stop request it has
// seen, and its feasible best.
template <class Sol> struct Feasible_Report_Of {
    int& reporter;
    int& signal;
    int& found; // 1 when the sender holds a feasible best
    double& fitness;
    Sol& solution;
    unsigned int& generation;
    microseconds& time;

    template <class Visit> void each_field(Visit visit) {
        visit(reporter);
        visit(signal);
        visit(found);
        visit(fitness);
        visit(solution);
        visit(generation);
        visit(time);
    }
};

using State_Report = State_Report_Of<Solution>;
using Outgoing_State_Report = State_Report_Of<const Solution>;
using Feasible_Report = Feasible_Report_Of<Solution>;
using Outgoing_Feasible_Report = Feasible_Report_Of<const Solution>;

// Packs every field of `report` into the packet that `writer` has begun.
void pack_fields(Packet_Writer& writer, Outgoing_State_Report& report);
void pack_fields(Packet_Writer& writer, Outgoing_Feasible_Report& report);
// Reads every field of `report` from the stream's open pack section.
void unpack_fields(NetStream& stream, State_Report& report);
void unpack_fields(NetStream& stream, Feasible_Report& report);

} // namespace Varlo

#endif

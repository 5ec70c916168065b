#ifndef VARLO_SOLVE_PLAN_HH
#define VARLO_SOLVE_PLAN_HH

#include <cstdio>
#include <string>
#include <vector>

#include "pro/Run_Control.hh"
#include "req/Problem.hh"
#include "req/Solution.hh"

namespace Varlo {

// A solution read as the routing researcher reads it: its non-empty routes
// (customers 1..n) and its travel cost, every route closed at the depot and
// no service time counted.
struct Plan {
    std::vector<std::vector<int>> routes;
    double cost = 0.0;
};

Plan plan_of(const Solution& sol);

// The fitness a feasible plan of travel cost `cost` has: what the stop
// condition of a trial compares with.
double fitness_of_feasible_cost(const Problem& pbm, double cost);

// A cost as the output files give it: an integer when distances are rounded
// to integers, else with fifteen significant digits.
std::string format_cost(double cost, bool integral);
// Percent above the best known cost, three decimals and a sign.
std::string format_gap(double cost, double best_known);

// The CVRPLIB solution format: "Route #k: c1 c2 ..." per route, then "Cost x".
std::string sol_text(const Plan& plan, bool integral);

// Reads the routes of a CVRPLIB solution ("Route #k: c1 c2 ...", customers
// 1..customers as decimal digits; a Cost line and blank lines are ignored)
// and checks that every customer is in exactly one route. False, with one
// line naming the fault (and the line), for anything else, a line that
// starts with "Route" but not "Route #k:" among them. The one reader of
// plans: --initial and the .sol beside the instance alike.
bool read_plan(const std::string& text, int customers, Plan& plan, std::string& error);

// The most bytes a plan file of `customers` customers is read for: far
// beyond any plan written out in full, far below what would fill memory.
std::size_t most_plan_bytes(int customers);

// The solution whose tour is `plan`'s routes (its non-empty ones), the
// unused route slots after them. False when the plan has more routes than
// the problem has route slots.
bool solution_of(const Plan& plan, Solution& sol, std::string& error);

// The per-trial table: a header, then one row per trial. The whole file is
// replaced atomically at each save, so that a run cut short at any moment
// (even by SIGKILL) keeps the rows of its finished trials whole and the
// current trial's row as last saved, marked interrupted.
class Trial_Table {
public:
    struct Row {
        unsigned int trial = 0;
        unsigned long long seed = 0; // the trial's own: --seed it with --trials 1 to rerun it
        bool feasible = false;
        double cost = 0.0;
        std::size_t routes = 0;
        bool has_gap = false;
        double best_known = 0.0;
        unsigned long generation_found = 0;
        double time_found = 0.0; // seconds within the trial
        double trial_time = 0.0; // seconds
        unsigned long long generations = 0;
        bool interrupted = false; // not run to its end (or still running at the save)
        Trial_End end = Trial_End::running; // why it ended; running at a save during it
        // Each better feasible plan of the trial as process 0 saw it come.
        struct Improvement {
            double time = 0.0; // seconds within the trial at which it was found
            double cost = 0.0;
            unsigned long generation = 0;
        };
        std::vector<Improvement> history;
    };

    // Replaces the file with the header line; false when it cannot be written.
    bool open(const std::string& path, bool integral);
    // Sets the row of `row.trial` (a new one at the end) and saves the table.
    bool write(const Row& row);
    // Sets the row without saving.
    void put(const Row& row);
    // Writes the header and every row; false (and `error`) when it could not.
    bool save(std::string& error) const;
    const std::vector<Row>& rows() const { return _rows; }
    const std::string& path() const { return _path; }

    static const char* header();
    static std::string format(const Row& row, bool integral);

private:
    std::string _path;
    bool _integral = false;
    std::vector<Row> _rows;
};

} // namespace Varlo

#endif

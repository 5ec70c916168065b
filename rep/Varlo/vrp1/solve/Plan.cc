/*
 * Translates between the solver's tour, one sequence of customers and separators, and a plan of
 * separate routes with a travel cost, and turns plans and trial results into text. A tour goes out
 * through plan_of and then sol_text; a plan file comes in through read_plan, which checks it, and
 * then solution_of, which lays it out as a tour. read_plan fills in routes but leaves the cost at
 * zero, so a cost has to come from plan_of. The trial table keeps its rows in memory and rebuilds
 * the whole file text from them at each save.
 */
#include "solve/Plan.hh"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "solve/Atomic_File.hh"
#include "solve/Input_File.hh"

#include "req/Route_Cost.hh"
#include "req/Tour_Routes.hh"

namespace Varlo {

// Walks the tour with two callbacks: one collects customers, the other closes the route and adds
// up its legs. The cost is summed here rather than derived from the fitness, so no service time is
// left in it.
Plan plan_of(const Solution& sol) {
    const Problem& pbm = sol.pbm();
    const double service = pbm.service_time();
    Plan plan;
    std::vector<int> route;
    walk_routes(
        pbm, sol.routes().get_first(), sol.dimension(), [&](int v) { route.push_back(v); },
        [&](int) {
            // An empty slot adds neither a route nor a cost, so routes.size() counts used
            // vehicles, not slots.
            if (route.empty())
                return true;
            int last = 0;
            for (int v : route) {
                // Each distance includes one service time, so one is taken off per leg. A route of
                // two customers has three legs, 0-a, a-b and b-0, and loses three service times.
                plan.cost += pbm.distance(last, v) - service;
                last = v;
            }
            plan.cost += pbm.distance(last, 0) - service;
            plan.routes.push_back(route);
            route.clear();
            return true;
        });
    return plan;
}

// Every matrix entry carries one service time and every route slot, empty
// or not, is closed: a feasible plan's penalised cost is its travel cost
// plus one service time per customer and per slot.
double fitness_of_feasible_cost(const Problem& pbm, double cost) {
    // With 100 customers, 10 slots and a service time of 5, services is 110 * 5 = 550. Empty slots
    // count here although plan_of skips them, and dropping them would shift the fitness away from
    // the one the solver computes. A lower cost gives a higher fitness.
    const double services = static_cast<double>(pbm.nCustomers() + pbm.route_slots()) *
                            static_cast<double>(pbm.service_time());
    return kFitnessBase - (cost + services);
}

namespace {

// The newline is absent because getline has already removed it; '\r' is there for files with CRLF
// line ends.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

enum class Line_Kind { route, not_a_route, broken_route };

// "Route #k:" and the customers after it: `rest` is the text after the
// colon. A line whose first word starts with "Route" but is not of that
// form is a broken route line, never skipped.
Line_Kind route_line(const std::string& line, std::string& rest) {
    std::size_t at = 0;
    while (at < line.size() && blank(line[at]))
        at++;
    if (line.compare(at, 5, "Route") != 0)
        return Line_Kind::not_a_route;
    at += 5;
    const std::size_t after_word = at;
    while (at < line.size() && blank(line[at]))
        at++;
    if (at == after_word || at >= line.size() || line[at] != '#')
        return Line_Kind::broken_route;
    const std::size_t number = ++at;
    while (at < line.size() && digit(line[at]))
        at++;
    if (at == number)
        return Line_Kind::broken_route;
    while (at < line.size() && blank(line[at]))
        at++;
    if (at >= line.size() || line[at] != ':')
        return Line_Kind::broken_route;
    rest = line.substr(at + 1);
    return Line_Kind::route;
}

// The first word of a line, for a message.
std::string first_word(const std::string& line) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    return word;
}

bool blank_or_cost(const std::string& line) {
    std::istringstream words(line);
    std::string head;
    return !(words >> head) || head == "Cost" || head == "cost";
}

} // namespace

// On false, `plan` may hold the routes read before the fault, so it must not be used. The numbers
// written after '#' are checked for form but not for order or value.
bool read_plan(const std::string& text, int customers, Plan& plan, std::string& error) {
    plan = Plan();
    // Indexed by customer number, with entry 0 unused. A zero means not seen yet; otherwise it is
    // the 1-based route that holds the customer, which the duplicate message needs.
    std::vector<int> route_of(static_cast<std::size_t>(customers) + 1, 0);
    std::istringstream in(text);
    std::string line, rest;
    for (int number = 1; std::getline(in, line); number++) {
        const std::string where = "line " + std::to_string(number) + ": ";
        const Line_Kind kind = route_line(line, rest);
        if (kind == Line_Kind::broken_route) {
            error = where + "expected 'Route #k: customers', found " + quoted(first_word(line));
            return false;
        }
        if (kind == Line_Kind::not_a_route) {
            if (blank_or_cost(line))
                continue;
            error = where + "neither 'Route #k: customers...' nor 'Cost x'";
            return false;
        }
        std::vector<int> route;
        std::istringstream words(rest);
        for (std::string word; words >> word;) {
            // Decimal digits only: no sign, no exponent, no fraction.
            bool digits = true;
            for (char c : word)
                digits = digits && digit(c);
            if (!digits) {
                error = where + quoted(word) + " is not a customer number";
                return false;
            }
            // strtol sets errno on overflow but does not clear it on success, so an old ERANGE
            // would reject a good number. Leading zeros are accepted: "007" is customer 7.
            errno = 0;
            const long v = std::strtol(word.c_str(), nullptr, 10);
            if (errno == ERANGE || v < 1 || v > customers) {
                error = where + "customer " + shown(word) + " is not in the instance (1.." +
                        std::to_string(customers) + ")";
                return false;
            }
            // Counts the non-empty routes kept so far, not the number in the file. After "Route
            // #1: 4" and an empty "Route #2:", the customers of "Route #3:" are recorded under
            // route 2.
            const int route_number = static_cast<int>(plan.routes.size()) + 1;
            if (route_of[v] != 0) {
                error = where + "customer " + std::to_string(v) + " is visited twice (routes " +
                        std::to_string(route_of[v]) + " and " + std::to_string(route_number) +
                        ")";
                return false;
            }
            route_of[v] = route_number;
            route.push_back(static_cast<int>(v));
        }
        if (!route.empty())
            plan.routes.push_back(route);
    }
    // Duplicates were refused above, so finding no gap here proves that each customer is in
    // exactly one route. A text without routes fails at customer 1, unless `customers` is 0.
    for (int v = 1; v <= customers; v++)
        if (route_of[v] == 0) {
            error = "customer " + std::to_string(v) + " is in no route";
            return false;
        }
    return true;
}

// For 100 customers this is 64 * 101 + 65536 = 72000 bytes. A negative count is treated as zero.
std::size_t most_plan_bytes(int customers) {
    return 64 * (static_cast<std::size_t>(customers > 0 ? customers : 0) + 1) + 65536;
}

// Expects a plan that holds each customer once, as read_plan ensures. Customers 1..5 in routes
// {1,2} and {3,4,5}, with a dimension of 7, become 1 2 6 3 4 5 7. When there are too many routes,
// `sol` is left untouched.
bool solution_of(const Plan& plan, Solution& sol, std::string& error) {
    const Problem& pbm = sol.pbm();
    const int slots = pbm.route_slots();
    if (static_cast<int>(plan.routes.size()) > slots) {
        error = std::to_string(plan.routes.size()) + " routes, but only " + std::to_string(slots) +
                " route slots (see --vehicles)";
        return false;
    }
    // Separators are the numbers after the customers; one after each route.
    int at = 0, separator = pbm.nCustomers() + 1;
    for (const std::vector<int>& route : plan.routes) {
        for (int v : route)
            sol.pos(at++) = v;
        // The last route may end exactly at the end of the tour, where no position remains for a
        // separator.
        if (at < static_cast<int>(sol.dimension()))
            sol.pos(at++) = separator++;
    }
    // The remaining separators stand next to each other, which makes the unused slots empty
    // routes.
    while (at < static_cast<int>(sol.dimension()))
        sol.pos(at++) = separator++;
    return true;
}

std::string format_cost(double cost, bool integral) {
    char text[64];
    if (integral)
        std::snprintf(text, sizeof text, "%.0f", cost);
    else
        std::snprintf(text, sizeof text, "%.15g", cost);
    return text;
}

// `best_known` must not be zero. A cost of 102 against 100 gives "+2.000", and 99 gives "-1.000".
std::string format_gap(double cost, double best_known) {
    char text[64];
    std::snprintf(text, sizeof text, "%+.3f", 100.0 * (cost - best_known) / best_known);
    return text;
}

// Routes are numbered from 1 in the order they are stored, whatever numbers a file they were read
// from used.
std::string sol_text(const Plan& plan, bool integral) {
    std::string text;
    for (std::size_t k = 0; k < plan.routes.size(); k++) {
        text += "Route #" + std::to_string(k + 1) + ":";
        for (int v : plan.routes[k])
            text += " " + std::to_string(v);
        text += "\n";
    }
    text += "Cost " + format_cost(plan.cost, integral) + "\n";
    return text;
}

// The order of these eleven columns must match what format() writes.
const char* Trial_Table::header() {
    return "trial,seed,best_feasible_cost,routes,gap_percent,generation_found,time_found_s,"
           "trial_time_s,generations,status,end_reason";
}

std::string Trial_Table::format(const Row& row, bool integral) {
    char times[96];
    std::snprintf(times, sizeof times, "%.3f,%.3f", row.time_found, row.trial_time);
    std::string line = std::to_string(row.trial) + "," + std::to_string(row.seed) + ",";
    if (row.feasible) {
        line += format_cost(row.cost, integral) + "," + std::to_string(row.routes) + ",";
        line += row.has_gap ? format_gap(row.cost, row.best_known) : std::string();
        line += "," + std::to_string(row.generation_found) + "," + times;
    } else {
        char trial_time[48];
        std::snprintf(trial_time, sizeof trial_time, "%.3f", row.trial_time);
        // Five empty fields stand for cost, routes, gap, generation found and time found, so the
        // trial time stays in its own column.
        line += ",,,,," + std::string(trial_time);
    }
    return line + "," + std::to_string(row.generations) + "," +
           (row.interrupted ? "interrupted" : "finished") + "," + trial_end_name(row.end);
}

bool Trial_Table::open(const std::string& path, bool integral) {
    _path = path;
    _integral = integral;
    _rows.clear();
    std::string error;
    return save(error);
}

// A trial may be saved many times while it runs. Matching on the trial number replaces its row in
// place, so it neither appears twice nor changes position.
void Trial_Table::put(const Row& row) {
    for (Row& r : _rows)
        if (r.trial == row.trial) {
            r = row;
            return;
        }
    _rows.push_back(row);
}

bool Trial_Table::write(const Row& row) {
    put(row);
    std::string error;
    return save(error);
}

// An empty path is reported as a failure, so a caller that wants no table has to skip the call.
bool Trial_Table::save(std::string& error) const {
    if (_path.empty()) {
        error = "no file";
        return false;
    }
    std::string text = std::string(header()) + "\n";
    for (const Row& row : _rows)
        text += format(row, _integral) + "\n";
    return write_file_atomically(_path, text, error);
}

} // namespace Varlo

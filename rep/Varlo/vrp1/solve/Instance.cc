#include "solve/Instance.hh"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "Quorra/memory.hh"
#include "req/Route_Cost.hh"
#include "solve/Input_File.hh"
#include "solve/Options.hh"
#include "solve/Plan.hh"
#include "solve/Vrplib.hh"

namespace Varlo {

namespace {

// Without DISTANCE no route is ever too long; finite, so that sums with it
// stay numbers, and beyond any route the instance's legs can make.
const double kNoRouteTimeLimit = 1e30;
// No VRPLIB instance anyone has comes near; the memory to read it bounds it further.
const unsigned long long kMostInstanceBytes = 4ull << 30;
// The shortest customer line of the program's format: "x y d" and a line break.
const unsigned long kShortestCustomerLine = 6;
// A route that meets its time limit exactly must not fail on the rounding of its sum.
const double kRouteTimeTolerance = 1e-9;

// Takes a finite number above 0 with nothing but blanks after it: "27591 " passes, while "0",
// "27591 optimal" and an empty text fail. `value` is written only on success, so a caller's
// default survives a failure.
bool numeric(const std::string& text, double& value) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || errno == ERANGE || !std::isfinite(v) || !(v > 0))
        return false;
    while (*end == ' ' || *end == '\t' || *end == '\r')
        end++;
    if (*end != '\0')
        return false;
    value = v;
    return true;
}

// "data/a.b.vrp" gives "a.b": only the last extension goes. A name whose sole dot comes first,
// such as ".vrp", stays whole rather than becoming empty.
std::string base_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A limit that no route of the instance can reach, however long its legs:
// a route visits at most every customer, each leg no longer than the bound.
double no_route_time_limit(const Vrplib_Instance& v) {
    const double legs = static_cast<double>(v.dimension) + 1.0;
    return std::max(kNoRouteTimeLimit,
                    2.0 * legs * (longest_leg_bound(v) + v.service_time + 1.0));
}

// Point 0 the depot, then the other nodes in node order. Euclidean legs
// come from the coordinates as the program's own format does; any other
// from the file's definition, the coordinates (or display data) kept for
// geometry when there are some.
void build_from_vrplib(const Vrplib_Instance& v, Problem::Rounding rounding, Problem& pbm) {
    const bool coordinates = v.edge_weight != Edge_Weight::explicit_weights || v.has_coordinates;
    const std::vector<double>& vx = coordinates ? v.x : v.display_x;
    const std::vector<double>& vy = coordinates ? v.y : v.display_y;
    const bool geometry = coordinates || v.has_display;
    std::vector<int> node_of{v.depot};
    std::vector<int> demand{0};
    std::vector<double> x, y;
    for (int node = 1; node <= v.dimension; node++)
        if (node != v.depot) {
            node_of.push_back(node);
            demand.push_back(v.demand[node]);
        }
    if (geometry)
        for (int node : node_of) {
            x.push_back(vx[node]);
            y.push_back(vy[node]);
        }
    const double max_route_time = v.has_distance ? v.distance : no_route_time_limit(v);
    if (v.edge_weight == Edge_Weight::euc_2d)
        pbm.build(x, y, demand, v.capacity, max_route_time, v.service_time, 0.0, rounding);
    else
        pbm.build([&](int i, int j) { return edge_length(v, node_of[i], node_of[j]); }, x, y,
                  demand, v.capacity, max_route_time, v.service_time, 0.0, rounding);
}

// The program's reader obtains the matrix for the customers its header
// announces before it reads their lines: a count that the file's bytes
// cannot describe is refused first.
bool customer_count_fits_the_file(const std::string& text, const std::string& path,
                                  std::string& error) {
    const std::string header = text.substr(0, text.find('\n'));
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(header.c_str(), &end, 10);
    if (end == header.c_str() || errno == ERANGE || n <= 0)
        return true; // the reader names what is wrong
    // 60 bytes can hold at most 60 / 6 = 10 customers, so a header of 11 is refused. Dividing the
    // size, rather than multiplying n, cannot overflow.
    if (static_cast<unsigned long>(n) <= text.size() / kShortestCustomerLine)
        return true;
    error = path + ": line 1: the header announces " + std::to_string(n) +
            " customers, more than the " + std::to_string(text.size()) +
            " bytes of the file can describe";
    return false;
}

// The program's reader takes its header's reals as they come (vrp keeps
// that); a run needs a route-time limit whose excess keeps a plan's sums
// finite, and a best known cost that is a number.
bool header_reals_usable(const Problem& pbm, const std::string& path, std::string& error) {
    const double limit = pbm.maxRouteTime();
    // A plan has one leg into each customer and one return leg per route, so this bounds its legs
    // when every slot is used.
    const double legs = static_cast<double>(pbm.nCustomers()) + Problem::kMaxRouteSlots;
    if (!std::isfinite(limit * kExcessWeight * legs)) {
        error = path + ": line 1: the maximum route time " + std::to_string(limit) +
                " would make the sums of a plan overflow";
        return false;
    }
    // An infinite cost would later pass the test for a positive value, and a NaN would silently
    // count as no best known cost.
    if (!std::isfinite(pbm.best_cost())) {
        error = path + ": line 1: the best known cost " + std::to_string(pbm.best_cost()) +
                " is not a finite number";
        return false;
    }
    return true;
}

// A .sol beside the instance: false with `error` when it exists but is no
// feasible plan of it; `found` false when there is none.
// The same rules as for an --initial plan; the fleet is the instance's
// VEHICLES when it names one.
bool best_known_from_sol(const std::string& sol, const Problem& pbm, int vehicles, bool& found,
                         double& cost, std::string& error) {
    found = false;
    if (!exists(sol))
        return true;
    const char* const note = " (the best known cost is taken from the plan of the .sol beside "
                             "the instance; --best-known does without it)";
    std::string text, why;
    if (!read_input_file(sol, most_plan_bytes(pbm.nCustomers()), text, why)) {
        error = sol + ": cannot read the solution file (" + why + ")" + note;
        return false;
    }
    std::istringstream in(text);
    std::vector<std::vector<int>> routes;
    if (!read_sol_routes(in, sol, pbm, routes, error) ||
        !feasible_plan_cost(routes, sol, pbm, cost, error)) {
        error += note;
        return false;
    }
    if (vehicles > 0 && routes.size() > static_cast<std::size_t>(vehicles)) {
        error = sol + ": " + std::to_string(routes.size()) + " routes, more than the instance's " +
                "VEHICLES " + std::to_string(vehicles) + note;
        return false;
    }
    found = true;
    return true;
}

} // namespace

// The extension's dot must lie after the last slash and not directly behind it: "a/x.vrp" gives
// "a/x.sol", but "runs.d/plan" gives "runs.d/plan.sol" and "a/.vrp" gives "a/.vrp.sol".
std::string sol_beside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        return path.substr(0, dot) + ".sol";
    return path + ".sol";
}

bool read_sol_cost(const std::string& path, double& cost) {
    std::string text, why;
    if (!read_input_file(path, 64u << 20, text, why))
        return false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word, value;
        if (words >> word >> value && (word == "Cost" || word == "cost") && numeric(value, cost))
            return true;
    }
    return false;
}

bool read_sol_routes(std::istream& in, const std::string& file, const Problem& pbm,
                     std::vector<std::vector<int>>& routes, std::string& error) {
    routes.clear();
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Plan plan;
    if (!read_plan(text, pbm.nCustomers(), plan, error)) {
        error = file + ": " + error;
        return false;
    }
    routes = std::move(plan.routes);
    return true;
}

// Expects customer numbers within 1..n, as read_sol_routes leaves them. `cost` is written only
// when every route passes.
bool feasible_plan_cost(const std::vector<std::vector<int>>& routes, const std::string& file,
                        const Problem& pbm, double& cost, std::string& error) {
    const Route_Cost rules(pbm);
    const double service = pbm.service_time();
    double total = 0.0;
    for (std::size_t k = 0; k < routes.size(); k++) {
        double travel = 0.0, services = 0.0;
        long long load = 0;
        int last = 0;
        for (int c : routes[k]) {
            travel += pbm.distance(last, c);
            load += pbm.demand(c);
            last = c;
        }
        // The return leg; with it a route of k customers has k + 1 legs and thus k + 1 service
        // times in `travel`. For two customers, legs 10, 5 and 8 and service 3, `travel` is 32, of
        // which 9 is service, so the route adds 23 to the total.
        travel += pbm.distance(last, 0);
        // Every leg's entry carries one service time.
        for (std::size_t i = 0; i <= routes[k].size(); i++)
            services += service;
        const std::string route = file + ": route #" + std::to_string(k + 1);
        if (rules.load_excess(load) > 0) {
            error = route + " carries " + std::to_string(load) + ", more than the capacity " +
                    std::to_string(pbm.capacity());
            return false;
        }
        // The slack grows with the limit: 2e-7 for a limit of 200, and never less than 1e-9 for
        // limits below 1.
        if (rules.time_excess(travel) > kRouteTimeTolerance * std::max(1.0, rules.max_time())) {
            std::ostringstream os;
            // At the stream's default of six digits, a slight excess could print as two equal
            // numbers.
            os.precision(15);
            os << route << " takes " << travel - service << ", more than the route-time limit "
               << rules.max_time();
            error = os.str();
            return false;
        }
        total += travel - services;
    }
    cost = total;
    return true;
}

bool load_instance_text(std::istream& in, const std::string& path, Problem::Rounding rounding,
                        Problem& pbm, Instance_Info& info, std::string& error) {
    // Clears what an earlier load left, so that a field this text does not set holds its default.
    // The file's base name serves until a VRPLIB name replaces it.
    info = Instance_Info();
    info.name = base_name(path);
    if (looks_like_vrplib(in)) {
        Vrplib_Instance v;
        if (!read_vrplib(in, path, v, error))
            return false;
        build_from_vrplib(v, rounding, pbm);
        info.vrplib = true;
        info.vehicles = v.vehicles;
        if (!v.name.empty())
            info.name = v.name;
        // A COMMENT counts only if all of it is a positive number; with any other words best_known
        // stays 0 and unflagged.
        info.has_best_known = numeric(v.comment, info.best_known);
    } else {
        if (rounding != Problem::Rounding::none) {
            error = path + ": --round " + rounding_name(rounding) +
                    " needs a VRPLIB file (the program's own format has exact distances)";
            return false;
        }
        // Read whole because the count check needs the text's size before the program's reader
        // starts; that reader then gets its own stream over the copy.
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        if (!customer_count_fits_the_file(text, path, error))
            return false;
        std::istringstream is(text);
        // The second check reads values that only a successful read has put into `pbm`.
        if (!pbm.read(is, path.c_str(), error) || !header_reals_usable(pbm, path, error))
            return false;
        info.has_best_known = pbm.best_cost() > 0;
        // Copied even when it is 0 or negative, so readers must go by has_best_known.
        info.best_known = pbm.best_cost();
    }
    if (info.has_best_known)
        info.best_known_source = path;
    return true;
}

bool load_instance(const std::string& path, Problem::Rounding rounding, Problem& pbm,
                   Instance_Info& info, std::string& error, bool best_known_wanted) {
    // The text is held twice while it is read (here and by the reader).
    const long double reach = memory_within_reach() / 3;
    const unsigned long long most =
        reach > 0 && reach < kMostInstanceBytes ? static_cast<unsigned long long>(reach)
                                                : kMostInstanceBytes;
    std::string text, why;
    if (!read_input_file(path, static_cast<std::size_t>(most), text, why)) {
        error = path + ": cannot read the instance (" + why + ")";
        return false;
    }
    String_View_Buffer view(text);
    std::istream in(&view);
    if (!load_instance_text(in, path, rounding, pbm, info, error))
        return false;
    if (!best_known_wanted)
        return true;
    const std::string sol = sol_beside(path);
    bool found = false;
    double cost = 0.0;
    if (!best_known_from_sol(sol, pbm, info.vehicles, found, cost, error))
        return false;
    if (found) {
        info.has_best_known = true;
        info.best_known = cost;
        info.best_known_source = sol;
    }
    return true;
}

bool choose_route_slots(int vehicles, const Instance_Info& info, const Problem& pbm, int& slots,
                        std::string& error) {
    // A file's fleet beyond one route per customer (and the floor of the
    // default) only lengthens every tour: VEHICLES 1000000 in a file of a
    // few bytes would ask for a gigabyte.
    const int floor_of_default = Problem::kDefaultRouteSlots;
    const int useful = std::max(pbm.nCustomers(), floor_of_default);
    slots = vehicles > 0 ? vehicles : std::min(info.vehicles, useful);
    if (slots <= 0) {
        const double needed =
            std::ceil(1.3 * static_cast<double>(pbm.total_demand()) / pbm.capacity()) + 3.0;
        // No demand over capacity 0 is no number and leaves the floor of 16.
        if (needed > Problem::kMaxRouteSlots) {
            error = pbm.capacity() == 0
                        ? "capacity 0 leaves no default number of route slots; give --vehicles"
                        : "the default route slots, max(16, ceil(1.3 x total demand " +
                              std::to_string(pbm.total_demand()) + " / capacity " +
                              std::to_string(pbm.capacity()) + ") + 3), are more than " +
                              std::to_string(Problem::kMaxRouteSlots) + "; give --vehicles";
            return false;
        }
        slots = needed > Problem::kDefaultRouteSlots ? static_cast<int>(needed)
                                                     : Problem::kDefaultRouteSlots;
    }
    if (pbm.nCustomers() > INT_MAX - slots) {
        error = std::to_string(pbm.nCustomers()) + " customers and " + std::to_string(slots) +
                " route slots do not fit in one tour";
        return false;
    }
    return true;
}

} // namespace Varlo

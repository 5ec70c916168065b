#include "solve/Instance.hh"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "solve/Vrplib.hh"

namespace Varlo {

namespace {

// Without DISTANCE no route is ever too long; finite, so that sums with it stay numbers.
const double kNoRouteTimeLimit = 1e30;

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

std::string base_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

bool is_regular_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Point 0 the depot, then the other nodes in node order.
void build_from_vrplib(const Vrplib_Instance& v, Problem::Rounding rounding, Problem& pbm) {
    std::vector<double> x{v.x[v.depot]}, y{v.y[v.depot]};
    std::vector<int> demand{0};
    for (int node = 1; node <= v.dimension; node++) {
        if (node == v.depot)
            continue;
        x.push_back(v.x[node]);
        y.push_back(v.y[node]);
        demand.push_back(v.demand[node]);
    }
    const double max_route_time = v.has_distance ? v.distance : kNoRouteTimeLimit;
    pbm.build(x, y, demand, v.capacity, max_route_time, v.service_time, 0.0, rounding);
}

} // namespace

std::string sol_beside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        return path.substr(0, dot) + ".sol";
    return path + ".sol";
}

bool read_sol_cost(const std::string& path, double& cost) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word, value;
        if (words >> word >> value && (word == "Cost" || word == "cost") && numeric(value, cost))
            return true;
    }
    return false;
}

bool load_instance(const std::string& path, Problem::Rounding rounding, Problem& pbm,
                   Instance_Info& info, std::string& error) {
    if (!is_regular_file(path)) {
        error = path + ": cannot read the instance (no such file)";
        return false;
    }
    std::ifstream in(path);
    if (!in.is_open()) {
        error = path + ": cannot read the instance";
        return false;
    }
    info = Instance_Info();
    info.name = base_name(path);
    double stated = 0.0;
    bool has_stated = false;
    if (looks_like_vrplib(in)) {
        Vrplib_Instance v;
        if (!read_vrplib(in, path, v, error))
            return false;
        build_from_vrplib(v, rounding, pbm);
        info.vrplib = true;
        info.vehicles = v.vehicles;
        if (!v.name.empty())
            info.name = v.name;
        has_stated = numeric(v.comment, stated);
    } else {
        if (rounding == Problem::Rounding::nearest_integer) {
            error = path + ": --round nint needs a VRPLIB file (the program's own format "
                           "has exact distances)";
            return false;
        }
        if (!pbm.read(in, path.c_str(), error))
            return false;
        has_stated = pbm.best_cost() > 0;
        stated = pbm.best_cost();
    }
    const std::string sol = sol_beside(path);
    double from_sol = 0.0;
    if (read_sol_cost(sol, from_sol)) {
        info.has_best_known = true;
        info.best_known = from_sol;
        info.best_known_source = sol;
    } else if (has_stated) {
        info.has_best_known = true;
        info.best_known = stated;
        info.best_known_source = path;
    }
    return true;
}

} // namespace Varlo

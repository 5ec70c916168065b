#include "solve/Vrplib.hh"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace Varlo {

namespace {

enum class Section { header, coordinates, demands, depots, closed };

std::string trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    const std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool to_real(const std::string& text, double& out) {
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (errno == ERANGE || *end != '\0' || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// An integer, also when written as a real with a zero fraction ("10.0").
bool to_integer(const std::string& text, int& out) {
    double v = 0.0;
    if (!to_real(text, v) || v != std::floor(v) || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

class Reader {
public:
    Reader(const std::string& file, Vrplib_Instance& out, std::string& error)
        : _file(file), _out(out), _error(error) {}

    bool line(const std::string& raw, int number);
    bool finish();

private:
    bool fail(const std::string& what) {
        _error = _file + ": line " + std::to_string(_number) + ": " + what;
        return false;
    }
    bool fail_file(const std::string& what) {
        _error = _file + ": " + what;
        return false;
    }
    bool header(const std::string& key, const std::string& value);
    bool begin_section(const std::string& word);
    bool node(const std::vector<std::string>& fields);
    bool node_number(const std::string& text, int& node);

    const std::string& _file;
    Vrplib_Instance& _out;
    std::string& _error;
    int _number = 0;
    Section _section = Section::header;
    bool _weight_seen = false, _capacity_seen = false;
    std::vector<std::string> _keys_seen;
    std::vector<char> _has_coordinates, _has_demand;
    bool _coordinates_seen = false, _demands_seen = false, _depots_seen = false;
};

bool Reader::node_number(const std::string& text, int& node) {
    if (!to_integer(text, node) || node < 1 || node > _out.dimension)
        return fail("node number '" + text + "' is not in 1.." + std::to_string(_out.dimension));
    return true;
}

bool Reader::header(const std::string& key, const std::string& value) {
    for (const std::string& k : _keys_seen)
        if (k == key)
            return fail("second " + key);
    _keys_seen.push_back(key);
    if (key == "NAME") {
        _out.name = value;
    } else if (key == "COMMENT") {
        _out.comment = value;
    } else if (key == "TYPE") {
        if (value != "CVRP")
            return fail("TYPE " + value + " cannot be honoured (only CVRP)");
    } else if (key == "DIMENSION") {
        if (!to_integer(value, _out.dimension) || _out.dimension < 2)
            return fail("DIMENSION '" + value + "' is not an integer of at least 2");
        _out.x.assign(_out.dimension + 1, 0.0);
        _out.y.assign(_out.dimension + 1, 0.0);
        _out.demand.assign(_out.dimension + 1, 0);
        _has_coordinates.assign(_out.dimension + 1, 0);
        _has_demand.assign(_out.dimension + 1, 0);
    } else if (key == "EDGE_WEIGHT_TYPE") {
        if (value != "EUC_2D")
            return fail("EDGE_WEIGHT_TYPE " + value + " cannot be honoured (only EUC_2D)");
        _weight_seen = true;
    } else if (key == "CAPACITY") {
        if (!to_integer(value, _out.capacity) || _out.capacity < 1)
            return fail("CAPACITY '" + value + "' is not a positive integer");
        _capacity_seen = true;
    } else if (key == "DISTANCE") {
        if (!to_real(value, _out.distance) || !(_out.distance > 0))
            return fail("DISTANCE '" + value + "' is not a positive number");
        _out.has_distance = true;
    } else if (key == "SERVICE_TIME") {
        if (!to_integer(value, _out.service_time) || _out.service_time < 0)
            return fail("SERVICE_TIME '" + value +
                        "' cannot be honoured (only a non-negative integer)");
    } else if (key == "VEHICLES") {
        if (!to_integer(value, _out.vehicles) || _out.vehicles < 1)
            return fail("VEHICLES '" + value + "' is not a positive integer");
    } else {
        return fail("key " + key + " cannot be honoured");
    }
    return true;
}

bool Reader::begin_section(const std::string& word) {
    if (_out.dimension == 0)
        return fail(word + " before DIMENSION");
    bool* seen = nullptr;
    if (word == "NODE_COORD_SECTION") {
        seen = &_coordinates_seen;
        _section = Section::coordinates;
    } else if (word == "DEMAND_SECTION") {
        seen = &_demands_seen;
        _section = Section::demands;
    } else if (word == "DEPOT_SECTION") {
        seen = &_depots_seen;
        _section = Section::depots;
    } else {
        return fail("section " + word + " cannot be honoured");
    }
    if (*seen)
        return fail("second " + word);
    *seen = true;
    return true;
}

bool Reader::node(const std::vector<std::string>& fields) {
    if (_section == Section::depots) {
        if (fields.size() != 1)
            return fail("DEPOT_SECTION: expected one node number per line");
        if (fields[0] == "-1") {
            _section = Section::closed;
            return true;
        }
        int node = 0;
        if (!node_number(fields[0], node))
            return false;
        if (_out.depot != 0)
            return fail("DEPOT_SECTION: a second depot (node " + fields[0] +
                        ") cannot be honoured");
        _out.depot = node;
        return true;
    }
    if (_section == Section::closed)
        return fail("DEPOT_SECTION continues after -1");
    const bool coordinates = _section == Section::coordinates;
    const std::size_t want = coordinates ? 3 : 2;
    if (fields.size() != want)
        return fail(coordinates ? "NODE_COORD_SECTION: expected 'node x y'"
                                : "DEMAND_SECTION: expected 'node demand'");
    int node = 0;
    if (!node_number(fields[0], node))
        return false;
    std::vector<char>& seen = coordinates ? _has_coordinates : _has_demand;
    if (seen[node])
        return fail((coordinates ? "NODE_COORD_SECTION" : "DEMAND_SECTION") +
                    std::string(": node ") + fields[0] + " appears twice");
    seen[node] = 1;
    if (coordinates) {
        if (!to_real(fields[1], _out.x[node]) || !to_real(fields[2], _out.y[node]))
            return fail("NODE_COORD_SECTION: the coordinates of node " + fields[0] +
                        " are not numbers");
    } else {
        if (!to_integer(fields[1], _out.demand[node]) || _out.demand[node] < 0)
            return fail("DEMAND_SECTION: the demand of node " + fields[0] +
                        " is not a non-negative integer");
    }
    return true;
}

bool Reader::line(const std::string& raw, int number) {
    _number = number;
    const std::string text = trim(raw);
    if (text.empty())
        return true;
    std::istringstream words(text);
    std::vector<std::string> fields;
    for (std::string w; words >> w;)
        fields.push_back(w);
    std::string first = fields[0];
    if (!first.empty() && first.back() == ':')
        first.pop_back();
    const bool keyword = !first.empty() && std::isalpha(static_cast<unsigned char>(first[0]));
    if (keyword && first.size() > 8 && first.compare(first.size() - 8, 8, "_SECTION") == 0)
        return begin_section(first);
    if (keyword) {
        const std::size_t colon = text.find(':');
        if (colon == std::string::npos)
            return fail("expected 'KEY : VALUE', found '" + text + "'");
        _section = Section::header;
        return header(trim(text.substr(0, colon)), trim(text.substr(colon + 1)));
    }
    if (_section == Section::header)
        return fail("a number outside any section: '" + text + "'");
    return node(fields);
}

bool Reader::finish() {
    if (_out.dimension == 0)
        return fail_file("missing DIMENSION");
    if (!_weight_seen)
        return fail_file("missing EDGE_WEIGHT_TYPE (only EUC_2D can be honoured)");
    if (!_capacity_seen)
        return fail_file("missing CAPACITY");
    if (!_coordinates_seen)
        return fail_file("missing NODE_COORD_SECTION");
    if (!_demands_seen)
        return fail_file("missing DEMAND_SECTION");
    if (!_depots_seen || _out.depot == 0)
        return fail_file("missing DEPOT_SECTION (or it names no depot)");
    for (int node = 1; node <= _out.dimension; node++) {
        if (!_has_coordinates[node])
            return fail_file("NODE_COORD_SECTION has no line for node " + std::to_string(node));
        if (!_has_demand[node])
            return fail_file("DEMAND_SECTION has no line for node " + std::to_string(node));
    }
    if (_out.demand[_out.depot] != 0)
        return fail_file("DEMAND_SECTION: the depot (node " + std::to_string(_out.depot) +
                         ") has demand " + std::to_string(_out.demand[_out.depot]) +
                         ", which cannot be honoured");
    return true;
}

} // namespace

bool read_vrplib(std::istream& in, const std::string& file, Vrplib_Instance& out,
                 std::string& error) {
    Vrplib_Instance instance;
    Reader reader(file, instance, error);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        number++;
        if (trim(raw) == "EOF")
            break;
        if (!reader.line(raw, number))
            return false;
    }
    if (!reader.finish())
        return false;
    out = instance;
    return true;
}

bool looks_like_vrplib(std::istream& in) {
    std::string word;
    const std::streampos start = in.tellg();
    in >> word;
    in.clear();
    in.seekg(start);
    return !word.empty() && std::isalpha(static_cast<unsigned char>(word[0]));
}

} // namespace Varlo

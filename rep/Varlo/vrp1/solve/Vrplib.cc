/*
 * Reads a CVRP instance in the VRPLIB text format and computes the length of a leg between two of
 * its nodes. read_vrplib loads the whole text and feeds it line by line to a Reader, a state
 * machine whose current section decides how a line of numbers is understood. The Reader fills one
 * Vrplib_Instance and refuses what it can't represent, with a message naming the file and, where
 * one applies, the line. Order matters: DIMENSION comes before any section, the weight type and
 * format before the weights, and the checks across sections run in finish, after the last line.
 * edge_length and longest_leg_bound then work on a finished instance and rely on those checks.
 */
#include "solve/Vrplib.hh"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "req/Problem.hh"
#include "req/Route_Cost.hh"
#include "solve/Input_File.hh"

namespace Varlo {

namespace {

// What a line starting with a number means. header is also the state between sections, where such
// a line is an error; closed follows the -1 that ends the depot list.
enum class Section { header, coordinates, display, weights, demands, depots, closed };

// The blanks of the C locale, for trimming and splitting alike: a line of
// form feeds is as empty as a line of spaces.
bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Text of blanks alone gives an empty string, since b then meets e. The carriage return of a CRLF
// file counts as a blank, so it goes too.
std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b]))
        b++;
    while (e > b && blank(s[e - 1]))
        e--;
    return s.substr(b, e - b);
}

// Runs of blanks separate fields and empty fields don't occur: " 3  10 20\r" gives "3", "10" and
// "20", and a blank line gives an empty list.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && blank(text[i]))
            i++;
        const std::size_t start = i;
        while (i < text.size() && !blank(text[i]))
            i++;
        // Trailing blanks bring the loop here with nothing collected; without this test they would
        // add an empty field and upset the field counts that node and depot check.
        if (i > start)
            fields.push_back(text.substr(start, i - start));
    }
    return fields;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// Digits from `at`; where they end.
std::size_t digits_from(const std::string& text, std::size_t at) {
    while (at < text.size() && digit(text[at]))
        at++;
    return at;
}

// The forms VRPLIB files write numbers in: an optional sign, decimal
// digits with an optional fraction, and for a real an optional decimal
// exponent. No hexadecimal, no "inf" or "nan", nothing the C library
// would take besides.
bool decimal_form(const std::string& text, bool exponent_allowed) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        at++;
    // For "1.5e3", whole ends at 1, the fraction at 3 and the exponent at 5, the size of the text,
    // so it passes.
    const std::size_t whole = digits_from(text, at);
    std::size_t end = whole;
    bool any = whole > at;
    if (end < text.size() && text[end] == '.') {
        const std::size_t fraction = digits_from(text, end + 1);
        any = any || fraction > end + 1;
        end = fraction;
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, "." and "-"
    // don't.
    if (!any)
        return false;
    if (exponent_allowed && end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t at_exponent = end + 1;
        if (at_exponent < text.size() && (text[at_exponent] == '-' || text[at_exponent] == '+'))
            at_exponent++;
        const std::size_t exponent = digits_from(text, at_exponent);
        // An exponent mark must be followed by digits, so "1e" and "1e+" are refused.
        if (exponent == at_exponent)
            return false;
        end = exponent;
    }
    // Leftover characters mean another notation: "0x10" stops after the 0, and "1e5" stops after
    // the 1 when exponents are not allowed.
    return end == text.size();
}

// A decimal real. One too small for a double is the nearest double (0 or
// a subnormal); one too large is refused.
bool to_real(const std::string& text, double& out) {
    if (!decimal_form(text, true))
        return false;
    // strtod sets errno on a range error but doesn't clear it on success, so an old ERANGE would
    // otherwise be mistaken for this call's.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // "1e400" becomes infinite and is refused; "1e-400" also reports ERANGE, but its value is
    // below 1 and passes. The test of `end` covers a locale whose decimal point is a comma: strtod
    // would stop at the point of "1.5", and the text is refused instead of being read as 1.
    if (*end != '\0' || !std::isfinite(v) || (errno == ERANGE && std::fabs(v) >= 1.0))
        return false;
    out = v;
    return true;
}

// A decimal integer, also when written with a zero fraction ("10.0", as
// some VRPLIB files write SERVICE_TIME); no exponent.
bool to_integer(const std::string& text, int& out) {
    double v = 0.0;
    // The range is tested before the cast below, because converting a double that doesn't fit an
    // int is undefined. "10.0" passes, "10.5" fails the floor test and "1e1" fails the form. `out`
    // keeps its value on failure.
    if (!decimal_form(text, false) || !to_real(text, v) || v != std::floor(v) || v < INT_MIN ||
        v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

// A node number: decimal digits only.
bool to_node_number(const std::string& text, int& out) {
    // Stricter than to_integer: "+3" and "3.0" are refused. The test for empty text is needed
    // because digits_from returns 0 for it, which equals its size.
    if (text.empty() || digits_from(text, 0) != text.size())
        return false;
    return to_integer(text, out);
}

// The shortest line a node needs in DEMAND_SECTION: "k d" and a line break.
const std::size_t kShortestNodeLine = 4;
// The shortest a weight can be written: a digit and a separator.
const std::size_t kShortestWeight = 2;

struct Format_Name {
    const char* name;
    Weight_Format format;
};

// Serves both directions: edge_weight_format looks up by name, format_name by value.
// Weight_Format::none is left out, so it can't be named in a file and format_name falls through to
// its last line.
const Format_Name kFormats[] = {
    {"FUNCTION", Weight_Format::function},
    {"FULL_MATRIX", Weight_Format::full_matrix},
    {"LOWER_ROW", Weight_Format::lower_row},
    {"LOWER_DIAG_ROW", Weight_Format::lower_diag_row},
    {"UPPER_ROW", Weight_Format::upper_row},
    {"UPPER_DIAG_ROW", Weight_Format::upper_diag_row},
};

const char* format_name(Weight_Format format) {
    for (const Format_Name& f : kFormats)
        if (f.format == format)
            return f.name;
    return "no EDGE_WEIGHT_FORMAT";
}

// True for the layouts that require an EDGE_WEIGHT_SECTION; finish uses it to refuse such a layout
// without EXPLICIT.
bool lists_weights(Weight_Format format) {
    return format != Weight_Format::none && format != Weight_Format::function;
}

// How many numbers an EDGE_WEIGHT_SECTION of this layout holds.
unsigned long long weights_in(Weight_Format format, unsigned long long d) {
    // With 4 nodes: 16 for the full matrix, 6 for a triangle without the diagonal, 10 with it. The
    // count is taken in unsigned long long, since d * d passes the range of int from 46341 nodes
    // on.
    switch (format) {
    case Weight_Format::full_matrix: return d * d;
    case Weight_Format::lower_row:
    case Weight_Format::upper_row: return d * (d - 1) / 2;
    case Weight_Format::lower_diag_row:
    case Weight_Format::upper_diag_row: return d * (d + 1) / 2;
    case Weight_Format::none:
    case Weight_Format::function: break;
    }
    return 0;
}

// Where the weight of nodes i and j (0-based, i != j) sits in file order.
std::size_t weight_index(Weight_Format format, std::size_t d, std::size_t i, std::size_t j) {
    // The triangular layouts store each pair once, so the indices are swapped into the stored half
    // first; the subtractions below are unsigned and depend on that order.
    switch (format) {
    case Weight_Format::full_matrix: return i * d + j;
    case Weight_Format::upper_row:
        if (i > j)
            std::swap(i, j);
        // Rows before i hold d - 1, d - 2, ... entries. With d = 4, nodes 1 and 3: 1 * 3 - 0 + (3
        // - 1 - 1) = 4, the fifth weight, after 0-1, 0-2, 0-3 and 1-2.
        return i * (d - 1) - i * (i - 1) / 2 + (j - i - 1);
    case Weight_Format::upper_diag_row:
        if (i > j)
            std::swap(i, j);
        // Each row starts with its diagonal entry. With d = 4, nodes 1 and 3: 1 * 4 - 0 + 2 = 6,
        // after the four entries of row 0 and the pairs 1-1 and 1-2.
        return i * d - i * (i - 1) / 2 + (j - i);
    case Weight_Format::lower_row:
        if (i < j)
            std::swap(i, j);
        // Row i holds i entries, so d isn't needed. Nodes 3 and 1: 3 * 2 / 2 + 1 = 4, after 1-0,
        // 2-0, 2-1 and 3-0.
        return i * (i - 1) / 2 + j;
    case Weight_Format::lower_diag_row:
        if (i < j)
            std::swap(i, j);
        // Row i holds i + 1 entries. Nodes 3 and 1: 3 * 4 / 2 + 1 = 7.
        return i * (i + 1) / 2 + j;
    case Weight_Format::none:
    case Weight_Format::function: break;
    }
    return 0;
}

// TSPLIB's geographical distance: coordinates are degrees.minutes, read
// with the degrees truncated (TSPLIB's own correction of its nint), on a
// sphere of radius 6378.388 km, the kilometres truncated after adding one.
const double kGeoPi = 3.141592;
const double kGeoRadius = 6378.388;
// No GEO leg is longer: half the circumference, plus the one added.
const double kLongestGeoLeg = kGeoPi * kGeoRadius + 1.0;

double geo_radians(double v) {
    // trunc goes toward zero, so the minutes keep the sign of the degrees: 30.30 is 30 degrees 30
    // minutes, or 30 + 5 * 0.30 / 3 = 30.5 degrees, and -30.30 gives -30.5.
    const double degrees = std::trunc(v);
    return kGeoPi * (degrees + 5.0 * (v - degrees) / 3.0) / 180.0;
}

// x is the latitude and y the longitude, in the order geo_in_range checks them.
double geo_length(double xa, double ya, double xb, double yb) {
    const double lat_a = geo_radians(xa), lon_a = geo_radians(ya);
    const double lat_b = geo_radians(xb), lon_b = geo_radians(yb);
    const double q1 = std::cos(lon_a - lon_b);
    const double q2 = std::cos(lat_a - lat_b);
    const double q3 = std::cos(lat_a + lat_b);
    // Rounding can carry the cosine a hair past 1 for points that coincide.
    const double c = std::max(-1.0, std::min(1.0, 0.5 * ((1.0 + q1) * q2 - (1.0 - q1) * q3)));
    // Two nodes at the same place are 1 apart, not 0: acos(1) is 0 and the added one remains.
    return std::floor(kGeoRadius * std::acos(c) + 1.0);
}

// TSPLIB's pseudo-Euclidean distance (ATT): rounded up whenever the nearest
// integer falls short.
double att_length(double dx, double dy) {
    const double r = std::sqrt((dx * dx + dy * dy) / 10.0);
    const double t = std::floor(r + 0.5);
    // For dx = 10, dy = 0, r is about 3.16 and rounds to 3, which falls short, so the length is 4.
    // For dx = 3, dy = 4, r is about 1.58 and its rounding, 2, stands.
    return t < r ? t + 1.0 : t;
}

// Squares too large for a double become infinite, and lengths_stay_finite relies on that to
// recognise coordinates that lie too far apart.
double euclidean(double dx, double dy) { return std::sqrt(std::pow(dx, 2.0) + std::pow(dy, 2.0)); }

// A plan sums a leg per customer and route slot and weighs each unit of
// excess by kExcessWeight: all of it must stay a number.
bool sums_stay_finite(double longest, int dimension) {
    // Computed in doubles, so an overflow shows as infinity instead of wrapping round.
    return std::isfinite(longest * kExcessWeight *
                         (static_cast<double>(dimension) + Problem::kMaxRouteSlots));
}

// Takes the lines in order through line(), then end_of_file(), then finish(). Each returns false
// once the error is written; the caller stops there, as the instance is then half filled.
class Reader {
public:
    // Keeps references to all three arguments, which must outlive the reader.
    Reader(const std::string& file, Vrplib_Instance& out, std::string& error)
        : _file(file), _out(out), _error(error) {}

    // One line; `bytes_left` counts it and everything after it.
    bool line(const std::string& raw, int number, std::size_t bytes_left);
    // Closes a list of weights still open at the end. Calling it again is harmless, because
    // close_weights leaves the weights section the first time.
    bool end_of_file(int number);
    // The checks that need the whole file. Must follow end_of_file, which makes sure that the
    // weights are complete.
    bool finish();

private:
    // Returns false so that a caller can report and leave in one statement. For errors tied to the
    // current line; fail_file is for those known only once the lines are read.
    bool fail(const std::string& what) {
        _error = _file + ": line " + std::to_string(_number) + ": " + what;
        return false;
    }
    bool fail_file(const std::string& what) {
        _error = _file + ": " + what;
        return false;
    }
    bool header(const std::string& key, const std::string& value);
    bool dimension(const std::string& value);
    bool edge_weight_type(const std::string& value);
    bool edge_weight_format(const std::string& value);
    bool begin_section(const std::string& word);
    bool begin_weights();
    bool close_weights();
    bool weights(const std::vector<std::string>& fields);
    bool node(const std::vector<std::string>& fields);
    bool depot(const std::vector<std::string>& fields);
    bool node_number(const std::string& text, int& node);
    bool every_node_has_its_lines();
    bool weights_are_symmetric();
    bool lengths_stay_finite();
    bool geo_in_range();
    std::string layout() const {
        return std::string(format_name(_out.weight_format)) + " and DIMENSION " +
               std::to_string(_out.dimension);
    }

    const std::string& _file;
    Vrplib_Instance& _out;
    std::string& _error;
    int _number = 0;
    std::size_t _bytes_left = 0;
    // Set by begin_section, put back to header by a key line or a finished weight list, and moved
    // to closed by the depot list's -1.
    Section _section = Section::header;
    bool _weight_type_seen = false, _capacity_seen = false;
    std::vector<std::string> _keys_seen;
    // Indexed by node number, entry 0 unused; 1 once the node's line has been read. They catch
    // both a repeated node and, in every_node_has_its_lines, a missing one.
    std::vector<char> _has_coordinates, _has_display, _has_demand;
    bool _coordinates_seen = false, _display_seen = false, _weights_seen = false;
    bool _demands_seen = false, _depots_seen = false;
    // The number of weights the layout calls for, fixed when the section begins. weights() refuses
    // one more and close_weights() one fewer.
    unsigned long long _weights_needed = 0;
};

// A node that passes is a valid index into the per-node arrays, so this check comes before their
// use.
bool Reader::node_number(const std::string& text, int& node) {
    if (!to_node_number(text, node) || node < 1 || node > _out.dimension)
        return fail("node number " + quoted(text) + " is not in 1.." +
                    std::to_string(_out.dimension));
    return true;
}

bool Reader::dimension(const std::string& value) {
    int d = 0;
    if (!to_integer(value, d) || d < 2)
        return fail("DIMENSION " + quoted(value) + " is not an integer of at least 2");
    // Refused before anything is allocated, so a short file can't ask for huge arrays. With 100
    // bytes left, at most 25 nodes are accepted. The bytes include the DIMENSION line itself,
    // which makes up for a last line without a line break.
    if (static_cast<unsigned long long>(d) > _bytes_left / kShortestNodeLine)
        return fail("DIMENSION " + std::to_string(d) + " is more nodes than the " +
                    std::to_string(_bytes_left) +
                    " bytes left in the file can describe (each needs a DEMAND_SECTION line)");
    _out.dimension = d;
    // One more than the nodes, so that node numbers from 1 index directly. Entry 0 stays 0, and
    // the searches for extremes skip it.
    const std::size_t entries = static_cast<std::size_t>(d) + 1;
    _out.x.assign(entries, 0.0);
    _out.y.assign(entries, 0.0);
    _out.demand.assign(entries, 0);
    _has_coordinates.assign(entries, 0);
    _has_demand.assign(entries, 0);
    return true;
}

bool Reader::edge_weight_type(const std::string& value) {
    if (value == "EUC_2D")
        _out.edge_weight = Edge_Weight::euc_2d;
    else if (value == "CEIL_2D")
        _out.edge_weight = Edge_Weight::ceil_2d;
    else if (value == "GEO")
        _out.edge_weight = Edge_Weight::geo;
    else if (value == "ATT")
        _out.edge_weight = Edge_Weight::att;
    else if (value == "EXPLICIT")
        _out.edge_weight = Edge_Weight::explicit_weights;
    else
        return fail("EDGE_WEIGHT_TYPE " + shown(value) +
                    " cannot be honoured (only EUC_2D, CEIL_2D, GEO, ATT and EXPLICIT)");
    // begin_weights and finish test this flag, because the enum's value alone doesn't show whether
    // the file set it.
    _weight_type_seen = true;
    return true;
}

bool Reader::edge_weight_format(const std::string& value) {
    for (const Format_Name& f : kFormats)
        if (value == f.name) {
            _out.weight_format = f.format;
            return true;
        }
    return fail("EDGE_WEIGHT_FORMAT " + shown(value) +
                " cannot be honoured (only FUNCTION, FULL_MATRIX, LOWER_ROW, LOWER_DIAG_ROW, "
                "UPPER_ROW and UPPER_DIAG_ROW)");
}

bool Reader::header(const std::string& key, const std::string& value) {
    // Refusing a repeated key, COMMENT included, also keeps DIMENSION and EDGE_WEIGHT_FORMAT from
    // changing under arrays and counts already made from them.
    for (const std::string& k : _keys_seen)
        if (k == key)
            return fail("second " + shown(key));
    _keys_seen.push_back(key);
    if (key == "NAME") {
        _out.name = value;
    } else if (key == "COMMENT") {
        _out.comment = value;
    } else if (key == "TYPE") {
        if (value != "CVRP")
            return fail("TYPE " + shown(value) + " cannot be honoured (only CVRP)");
    } else if (key == "DIMENSION") {
        return dimension(value);
    } else if (key == "EDGE_WEIGHT_TYPE") {
        return edge_weight_type(value);
    } else if (key == "EDGE_WEIGHT_FORMAT") {
        return edge_weight_format(value);
    } else if (key == "NODE_COORD_TYPE") {
        // Checked but not stored: whether the instance has coordinates depends on the section
        // being present. The same goes for DISPLAY_DATA_TYPE.
        if (value != "TWOD_COORDS" && value != "NO_COORDS")
            return fail("NODE_COORD_TYPE " + shown(value) +
                        " cannot be honoured (only TWOD_COORDS and NO_COORDS)");
    } else if (key == "DISPLAY_DATA_TYPE") {
        if (value != "COORD_DISPLAY" && value != "TWOD_DISPLAY" && value != "NO_DISPLAY")
            return fail("DISPLAY_DATA_TYPE " + shown(value) + " cannot be honoured");
    } else if (key == "CAPACITY") {
        if (!to_integer(value, _out.capacity) || _out.capacity < 1)
            return fail("CAPACITY " + quoted(value) + " is not a positive integer");
        _capacity_seen = true;
    } else if (key == "DISTANCE") {
        // A positive number too small for a double reads as 0 and is refused here as well.
        if (!to_real(value, _out.distance) || !(_out.distance > 0))
            return fail("DISTANCE " + quoted(value) + " is not a positive number");
        _out.has_distance = true;
    } else if (key == "SERVICE_TIME") {
        if (!to_integer(value, _out.service_time) || _out.service_time < 0)
            return fail("SERVICE_TIME " + quoted(value) +
                        " cannot be honoured (only a non-negative integer)");
    } else if (key == "VEHICLES") {
        if (!to_integer(value, _out.vehicles) || _out.vehicles < 1 ||
            _out.vehicles > Problem::kMaxRouteSlots)
            return fail("VEHICLES " + quoted(value) + " is not an integer from 1 to " +
                        std::to_string(Problem::kMaxRouteSlots));
    } else {
        return fail("key " + shown(key) + " cannot be honoured");
    }
    return true;
}

bool Reader::begin_weights() {
    // Type and format must both be known by now, because the number of weights is worked out here
    // and every later number is counted against it.
    if (_out.edge_weight != Edge_Weight::explicit_weights || !_weight_type_seen)
        return fail("EDGE_WEIGHT_SECTION needs EDGE_WEIGHT_TYPE EXPLICIT before it");
    if (!lists_weights(_out.weight_format))
        return fail("EDGE_WEIGHT_SECTION needs EDGE_WEIGHT_FORMAT FULL_MATRIX, LOWER_ROW, "
                    "LOWER_DIAG_ROW, UPPER_ROW or UPPER_DIAG_ROW before it");
    _weights_needed = weights_in(_out.weight_format, _out.dimension);
    // Bounds the reserve below by what the text can hold: a FULL_MATRIX of 1000 nodes needs
    // 1000000 weights and so at least 2000000 bytes left.
    if (_weights_needed > _bytes_left / kShortestWeight)
        return fail("EDGE_WEIGHT_SECTION: the " + std::to_string(_weights_needed) +
                    " weights of " + layout() + " cannot fit in the " +
                    std::to_string(_bytes_left) + " bytes left in the file");
    _out.weights.reserve(static_cast<std::size_t>(_weights_needed));
    return true;
}

bool Reader::begin_section(const std::string& word) {
    // Node numbers are checked against DIMENSION and the per-node arrays are sized by it, so no
    // section can come first.
    if (_out.dimension == 0)
        return fail(shown(word) + " before DIMENSION");
    bool* seen = nullptr;
    if (word == "NODE_COORD_SECTION") {
        seen = &_coordinates_seen;
        _section = Section::coordinates;
    } else if (word == "DISPLAY_DATA_SECTION") {
        seen = &_display_seen;
        _section = Section::display;
    } else if (word == "EDGE_WEIGHT_SECTION") {
        seen = &_weights_seen;
        _section = Section::weights;
    } else if (word == "DEMAND_SECTION") {
        seen = &_demands_seen;
        _section = Section::demands;
    } else if (word == "DEPOT_SECTION") {
        seen = &_depots_seen;
        _section = Section::depots;
    } else {
        return fail("section " + shown(word) + " cannot be honoured");
    }
    // A section can't be reopened either: once a key line or another section has interrupted it,
    // its remaining lines have no place to go.
    if (*seen)
        return fail("second " + word);
    *seen = true;
    if (_section == Section::weights)
        return begin_weights();
    if (_section == Section::display) {
        // The display arrays are made when their section appears, unlike the others, which
        // dimension() makes.
        const std::size_t entries = static_cast<std::size_t>(_out.dimension) + 1;
        _out.display_x.assign(entries, 0.0);
        _out.display_y.assign(entries, 0.0);
        _has_display.assign(entries, 0);
    }
    return true;
}

// A key, a section or the end of the file ends a list of weights.
bool Reader::close_weights() {
    // Makes the call harmless on any other section, so line() can make it before every keyword.
    if (_section != Section::weights)
        return true;
    _section = Section::header;
    if (_out.weights.size() < _weights_needed)
        return fail("EDGE_WEIGHT_SECTION ends here with " + std::to_string(_out.weights.size()) +
                    " of the " + std::to_string(_weights_needed) + " weights of " + layout());
    return true;
}

bool Reader::weights(const std::vector<std::string>& fields) {
    // Line breaks mean nothing here: weights are taken in file order however the rows are wrapped,
    // and weight_index finds them by position.
    for (const std::string& f : fields) {
        double w = 0.0;
        if (!to_real(f, w) || w < 0)
            return fail("EDGE_WEIGHT_SECTION: weight " + quoted(f) + " is not a non-negative number");
        // Tested before the push, so the list can't grow past the count that was reserved.
        if (_out.weights.size() == _weights_needed)
            return fail("EDGE_WEIGHT_SECTION: more than the " + std::to_string(_weights_needed) +
                        " weights of " + layout());
        _out.weights.push_back(w);
    }
    return true;
}

bool Reader::depot(const std::vector<std::string>& fields) {
    if (fields.size() != 1)
        return fail("DEPOT_SECTION: expected one node number per line");
    // Compared as text and before node_number, which refuses a sign.
    if (fields[0] == "-1") {
        _section = Section::closed;
        return true;
    }
    int node = 0;
    if (!node_number(fields[0], node))
        return false;
    // 0 stands for no depot yet, which works because node numbers start at 1. Naming the same node
    // twice is refused too.
    if (_out.depot != 0)
        return fail("DEPOT_SECTION: a second depot (node " + std::to_string(node) +
                    ") cannot be honoured");
    _out.depot = node;
    return true;
}

bool Reader::node(const std::vector<std::string>& fields) {
    if (_section == Section::depots)
        return depot(fields);
    if (_section == Section::closed)
        return fail("DEPOT_SECTION continues after -1");
    const bool demands = _section == Section::demands;
    const bool display = _section == Section::display;
    const char* section =
        demands ? "DEMAND_SECTION" : display ? "DISPLAY_DATA_SECTION" : "NODE_COORD_SECTION";
    if (fields.size() != (demands ? 2u : 3u))
        return fail(std::string(section) +
                    (demands ? ": expected 'node demand'" : ": expected 'node x y'"));
    int node = 0;
    if (!node_number(fields[0], node))
        return false;
    // Picks the record of the section being read; the coordinate and display sections share the
    // code below and differ in their arrays.
    std::vector<char>& seen = demands ? _has_demand : display ? _has_display : _has_coordinates;
    if (seen[node])
        return fail(std::string(section) + ": node " + std::to_string(node) + " appears twice");
    seen[node] = 1;
    if (demands) {
        if (!to_integer(fields[1], _out.demand[node]) || _out.demand[node] < 0)
            return fail("DEMAND_SECTION: the demand of node " + std::to_string(node) +
                        " is not a non-negative integer: " + quoted(fields[1]));
        return true;
    }
    std::vector<double>& x = display ? _out.display_x : _out.x;
    std::vector<double>& y = display ? _out.display_y : _out.y;
    if (!to_real(fields[1], x[node]) || !to_real(fields[2], y[node]))
        return fail(std::string(section) + ": the coordinates of node " + std::to_string(node) +
                    " are not numbers");
    return true;
}

bool Reader::line(const std::string& raw, int number, std::size_t bytes_left) {
    _number = number;
    _bytes_left = bytes_left;
    const std::vector<std::string> fields = split(raw);
    if (fields.empty())
        return true;
    std::string first = fields[0];
    // Lets "NAME:" and "NODE_COORD_SECTION:" be recognised with the colon attached to the word.
    if (first.back() == ':')
        first.pop_back();
    const bool keyword = !first.empty() && std::isalpha(static_cast<unsigned char>(first[0]));
    if (keyword) {
        // Must run before the section changes, while _section still tells that a weight list is
        // open.
        if (!close_weights())
            return false;
        if (first.size() > 8 && first.compare(first.size() - 8, 8, "_SECTION") == 0)
            return begin_section(first);
        const std::string text = trim(raw);
        // The first colon divides key from value, so a value such as a comment may contain more of
        // them.
        const std::size_t colon = text.find(':');
        if (colon == std::string::npos)
            return fail("expected 'KEY : VALUE', found " + quoted(text));
        // A key line ends the section before it; a number after it is refused until another
        // section begins.
        _section = Section::header;
        return header(trim(text.substr(0, colon)), trim(text.substr(colon + 1)));
    }
    if (_section == Section::weights)
        return weights(fields);
    if (_section == Section::header)
        return fail("a number outside any section: " + quoted(trim(raw)));
    return node(fields);
}

bool Reader::end_of_file(int number) {
    _number = number;
    return close_weights();
}

bool Reader::every_node_has_its_lines() {
    for (int node = 1; node <= _out.dimension; node++) {
        // Coordinates and display positions may be absent as a whole but not in part; demands must
        // be there for every node.
        if (_coordinates_seen && !_has_coordinates[node])
            return fail_file("NODE_COORD_SECTION has no line for node " + std::to_string(node));
        if (_display_seen && !_has_display[node])
            return fail_file("DISPLAY_DATA_SECTION has no line for node " + std::to_string(node));
        if (!_has_demand[node])
            return fail_file("DEMAND_SECTION has no line for node " + std::to_string(node));
    }
    return true;
}

// A routing instance's legs have no direction.
bool Reader::weights_are_symmetric() {
    if (_out.weight_format != Weight_Format::full_matrix)
        return true;
    // Indexing d * d weights is sound here: finish has refused FULL_MATRIX without EXPLICIT, and
    // end_of_file has refused a short list. Pairs are compared exactly, and the diagonal is not
    // looked at.
    const std::size_t d = static_cast<std::size_t>(_out.dimension);
    for (std::size_t i = 0; i < d; i++)
        for (std::size_t j = i + 1; j < d; j++)
            if (_out.weights[i * d + j] != _out.weights[j * d + i])
                return fail_file("EDGE_WEIGHT_SECTION: the weight from node " +
                                 std::to_string(i + 1) + " to node " + std::to_string(j + 1) +
                                 " differs from the weight back; only symmetric weights can "
                                 "be honoured");
    return true;
}

// Degrees.minutes of a latitude and a longitude; beyond them the formula
// measures nothing on the earth (and far beyond, overflows).
bool Reader::geo_in_range() {
    for (int node = 1; node <= _out.dimension; node++) {
        const double lat = _out.x[node], lon = _out.y[node];
        if (std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0)
            continue;
        char what[160];
        std::snprintf(what, sizeof what,
                      "NODE_COORD_SECTION: node %d at %.6g %.6g is not a GEO latitude in "
                      "-90..90 and longitude in -180..180 (degrees.minutes)",
                      node, lat, lon);
        return fail_file(what);
    }
    return true;
}

bool Reader::lengths_stay_finite() {
    if (_out.edge_weight == Edge_Weight::geo)
        return geo_in_range(); // then at most half the earth's circumference
    if (_out.edge_weight == Edge_Weight::explicit_weights) {
        // The list isn't empty: with at least 2 nodes, each layout holds at least one weight.
        const double longest = *std::max_element(_out.weights.begin(), _out.weights.end());
        if (!sums_stay_finite(longest, _out.dimension))
            return fail_file("EDGE_WEIGHT_SECTION: a weight of " + std::to_string(longest) +
                             " would overflow the sums of a plan");
        return true;
    }
    // finish has already made sure that every node has its coordinates, so no initial 0 widens the
    // box.
    const auto x = std::minmax_element(_out.x.begin() + 1, _out.x.end());
    const auto y = std::minmax_element(_out.y.begin() + 1, _out.y.end());
    // The diagonal of the box around the nodes is at least as long as any leg between them.
    const double longest = euclidean(*x.second - *x.first, *y.second - *y.first);
    if (!sums_stay_finite(longest, _out.dimension))
        return fail_file("NODE_COORD_SECTION: the coordinates lie so far apart that distances "
                         "or the sums of a plan would overflow");
    return true;
}

bool Reader::finish() {
    const bool explicit_weights = _out.edge_weight == Edge_Weight::explicit_weights;
    // The order counts: the later checks read arrays and weights that exist only if the earlier
    // ones passed.
    if (_out.dimension == 0)
        return fail_file("missing DIMENSION");
    if (!_weight_type_seen)
        return fail_file("missing EDGE_WEIGHT_TYPE");
    if (!_capacity_seen)
        return fail_file("missing CAPACITY");
    if (explicit_weights && !_weights_seen)
        return fail_file("missing EDGE_WEIGHT_SECTION (EDGE_WEIGHT_TYPE EXPLICIT)");
    if (!explicit_weights && lists_weights(_out.weight_format))
        return fail_file(std::string("EDGE_WEIGHT_FORMAT ") + format_name(_out.weight_format) +
                         " needs EDGE_WEIGHT_TYPE EXPLICIT");
    if (!explicit_weights && !_coordinates_seen)
        return fail_file("missing NODE_COORD_SECTION");
    if (!_demands_seen)
        return fail_file("missing DEMAND_SECTION");
    if (!_depots_seen || _out.depot == 0)
        return fail_file("missing DEPOT_SECTION (or it names no depot)");
    if (!every_node_has_its_lines())
        return false;
    // The depot is in range, since node_number accepted it, and its demand was read, since
    // every_node_has_its_lines passed.
    if (_out.demand[_out.depot] != 0)
        return fail_file("DEMAND_SECTION: the depot (node " + std::to_string(_out.depot) +
                         ") has demand " + std::to_string(_out.demand[_out.depot]) +
                         ", which cannot be honoured");
    _out.has_coordinates = _coordinates_seen;
    _out.has_display = _display_seen;
    return weights_are_symmetric() && lengths_stay_finite();
}

} // namespace

bool read_vrplib(std::istream& in, const std::string& file, Vrplib_Instance& out,
                 std::string& error) {
    // The whole text first: its length bounds what the sizes it announces may be.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Filled apart from `out`, which therefore keeps its old contents when reading fails.
    Vrplib_Instance instance;
    Reader reader(file, instance, error);
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string raw = text.substr(at, end - at);
        number++;
        // Whatever follows the EOF line is ignored. The line is optional: without it the loop ends
        // with the text.
        if (trim(raw) == "EOF") {
            if (!reader.end_of_file(number))
                return false;
            break;
        }
        // The bytes passed run from the start of this line, with line breaks counted, as the
        // bounds on DIMENSION and the weights expect.
        if (!reader.line(raw, number, text.size() - at))
            return false;
        at = end + 1;
    }
    // After an EOF line this is the second end_of_file, which then finds no open list. Empty text
    // gets here too and fails for its missing DIMENSION.
    if (!reader.end_of_file(number) || !reader.finish())
        return false;
    out = std::move(instance);
    return true;
}

double longest_leg_bound(const Vrplib_Instance& v) {
    // An instance without nodes has no entry 1 for the searches below to start from.
    if (v.dimension < 1)
        return 0.0;
    if (v.edge_weight == Edge_Weight::geo)
        return kLongestGeoLeg;
    if (v.edge_weight == Edge_Weight::explicit_weights)
        return v.weights.empty() ? 0.0 : *std::max_element(v.weights.begin(), v.weights.end());
    // The bounding box's diagonal, and one for the rounding up of CEIL_2D and ATT.
    const auto x = std::minmax_element(v.x.begin() + 1, v.x.end());
    const auto y = std::minmax_element(v.y.begin() + 1, v.y.end());
    return euclidean(*x.second - *x.first, *y.second - *y.first) + 1.0;
}

// a and b are node numbers from 1 and must differ for explicit weights, where some layouts have no
// diagonal. EUC_2D lengths come back unrounded; CEIL_2D, ATT and GEO give whole numbers.
double edge_length(const Vrplib_Instance& v, int a, int b) {
    const double dx = v.x[b] - v.x[a], dy = v.y[b] - v.y[a];
    switch (v.edge_weight) {
    case Edge_Weight::euc_2d: return euclidean(dx, dy);
    case Edge_Weight::ceil_2d: return std::ceil(euclidean(dx, dy));
    case Edge_Weight::att: return att_length(dx, dy);
    case Edge_Weight::geo: return geo_length(v.x[a], v.y[a], v.x[b], v.y[b]);
    case Edge_Weight::explicit_weights: break;
    }
    // Reached for explicit weights, whose list is indexed from 0, hence the 1 taken off each node
    // number.
    const std::size_t d = static_cast<std::size_t>(v.dimension);
    return v.weights[weight_index(v.weight_format, d, static_cast<std::size_t>(a) - 1,
                                  static_cast<std::size_t>(b) - 1)];
}

// Decides by the first non-blank character, a letter for VRPLIB's keywords, and puts the stream
// back where it was, so it needs a stream that can seek.
bool looks_like_vrplib(std::istream& in) {
    std::string word;
    const std::streampos start = in.tellg();
    in >> word;
    // Needed before seekg, which does nothing while the fail bit is set, as it is after reading
    // from an empty input.
    in.clear();
    in.seekg(start);
    return !word.empty() && std::isalpha(static_cast<unsigned char>(word[0]));
}

} // namespace Varlo

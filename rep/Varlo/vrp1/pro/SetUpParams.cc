/*
 * Turns configuration text into run settings and configured operators, then prints, adapts and
 * mirrors them. operator>> tracks the current section and sends each numbered line to a setting,
 * to an operator's setup() or to the table of per-island values. The operator lists keep numbers,
 * not operators, so printing, plan_sharing() and for_island() look the operators up in the pool
 * again. for_island() comes after reading, since it draws on the island table, the chosen
 * offspring selection and the intra operators that reading created. check_runnable() is a separate
 * step that reading does not call. RefreshState() and UpdateFromState() copy the selection fields
 * and the display flag to and from the solver's state variables.
 */
#include "pro/SetUpParams.hh"

#include "pro/Inter_Operator.hh"

#include <cstdio>
#include <cstring>

#include "Quorra/fatal.hh"
#include "pro/Line_Numbers.hh"
#include "pro/Operator_Pool.hh"
#include "req/Intra_Operator.hh"

namespace Varlo {

// RefreshState() and UpdateFromState() pass the literal sizes 4 and 1 along with raw addresses. On
// a platform with other sizes those calls would copy too few or too many bytes, so the build stops
// here instead.
static_assert(sizeof(unsigned int) == 4 && sizeof(bool) == 1,
              "settings are mirrored in 4-byte and 1-byte state variables");

// The three counters start at 0 here and are not reset by operator>>, which is what lets a second
// file carry on from the first.
SetUpParams::SetUpParams(Operator_Pool& pool)
    : _settings(), _pool(pool), _nb_param(0), _nb_selection(0), _nb_LAN_param(0) {}

// The list entries are numbers that operator>> allocated with new. The operators they refer to sit
// in the pool, which is held by reference and outlives this call.
SetUpParams::~SetUpParams() {
    _inter_operators.remove();
    _intra_operators.remove();
}

namespace {

// The values double as indices into section_keywords: operator>> assigns the matching index
// straight to its section variable. A new section needs the same position in both, and kSections
// raised with them.
enum Section { general, selections, intra_operators, inter_operators, lan_configuration, islands };

const char* const section_keywords[] = {"General",         "Selections",        "Intra-Operators",
                                        "Inter-Operators", "LAN-configuration", "Islands"};
const int kSections = 6;
// Highest setting number of the Islands section. The loops over settings run from 1 to this value,
// and the text of the range error in operator>> spells the 6 out, so the two change together.
const int kIslandSettings = 6;

// Named here rather than by the compiler, so the diagnostic reads the same everywhere.
const char* const reader_operation =
    "std::istream& Varlo::operator>>(std::istream&, Varlo::SetUpParams&)";

// Reads one line into `buffer` (`size` bytes, terminated). A line ends at LF,
// CR or CR LF, so files from any system read line by line. False at the end
// of the input. A line that does not fit is refused rather than leaving the
// rest of the file to its defaults.
bool read_line(std::istream& is, char* buffer, std::size_t size) {
    std::size_t length = 0;
    for (;;) {
        const int c = is.get();
        // Input that ends without a line end still yields its last line: with characters collected
        // the loop breaks and returns true, and the next call finds length 0 and returns false.
        if (c == std::char_traits<char>::eof()) {
            if (length == 0)
                return false;
            break;
        }
        if (c == '\n')
            break;
        if (c == '\r') {
            // Peeking takes the LF of a CR LF pair along with its CR. Left in the stream, it would
            // come back as an extra empty line.
            if (is.peek() == '\n')
                is.get();
            break;
        }
        // One byte stays reserved for the terminator. With the 200-byte buffer of operator>>, 199
        // characters followed by a line end pass, and a 200th character is fatal.
        if (length + 1 == size)
            fatal_condition("Varlo.pro", reader_operation, "line length<200");
        buffer[length++] = static_cast<char>(c);
    }
    buffer[length] = '\0';
    return true;
}

// What the k-th number of the General and the LAN-configuration sections
// sets; numbers past a table change nothing.
using Line_Setter = void (*)(Run_Settings&, int value);
// Position is meaning here: the first number of the section sets independent_runs, the fifth sets
// combine. Inserting an entry in the middle shifts the meaning of every later line in existing
// configuration files. For the two flags, any nonzero number counts as true.
const Line_Setter general_lines[] = {
    [](Run_Settings& s, int v) { s.independent_runs = v; },
    [](Run_Settings& s, int v) { s.nb_evolution_steps = v; },
    [](Run_Settings& s, int v) { s.population_size = v; },
    [](Run_Settings& s, int v) { s.population_additional_size = v; },
    [](Run_Settings& s, int v) { s.combine = (v != 0); },
    [](Run_Settings& s, int v) { s.display_state = (v != 0); },
};
const Line_Setter lan_lines[] = {
    [](Run_Settings& s, int v) { s.refresh_global_state = v; },
    [](Run_Settings& s, int v) { s.synchronized = (v != 0); },
    [](Run_Settings& s, int v) {
        if (!(v > 0))
            fatal_condition("Varlo.pro", reader_operation, "op>0");
        s.check_asynchronous = v;
    },
};
const int nb_general_lines = sizeof general_lines / sizeof general_lines[0];
const int nb_lan_lines = sizeof lan_lines / sizeof lan_lines[0];

// The next number of a line into `value`; fatal when it does not fit.
bool scan_number(const char*& cursor, int& value, const char* name) {
    return scan_int(cursor, value, "Varlo.pro", reader_operation, name);
}

} // namespace

// Each call starts in the General section again, while the counters go on. After a file with six
// General numbers, those of a second file change nothing; intra operators, by contrast, are added
// again and island settings are replaced. Reading stops when the stream has no more characters,
// which leaves its fail bit set, so the stream's state does not tell whether the configuration was
// good.
std::istream& operator>>(std::istream& is, SetUpParams& setup) {
    char buffer[200];
    // Starts as an empty string because sscanf stores nothing for a blank line, and the comparison
    // below would otherwise read uninitialised memory. Later blank lines compare the previous word
    // again, which leaves the section as it was.
    char command[50] = "";
    int nb_section = general;
    int& nb_param = setup._nb_param;
    int& nb_selection = setup._nb_selection;
    int& nb_LAN_param = setup._nb_LAN_param;

    while (read_line(is, buffer, sizeof(buffer))) {
        // The width keeps an over-long word inside the buffer; its 49-character
        // prefix matches no keyword.
        std::sscanf(buffer, " %49s ", command);
        // A line whose first word is no keyword keeps the current section, so the numbers after a
        // heading all belong to it until the next heading. The match is exact, including case.
        for (int k = 0; k < kSections; k++)
            if (std::strcmp(command, section_keywords[k]) == 0)
                nb_section = k;

        int op = -1;
        const char* cursor = buffer;
        scan_number(cursor, op, "op");
        // A line with a negative first number is skipped before any counter moves, so the next
        // number takes its place in the section. The cases below can therefore rely on op being 0
        // or more.
        if (op < 0)
            continue;

        switch (nb_section) {
        case general:
            if (nb_param < nb_general_lines)
                general_lines[nb_param++](setup._settings, op);
            break;

        case selections: {
            int parameter = 0;
            scan_number(cursor, parameter, "parameter");
            // The first line of the section describes the choice of parents, the second that of
            // offspring. Further lines are dropped before the sign check, so a negative parameter
            // there is not refused.
            if (nb_selection >= 2)
                break;
            if (!(parameter >= 0))
                fatal_condition("Varlo.pro", reader_operation, "parameter>=0");
            if (nb_selection == 0) {
                setup._settings.select_parents = op;
                setup._settings.parameter_select_parents = parameter;
            } else {
                setup._settings.select_offsprings = op;
                setup._settings.parameter_select_offsprings = parameter;
            }
            nb_selection++;
            break;
        }

        case intra_operators: {
            // An unknown number is refused before anything is created, so no
            // null operator ever reaches the pool.
            const unsigned int known = intra_operator_count();
            // The cast cannot wrap, as op is not negative here. With 5 known operators the numbers
            // 0 to 4 pass, and 5 is refused with "op<=4 (op=5)".
            if (static_cast<unsigned int>(op) >= known) {
                char condition[64];
                std::snprintf(condition, sizeof(condition), "op<=%u (op=%d)", known - 1, op);
                fatal_condition("Varlo.pro", reader_operation, condition);
            }
            Intra_Operator* created = Intra_Operator::create(op);
            // The operator's position is where it lands in the pool (counted
            // over every file read into it), so setup reaches the new one.
            Rlist<Intra_Operator>& intra = setup.pool().intra_operators();
            // Has to be read before the append: the size before is the index after. With 3
            // operators already in the pool, the new one lands at index 3.
            const unsigned int nb_io = intra.size();
            intra.append(created);
            setup.pool().intra_operator(nb_io).setup(buffer);
            // Records the pool position rather than the operator number from the file. The same
            // operator configured on two lines thus gives two entries, each with its own setup.
            setup._intra_operators.append(new unsigned int(nb_io));
            break;
        }

        case inter_operators:
            // Unlike the intra list, this one holds the operator number itself, since nothing is
            // created here and the pool is asked by that number. plan_sharing() depends on this
            // when it searches for 1.
            setup._inter_operators.append(new unsigned int(op));
            setup.pool().inter_operator(op).setup(buffer);
            break;

        case islands: {
            if (op < 1 || op > kIslandSettings)
                fatal_condition("Varlo.pro", reader_operation, "setting>=1 && setting<=6");
            std::vector<int> values;
            int value = 0;
            // The cursor already stands behind the setting number, so the rest of the line is the
            // values: "3 10 20" gives op 3 and the values 10 and 20.
            while (scan_number(cursor, value, "value"))
                values.push_back(value);
            if (values.empty())
                fatal_condition("Varlo.pro", reader_operation, "a value follows the setting");
            // One slot more than there are settings lets the setting number index the table
            // directly; slot 0 stays empty. Growing the table is also what makes islands_differ()
            // true.
            if (setup._island_values.size() < static_cast<std::size_t>(kIslandSettings + 1))
                setup._island_values.resize(kIslandSettings + 1);
            // A later line for the same setting replaces the earlier values rather than adding to
            // them.
            setup._island_values[op] = values;
            break;
        }

        case lan_configuration:
            if (nb_LAN_param < nb_lan_lines)
                lan_lines[nb_LAN_param++](setup._settings, op);
            break;
        }
    }
    return is;
}

// Prints the settings as they stand now: after for_island() the sizes are those of this process,
// while the Islands block still lists the values for every island.
std::ostream& operator<<(std::ostream& os, const SetUpParams& setup) {
    const Operator_Pool& pool = setup.pool();
    os << "CONFIGURATION -------------------------------------------" << std::endl << std::endl;
    os << "\t"
       << "Independent runs : " << setup._settings.independent_runs << std::endl
       << "\t"
       << "Evolution steps: " << setup._settings.nb_evolution_steps << std::endl
       << "\t"
       << "Size of Population: " << setup._settings.population_size << std::endl
       << "\t"
       << "Size of Additional population: " << setup._settings.population_additional_size
       << std::endl;
    if (setup._settings.combine)
        os << "\t"
           << "With combination between parents and offsprings" << std::endl;
    else
        os << "\t"
           << "Without combination between parents and offsprings" << std::endl;
    os << "\t"
       << "Display State: " << (setup._settings.display_state ? 1 : 0) << std::endl
       << std::endl;

    os << "\t"
       << "Selections:" << std::endl
       << "\t"
       << "-----------" << std::endl
       << std::endl
       << "\t"
       << "Selection parents    -> " << pool.selector(setup._settings.select_parents) << std::endl
       << "\t"
       << "Parameter of selection: " << setup._settings.parameter_select_parents << std::endl
       << "\t"
       << "Selection offsprings -> " << pool.selector(setup._settings.select_offsprings)
       << std::endl
       << "\t"
       << "Parameter of selection: " << setup._settings.parameter_select_offsprings << std::endl
       << std::endl;

    os << "\t"
       << "Intra_Operators: " << std::endl
       << "\t"
       << "-----------" << std::endl
       << std::endl;
    // Goes through the recorded positions instead of the whole pool, so operators that this
    // configuration did not create are not listed.
    for (unsigned int i = 0; i < setup.intra_operators_size(); i++)
        os << "\t" << pool.intra_operator(setup.intra_operator_index(i)) << std::endl;
    os << std::endl;

    os << "\t"
       << "Inter_Operators: " << std::endl
       << "\t"
       << "-----------" << std::endl
       << std::endl;
    for (unsigned int i = 0; i < setup.inter_operators_size(); i++)
        os << "\t"
           << "Operator: " << pool.inter_operator(setup.inter_operator_index(i)) << std::endl;
    os << std::endl;

    os << "\t"
       << "LAN configuration:" << std::endl
       << "\t"
       << "----------------------" << std::endl
       << std::endl
       << "\t"
       << "Refresh global state in number of generations: " << setup._settings.refresh_global_state
       << std::endl;
    if (setup._settings.synchronized)
        os << "\t"
           << "Running in synchronous mode" << std::endl;
    else
        os << "\t"
           << "Running in asynchronous mode" << std::endl;
    os << "\t"
       << "Interval for checking asynchronous receptions: " << setup._settings.check_asynchronous
       << std::endl;
    if (setup.islands_differ()) {
        os << std::endl << "\t" << "Islands (setting: values of islands 1, 2, ... in turn):" << std::endl;
        for (int k = 1; k <= kIslandSettings; k++) {
            const std::vector<int>& values = setup.island_values(k);
            if (values.empty())
                continue;
            os << "\t" << k << ":";
            for (int v : values)
                os << " " << v;
            os << std::endl;
        }
    }
    os << std::endl << std::endl << std::endl;
    os << "END CONFIGURATION -------------------------------------------" << std::endl << std::endl;
    return os;
}

Operator_Pool& SetUpParams::pool() const { return _pool; }

unsigned int SetUpParams::independent_runs() const { return _settings.independent_runs; }
uint32 SetUpParams::nb_evolution_steps() const { return _settings.nb_evolution_steps; }
unsigned int SetUpParams::population_size() const { return _settings.population_size; }
unsigned int SetUpParams::population_additional_size() const {
    return _settings.population_additional_size;
}
bool SetUpParams::combine() const { return _settings.combine; }

// The offspring parameter belongs to whichever selection is configured, so it counts as a restart
// interval only under kSelectSurvivors. A parameter of 50 gives 50 there and 0 with any other
// selection.
unsigned int SetUpParams::restart_generations() const {
    return _settings.select_offsprings == kSelectSurvivors ? _settings.parameter_select_offsprings
                                                           : 0;
}
bool SetUpParams::display_state() const { return _settings.display_state; }
uint32 SetUpParams::refresh_global_state() const { return _settings.refresh_global_state; }
bool SetUpParams::synchronized() const { return _settings.synchronized; }
unsigned int SetUpParams::check_asynchronous() const { return _settings.check_asynchronous; }
unsigned int SetUpParams::select_parents() const { return _settings.select_parents; }
unsigned int SetUpParams::select_offsprings() const { return _settings.select_offsprings; }
unsigned int SetUpParams::parameter_select_parents() const {
    return _settings.parameter_select_parents;
}
unsigned int SetUpParams::parameter_select_offsprings() const {
    return _settings.parameter_select_offsprings;
}

// The setters store what they are given. Range checks sit in operator>>, for_island() and
// check_runnable(), so a population size of 0 set here shows up when check_runnable() is called.
void SetUpParams::independent_runs(const unsigned int val) { _settings.independent_runs = val; }
void SetUpParams::nb_evolution_steps(const uint32 val) { _settings.nb_evolution_steps = val; }
void SetUpParams::population_size(const unsigned int val) { _settings.population_size = val; }
void SetUpParams::population_additional_size(const unsigned int val) {
    _settings.population_additional_size = val;
}
void SetUpParams::combine(const bool val) { _settings.combine = val; }
void SetUpParams::display_state(const bool val) { _settings.display_state = val; }
void SetUpParams::refresh_global_state(const uint32 val) { _settings.refresh_global_state = val; }
void SetUpParams::synchronized(const bool val) { _settings.synchronized = val; }
void SetUpParams::check_asynchronous(const unsigned int val) { _settings.check_asynchronous = val; }
void SetUpParams::select_parents(const unsigned int val) { _settings.select_parents = val; }
void SetUpParams::select_offsprings(const unsigned int val) { _settings.select_offsprings = val; }
void SetUpParams::parameter_select_parents(const unsigned int val) {
    _settings.parameter_select_parents = val;
}
void SetUpParams::parameter_select_offsprings(const unsigned int val) {
    _settings.parameter_select_offsprings = val;
}

// Maps a place in the configuration's list to a position in the pool; the two differ once the pool
// held operators before this configuration was read.
unsigned int SetUpParams::intra_operator_index(const unsigned int index) const {
    return _intra_operators[index];
}
unsigned int SetUpParams::intra_operators_size() const { return _intra_operators.size(); }
unsigned int SetUpParams::inter_operator_index(const unsigned int index) const {
    return _inter_operators[index];
}
unsigned int SetUpParams::inter_operators_size() const { return _inter_operators.size(); }

// The pointer refers to the pool's own operator, so it must not be deleted or used after the pool
// is gone. The result is also null if operator 1 is of another type than Plan_Sharing.
const Plan_Sharing* SetUpParams::plan_sharing() const {
    for (unsigned int i = 0; i < inter_operators_size(); i++)
        if (inter_operator_index(i) == 1)
            return dynamic_cast<const Plan_Sharing*>(&_pool.inter_operator(1));
    return nullptr;
}

// Call it once the settings are final, as values set later are not covered. The checks run in
// order, and the first one that fails is the one reported.
void SetUpParams::check_runnable() const {
    if (!(_settings.population_size >= 1))
        fatal_condition("Varlo.pro", __PRETTY_FUNCTION__, "population_size>=1");
    if (!(_settings.population_additional_size >= 1))
        fatal_condition("Varlo.pro", __PRETTY_FUNCTION__, "population_additional_size>=1");
    if (!(_settings.refresh_global_state >= 1))
        fatal_condition("Varlo.pro", __PRETTY_FUNCTION__, "refresh_global_state>=1");
}

const std::vector<int>& SetUpParams::island_values(int setting) const {
    // The result is a reference, so the empty answer needs an object that outlives the call. It
    // serves numbers outside the table, including every number when no Islands section was read.
    static const std::vector<int> none;
    if (setting < 0 || static_cast<std::size_t>(setting) >= _island_values.size())
        return none;
    return _island_values[setting];
}

// Overwrites this process's settings and varies its pool's operators, but leaves the island table
// as it was read. Settings are applied in ascending number, whatever their order in the file.
void SetUpParams::for_island(int rank) {
    for (int k = 1; k <= kIslandSettings; k++) {
        const std::vector<int>& values = island_values(k);
        if (values.empty())
            continue;
        // With the values 10, 20 and 30, island 5 gets slot (5 - 1) % 3 = 1, hence 20. Rank 0 is
        // handled apart because (0 - 1) % 3 is -1 in C++. The count is at least 1 here, as empty
        // lists were skipped.
        const int slot = rank < 1 ? 0 : (rank - 1) % static_cast<int>(values.size());
        const int value = values[slot];
        const Island_Setting setting = static_cast<Island_Setting>(k);
        bool taken = false;
        switch (setting) {
        case Island_Setting::parents:
            taken = value >= 1;
            if (taken)
                population_size(value);
            break;
        case Island_Setting::offspring:
            taken = value >= 1;
            if (taken)
                population_additional_size(value);
            break;
        case Island_Setting::restart:
            // The value is stored in the offspring selection's parameter, which means a restart
            // interval only with selection 8; under another selection it would change something
            // else, so it is refused. Zero is accepted and turns restarting off.
            taken = value >= 0 && select_offsprings() == 8;
            if (taken)
                parameter_select_offsprings(value);
            break;
        default:
            // vary() stands left of the || so that each configured operator is offered the value;
            // the other way round, the first one to accept would keep the rest from seeing it. One
            // acceptance is enough, and with no intra operators configured the setting is refused.
            for (unsigned int i = 0; i < intra_operators_size(); i++)
                taken = _pool.intra_operator(intra_operator_index(i)).vary(setting, value) || taken;
            break;
        }
        if (!taken) {
            char condition[96];
            std::snprintf(condition, sizeof(condition),
                          "an operator takes island setting %d value %d", k, value);
            fatal_condition("Varlo.pro", __PRETTY_FUNCTION__, condition);
        }
    }
}

// Publishes five fields under names that UpdateFromState() reads back. A name, size or field
// changed in one of the two must change in the other.
void SetUpParams::RefreshState(const StateCenter& _sc) const {
    _sc.set_contents_state_variable("_select_parents",
                                    reinterpret_cast<const char*>(&_settings.select_parents), 1, 4);
    _sc.set_contents_state_variable(
        "_parameter_select_parents",
        reinterpret_cast<const char*>(&_settings.parameter_select_parents), 1, 4);
    _sc.set_contents_state_variable(
        "_select_offsprings", reinterpret_cast<const char*>(&_settings.select_offsprings), 1, 4);
    _sc.set_contents_state_variable(
        "_parameter_select_offsprings",
        reinterpret_cast<const char*>(&_settings.parameter_select_offsprings), 1, 4);
    _sc.set_contents_state_variable("_display_state",
                                    reinterpret_cast<const char*>(&_settings.display_state), 1, 1);
}

// Can be const although it overwrites settings, because _settings is mutable. The item count and
// length that come back are not looked at.
void SetUpParams::UpdateFromState(const StateCenter& _sc) const {
    unsigned long nitems, length;
    _sc.get_contents_state_variable(
        "_select_parents", reinterpret_cast<char*>(&_settings.select_parents), 4, nitems, length);
    _sc.get_contents_state_variable("_parameter_select_parents",
                                    reinterpret_cast<char*>(&_settings.parameter_select_parents), 4,
                                    nitems, length);
    _sc.get_contents_state_variable("_select_offsprings",
                                    reinterpret_cast<char*>(&_settings.select_offsprings), 4,
                                    nitems, length);
    _sc.get_contents_state_variable("_parameter_select_offsprings",
                                    reinterpret_cast<char*>(&_settings.parameter_select_offsprings),
                                    4, nitems, length);
    // Read through a byte so that a foreign value cannot leave an invalid bool.
    unsigned char display = _settings.display_state ? 1 : 0;
    _sc.get_contents_state_variable("_display_state", reinterpret_cast<char*>(&display), 1, nitems,
                                    length);
    // Any nonzero byte becomes true: a 7 read into display gives true, not a bool holding 7.
    _settings.display_state = (display != 0);
}

} // namespace Varlo

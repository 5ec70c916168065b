/*
 * Holds the settings of the exchange between islands: they are read from configuration lines,
 * copied to and from state variables, and printed. The base setup() reads up to seven integers and
 * checks them before storing; RefreshState() and UpdateFromState() carry six of them through a
 * StateCenter under one shared list of names. Migration is operator 0 and is printed with the base
 * settings; Plan_Sharing is operator 1, with its own line format of period, least part size and
 * search.
 */
#include "pro/Inter_Operator.hh"

#include <cstdlib>

#include "Quorra/fatal.hh"
#include "pro/Line_Numbers.hh"
#include "pro/Migrant_Channel.hh"

namespace Varlo {

static_assert(sizeof(unsigned int) == 4, "settings are mirrored in 4-byte state variables");

namespace {

const char* const setup_operation = "virtual void Varlo::Inter_Operator::setup(char*)";

// The state variable names, in the order both mirror operations use.
const char* const state_names[] = {
    "_migration_rate",          "_migration_size",
    "_migration_selection_1",   "_migration_selection_2",
    "_migration_selection_conf_1", "_migration_selection_conf_2",
};

} // namespace

Inter_Operator::Inter_Operator(unsigned int _number_op, Direction dir)
    : migration_rate(1), migration_size(1), migration_selection_1(0), migration_selection_2(0),
      migration_selection_conf_1(0), migration_selection_conf_2(0), _number_operator(_number_op),
      direction(dir) {}

Inter_Operator::~Inter_Operator() {}

void Inter_Operator::execute(Population& pop, uint32 current_generation, Migrant_Channel& channel,
                             bool synchronized, unsigned int check_asynchronous) const {
    execute(pop, current_generation, channel.stream(), synchronized, check_asynchronous);
}

void Inter_Operator::setup(char* line) {
    int op = 0;
    int new_migration_rate = 1;
    int new_migration_size = 1;
    int new_migration_selection_1 = 0;
    int new_migration_selection_conf_1 = 0;
    int new_migration_selection_2 = 0;
    int new_migration_selection_conf_2 = 0;

    // Read in order until a number is missing; the missing ones keep their defaults.
    int* const fields[] = {&op,
                           &new_migration_rate,
                           &new_migration_size,
                           &new_migration_selection_1,
                           &new_migration_selection_conf_1,
                           &new_migration_selection_2,
                           &new_migration_selection_conf_2};
    const char* const names[] = {"op",
                                 "new_migration_rate",
                                 "new_migration_size",
                                 "new_migration_selection_1",
                                 "new_migration_selection_conf_1",
                                 "new_migration_selection_2",
                                 "new_migration_selection_conf_2"};
    const char* cursor = line;
    // A line of "0 20 3" gives rate 20 and size 3 and leaves the four selection values at 0. A
    // setting in the middle cannot be left out, since the first missing number ends the loop.
    for (int k = 0; k < 7; k++)
        if (!scan_int(cursor, *fields[k], "Varlo.pro", setup_operation, names[k]))
            break;

    // The values are still signed here, so a negative one is caught before the assignment to the
    // unsigned members, where -1 would become 4294967295.
    if (!(new_migration_rate > 0))
        fatal_condition("Varlo.pro", setup_operation, "new_migration_rate>0");
    if (!(new_migration_size > 0))
        fatal_condition("Varlo.pro", setup_operation, "new_migration_size>0");
    if (!(new_migration_selection_1 >= 0))
        fatal_condition("Varlo.pro", setup_operation, "new_migration_selection_1>=0");
    if (!(new_migration_selection_conf_1 >= 0))
        fatal_condition("Varlo.pro", setup_operation, "new_migration_selection_conf_1>=0");
    if (!(new_migration_selection_2 >= 0))
        fatal_condition("Varlo.pro", setup_operation, "new_migration_selection_2>=0");
    if (!(new_migration_selection_conf_2 >= 0))
        fatal_condition("Varlo.pro", setup_operation, "new_migration_selection_conf_2>=0");

    migration_rate = new_migration_rate;
    migration_size = new_migration_size;
    migration_selection_1 = new_migration_selection_1;
    migration_selection_conf_1 = new_migration_selection_conf_1;
    migration_selection_2 = new_migration_selection_2;
    migration_selection_conf_2 = new_migration_selection_conf_2;
}

// The entries follow state_names, with both selections before both parameters, unlike the input
// line, which pairs each selection with its parameter. A change of order here has to be made in
// UpdateFromState() too.
void Inter_Operator::RefreshState(const StateCenter& _sc) const {
    const unsigned int* const fields[] = {&migration_rate,         &migration_size,
                                          &migration_selection_1,  &migration_selection_2,
                                          &migration_selection_conf_1, &migration_selection_conf_2};
    for (int i = 0; i < 6; i++)
        _sc.set_contents_state_variable(state_names[i], reinterpret_cast<const char*>(fields[i]),
                                        1, sizeof(unsigned int));
}

// Each member is itself the destination, so its position in fields must match its name in
// state_names; a swap would exchange two settings without any type error.
void Inter_Operator::UpdateFromState(const StateCenter& _sc) {
    unsigned int* const fields[] = {&migration_rate,         &migration_size,
                                    &migration_selection_1,  &migration_selection_2,
                                    &migration_selection_conf_1, &migration_selection_conf_2};
    unsigned long nitems, length;
    for (int i = 0; i < 6; i++)
        _sc.get_contents_state_variable(state_names[i], reinterpret_cast<char*>(fields[i]),
                                        sizeof(unsigned int), nitems, length);
}

unsigned int Inter_Operator::number_operator() const { return _number_operator; }

Migration::Migration(Direction dir) : Inter_Operator(0, dir) {}

Migration::~Migration() {}

Plan_Sharing::Plan_Sharing(Direction dir)
    : Inter_Operator(1, dir), _period(kDefaultPeriod), _least(kDefaultLeast),
      _search(own_operators) {}

Plan_Sharing::~Plan_Sharing() {}

// Has no effect, whatever the generation or stream: this operator sends and receives nothing
// through execute().
void Plan_Sharing::execute(Population&, uint32, NetStream&, bool, unsigned int) const {}

// A line of "1 2.5 10 1 // note" gives a period of 2.5 s, a least part of 10 customers and search
// 1; "1 2.5" keeps the defaults of the other two. Unlike in the base setup(), the period is
// required and leftover text is refused.
void Plan_Sharing::setup(char* line) {
    const char* const operation = "virtual void Varlo::Plan_Sharing::setup(char*)";
    const char* const figures =
        "after the number come a period in seconds (above 0) and, optionally, the least "
        "customers of a part (above 0) and the search (0 or 1), then nothing or a comment";
    const char* cursor = line;
    int op = 0;
    if (!scan_int(cursor, op, "Varlo.pro", operation, "op"))
        fatal_condition("Varlo.pro", operation, figures);
    char* end = nullptr;
    const double period = std::strtod(cursor, &end);
    // strtod leaves end at cursor when it finds no number. The negated comparisons also turn away
    // NaN, for which every ordering is false, and the upper bound turns away infinity.
    if (end == cursor || !(period > 0.0) || !(period < 1e6))
        fatal_condition("Varlo.pro", operation, figures);
    cursor = end;
    int least = kDefaultLeast;
    int search = own_operators;
    // The search is looked for only after a least was read, so it cannot be given alone: in "1 2.5
    // 1" the last 1 is the least number of customers.
    if (scan_int(cursor, least, "Varlo.pro", operation, "least")) {
        if (least <= 0)
            fatal_condition("Varlo.pro", operation, figures);
        if (scan_int(cursor, search, "Varlo.pro", operation, "search") &&
            search != own_operators && search != region_population)
            fatal_condition("Varlo.pro", operation, figures);
    }
    // Trailing blanks and a line ending are passed over, so that what remains must be the end of
    // the string or a comment; a fifth number is refused.
    while (*cursor == ' ' || *cursor == '\t' || *cursor == '\r' || *cursor == '\n')
        cursor++;
    if (*cursor != '\0' && !(cursor[0] == '/' && cursor[1] == '/'))
        fatal_condition("Varlo.pro", operation, figures);
    _period = period;
    _least = least;
    _search = static_cast<Search>(search);
}

namespace {

std::ostream& print_settings(std::ostream& os, const Inter_Operator& inter) {
    os << "Migration." << std::endl
       << "\t" << " Rate: " << inter.rate() << std::endl
       << "\t" << " Size: " << inter.size() << std::endl
       << "\t" << " Selection 1: " << inter.selection_1() << std::endl
       << "\t" << " Selection 1 Parameter: " << inter.selection_conf_1() << std::endl
       << "\t" << " Selection 2: " << inter.selection_2() << std::endl
       << "\t" << " Selection 2 Parameter: " << inter.selection_conf_2();
    return os;
}

} // namespace

std::ostream& operator<<(std::ostream& os, const Migration& migration) {
    return print_settings(os, migration);
}

std::ostream& operator<<(std::ostream& os, const Inter_Operator& inter) {
    // The settings of a Plan_Sharing are not the base ones, so the actual type is looked up before
    // the number is tested.
    if (const Plan_Sharing* sharing = dynamic_cast<const Plan_Sharing*>(&inter))
        return os << "Plan sharing." << std::endl
                  << "\t" << " Period: " << sharing->period() << " s" << std::endl
                  << "\t" << " Least customers of a part: " << sharing->least() << std::endl
                  << "\t" << " Search: "
                  << (sharing->search() == Plan_Sharing::region_population
                          ? "the part's own population"
                          : "the island's operators");
    // Number 0 is printed as a migration; any other operator that is not a Plan_Sharing prints
    // nothing.
    if (inter.number_operator() != 0)
        return os;
    return print_settings(os, inter);
}

} // namespace Varlo

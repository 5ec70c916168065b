/*
 * Turns the command line into a Solve_Options, or into the help or one-line error to show instead.
 * CLI11 splits the words and stores file names directly, but leaves numbers and the rounding as
 * text in Raw_Options. Once the whole line has parsed, convert turns the options that were given
 * into values and throws Bad_Value at the first that does not fit. parse_options catches that
 * along with CLI11's own exceptions, so each of these ends as a Parse_Outcome.
 */
#include "solve/Options.hh"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Varlo {

namespace {

const char* const kDescription =
    "Solves a capacitated vehicle routing instance (VRPLIB .vrp, or the program's own\n"
    "instance format) with the parallel genetic algorithm. Started alone it runs the\n"
    "trials in one process; under 'mpiexec -n N' process 0 coordinates N-1 islands.\n"
    "The best feasible plan goes to standard output (and --sol) in the CVRPLIB\n"
    "solution format; progress and the summary go to standard error.";

const char* const kFooter =
    "Customers in the solution are numbered 1..n in node order without the depot\n"
    "(CVRPLIB's node number minus one when the depot is node 1).\n"
    "\n"
    "Exit status:\n"
    "  0    a feasible plan was found and written\n"
    "  2    bad option, value or input file\n"
    "  3    no feasible plan was found (nothing is written to --sol)\n"
    "  4    an output (standard output, --sol, --csv, --json) could not be written\n"
    "  130  ended by SIGINT, 143 by SIGTERM (what was found so far is written)\n"
    "  255  out of memory\n"
    "\n"
    "Example:\n"
    "  vrp-solve CMT01.vrp --time-limit 10 --seed 1 --sol CMT01.out.sol\n"
    "  mpiexec -n 8 vrp-solve X-n101-k25.vrp --round nint --time-limit 60 --csv runs.csv";

// Whole-text conversions: no sign where none belongs, no trailing characters.
bool to_unsigned(const std::string& text, std::uint64_t max, std::uint64_t& out) {
    // strtoull would skip leading blanks and accept "-1", wrapping it to a huge number, so the
    // first character must be a digit.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    // ERANGE catches what 64 bits cannot hold, `*end` a tail as in "12x", and the last test the
    // caller's own limit. `out` is written only on success.
    if (errno == ERANGE || *end != '\0' || v > max)
        return false;
    out = v;
    return true;
}

// Forms such as "1e3" and "+2.5" pass. "abc" stops strtod at its first character, so `*end`
// refuses it; "inf" and "nan" fail isfinite, and "0" and "-1" fail the comparison. A leading blank
// is refused here because strtod would skip it.
bool to_positive_real(const std::string& text, double& out) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (errno == ERANGE || *end != '\0' || !std::isfinite(v) || !(v > 0.0))
        return false;
    out = v;
    return true;
}

// A value that does not convert: one line naming the option and the value.
struct Bad_Value {
    std::string message;
};

// to_unsigned knows only the upper limit, so the lower one is checked here: "--trials 0" converts
// to 0, is below 1, and throws "--trials: '0' is not an integer from 1 to 1000000".
std::uint64_t whole(const std::string& option, const std::string& text, std::uint64_t min,
                    std::uint64_t max) {
    std::uint64_t v = 0;
    if (!to_unsigned(text, max, v) || v < min)
        throw Bad_Value{option + ": '" + text + "' is not an integer from " + std::to_string(min) +
                        " to " + std::to_string(max)};
    return v;
}

double positive(const std::string& option, const std::string& text) {
    double v = 0.0;
    if (!to_positive_real(text, v))
        throw Bad_Value{option + ": '" + text + "' is not a positive number"};
    return v;
}

// The values --round can select: a rounding absent from this list cannot be named on the command
// line. The message in rounding_named spells the names out by hand and has to be kept in step.
const Problem::Rounding kRoundings[] = {Problem::Rounding::none, Problem::Rounding::nearest_integer,
                                        Problem::Rounding::truncate,
                                        Problem::Rounding::one_decimal};

// Compares with rounding_name, so the spelling accepted is the spelling printed elsewhere. The
// match is exact: "NINT" is refused.
Problem::Rounding rounding_named(const std::string& text) {
    for (Problem::Rounding r : kRoundings)
        if (text == rounding_name(r))
            return r;
    throw Bad_Value{"--round: '" + text + "' is none of none, nint, trunc, one-decimal"};
}

// The options as CLI11 hands them over: text, converted afterwards so that
// every bad value gets the same kind of message.
struct Raw_Options {
    std::string seed, time_limit, generations, trials, vehicles, round, best_known, progress;
    std::string stagnation;
};

// Touches only the options that were given, so the others keep the defaults of Solve_Options. The
// names are looked up as strings and must match those registered in parse_options.
void convert(const CLI::App& app, const Raw_Options& raw, Solve_Options& o) {
    if (app.count("--seed")) {
        // 0 is a valid seed, so the value alone could not tell a given seed from none.
        o.has_seed = true;
        o.seed = whole("--seed", raw.seed, 0, std::numeric_limits<std::uint64_t>::max());
    }
    if (app.count("--time-limit"))
        o.time_limit = positive("--time-limit", raw.time_limit);
    if (app.count("--generations")) {
        o.has_generations = true;
        // The upper limit keeps the cast exact: 4294967296 is refused, where a bare cast would
        // make it 0. As 0 itself is accepted, has_generations records that the option was given.
        o.generations = static_cast<std::uint32_t>(
            whole("--generations", raw.generations, 0, std::numeric_limits<std::uint32_t>::max()));
    }
    if (app.count("--trials"))
        o.trials = static_cast<unsigned int>(whole("--trials", raw.trials, 1, 1000000));
    if (app.count("--vehicles"))
        o.vehicles =
            static_cast<int>(whole("--vehicles", raw.vehicles, 1, Problem::kMaxRouteSlots));
    if (app.count("--round"))
        o.rounding = rounding_named(raw.round);
    if (app.count("--best-known")) {
        o.has_best_known = true;
        o.best_known = positive("--best-known", raw.best_known);
    }
    if (app.count("--progress"))
        o.progress = positive("--progress", raw.progress);
    if (app.count("--stagnation"))
        o.stagnation = static_cast<std::uint32_t>(
            whole("--stagnation", raw.stagnation, 1, std::numeric_limits<std::uint32_t>::max()));
}

// CLI11's messages, made one line.
std::string one_line(std::string text) {
    // Line breaks become blanks and trailing ones are dropped: "a\nb\n" gives "a b".
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Which value of a repeated option was meant cannot be known; a repeated
// flag means the same thing twice.
std::string given_twice(const CLI::App& app) {
    // Reports the first option holding two or more values; a type size of 0 marks a flag, which
    // may be repeated. An empty result means that repetition does not explain the failure, and the
    // caller looks further.
    for (const CLI::Option* option : app.get_options()) {
        if (option->count() < 2 || option->get_type_size_max() == 0)
            continue;
        return option->get_name() + " is given " + std::to_string(option->count()) +
               " times; give it once";
    }
    return "";
}

// A word left over is an option this program does not have, or a second
// instance.
std::string left_over(const CLI::App& app) {
    for (const std::string& word : app.remaining()) {
        // A lone "-" is not taken for an option, so it is reported as a second instance. Empty
        // words are passed over, and if nothing else remains the result is empty.
        if (word.size() > 1 && word[0] == '-')
            return "unknown option '" + word + "'";
        if (!word.empty())
            return "one instance per run: '" + word + "' is a second one";
    }
    return "";
}

} // namespace

// Gives the word for a rounding as --round takes it and as messages show it. `none` leaves the
// switch for the final return, which also gives any value outside the enumeration a name.
const char* rounding_name(Problem::Rounding rounding) {
    switch (rounding) {
    case Problem::Rounding::nearest_integer: return "nint";
    case Problem::Rounding::truncate: return "trunc";
    case Problem::Rounding::one_decimal: return "one-decimal";
    case Problem::Rounding::none: break;
    }
    return "none";
}

// one_decimal counts as false: its legs are tenths, so costs need not be whole.
bool rounds_to_integers(Problem::Rounding rounding) {
    return rounding == Problem::Rounding::nearest_integer ||
           rounding == Problem::Rounding::truncate;
}

// On `run` only `options` is written; on `help` and `error` only `text` is.
Parse_Outcome parse_options(int argc, const char* const* argv, Solve_Options& options,
                            std::string& text) {
    CLI::App app(kDescription, "vrp-solve");
    app.footer(kFooter);
    app.get_formatter()->column_width(28);
    // CLI11 keeps references to the fields of `raw` and `o` and fills them during parse, so both
    // must live until it has returned.
    Raw_Options raw;
    Solve_Options o;
    // A missing INSTANCE makes parse throw, so it ends in the ParseError branch below.
    app.add_option("INSTANCE", o.instance, "VRPLIB .vrp file or the program's instance file")
        ->required();
    app.add_option("--config", o.config, "skeleton configuration file (default: the built-in one)")
        ->type_name("FILE");
    app.add_option("--seed", raw.seed, "run seed: trial 1's seed; later trials derive theirs (the --csv "
                   "column), each process its own (default: clock)")
        ->type_name("N");
    app.add_option("--time-limit", raw.time_limit, "wall-clock limit of each trial")
        ->type_name("SECONDS");
    app.add_option("--generations", raw.generations,
                   "generations per trial (default: the configuration's; "
                   "no limit with --time-limit)")
        ->type_name("N");
    app.add_option("--trials", raw.trials, "independent trials (default 1)")->type_name("N");
    app.add_option("--vehicles", raw.vehicles,
                   "route slots (default: the file's VEHICLES, else "
                   "max(16, ceil(1.3 total demand / capacity) + 3))")
        ->type_name("K");
    app.add_option("--round", raw.round,
                   "each leg as the file defines it (default none: EUC_2D exact), or "
                   "rounded: nint to the nearest integer (CVRPLIB's X set), trunc down "
                   "to an integer, one-decimal to the nearest tenth (VRPLIB files only)")
        ->type_name("none|nint|trunc|one-decimal");
    app.add_option("--best-known", raw.best_known,
                   "best known cost, for the gap and the early stop (default: the cost "
                   "under this run's distances of the plan in a .sol beside the "
                   "instance, else the file's numeric COMMENT or header value)")
        ->type_name("COST");
    app.add_option("--sol", o.sol,
                   "the best feasible plan, replaced whole as it improves (at most about once "
                   "a second) and at the end")
        ->type_name("FILE");
    app.add_option("--csv", o.csv, "write one row per trial to FILE")->type_name("FILE");
    app.add_option("--json", o.json,
                   "write the settings, the rows, the statistics and the best plan to FILE")
        ->type_name("FILE");
    app.add_option("--initial", o.initial,
                   "a CVRPLIB .sol placed in every island's first population")
        ->type_name("FILE");
    app.add_option("--stagnation", raw.stagnation,
                   "end a trial after N generations without a better feasible plan")
        ->type_name("N");
    app.add_option("--progress", raw.progress, "seconds between progress lines (default 1)")
        ->type_name("SECONDS");
    app.add_flag("--quiet", o.quiet, "no progress lines and no summary");

    // CallForHelp derives from ParseError, so its handler has to come first or --help would be
    // reported as an error. convert stays inside the try because its Bad_Value is caught here too.
    try {
        app.parse(argc, argv);
        convert(app, raw, o);
    } catch (const CLI::CallForHelp&) {
        text = app.help();
        return Parse_Outcome::help;
    } catch (const CLI::ParseError& e) {
        // The most specific explanation wins: a repeated option, then a word left over, then
        // CLI11's own message. With both "--seed 1 --seed 2" and a second instance on the line,
        // the repeated seed is named.
        text = given_twice(app);
        if (text.empty() && dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr)
            text = left_over(app);
        if (text.empty())
            text = one_line(e.what());
        return Parse_Outcome::error;
    } catch (const Bad_Value& e) {
        text = e.message;
        return Parse_Outcome::error;
    }
    // An empty argument, such as a quoted shell variable that is unset, satisfies required() and
    // is caught only here.
    if (o.instance.empty()) {
        text = "INSTANCE: the file name is empty";
        return Parse_Outcome::error;
    }
    // Assigned last, so a failed parse leaves the caller's options as they were.
    options = o;
    return Parse_Outcome::run;
}

} // namespace Varlo

#ifndef VARLO_SOLVE_OPTIONS_HH
#define VARLO_SOLVE_OPTIONS_HH

#include <cstdint>
#include <string>
#include <vector>

namespace Varlo {

// Everything vrp-solve takes from its command line. A `has_` flag is false
// when the option was not given and its default is decided later (from the
// instance or the configuration).
struct Solve_Options {
    std::string instance;
    std::string config; // empty: the built-in configuration
    bool has_seed = false;
    std::uint64_t seed = 0;
    double time_limit = 0.0; // seconds per trial; 0: none
    bool has_generations = false;
    std::uint32_t generations = 0;
    unsigned int trials = 1;
    int vehicles = 0;           // 0: decided from the instance
    bool round_nearest = false; // --round nint
    bool has_best_known = false;
    double best_known = 0.0;
    std::string sol;
    std::string csv;
    std::string json;    // one document: settings, rows, statistics, best plan
    std::string initial; // a CVRPLIB .sol placed in every island's first population
    std::uint32_t stagnation = 0; // generations without a better feasible plan; 0: none
    double progress = 1.0; // seconds between progress lines
    bool quiet = false;
};

enum class Parse_Outcome { run, help, error };

// Parses argv (argv[0] is the program). On `help`, `text` is the usage; on
// `error`, one line without the program's name.
Parse_Outcome parse_options(int argc, const char* const* argv, Solve_Options& options,
                            std::string& text);

} // namespace Varlo

#endif

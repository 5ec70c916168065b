#ifndef VARLO_SOLVE_DEFAULT_CONFIG_HH
#define VARLO_SOLVE_DEFAULT_CONFIG_HH

namespace Varlo {

// One skeleton configuration built into vrp-solve: the text of a file of the
// repository, taken at build time, for instances of up to `up_to` customers
// (0: any number).
struct Builtin_Config {
    const char* name; // the file's name within the repository
    int up_to;
    const char* text;
};

// The built-in configurations, in the order they are tried.
const Builtin_Config* builtin_configs(int& count);
// What vrp-solve runs without --config on an instance of `customers`
// customers: the first whose size fits, else the last.
const Builtin_Config& default_config_for(int customers);

} // namespace Varlo

#endif

#ifndef VARLO_SOLVE_DEFAULT_CONFIG_HH
#define VARLO_SOLVE_DEFAULT_CONFIG_HH

namespace Varlo {

// The skeleton configuration built into vrp-solve: the text of one file of
// the repository, taken at build time.
const char* default_config_text();
// That file's name within the repository.
const char* default_config_name();

// The configuration for large instances (run/large.cfg, taken at build
// time): four plans per island, each generation improving a region of about
// 300 customers of each, so that a generation at 20,000 customers takes a
// tenth of a second where the full configuration's takes many. The built-in
// choice from kLargeConfigFrom customers on.
const char* large_config_text();
const char* large_config_name();
constexpr int kLargeConfigFrom = 3000;
bool large_config_fits(int customers);

} // namespace Varlo

#endif

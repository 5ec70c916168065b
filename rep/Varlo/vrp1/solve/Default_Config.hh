#ifndef VARLO_SOLVE_DEFAULT_CONFIG_HH
#define VARLO_SOLVE_DEFAULT_CONFIG_HH

namespace Varlo {

// The skeleton configuration built into vrp-solve: the text of one file of
// the repository, taken at build time.
const char* default_config_text();
// That file's name within the repository.
const char* default_config_name();

} // namespace Varlo

#endif

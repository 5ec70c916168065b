#ifndef VARLO_SOLVE_CONFIG_CHECK_HH
#define VARLO_SOLVE_CONFIG_CHECK_HH

#include <string>

namespace Varlo {

// Whether `text` has the shape of a skeleton configuration, before the
// reader, which skips whatever it does not know, is given it. Every line is
// blank, a section name (General, Selections, Intra-Operators,
// Inter-Operators, LAN-configuration; anything may follow it), a comment
// starting with // or #, or starts with a whole number from 0 up: one per
// line in General (at most six) and LAN-configuration (at most three), at
// most two Selections lines, the operators' lines as their operators read
// them. Text after the numbers is a comment. False, with `error` naming
// `name`, the first line that does not fit and why.
bool check_config_text(const std::string& text, const std::string& name, std::string& error);

} // namespace Varlo

#endif

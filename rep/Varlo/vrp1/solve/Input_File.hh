#ifndef VARLO_SOLVE_INPUT_FILE_HH
#define VARLO_SOLVE_INPUT_FILE_HH

#include <string>

namespace Varlo {

// Reads the whole of `path` into `text`. False, with one line naming the file,
// what it was to be (`what`: "configuration file") and why: there is no such
// file, it is a directory or not a regular file, or the system's reason.
bool read_input_file(const std::string& path, const std::string& what, std::string& text,
                     std::string& error);

} // namespace Varlo

#endif

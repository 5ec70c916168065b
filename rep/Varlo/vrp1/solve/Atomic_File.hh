#ifndef VARLO_SOLVE_ATOMIC_FILE_HH
#define VARLO_SOLVE_ATOMIC_FILE_HH

#include <string>

namespace Varlo {

// Replaces the file at `path` with `text` so that a reader (or a run killed
// at any moment) sees the old contents or the new ones, never a part: the
// text goes to a temporary file in the same directory, is flushed to the
// disk, and is renamed over the target. On failure the target is untouched,
// the temporary file is gone and `error` says why (one line, no file name).
bool write_file_atomically(const std::string& path, const std::string& text, std::string& error);

// Whether a file can be created beside `path` (the check made before a run
// starts, so that a full or read-only directory is bad input, not a plan
// lost at the end).
bool can_write_beside(const std::string& path, std::string& error);

} // namespace Varlo

#endif

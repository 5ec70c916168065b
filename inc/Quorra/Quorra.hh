#ifndef QUORRA_HH
#define QUORRA_HH

// Foundation library: the shared enumeration, paths and infinity, plus the
// containers, state variables, messages, random numbers and the stopwatch.
#include <cstddef>

enum Direction { minimize = -1, maximize = 1 };

// Positive IEEE infinity; callers negate it or multiply by a Direction.
inline double infinity() { return 1.0 / 0.0; }

// Puts the directory part of `source` (up to and including its last '/') into
// `target`, which holds `target_size` bytes. A source without '/' gives an
// empty directory. Returns false, leaving `target` empty, when the directory
// does not fit; nothing is ever written past `target_size` bytes.
bool get_path(const char* source, char* target, std::size_t target_size);

#include "Quorra/Messages.hh"
#include "Quorra/Rarray.hh"
#include "Quorra/Rlist.hh"
#include "Quorra/States.hh"
#include "Quorra/random.hh"
#include "Quorra/time.hh"

#endif

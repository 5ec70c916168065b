#ifndef QUORRA_OUTPUT_HH
#define QUORRA_OUTPUT_HH

#include <string>

// The launcher merges the standard output of every process of a run at the
// boundaries of their writes, so text that leaves a process in pieces can be
// split by another process's output, even inside a line.

// Hands everything standard output holds to the system now.
void flush_output();

// Writes `text` to standard output in a single write, after whatever the
// stream already held; it should hold whole lines.
void write_whole(const std::string& text);

#endif

#ifndef QUORRA_MEMORY_HH
#define QUORRA_MEMORY_HH

// Storage that cannot be had ends the process with message 7 (status 255).

// From now on, every allocation through `new` that cannot be satisfied
// prints message 7 and ends the process instead of throwing.
void end_on_exhausted_memory();

// How many processes share this host's memory: each may count on its share
// of what the system has available. 1 unless set.
void memory_shared_by(int processes);

// Bytes this process can still expect to obtain: the smaller of its share of
// the memory the system has available and what its address-space limit
// leaves, each counting the storage it has freed and may reuse. When
// neither is known, the machine's physical memory.
long double memory_within_reach();

// Ends the process with message 7 unless `bytes` are within reach.
void require_memory(long double bytes);

#endif

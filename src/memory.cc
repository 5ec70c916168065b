/*
 * Estimates how many bytes this process can still obtain, and ends the program with message 7 when
 * a request exceeds that or operator new fails. The estimate is the smaller of the system's
 * available memory, split among the sharing processes, and what the address-space limit leaves,
 * with physical memory as the fallback. A negative figure means unknown.
 */
#include "Quorra/memory.hh"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <new>

#include "Quorra/Messages.hh"

namespace {

int sharing_processes = 1;

[[noreturn]] void exhausted() { show_message(7); }

// MemAvailable of /proc/meminfo in bytes; negative when it cannot be read.
long double available_memory() {
    std::FILE* meminfo = std::fopen("/proc/meminfo", "r");
    if (meminfo == nullptr)
        return -1;
    char line[256];
    long double bytes = -1;
    unsigned long long kilobytes = 0;
    while (std::fgets(line, sizeof line, meminfo) != nullptr)
        if (std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1) {
            bytes = static_cast<long double>(kilobytes) * 1024.0L;
            break;
        }
    std::fclose(meminfo);
    return bytes;
}

// What the address-space limit still allows; negative without a limit.
long double address_space_left() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    long double used = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        unsigned long long pages = 0;
        // The first field of statm is the total virtual size in pages, the quantity that RLIMIT_AS
        // limits.
        if (std::fscanf(statm, "%llu", &pages) == 1)
            used =
                static_cast<long double>(pages) * static_cast<long double>(sysconf(_SC_PAGE_SIZE));
        std::fclose(statm);
    }
    const long double left = static_cast<long double>(limit.rlim_cur) - used;
    // Clamped to 0, since a negative result would read as no limit.
    return left > 0 ? left : 0;
}

// Freed storage that the allocator keeps for this process's next requests.
long double reusable_memory() { return static_cast<long double>(mallinfo2().fordblks); }

long double physical_memory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0)
        return -1;
    return static_cast<long double>(pages) * static_cast<long double>(page_size);
}

} // namespace

// operator new calls its handler again whenever that returns, so the handler has to end the
// process.
void end_on_exhausted_memory() { std::set_new_handler(exhausted); }

void memory_shared_by(int processes) { sharing_processes = processes > 1 ? processes : 1; }

long double memory_within_reach() {
    const long double reusable = reusable_memory();
    long double reach = -1;
    const long double available = available_memory();
    // Only the system's share is divided, as the freed storage belongs to this process alone: 8 GB
    // available to 4 processes with 0.5 GB reusable gives 2.5 GB.
    if (available >= 0)
        reach = available / sharing_processes + reusable;
    const long double left = address_space_left();
    if (left >= 0 && (reach < 0 || left + reusable < reach))
        reach = left + reusable;
    if (reach < 0)
        reach = physical_memory();
    return reach;
}

void require_memory(long double bytes) {
    const long double reach = memory_within_reach();
    // An unknown reach lets the request through.
    if (reach >= 0 && bytes > reach)
        show_message(7);
}

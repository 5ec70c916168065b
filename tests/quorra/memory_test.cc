// Storage that cannot be had ends with message 7, and how much a process may
// count on before it asks.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Quorra/Quorra.hh"
#include "Quorra/memory.hh"

namespace {

const long double gigabyte = 1024.0L * 1024.0L * 1024.0L;

// Lowers this process's address-space limit to what it uses now plus `spare` bytes.
void limit_address_space(long double spare) {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    struct rlimit limit;
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = static_cast<rlim_t>(pages * sysconf(_SC_PAGE_SIZE) + spare);
    setrlimit(RLIMIT_AS, &limit);
}

// Where the requests land, so that no request can be left out as unused.
void* volatile kept = nullptr;

#ifdef __SANITIZE_ADDRESS__
#define SKIP_UNDER_ADDRESS_LIMIT()                                                                 \
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not live under an address limit"
#else
#define SKIP_UNDER_ADDRESS_LIMIT() static_cast<void>(0)
#endif

// Every kind of request the program makes, once the limit is reached.
TEST(ExhaustedMemoryDeathTest, EveryFailedRequestIsMessage7) {
    SKIP_UNDER_ADDRESS_LIMIT();
    const std::size_t big = static_cast<std::size_t>(gigabyte);
    for (int kind = 0; kind < 3; kind++) {
        SCOPED_TRACE(kind);
        EXPECT_EXIT(
            {
                dup2(2, 1); // the numbered message goes to standard output
                end_on_exhausted_memory();
                limit_address_space(64 * 1024 * 1024);
                if (kind == 0)
                    kept = new char[big];
                if (kind == 1)
                    kept = new Rarray<double>(static_cast<int>(big / sizeof(double)));
                if (kind == 2) {
                    auto* many = new std::vector<std::unique_ptr<std::vector<int>>>;
                    kept = many;
                    for (;;)
                        many->emplace_back(new std::vector<int>(1024 * 1024));
                }
                std::exit(0);
            },
            ::testing::ExitedWithCode(255), "No avalible memory");
    }
}

TEST(MemoryWithinReach, IsEachProcessesShareOfTheHost) {
    memory_shared_by(1);
    const long double alone = memory_within_reach();
    EXPECT_GT(alone, 0);
    memory_shared_by(4);
    EXPECT_LT(memory_within_reach(), alone);
    memory_shared_by(1);
}

TEST(MemoryWithinReach, IsBoundByTheAddressLimit) {
    SKIP_UNDER_ADDRESS_LIMIT();
    EXPECT_EXIT(
        {
            limit_address_space(gigabyte);
            const long double reach = memory_within_reach();
            std::exit(reach <= 1.2L * gigabyte && reach >= 0.5L * gigabyte ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            limit_address_space(gigabyte);
            require_memory(2 * gigabyte);
        },
        ::testing::ExitedWithCode(255), "No avalible memory");
}

} // namespace

#include "Quorra/output.hh"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

void flush_output() {
    std::cout.flush();
    std::fflush(stdout);
}

void write_whole(const std::string& text) {
    flush_output();
    const char* next = text.data();
    std::size_t left = text.size();
    // More than one write only when a signal or a full device cuts one short.
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        next += written;
        left -= static_cast<std::size_t>(written);
    }
}

#include "solve/Atomic_File.hh"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Varlo {

namespace {

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A name of our own beside the target: the pid keeps two runs writing the
// same file apart, mkstemp the rest.
int open_temporary(const std::string& path, std::string& name) {
    name = path + ".tmp." + std::to_string(getpid()) + ".XXXXXX";
    std::string buffer = name;
    const int fd = mkstemp(&buffer[0]);
    name = buffer;
    // mkstemp's 0600 would make the plan private; give the mode of a new file.
    if (fd >= 0) {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    return fd;
}

bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The rename itself reaches the disk only with its directory.
void sync_directory(const std::string& path) {
    const int fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

} // namespace

bool write_file_atomically(const std::string& path, const std::string& text, std::string& error) {
    std::string temporary;
    const int fd = open_temporary(path, temporary);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // A signal that interrupts the write must not hide its failure.
    const bool written = write_all(fd, text) && fsync(fd) == 0;
    const int write_errno = errno;
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        error = std::strerror(written ? errno : write_errno);
        unlink(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    sync_directory(path);
    return true;
}

bool can_write_beside(const std::string& path, std::string& error) {
    std::string temporary;
    const int fd = open_temporary(path, temporary);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(temporary.c_str());
    return true;
}

} // namespace Varlo

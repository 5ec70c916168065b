/*
 * Turns the executable's location into a directory prefix and builds the path of each run file by
 * appending a name to it. One of the two locate methods has to succeed first: join and read_line
 * use the stored directory, and while it is empty they give paths relative to the working
 * directory. A failure returns false with a message in error and leaves the caller's path as it
 * was.
 */
#include "driver/RunFiles.hh"

#include <unistd.h>

#include <cstring>
#include <vector>

#include "Quorra/Quorra.hh"

namespace Varlo {

namespace {
std::string limit_text() { return std::to_string(RunFiles::path_size - 1) + " characters"; }
} // namespace

bool RunFiles::locate(const char* argv0, std::string& error) {
    std::string exe;
    if (argv0 != nullptr && std::strchr(argv0, '/') != nullptr) {
        exe = argv0;
    } else {
        std::vector<char> buffer(4096);
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
        // readlink cuts a long target without reporting it, so a result that fills the 4095 bytes
        // offered counts as cut.
        if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size() - 1) {
            error = "cannot find the directory of the executable";
            return false;
        }
        exe.assign(buffer.data(), static_cast<std::size_t>(n));
    }
    char dir[path_size];
    if (!get_path(exe.c_str(), dir, path_size)) {
        error = "the directory of the executable does not fit in " + limit_text() + ": " + exe;
        return false;
    }
    return locate_directory(dir, error);
}

bool RunFiles::locate_directory(const std::string& directory, std::string& error) {
    if (directory.size() >= path_size) {
        error = "the directory of the executable does not fit in " + limit_text() + ": " +
                directory;
        return false;
    }
    directory_ = directory;
    return true;
}

bool RunFiles::join(const std::string& name, const char* what, std::string& path,
                    std::string& error) const {
    // The terminator needs room too: with path_size 200, a directory of 150 characters takes a
    // name of 49 but not of 50.
    if (directory_.size() + name.size() >= path_size) {
        error = std::string("the path of ") + what + " does not fit in " + limit_text() + ": " +
                directory_ + name;
        return false;
    }
    path = directory_ + name;
    return true;
}

bool RunFiles::read_line(std::istream& config, int number, const char* what, std::string& path,
                         std::string& error) const {
    std::string line;
    if (!std::getline(config, line)) {
        error = "Config.cfg has no line " + std::to_string(number) + " (" + what + ")";
        return false;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty()) {
        error = "line " + std::to_string(number) + " of Config.cfg (" + what + ") is empty";
        return false;
    }
    // getline keeps zero bytes, but a path used as a C string would end at the first one.
    if (line.find('\0') != std::string::npos) {
        error = "line " + std::to_string(number) + " of Config.cfg (" + what +
                ") holds a zero byte";
        return false;
    }
    return join(line, what, path, error);
}

} // namespace Varlo

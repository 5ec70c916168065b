#include "solve/Input_File.hh"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Varlo {

bool read_input_file(const std::string& path, const std::string& what, std::string& text,
                     std::string& error) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        error = errno == ENOENT ? path + ": no such " + what
                                : path + ": cannot read the " + what + " (" + std::strerror(errno) +
                                      ")";
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = path + ": a directory, not a " + what;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + ": not a regular file (a " + what + " is expected)";
        return false;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream whole;
    if (!in.is_open()) {
        error = path + ": cannot read the " + what +
                (errno != 0 ? std::string(" (") + std::strerror(errno) + ")" : std::string());
        return false;
    }
    // An empty file leaves the stream failed after the copy: that is not an error.
    if (in.peek() != std::ifstream::traits_type::eof() && !(whole << in.rdbuf())) {
        error = path + ": cannot read the " + what;
        return false;
    }
    text = whole.str();
    return true;
}

} // namespace Varlo

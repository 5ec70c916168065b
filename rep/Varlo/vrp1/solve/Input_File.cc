/*
 * Reads a whole file into a string under a size limit, shortens tokens for messages and lets a
 * string be parsed as a stream. A caller fills a string with read_input_file, then wraps it in
 * String_View_Buffer under an istream. The buffer keeps only pointers into the string, so the
 * string must outlive it and stay unchanged meanwhile.
 */
#include "solve/Input_File.hh"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Varlo {

namespace {

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode))
        return "it is a directory";
    if (S_ISFIFO(mode))
        return "not a regular file: a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "not a regular file: a device";
    if (S_ISSOCK(mode))
        return "not a regular file: a socket";
    return "not a regular file";
}

} // namespace

bool read_input_file(const std::string& path, std::size_t most_bytes, std::string& text,
                     std::string& why) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ENOENT ? "no such file" : std::strerror(errno);
        return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    if (!ok) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = kind_of(st.st_mode);
        ok = false;
    } else if (static_cast<unsigned long long>(st.st_size) > most_bytes) {
        // A file of exactly `most_bytes` passes; one byte more is refused.
        why = std::to_string(st.st_size) + " bytes, more than the " + std::to_string(most_bytes) +
              " it can take";
        ok = false;
    }
    if (ok) {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        // A file that grows while it is read is taken as it was when checked.
        while (done < text.size()) {
            // One read may give less than asked: with 10000 bytes wanted and 4096 returned, the
            // next call asks for 5904 at offset 4096.
            const ssize_t n = ::read(fd, &text[done], text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                why = std::strerror(errno);
                ok = false;
                break;
            }
            if (n == 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        // A file that shrank ends the loop early and still succeeds; this cuts off the zero bytes
        // left by the first resize.
        text.resize(done);
    }
    close(fd);
    if (!ok)
        text.clear();
    return ok;
}

namespace {
const std::size_t kShown = 40;
}

// 40 bytes are shown whole; a token of 41 gives its first 40 and "(41 bytes)".
std::string quoted(const std::string& token) {
    if (token.size() <= kShown)
        return "'" + token + "'";
    return "'" + token.substr(0, kShown) + "...' (" + std::to_string(token.size()) + " bytes)";
}

std::string shown(const std::string& token) {
    if (token.size() <= kShown)
        return token;
    return token.substr(0, kShown) + "... (" + std::to_string(token.size()) + " bytes)";
}

// setg takes char*, hence the cast. No put area is set, so nothing is written through it, and the
// end of the get area is the end of the stream.
String_View_Buffer::String_View_Buffer(const std::string& text) {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
}

String_View_Buffer::pos_type String_View_Buffer::seekoff(off_type off, std::ios_base::seekdir dir,
                                                         std::ios_base::openmode which) {
    if (!(which & std::ios_base::in))
        return pos_type(off_type(-1));
    const off_type size = egptr() - eback();
    const off_type from = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : size;
    const off_type to = from + off;
    // `to == size` is allowed, the position at end of file. With size 100 and the position at 30,
    // -10 from cur gives 20, while +71 fails and leaves the position at 30.
    if (to < 0 || to > size)
        return pos_type(off_type(-1));
    setg(eback(), eback() + to, egptr());
    return pos_type(to);
}

// A failed position, -1, is refused by the range check in seekoff.
String_View_Buffer::pos_type String_View_Buffer::seekpos(pos_type pos,
                                                         std::ios_base::openmode which) {
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

} // namespace Varlo

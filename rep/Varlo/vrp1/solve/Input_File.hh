#ifndef VARLO_SOLVE_INPUT_FILE_HH
#define VARLO_SOLVE_INPUT_FILE_HH

#include <cstddef>
#include <streambuf>
#include <string>

namespace Varlo {

// The whole of a file vrp-solve is given (instance, configuration, plan),
// read only when it is a regular file of at most `most_bytes`: a FIFO, a
// device or a directory is refused before anything is read from it, so
// that nothing can block the start or fill the memory. Opened without
// waiting (a FIFO swapped in after the check cannot block the open) and
// checked on the descriptor that is read. False, with `why` ("no such
// file", "not a regular file", "4096 bytes, more than ...", the system's
// reason), otherwise; the caller names the file and what it is.
bool read_input_file(const std::string& path, std::size_t most_bytes, std::string& text,
                     std::string& why);

// A token quoted in a message, 'like this': whole when short, else its
// first bytes and "..." followed by its length ('abc...' (1048576 bytes)),
// so that a refusal stays one short line whatever the file holds.
std::string quoted(const std::string& token);
// The same without the quotes: the token, or its first bytes, "..." and its length.
std::string shown(const std::string& token);

// A read-only view of a string as a stream buffer, seekable, without a copy.
class String_View_Buffer : public std::streambuf {
public:
    explicit String_View_Buffer(const std::string& text);

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
};

} // namespace Varlo

#endif

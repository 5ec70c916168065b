// write_recorder LOG PROGRAM [ARGS...]: runs PROGRAM (in place of this
// process, so a launcher sees it as its own) with its standard output on a
// socket that keeps the boundary of every write, and appends each write to
// LOG as one record: "W <pid> <bytes>\n", the bytes, "\n". When the program
// has ended, "E <pid>\n" follows. Records of several recorders may share LOG.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void append(int log, const std::string& record) {
    // One write per record: with O_APPEND, records of several recorders never mix.
    if (write(log, record.data(), record.size()) != static_cast<ssize_t>(record.size()))
        _exit(3);
}

[[noreturn]] void record_writes(int from, int log, pid_t program) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = recv(from, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
        append(log, "W " + std::to_string(program) + " " + std::to_string(n) + "\n" +
                        std::string(buffer.data(), static_cast<std::size_t>(n)) + "\n");
    }
    append(log, "E " + std::to_string(program) + "\n");
    _exit(0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: write_recorder LOG PROGRAM [ARGS...]\n");
        return 2;
    }
    const int log = open(argv[1], O_WRONLY | O_APPEND | O_CREAT, 0644);
    int sockets[2];
    if (log < 0 || socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets) != 0) {
        std::perror("write_recorder");
        return 2;
    }
    const pid_t program = getpid();
    const pid_t reader = fork();
    if (reader < 0) {
        std::perror("write_recorder");
        return 2;
    }
    if (reader == 0) {
        close(sockets[1]);
        record_writes(sockets[0], log, program);
    }
    close(sockets[0]);
    close(log);
    dup2(sockets[1], STDOUT_FILENO);
    close(sockets[1]);
    execv(argv[2], argv + 2);
    std::perror("write_recorder: exec");
    return 127;
}

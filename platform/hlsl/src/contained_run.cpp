#include "contained_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>

namespace hlsl {
namespace {

using Clock = std::chrono::steady_clock;

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

[[noreturn]] void RunChild(const std::function<std::vector<uint8_t>()>& work, int fd)
{
    // A crash ends the child by its signal, without the crash handlers a sanitizer or a fuzzer
    // installed in the parent, which would report the crash as the whole program's.
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, SIG_DFL);
    const std::vector<uint8_t> output = work();
    const uint64_t size = output.size();
    const bool sent = WriteAll(fd, reinterpret_cast<const uint8_t*>(&size), sizeof(size)) &&
                      WriteAll(fd, output.data(), output.size());
    _exit(sent ? 0 : 1);
}

// Reads until the child closes its end or the deadline passes; false on the deadline.
bool ReadUntilClosed(int fd, Clock::time_point deadline, std::vector<uint8_t>& bytes)
{
    uint8_t buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return false;
        const ssize_t got = read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return true;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

} // namespace

ContainedRun RunContained(const std::function<std::vector<uint8_t>()>& work, int timeoutSeconds)
{
    ContainedRun run;
    int fds[2];
    if (pipe(fds) != 0) {
        run.failure = std::string("could not start (pipe: ") + std::strerror(errno) + ")";
        return run;
    }
    const pid_t child = fork();
    if (child < 0) {
        run.failure = std::string("could not start (fork: ") + std::strerror(errno) + ")";
        close(fds[0]);
        close(fds[1]);
        return run;
    }
    if (child == 0) {
        close(fds[0]);
        RunChild(work, fds[1]);
    }
    close(fds[1]);
    std::vector<uint8_t> bytes;
    const bool closed = ReadUntilClosed(fds[0], Clock::now() + std::chrono::seconds(timeoutSeconds), bytes);
    close(fds[0]);
    if (!closed)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!closed) {
        run.timedOut = true;
        run.failure = "did not finish within " + std::to_string(timeoutSeconds) + " s";
        return run;
    }
    if (WIFSIGNALED(status)) {
        run.failure = "crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
        return run;
    }
    uint64_t size = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.failure = "crashed (exit code " + std::to_string(WEXITSTATUS(status)) + ")";
        return run;
    }
    if (bytes.size() < sizeof(size)) {
        run.failure = "ended without a result";
        return run;
    }
    std::memcpy(&size, bytes.data(), sizeof(size));
    if (size != bytes.size() - sizeof(size)) {
        run.failure = "ended without a result";
        return run;
    }
    run.finished = true;
    run.output.assign(bytes.begin() + sizeof(size), bytes.end());
    return run;
}

} // namespace hlsl

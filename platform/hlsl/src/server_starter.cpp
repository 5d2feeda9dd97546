#include "server_starter.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace hlsl {
namespace {

// The starter's end of its connection: the environment variable names its descriptor.
constexpr const char* kStarterVariable = "VELMORA_HLSL_SERVER_FD";
constexpr int kStarterFd = 200;
// The starter warms the compiler before it answers its first request.
constexpr int kReplyMilliseconds = 20000;

enum Kind : int32_t { kStart = 1, kEnd };

// One message each way over a packet socket, so that no message is ever split.
struct Request {
    int32_t kind;
    int32_t pid;
    int32_t kill;
};

struct Reply {
    int32_t pid; // the new server, or -1
    int32_t error; // errno of the failed socketpair or fork
    int32_t byItself;
    int32_t status;
};

// --- The starter, in its own process ---

bool SendReply(int fd, const Reply& reply, int passed)
{
    iovec part {const_cast<Reply*>(&reply), sizeof(reply)};
    msghdr message {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (passed >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &passed, sizeof(int));
    }
    ssize_t sent;
    while ((sent = sendmsg(fd, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {}
    return sent == static_cast<ssize_t>(sizeof(reply));
}

Reply Fork(int fd, void (*serve)(int))
{
    Reply reply {-1, 0, 0, 0};
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        reply.error = errno;
        SendReply(fd, reply, -1);
        return reply;
    }
    const pid_t starter = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd);
        close(ends[0]);
        // A server ends with the starter, which ends with the program.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != starter)
            _exit(1);
        serve(ends[1]);
    }
    close(ends[1]);
    reply.pid = pid;
    reply.error = pid < 0 ? errno : 0;
    SendReply(fd, reply, pid > 0 ? ends[0] : -1);
    close(ends[0]);
    return reply;
}

void End(int fd, const Request& request)
{
    Reply reply {request.pid, 0, 0, 0};
    int status = 0;
    pid_t ended = 0;
    if (!request.kill) {
        for (int i = 0; i < 50 && (ended = waitpid(request.pid, &status, WNOHANG)) == 0; ++i)
            usleep(2000);
    }
    if (ended == 0) {
        kill(request.pid, SIGKILL);
        while (waitpid(request.pid, &status, 0) < 0 && errno == EINTR) {}
    } else if (ended > 0) {
        reply.byItself = 1;
        reply.status = status;
    }
    SendReply(fd, reply, -1);
}

// --- The connection to the starter, in the calling process ---

// One reply, with the descriptor passed with it when there is one; false when the starter is
// gone or does not answer in time.
bool ReceiveReply(int fd, Reply& reply, int& passed)
{
    passed = -1;
    pollfd ready {fd, POLLIN, 0};
    int polled;
    while ((polled = poll(&ready, 1, kReplyMilliseconds)) < 0 && errno == EINTR) {}
    if (polled <= 0)
        return false;
    iovec part {&reply, sizeof(reply)};
    msghdr message {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    ssize_t got;
    while ((got = recvmsg(fd, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {}
    const cmsghdr* header = got > 0 ? CMSG_FIRSTHDR(&message) : nullptr;
    if (header && header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS)
        std::memcpy(&passed, CMSG_DATA(header), sizeof(int));
    return got == static_cast<ssize_t>(sizeof(reply));
}

bool Ask(int fd, const Request& request, Reply& reply, int& passed)
{
    ssize_t sent;
    while ((sent = send(fd, &request, sizeof(request), MSG_NOSIGNAL)) < 0 && errno == EINTR) {}
    return sent == static_cast<ssize_t>(sizeof(request)) && ReceiveReply(fd, reply, passed);
}

} // namespace

[[noreturn]] void RunStarter(int fd, void (*warm)(), void (*serve)(int))
{
    warm();
    for (;;) {
        Request request {};
        const ssize_t got = recv(fd, &request, sizeof(request), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != static_cast<ssize_t>(sizeof(request)))
            _exit(0);
        if (request.kind == kStart)
            Fork(fd, serve);
        else if (request.kind == kEnd)
            End(fd, request);
        else
            _exit(1);
    }
}

int StarterConnection()
{
    const char* fd = std::getenv(kStarterVariable);
    if (!fd)
        return -1;
    const int descriptor = std::atoi(fd);
    unsetenv(kStarterVariable);
    return descriptor;
}

ServerStarter::~ServerStarter()
{
    Stop();
}

void ServerStarter::UseProgram(const std::string& program)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mProgram = program;
}

bool ServerStarter::Start(pid_t& pid, int& fd, std::string& why)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    // A starter that has gone (killed from outside) is started again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (mPid < 0 && !Launch(why))
            return false;
        Reply reply {};
        int passed = -1;
        if (!Ask(mFd, Request {kStart, 0, 0}, reply, passed)) {
            Stop();
            why = "could not start (its starter ended)";
            continue;
        }
        if (reply.pid < 0 || passed < 0) {
            if (passed >= 0)
                close(passed);
            why = std::string("could not start (fork: ") + std::strerror(reply.error) + ")";
            return false;
        }
        pid = reply.pid;
        fd = passed;
        return true;
    }
    return false;
}

ServerEnding ServerStarter::End(pid_t pid, bool kill)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    Reply reply {};
    int passed = -1;
    if (mPid < 0 || !Ask(mFd, Request {kEnd, pid, kill ? 1 : 0}, reply, passed)) {
        // Servers end with their starter.
        Stop();
        return ServerEnding {};
    }
    return ServerEnding {reply.byItself == 1, reply.status};
}

bool ServerStarter::Launch(std::string& why)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        why = std::string("could not start (socketpair: ") + std::strerror(errno) + ")";
        return false;
    }
    std::vector<std::string> environment;
    for (char** variable = environ; variable && *variable; ++variable)
        environment.emplace_back(*variable);
    environment.push_back(std::string(kStarterVariable) + "=" + std::to_string(kStarterFd));
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char name[] = "velmora-hlsl-server";
    char* argv[] = {name, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], kStarterFd);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, mProgram.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) {
        close(ends[0]);
        why = std::string("could not start (posix_spawn: ") + std::strerror(spawned) + ")";
        return false;
    }
    mPid = pid;
    mFd = ends[0];
    return true;
}

void ServerStarter::Stop()
{
    if (mPid < 0)
        return;
    close(mFd);
    kill(mPid, SIGKILL);
    while (waitpid(mPid, nullptr, 0) < 0 && errno == EINTR) {}
    mPid = -1;
    mFd = -1;
}

} // namespace hlsl

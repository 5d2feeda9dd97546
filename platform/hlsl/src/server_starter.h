// The starter of the compile servers: one child process, started from the program's
// executable at the first compile, that loads the compiler, warms it with one compile and then
// forks every compile server from itself. A server that crashes is replaced by a fork of a warm
// process, many times quicker than a fresh start with glslang's set-up.
// The starter is the servers' parent: it reaps them and tells how each one ended, so that the
// program never signals or waits for a process it did not start. It ends when the program
// closes its end, and its servers with it.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>

namespace hlsl {

// How a server ended: by itself (its wait status) or killed by the starter.
struct ServerEnding {
    bool byItself = false;
    int status = 0;
};

class ServerStarter {
public:
    ~ServerStarter();

    // The program to start as the starter; "/proc/self/exe" unless changed before the first start.
    void UseProgram(const std::string& program);

    // A new server: its process id and the calling process's end of its connection (closed on
    // exec); false with why.
    bool Start(pid_t& pid, int& fd, std::string& why);

    // Ends a server whose connection the caller has closed: at once with kill, else after it
    // has had a moment to end by itself.
    ServerEnding End(pid_t pid, bool kill);

private:
    bool Launch(std::string& why);
    void Stop();

    std::mutex mMutex;
    std::string mProgram = "/proc/self/exe";
    pid_t mPid = -1;
    int mFd = -1;
};

// In a process started as the starter: warm runs once, then each server forked runs serve on its
// end of the connection. Never returns.
[[noreturn]] void RunStarter(int fd, void (*warm)(), void (*serve)(int fd));

// The descriptor a process started as the starter finds its connection on, from the environment
// variable that marks it; -1 in any other process.
int StarterConnection();

} // namespace hlsl

/*
 * Starts a child process with its output on a pipe and follows it by polling. The constructor
 * forks and executes; the two waiting calls alternate between draining the pipe and asking for the
 * exit status. A closed pipe is remembered as mOutputFd -1 and a collected status in mEnd, so
 * neither is asked for again.
 */
#include "demo_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Changed names are dropped from the inherited list before new values go in, so none of them
// appears twice. Inheriting A=0, B=2, C=3 with A changed to 1 and B to empty gives C=3, A=1.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (!changes.count(name))
            entries.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty())
            entries.push_back(name + "=" + value);
    }
    return entries;
}

} // namespace

DemoProcess::DemoProcess(const std::string& program, const std::string& folder,
                         const std::map<std::string, std::string>& environment)
{
    const std::vector<std::string> entries = EnvironmentWith(environment);
    std::vector<char*> envp;
    for (const std::string& entry : entries)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    mPid = fork();
    if (mPid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        // The folder is entered first, so a relative program path is looked up from there.
        if (chdir(folder.c_str()) == 0)
            execve(program.c_str(), argv, envp.data());
        // Reached when chdir or execve fails; _exit skips the exit handlers and stdio buffers
        // copied from the parent.
        _exit(127);
    }
    // While the parent held this write end open, read could never report the end of the output.
    close(pipeFds[1]);
    mOutputFd = pipeFds[0];
}

DemoProcess::~DemoProcess()
{
    // Once mEnd is set the process has been reaped and its id may belong to another one.
    if (mPid > 0 && !mEnd) {
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }
    if (mOutputFd >= 0)
        close(mOutputFd);
}

void DemoProcess::ReadAvailable(int timeoutMs)
{
    pollfd fd {mOutputFd, POLLIN, 0};
    if (mOutputFd < 0 || poll(&fd, 1, timeoutMs) <= 0)
        return;
    char buffer[4096];
    const ssize_t got = read(mOutputFd, buffer, sizeof(buffer));
    if (got > 0)
        mOutput.append(buffer, static_cast<size_t>(got));
    else {
        close(mOutputFd);
        mOutputFd = -1;
    }
}

bool DemoProcess::Running()
{
    if (mPid <= 0 || mEnd)
        return false;
    int status = 0;
    if (waitpid(mPid, &status, WNOHANG) != mPid)
        return true;
    // An exit with code 3 gives {true, 3}, a death by SIGKILL {false, 9}.
    mEnd = DemoEnd {WIFEXITED(status), WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status)};
    return false;
}

bool DemoProcess::WaitForOutput(const std::string& text, double seconds)
{
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (mOutput.find(text) == std::string::npos && Clock::now() < deadline) {
        // Both conditions are needed: an ended program may have left text in the pipe.
        if (mOutputFd < 0 && !Running())
            break;
        ReadAvailable(50);
    }
    return mOutput.find(text) != std::string::npos;
}

std::optional<DemoEnd> DemoProcess::WaitForEnd(double seconds)
{
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    // Reading while waiting keeps the program from blocking on a full pipe.
    while (Running() && Clock::now() < deadline)
        ReadAvailable(50);
    // Whatever the program wrote before it ended, until the pipe closes.
    for (int i = 0; i < 100 && mEnd && mOutputFd >= 0; ++i)
        ReadAvailable(100);
    return mEnd;
}

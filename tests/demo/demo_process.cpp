#include "demo_process.h"

#include "polling.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

extern char** environ;

namespace {

// The environment of the tests with failure dialogs answered on stderr (nobody is there to
// click them), then the caller's changes.
std::vector<std::string> DemoEnvironment(const std::map<std::string, std::string>& changes)
{
    std::map<std::string, std::string> variables {{"VELMORA_MESSAGE_BOX", "print"}};
    variables.insert(changes.begin(), changes.end());
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!variables.count(text.substr(0, text.find('='))))
            entries.push_back(text);
    }
    for (const auto& [name, value] : variables) {
        if (!value.empty())
            entries.push_back(name + "=" + value);
    }
    return entries;
}

} // namespace

DemoProcess::DemoProcess(const std::vector<std::string>& command, const std::string& workingDirectory,
                         const std::map<std::string, std::string>& environment)
{
    char outputPath[] = "/tmp/velmora-demo-output-XXXXXX";
    const int output = mkstemp(outputPath);
    if (output < 0) {
        std::perror("velmora demo test: mkstemp");
        return;
    }
    mOutputPath = outputPath;

    // Everything the child needs is prepared before fork, so that the child only calls
    // functions that are safe there.
    const std::vector<std::string> entries = DemoEnvironment(environment);
    std::vector<char*> environmentPointers;
    for (const std::string& variable : entries)
        environmentPointers.push_back(const_cast<char*>(variable.c_str()));
    environmentPointers.push_back(nullptr);
    std::vector<char*> arguments;
    for (const std::string& argument : command)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    mId = fork();
    if (mId == 0) {
        if (chdir(workingDirectory.c_str()) != 0 || dup2(output, STDOUT_FILENO) < 0 || dup2(output, STDERR_FILENO) < 0)
            _exit(126);
        close(output);
        execvpe(arguments[0], arguments.data(), environmentPointers.data());
        _exit(127);
    }
    close(output);
    if (mId < 0)
        std::perror("velmora demo test: fork");
}

DemoProcess::~DemoProcess()
{
    if (Running()) {
        kill(mId, SIGKILL);
        Reap(0);
    }
    if (!mOutputPath.empty())
        std::remove(mOutputPath.c_str());
}

bool DemoProcess::Running()
{
    if (mId <= 0 || mExitCode)
        return false;
    Reap(WNOHANG);
    return !mExitCode;
}

std::optional<int> DemoProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    PollUntil(timeout, [this] { return !Running(); });
    return mExitCode;
}

std::string DemoProcess::Output() const
{
    std::ifstream in(mOutputPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool DemoProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout)
{
    PollUntil(timeout, [&] { return !Running() || Output().find(text) != std::string::npos; });
    return Output().find(text) != std::string::npos;
}

void DemoProcess::Reap(int options)
{
    int status = 0;
    const pid_t reaped = waitpid(mId, &status, options);
    if (reaped == 0)
        return;
    if (reaped != mId) {
        // Nothing left to wait for: the process is gone, its code unknown.
        mExitCode = -1;
        return;
    }
    if (WIFEXITED(status))
        mExitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        mExitCode = 128 + WTERMSIG(status);
}

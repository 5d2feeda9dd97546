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

// The environment of the tests with failure dialogs answered on stderr: nobody is there to
// click them.
std::vector<std::string> DemoEnvironment(const std::vector<std::string>& extra)
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        if (std::string(*variable).rfind("VELMORA_MESSAGE_BOX=", 0) != 0)
            variables.emplace_back(*variable);
    }
    variables.emplace_back("VELMORA_MESSAGE_BOX=print");
    variables.insert(variables.end(), extra.begin(), extra.end());
    return variables;
}

} // namespace

DemoProcess::DemoProcess(const std::vector<std::string>& command, const std::string& workingDirectory,
                         const std::vector<std::string>& extraEnvironment)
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
    const std::vector<std::string> environment = DemoEnvironment(extraEnvironment);
    std::vector<char*> environmentPointers;
    for (const std::string& variable : environment)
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

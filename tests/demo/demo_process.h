// A real program as a child process (the demo, or another program the tests drive on the
// desktop): started in a chosen working directory with failure dialogs printed instead of
// shown, its output kept in a file, and killed by its process id if a test leaves it running.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

class DemoProcess {
public:
    // Starts the command (the program's path, then its arguments) in the tests' environment with
    // the given variables set, replacing those of the same name; an empty value removes the
    // variable. Running() is false when the program could not be started.
    DemoProcess(const std::vector<std::string>& command, const std::string& workingDirectory,
                const std::map<std::string, std::string>& environment = {});
    ~DemoProcess();
    DemoProcess(const DemoProcess&) = delete;
    DemoProcess& operator=(const DemoProcess&) = delete;

    pid_t Id() const { return mId; }
    bool Running();
    // The exit code once the process has ended within the timeout (128 + the signal's number
    // when a signal ended it); nothing while it still runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    // What the process wrote to stdout and stderr so far.
    std::string Output() const;
    // Waits until text appears in the output (true), the process ends or the timeout passes.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout);

private:
    void Reap(int options);

    pid_t mId = -1;
    std::optional<int> mExitCode;
    std::string mOutputPath;
};

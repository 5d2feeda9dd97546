// The demo program run as a user would start it: from a folder of its own, with an environment
// of the test's choosing, its output (stdout and stderr) collected.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

struct DemoEnd {
    bool exited = false; // false: ended by a signal
    int code = 0; // exit code, or the signal's number
};

class DemoProcess {
public:
    // Variables with an empty value are removed from the environment the demo inherits.
    DemoProcess(const std::string& program, const std::string& folder,
                const std::map<std::string, std::string>& environment);
    ~DemoProcess();
    DemoProcess(const DemoProcess&) = delete;
    DemoProcess& operator=(const DemoProcess&) = delete;

    // Collects output until text appears in it, the program ends, or the seconds pass; true
    // when the text appeared.
    bool WaitForOutput(const std::string& text, double seconds);
    // Waits for the end; nothing when it is still running after the seconds.
    std::optional<DemoEnd> WaitForEnd(double seconds);
    bool Running();
    pid_t Id() const { return mPid; }
    const std::string& Output() const { return mOutput; }

private:
    void ReadAvailable(int timeoutMs);

    pid_t mPid = -1;
    int mOutputFd = -1;
    std::string mOutput;
    std::optional<DemoEnd> mEnd;
};

// Work run in a child process of its own, so that a crash or a hang inside it ends the child
// and not the program. The HLSL front end (glslang, which we link as the system ships it)
// crashes on some malformed sources and cannot be stopped once it runs; behind this, such a
// source is one more failed compile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hlsl {

struct ContainedRun {
    bool finished = false;  // false: the child crashed or ran out of time
    bool timedOut = false;  // the child ran out of time and was killed
    std::string failure;  // why not, for a message: "crashed (signal 11)", "did not finish ..."
    std::vector<uint8_t> output;  // what the work returned, when it finished
};

// Runs work in a fork of this process and hands back the bytes it returned; the child is
// killed after timeoutSeconds. The child ends with _exit and runs no exit handlers.
ContainedRun RunContained(const std::function<std::vector<uint8_t>()>& work, int timeoutSeconds);

} // namespace hlsl

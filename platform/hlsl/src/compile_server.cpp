/*
 * Runs shader compiles in child processes and talks to them over sockets, so that a crash or
 * runaway compile ends a child and becomes an error message in the calling process. A call encodes
 * its arguments as one frame, borrows a server from the pool and exchanges frames until a result
 * arrives; in between, the child may ask for includes, which the caller's handler answers. In the
 * child, a loop reads a request, moves its processor-time limit, compiles and replies. Both ends
 * live here and must agree on field order. A server that fails is ended and its slot starts a new
 * process at the next exchange.
 */
#include "compile_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "compile_pipeline.h"
#include "include_resolver.h"
#include "server_starter.h"
#include "wire.h"

// Sanitizers reserve terabytes of address space for their shadow memory, so an address-space
// cap would stop them from starting.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORA_HLSL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VELMORA_HLSL_SANITIZED 1
#endif
#endif

namespace hlsl {
namespace {

using Clock = std::chrono::steady_clock;

// Read once, when the pool is built; a value that is not a whole number from 1 to 64 leaves the
// default in force.
constexpr const char* kServerCountVariable = "VELMORA_HLSL_SERVERS";
constexpr unsigned long kMaxServers = 64;
// The cast comes before the shift because 4 << 30 does not fit in a 32-bit int; the result is
// 4294967296 bytes.
constexpr uint64_t kAddressSpaceBytes = uint64_t(4) << 30;
// Both receiving ends compare a frame's announced length with this before they allocate for it.
constexpr uint32_t kMaxFrameBytes = 64u << 20;
// The exit status by which the child tells its parent that an allocation failed; Fail turns it
// into words.
constexpr int kOutOfMemoryExit = 71;

// The first number of each message. The caller sends kCompile, kPreprocess and kIncludeReply, the
// server kIncludeRequest and kResult.
enum Kind : uint32_t { kCompile = 1, kPreprocess, kIncludeRequest, kIncludeReply, kResult };

// A stream socket may take part of the data, so this loops until all of it is sent. MSG_NOSIGNAL
// turns a closed peer into an error return; otherwise SIGPIPE could end the calling program.
bool SendAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// A frame is a four-byte length, lowest byte first, then the payload. 300 bytes, 0x12C, gives the
// header 2C 01 00 00.
bool SendFrame(int fd, std::vector<uint8_t>& payload)
{
    const auto size = static_cast<uint32_t>(payload.size());
    const uint8_t header[4] = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                               static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
    return SendAll(fd, header, sizeof(header)) && SendAll(fd, payload.data(), payload.size());
}

// Messages past the cap are cut, with a count of what was left out.
std::string Capped(const std::string& messages)
{
    if (messages.size() <= kMaxMessageBytes)
        return messages;
    return messages.substr(0, kMaxMessageBytes) + "\n... " + std::to_string(messages.size() - kMaxMessageBytes) +
           " more bytes of messages left out\n";
}

// --- The server, in the child ---

bool ReceiveAllBlocking(int fd, uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t got = recv(fd, data, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the other end closed the connection, which is how an idle server learns that
        // it should finish.
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool ReceiveFrameBlocking(int fd, std::vector<uint8_t>& payload)
{
    uint8_t header[4];
    if (!ReceiveAllBlocking(fd, header, sizeof(header)))
        return false;
    // The bytes are promoted to int, so the top one needs the unsigned cast: 0x80 << 24 would not
    // fit. 2C 01 00 00 reads back as 44 + 256 = 300.
    const uint32_t size = header[0] | header[1] << 8 | header[2] << 16 | static_cast<uint32_t>(header[3]) << 24;
    // Checked before the resize, so that a damaged length cannot ask for up to 4 GiB.
    if (size > kMaxFrameBytes)
        return false;
    payload.resize(size);
    return ReceiveAllBlocking(fd, payload.data(), size);
}

// Include requests sent to the calling process, which opens them with the caller's handler.
class RemoteIncludes final : public IncludeHandler {
public:
    // Borrows the server's one connection and does not close it.
    explicit RemoteIncludes(int fd) : mFd(fd) {}

    // A blocking round trip in the middle of a compile. It can share the connection with the
    // requests because the caller, once it has sent a compile, sends nothing but answers to these.
    bool Open(bool systemInclude, const std::string& name, const std::string& includingFile,
              std::string& content) override
    {
        WireWriter request;
        request.U32(kIncludeRequest);
        request.U32(systemInclude ? 1 : 0);
        request.String(name);
        request.String(includingFile);
        std::vector<uint8_t> reply;
        // The compile cannot go on without an answer, so the process leaves; the caller then sees
        // the connection close and reports that.
        if (!SendFrame(mFd, request.Message()) || !ReceiveFrameBlocking(mFd, reply))
            _exit(1);
        WireReader reader(reply);
        uint32_t kind = 0;
        uint32_t opened = 0;
        if (!reader.U32(kind) || kind != kIncludeReply || !reader.U32(opened) || !reader.String(content))
            _exit(1);
        return opened == 1;
    }

private:
    int mFd;
};

// Processor time for the next compile: the limit is cumulative, so it moves on each time.
void LimitProcessorTime()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    rlimit limit {};
    getrlimit(RLIMIT_CPU, &limit);
    // Only the soft limit moves; the hard one is written back as read. With 3 s of user and 2 s of
    // system time behind it, the server may reach 5 + kCompileSeconds + 1. Crossing it raises
    // SIGXCPU, which Fail recognises.
    limit.rlim_cur = static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + kCompileSeconds + 1);
    setrlimit(RLIMIT_CPU, &limit);
}

// Decodes the fields in the order Request wrote them and builds the reply in the order
// CompileInServer or PreprocessInServer reads it; a change to one side needs the same change to
// the other.
std::vector<uint8_t> Serve(const std::vector<uint8_t>& request, int fd)
{
    WireReader reader(request);
    uint32_t kind = 0;
    std::string source;
    std::string sourceName;
    std::string entryPoint;
    std::string profile;
    uint32_t defineCount = 0;
    std::vector<Define> defines;
    uint32_t packing = 0;
    uint32_t flags = 0;
    uint32_t hasHandler = 0;
    bool read = reader.U32(kind) && reader.String(source) && reader.String(sourceName) && reader.String(entryPoint) &&
                reader.String(profile) && reader.U32(defineCount);
    // Stops at the first failed read, so a damaged count cannot keep the loop going past the end
    // of the message.
    for (uint32_t i = 0; read && i < defineCount; ++i) {
        Define define;
        read = reader.String(define.name) && reader.String(define.value);
        defines.push_back(std::move(define));
    }
    // The packing is range-checked here because the cast to the enum below accepts any number.
    read = read && reader.U32(packing) && reader.U32(flags) && reader.U32(hasHandler) && packing <= 2;
    if (!read)
        _exit(1);
    CompileOptions options;
    options.matrixPacking = static_cast<MatrixPacking>(packing);
    // Bits as Request packs them: 5 means warnings are errors and includes are searched next to
    // the file, without strict.
    options.warningsAreErrors = (flags & 1) != 0;
    options.strict = (flags & 2) != 0;
    options.searchIncludesNextToFile = (flags & 4) != 0;
    RemoteIncludes remote(fd);
    FileSearchIncludes search;
    // The caller's handler wins over the file search, and with neither, includes are refused. The
    // casts give the unrelated handler types a common one, which the conditional needs. The
    // recorder around the choice collects the records sent back below.
    RecordingIncludes includes(hasHandler                         ? static_cast<IncludeHandler&>(remote)
                               : options.searchIncludesNextToFile ? static_cast<IncludeHandler&>(search)
                                                                  : *RefusingIncludes());

    WireWriter reply;
    reply.U32(kResult);
    if (kind == kPreprocess) {
        const PreprocessResult result = PreprocessHere(source, sourceName, defines, &includes, options);
        reply.U32(result.succeeded ? 1 : 0);
        reply.String(Capped(result.messages));
        reply.String(result.succeeded ? result.text : std::string());
    } else {
        const CompileResult result = CompileHere(source, sourceName, entryPoint, profile, defines, &includes, options);
        reply.U32(result.succeeded ? 1 : 0);
        reply.String(Capped(result.messages));
        // A failed compile sends an empty byte block rather than none, so the fields after it stay
        // in the same place.
        const std::vector<uint8_t> bytes = result.succeeded ? Serialize(result.bytecode) : std::vector<uint8_t>();
        reply.Bytes(bytes.data(), bytes.size());
        reply.U32(static_cast<uint32_t>(includes.Records().size()));
        for (const IncludeRecord& record : includes.Records()) {
            reply.U32(record.system ? 1 : 0);
            reply.String(record.name);
            reply.String(record.includingFile);
            // The wire carries 32-bit numbers, so the hash goes as two, low half first:
            // 0x1122334455667788 is sent as 0x55667788, then 0x11223344.
            reply.U32(static_cast<uint32_t>(record.hash));
            reply.U32(static_cast<uint32_t>(record.hash >> 32));
        }
    }
    // Message hands out a reference, so without the move the whole reply would be copied.
    return std::move(reply.Message());
}

[[noreturn]] void RunServer(int fd)
{
    // The server ends when the calling process closes its end of the connection, at its exit or
    // death; not by a parent-death signal, which comes when the thread that started the server
    // ends, and a loading thread may start one that other threads go on using.
    //
    // A crash ends the server by its signal, without the crash reports a sanitizer would write.
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, SIG_DFL);
    // Makes a failed operator new end the process with a status of its own instead of throwing, so
    // the caller can tell lack of memory from a crash.
    std::set_new_handler([] { _exit(kOutOfMemoryExit); });
#ifndef VELMORA_HLSL_SANITIZED
    // Under a sanitizer the resident-memory watch of the calling process is the only memory cap.
    const rlimit addressSpace {kAddressSpaceBytes, kAddressSpaceBytes};
    // Sets the soft and hard limits together, so an unprivileged server cannot raise its cap
    // again.
    setrlimit(RLIMIT_AS, &addressSpace);
#endif
    std::vector<uint8_t> request;
    while (ReceiveFrameBlocking(fd, request)) {
        // Has to come before each compile: time used by earlier ones counts too, and a long-lived
        // server would otherwise run into an old limit.
        LimitProcessorTime();
        std::vector<uint8_t> reply = Serve(request, fd);
        if (!SendFrame(fd, reply))
            break;
    }
    // Leaves without running exit handlers or static destructors, which were set up for the
    // program and not for this child.
    _exit(0);
}

// One compile loads glslang's built-in declarations, which every server forked afterwards shares.
void WarmUp()
{
    // The result is dropped; what counts is the state the compile leaves in this process.
    CompileHere("float4 main() : SV_Position { return 0; }", "warm.hlsl", "main", "vs_5_0", {}, RefusingIncludes(),
                CompileOptions());
}

// The program's executable, started as the servers' starter, runs it before anything else of
// the program runs and never reaches main.
__attribute__((constructor(101))) void ServeBeforeMain()
{
    // Returns at once in an ordinary start of the program. At priority 101, this program's
    // ordinary global constructors have not run yet, so code reached from here must not rely on
    // them.
    ServeIfStartedAsServer();
}

// --- The connection, in the calling process ---

size_t ResidentBytes(pid_t pid)
{
    // The first field is the total size and is read only to get past it; the second is the
    // resident part, in pages. 25600 pages of 4096 bytes are 100 MiB. If the process is gone the
    // result is 0, and the socket then shows the end.
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    size_t pages = 0;
    size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// One slot for a server process, which starts at the first exchange and is kept for later ones.
// mPid and mFd are both -1 while none runs. It has no lock of its own: the pool hands it to one
// thread at a time.
class Server {
public:
    explicit Server(ServerStarter& starter) : mStarter(starter) {}
    ~Server() { Stop(); }

    // The reply to request, serving include requests with includes; false with why.
    bool Exchange(std::vector<uint8_t>& request, IncludeHandler* includes, std::vector<uint8_t>& reply,
                  std::string& why)
    {
        if (mPid < 0 && !Start(why))
            return false;
        // One deadline for the whole exchange, taken after any start. Time the caller's handler
        // spends on includes counts against it.
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kCompileSeconds);
        if (!SendFrame(mFd, request))
            return Fail(why, "stopped before it read the compile");
        for (;;) {
            // A failed receive has already ended the server and filled in why, so nothing is left
            // to clean up here.
            if (!ReceiveFrame(deadline, reply, why))
                return false;
            WireReader reader(reply);
            uint32_t kind = 0;
            if (!reader.U32(kind))
                return Fail(why, "sent a damaged reply");
            // The reply is left whole, with its kind still in front, so the callers read past that
            // number again.
            if (kind == kResult)
                return true;
            uint32_t system = 0;
            std::string name;
            std::string includingFile;
            if (kind != kIncludeRequest || !reader.U32(system) || !reader.String(name) || !reader.String(includingFile))
                return Fail(why, "sent a damaged reply");
            std::string content;
            // A missing handler, a refusal and an oversized file all look the same to the server:
            // not opened, with empty content.
            const bool opened = includes && includes->Open(system == 1, name, includingFile, content) &&
                                content.size() <= kMaxIncludedBytes;
            WireWriter answer;
            answer.U32(kIncludeReply);
            answer.U32(opened ? 1 : 0);
            answer.String(opened ? content : std::string());
            if (!SendFrame(mFd, answer.Message()))
                return Fail(why, "stopped while it read an include");
        }
    }

private:
    bool Start(std::string& why) { return mStarter.Start(mPid, mFd, why); }

    void Stop()
    {
        // Makes this harmless for a slot that never started or whose server has already been
        // ended.
        if (mPid < 0)
            return;
        close(mFd);
        mStarter.End(mPid, true);
        mPid = -1;
        mFd = -1;
    }

    // Ends the server and says why from how it ended: its own death tells more than what the
    // connection saw.
    bool Fail(std::string& why, const std::string& seen)
    {
        // Closed before the ending is collected: a server still waiting for a frame then reads the
        // end of the stream and leaves.
        close(mFd);
        const ServerEnding ending = mStarter.End(mPid, false);
        const int status = ending.status;
        // SIGXCPU is tested before signals in general, or a used-up time limit would read as a
        // crash. Exit status 71 becomes the 4 GiB message; other exits, such as status 1 from a
        // damaged message, fall back to what the connection saw.
        if (!ending.byItself)
            why = seen;
        else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
            why = "used more than " + std::to_string(kCompileSeconds) + " s of processor time";
        else if (WIFSIGNALED(status))
            why = "crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
        else if (WIFEXITED(status) && WEXITSTATUS(status) == kOutOfMemoryExit)
            why = "ran out of its " + std::to_string(kAddressSpaceBytes >> 30) + " GiB of address space";
        else
            why = seen;
        mPid = -1;
        mFd = -1;
        return false;
    }

    // For limits that this process itself finds exceeded. The cause is already known, so the way
    // the server ended is not consulted. Returns false so that callers can return it directly.
    bool Kill(std::string& why, const std::string& cause)
    {
        close(mFd);
        mStarter.End(mPid, true);
        mPid = -1;
        mFd = -1;
        why = cause;
        return false;
    }

    bool ReceiveFrame(Clock::time_point deadline, std::vector<uint8_t>& payload, std::string& why)
    {
        uint8_t header[4];
        if (!Receive(deadline, header, sizeof(header), why))
            return false;
        const uint32_t size = header[0] | header[1] << 8 | header[2] << 16 | static_cast<uint32_t>(header[3]) << 24;
        if (size > kMaxFrameBytes)
            return Kill(why, "sent a reply larger than " + std::to_string(kMaxFrameBytes >> 20) + " MiB");
        payload.resize(size);
        return Receive(deadline, payload.data(), size, why);
    }

    // Waits in short steps, so that a server past its memory cap is stopped while it grows.
    bool Receive(Clock::time_point deadline, uint8_t* data, size_t size, std::string& why)
    {
        while (size > 0) {
            // Both limits are checked on each pass, also while data is arriving, so a server that
            // sends slowly does not escape them.
            if (Clock::now() >= deadline)
                return Kill(why, "did not finish within " + std::to_string(kCompileSeconds) + " s");
            if (ResidentBytes(mPid) > kServerMemoryBytes)
                return Kill(why, "used more than " + std::to_string(kServerMemoryBytes >> 20) + " MiB of memory");
            pollfd ready {mFd, POLLIN, 0};
            // Waits 20 ms at most, which bounds how long growth can go unnoticed while the server
            // is silent.
            const int polled = poll(&ready, 1, 20);
            if (polled < 0 && errno != EINTR)
                return Fail(why, "ended without a result");
            // Covers a timeout and an interrupted wait alike: go back and check the limits again.
            if (polled <= 0)
                continue;
            const ssize_t got = recv(mFd, data, size, 0);
            if (got < 0 && errno == EINTR)
                continue;
            // poll also wakes when the server closes its end; recv then returns 0, and Fail looks
            // for the reason.
            if (got <= 0)
                return Fail(why, "ended without a result");
            data += got;
            size -= static_cast<size_t>(got);
        }
        return true;
    }

    // Owned by the pool and needed by the destructor, so it must outlive this object.
    ServerStarter& mStarter;
    pid_t mPid = -1;
    int mFd = -1;
};

// The servers of the program: compiles from several threads at once each get a server of
// their own, started when no running one is free, up to a bound; past it they wait for one.
class ServerPool {
public:
    // Hands out a slot, not a running process, so the lock is not held during a start. Servers are
    // never removed from the list, so its size counts busy and idle ones: with a bound of 2 and
    // both busy, a third thread waits for Release.
    Server& Acquire()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mFree.wait(lock, [this] { return !mIdle.empty() || mServers.size() < mBound; });
        if (mIdle.empty()) {
            // Held by pointer, so references already handed out stay valid when the vector grows.
            mServers.push_back(std::make_unique<Server>(mStarter));
            return *mServers.back();
        }
        // The one used last is the most likely to be running already.
        Server& server = *mIdle.back();
        mIdle.pop_back();
        return server;
    }

    void UseProgram(const std::string& program) { mStarter.UseProgram(program); }

    // Also takes back a server whose exchange failed, since its slot can start again.
    void Release(Server& server)
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mIdle.push_back(&server);
        }
        // One freed server serves one waiter. Notifying after the lock is released spares the
        // woken thread from blocking on it.
        mFree.notify_one();
    }

private:
    // VELMORA_HLSL_SERVERS, else one per hardware thread up to four: a program compiles from a
    // few loading threads at most, and each server holds a warm compiler.
    static size_t Bound()
    {
        if (const char* value = std::getenv(kServerCountVariable)) {
            char* end = nullptr;
            const unsigned long count = std::strtoul(value, &end, 10);
            // Refuses an empty value and trailing characters such as "4x". "-1" wraps round to a
            // huge number and fails the upper bound.
            if (*value != '\0' && *end == '\0' && count >= 1 && count <= kMaxServers)
                return count;
        }
        // hardware_concurrency may return 0 when it cannot tell, which becomes 1; 16 becomes 4.
        return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    }

    // Before the servers, which end through it.
    ServerStarter mStarter;
    // Guards mServers and mIdle.
    std::mutex mMutex;
    std::condition_variable mFree;
    std::vector<std::unique_ptr<Server>> mServers;
    // Points into mServers without owning, and is used as a stack.
    std::vector<Server*> mIdle;
    const size_t mBound = Bound();
};

ServerPool& Servers()
{
    // Built on first use, which the language makes safe between threads, and destroyed at exit,
    // where the servers are stopped.
    static ServerPool pool;
    return pool;
}

// Both kinds carry the same fields, so Serve can decode them before it looks at the kind.
std::vector<uint8_t> Request(Kind kind, const std::string& source, const std::string& sourceName,
                             const std::string& entryPoint, const std::string& profile,
                             const std::vector<Define>& defines, IncludeHandler* includes,
                             const CompileOptions& options)
{
    WireWriter request;
    request.U32(kind);
    request.String(source);
    request.String(sourceName);
    request.String(entryPoint);
    request.String(profile);
    request.U32(static_cast<uint32_t>(defines.size()));
    for (const Define& define : defines) {
        request.String(define.name);
        request.String(define.value);
    }
    request.U32(static_cast<uint32_t>(options.matrixPacking));
    request.U32((options.warningsAreErrors ? 1u : 0u) | (options.strict ? 2u : 0u) |
                (options.searchIncludesNextToFile ? 4u : 0u));
    // Only the fact that a handler exists crosses over; the handler stays here and is called by
    // Exchange.
    request.U32(includes ? 1 : 0);
    return std::move(request.Message());
}

// The reply of the server, or the message that says why there is none.
bool Run(std::vector<uint8_t> request, IncludeHandler* includes, const std::string& sourceName,
         std::vector<uint8_t>& reply, std::string& failure)
{
    Server& server = Servers().Acquire();
    std::string why;
    const bool exchanged = server.Exchange(request, includes, reply, why);
    // Given back before the outcome is looked at, so failures return it too. The reply is the
    // caller's own buffer, so decoding it holds up no other compile.
    Servers().Release(server);
    if (exchanged)
        return true;
    // The reasons are worded to follow "the HLSL compiler", as in "a.hlsl: error: the HLSL
    // compiler ran out of its 4 GiB of address space on this source".
    failure = sourceName + ": error: the HLSL compiler " + why + " on this source\n";
    return false;
}

} // namespace

void ServeIfStartedAsServer()
{
    const int fd = StarterConnection();
    if (fd >= 0)
        RunStarter(fd, WarmUp, RunServer);
}

void UseServerProgram(const std::string& path)
{
    Servers().UseProgram(path);
}

// Reports failures through the messages of the result. Records are appended to includesUsed, also
// for a compile that failed on its source; if the server itself fails, none are added.
CompileResult CompileInServer(const std::string& source, const std::string& sourceName, const std::string& entryPoint,
                              const std::string& profile, const std::vector<Define>& defines, IncludeHandler* includes,
                              const CompileOptions& options, std::vector<IncludeRecord>& includesUsed)
{
    CompileResult result;
    std::vector<uint8_t> reply;
    if (!Run(Request(kCompile, source, sourceName, entryPoint, profile, defines, includes, options), includes,
             sourceName, reply, result.messages))
        return result;
    WireReader reader(reply);
    uint32_t kind = 0;
    uint32_t succeeded = 0;
    std::vector<uint8_t> bytes;
    uint32_t includeCount = 0;
    // The order of the reads is the order on the wire. Deserialize is skipped for a failed
    // compile, whose byte block is empty.
    bool read = reader.U32(kind) && reader.U32(succeeded) && reader.String(result.messages) && reader.Bytes(bytes) &&
                (!succeeded || Deserialize(bytes.data(), bytes.size(), result.bytecode)) && reader.U32(includeCount);
    for (uint32_t i = 0; read && i < includeCount; ++i) {
        IncludeRecord record;
        uint32_t system = 0;
        uint32_t low = 0;
        uint32_t high = 0;
        read = reader.U32(system) && reader.String(record.name) && reader.String(record.includingFile) &&
               reader.U32(low) && reader.U32(high);
        record.system = system == 1;
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined.
        record.hash = low | static_cast<uint64_t>(high) << 32;
        includesUsed.push_back(std::move(record));
    }
    if (!read) {
        // Starts afresh so that no half-read messages or bytecode reach the caller.
        result = CompileResult();
        result.messages = sourceName + ": error: the HLSL compiler sent a damaged result\n";
        return result;
    }
    result.succeeded = succeeded == 1;
    return result;
}

PreprocessResult PreprocessInServer(const std::string& source, const std::string& sourceName,
                                    const std::vector<Define>& defines, IncludeHandler* includes,
                                    const CompileOptions& options)
{
    PreprocessResult result;
    std::vector<uint8_t> reply;
    // Entry point and profile go as empty strings to keep the shared layout; preprocessing does
    // not use them.
    if (!Run(Request(kPreprocess, source, sourceName, "", "", defines, includes, options), includes, sourceName, reply,
             result.messages))
        return result;
    WireReader reader(reply);
    uint32_t kind = 0;
    uint32_t succeeded = 0;
    if (!reader.U32(kind) || !reader.U32(succeeded) || !reader.String(result.messages) || !reader.String(result.text)) {
        result.messages = sourceName + ": error: the HLSL compiler sent a damaged result\n";
        return result;
    }
    result.succeeded = succeeded == 1;
    return result;
}

} // namespace hlsl

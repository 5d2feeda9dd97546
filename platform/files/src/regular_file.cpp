#include "regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#ifdef _WIN32
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace files {
namespace {

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

#ifdef _WIN32

// The C runtime opens every path without waiting; what the handle turned out to be is told by
// its status, as on POSIX.
OpenedFile Open(const std::string& path, const std::string& shownPath)
{
    OpenedFile opened;
    opened.file.reset(std::fopen(path.c_str(), "rb"));
    if (!opened.file) {
        opened.failure = Failure::CannotOpen;
        opened.message = "cannot open " + Quoted(shownPath) + ": " + std::strerror(errno);
        return opened;
    }
    struct _stat64 status = {};
    if (_fstat64(_fileno(opened.file.get()), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        const bool folder = (status.st_mode & _S_IFMT) == _S_IFDIR;
        opened.file.reset();
        opened.failure = Failure::NotRegularFile;
        opened.message = Quoted(shownPath) + (folder ? " is a folder" : " is a device") + ", not a regular file";
        return opened;
    }
    opened.size = static_cast<uint64_t>(status.st_size);
    return opened;
}

#else

const char* KindOf(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a FIFO";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFSOCK: return "a socket";
    default: return "not a regular file";
    }
}

// O_NONBLOCK keeps the open of a FIFO with no writer from waiting for one; the status of the
// open descriptor (not of the path, which may change in between) decides what it is.
OpenedFile Open(const std::string& path, const std::string& shownPath)
{
    OpenedFile opened;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        opened.failure = Failure::CannotOpen;
        opened.message = "cannot open " + Quoted(shownPath) + ": " + std::strerror(errno);
        return opened;
    }
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        opened.failure = Failure::NotRegularFile;
        opened.message = Quoted(shownPath) + " is " + KindOf(status.st_mode) + ", not a regular file";
        return opened;
    }
    // Reads of a regular file never wait anyway; the flag goes so that nothing can misread it.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    opened.file.reset(::fdopen(descriptor, "rb"));
    if (!opened.file) {
        ::close(descriptor);
        opened.failure = Failure::CannotOpen;
        opened.message = "cannot open " + Quoted(shownPath) + ": " + std::strerror(errno);
        return opened;
    }
    opened.size = static_cast<uint64_t>(status.st_size);
    return opened;
}

#endif

} // namespace

std::string DescribeSize(uint64_t bytes)
{
    char text[64];
    if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof(text), "%llu bytes", static_cast<unsigned long long>(bytes));
    else if (bytes < (uint64_t {1} << 30))
        std::snprintf(text, sizeof(text), "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
    else
        std::snprintf(text, sizeof(text), "%.1f GiB", static_cast<double>(bytes) / (1 << 30));
    return text;
}

std::string SystemPath(const std::string& windowsPath)
{
    std::string path = windowsPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

OpenedFile OpenRegularFile(const std::string& windowsPath, uint64_t maxBytes)
{
    try {
        OpenedFile opened = Open(SystemPath(windowsPath), windowsPath);
        if (opened.file && opened.size > maxBytes) {
            opened.file.reset();
            opened.failure = Failure::TooLarge;
            opened.message = Quoted(windowsPath) + " is " + DescribeSize(opened.size) + ", more than the " +
                             DescribeSize(maxBytes) + " this reader takes";
        }
        return opened;
    } catch (const std::bad_alloc&) {
        OpenedFile failed;
        failed.failure = Failure::OutOfMemory;
        failed.message = "out of memory";
        return failed;
    }
}

FileContents ReadWholeFile(const std::string& path, uint64_t maxBytes)
{
    FileContents contents;
    OpenedFile opened = OpenRegularFile(path, maxBytes);
    if (!opened.file) {
        contents.failure = opened.failure;
        contents.message = std::move(opened.message);
        return contents;
    }
    try {
        contents.bytes.resize(static_cast<size_t>(opened.size));
    } catch (const std::bad_alloc&) {
        contents.failure = Failure::OutOfMemory;
        contents.message = "no memory for the " + DescribeSize(opened.size) + " of '" + path + "'";
        return contents;
    }
    // A file that shrank since it was opened ends where its data ends.
    const size_t got = std::fread(contents.bytes.data(), 1, contents.bytes.size(), opened.file.get());
    if (std::ferror(opened.file.get())) {
        contents.bytes.clear();
        contents.failure = Failure::ReadError;
        contents.message = "cannot read '" + path + "': " + std::strerror(errno);
        return contents;
    }
    contents.bytes.resize(got);
    return contents;
}

} // namespace files

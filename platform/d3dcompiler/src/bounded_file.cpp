#include "bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace d3dcompiler {
namespace {

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

FileRead Problem(FileReadStatus status, std::string problem)
{
    FileRead read;
    read.status = status;
    read.problem = std::move(problem);
    return read;
}

} // namespace

FileRead ReadBoundedFile(const std::string& path, size_t maxBytes)
{
    const Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        return Problem(errno == ENOENT || errno == ENOTDIR ? FileReadStatus::Missing : FileReadStatus::Failed,
                       std::string("cannot be opened (") + std::strerror(errno) + ")");
    struct stat info {};
    if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return Problem(FileReadStatus::NotRegularFile, "is not a regular file");
    if (static_cast<uint64_t>(info.st_size) > maxBytes)
        return Problem(FileReadStatus::TooLarge, "is larger than " + std::to_string(maxBytes >> 20) + " MiB");
    FileRead read;
    read.bytes.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < read.bytes.size()) {
        const ssize_t n = ::read(file.fd, read.bytes.data() + got, read.bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Problem(FileReadStatus::Failed, std::string("cannot be read (") + std::strerror(errno) + ")");
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    // A file that shrank while it was read ends where it ended.
    read.bytes.resize(got);
    read.status = FileReadStatus::Read;
    return read;
}

} // namespace d3dcompiler

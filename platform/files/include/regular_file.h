// Reading files whose contents nobody vouches for: a model, a material library, a texture, a
// shader source. Every reader opens through here, so that none waits on a FIFO, reads a device
// such as /dev/zero without end, or takes in a file larger than it can hold.
//
// Paths are Windows paths: a backslash separates folders, as a slash does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace files {

enum class Failure {
    None,
    CannotOpen, // no such file, no permission
    NotRegularFile, // a folder, FIFO, device or socket
    TooLarge, // larger than the reader's limit
    ReadError, // the file opened but could not be read
    OutOfMemory, // the bytes did not fit in memory
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// An open regular file, positioned at its start, and its size when it was opened. On failure
// file is null and message says why in one line that names the path, such as
// "'/dev/zero' is a character device, not a regular file".
struct OpenedFile {
    FilePtr file;
    uint64_t size = 0;
    Failure failure = Failure::None;
    std::string message;
};

// Opens path for binary reading without waiting on it, refusing anything that is not a regular
// file and any file of more than maxBytes.
OpenedFile OpenRegularFile(const std::string& path, uint64_t maxBytes);

// The whole of a regular file of at most maxBytes, with failure and message as above; a file
// that grows while it is read is cut at its size when it was opened.
struct FileContents {
    std::vector<uint8_t> bytes;
    Failure failure = Failure::None;
    std::string message;
};
FileContents ReadWholeFile(const std::string& path, uint64_t maxBytes);

// The path as this system's file calls take it: the same path with every backslash a slash.
std::string SystemPath(const std::string& windowsPath);

// A byte count for messages: "512 bytes", "3.5 MiB", "2.0 GiB".
std::string DescribeSize(uint64_t bytes);

} // namespace files

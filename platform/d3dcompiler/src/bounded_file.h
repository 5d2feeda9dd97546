// Whole files read for the compiler: regular files only (a device or a pipe is refused before
// any byte is read), opened without blocking, up to a size cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d3dcompiler {

enum class FileReadStatus { Read, Missing, NotRegularFile, TooLarge, Failed };

struct FileRead {
    FileReadStatus status = FileReadStatus::Failed;
    std::vector<uint8_t> bytes;
    std::string problem;  // for a message: "is not a regular file", "is larger than 8 MiB", ...
};

FileRead ReadBoundedFile(const std::string& path, size_t maxBytes);

} // namespace d3dcompiler

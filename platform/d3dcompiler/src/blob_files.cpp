// Blobs read from and written to files. A write goes to a temporary file in the same folder
// that is renamed over the target, so a reader never sees half a file.
#include <d3dcompiler.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "blob.h"
#include "regular_file.h"
#include "wide_path.h"

namespace {

// Compiled shaders are far smaller; the cap keeps a wrong path from filling memory.
constexpr size_t kMaxBlobFileBytes = 256u << 20;

constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002); // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
constexpr HRESULT kFileExists = static_cast<HRESULT>(0x80070050); // HRESULT_FROM_WIN32(ERROR_FILE_EXISTS)

void Report(const char* function, const std::string& text)
{
    OutputDebugStringA((std::string(function) + ": " + text + "\n").c_str());
}

std::string PortablePath(LPCWSTR name)
{
    std::string path = d3dcompiler::Utf8FromWide(name);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

bool WriteAll(int fd, const BYTE* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

HRESULT WINAPI D3DReadFileToBlob(LPCWSTR pFileName, ID3DBlob** ppContents)
{
    constexpr const char* kFunction = "D3DReadFileToBlob";
    if (!ppContents || !pFileName) {
        Report(kFunction, !ppContents ? "ppContents is required" : "pFileName is required");
        return E_INVALIDARG;
    }
    *ppContents = nullptr;
    try {
        const std::string path = PortablePath(pFileName);
        files::FileContents file = files::ReadWholeFile(path, kMaxBlobFileBytes);
        if (file.failure != files::Failure::None) {
            Report(kFunction, file.message);
            if (file.failure == files::Failure::OutOfMemory)
                return E_OUTOFMEMORY;
            return file.failure == files::Failure::CannotOpen ? kFileNotFound : E_FAIL;
        }
        *ppContents = d3dcompiler::CreateBlob(std::move(file.bytes));
    } catch (const std::bad_alloc&) {
        *ppContents = nullptr;
    }
    return *ppContents ? S_OK : E_OUTOFMEMORY;
}

HRESULT WINAPI D3DWriteBlobToFile(ID3DBlob* pBlob, LPCWSTR pFileName, BOOL bOverwrite)
{
    constexpr const char* kFunction = "D3DWriteBlobToFile";
    if (!pBlob || !pFileName) {
        Report(kFunction, !pBlob ? "pBlob is required" : "pFileName is required");
        return E_INVALIDARG;
    }
    try {
        const std::string path = PortablePath(pFileName);
        struct stat info {};
        if (!bOverwrite && lstat(path.c_str(), &info) == 0) {
            Report(kFunction, path + " exists and bOverwrite is FALSE");
            return kFileExists;
        }
        std::string temporary = path + ".XXXXXX";
        const int fd = mkstemp(temporary.data());
        if (fd < 0) {
            Report(kFunction, path + " cannot be written (" + std::strerror(errno) + ")");
            return E_FAIL;
        }
        const bool written = WriteAll(fd, static_cast<const BYTE*>(pBlob->GetBufferPointer()),
                                      pBlob->GetBufferSize()) &&
                             fchmod(fd, 0644) == 0;
        const bool closed = close(fd) == 0;
        if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
            Report(kFunction, path + " cannot be written (" + std::strerror(errno) + ")");
            unlink(temporary.c_str());
            return E_FAIL;
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

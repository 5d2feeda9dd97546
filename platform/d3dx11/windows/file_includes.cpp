#include "file_includes.h"

#include <windows.h>

#include <regular_file.h>

namespace d3dx11 {
namespace {

// The path up to and including its last separator; empty for a bare file name.
std::string FolderOf(const std::string& path)
{
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

bool IsAbsolute(const std::string& path)
{
    return (!path.empty() && (path[0] == '\\' || path[0] == '/')) || (path.size() > 1 && path[1] == ':');
}

// Shader sources are text of a few hundred kilobytes at most.
constexpr uint64_t kMaxIncludeBytes = uint64_t {16} << 20;

} // namespace

FileIncludes::FileIncludes(const std::string& sourcePath) : mSourceFolder(FolderOf(sourcePath))
{
}

HRESULT STDMETHODCALLTYPE FileIncludes::Open(D3D_INCLUDE_TYPE /*IncludeType*/, LPCSTR pFileName, LPCVOID pParentData,
                                             LPCVOID* ppData, UINT* pBytes)
{
    if (!pFileName || !ppData || !pBytes)
        return E_INVALIDARG;
    const auto parent = mOpenFiles.find(pParentData);
    const std::string& folder = parent != mOpenFiles.end() ? parent->second->folder : mSourceFolder;
    const std::string path = IsAbsolute(pFileName) ? std::string(pFileName) : folder + pFileName;
    files::FileContents contents = files::ReadWholeFile(path, kMaxIncludeBytes);
    if (contents.failure == files::Failure::OutOfMemory)
        return E_OUTOFMEMORY;
    if (contents.failure != files::Failure::None)
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    auto file = std::make_unique<OpenFile>(OpenFile {FolderOf(path), std::move(contents.bytes)});
    // A pointer that stays unique while the file is open, even for an empty file.
    file->bytes.push_back(0);
    *ppData = file->bytes.data();
    *pBytes = static_cast<UINT>(file->bytes.size() - 1);
    mOpenFiles.emplace(*ppData, std::move(file));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FileIncludes::Close(LPCVOID pData)
{
    mOpenFiles.erase(pData);
    return S_OK;
}

} // namespace d3dx11

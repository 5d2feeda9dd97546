// The include handler D3DX11 uses when its caller gives none: each #include is opened next to
// the file that includes it, and those of the source itself next to the source file.
#pragma once

#include <d3dcommon.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace d3dx11 {

// ID3DInclude is a COM-style interface without a virtual destructor: the compiler only calls
// Open and Close, and the handler is never deleted through it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class FileIncludes final : public ID3DInclude {
public:
    // sourcePath: the compiled file's path (its folder holds the source's own includes).
    explicit FileIncludes(const std::string& sourcePath);

    HRESULT STDMETHODCALLTYPE Open(D3D_INCLUDE_TYPE IncludeType, LPCSTR pFileName, LPCVOID pParentData, LPCVOID* ppData,
                                   UINT* pBytes) override;
    HRESULT STDMETHODCALLTYPE Close(LPCVOID pData) override;

private:
    struct OpenFile {
        std::string folder;
        std::vector<uint8_t> bytes;
    };

    std::string mSourceFolder;
    std::map<const void*, std::unique_ptr<OpenFile>> mOpenFiles;
};
#pragma GCC diagnostic pop

} // namespace d3dx11

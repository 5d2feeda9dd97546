#include "blob.h"

#include <d3dcompiler.h>
#include <com_object.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace d3dcompiler {
namespace {

class Blob final : public com::ComObject<ID3D10Blob> {
public:
    explicit Blob(std::vector<BYTE> bytes) : mBytes(std::move(bytes)) {}

    LPVOID STDMETHODCALLTYPE GetBufferPointer() override { return mBytes.data(); }
    SIZE_T STDMETHODCALLTYPE GetBufferSize() override { return mBytes.size(); }

private:
    std::vector<BYTE> mBytes;
};

} // namespace

ID3D10Blob* CreateBlob(const void* data, SIZE_T size)
{
    try {
        const BYTE* bytes = static_cast<const BYTE*>(data);
        return new Blob(std::vector<BYTE>(bytes, bytes + size));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

ID3D10Blob* CreateBlob(std::vector<BYTE> bytes)
{
    try {
        return new Blob(std::move(bytes));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

ID3D10Blob* CreateTextBlob(const std::string& text)
{
    return CreateBlob(text.c_str(), text.size() + 1);
}

} // namespace d3dcompiler

HRESULT WINAPI D3DCreateBlob(SIZE_T Size, ID3DBlob** ppBlob)
{
    if (!ppBlob) {
        OutputDebugStringA("D3DCreateBlob: ppBlob is required\n");
        return E_INVALIDARG;
    }
    try {
        *ppBlob = d3dcompiler::CreateBlob(std::vector<BYTE>(Size));
    } catch (const std::bad_alloc&) {
        *ppBlob = nullptr;
    } catch (const std::length_error&) {
        *ppBlob = nullptr;
    }
    return *ppBlob ? S_OK : E_OUTOFMEMORY;
}

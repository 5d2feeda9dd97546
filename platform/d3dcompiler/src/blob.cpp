#include "blob.h"

#include <d3dcompiler.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace d3dcompiler {
namespace {

class Blob final : public ID3D10Blob {
public:
    explicit Blob(std::vector<BYTE> bytes) : mBytes(std::move(bytes)) {}
    virtual ~Blob() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override
    {
        if (!ppvObject)
            return E_POINTER;
        if (riid == __uuidof(ID3D10Blob) || riid == __uuidof(IUnknown)) {
            *ppvObject = static_cast<ID3D10Blob*>(this);
            AddRef();
            return S_OK;
        }
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++mRefCount; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --mRefCount;
        if (left == 0)
            delete this;
        return left;
    }
    LPVOID STDMETHODCALLTYPE GetBufferPointer() override { return mBytes.data(); }
    SIZE_T STDMETHODCALLTYPE GetBufferSize() override { return mBytes.size(); }

private:
    std::atomic<ULONG> mRefCount{1};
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

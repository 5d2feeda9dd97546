#include "blob.h"

#include <atomic>
#include <new>
#include <vector>

namespace d3dx11 {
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

} // namespace d3dx11

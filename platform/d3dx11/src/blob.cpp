#include "blob.h"

#include <com_object.h>

#include <new>
#include <vector>

namespace d3dx11 {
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

} // namespace d3dx11

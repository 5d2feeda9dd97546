// D3DX11CreateAsyncFileLoader and D3DX11CreateAsyncMemoryLoader: a file read whole on the pump's
// I/O thread (with the loader's size limit), or a copy of the caller's bytes, which may then be
// freed at once.
#include <d3dx11.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "async_work.h"
#include "call_support.h"
#include "image.h"
#include "texture_creation.h"

namespace {

class FileLoader final : public ID3DX11DataLoader {
public:
    FileLoader(const char* function, std::string path, uint64_t maxBytes)
        : mFunction(function), mPath(std::move(path)), mMaxBytes(maxBytes)
    {
    }

    HRESULT STDMETHODCALLTYPE Load() override
    {
        try {
            return d3dx11::ReadSourceFile(mFunction, mPath, mMaxBytes, mBytes);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT STDMETHODCALLTYPE Decompress(void** ppData, SIZE_T* pcBytes) override
    {
        if (!ppData || !pcBytes)
            return E_INVALIDARG;
        *ppData = mBytes.data();
        *pcBytes = mBytes.size();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Destroy() override
    {
        delete this;
        return S_OK;
    }

private:
    ~FileLoader() = default;

    const char* mFunction;
    std::string mPath;
    uint64_t mMaxBytes;
    std::vector<uint8_t> mBytes;
};

class MemoryLoader final : public ID3DX11DataLoader {
public:
    MemoryLoader(const void* data, size_t size)
        : mBytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)
    {
    }

    HRESULT STDMETHODCALLTYPE Load() override { return S_OK; }

    HRESULT STDMETHODCALLTYPE Decompress(void** ppData, SIZE_T* pcBytes) override
    {
        if (!ppData || !pcBytes)
            return E_INVALIDARG;
        *ppData = mBytes.data();
        *pcBytes = mBytes.size();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Destroy() override
    {
        delete this;
        return S_OK;
    }

private:
    ~MemoryLoader() = default;

    std::vector<uint8_t> mBytes;
};

} // namespace

namespace d3dx11 {

ID3DX11DataLoader* NewFileLoader(const char* function, const std::string& path, uint64_t maxBytes)
{
    return new FileLoader(function, path, maxBytes);
}

ID3DX11DataLoader* NewMemoryLoader(const void* data, size_t size)
{
    return new MemoryLoader(data, size);
}

HRESULT QueueWorkItem(ID3DX11ThreadPump* pump, ID3DX11DataLoader* loader, ID3DX11DataProcessor* processor,
                      HRESULT* pHResult, void** ppDeviceObject)
{
    HRESULT hr = loader && processor ? pump->AddWorkItem(loader, processor, pHResult, ppDeviceObject) : E_OUTOFMEMORY;
    if (SUCCEEDED(hr))
        return hr;
    if (loader)
        loader->Destroy();
    if (processor)
        processor->Destroy();
    return hr;
}

} // namespace d3dx11

HRESULT WINAPI D3DX11CreateAsyncFileLoaderA(LPCSTR pFileName, ID3DX11DataLoader** ppDataLoader)
{
    if (!pFileName || !ppDataLoader) {
        d3dx11::ReportCall("D3DX11CreateAsyncFileLoaderA", "pFileName and ppDataLoader are required");
        return E_INVALIDARG;
    }
    try {
        *ppDataLoader = d3dx11::NewFileLoader("ID3DX11DataLoader::Load", pFileName, d3dx11::kMaxImageFileBytes);
        return S_OK;
    } catch (const std::bad_alloc&) {
        *ppDataLoader = nullptr;
        return E_OUTOFMEMORY;
    }
}

HRESULT WINAPI D3DX11CreateAsyncFileLoaderW(LPCWSTR pFileName, ID3DX11DataLoader** ppDataLoader)
{
    if (!pFileName || !ppDataLoader) {
        d3dx11::ReportCall("D3DX11CreateAsyncFileLoaderW", "pFileName and ppDataLoader are required");
        return E_INVALIDARG;
    }
    try {
        *ppDataLoader = d3dx11::NewFileLoader("ID3DX11DataLoader::Load", d3dx11::Utf8Path(pFileName),
                                              d3dx11::kMaxImageFileBytes);
        return S_OK;
    } catch (const std::bad_alloc&) {
        *ppDataLoader = nullptr;
        return E_OUTOFMEMORY;
    }
}

HRESULT WINAPI D3DX11CreateAsyncMemoryLoader(LPCVOID pData, SIZE_T cbData, ID3DX11DataLoader** ppDataLoader)
{
    if (!pData || !ppDataLoader) {
        d3dx11::ReportCall("D3DX11CreateAsyncMemoryLoader", "pData and ppDataLoader are required");
        return E_INVALIDARG;
    }
    try {
        *ppDataLoader = d3dx11::NewMemoryLoader(pData, cbData);
        return S_OK;
    } catch (const std::bad_alloc&) {
        *ppDataLoader = nullptr;
        return E_OUTOFMEMORY;
    }
}

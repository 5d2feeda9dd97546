// What the D3DX11 entry points share: the thread pump, which runs loads and compiles in the
// background. A call given a pump queues a work item and returns at once; the item's file is read
// on one of the pump's I/O threads, decoded or compiled on one of its processing threads, and its
// texture, view or blob made, with *pHResult written, when the program calls
// ProcessDeviceWorkItems (or WaitForAllItems) on its own thread.
#pragma once

#if defined(_WIN32) && defined(__GNUC__)
// On Windows this header stands where the SDK's would, over the system's IUnknown, whose
// destructor is not virtual; it is read as a system header, as the SDK's would be.
#pragma GCC system_header
#endif

#include <d3d11.h>

// Reads an item's bytes (Load on an I/O thread) and hands them over (Decompress); Destroy ends
// it once its bytes have been processed.
struct ID3DX11DataLoader {
    virtual HRESULT STDMETHODCALLTYPE Load() = 0;
    virtual HRESULT STDMETHODCALLTYPE Decompress(void** ppData, SIZE_T* pcBytes) = 0;
    virtual HRESULT STDMETHODCALLTYPE Destroy() = 0;

protected:
    ~ID3DX11DataLoader() = default;
};

// Turns an item's bytes into what the program asked for (Process on a processing thread), makes
// the device object from it (CreateDeviceObject on the thread that processes device work items),
// and ends with Destroy.
struct ID3DX11DataProcessor {
    virtual HRESULT STDMETHODCALLTYPE Process(void* pData, SIZE_T cBytes) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateDeviceObject(void** ppDataObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE Destroy() = 0;

protected:
    ~ID3DX11DataProcessor() = default;
};

#ifdef VELMORA_DECLARE_IID
VELMORA_DECLARE_IID(ID3DX11ThreadPump, 0xc93fecfa, 0x6967, 0x478a, 0xab, 0xbc, 0x40, 0x2d, 0x90, 0x62, 0x1f, 0xcb)
#else
struct ID3DX11ThreadPump;
__CRT_UUID_DECL(ID3DX11ThreadPump, 0xc93fecfa, 0x6967, 0x478a, 0xab, 0xbc, 0x40, 0x2d, 0x90, 0x62, 0x1f, 0xcb)
#endif

struct ID3DX11ThreadPump : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE AddWorkItem(ID3DX11DataLoader* pDataLoader, ID3DX11DataProcessor* pDataProcessor,
                                                  HRESULT* pHResult, void** ppDeviceObject) = 0;
    virtual UINT STDMETHODCALLTYPE GetWorkItemCount() = 0;
    virtual HRESULT STDMETHODCALLTYPE WaitForAllItems() = 0;
    virtual HRESULT STDMETHODCALLTYPE ProcessDeviceWorkItems(UINT iWorkItemCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE PurgeAllItems() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetQueueStatus(UINT* pIoQueue, UINT* pProcessQueue, UINT* pDeviceQueue) = 0;

protected:
    ~ID3DX11ThreadPump() = default;
};

// A pump with cIoThreads threads reading files and cProcThreads decoding and compiling; 0 lets
// the pump choose.
HRESULT WINAPI D3DX11CreateThreadPump(UINT cIoThreads, UINT cProcThreads, ID3DX11ThreadPump** ppThreadPump);

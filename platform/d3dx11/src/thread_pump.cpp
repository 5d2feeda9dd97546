// D3DX11CreateThreadPump: work items pass through three queues. I/O threads run each loader's
// Load and Decompress, processing threads the processor's Process (the loader is destroyed once
// its bytes are processed), and the program's thread, in ProcessDeviceWorkItems, the processor's
// CreateDeviceObject, writing *pHResult last. An item that fails on a background stage waits in
// the device queue too, so that every result reaches the program on its own thread.
//
// Memory stays bounded: an I/O thread loads no further item while kMaxLoaded loaded items wait
// for processing, and a processing thread takes none while kMaxReady items wait for the device.
#include <d3dx11.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "call_support.h"
#include "com_object.h"

namespace {

constexpr UINT kMaxThreadsPerStage = 32;
constexpr size_t kMaxLoaded = 8;
constexpr size_t kMaxReady = 16;

struct WorkItem {
    ID3DX11DataLoader* loader = nullptr;
    ID3DX11DataProcessor* processor = nullptr;
    HRESULT* result = nullptr;
    void** deviceObject = nullptr;
    void* data = nullptr;
    SIZE_T bytes = 0;
    HRESULT hr = S_OK;
};

// A stage's call; an exception escaping a program's loader or processor ends the item with
// E_FAIL (E_OUTOFMEMORY for want of memory) rather than the pump's thread.
template <typename Call>
HRESULT Guarded(Call call)
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// Ends an item that never reaches its device stage.
void Abandon(WorkItem& item)
{
    if (item.loader)
        item.loader->Destroy();
    item.processor->Destroy();
    if (item.result)
        *item.result = E_ABORT;
}

class ThreadPump final : public com::ComObject<ID3DX11ThreadPump> {
public:
    static HRESULT Create(UINT ioThreads, UINT processThreads, ID3DX11ThreadPump** pump)
    {
        ThreadPump* created = nullptr;
        try {
            created = new ThreadPump;
            for (UINT i = 0; i < ioThreads; ++i)
                created->mThreads.emplace_back([created] { created->RunIo(); });
            for (UINT i = 0; i < processThreads; ++i)
                created->mThreads.emplace_back([created] { created->RunProcessing(); });
        } catch (const std::bad_alloc&) {
            if (created)
                created->Release();
            return E_OUTOFMEMORY;
        } catch (const std::system_error&) {
            created->Release();
            d3dx11::ReportCall("D3DX11CreateThreadPump", "the system refused to start another thread");
            return E_OUTOFMEMORY;
        }
        *pump = created;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE AddWorkItem(ID3DX11DataLoader* pDataLoader, ID3DX11DataProcessor* pDataProcessor,
                                          HRESULT* pHResult, void** ppDeviceObject) override
    {
        if (!pDataLoader || !pDataProcessor) {
            d3dx11::ReportCall("ID3DX11ThreadPump::AddWorkItem", "pDataLoader and pDataProcessor are required");
            return E_INVALIDARG;
        }
        WorkItem item;
        item.loader = pDataLoader;
        item.processor = pDataProcessor;
        item.result = pHResult;
        item.deviceObject = ppDeviceObject;
        if (pHResult)
            *pHResult = E_PENDING;
        try {
            const std::lock_guard lock(mMutex);
            mIo.push_back(item);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        mChanged.notify_all();
        return S_OK;
    }

    UINT STDMETHODCALLTYPE GetWorkItemCount() override
    {
        const std::lock_guard lock(mMutex);
        return static_cast<UINT>(mIo.size() + mProcess.size() + mDevice.size() + mBusy);
    }

    // Every item through every stage, the device stage on this thread.
    HRESULT STDMETHODCALLTYPE WaitForAllItems() override
    {
        for (;;) {
            {
                std::unique_lock lock(mMutex);
                mChanged.wait(lock, [this] { return !mDevice.empty() || Idle(); });
                if (mDevice.empty())
                    return S_OK;
            }
            ProcessDeviceWorkItems(UINT_MAX);
        }
    }

    HRESULT STDMETHODCALLTYPE ProcessDeviceWorkItems(UINT iWorkItemCount) override
    {
        for (UINT done = 0; done < iWorkItemCount; ++done) {
            WorkItem item;
            {
                const std::lock_guard lock(mMutex);
                if (mDevice.empty())
                    break;
                item = mDevice.front();
                mDevice.pop_front();
                ++mBusy;
            }
            HRESULT hr = item.hr;
            if (SUCCEEDED(hr))
                hr = Guarded([&] { return item.processor->CreateDeviceObject(item.deviceObject); });
            item.processor->Destroy();
            if (item.result)
                *item.result = hr;
            {
                const std::lock_guard lock(mMutex);
                --mBusy;
            }
            mChanged.notify_all();
        }
        return S_OK;
    }

    // Items being loaded or processed finish their stage first; then every item is ended with
    // E_ABORT in its *pHResult.
    HRESULT STDMETHODCALLTYPE PurgeAllItems() override
    {
        std::vector<WorkItem> dropped;
        {
            std::unique_lock lock(mMutex);
            for (;;) {
                try {
                    dropped.insert(dropped.end(), mIo.begin(), mIo.end());
                    dropped.insert(dropped.end(), mProcess.begin(), mProcess.end());
                    dropped.insert(dropped.end(), mDevice.begin(), mDevice.end());
                } catch (const std::bad_alloc&) {
                    return E_OUTOFMEMORY;
                }
                mIo.clear();
                mProcess.clear();
                mDevice.clear();
                if (mBackgroundBusy == 0)
                    break;
                mChanged.wait(lock, [this] { return mBackgroundBusy == 0; });
            }
        }
        mChanged.notify_all();
        for (WorkItem& item : dropped)
            Abandon(item);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetQueueStatus(UINT* pIoQueue, UINT* pProcessQueue, UINT* pDeviceQueue) override
    {
        const std::lock_guard lock(mMutex);
        if (pIoQueue)
            *pIoQueue = static_cast<UINT>(mIo.size() + mLoading);
        if (pProcessQueue)
            *pProcessQueue = static_cast<UINT>(mProcess.size() + mProcessing);
        if (pDeviceQueue)
            *pDeviceQueue = static_cast<UINT>(mDevice.size());
        return S_OK;
    }

private:
    ThreadPump() = default;

    ~ThreadPump() override
    {
        PurgeAllItems();
        {
            const std::lock_guard lock(mMutex);
            mStopping = true;
        }
        mChanged.notify_all();
        for (std::thread& thread : mThreads)
            thread.join();
    }

    bool Idle() const { return mIo.empty() && mProcess.empty() && mDevice.empty() && mBusy == 0; }

    // mBusy counts items taken off a queue and not yet put on the next or ended.
    void RunIo()
    {
        std::unique_lock lock(mMutex);
        for (;;) {
            mChanged.wait(lock, [this] { return mStopping || (!mIo.empty() && mProcess.size() < kMaxLoaded); });
            if (mStopping)
                return;
            WorkItem item = mIo.front();
            mIo.pop_front();
            ++mBusy, ++mBackgroundBusy, ++mLoading;
            lock.unlock();
            item.hr = Guarded([&] { return item.loader->Load(); });
            if (SUCCEEDED(item.hr))
                item.hr = Guarded([&] { return item.loader->Decompress(&item.data, &item.bytes); });
            if (FAILED(item.hr)) {
                item.loader->Destroy();
                item.loader = nullptr;
            }
            lock.lock();
            --mLoading;
            Hand(item, item.loader ? mProcess : mDevice);
        }
    }

    void RunProcessing()
    {
        std::unique_lock lock(mMutex);
        for (;;) {
            mChanged.wait(lock, [this] { return mStopping || (!mProcess.empty() && mDevice.size() < kMaxReady); });
            if (mStopping)
                return;
            WorkItem item = mProcess.front();
            mProcess.pop_front();
            ++mBusy, ++mBackgroundBusy, ++mProcessing;
            lock.unlock();
            item.hr = Guarded([&] { return item.processor->Process(item.data, item.bytes); });
            item.loader->Destroy();
            item.loader = nullptr;
            lock.lock();
            --mProcessing;
            Hand(item, mDevice);
        }
    }

    // Puts a finished stage's item on the next queue (the lock held); an item that cannot be
    // queued ends there.
    void Hand(WorkItem& item, std::deque<WorkItem>& next)
    {
        try {
            next.push_back(item);
        } catch (const std::bad_alloc&) {
            Abandon(item);
        }
        --mBusy, --mBackgroundBusy;
        mChanged.notify_all();
    }

    std::mutex mMutex;
    std::condition_variable mChanged; // any queue or count changed
    std::deque<WorkItem> mIo;
    std::deque<WorkItem> mProcess;
    std::deque<WorkItem> mDevice;
    size_t mBusy = 0;
    size_t mBackgroundBusy = 0;
    size_t mLoading = 0;
    size_t mProcessing = 0;
    bool mStopping = false;
    std::vector<std::thread> mThreads;
};

} // namespace

HRESULT WINAPI D3DX11CreateThreadPump(UINT cIoThreads, UINT cProcThreads, ID3DX11ThreadPump** ppThreadPump)
{
    if (!ppThreadPump) {
        d3dx11::ReportCall("D3DX11CreateThreadPump", "ppThreadPump is required");
        return E_INVALIDARG;
    }
    *ppThreadPump = nullptr;
    const UINT cores = std::max(1u, std::thread::hardware_concurrency());
    const UINT io = cIoThreads ? std::min(cIoThreads, kMaxThreadsPerStage) : 2;
    const UINT processing = cProcThreads ? std::min(cProcThreads, kMaxThreadsPerStage) : std::min(cores, 8u);
    return ThreadPump::Create(io, processing, ppThreadPump);
}

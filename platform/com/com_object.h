// Reference counting and QueryInterface, written once for every object of the stand-ins (the
// Direct3D objects and the D3DX blobs). Primary is the interface the object implements; Bases
// are the interfaces it derives from, which QueryInterface also answers (IUnknown always).
// The count is atomic: objects are referenced and released from any thread, as COM allows.
#pragma once

#include <windows.h>

#include <atomic>

namespace com {

template <typename Primary, typename... Bases>
class ComObject : public Primary {
public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override
    {
        if (!ppvObject)
            return E_POINTER;
        if (riid == __uuidof(Primary) || ((riid == __uuidof(Bases)) || ...) || riid == __uuidof(IUnknown)) {
            *ppvObject = static_cast<Primary*>(this);
            AddRef();
            return S_OK;
        }
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

    ULONG STDMETHODCALLTYPE Release() override
    {
        // Acquire-release: whatever another thread did before its Release is seen by the deleter.
        const ULONG left = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            OnLastRelease();
        return left;
    }

    ULONG RefCount() const { return mRefCount.load(std::memory_order_acquire); }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

    virtual void OnLastRelease() { delete this; }

private:
    std::atomic<ULONG> mRefCount {1}; // the reference handed to the creator
};

} // namespace com

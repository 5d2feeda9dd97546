// Reference counting and QueryInterface, written once for every object kind. Primary is the
// interface the object implements; Bases are the interfaces it derives from, which
// QueryInterface also answers (IUnknown always).
#pragma once

#include <windows.h>

namespace d3d11 {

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

    ULONG STDMETHODCALLTYPE AddRef() override { return ++mRefCount; }

    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --mRefCount;
        if (left == 0)
            OnLastRelease();
        return left;
    }

    ULONG RefCount() const { return mRefCount; }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

    virtual void OnLastRelease() { delete this; }

private:
    ULONG mRefCount = 1;  // the reference handed to the creator
};

} // namespace d3d11

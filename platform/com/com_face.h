// A second interface of one COM object, held by the object as a member: its QueryInterface,
// AddRef and Release are the owner's (a com::ComObject), so both faces share one reference count
// and one identity, as COM requires of one object. The owner's QueryInterface hands the face out.
#pragma once

#include <windows.h>

namespace com {

template <typename Interface>
class ComFace : public Interface {
public:
    ComFace(const ComFace&) = delete;
    ComFace& operator=(const ComFace&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override
    {
        return mOwner.QueryInterface(riid, ppvObject);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return mOwner.AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return mOwner.Release(); }

protected:
    explicit ComFace(IUnknown& owner) : mOwner(owner) {}
    ~ComFace() = default;

private:
    IUnknown& mOwner;
};

} // namespace com

// IDXGIOutput: one SDL display, with its modes. What belongs to the display rather than to
// this object (its owner, the full-screen window, its gamma ramp, the last full-screen present)
// lives in display_owners; the gamma calls are in dxgi_output_gamma.cpp, GetDisplaySurfaceData
// in dxgi_output_surface_data.cpp. Scan-out surfaces are not offered.
#pragma once

#include <dxgi.h>

#include <vector>

#include "com_object.h"
#include "private_data.h"

namespace d3d11 {

class Adapter;

class Output final : public com::ComObject<IDXGIOutput, IDXGIObject> {
public:
    // Holds a reference to the adapter, its parent.
    Output(Adapter& adapter, int display);

    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID Name, UINT DataSize, const void* pData) override;
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID Name, const IUnknown* pUnknown) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID Name, UINT* pDataSize, void* pData) override;
    HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** ppParent) override;
    HRESULT STDMETHODCALLTYPE GetDesc(DXGI_OUTPUT_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE GetDisplayModeList(DXGI_FORMAT EnumFormat, UINT Flags, UINT* pNumModes,
                                                 DXGI_MODE_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE FindClosestMatchingMode(const DXGI_MODE_DESC* pModeToMatch, DXGI_MODE_DESC* pClosestMatch,
                                                      IUnknown* pConcernedDevice) override;
    HRESULT STDMETHODCALLTYPE WaitForVBlank() override;
    HRESULT STDMETHODCALLTYPE TakeOwnership(IUnknown* pDevice, BOOL Exclusive) override;
    void STDMETHODCALLTYPE ReleaseOwnership() override;
    HRESULT STDMETHODCALLTYPE GetGammaControlCapabilities(DXGI_GAMMA_CONTROL_CAPABILITIES* pGammaCaps) override;
    HRESULT STDMETHODCALLTYPE SetGammaControl(const DXGI_GAMMA_CONTROL* pArray) override;
    HRESULT STDMETHODCALLTYPE GetGammaControl(DXGI_GAMMA_CONTROL* pArray) override;
    HRESULT STDMETHODCALLTYPE SetDisplaySurface(IDXGISurface* pScanoutSurface) override;
    HRESULT STDMETHODCALLTYPE GetDisplaySurfaceData(IDXGISurface* pDestination) override;
    HRESULT STDMETHODCALLTYPE GetFrameStatistics(DXGI_FRAME_STATISTICS* pStats) override;

    int Display() const { return mDisplay; }
    // The mode full-screen takes for a back buffer described by buffer (Width, Height, Format,
    // RefreshRate): the smallest that holds it, as DXGI chooses.
    HRESULT FullscreenModeFor(const DXGI_MODE_DESC& buffer, DXGI_MODE_DESC* mode) const;

private:
    ~Output() override;
    // The display's modes in format, sorted by size then refresh rate, without repeats.
    std::vector<DXGI_MODE_DESC> Modes(DXGI_FORMAT format) const;

    Adapter& mAdapter;
    int mDisplay;
    PrivateData mPrivateData;
};

} // namespace d3d11

// IDXGIOutput's gamma control: in full-screen, the curve goes to the X server as the window's
// ramp through SDL (256 entries a channel, so 256 control points evenly spaced). Scale and
// offset act on the colour before the curve, as in DXGI, so they are folded into the ramp.
#include <cmath>

#include "debug_message.h"
#include "display_owners.h"
#include "dxgi_output.h"

namespace d3d11 {

namespace {

constexpr int kPoints = displays::kRampSize;

float Unit(float value)
{
    return value >= 0.0f ? (value <= 1.0f ? value : 1.0f) : 0.0f; // NaN reads as 0
}

// The curve's value at x in [0, 1], between its control points.
float CurveAt(const DXGI_RGB* curve, float DXGI_RGB::*channel, float x)
{
    const float position = x * float(kPoints - 1);
    const int below = static_cast<int>(position);
    const int above = below + 1 < kPoints ? below + 1 : below;
    const float t = position - float(below);
    return Unit(curve[below].*channel * (1.0f - t) + curve[above].*channel * t);
}

displays::GammaRamp RampOf(const DXGI_GAMMA_CONTROL& control)
{
    displays::GammaRamp ramp {};
    auto fill = [&](std::array<Uint16, kPoints>& entries, float DXGI_RGB::*channel) {
        for (int i = 0; i < kPoints; ++i) {
            const float input = Unit(float(i) / float(kPoints - 1) * control.Scale.*channel + control.Offset.*channel);
            entries[static_cast<size_t>(i)] = static_cast<Uint16>(
                std::lround(CurveAt(control.GammaCurve, channel, input) * 65535.0f));
        }
    };
    fill(ramp.red, &DXGI_RGB::Red);
    fill(ramp.green, &DXGI_RGB::Green);
    fill(ramp.blue, &DXGI_RGB::Blue);
    return ramp;
}

HRESULT NotFullScreen(const char* call, int display)
{
    Report("%s: only a display with a full-screen swap chain has gamma control, and display %d has none", call,
           display);
    return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
}

} // namespace

HRESULT Output::GetGammaControlCapabilities(DXGI_GAMMA_CONTROL_CAPABILITIES* pGammaCaps)
{
    if (!pGammaCaps) {
        Report("IDXGIOutput::GetGammaControlCapabilities: pGammaCaps is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    if (!displays::FullscreenWindow(mDisplay))
        return NotFullScreen("IDXGIOutput::GetGammaControlCapabilities", mDisplay);
    *pGammaCaps = {};
    pGammaCaps->ScaleAndOffsetSupported = TRUE;
    pGammaCaps->MinConvertedValue = 0.0f;
    pGammaCaps->MaxConvertedValue = 1.0f;
    pGammaCaps->NumGammaControlPoints = kPoints;
    for (int i = 0; i < kPoints; ++i)
        pGammaCaps->ControlPointPositions[i] = float(i) / float(kPoints - 1);
    return S_OK;
}

HRESULT Output::SetGammaControl(const DXGI_GAMMA_CONTROL* pArray)
{
    if (!pArray) {
        Report("IDXGIOutput::SetGammaControl: pArray is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    if (!displays::FullscreenWindow(mDisplay))
        return NotFullScreen("IDXGIOutput::SetGammaControl", mDisplay);
    return displays::SetGamma(mDisplay, *pArray, RampOf(*pArray));
}

HRESULT Output::GetGammaControl(DXGI_GAMMA_CONTROL* pArray)
{
    if (!pArray) {
        Report("IDXGIOutput::GetGammaControl: pArray is null");
        return DXGI_ERROR_INVALID_CALL;
    }
    if (!displays::FullscreenWindow(mDisplay))
        return NotFullScreen("IDXGIOutput::GetGammaControl", mDisplay);
    if (displays::Gamma(mDisplay, pArray))
        return S_OK;
    // Nothing set yet: the identity curve.
    *pArray = {};
    pArray->Scale = {1.0f, 1.0f, 1.0f};
    for (int i = 0; i < kPoints; ++i) {
        const float value = float(i) / float(kPoints - 1);
        pArray->GammaCurve[i] = {value, value, value};
    }
    return S_OK;
}

} // namespace d3d11

// The desktop window manager's calls: the X window manager does the compositing here, so
// composition is off and its effects are not available.
#include <dwmapi.h>

HRESULT WINAPI DwmIsCompositionEnabled(BOOL* pfEnabled)
{
    if (!pfEnabled)
        return E_INVALIDARG;
    *pfEnabled = FALSE;
    return S_OK;
}

HRESULT WINAPI DwmGetColorizationColor(DWORD* pcrColorization, BOOL* pfOpaqueBlend)
{
    if (!pcrColorization || !pfOpaqueBlend)
        return E_INVALIDARG;
    return DWM_E_COMPOSITIONDISABLED;
}

HRESULT WINAPI DwmEnableBlurBehindWindow(HWND hWnd, const DWM_BLURBEHIND* pBlurBehind)
{
    if (!IsWindow(hWnd) || !pBlurBehind)
        return E_INVALIDARG;
    return DWM_E_COMPOSITIONDISABLED;
}

HRESULT WINAPI DwmExtendFrameIntoClientArea(HWND hWnd, const MARGINS* pMarInset)
{
    if (!IsWindow(hWnd) || !pMarInset)
        return E_INVALIDARG;
    return DWM_E_COMPOSITIONDISABLED;
}

HRESULT WINAPI DwmFlush()
{
    return DWM_E_COMPOSITIONDISABLED;
}

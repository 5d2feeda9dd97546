/*
 * Reports failed HRESULTs through DXTraceW; success codes, S_FALSE included, pass silently.
 */
#include "checkresult.h"

#include <dxerr.h>

void CheckResult(HRESULT result, const char* file, DWORD line, LPCWSTR callText)
{
    if (FAILED(result))
        DXTraceW(file, line, result, callText, true);
}

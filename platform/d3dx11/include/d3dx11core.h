// What the D3DX11 entry points share: the asynchronous-work pump, which this library does not
// offer (every call here completes before it returns; pass null).
#pragma once

#include <d3d11.h>

struct ID3DX11ThreadPump;

// The Direct3D 11 extension library: run-time shader compilation and textures from image files.
#pragma once

#include <d3d11.h>

#include "d3dx11core.h"
#include "d3dx11tex.h"
#include "d3dx11async.h"

// GDI: only the stock objects that a window class names.
#pragma once

#include "windef.h"

#define NULL_BRUSH 5

HGDIOBJ WINAPI GetStockObject(int i);

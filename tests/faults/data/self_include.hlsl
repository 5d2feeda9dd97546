// Includes itself: the include depth cap ends it.
#include "self_include.hlsl"
float4 main() : SV_Target { return 1; }

// Also saved with a byte order mark.
float4 IncludedColour() { return float4(0, 1, 0, 1); }

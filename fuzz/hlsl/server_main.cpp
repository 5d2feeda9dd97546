// The compile servers' starter that fuzz_hlsl starts: the compiler built without the fuzzer's
// instrumentation. It runs only when started as a starter, before main.
#include <cstdio>

#include "compile_server.h"

int main()
{
    hlsl::ServeIfStartedAsServer();
    std::fputs("velmora_hlsl_server: serves compiles only when a program starts it as its compile server\n", stderr);
    return 2;
}

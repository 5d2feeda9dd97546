// A caller's ID3DInclude as the include handler of our compiler.
#pragma once

#include <d3dcommon.h>

#include <string>
#include <vector>

#include "hlsl/compiler.h"

namespace d3dcompiler {

// Hands #include requests to the caller's handler. Every file opened stays open until the
// compile ends (the destructor closes them, last first): a nested include names its parent by
// the parent's data pointer.
class CallerIncludes final : public hlsl::IncludeHandler {
public:
    explicit CallerIncludes(ID3DInclude* handler) : mpHandler(handler) {}
    ~CallerIncludes() override;
    CallerIncludes(const CallerIncludes&) = delete;
    CallerIncludes& operator=(const CallerIncludes&) = delete;

    bool Open(bool systemInclude, const std::string& name, const std::string& includingFile,
              std::string& content) override;

private:
    struct Opened {
        std::string name;
        LPCVOID data;
    };
    ID3DInclude* mpHandler;
    std::vector<Opened> mOpened;
};

// How pInclude of the compile calls reads: null fails every #include, the standard handler
// looks next to the including file, anything else is the caller's handler (handlerOut).
void ApplyIncludeArgument(ID3DInclude* pInclude, CallerIncludes& caller, hlsl::IncludeHandler*& handlerOut,
                          hlsl::CompileOptions& options);

} // namespace d3dcompiler

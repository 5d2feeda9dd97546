#include "caller_includes.h"

#include <d3dcompiler.h>

namespace d3dcompiler {

CallerIncludes::~CallerIncludes()
{
    for (auto opened = mOpened.rbegin(); opened != mOpened.rend(); ++opened)
        mpHandler->Close(opened->data);
}

bool CallerIncludes::Open(bool systemInclude, const std::string& name, const std::string& includingFile,
                          std::string& content)
{
    LPCVOID parent = nullptr; // the top-level file has none
    for (const Opened& opened : mOpened)
        if (opened.name == includingFile)
            parent = opened.data;
    LPCVOID data = nullptr;
    UINT bytes = 0;
    if (FAILED(mpHandler->Open(systemInclude ? D3D_INCLUDE_SYSTEM : D3D_INCLUDE_LOCAL, name.c_str(), parent, &data,
                               &bytes)))
        return false;
    mOpened.push_back({name, data});
    if (!data && bytes > 0)
        return false;
    content.assign(static_cast<const char*>(data), bytes);
    return true;
}

void ApplyIncludeArgument(ID3DInclude* pInclude, CallerIncludes& caller, hlsl::IncludeHandler*& handlerOut,
                          hlsl::CompileOptions& options)
{
    handlerOut = nullptr;
    options.searchIncludesNextToFile = pInclude == D3D_COMPILE_STANDARD_FILE_INCLUDE;
    if (pInclude && pInclude != D3D_COMPILE_STANDARD_FILE_INCLUDE)
        handlerOut = &caller;
}

} // namespace d3dcompiler

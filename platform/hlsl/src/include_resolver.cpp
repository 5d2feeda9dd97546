#include "include_resolver.h"

#include <fstream>
#include <sstream>

#include "source_text.h"

namespace hlsl {
namespace {

// Owns the strings that a shaderc_include_result points into.
struct IncludeResult {
    shaderc_include_result result{};
    std::string sourceName;
    std::string content;
};

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

shaderc_include_result* Finish(IncludeResult* include)
{
    include->result = shaderc_include_result{include->sourceName.c_str(), include->sourceName.size(),
                                             include->content.c_str(), include->content.size(), include};
    return &include->result;
}

class Refusing final : public IncludeHandler {
public:
    bool Open(bool, const std::string&, const std::string&, std::string&) override { return false; }
};

shaderc_include_result* ResolveInclude(void* userData, const char* requested, int type, const char* requesting, size_t)
{
    auto* include = new IncludeResult;
    if (auto* handler = static_cast<IncludeHandler*>(userData)) {
        std::string content;
        if (handler->Open(type == shaderc_include_type_standard, requested, requesting, content)) {
            include->sourceName = requested;
            include->content = std::string(WithoutByteOrderMark(content));
        } else if (handler == RefusingIncludes()) {
            include->content = "#include \"" + std::string(requested) + "\" needs an include handler; none was given";
        } else {
            include->content = "the include handler cannot open '" + std::string(requested) + "'";
        }
        return Finish(include);
    }
    const std::string name = ToPortablePath(requested);
    const std::string path = !name.empty() && name[0] == '/' ? name : FolderOf(ToPortablePath(requesting)) + name;
    std::ifstream file(path, std::ios::binary);
    if (file) {
        std::ostringstream text;
        text << file.rdbuf();
        include->sourceName = path;
        include->content = std::string(WithoutByteOrderMark(text.str()));
    } else {
        include->content = "cannot open include file '" + path + "'";
    }
    return Finish(include);
}

void ReleaseInclude(void*, shaderc_include_result* result)
{
    delete static_cast<IncludeResult*>(result->user_data);
}

} // namespace

std::string ToPortablePath(const std::string& path)
{
    std::string portable = path;
    for (char& c : portable)
        if (c == '\\')
            c = '/';
    return portable;
}

IncludeHandler* RefusingIncludes()
{
    static Refusing refusing;
    return &refusing;
}

void InstallIncludeResolver(shaderc_compile_options_t options, IncludeHandler* handler)
{
    shaderc_compile_options_set_include_callbacks(options, ResolveInclude, ReleaseInclude, handler);
}

} // namespace hlsl

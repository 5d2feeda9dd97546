#include "include_resolver.h"

#include "regular_file.h"
#include "source_text.h"

namespace hlsl {
namespace {

// Owns the strings that a shaderc_include_result points into.
struct IncludeResult {
    shaderc_include_result result {};
    std::string sourceName;
    std::string content;
};

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

class Refusing final : public IncludeHandler {
public:
    bool Open(bool, const std::string& name, const std::string&, std::string& content) override
    {
        content = "#include \"" + name + "\" needs an include handler; none was given";
        return false;
    }
};

std::string TooMuch(const std::string& name)
{
    return "'" + name + "' would take the included text past " + std::to_string(kMaxIncludedBytes >> 20) + " MiB";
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

void IncludeSession::Install(shaderc_compile_options_t options)
{
    shaderc_compile_options_set_include_callbacks(options, Resolve, Release, this);
}

bool FileSearchIncludes::Open(bool, const std::string& name, const std::string& includingFile, std::string& content)
{
    const std::string path = CompiledName(name, includingFile);
    files::FileContents file = files::ReadWholeFile(path, kMaxIncludedBytes);
    if (file.failure != files::Failure::None) {
        content = file.failure == files::Failure::TooLarge ? TooMuch(path) : file.message;
        return false;
    }
    content.assign(file.bytes.begin(), file.bytes.end());
    return true;
}

std::string FileSearchIncludes::CompiledName(const std::string& name, const std::string& includingFile)
{
    const std::string portable = ToPortablePath(name);
    return !portable.empty() && portable[0] == '/' ? portable : FolderOf(ToPortablePath(includingFile)) + portable;
}

// On failure content holds the message and name stays empty, which is how shaderc tells a
// failed include.
bool IncludeSession::Open(const std::string& requested, bool system, const std::string& requesting, size_t depth,
                          std::string& name, std::string& content)
{
    if (depth > static_cast<size_t>(kMaxIncludeDepth)) {
        content = "#include \"" + requested + "\" nests deeper than " + std::to_string(kMaxIncludeDepth) +
                  " files (does a file include itself?)";
        return false;
    }
    if (!mpHandler->Open(system, requested, requesting, content)) {
        if (content.empty())
            content = "the include handler cannot open '" + requested + "'";
        return false;
    }
    if (content.size() > kMaxIncludedBytes - mIncludedBytes) {
        content = TooMuch(requested);
        return false;
    }
    mIncludedBytes += content.size();
    content = std::string(WithoutByteOrderMark(content));
    name = mpHandler->CompiledName(requested, requesting);
    return true;
}

shaderc_include_result* IncludeSession::Resolve(void* session, const char* requested, int type, const char* requesting,
                                                size_t depth)
{
    auto* include = new IncludeResult;
    static_cast<IncludeSession*>(session)->Open(requested, type == shaderc_include_type_standard, requesting, depth,
                                                include->sourceName, include->content);
    include->result = shaderc_include_result {include->sourceName.c_str(), include->sourceName.size(),
                                              include->content.c_str(), include->content.size(), include};
    return &include->result;
}

void IncludeSession::Release(void*, shaderc_include_result* result)
{
    delete static_cast<IncludeResult*>(result->user_data);
}

} // namespace hlsl

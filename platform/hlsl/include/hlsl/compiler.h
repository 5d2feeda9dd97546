// The HLSL compiler stand-in's interface: compiling a file or a source string to Velmora's byte
// code, and running the preprocessor alone.
#pragma once

#include <string>
#include <vector>

#include "hlsl/bytecode.h"

namespace hlsl {

struct Define {
    std::string name;
    std::string value;
};

// How a compile reads the source, as the compile flags of Direct3D's compiler ask.
enum class MatrixPacking : uint8_t { Default, RowMajor, ColumnMajor };

struct CompileOptions {
    MatrixPacking matrixPacking = MatrixPacking::Default; // Default: column-major, as HLSL has it
    bool warningsAreErrors = false;
    // Refuses Direct3D 9 syntax that the system-value semantics replaced (COLOR and DEPTH as
    // pixel outputs, POSITION as a vertex output, VPOS and VFACE).
    bool strict = false;
    // Without an include handler, #include is looked for next to the including file; false
    // fails it instead.
    bool searchIncludesNextToFile = true;
};

struct CompileResult {
    bool succeeded = false;
    Bytecode bytecode;
    std::string messages; // "file:line: message" lines, also warnings on success
    bool sourceMissing = false; // CompileFile could not open the file itself
};

// Opens #include files in place of the default search (a file next to the one that includes
// it). includingFile is the name under which the including file was compiled: the source name
// for the top-level file, else the name this handler was asked to open.
class IncludeHandler {
public:
    virtual ~IncludeHandler() = default;
    // False when the file cannot be opened; content may then say why, for the message.
    virtual bool Open(bool systemInclude, const std::string& name, const std::string& includingFile,
                      std::string& content) = 0;
    // The name under which an opened file is compiled, which its own includes get as
    // includingFile: the name it was asked by, unless the handler knows it by another.
    virtual std::string CompiledName(const std::string& name, const std::string& /*includingFile*/) { return name; }
};

// The stage comes from the profile (vs/ps/gs/cs with 4_0, 4_1, 5_0; hs/ds only with 5_0).
// #include resolves relative to the including file; a backslash in a path separates folders, as
// on Windows. Under a 4_x profile, constructs that need shader model 5 fail with a message naming
// their line. One compiler instance is kept alive.
CompileResult CompileFile(const std::string& path, const std::string& entryPoint, const std::string& profile,
                          const std::vector<Define>& defines, IncludeHandler* includes = nullptr,
                          const CompileOptions& options = {});
CompileResult CompileSource(const std::string& source, const std::string& sourceName, const std::string& entryPoint,
                            const std::string& profile, const std::vector<Define>& defines,
                            IncludeHandler* includes = nullptr, const CompileOptions& options = {});

// The source after the preprocessor (macros expanded, includes read), for D3DPreprocess; the
// messages hold the errors.
struct PreprocessResult {
    bool succeeded = false;
    std::string text;
    std::string messages;
};
PreprocessResult PreprocessSource(const std::string& source, const std::string& sourceName,
                                  const std::vector<Define>& defines, IncludeHandler* includes = nullptr,
                                  const CompileOptions& options = {});

} // namespace hlsl

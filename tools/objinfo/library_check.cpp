/*
 * Scans an OBJ file again to find the library statements whose files do not open or fail to read.
 * An OBJ that cannot itself be opened gives an empty list, just like one without problems.
 */
#include "library_check.h"

#include "obj_scanner.h"

namespace
{
bool Readable(const char* path)
{
    std::string problem;
    const FileHandle file = OpenForReading(path, MODELOBJ_MAX_MTL_BYTES, problem);
    return file && !OBJScanner(file.get()).ReadFailed();
}
} // namespace

std::vector<LibraryProblem> FindUnreadableLibraries(const char* objPath, const std::string& folderPath)
{
    std::vector<LibraryProblem> problems;
    std::string problem;
    const FileHandle file = OpenForReading(objPath, MODELOBJ_MAX_OBJ_BYTES, problem);
    if (!file)
        return problems;

    // Like the reader, only statements whose first token begins with 'm' name a library.
    OBJScanner text(file.get());
    std::string_view token;
    while (text.ReadToken(token))
    {
        if (CharAt(token, 0) != 'm')
        {
            text.DiscardLine();
            continue;
        }
        const std::string name(text.ReadLineFirstWord());
        // No separator is added, so folderPath has to end in one or be empty. A library named
        // twice is tested and listed twice.
        const std::string path = folderPath + name;
        if (!Readable(path.c_str()))
            problems.push_back({name, path});
    }
    return problems;
}

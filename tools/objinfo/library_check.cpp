#include "library_check.h"

#include "modelobj_text.h"

std::vector<LibraryProblem> FindUnreadableLibraries(const char* objPath, const std::string& folderPath)
{
    std::vector<LibraryProblem> problems;
    std::vector<char> bytes;
    if (!ReadTextFile(objPath, bytes))
        return problems;

    // Like the reader, only statements whose first token begins with 'm' name a library.
    OBJScanner text(bytes.data(), bytes.data() + bytes.size());
    std::string_view token;
    std::vector<char> library;
    while (text.ReadToken(token))
    {
        if (CharAt(token, 0) != 'm')
        {
            text.DiscardLine();
            continue;
        }
        const std::string name(text.ReadLineFirstWord());
        const std::string path = folderPath + name;
        if (!ReadTextFile(path.c_str(), library))
            problems.push_back({ name, path });
    }
    return problems;
}

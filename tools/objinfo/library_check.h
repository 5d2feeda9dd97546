#ifndef OBJINFO_LIBRARY_CHECK_H
#define OBJINFO_LIBRARY_CHECK_H

#include <string>
#include <vector>

struct LibraryProblem
{
    std::string name; // as the library statement writes it
    std::string path; // where the reader looked for it
};

// The library statements of an OBJ file whose file cannot be read where the reader looks for
// it (the model's folder followed by the statement's first word).
std::vector<LibraryProblem> FindUnreadableLibraries(const char* objPath, const std::string& folderPath);

#endif

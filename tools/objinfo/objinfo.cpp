// objinfo: loads an OBJ model with ModelOBJ and prints what the reader made of it.
//   objinfo [--json] [--rebuild-normals] model.obj
// Exit codes: 0 loaded, 1 the model or a library it names cannot be read or the model holds
// no face that could be read, 2 bad arguments. What the reader left out goes to stderr.

#include "modelobj.h"
#include "report.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
int Usage()
{
    std::fputs("usage: objinfo [--json] [--rebuild-normals] model.obj\n", stderr);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    bool json = false;
    bool rebuildNormals = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--json") == 0)
            json = true;
        else if (std::strcmp(argv[i], "--rebuild-normals") == 0)
            rebuildNormals = true;
        else if (argv[i][0] == '-' || path)
            return Usage();
        else
            path = argv[i];
    }
    if (!path)
        return Usage();

    ModelOBJ model;
    if (!model.LoadFromFile(path, rebuildNormals))
    {
        std::fprintf(stderr, "objinfo: cannot open model file '%s'", path);
        for (const std::string& problem : model.mProblems)
            std::fprintf(stderr, ": %s", problem.c_str());
        std::fputc('\n', stderr);
        return 1;
    }

    if (json)
        PrintJsonReport(stdout, path, model);
    else
        PrintTextReport(stdout, path, model);

    int status = 0;
    for (const std::string& problem : model.mProblems)
        std::fprintf(stderr, "objinfo: %s\n", problem.c_str());
    if (model.mTriangleCount == 0)
    {
        std::fprintf(stderr, "objinfo: '%s' holds no face that could be read\n", path);
        status = 1;
    }
    for (const std::string& library : model.mUnreadLibraries)
    {
        std::fprintf(stderr,
                     "objinfo: cannot read material library '%s' (looked for '%s'); its materials are missing\n",
                     library.c_str(), (model.mFolderPath + library).c_str());
        status = 1;
    }
    return status;
}

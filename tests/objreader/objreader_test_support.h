#ifndef OBJREADER_TEST_SUPPORT_H
#define OBJREADER_TEST_SUPPORT_H

#include "modelobj.h"

#include <filesystem>
#include <string>
#include <string_view>

// A private folder under the system's temporary folder, removed with its contents.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes the bytes to name inside the folder and returns the file's path.
    std::string Write(const std::string& name, std::string_view contents) const;
    std::string Path(const std::string& name) const { return (mPath / name).string(); }
    const std::filesystem::path& Root() const { return mPath; }

private:
    std::filesystem::path mPath;
};

// Writes obj as model.obj and, when given, mtl as m.mtl beside it, then loads model.obj.
bool LoadText(ModelOBJ& model, const TempFolder& folder, std::string_view obj, std::string_view mtl = {},
              bool rebuildNormals = false);

// The invariants every loaded model keeps, checked with gtest expectations.
void ExpectInvariants(const ModelOBJ& model);

#endif

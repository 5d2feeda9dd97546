// The importer's file system. Every file an importer opens (the model, a material library, a
// file the model names) goes through the bounded file helper, so that a FIFO, a device or a file
// over the size limit is refused at once instead of blocking or being read without end, and the
// importer's existence checks look at the path without opening it.
#pragma once

#include <assimp/IOSystem.hpp>

#include <string>
#include <vector>

class BoundedIOSystem : public Assimp::IOSystem
{
public:
    explicit BoundedIOSystem(unsigned long long maxFileBytes);

    bool Exists(const char* pFile) const override;
    char getOsSeparator() const override;
    // Read modes only: no importer writes, and a loader must not.
    Assimp::IOStream* Open(const char* pFile, const char* pMode = "rb") override;
    void Close(Assimp::IOStream* pFile) override;
    // The same path spelt with either separator, or two names of one file.
    bool ComparePaths(const char* pOne, const char* pSecond) const override;

    // Why each file the importer asked for could not be opened, one line each ("'a/b.mtl' is a
    // FIFO, not a regular file"). The importer tries several spellings of a path it is given,
    // so a file is left out once one of them opened a file of that name, and only its first
    // refusal is kept. guessedPath is a file the importer tries on its own after a named one
    // failed (the OBJ importer's library named after the model): missing, it is left out then.
    std::vector<std::string> UnopenedFiles(const std::string& guessedPath) const;

private:
    struct Refusal
    {
        std::string path;
        std::string name;
        bool missing;
        std::string message;
    };

    unsigned long long mMaxFileBytes;
    std::vector<Refusal> mRefusals;
    std::vector<std::string> mOpenedNames;
};

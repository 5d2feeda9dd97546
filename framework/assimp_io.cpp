/*
 * Gives the importer read-only files of limited size and remembers how each request went. Open
 * passes the path to the file helper, then either records a refusal or wraps the opened file in a
 * stream that the importer hands back to Close. UnopenedFiles later compares the refusals with the
 * names that did open, so it is of use only after the import has run.
 */
#include "assimp_io.h"

#include <assimp/IOStream.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <regular_file.h>

namespace
{

// A file opened by the helper, read no further than its size when it was opened.
class BoundedIOStream : public Assimp::IOStream
{
public:
    // Takes the file handle over from opened, which no longer owns it afterwards.
    explicit BoundedIOStream(files::OpenedFile& opened)
        : mFile(std::move(opened.file)), mSize(static_cast<size_t>(opened.size)), mPosition(0)
    {
    }

    size_t Read(void* pBuffer, size_t size, size_t count) override
    {
        // Avoids dividing by zero below.
        if (size == 0)
            return 0;
        // Only whole items are read: with 10 bytes in the file, position 4 and items of 4 bytes,
        // one item is left. The subtraction cannot wrap, because Read and Seek keep mPosition at
        // or below mSize.
        const size_t items = std::min(count, (mSize - mPosition) / size);
        const size_t got = std::fread(pBuffer, size, items, mFile.get());
        mPosition += got * size;
        return got;
    }

    size_t Write(const void*, size_t, size_t) override { return 0; }

    aiReturn Seek(size_t offset, aiOrigin origin) override
    {
        size_t base = 0;
        if (origin == aiOrigin_CUR)
            base = mPosition;
        else if (origin == aiOrigin_END)
            base = mSize;
        else if (origin != aiOrigin_SET)
            return aiReturn_FAILURE;
        // The importers seek back from the end with the offset's two's complement.
        const size_t target = base + offset;
        // The unsigned sum wraps, so with 100 bytes an offset of -4 from the end gives 96. A
        // target before the start wraps to a huge value and is refused, while the end itself is
        // allowed.
        if (target > mSize || std::fseek(mFile.get(), static_cast<long>(target), SEEK_SET) != 0)
            return aiReturn_FAILURE;
        mPosition = target;
        return aiReturn_SUCCESS;
    }

    size_t Tell() const override { return mPosition; }
    size_t FileSize() const override { return mSize; }
    void Flush() override {}

private:
    files::FilePtr mFile;
    size_t mSize;
    size_t mPosition;
};

std::string NameOf(const std::string& path)
{
    const std::string::size_type separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

} // namespace

BoundedIOSystem::BoundedIOSystem(unsigned long long maxFileBytes) : mMaxFileBytes(maxFileBytes)
{
}

bool BoundedIOSystem::Exists(const char* pFile) const
{
    // A status, not an open: opening a FIFO to see whether it is there would wait for a writer.
    std::error_code error;
    // With the error argument a failed lookup returns false instead of throwing.
    return std::filesystem::exists(files::SystemPath(pFile), error);
}

char BoundedIOSystem::getOsSeparator() const
{
    return '/';
}

Assimp::IOStream* BoundedIOSystem::Open(const char* pFile, const char* pMode)
{
    if (std::strpbrk(pMode, "wa+"))
        return NULL;
    files::OpenedFile opened = files::OpenRegularFile(pFile, mMaxFileBytes);
    if (!opened.file)
    {
        const Refusal refusal = {pFile, NameOf(pFile), opened.failure == files::Failure::CannotOpen, opened.message};
        mRefusals.push_back(refusal);
        return NULL;
    }
    // Kept by bare name, so that a success under one spelling cancels refusals under others.
    mOpenedNames.push_back(NameOf(pFile));
    return new BoundedIOStream(opened);
}

void BoundedIOSystem::Close(Assimp::IOStream* pFile)
{
    delete pFile;
}

bool BoundedIOSystem::ComparePaths(const char* pOne, const char* pSecond) const
{
    const std::string one = files::SystemPath(pOne);
    const std::string second = files::SystemPath(pSecond);
    std::error_code error;
    // The file system is asked only when the spellings differ; an error there counts as not equal.
    return one == second || std::filesystem::equivalent(one, second, error);
}

std::vector<std::string> BoundedIOSystem::UnopenedFiles(const std::string& guessedPath) const
{
    // The importer's own guess is told from a file the model names by what came before it: the
    // guess follows the refusal of another file.
    std::vector<std::string> handledNames;
    for (size_t i = 0; i < mRefusals.size(); ++i)
    {
        // Only the first refusal of the guessed path is judged. If "paint.mtl" was refused just
        // before a missing "car.mtl", the guess, then "car.mtl" is left out and "paint.mtl" is
        // still reported.
        if (mRefusals[i].path != guessedPath)
            continue;
        if (mRefusals[i].missing && i > 0 && mRefusals[i - 1].name != mRefusals[i].name)
            handledNames.push_back(mRefusals[i].name);
        break;
    }

    std::vector<std::string> lines;
    for (size_t i = 0; i < mRefusals.size(); ++i)
    {
        const std::string& name = mRefusals[i].name;
        if (std::find(mOpenedNames.begin(), mOpenedNames.end(), name) != mOpenedNames.end() ||
            std::find(handledNames.begin(), handledNames.end(), name) != handledNames.end())
            continue;
        // Marks the name as reported, so later refusals of it add no second line.
        handledNames.push_back(name);
        lines.push_back(mRefusals[i].message);
    }
    return lines;
}

// Feeds arbitrary bytes through ModelOBJ::LoadFromFile as an OBJ file and its material library,
// then runs every post-processing step on what was read.
//
// The input splits at the first "\n--mtl--\n": the bytes before it are the OBJ file, those after
// it the library, written as m.mtl beside the model (the seeds name it "mtllib m.mtl"). A
// library that starts with byte 0xF1 is a FIFO instead, one that starts with 0xF2 a link to
// /dev/zero. The reader's size and line limits are small here, so that both are met.

#include "modelobj.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <filesystem>
#include <sys/stat.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {
// One scratch folder per fuzzing process, removed when the process ends.
struct ScratchFolder {
    ScratchFolder()
    {
        path = (std::filesystem::temp_directory_path() / "velmora-fuzz-objreader-XXXXXX").string();
        if (!mkdtemp(path.data()))
            std::abort();
        path += "/";
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& Folder()
{
    static const ScratchFolder folder;
    return folder.path;
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view separator = "\n--mtl--\n";
    const size_t split = input.find(separator);
    const std::string_view obj = input.substr(0, split);
    const std::string_view mtl = split == std::string_view::npos ? std::string_view()
                                                                 : input.substr(split + separator.size());

    const std::string objPath = Folder() + "model.obj";
    WriteFile(objPath, obj);
    const std::string mtlPath = Folder() + "m.mtl";
    std::filesystem::remove(mtlPath);
    if (!mtl.empty() && static_cast<unsigned char>(mtl[0]) == 0xF1) {
        if (mkfifo(mtlPath.c_str(), 0600) != 0)
            std::abort();
    } else if (!mtl.empty() && static_cast<unsigned char>(mtl[0]) == 0xF2)
        std::filesystem::create_symlink("/dev/zero", mtlPath);
    else
        WriteFile(mtlPath, mtl);

    // Only a file over the size limit is refused, and always with a reason.
    ModelOBJ model;
    const bool loaded = model.LoadFromFile(objPath.c_str(), (size & 1) != 0);
    if (loaded != (obj.size() <= MODELOBJ_MAX_OBJ_BYTES) || (!loaded && model.mProblems.empty()))
        std::abort();
    model.ComputeTangents();
    model.FitToSize(2.0f, (size & 2) != 0);
    model.FlipWinding();
    model.GroupMeshes();
    model.Unload();
    return 0;
}

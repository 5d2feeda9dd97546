// Feeds arbitrary bytes through AssimpLoader::Load as a small model file of one of several
// formats, and checks the loader's promise to the mesh: every index below the vertex count,
// every subset's range inside the index array, at most 65,536 vertices.
//
// The first byte picks the file's extension, which chooses the importer; the rest is the file.
// Its upper bits put a file the model may name beside it, model.mtl (the library an OBJ file
// falls back to): 1 a FIFO with no writer, 2 a link to /dev/zero, 3 a folder, 4 a sparse file
// over the importer's size limit; otherwise none.

#include "assimploader.h"

#include <win32_hooks.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace {
// Neither .off nor .ase: on damaged files Debian's Assimp 5.2.5 reads past its buffers inside
// those importers, before the loader sees any scene (docs/FAILURES.md). Their places go to
// the demo's own format.
const char* const kExtensions[] = {".obj", ".ply", ".stl", ".obj", ".3ds", ".dae", ".ms3d", ".ac",
                                   ".x",   ".md2", ".glb", ".lwo", ".smd", ".nff", ".raw",  ".q3o"};

// One scratch folder per fuzzing process, removed when the process ends.
struct ScratchFolder {
    ScratchFolder()
    {
        path = (std::filesystem::temp_directory_path() / "velmora-fuzz-assimp-XXXXXX").string();
        if (!mkdtemp(path.data()))
            std::abort();
        path += "/";
        // The loader's lines about each rejected file would drown libFuzzer's own output.
        win32::SetDebugOutputSink([](std::string_view) {});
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

void CheckMeshData(const MeshData& data)
{
    if (data.vertexCount < 0 || data.vertexCount > MaxMeshVertices || data.indexCount < 0 || data.subsetCount < 0)
        std::abort();
    for (int i = 0; i < data.indexCount; ++i) {
        if (data.indices[i] >= data.vertexCount)
            std::abort();
    }
    for (int s = 0; s < data.subsetCount; ++s) {
        const SubsetData& subset = data.subsets[s];
        if (subset.startIndex < 0 || subset.indexCount < 0 || subset.startIndex + subset.indexCount > data.indexCount)
            std::abort();
    }
}
} // namespace

// Assimp 5.2 leaks parts of a scene that fails validation, and the inflate state of a
// compressed .x file it gives up on; those are the library's, not ours (nothing of ours
// calls zlib).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libassimp.so\nleak:inflateInit2_\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string path = Folder() + "model" + kExtensions[data[0] % (sizeof(kExtensions) / sizeof(kExtensions[0]))];
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
    const std::string libraryPath = Folder() + "model.mtl";
    switch ((data[0] >> 4) & 7) {
    case 1:
        if (mkfifo(libraryPath.c_str(), 0600) != 0)
            std::abort();
        break;
    case 2: std::filesystem::create_symlink("/dev/zero", libraryPath); break;
    case 3: std::filesystem::create_directory(libraryPath); break;
    case 4:
        if (std::FILE* library = std::fopen(libraryPath.c_str(), "wb"))
            std::fclose(library);
        std::filesystem::resize_file(libraryPath, AssimpLoader::MaxModelFileBytes + 1);
        break;
    default: break;
    }

    AssimpLoader loader;
    MeshData* pMeshData = NULL;
    if (loader.Load(path.c_str(), &pMeshData)) {
        CheckMeshData(*pMeshData);
        delete pMeshData;
    }
    std::remove(path.c_str());
    std::error_code ignored;
    std::filesystem::remove(libraryPath, ignored);
    return 0;
}

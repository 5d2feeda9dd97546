// Loads one generated grid OBJ of about a million triangles with ModelOBJ, tinyobjloader
// (triangulating) and Assimp's ReadFile without post-processing, each in a fresh child process
// so that its peak memory (ru_maxrss) is its own. Prints the best time of each, the ratio
// ModelOBJ / tinyobjloader (goal: at most 0.5) and the peak memory.

#include "grid_obj.h"
#include "modelobj.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <tiny_obj_loader.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
struct LoadResult {
    double seconds; // wall clock
    double cpuSeconds; // this process's user and system time, steadier on a busy machine
    long long vertices; // what the loader holds: vertices (ModelOBJ, Assimp) or positions
    long long triangles; // triangles, or faces where the loader keeps quads
};

using Loader = LoadResult (*)(const std::string& path);

struct Stopwatch {
    std::chrono::steady_clock::time_point wallStart = std::chrono::steady_clock::now();
    double cpuStart = CpuSeconds();

    static double CpuSeconds()
    {
        timespec now = {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }

    LoadResult Stop(long long vertices, long long triangles) const
    {
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(),
                CpuSeconds() - cpuStart, vertices, triangles};
    }
};

LoadResult LoadWithModelOBJ(const std::string& path)
{
    const Stopwatch stopwatch;
    ModelOBJ model;
    if (!model.LoadFromFile(path.c_str(), false))
        std::exit(3);
    return stopwatch.Stop(model.GetVertexCount(), model.mTriangleCount);
}

LoadResult LoadWithTinyobjloader(const std::string& path)
{
    const Stopwatch stopwatch;
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning, error;
    const std::string folder = std::filesystem::path(path).parent_path().string() + "/";
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, path.c_str(), folder.c_str(), true))
        std::exit(3);
    LoadResult result = stopwatch.Stop(static_cast<long long>(attrib.vertices.size() / 3), 0);
    for (const auto& shape : shapes)
        result.triangles += static_cast<long long>(shape.mesh.num_face_vertices.size());
    return result;
}

LoadResult LoadWithAssimp(const std::string& path)
{
    const Stopwatch stopwatch;
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene)
        std::exit(3);
    LoadResult result = stopwatch.Stop(0, 0);
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        result.vertices += scene->mMeshes[i]->mNumVertices;
        result.triangles += scene->mMeshes[i]->mNumFaces;
    }
    return result;
}

LoadResult DoNothing(const std::string&)
{
    return {0.0, 0.0, 0, 0};
}

struct Measured {
    LoadResult result;
    long peakKilobytes;
};

// Runs the loader in a child process; its result comes back through a pipe and its peak
// resident memory from wait4.
Measured RunInChild(Loader loader, const std::string& path)
{
    int channel[2];
    if (pipe(channel) != 0)
        std::exit(2);
    const pid_t child = fork();
    if (child < 0)
        std::exit(2);
    if (child == 0) {
        close(channel[0]);
        const LoadResult result = loader(path);
        const bool sent = write(channel[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
        _exit(sent ? 0 : 4);
    }
    close(channel[1]);
    LoadResult result = {};
    const bool received = read(channel[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    close(channel[0]);
    int status = 0;
    rusage usage = {};
    wait4(child, &status, 0, &usage);
    if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_objreader: a loader failed on %s\n", path.c_str());
        std::exit(1);
    }
    return {result, usage.ru_maxrss};
}
} // namespace

int main(int argc, char** argv)
{
    const int cells = argc > 1 ? std::atoi(argv[1]) : 707; // 707 x 707 quads: 999,698 triangles
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;

    std::string folder = (std::filesystem::temp_directory_path() / "velmora-bench-objreader-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::perror("bench_objreader: mkdtemp");
        return 1;
    }
    const std::string path = WriteGridObj(folder, cells);
    std::printf("grid %d x %d quads, %.1f MB: %s\n", cells, cells,
                static_cast<double>(std::filesystem::file_size(path)) / 1e6, path.c_str());

    struct Entry {
        const char* name;
        Loader loader;
        Measured best;
    };
    Entry entries[] = {{"ModelOBJ::LoadFromFile", LoadWithModelOBJ, {}},
                       {"tinyobjloader LoadObj", LoadWithTinyobjloader, {}},
                       {"Assimp ReadFile (raw)", LoadWithAssimp, {}}};
    const long baselineKilobytes = RunInChild(DoNothing, path).peakKilobytes;

    for (int round = 0; round < rounds; ++round) {
        for (Entry& entry : entries) {
            const Measured measured = RunInChild(entry.loader, path);
            if (round == 0 || measured.result.seconds < entry.best.result.seconds)
                entry.best.result.seconds = measured.result.seconds;
            if (round == 0 || measured.result.cpuSeconds < entry.best.result.cpuSeconds)
                entry.best.result.cpuSeconds = measured.result.cpuSeconds;
            entry.best.result.vertices = measured.result.vertices;
            entry.best.result.triangles = measured.result.triangles;
            if (measured.peakKilobytes > entry.best.peakKilobytes)
                entry.best.peakKilobytes = measured.peakKilobytes;
        }
    }

    std::printf("%-24s %8s %8s %10s %10s %9s\n", "loader", "wall s", "cpu s", "vertices", "tri/faces", "peak MB");
    for (const Entry& entry : entries) {
        std::printf("%-24s %8.3f %8.3f %10lld %10lld %9.1f\n", entry.name, entry.best.result.seconds,
                    entry.best.result.cpuSeconds, entry.best.result.vertices, entry.best.result.triangles,
                    static_cast<double>(entry.best.peakKilobytes - baselineKilobytes) / 1024.0);
    }
    std::printf("(peak memory above an idle child's %.1f MB; best of %d rounds)\n",
                static_cast<double>(baselineKilobytes) / 1024.0, rounds);
    const auto ratio = [&](int a, int b, bool cpu) {
        return cpu ? entries[a].best.result.cpuSeconds / entries[b].best.result.cpuSeconds
                   : entries[a].best.result.seconds / entries[b].best.result.seconds;
    };
    std::printf("ratio ModelOBJ / tinyobjloader: wall %.3f, cpu %.3f (goal <= 0.5: %s)\n", ratio(0, 1, false),
                ratio(0, 1, true), ratio(0, 1, false) <= 0.5 ? "met" : "NOT MET");
    std::printf("ratio ModelOBJ / Assimp raw:    wall %.3f, cpu %.3f\n", ratio(0, 2, false), ratio(0, 2, true));

    std::filesystem::remove_all(folder);
    return 0;
}

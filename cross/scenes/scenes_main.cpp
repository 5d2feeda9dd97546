// Renders every picture scene and writes each as <output-folder>/<scene>.png.
//   velmora_scenes <output-folder> [scene...]
// Run from the repository root, where the scenes find their image files.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "png_write.h"
#include "scenes.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output-folder> [scene...]\n", argv[0]);
        return EXIT_FAILURE;
    }
    const std::string folder = argv[1];
    std::vector<scenes::Scene> all = scenes::GeometryScenes();
    const std::vector<scenes::Scene>& pixelScenes = scenes::PixelScenes();
    all.insert(all.end(), pixelScenes.begin(), pixelScenes.end());
    const std::vector<scenes::Scene>& mathScenes = scenes::MathScenes();
    all.insert(all.end(), mathScenes.begin(), mathScenes.end());
    const std::vector<scenes::Scene>& stateScenes = scenes::StateScenes();
    all.insert(all.end(), stateScenes.begin(), stateScenes.end());
    const std::vector<scenes::Scene>& computeScenes = scenes::ComputeScenes();
    all.insert(all.end(), computeScenes.begin(), computeScenes.end());
    const std::vector<scenes::Scene>& dimensionScenes = scenes::TextureDimensionScenes();
    all.insert(all.end(), dimensionScenes.begin(), dimensionScenes.end());
    const std::vector<scenes::Scene>& streamOutputScenes = scenes::StreamOutputScenes();
    all.insert(all.end(), streamOutputScenes.begin(), streamOutputScenes.end());
    const std::vector<scenes::Scene>& saveScenes = scenes::SaveTextureScenes();
    all.insert(all.end(), saveScenes.begin(), saveScenes.end());
    const std::vector<scenes::Scene>& multisampleScenes = scenes::MultisampleScenes();
    all.insert(all.end(), multisampleScenes.begin(), multisampleScenes.end());
    const std::vector<scenes::Scene>& compressedVolumeScenes = scenes::CompressedVolumeScenes();
    all.insert(all.end(), compressedVolumeScenes.begin(), compressedVolumeScenes.end());

    std::vector<scenes::Scene> chosen;
    for (int i = 2; i < argc; ++i) {
        bool found = false;
        for (const scenes::Scene& scene : all)
            if (argv[i] == std::string(scene.name)) {
                chosen.push_back(scene);
                found = true;
            }
        if (!found) {
            std::fprintf(stderr, "velmora_scenes: no scene named '%s'\n", argv[i]);
            return EXIT_FAILURE;
        }
    }
    if (chosen.empty())
        chosen = all;

    scenes::SceneDevice device;
    for (const scenes::Scene& scene : chosen) {
        device.Reset();
        scene.draw(device);
        const std::string path = folder + "/" + scene.name + ".png";
        if (!scenes::WritePng(path, int(scenes::SceneDevice::kWidth), int(scenes::SceneDevice::kHeight),
                              device.ReadTarget())) {
            std::fprintf(stderr, "velmora_scenes: cannot write %s\n", path.c_str());
            return EXIT_FAILURE;
        }
        std::printf("%s\n", scene.name);
    }
    return EXIT_SUCCESS;
}

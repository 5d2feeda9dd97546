#include "profile.h"

namespace hlsl {

std::optional<Profile> ParseProfile(const std::string& name, std::string& error)
{
    struct StagePrefix {
        const char* prefix;
        Stage stage;
        bool needsModel5;
    };
    static constexpr StagePrefix kStages[] = {
        {"vs_", Stage::Vertex, false}, {"ps_", Stage::Pixel, false}, {"gs_", Stage::Geometry, false},
        {"hs_", Stage::Hull, true},    {"ds_", Stage::Domain, true}, {"cs_", Stage::Compute, false},
    };
    struct Model {
        const char* suffix;
        int major;
        int minor;
    };
    static constexpr Model kModels[] = {{"4_0", 4, 0}, {"4_1", 4, 1}, {"5_0", 5, 0}};

    for (const StagePrefix& stage : kStages) {
        if (name.rfind(stage.prefix, 0) != 0)
            continue;
        const std::string model = name.substr(3);
        for (const Model& known : kModels) {
            if (model != known.suffix)
                continue;
            if (stage.needsModel5 && known.major < 5) {
                error = "profile '" + name + "' does not exist: hull and domain shaders need shader model 5";
                return std::nullopt;
            }
            return Profile {stage.stage, known.major, known.minor};
        }
    }
    error = "unknown profile '" + name + "' (expected vs, ps, gs, cs with 4_0, 4_1 or 5_0, or hs, ds with 5_0)";
    return std::nullopt;
}

} // namespace hlsl

// The picture scenes: each draws one behaviour of the pipeline on a fresh SceneDevice, so that
// two implementations of Direct3D 11 can be held against each other pixel by pixel.
#pragma once

#include <vector>

#include "scene_device.h"

namespace scenes {

struct Scene {
    const char* name;
    void (*draw)(SceneDevice& device);
};

// Clear, triangles and interpolation, winding and culling, depth, viewports, indexed draws and
// pixel positions.
const std::vector<Scene>& GeometryScenes();
// Blending, write masks, sampling, textures from files, constant-buffer layouts and updates.
const std::vector<Scene>& PixelScenes();
// Geometry placed by the math kit's view, projection and rotation matrices.
const std::vector<Scene>& MathScenes();
// The fill-rule table, scissor rectangles, state saved and restored, the DXGI chain.
const std::vector<Scene>& StateScenes();
// A compute pass writing a texture that is then drawn, and a frame recorded on a deferred context.
const std::vector<Scene>& ComputeScenes();
// A cube map drawn face by face and seen all round, and the slices of a 2D array.
const std::vector<Scene>& TextureDimensionScenes();
// Stream output from the vertex shader, drawn again with a count of the scene's own and with DrawAuto.
const std::vector<Scene>& StreamOutputScenes();
// D3DX11SaveTextureToFile: the target saved in each lossless format and loaded back.
const std::vector<Scene>& SaveTextureScenes();
// Four-sample targets (colour and depth) resolved into the picture.
const std::vector<Scene>& MultisampleScenes();
// Block-compressed volume textures of four formats.
const std::vector<Scene>& CompressedVolumeScenes();

} // namespace scenes

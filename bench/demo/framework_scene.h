// The demo scene itself, drawn through the framework: the Demo object of the program, with its
// window, device manager, effect, constant buffer and mesh, rendering and presenting frames
// as its frame loop does.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Demo;

namespace bench {

class FrameworkScene {
public:
    FrameworkScene();
    ~FrameworkScene();

    // False when the demo could not create what it draws with (reported by the framework).
    bool Create();
    // One pass of the frame loop without input: Update, then Render, which presents.
    void DrawFrame();
    // Waits until the GPU has finished the frame, so that frames are timed whole.
    void Finish();
    // The back buffer's pixels, RGBA8 rows from the top, read back through a staging copy.
    std::vector<uint32_t> ReadFrame();

private:
    std::unique_ptr<Demo> mDemo;
};

} // namespace bench

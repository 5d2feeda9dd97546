// The real demo binary on the test display, driven the way a user drives it: its window, its
// first frame against the committed reference picture, flying with W, turning with a drag,
// closing, and starting without its model or its shader.
//
// When the first frame changes on purpose, regenerate the reference with `make demo-reference`
// (which runs this test with VELMORA_UPDATE_DEMO_REFERENCE=1) and look at the new picture
// before committing it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "demo_process.h"
#include "desktop.h"
#include "picture.h"
#include "polling.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* const kReferencePath = "tests/demo/reference/first_frame.png";
const char* const kShaderPath = "framework/Shaders/DirectionalLight.hlsl";
const char* const kModelPath = "Assets/SpaceCar/car.obj";

// Generous, since they only bound the waiting: a sanitizer build on a loaded machine takes
// several seconds to its first frame, an ordinary one under a second.
constexpr auto kStartTimeout = 60s;
constexpr auto kReactionTimeout = 20s;
constexpr auto kExitTimeout = 20s;

// The first frame's tolerance against the reference: at most 0.5 % of the pixels may have a
// channel more than 24/255 away from the reference's (edges that a different rasterizer places
// a pixel over); everything else, the car's outline included, must match.
constexpr int kChannelTolerance = 24;
constexpr double kMostDifferingShare = 0.005;

// The car fills a good part of the first frame but not all of it.
constexpr double kLeastCarShare = 0.10;
constexpr double kMostCarShare = 0.70;

bool UpdatingReference()
{
    const char* update = std::getenv("VELMORA_UPDATE_DEMO_REFERENCE");
    return update && std::string(update) == "1";
}

bool AllCornersClear(const Picture& picture)
{
    for (const Rgb& corner : Corners(picture)) {
        if (corner != kClearColour)
            return false;
    }
    return true;
}

class DemoEndToEndTest : public ::testing::Test {
protected:
    // Starts the demo from the repository root and waits for its window and its first frame:
    // the first picture whose four corners show the clear colour, taken again until two in a
    // row agree, so that no half-shown frame is judged.
    void StartDemo(const std::map<std::string, std::string>& environment = {})
    {
        mDemo = std::make_unique<DemoProcess>(std::vector<std::string> {VELMORA_DEMO_PATH}, ".", environment);
        ASSERT_TRUE(mDemo->Running()) << "the demo did not start: " << mDemo->Output();
        const std::optional<std::string> window = FindWindowOf(mDemo->Id(), kStartTimeout);
        ASSERT_TRUE(window) << "no window appeared; the demo said: " << mDemo->Output();
        mWindow = *window;

        std::optional<Picture> last;
        const bool shown = PollUntil(kStartTimeout, [&] {
            std::optional<Picture> picture = Capture(mWindow);
            if (!picture || !AllCornersClear(*picture)) {
                last.reset();
                return false;
            }
            const bool steady = last && *last == *picture;
            last = std::move(picture);
            return steady;
        });
        ASSERT_TRUE(shown) << "no frame with the clear colour in its corners was shown; the demo said: "
                           << mDemo->Output();
        mFirstFrame = *last;
    }

    std::unique_ptr<DemoProcess> mDemo;
    std::string mWindow;
    Picture mFirstFrame;
};

TEST_F(DemoEndToEndTest, OpensAWindowTitledVelmoraWithAn800By600ClientArea)
{
    ASSERT_NO_FATAL_FAILURE(StartDemo());
    EXPECT_EQ(WindowTitle(mWindow), "Velmora");
    const ClientSize size = ClientSizeOf(mWindow);
    EXPECT_EQ(size.width, 800);
    EXPECT_EQ(size.height, 600);
    EXPECT_EQ(mFirstFrame.width, 800);
    EXPECT_EQ(mFirstFrame.height, 600);
}

TEST_F(DemoEndToEndTest, FirstFrameShowsTheCarAsTheReferenceOnTheClearColour)
{
    ASSERT_NO_FATAL_FAILURE(StartDemo());
    for (const Rgb& corner : Corners(mFirstFrame))
        EXPECT_EQ(corner, kClearColour) << "corner " << Describe(corner);
    if (UpdatingReference()) {
        ASSERT_TRUE(SavePng(kReferencePath, mFirstFrame)) << "cannot write " << kReferencePath;
        std::printf("wrote the new reference picture %s\n", kReferencePath);
    }

    Picture reference;
    std::string error;
    ASSERT_TRUE(LoadPng(kReferencePath, reference, &error)) << error;
    // A reference that lost the car would make the comparison meaningless.
    const double carShare = double(CarPixelCount(reference)) / double(reference.width * reference.height);
    EXPECT_GE(carShare, kLeastCarShare);
    EXPECT_LE(carShare, kMostCarShare);

    const double differing = ShareDiffering(mFirstFrame, reference, kChannelTolerance);
    EXPECT_LE(differing, kMostDifferingShare)
        << differing * 100 << " % of the pixels differ by more than " << kChannelTolerance << "/255 from "
        << kReferencePath << "; if the look changed on purpose, run `make demo-reference`";
}

TEST_F(DemoEndToEndTest, HoldingWBringsTheCarCloser)
{
    ASSERT_NO_FATAL_FAILURE(StartDemo());
    const int before = CarPixelCount(mFirstFrame);
    // An inactive window is paused: keys would move nothing.
    ASSERT_TRUE(Activate(mWindow)) << "xdotool could not activate the window (is a window manager running?)";

    int latest = before;
    bool closer = false;
    {
        HeldKey forward("w");
        closer = PollUntil(kReactionTimeout, [&] {
            const std::optional<Picture> picture = Capture(mWindow);
            latest = picture ? CarPixelCount(*picture) : latest;
            return latest > before * 5 / 4;
        });
    }
    EXPECT_TRUE(closer) << "the car covered " << before << " pixels before and " << latest << " while W was held";
}

TEST_F(DemoEndToEndTest, DraggingRightTurnsTheViewSoTheCarMovesLeft)
{
    ASSERT_NO_FATAL_FAILURE(StartDemo());
    const double before = CarCentreX(mFirstFrame);
    ASSERT_GT(before, 0);

    // 20 pixels turn the view by 0.17 radians: the car's middle moves about 120 pixels.
    ASSERT_TRUE(DragRight(mWindow, 400, 300, 20)) << "xdotool could not drag over the window";
    double latest = before;
    const bool moved = PollUntil(kReactionTimeout, [&] {
        const std::optional<Picture> picture = Capture(mWindow);
        latest = picture ? CarCentreX(*picture) : latest;
        return latest >= 0 && latest < before - 40;
    });
    EXPECT_TRUE(moved) << "the car's middle was at column " << before << " before the drag and at " << latest
                       << " after it";
}

TEST_F(DemoEndToEndTest, ClosingTheWindowEndsTheProcessWithExitCodeZero)
{
    ASSERT_NO_FATAL_FAILURE(StartDemo());
    ASSERT_TRUE(Close(mWindow)) << "wmctrl could not close the window (is a window manager running?)";
    const std::optional<int> code = mDemo->WaitForExit(kExitTimeout);
    ASSERT_TRUE(code) << "the demo still runs after its window was closed";
    EXPECT_EQ(*code, 0) << "the demo said: " << mDemo->Output();
}

TEST_F(DemoEndToEndTest, FramesRaiseNoGlErrorWithTheStandInsGlChecksOn)
{
    // The Direct3D stand-in then asks GL for errors after each of its calls and reports them.
    ASSERT_NO_FATAL_FAILURE(StartDemo({{"VELMORA_GL_CHECK", "1"}}));
    ASSERT_TRUE(Close(mWindow)) << "wmctrl could not close the window (is a window manager running?)";
    const std::optional<int> code = mDemo->WaitForExit(kExitTimeout);
    ASSERT_TRUE(code) << "the demo still runs after its window was closed";
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(mDemo->Output().find("GL error"), std::string::npos) << "the demo said: " << mDemo->Output();
}

// A copy of the demo's data files without one of them, removed with the folder when done.
class DataCopyWithout {
public:
    explicit DataCopyWithout(const std::string& missingFile)
    {
        char folder[] = "/tmp/velmora-demo-data-XXXXXX";
        if (!mkdtemp(folder))
            return;
        mFolder = folder;
        for (const char* file : {kShaderPath, kModelPath}) {
            const fs::path source = fs::path(file).parent_path();
            fs::create_directories(mFolder / source);
            fs::copy(source, mFolder / source, fs::copy_options::recursive);
        }
        fs::remove(mFolder / missingFile);
    }
    ~DataCopyWithout()
    {
        std::error_code ignored;
        if (!mFolder.empty())
            fs::remove_all(mFolder, ignored);
    }
    DataCopyWithout(const DataCopyWithout&) = delete;
    DataCopyWithout& operator=(const DataCopyWithout&) = delete;

    const fs::path& Folder() const { return mFolder; }

private:
    fs::path mFolder;
};

class MissingDataFileTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MissingDataFileTest, EndsTheDemoWithAMessageNamingTheFileAndExitCodeOne)
{
    const std::string missing = GetParam();
    DataCopyWithout data(missing);
    ASSERT_FALSE(data.Folder().empty());
    ASSERT_TRUE(fs::exists(data.Folder() / (missing == kModelPath ? kShaderPath : kModelPath)));

    DemoProcess demo({VELMORA_DEMO_PATH}, data.Folder().string());
    const std::optional<int> code = demo.WaitForExit(kStartTimeout);
    ASSERT_TRUE(code) << "the demo still runs without " << missing;
    // 1 is the demo's code for a start that could not create what it draws; a crash or a
    // sanitizer's report would end it otherwise.
    EXPECT_EQ(*code, 1) << "the demo said: " << demo.Output();
    EXPECT_NE(demo.Output().find(missing), std::string::npos) << "the demo said: " << demo.Output();
}

INSTANTIATE_TEST_SUITE_P(ModelAndShader, MissingDataFileTest, ::testing::Values(kModelPath, kShaderPath),
                         [](const ::testing::TestParamInfo<const char*>& test) {
                             return std::string(test.param) == kModelPath ? "Model" : "Shader";
                         });

} // namespace

// The demo's overlay on the test display with real X input: hidden at start, F1 shows and
// hides it, its slider changes the light without turning the camera, keys typed into its text
// field do not fly the camera, and its wireframe toggle draws the car in lines.
//
// Where things are is the overlay's own layout in client coordinates: its window at (10, 10),
// the light direction's three sliders on one row, the wireframe box below the colour.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "demo_process.h"
#include "desktop.h"
#include "picture.h"
#include "polling.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kStartTimeout = 60s;
constexpr auto kStepTimeout = 20s;

// The overlay's window and what the test reaches in it.
constexpr int kOverlayLeft = 10;
constexpr int kOverlayTop = 10;
constexpr int kOverlayBottom = 202;
constexpr int kLightXSliderLeft = 18; // the light direction's x slider, 0 at start
constexpr int kLightXSliderRight = 84;
constexpr int kLightSliderY = 140;
constexpr int kWireframeBoxX = 27;
constexpr int kWireframeBoxY = 186;
// The car is judged below the overlay, where the overlay never draws.
constexpr int kSceneTop = kOverlayBottom + 8;

// What the car shows below the overlay: how many pixels are not the clear colour, their mean
// column and their summed brightness.
struct SceneMeasure {
    int pixels = 0;
    double centreX = 0.0;
    double brightness = 0.0;
};

SceneMeasure MeasureScene(const Picture& picture)
{
    SceneMeasure measure;
    for (int y = kSceneTop; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgb colour = picture.At(x, y);
            if (colour == kClearColour)
                continue;
            ++measure.pixels;
            measure.centreX += x;
            measure.brightness += colour.r + colour.g + colour.b;
        }
    }
    if (measure.pixels)
        measure.centreX /= measure.pixels;
    return measure;
}

// Whether the overlay's corner shows: its title bar instead of the clear colour.
bool OverlayShown(const Picture& picture)
{
    return picture.At(kOverlayLeft + 5, kOverlayTop + 5) != kClearColour;
}

// Whether the light's x slider is drawn differently in the two pictures.
bool SliderRowDiffers(const Picture& picture, const Picture& before)
{
    for (int x = kLightXSliderLeft; x <= kLightXSliderRight; ++x) {
        if (picture.At(x, kLightSliderY) != before.At(x, kLightSliderY))
            return true;
    }
    return false;
}

// Whether the overlay's window, above the scene, is drawn differently in the two pictures.
bool OverlayDiffers(const Picture& picture, const Picture& before)
{
    if (picture.width != before.width || picture.height != before.height)
        return true;
    for (int y = 0; y < kSceneTop; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.At(x, y) != before.At(x, y))
                return true;
        }
    }
    return false;
}

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDemo = std::make_unique<DemoProcess>(std::vector<std::string> {VELMORA_DEMO_PATH}, ".");
        ASSERT_TRUE(mDemo->Running()) << "the demo did not start: " << mDemo->Output();
        const std::optional<std::string> window = FindWindowOf(mDemo->Id(), kStartTimeout);
        ASSERT_TRUE(window) << "no window appeared; the demo said: " << mDemo->Output();
        mWindow = *window;
        ASSERT_TRUE(Activate(mWindow)) << "xdotool could not give the demo the focus";
        const std::optional<Picture> first = SteadyPictureWhere([](const Picture& picture) {
            return picture.At(0, 0) == kClearColour && MeasureScene(picture).pixels > 0;
        });
        ASSERT_TRUE(first) << "no frame showed the car; the demo said: " << mDemo->Output();
        mPicture = *first;
    }

    // The first picture that satisfies `wanted`, as does the next one taken, whose scene below
    // the overlay is the same, so that no half-drawn frame is judged. (The overlay's figures
    // change every second.)
    std::optional<Picture> SteadyPictureWhere(const std::function<bool(const Picture&)>& wanted)
    {
        std::optional<Picture> last;
        const bool seen = PollUntil(kStepTimeout, [&] {
            std::optional<Picture> picture = Capture(mWindow);
            if (!picture || !wanted(*picture)) {
                last.reset();
                return false;
            }
            bool steady = last && last->width == picture->width && last->height == picture->height;
            for (int y = kSceneTop; steady && y < picture->height; ++y) {
                for (int x = 0; steady && x < picture->width; ++x)
                    steady = last->At(x, y) == picture->At(x, y);
            }
            last = std::move(picture);
            return steady;
        });
        if (!seen)
            return std::nullopt;
        return last;
    }

    // Waits for two frames that draw the overlay differently from the one before (its figures
    // change every second): the demo began the second after the first was on the screen, so it
    // polled the keys held now at least once, however slowly the machine draws.
    bool NewFrames()
    {
        std::optional<Picture> last = Capture(mWindow);
        int changes = 0;
        return last && PollUntil(kStepTimeout, [&] {
                   std::optional<Picture> picture = Capture(mWindow);
                   if (picture && OverlayDiffers(*picture, *last)) {
                       ++changes;
                       last = std::move(picture);
                   }
                   return changes >= 2;
               });
    }

    std::unique_ptr<DemoProcess> mDemo;
    std::string mWindow;
    Picture mPicture;
};

TEST_F(OverlayTest, HiddenAtStartAndF1ShowsAndHidesIt)
{
    EXPECT_FALSE(OverlayShown(mPicture));

    ASSERT_TRUE(PressKey("F1"));
    const std::optional<Picture> shown = SteadyPictureWhere(OverlayShown);
    ASSERT_TRUE(shown) << "F1 did not show the overlay; the demo said: " << mDemo->Output();
    EXPECT_EQ(MeasureScene(*shown).pixels, MeasureScene(mPicture).pixels) << "the overlay changed the scene";

    ASSERT_TRUE(PressKey("F1"));
    const std::optional<Picture> hidden = SteadyPictureWhere(
        [](const Picture& picture) { return !OverlayShown(picture); });
    ASSERT_TRUE(hidden) << "a second F1 did not hide the overlay";
    EXPECT_EQ(*hidden, mPicture) << "the hidden overlay left something behind";
}

TEST_F(OverlayTest, ItsSliderChangesTheLightWithoutTurningTheCamera)
{
    ASSERT_TRUE(PressKey("F1"));
    ASSERT_TRUE(SteadyPictureWhere(OverlayShown));
    const SceneMeasure before = MeasureScene(mPicture);

    ASSERT_TRUE(Drag(mWindow, kLightXSliderLeft + 2, kLightSliderY, kLightXSliderRight - 2, kLightSliderY));
    const std::optional<Picture> lit = SteadyPictureWhere(
        [&](const Picture& picture) { return MeasureScene(picture).brightness != before.brightness; });
    ASSERT_TRUE(lit) << "dragging the light's slider left the car's light as it was";
    const SceneMeasure after = MeasureScene(*lit);
    EXPECT_EQ(after.pixels, before.pixels) << "the camera moved";
    EXPECT_DOUBLE_EQ(after.centreX, before.centreX) << "the camera turned";
}

TEST_F(OverlayTest, KeysTypedIntoItsTextFieldDoNotFlyTheCamera)
{
    ASSERT_TRUE(PressKey("F1"));
    ASSERT_TRUE(SteadyPictureWhere(OverlayShown));
    const int pixelsBefore = MeasureScene(mPicture).pixels;

    // Ctrl+click makes the slider a text field, which takes the keyboard until Escape. The
    // pointer rests on the slider first, so that its hover colour is not taken for the field;
    // W is held only once the field shows, since a loaded machine may draw the click frames later.
    // Dear ImGui and the demo read keys and buttons as states once a frame, so each is held for
    // frames the demo drew.
    const int sliderX = (kLightXSliderLeft + kLightXSliderRight) / 2;
    ASSERT_TRUE(Hover(mWindow, sliderX, kLightSliderY));
    const std::optional<Picture> hovered = SteadyPictureWhere(
        [&](const Picture& picture) { return SliderRowDiffers(picture, mPicture); });
    ASSERT_TRUE(hovered) << "resting on the slider did not light it";
    {
        HeldKey control("ctrl");
        ASSERT_TRUE(NewFrames());
        HeldButton button;
        ASSERT_TRUE(NewFrames()) << "the demo drew no frames while the button was down";
    }
    ASSERT_TRUE(SteadyPictureWhere([&](const Picture& picture) { return SliderRowDiffers(picture, *hovered); }))
        << "Ctrl+click left the slider a slider";
    {
        HeldKey w("w");
        ASSERT_TRUE(NewFrames()) << "the demo drew no frames while W was held";
    }
    const std::optional<Picture> typing = SteadyPictureWhere([](const Picture&) { return true; });
    ASSERT_TRUE(typing);
    EXPECT_EQ(MeasureScene(*typing).pixels, pixelsBefore) << "W reached the camera while the text field had the keys";

    {
        HeldKey escape("Escape");
        ASSERT_TRUE(NewFrames()) << "the demo drew no frames while Escape was held";
    }
    {
        HeldKey w("w");
        const bool closer = PollUntil(kStepTimeout, [&] {
            const std::optional<Picture> picture = Capture(mWindow);
            return picture && MeasureScene(*picture).pixels > pixelsBefore;
        });
        EXPECT_TRUE(closer) << "with the text field closed, W did not bring the car closer";
    }
    const std::optional<Picture> flown = SteadyPictureWhere(
        [&](const Picture& picture) { return MeasureScene(picture).pixels > pixelsBefore; });
    EXPECT_TRUE(flown) << "the car did not stay closer once W was let go";
}

TEST_F(OverlayTest, WireframeDrawsTheCarInLinesAndStaysWhenTheOverlayIsHidden)
{
    ASSERT_TRUE(PressKey("F1"));
    ASSERT_TRUE(SteadyPictureWhere(OverlayShown));
    const int solidPixels = MeasureScene(mPicture).pixels;

    ASSERT_TRUE(Click(mWindow, kWireframeBoxX, kWireframeBoxY));
    const std::optional<Picture> lines = SteadyPictureWhere(
        [&](const Picture& picture) { return MeasureScene(picture).pixels < solidPixels * 3 / 4; });
    ASSERT_TRUE(lines) << "the wireframe box did not change the car's fill";
    EXPECT_GT(MeasureScene(*lines).pixels, solidPixels / 20) << "the lines should still show the car";

    ASSERT_TRUE(PressKey("F1"));
    const std::optional<Picture> hidden = SteadyPictureWhere(
        [](const Picture& picture) { return !OverlayShown(picture); });
    ASSERT_TRUE(hidden);
    EXPECT_EQ(MeasureScene(*hidden).pixels, MeasureScene(*lines).pixels) << "hiding the overlay undid the wireframe";

    ASSERT_TRUE(Close(mWindow));
    const std::optional<int> code = mDemo->WaitForExit(kStepTimeout);
    ASSERT_TRUE(code) << "the demo still runs after its window was closed";
    EXPECT_EQ(*code, 0) << "the demo said: " << mDemo->Output();
}

} // namespace

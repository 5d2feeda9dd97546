// Dear ImGui's own Win32 + Direct3D 11 example program, built unchanged from libimgui-dev's
// files, on the test display with real X input: the pointer hovers and clicks a checkbox, drags
// a window by its title bar, types into a text field, turns the wheel, and the window manager
// resizes and closes the main window. Each step is judged by the picture the window shows.
//
// Where things are is Dear ImGui 1.86's own first-use layout in client coordinates, the same
// on every build: "Hello, world!" at (60, 60), the demo window at (650, 20), 550 x 680.
// VELMORA_IMGUI_EXAMPLE_COMMAND runs the same steps against another build of the example,
// such as "wine build-cross/windows/bin/imgui_example.exe" with the cross build's Wine prefix.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "demo_process.h"
#include "desktop.h"
#include "picture.h"
#include "polling.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kStartTimeout = 30s;
constexpr auto kStepTimeout = 20s;
const char* const kTitle = "Dear ImGui DirectX11 Example";

// The example's clear colour (0.45, 0.55, 0.60) and Dear ImGui's dark style over it.
constexpr Rgb kClearColour = {115, 140, 153};

// Places in the first-use layout, in client coordinates.
constexpr int kCheckboxX = 77; // the centre of "Demo Window"'s box
constexpr int kCheckboxY = 113;
constexpr int kHelloTitleX = 200; // a point on "Hello, world!"'s title bar, clear of its text
constexpr int kHelloTitleY = 69;
constexpr int kSliderX = 177; // the centre of the "float" slider
constexpr int kSliderY = 159;
constexpr int kSliderLeft = 68;
constexpr int kSliderRight = 287;
constexpr int kDemoWindowLeft = 650;
constexpr int kDemoWindowRight = 1199;
constexpr int kDemoWindowBottom = 699;
constexpr int kWidgetsHeaderX = 700;
constexpr int kWidgetsHeaderY = 165;
constexpr int kBasicNodeY = 185; // the first node under "Widgets" once it is open
constexpr int kRowHalfHeight = 12; // clear of the lit band of a header or node under the pointer
// Where "Hello, world!" goes: clear of the demo window.
constexpr int kDragX = 200;
constexpr int kDragY = 300;

bool Near(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

bool IsClear(const Rgb& colour)
{
    return Near(colour, kClearColour, 2);
}

// The check mark and the slider's grab are the style's blue.
bool IsBlue(const Rgb& colour)
{
    return colour.b > 200 && colour.r < 110 && colour.g > 110;
}

// Whether the box centred at (x, y) shows its check mark, a thin blue stroke.
bool IsChecked(const Picture& picture, int x, int y)
{
    for (int dy = -7; dy <= 7; ++dy) {
        for (int dx = -7; dx <= 7; ++dx) {
            if (IsBlue(picture.At(x + dx, y + dy)))
                return true;
        }
    }
    return false;
}

// The mean column of the blue pixels in one row between two columns; -1 without any.
double BlueCentre(const Picture& picture, int y, int left, int right)
{
    double sum = 0.0;
    int count = 0;
    for (int x = left; x <= right; ++x) {
        if (IsBlue(picture.At(x, y))) {
            sum += x;
            ++count;
        }
    }
    return count ? sum / count : -1.0;
}

// Whether two pictures of one size agree from column `left` on (and from row `top` down).
bool SameFrom(const Picture& a, const Picture& b, int left, int top = 0)
{
    if (a.width != b.width || a.height != b.height)
        return false;
    for (int y = top; y < a.height; ++y) {
        for (int x = left; x < a.width; ++x) {
            if (a.At(x, y) != b.At(x, y))
                return false;
        }
    }
    return true;
}

// How far the rows of a region moved up between two pictures: the shift that makes the most
// rows of `after` equal the rows `shift` below them in `before`.
int UpwardShift(const Picture& before, const Picture& after, int left, int right, int top, int bottom)
{
    int best = 0;
    int bestMatches = -1;
    for (int shift = 0; shift < bottom - top; ++shift) {
        int matches = 0;
        for (int y = top; y + shift <= bottom; ++y) {
            bool same = true;
            for (int x = left; x <= right && same; ++x)
                same = before.At(x, y + shift) == after.At(x, y);
            matches += same ? 1 : 0;
        }
        if (matches > bestMatches) {
            best = shift;
            bestMatches = matches;
        }
    }
    return best;
}

std::vector<std::string> ExampleCommand()
{
    const char* override = std::getenv("VELMORA_IMGUI_EXAMPLE_COMMAND");
    if (!override || !*override)
        return {VELMORA_IMGUI_EXAMPLE_PATH};
    std::vector<std::string> command;
    std::istringstream words(override);
    for (std::string word; words >> word;)
        command.push_back(word);
    return command;
}

class ImGuiExampleTest : public ::testing::Test {
protected:
    // Starts the example in an empty folder of its own (it reads and writes imgui.ini in its
    // working folder), puts its window at the screen's top-left corner so that all of it is on
    // the screen, and waits for the first steady frame with both of Dear ImGui's windows.
    void SetUp() override
    {
        char folder[] = "/tmp/velmora-imgui-example-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        mFolder = folder;
        mExample = std::make_unique<DemoProcess>(ExampleCommand(), mFolder.string());
        ASSERT_TRUE(mExample->Running()) << "the example did not start: " << mExample->Output();
        const std::optional<std::string> window = FindWindowOf(mExample->Id(), kStartTimeout);
        ASSERT_TRUE(window) << "no window appeared; the example said: " << mExample->Output();
        mWindow = *window;
        ASSERT_TRUE(Move(mWindow, 0, 0));
        ASSERT_TRUE(Activate(mWindow)) << "xdotool could not give the example the focus";
        const std::optional<Picture> first = SteadyPictureWhere([](const Picture& picture) {
            return picture.width > kDemoWindowRight && IsChecked(picture, kCheckboxX, kCheckboxY) &&
                   !IsClear(picture.At(kDemoWindowLeft + 100, kDemoWindowBottom - 100));
        });
        if (!first) {
            const std::optional<Picture> seen = Capture(mWindow);
            FAIL() << "no frame showed the checked box and the demo window ("
                   << (seen ? Keep(*seen, "start") : std::string("no picture"))
                   << "); the example said: " << mExample->Output();
        }
        mPicture = *first;
    }

    void TearDown() override
    {
        mExample.reset();
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }

    // The first picture that satisfies `wanted`, as does the next one taken, which also shows
    // the same demo window, so that no half-drawn frame is judged; nothing when none came within
    // the step's time. (The frame-rate line of "Hello, world!" changes every frame.)
    std::optional<Picture> SteadyPictureWhere(const std::function<bool(const Picture&)>& wanted)
    {
        std::optional<Picture> last;
        const bool seen = PollUntil(kStepTimeout, [&] {
            std::optional<Picture> picture = Capture(mWindow);
            if (!picture || !wanted(*picture)) {
                last.reset();
                return false;
            }
            const bool steady = last && SameFrom(*last, *picture, kDemoWindowLeft - 20);
            last = std::move(picture);
            return steady;
        });
        if (!seen)
            return std::nullopt;
        return last;
    }

    // Waits for two new frames (the frame-rate line changes every frame): the example began
    // the second after the first was on the screen, so it has read all input given before the
    // call. Dear ImGui reads buttons and keys as states once a frame, and a press and release
    // that fall between two of its frames never reach it.
    bool NewFrames()
    {
        std::optional<Picture> last = Capture(mWindow);
        int changes = 0;
        return last && PollUntil(kStepTimeout, [&] {
                   std::optional<Picture> picture = Capture(mWindow);
                   if (picture && *picture != *last) {
                       ++changes;
                       last = std::move(picture);
                   }
                   return changes >= 2;
               });
    }

    // A left click at (x, y) that the example sees however slowly it draws: the pointer rests
    // there for frames of its own, and the button stays down for more.
    bool ClickAt(int x, int y)
    {
        if (!Hover(mWindow, x, y) || !NewFrames())
            return false;
        HeldButton button;
        return NewFrames();
    }

    // Presses the left button at (x, y) and lets go at (toX, toY), each for frames of its own.
    bool DragAt(int x, int y, int toX, int toY)
    {
        if (!Hover(mWindow, x, y) || !NewFrames())
            return false;
        HeldButton button;
        return NewFrames() && Hover(mWindow, toX, toY) && NewFrames();
    }

    // Holds an X key ("Return") for frames of the example's own.
    bool PressAcrossFrames(const std::string& key)
    {
        HeldKey held(key);
        return NewFrames();
    }

    // Saves a picture next to the test's output for a person to look at when a step fails.
    std::string Keep(const Picture& picture, const std::string& name)
    {
        const fs::path path = fs::temp_directory_path() / ("velmora-imgui-example-" + name + ".png");
        SavePng(path.string(), picture);
        return path.string();
    }

    fs::path mFolder;
    std::unique_ptr<DemoProcess> mExample;
    std::string mWindow;
    Picture mPicture;
};

TEST_F(ImGuiExampleTest, RealInputDrivesTheWidgetsAndTheWindowAndClosingEndsWithCodeZero)
{
    // Hovering the box lights its frame; the box is still checked.
    ASSERT_TRUE(Hover(mWindow, kCheckboxX, kCheckboxY));
    const Rgb frameBefore = mPicture.At(kCheckboxX - 7, kCheckboxY - 7);
    std::optional<Picture> hovered = SteadyPictureWhere(
        [&](const Picture& picture) { return picture.At(kCheckboxX - 7, kCheckboxY - 7) != frameBefore; });
    ASSERT_TRUE(hovered) << "hovering left the checkbox's frame as it was: " << Keep(mPicture, "hover");
    EXPECT_TRUE(IsChecked(*hovered, kCheckboxX, kCheckboxY));

    // A click clears the box, and the demo window it stands for goes.
    ASSERT_TRUE(ClickAt(kCheckboxX, kCheckboxY));
    std::optional<Picture> unchecked = SteadyPictureWhere(
        [](const Picture& picture) { return !IsChecked(picture, kCheckboxX, kCheckboxY); });
    ASSERT_TRUE(unchecked) << "the click left the box checked: " << Keep(*hovered, "click");
    EXPECT_TRUE(IsClear(unchecked->At(kDemoWindowLeft + 100, kDemoWindowBottom - 100)))
        << "the demo window is still there: " << Keep(*unchecked, "click");

    // Dragged by its title bar, "Hello, world!" lands where the pointer let go, and its old
    // place shows the clear colour.
    const Rgb title = unchecked->At(kHelloTitleX, kHelloTitleY);
    ASSERT_TRUE(DragAt(kHelloTitleX, kHelloTitleY, kHelloTitleX + kDragX, kHelloTitleY + kDragY));
    std::optional<Picture> moved = SteadyPictureWhere([&](const Picture& picture) {
        return IsClear(picture.At(kHelloTitleX, kHelloTitleY)) &&
               picture.At(kHelloTitleX + kDragX, kHelloTitleY + kDragY) == title;
    });
    ASSERT_TRUE(moved) << "the window is not where the drag ended: " << Keep(*unchecked, "drag");
    const int sliderY = kSliderY + kDragY;
    const double grabBefore = BlueCentre(*moved, sliderY, kSliderLeft + kDragX, kSliderRight + kDragX);
    ASSERT_GE(grabBefore, 0.0) << "no slider grab: " << Keep(*moved, "drag");
    EXPECT_LT(grabBefore, kSliderLeft + kDragX + 20) << "the slider should start at 0";

    // Ctrl+click makes the slider a text field; the typed value moves its grab to the middle.
    {
        HeldKey control("ctrl");
        ASSERT_TRUE(ClickAt(kSliderX + kDragX, sliderY));
    }
    ASSERT_TRUE(TypeText("0.5"));
    ASSERT_TRUE(PressAcrossFrames("Return"));
    std::optional<Picture> typed = SteadyPictureWhere([&](const Picture& picture) {
        const double grab = BlueCentre(picture, sliderY, kSliderLeft + kDragX, kSliderRight + kDragX);
        return std::abs(grab - (kSliderX + kDragX)) < 10.0;
    });
    ASSERT_TRUE(typed) << "the typed 0.5 did not reach the slider: " << Keep(*moved, "type");

    // The demo window back, its "Widgets" section and "Basic" in it open, three notches of the
    // wheel scroll its contents up.
    ASSERT_TRUE(ClickAt(kCheckboxX + kDragX, kCheckboxY + kDragY));
    std::optional<Picture> opened = SteadyPictureWhere(
        [](const Picture& picture) { return !IsClear(picture.At(kDemoWindowLeft + 100, kDemoWindowBottom - 100)); });
    ASSERT_TRUE(opened) << "the demo window did not come back";
    // A node is open once the rows below it change: its own row also lights while the pointer
    // rests on it and the button is down.
    for (const int headerY : {kWidgetsHeaderY, kBasicNodeY}) {
        const Picture before = *opened;
        ASSERT_TRUE(ClickAt(kWidgetsHeaderX, headerY));
        opened = SteadyPictureWhere([&](const Picture& picture) {
            return !SameFrom(before, picture, kDemoWindowLeft - 20, headerY + kRowHalfHeight);
        });
        ASSERT_TRUE(opened) << "the click at (" << kWidgetsHeaderX << ", " << headerY << ") opened nothing";
    }
    const int listLeft = kDemoWindowLeft + 10;
    const int listRight = kDemoWindowLeft + 200;
    const int listTop = 90;
    const int listBottom = kDemoWindowBottom - 20;
    ASSERT_TRUE(Scroll(mWindow, kDemoWindowLeft + 275, 400, 3));
    std::optional<Picture> scrolled = SteadyPictureWhere([&](const Picture& picture) {
        return UpwardShift(*opened, picture, listLeft, listRight, listTop, listBottom) > 0;
    });
    ASSERT_TRUE(scrolled) << "the wheel did not scroll the demo window: " << Keep(*opened, "scroll");
    // Five lines of Dear ImGui's 13-pixel font a notch.
    EXPECT_EQ(UpwardShift(*opened, *scrolled, listLeft, listRight, listTop, listBottom), 3 * 65)
        << Keep(*scrolled, "scroll");

    // Made smaller, the window shows the same demo window up to its new right edge. The pointer
    // first leaves the list, where it lights the row under it.
    ASSERT_TRUE(Hover(mWindow, kDemoWindowLeft - 30, kDemoWindowBottom));
    const Picture hoveringList = *scrolled;
    scrolled = SteadyPictureWhere(
        [&](const Picture& picture) { return !SameFrom(hoveringList, picture, kDemoWindowLeft - 20); });
    ASSERT_TRUE(scrolled) << "the list's row stayed lit after the pointer left";
    const int width = 900;
    const int height = 600;
    ASSERT_TRUE(Resize(mWindow, width, height));
    std::optional<Picture> resized = SteadyPictureWhere(
        [&](const Picture& picture) { return picture.width == width && picture.height == height; });
    ASSERT_TRUE(resized) << "the window did not take the new size";
    for (int y = 0; y < height; y += 7) {
        for (int x = kDemoWindowLeft - 20; x < width; x += 3) {
            ASSERT_EQ(resized->At(x, y), scrolled->At(x, y))
                << "at (" << x << ", " << y << "): " << Keep(*resized, "resize") << " against "
                << Keep(*scrolled, "before-resize");
        }
    }

    ASSERT_TRUE(Close(mWindow));
    const std::optional<int> code = mExample->WaitForExit(kStepTimeout);
    ASSERT_TRUE(code) << "the example still runs after its window was closed";
    EXPECT_EQ(*code, 0) << "the example said: " << mExample->Output();
}

} // namespace

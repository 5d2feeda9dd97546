// Real message-box dialogs on the X server, answered from outside with xdotool.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "x11_driver.h"

namespace {

// Presses a key in the dialog titled caption once it shows; closes the dialog if the key
// did not end it, so that a test can fail but never hang.
class DialogAnswerer {
public:
    DialogAnswerer(std::string caption, std::string key)
        : mThread([this, caption = std::move(caption), key = std::move(key)] { Answer(caption, key); })
    {
    }

    ~DialogAnswerer() { Finish(); }

    // Waits for the answering thread; whether it pressed the key.
    bool Finish()
    {
        mDone = true;
        if (mThread.joinable())
            mThread.join();
        return mPressed;
    }

private:
    void Answer(const std::string& caption, const std::string& key)
    {
        // SDL names its dialog only through _NET_WM_NAME, which wmctrl reads and xdotool's search does not.
        const std::string find = "wmctrl -l | grep ' " + caption + "$' | cut -d' ' -f1 | head -n1";
        std::string dialog;
        for (int attempt = 0; attempt < 100 && dialog.empty() && !mDone; ++attempt) {
            dialog = Output(find);
            if (dialog.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (dialog.empty())
            return;
        mPressed = std::system(("xdotool windowactivate --sync " + dialog + " key " + key).c_str()) == 0;
        for (int wait = 0; wait < 100 && !mDone; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!mDone)
            std::system(("wmctrl -i -c " + dialog).c_str());
    }

    static std::string Output(const std::string& command)
    {
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[64];
            while (fgets(buffer, sizeof buffer, pipe))
                output += buffer;
            pclose(pipe);
        }
        while (!output.empty() && output.back() == '\n')
            output.pop_back();
        return output;
    }

    std::atomic<bool> mDone{false};
    std::atomic<bool> mPressed{false};
    std::thread mThread;
};

struct DialogCase {
    UINT type;
    const char* key;
    int answer;
};

class RealDialog : public ::testing::TestWithParam<DialogCase> {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the X server that scripts/run-tests.sh starts";
        unsetenv("VELMORA_MESSAGE_BOX");
    }
};

TEST_P(RealDialog, ReturnsTheButtonPressed)
{
    DialogAnswerer answerer("Velmora dialog test", GetParam().key);
    const int answer = MessageBoxW(nullptr, L"Do you want to debug the application?", L"Velmora dialog test", GetParam().type);
    EXPECT_TRUE(answerer.Finish());
    EXPECT_EQ(answer, GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Buttons, RealDialog,
                         ::testing::Values(DialogCase{MB_YESNO | MB_ICONERROR, "Return", IDYES},
                                           DialogCase{MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2, "Return", IDNO},
                                           DialogCase{MB_OKCANCEL, "Escape", IDCANCEL},
                                           DialogCase{MB_OK | MB_ICONINFORMATION, "Return", IDOK}));

TEST(PrintedMessageBox, IsAskedForByTheEnvironmentEvenWithADisplay)
{
    setenv("VELMORA_MESSAGE_BOX", "print", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, L"No dialog", L"Velmora print test", MB_YESNO | MB_ICONERROR), IDNO);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[MessageBoxW] Velmora print test\nNo dialog\n[MessageBoxW] answered No without a dialog\n");
    unsetenv("VELMORA_MESSAGE_BOX");
}

} // namespace

// Real message-box dialogs on the X server, answered from outside with xdotool.
#include <windows.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Presses a key in the dialog titled caption once it shows, from a background shell: SDL
// forks to show the dialog, and a thread of this process running commands meanwhile could
// leave the child stuck on a lock. The shell closes the dialog if the key did not end it,
// so that a test can fail but never hang.
class DialogAnswerer {
public:
    DialogAnswerer(const std::string& caption, const std::string& key)
        : mResultFile(::testing::TempDir() + "velmora_dialog_answer_" + std::to_string(getpid()))
    {
        std::remove(mResultFile.c_str());
        // SDL names its dialog only through _NET_WM_NAME, which wmctrl reads and xdotool's search does not.
        const std::string script = "for i in $(seq 100); do"
                                   "  id=$(wmctrl -l | grep ' " +
                                   caption +
                                   "$' | cut -d' ' -f1 | head -n1); [ -n \"$id\" ] && break; sleep 0.1;"
                                   " done;"
                                   " if [ -z \"$id\" ]; then echo notfound > " +
                                   mResultFile +
                                   "; exit; fi;"
                                   " if xdotool windowactivate --sync $id key --clearmodifiers " +
                                   key + "; then echo pressed > " + mResultFile +
                                   ";"
                                   " else echo failed > " +
                                   mResultFile +
                                   "; fi;"
                                   " for i in $(seq 50); do wmctrl -l | grep -q ' " +
                                   caption +
                                   "$' || exit; sleep 0.1; done;"
                                   " wmctrl -i -c $id";
        std::system(("sh -c \"" + Escaped(script) + "\" >/dev/null 2>&1 &").c_str());
    }

    // Waits for the shell's verdict: "pressed", "failed" or "notfound".
    std::string Result() const
    {
        for (int attempt = 0; attempt < 200; ++attempt) {
            std::ifstream file(mResultFile);
            std::string verdict;
            if (file >> verdict)
                return verdict;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "no answer";
    }

private:
    static std::string Escaped(const std::string& text)
    {
        std::string escaped;
        for (const char c : text) {
            if (c == '"' || c == '\\' || c == '$' || c == '`')
                escaped += '\\';
            escaped += c;
        }
        return escaped;
    }

    std::string mResultFile;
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
    const DialogAnswerer answerer("Velmora dialog test", GetParam().key);
    const int answer = MessageBoxW(nullptr, L"Do you want to debug the application?", L"Velmora dialog test",
                                   GetParam().type);
    EXPECT_EQ(answerer.Result(), "pressed");
    EXPECT_EQ(answer, GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Buttons, RealDialog,
                         ::testing::Values(DialogCase {MB_YESNO | MB_ICONERROR, "Return", IDYES},
                                           DialogCase {MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2, "Return", IDNO},
                                           DialogCase {MB_OKCANCEL, "Escape", IDCANCEL},
                                           DialogCase {MB_OK | MB_ICONINFORMATION, "Return", IDOK}));

TEST(PrintedMessageBox, IsAskedForByTheEnvironmentEvenWithADisplay)
{
    setenv("VELMORA_MESSAGE_BOX", "print", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, L"No dialog", L"Velmora print test", MB_YESNO | MB_ICONERROR), IDNO);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[MessageBoxW] Velmora print test\nNo dialog\n[MessageBoxW] answered No without a dialog\n");
    unsetenv("VELMORA_MESSAGE_BOX");
}

} // namespace

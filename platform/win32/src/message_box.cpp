// Message boxes: an SDL dialog with the requested buttons when a screen is there, and an
// automatic answer printed to stderr when none is (see win32_hooks.h).
#include <windows.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text.h"
#include "win32_hooks.h"
#include "win32_sdl.h"

namespace {

constexpr UINT kButtonSetMask = 0x0000000F;
constexpr UINT kIconMask = 0x000000F0;
constexpr UINT kDefaultButtonMask = 0x00000F00;
constexpr UINT kDefaultButtonShift = 8;

struct ButtonSet {
    UINT type;
    std::vector<int> answers; // in the order shown
};

const std::vector<ButtonSet>& ButtonSets()
{
    static const std::vector<ButtonSet> sets = {
        {MB_OK, {IDOK}},
        {MB_OKCANCEL, {IDOK, IDCANCEL}},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
        {MB_YESNO, {IDYES, IDNO}},
    };
    return sets;
}

const ButtonSet* FindButtonSet(UINT type)
{
    for (const ButtonSet& set : ButtonSets()) {
        if (set.type == (type & kButtonSetMask))
            return &set;
    }
    return nullptr;
}

const char* ButtonLabel(int answer)
{
    switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
    }
}

bool Offers(const ButtonSet& set, int answer)
{
    return std::find(set.answers.begin(), set.answers.end(), answer) != set.answers.end();
}

// The answer that lets the program go on without acting: No, else Cancel, else OK.
int DecliningAnswer(const ButtonSet& set)
{
    for (const int answer : {IDNO, IDCANCEL, IDOK}) {
        if (Offers(set, answer))
            return answer;
    }
    return set.answers.front();
}

win32::MessageBoxAnswerer& Answerer()
{
    static win32::MessageBoxAnswerer answerer;
    return answerer;
}

bool EnvironmentIs(const char* name, const char* value)
{
    const char* set = std::getenv(name);
    return set && std::strcmp(set, value) == 0;
}

bool DialogWanted()
{
    return !EnvironmentIs("VELMORA_MESSAGE_BOX", "print") && !EnvironmentIs("SDL_VIDEODRIVER", "offscreen") &&
           !EnvironmentIs("SDL_VIDEODRIVER", "dummy");
}

Uint32 DialogKind(UINT type)
{
    switch (type & kIconMask) {
    case MB_ICONHAND: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION: return SDL_MESSAGEBOX_WARNING;
    case MB_ICONQUESTION:
    case MB_ICONASTERISK: return SDL_MESSAGEBOX_INFORMATION;
    default: return 0;
    }
}

// The answer pressed, or 0 when no dialog could be shown.
int ShowDialog(const win32::MessageBoxRequest& request, const ButtonSet& set)
{
    const size_t defaultIndex = std::min<size_t>((request.type & kDefaultButtonMask) >> kDefaultButtonShift,
                                                 set.answers.size() - 1);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < set.answers.size(); ++i) {
        const int answer = set.answers[i];
        Uint32 flags = 0;
        if (i == defaultIndex)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (answer == IDCANCEL || (answer == IDOK && set.answers.size() == 1))
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back(SDL_MessageBoxButtonData {flags, answer, ButtonLabel(answer)});
    }
    const std::string text = win32::WideToUtf8(request.text);
    const std::string caption = win32::WideToUtf8(request.caption);
    const SDL_MessageBoxData dialog {DialogKind(request.type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                     win32::SdlWindowOf(request.owner),
                                     caption.c_str(),
                                     text.c_str(),
                                     static_cast<int>(buttons.size()),
                                     buttons.data(),
                                     nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&dialog, &pressed) != 0)
        return 0;
    // Closing the dialog without a button declines.
    return pressed < 0 ? DecliningAnswer(set) : pressed;
}

int AnswerAutomatically(const win32::MessageBoxRequest& request, const ButtonSet& set)
{
    const int answer = DecliningAnswer(set);
    std::fprintf(stderr, "[MessageBoxW] %s\n%s\n[MessageBoxW] answered %s without a dialog\n",
                 win32::WideToUtf8(request.caption).c_str(), win32::WideToUtf8(request.text).c_str(),
                 ButtonLabel(answer));
    return answer;
}

} // namespace

void win32::SetMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    Answerer() = std::move(answerer);
}

int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    const ButtonSet* set = FindButtonSet(uType);
    if (!set) {
        OutputDebugStringA(("MessageBoxW: button set " + std::to_string(uType & kButtonSetMask) +
                            " is not supported; MB_OK, MB_OKCANCEL, MB_YESNOCANCEL and MB_YESNO are\n")
                               .c_str());
        return 0;
    }
    const win32::MessageBoxRequest request {hWnd, lpText ? lpText : L"", lpCaption ? lpCaption : L"Error", uType};
    if (Answerer())
        return Answerer()(request);
    if (DialogWanted()) {
        if (const int pressed = ShowDialog(request, *set))
            return pressed;
    }
    return AnswerAutomatically(request, *set);
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    const std::wstring text = win32::Utf8ToWide(lpText ? lpText : "");
    const std::wstring caption = lpCaption ? win32::Utf8ToWide(lpCaption) : std::wstring();
    return MessageBoxW(hWnd, text.c_str(), lpCaption ? caption.c_str() : nullptr, uType);
}

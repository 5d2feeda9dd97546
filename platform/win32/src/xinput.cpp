// XInput over SDL's game controllers: the first four controllers opened are users 0 to 3.
// SDL's axes already run from -32768 to 32767 like XInput's thumbs (though upwards is
// negative), and its triggers from 0 to 32767.
#include <xinput.h>

#include <SDL.h>

#include <array>

namespace {

std::array<SDL_GameController*, XUSER_MAX_COUNT> gControllers {};
std::array<DWORD, XUSER_MAX_COUNT> gPacketNumbers {};
std::array<XINPUT_GAMEPAD, XUSER_MAX_COUNT> gLastStates {};
bool gEnabled = true;

bool StartControllers()
{
    static const bool started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return started;
}

// Opens the controllers SDL sees into free user slots and lets go of those unplugged.
void RefreshControllers()
{
    if (!StartControllers())
        return;
    SDL_GameControllerUpdate();
    for (SDL_GameController*& controller : gControllers) {
        if (controller && !SDL_GameControllerGetAttached(controller)) {
            SDL_GameControllerClose(controller);
            controller = nullptr;
        }
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i))
            continue;
        SDL_GameController* opened = SDL_GameControllerOpen(i);
        if (!opened)
            continue;
        bool known = false;
        for (SDL_GameController* controller : gControllers)
            known = known || controller == opened;
        if (known) {
            SDL_GameControllerClose(opened); // SDL counts opens; the slot keeps its own
            continue;
        }
        for (SDL_GameController*& controller : gControllers) {
            if (!controller) {
                controller = opened;
                opened = nullptr;
                break;
            }
        }
        if (opened)
            SDL_GameControllerClose(opened);
    }
}

SHORT Thumb(SDL_GameController* controller, SDL_GameControllerAxis axis, bool upwards)
{
    const int value = SDL_GameControllerGetAxis(controller, axis);
    if (!upwards)
        return static_cast<SHORT>(value);
    return static_cast<SHORT>(value == -32768 ? 32767 : -value);
}

BYTE Trigger(SDL_GameController* controller, SDL_GameControllerAxis axis)
{
    const int value = SDL_GameControllerGetAxis(controller, axis);
    return static_cast<BYTE>(value <= 0 ? 0 : value * 255 / 32767);
}

XINPUT_GAMEPAD ReadGamepad(SDL_GameController* controller)
{
    struct ButtonMapping {
        SDL_GameControllerButton button;
        WORD flag;
    };
    static constexpr ButtonMapping kButtons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
        {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
        {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
        {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
        {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
        {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
    };
    XINPUT_GAMEPAD pad {};
    for (const ButtonMapping& mapping : kButtons) {
        if (SDL_GameControllerGetButton(controller, mapping.button))
            pad.wButtons |= mapping.flag;
    }
    pad.bLeftTrigger = Trigger(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    pad.bRightTrigger = Trigger(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    pad.sThumbLX = Thumb(controller, SDL_CONTROLLER_AXIS_LEFTX, false);
    pad.sThumbLY = Thumb(controller, SDL_CONTROLLER_AXIS_LEFTY, true);
    pad.sThumbRX = Thumb(controller, SDL_CONTROLLER_AXIS_RIGHTX, false);
    pad.sThumbRY = Thumb(controller, SDL_CONTROLLER_AXIS_RIGHTY, true);
    return pad;
}

bool SamePad(const XINPUT_GAMEPAD& a, const XINPUT_GAMEPAD& b)
{
    return a.wButtons == b.wButtons && a.bLeftTrigger == b.bLeftTrigger && a.bRightTrigger == b.bRightTrigger &&
           a.sThumbLX == b.sThumbLX && a.sThumbLY == b.sThumbLY && a.sThumbRX == b.sThumbRX && a.sThumbRY == b.sThumbRY;
}

SDL_GameController* ControllerOf(DWORD user)
{
    RefreshControllers();
    return gControllers[user];
}

} // namespace

DWORD WINAPI XInputGetState(DWORD dwUserIndex, XINPUT_STATE* pState)
{
    if (dwUserIndex >= XUSER_MAX_COUNT || !pState)
        return ERROR_BAD_ARGUMENTS;
    SDL_GameController* controller = ControllerOf(dwUserIndex);
    if (!controller)
        return ERROR_DEVICE_NOT_CONNECTED;
    // While disabled, XInput reports a pad at rest.
    const XINPUT_GAMEPAD pad = gEnabled ? ReadGamepad(controller) : XINPUT_GAMEPAD {};
    if (!SamePad(pad, gLastStates[dwUserIndex])) {
        gLastStates[dwUserIndex] = pad;
        ++gPacketNumbers[dwUserIndex];
    }
    pState->dwPacketNumber = gPacketNumbers[dwUserIndex];
    pState->Gamepad = pad;
    return ERROR_SUCCESS;
}

DWORD WINAPI XInputSetState(DWORD dwUserIndex, XINPUT_VIBRATION* pVibration)
{
    if (dwUserIndex >= XUSER_MAX_COUNT || !pVibration)
        return ERROR_BAD_ARGUMENTS;
    SDL_GameController* controller = ControllerOf(dwUserIndex);
    if (!controller)
        return ERROR_DEVICE_NOT_CONNECTED;
    if (gEnabled)
        SDL_GameControllerRumble(controller, pVibration->wLeftMotorSpeed, pVibration->wRightMotorSpeed,
                                 SDL_HAPTIC_INFINITY);
    return ERROR_SUCCESS;
}

DWORD WINAPI XInputGetCapabilities(DWORD dwUserIndex, DWORD dwFlags, XINPUT_CAPABILITIES* pCapabilities)
{
    if (dwUserIndex >= XUSER_MAX_COUNT || !pCapabilities || (dwFlags & ~DWORD {XINPUT_FLAG_GAMEPAD}))
        return ERROR_BAD_ARGUMENTS;
    SDL_GameController* controller = ControllerOf(dwUserIndex);
    if (!controller)
        return ERROR_DEVICE_NOT_CONNECTED;
    // Every control a gamepad has is reported, at full resolution.
    *pCapabilities = XINPUT_CAPABILITIES {};
    pCapabilities->Type = XINPUT_DEVTYPE_GAMEPAD;
    pCapabilities->SubType = XINPUT_DEVSUBTYPE_GAMEPAD;
    pCapabilities->Gamepad = XINPUT_GAMEPAD {0xF3FF, 0xFF, 0xFF, -64, -64, -64, -64};
    if (SDL_GameControllerHasRumble(controller)) {
        pCapabilities->Flags = XINPUT_CAPS_FFB_SUPPORTED;
        pCapabilities->Vibration = XINPUT_VIBRATION {0xFFFF, 0xFFFF};
    }
    return ERROR_SUCCESS;
}

void WINAPI XInputEnable(BOOL enable)
{
    gEnabled = enable != FALSE;
    if (gEnabled)
        return;
    for (SDL_GameController* controller : gControllers) {
        if (controller)
            SDL_GameControllerRumble(controller, 0, 0, 0);
    }
}

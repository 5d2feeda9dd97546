// An application that counts what the frame loop and the window procedure ask of it, and lets
// a test act from inside the loop.
#pragma once

#include <windows.h>

#include <functional>

#include "velmora.h"

namespace velmora_test {

class RecordingApplication : public Velmora {
public:
    RecordingApplication() : Velmora(NULL) {}

    void Update(float seconds) override
    {
        ++mUpdates;
        mLastUpdateSeconds = seconds;
    }

    void Render() override
    {
        ++mRenders;
        if (mOnRender)
            mOnRender();
    }

    void OnResize() override
    {
        ++mResizes;
        Velmora::OnResize();
    }

    int mUpdates = 0;
    int mRenders = 0;
    int mResizes = 0;
    float mLastUpdateSeconds = -1.0f;
    std::function<void()> mOnRender;
};

// Removes every message waiting in the thread's queue, a stray quit message included.
inline void DrainMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
        ;
}

} // namespace velmora_test

// A device call's hold on GL: on the device's own thread its context is made current; on any
// other thread the device's shared worker context is taken for the scope alone, and the work is
// finished before it is handed back, so the objects made are complete when the call returns.
#pragma once

#include "device.h"

namespace d3d11 {

class GlScope {
public:
    explicit GlScope(Device& device) : mDevice(device), mWorker(device.EnterGl()) {}
    ~GlScope() { mDevice.LeaveGl(mWorker); }
    GlScope(const GlScope&) = delete;
    GlScope& operator=(const GlScope&) = delete;

private:
    Device& mDevice;
    bool mWorker;
};

} // namespace d3d11

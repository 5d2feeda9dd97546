// ID3D11CommandList: the calls a deferred context recorded, each a small command that repeats
// the call on the context playing the list back through that context's ordinary methods. The
// commands hold references to the objects they use and own the data they upload.
#pragma once

#include <d3d11.h>

#include <functional>
#include <vector>

#include "device_child.h"

namespace d3d11 {

using Command = std::function<void(ID3D11DeviceContext&)>;

class CommandList final : public DeviceChild<ID3D11CommandList> {
public:
    CommandList(Device& device, std::vector<Command> commands);

    UINT STDMETHODCALLTYPE GetContextFlags() override { return 0; }

    // Direct3D clears the target's state before and after the list; restoreState puts back the
    // state it had before.
    void Execute(ID3D11DeviceContext& target, BOOL restoreState) const;

private:
    std::vector<Command> mCommands;
};

// The commands that set up source's current bindings again on another context.
std::vector<Command> CaptureState(ID3D11DeviceContext& source);

} // namespace d3d11

#include "command_list.h"

#include <new>

#include "context.h"
#include "debug_message.h"

namespace d3d11 {

CommandList::CommandList(Device& device, std::vector<Command> commands)
    : DeviceChild(device, "ID3D11CommandList"), mCommands(std::move(commands))
{
}

void CommandList::Execute(ID3D11DeviceContext& target, BOOL restoreState) const
{
    std::vector<Command> saved;
    if (restoreState) {
        try {
            saved = CaptureState(target);
        } catch (const std::bad_alloc&) {
            Report("ExecuteCommandList: out of memory saving the context's state; the list is not executed");
            return;
        }
    }
    target.ClearState();
    for (const Command& command : mCommands)
        command(target);
    target.ClearState();
    for (const Command& command : saved)
        command(target);
}

// --- The immediate context's side ---

void Context::ExecuteCommandList(ID3D11CommandList* pCommandList, BOOL RestoreContextState)
{
    if (!pCommandList) {
        Report("ExecuteCommandList: pCommandList is null");
        return;
    }
    static_cast<const CommandList*>(pCommandList)->Execute(*this, RestoreContextState);
}

HRESULT Context::FinishCommandList(BOOL, ID3D11CommandList** ppCommandList)
{
    if (ppCommandList)
        *ppCommandList = nullptr;
    Report("FinishCommandList: the immediate context records no command list; only deferred contexts do");
    return DXGI_ERROR_INVALID_CALL;
}

} // namespace d3d11

#include "class_linkage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "debug_message.h"
#include "device.h"
#include "shaders.h"

namespace d3d11 {

namespace {

// The name getters' contract: without a buffer, the length with its terminator; with one, as
// much of the name as fits, terminated, and the length written.
void CopyName(const std::string& name, LPSTR buffer, SIZE_T* length)
{
    if (!length)
        return;
    if (!buffer) {
        *length = name.size() + 1;
        return;
    }
    if (*length == 0)
        return;
    const size_t copied = std::min<size_t>(name.size(), *length - 1);
    std::memcpy(buffer, name.data(), copied);
    buffer[copied] = '\0';
    *length = copied + 1;
}

HRESULT MakeInstance(ClassLinkage& linkage, const D3D11_CLASS_INSTANCE_DESC& desc, const std::string& typeName,
                     const std::string& instanceName, ID3D11ClassInstance** out)
{
    try {
        *out = new ClassInstance(linkage, desc, typeName, instanceName);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

} // namespace

ClassInstance::ClassInstance(ClassLinkage& linkage, const D3D11_CLASS_INSTANCE_DESC& desc, std::string typeName,
                             std::string instanceName)
    : DeviceChild(linkage.Owner(), "ID3D11ClassInstance"), mLinkage(linkage), mDesc(desc),
      mTypeName(std::move(typeName)), mInstanceName(std::move(instanceName))
{
    mLinkage.AddRef();
}

ClassInstance::~ClassInstance()
{
    mLinkage.Release();
}

void ClassInstance::GetClassLinkage(ID3D11ClassLinkage** ppLinkage)
{
    if (!ppLinkage)
        return;
    *ppLinkage = &mLinkage;
    mLinkage.AddRef();
}

void ClassInstance::GetDesc(D3D11_CLASS_INSTANCE_DESC* pDesc)
{
    if (pDesc)
        *pDesc = mDesc;
}

void ClassInstance::GetInstanceName(LPSTR pInstanceName, SIZE_T* pBufferLength)
{
    CopyName(mInstanceName, pInstanceName, pBufferLength);
}

void ClassInstance::GetTypeName(LPSTR pTypeName, SIZE_T* pBufferLength)
{
    CopyName(mTypeName, pTypeName, pBufferLength);
}

ClassLinkage::~ClassLinkage() = default;

UINT ClassLinkage::TypeId(const std::string& typeName)
{
    const auto found = std::find(mTypes.begin(), mTypes.end(), typeName);
    if (found != mTypes.end())
        return static_cast<UINT>(found - mTypes.begin());
    mTypes.push_back(typeName);
    return static_cast<UINT>(mTypes.size() - 1);
}

bool ClassLinkage::Gather(const hlsl::ClassLinkageTable& table)
{
    const std::lock_guard lock(mMutex);
    try {
        for (const hlsl::ClassType& type : table.classes)
            TypeId(type.name);
        for (const hlsl::ClassInstanceSite& site : table.instances) {
            if (site.variable.empty())
                continue;
            auto variable = std::find_if(mVariables.begin(), mVariables.end(),
                                         [&](const Variable& known) { return known.name == site.variable; });
            if (variable == mVariables.end()) {
                mVariables.push_back({site.variable, site.className, {}});
                variable = mVariables.end() - 1;
            }
            if (variable->sites.size() <= site.element)
                variable->sites.resize(site.element + 1);
            variable->sites[site.element] = site;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

HRESULT ClassLinkage::GetClassInstance(LPCSTR pClassInstanceName, UINT InstanceIndex, ID3D11ClassInstance** ppInstance)
{
    if (ppInstance)
        *ppInstance = nullptr;
    if (!pClassInstanceName || !ppInstance) {
        Report("GetClassInstance: %s is null", pClassInstanceName ? "ppInstance" : "pClassInstanceName");
        return E_INVALIDARG;
    }
    D3D11_CLASS_INSTANCE_DESC desc {};
    std::string typeName;
    {
        const std::lock_guard lock(mMutex);
        const auto variable = std::find_if(mVariables.begin(), mVariables.end(),
                                           [&](const Variable& known) { return known.name == pClassInstanceName; });
        if (variable == mVariables.end()) {
            Report("GetClassInstance: no shader created with this class linkage has a class instance '%s' with data "
                   "members (an instance without data is left out of the shader; use CreateClassInstance for it)",
                   pClassInstanceName);
            return E_INVALIDARG;
        }
        if (InstanceIndex >= variable->sites.size()) {
            Report("GetClassInstance: InstanceIndex %u is beyond the %zu element(s) of '%s'", InstanceIndex,
                   variable->sites.size(), pClassInstanceName);
            return E_INVALIDARG;
        }
        const hlsl::ClassInstanceSite& site = variable->sites[InstanceIndex];
        desc.InstanceId = static_cast<UINT>(variable - mVariables.begin());
        desc.InstanceIndex = InstanceIndex;
        desc.TypeId = TypeId(variable->typeName);
        desc.ConstantBuffer = site.constantBuffer;
        desc.BaseConstantBufferOffset = site.offset / 16; // in 16-byte registers, as created instances give it
        desc.BaseTexture = site.textureRegister == hlsl::kNoRegister ? 0 : site.textureRegister;
        desc.BaseSampler = site.samplerRegister == hlsl::kNoRegister ? 0 : site.samplerRegister;
        desc.Created = FALSE;
        typeName = variable->typeName;
    }
    return MakeInstance(*this, desc, typeName, pClassInstanceName, ppInstance);
}

HRESULT ClassLinkage::CreateClassInstance(LPCSTR pClassTypeName, UINT ConstantBufferOffset, UINT ConstantVectorOffset,
                                          UINT TextureOffset, UINT SamplerOffset, ID3D11ClassInstance** ppInstance)
{
    if (ppInstance)
        *ppInstance = nullptr;
    if (!pClassTypeName || !ppInstance) {
        Report("CreateClassInstance: %s is null", pClassTypeName ? "ppInstance" : "pClassTypeName");
        return E_INVALIDARG;
    }
    if (ConstantBufferOffset >= D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT ||
        TextureOffset >= D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT ||
        SamplerOffset >= D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT) {
        Report("CreateClassInstance: ConstantBufferOffset %u, TextureOffset %u or SamplerOffset %u is beyond the "
               "slots of a stage",
               ConstantBufferOffset, TextureOffset, SamplerOffset);
        return E_INVALIDARG;
    }
    D3D11_CLASS_INSTANCE_DESC desc {};
    {
        const std::lock_guard lock(mMutex);
        try {
            desc.TypeId = TypeId(pClassTypeName);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    desc.ConstantBuffer = ConstantBufferOffset;
    desc.BaseConstantBufferOffset = ConstantVectorOffset;
    desc.BaseTexture = TextureOffset;
    desc.BaseSampler = SamplerOffset;
    desc.Created = TRUE;
    return MakeInstance(*this, desc, pClassTypeName, "", ppInstance);
}

bool SelectClassInstances(const ShaderCode& code, ID3D11ClassInstance* const* instances, UINT count,
                          std::vector<uint32_t>& slots)
{
    const hlsl::ClassLinkageTable& table = code.Bytecode().linkage;
    const UINT given = instances ? count : 0;
    if (given != table.slotCount) {
        Report("SetShader: %u class instance(s) for a shader with %u interface slot(s); the shader is disabled", given,
               table.slotCount);
        return false;
    }
    slots.assign(table.slotCount, 0);
    for (const hlsl::InterfaceVariable& variable : table.variables) {
        for (uint32_t element = 0; element < std::max(variable.elements, 1u); ++element) {
            const uint32_t slot = variable.firstSlot + element;
            std::string where = variable.name;
            if (variable.elements) {
                where += '[';
                where += std::to_string(element);
                where += ']';
            }
            auto* instance = static_cast<ClassInstance*>(instances[slot]);
            if (!instance) {
                Report("SetShader: interface slot %u (%s) has no class instance; the shader is disabled", slot,
                       where.c_str());
                return false;
            }
            if (instance->Linkage().Id() != code.LinkageId()) {
                Report("SetShader: the class instance for slot %u (%s) comes from another class linkage than the "
                       "shader's; the shader is disabled",
                       slot, where.c_str());
                return false;
            }
            const bool created = instance->Desc().Created;
            // A created instance of a class with data has a site per slot, whose block the
            // device binds where the instance's data lies.
            const uint32_t constant = variable.firstConstant + element;
            const auto site = std::find_if(table.instances.begin(), table.instances.end(), [&](const auto& known) {
                return known.className == instance->TypeName() &&
                       (created ? known.variable.empty() && (!known.OfOneSlot() || known.slotConstant == constant)
                                : known.variable == instance->InstanceName() &&
                                      known.element == instance->Desc().InstanceIndex);
            });
            const auto type = std::find_if(table.classes.begin(), table.classes.end(),
                                           [&](const auto& known) { return known.name == instance->TypeName(); });
            if (site == table.instances.end() || type == table.classes.end()) {
                Report(
                    "SetShader: the class instance for slot %u (%s), '%s' of class '%s', is not one of the shader's; "
                    "the shader is disabled",
                    slot, where.c_str(), instance->InstanceName().c_str(), instance->TypeName().c_str());
                return false;
            }
            if (std::find(type->interfaces.begin(), type->interfaces.end(), variable.interfaceName) ==
                type->interfaces.end()) {
                Report("SetShader: class '%s' bound to slot %u (%s) does not implement '%s'; the shader is disabled",
                       type->name.c_str(), slot, where.c_str(), variable.interfaceName.c_str());
                return false;
            }
            slots[slot] = static_cast<uint32_t>(site - table.instances.begin()) + 1;
        }
    }
    return true;
}

HRESULT CheckClassLinkage(const char* call, Device& device, ID3D11ClassLinkage* linkage, ClassLinkage** checked)
{
    *checked = static_cast<ClassLinkage*>(linkage);
    if (linkage && &(*checked)->Owner() != &device) {
        Report("%s: pClassLinkage was created by another device", call);
        return E_INVALIDARG;
    }
    return S_OK;
}

} // namespace d3d11

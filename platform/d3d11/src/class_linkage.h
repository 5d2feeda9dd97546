// ID3D11ClassLinkage and ID3D11ClassInstance. A linkage is the namespace of the class types and
// class-instance variables of the shaders created with it: each creation adds the byte code's
// names, and GetClassInstance finds a variable there. An instance names what an interface slot
// is bound to: a variable of a shader (gotten) or a class whose data lies where the application
// says (created).
#pragma once

#include <hlsl/bytecode.h>

#include <mutex>
#include <string>
#include <vector>

#include "device_child.h"

namespace d3d11 {

class ClassLinkage;

class ClassInstance final : public DeviceChild<ID3D11ClassInstance> {
public:
    ClassInstance(ClassLinkage& linkage, const D3D11_CLASS_INSTANCE_DESC& desc, std::string typeName,
                  std::string instanceName);
    ~ClassInstance() override;

    void STDMETHODCALLTYPE GetClassLinkage(ID3D11ClassLinkage** ppLinkage) override;
    void STDMETHODCALLTYPE GetDesc(D3D11_CLASS_INSTANCE_DESC* pDesc) override;
    void STDMETHODCALLTYPE GetInstanceName(LPSTR pInstanceName, SIZE_T* pBufferLength) override;
    void STDMETHODCALLTYPE GetTypeName(LPSTR pTypeName, SIZE_T* pBufferLength) override;

    const ClassLinkage& Linkage() const { return mLinkage; }
    const D3D11_CLASS_INSTANCE_DESC& Desc() const { return mDesc; }
    const std::string& TypeName() const { return mTypeName; }
    const std::string& InstanceName() const { return mInstanceName; } // empty when created

private:
    ClassLinkage& mLinkage; // referenced
    D3D11_CLASS_INSTANCE_DESC mDesc;
    std::string mTypeName;
    std::string mInstanceName;
};

class ClassLinkage final : public DeviceChild<ID3D11ClassLinkage> {
public:
    explicit ClassLinkage(Device& device) : DeviceChild(device, "ID3D11ClassLinkage") {}
    ~ClassLinkage() override;

    HRESULT STDMETHODCALLTYPE GetClassInstance(LPCSTR pClassInstanceName, UINT InstanceIndex,
                                               ID3D11ClassInstance** ppInstance) override;
    HRESULT STDMETHODCALLTYPE CreateClassInstance(LPCSTR pClassTypeName, UINT ConstantBufferOffset,
                                                  UINT ConstantVectorOffset, UINT TextureOffset, UINT SamplerOffset,
                                                  ID3D11ClassInstance** ppInstance) override;

    // Adds the classes and class-instance variables of a shader created with this linkage;
    // false when memory runs out.
    bool Gather(const hlsl::ClassLinkageTable& table);

private:
    struct Variable {
        std::string name;
        std::string typeName;
        std::vector<hlsl::ClassInstanceSite> sites; // one per element
    };
    UINT TypeId(const std::string& typeName); // under mMutex

    std::mutex mMutex; // shaders are created on any thread
    std::vector<std::string> mTypes;
    std::vector<Variable> mVariables;
};

class ShaderCode;

// The value of each interface slot of code for the instances bound with it (as
// hlsl::ClassLinkageTable numbers them); false, reported, when they do not fill its slots as
// Direct3D requires (one instance per slot, of the shader's class linkage, of a class that
// implements the slot's interface), which disables the shader.
bool SelectClassInstances(const ShaderCode& code, ID3D11ClassInstance* const* instances, UINT count,
                          std::vector<uint32_t>& slots);

// The class linkage a shader creation was given: null, or one of this device's.
HRESULT CheckClassLinkage(const char* call, Device& device, ID3D11ClassLinkage* linkage, ClassLinkage** checked);

} // namespace d3d11

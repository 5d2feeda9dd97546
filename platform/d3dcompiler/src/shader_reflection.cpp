// D3DReflect: ID3D11ShaderReflection over our byte code. The signatures and bindings come from
// the byte code's own tables, the constant buffers' variables and types from its SPIR-V at the
// offsets the compiler gave them (hlsl::ReflectLayout), and whether packoffset placed a
// variable and what its initialiser holds from what the source declared. Objects asked for with
// an index or a name that does not exist are the kind's invalid object, whose GetDesc fails, as
// Direct3D's.
#include <d3dcompiler.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "com_object.h"
#include "hlsl/bytecode.h"
#include "hlsl/resource_shapes.h"
#include "hlsl/shader_layout.h"

// The reflection interfaces are COM-style, without virtual destructors: they are never deleted
// through them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace {

D3D_SHADER_VARIABLE_CLASS ClassOf(hlsl::TypeLayout::Class typeClass)
{
    switch (typeClass) {
    case hlsl::TypeLayout::Class::Scalar: return D3D_SVC_SCALAR;
    case hlsl::TypeLayout::Class::Vector: return D3D_SVC_VECTOR;
    case hlsl::TypeLayout::Class::MatrixRows: return D3D_SVC_MATRIX_ROWS;
    case hlsl::TypeLayout::Class::MatrixColumns: return D3D_SVC_MATRIX_COLUMNS;
    case hlsl::TypeLayout::Class::Structure: break;
    }
    return D3D_SVC_STRUCT;
}

D3D_SHADER_VARIABLE_TYPE TypeOf(const hlsl::TypeLayout& type)
{
    if (type.typeClass == hlsl::TypeLayout::Class::Structure)
        return D3D_SVT_VOID;
    switch (type.base) {
    case hlsl::TypeLayout::Base::Bool: return D3D_SVT_BOOL;
    case hlsl::TypeLayout::Base::Int: return D3D_SVT_INT;
    case hlsl::TypeLayout::Base::UInt: return D3D_SVT_UINT;
    case hlsl::TypeLayout::Base::Double: return D3D_SVT_DOUBLE;
    case hlsl::TypeLayout::Base::Float: break;
    }
    return D3D_SVT_FLOAT;
}

// A value's bits as a buffer holds the type's scalar: float, int, uint, bool (0 or 1) or double.
void StoreScalar(hlsl::TypeLayout::Base base, double value, uint8_t* to)
{
    if (base == hlsl::TypeLayout::Base::Double) {
        std::memcpy(to, &value, sizeof(value));
        return;
    }
    if (base == hlsl::TypeLayout::Base::Float) {
        const auto single = static_cast<float>(value);
        std::memcpy(to, &single, sizeof(single));
        return;
    }
    // Integers wrap to 32 bits, as a constant of HLSL does; what no 32-bit integer holds is 0.
    const double whole = std::isfinite(value) ? std::clamp(std::trunc(value), -2147483648.0, 4294967295.0) : 0.0;
    auto bits = static_cast<uint32_t>(static_cast<int64_t>(whole));
    if (base == hlsl::TypeLayout::Base::Bool)
        bits = value != 0 ? 1 : 0;
    std::memcpy(to, &bits, sizeof(bits));
}

// A variable's default value as its buffer holds it, Size bytes from StartOffset: a vector's
// components packed, each column of a matrix (each row of a row_major one) and each array
// element starting a 16-byte register. One value fills every component of a single value, as
// HLSL's initialisers do; values that do not fill the type (or a structure) give none.
std::vector<uint8_t> DefaultValueOf(const hlsl::VariableLayout& variable, const std::vector<double>& values)
{
    using Class = hlsl::TypeLayout::Class;
    const hlsl::TypeLayout& type = variable.type[0];
    const bool matrix = type.typeClass == Class::MatrixRows || type.typeClass == Class::MatrixColumns;
    const uint32_t scalarSize = type.base == hlsl::TypeLayout::Base::Double ? 8 : 4;
    if (values.empty() || type.typeClass == Class::Structure || (matrix && scalarSize == 8))
        return {};
    const uint32_t components = type.rows * type.columns;
    const uint32_t elements = std::max(type.elements, 1u);
    std::vector<double> filled = values;
    if (filled.size() == 1 && type.elements == 0)
        filled.assign(components, values[0]);
    if (filled.size() != size_t {components} * elements)
        return {};
    const uint32_t registers = type.typeClass == Class::MatrixColumns ? type.columns
                               : type.typeClass == Class::MatrixRows  ? type.rows
                                                                      : (components * scalarSize + 15) / 16;
    std::vector<uint8_t> bytes(variable.size);
    for (uint32_t element = 0; element < elements; ++element) {
        for (uint32_t row = 0; row < type.rows; ++row) {
            for (uint32_t column = 0; column < type.columns; ++column) {
                const uint32_t within = type.typeClass == Class::MatrixColumns ? column * 16 + row * scalarSize
                                        : type.typeClass == Class::MatrixRows
                                            ? row * 16 + column * scalarSize
                                            : (row * type.columns + column) * scalarSize;
                const size_t offset = size_t {element} * registers * 16 + within;
                if (offset + scalarSize > bytes.size())
                    return {};
                StoreScalar(type.base, filled[size_t {element} * components + row * type.columns + column],
                            &bytes[offset]);
            }
        }
    }
    return bytes;
}

class TypeReflection;

// The types of dynamic linkage: each interface and class of the shader as a type of its own,
// which class types name as their base and interfaces.
class LinkageTypes {
public:
    explicit LinkageTypes(const hlsl::ClassLinkageTable& table);
    const hlsl::ClassLinkageTable& Table() const { return mTable; }
    const hlsl::ClassType* FindClass(const std::string& name) const;
    bool IsInterface(const std::string& name) const;
    TypeReflection* Interface(const std::string& name) const;
    TypeReflection* Class(const std::string& name) const;

private:
    const hlsl::ClassLinkageTable& mTable;
    std::vector<hlsl::TypeLayout> mLayouts; // the interfaces', then the classes' (names only)
    std::vector<std::unique_ptr<TypeReflection>> mTypes;
};

class TypeReflection final : public ID3D11ShaderReflectionType {
public:
    // layout null: the invalid type. linkage null: a shader without interfaces.
    TypeReflection(const hlsl::TypeLayout* layout, uint32_t offset, const LinkageTypes* linkage = nullptr)
        : mpLayout(layout), mOffset(offset), mpLinkage(linkage)
    {
        if (layout)
            for (const hlsl::VariableLayout& member : layout->members)
                mMembers.push_back(std::make_unique<TypeReflection>(&member.type[0], member.offset, linkage));
    }

    static TypeReflection* Invalid()
    {
        static TypeReflection invalid(nullptr, 0);
        return &invalid;
    }

    HRESULT STDMETHODCALLTYPE GetDesc(D3D11_SHADER_TYPE_DESC* pDesc) override
    {
        if (!mpLayout || !pDesc)
            return E_FAIL;
        pDesc->Class = ClassOf(mpLayout->typeClass);
        pDesc->Type = TypeOf(*mpLayout);
        if (mpLinkage && mpLinkage->IsInterface(mpLayout->name)) {
            pDesc->Class = D3D_SVC_INTERFACE_POINTER;
            pDesc->Type = D3D_SVT_INTERFACE_POINTER;
        } else if (mpLinkage && mpLinkage->FindClass(mpLayout->name)) {
            pDesc->Class = D3D_SVC_INTERFACE_CLASS;
        }
        pDesc->Rows = mpLayout->rows;
        pDesc->Columns = mpLayout->columns;
        pDesc->Elements = mpLayout->elements;
        pDesc->Members = static_cast<UINT>(mpLayout->members.size());
        pDesc->Offset = mOffset;
        pDesc->Name = mpLayout->name.c_str();
        return S_OK;
    }
    ID3D11ShaderReflectionType* STDMETHODCALLTYPE GetMemberTypeByIndex(UINT Index) override
    {
        return Index < mMembers.size() ? mMembers[Index].get() : Invalid();
    }
    ID3D11ShaderReflectionType* STDMETHODCALLTYPE GetMemberTypeByName(LPCSTR Name) override
    {
        for (size_t i = 0; mpLayout && Name && i < mpLayout->members.size(); ++i)
            if (mpLayout->members[i].name == Name)
                return mMembers[i].get();
        return Invalid();
    }
    LPCSTR STDMETHODCALLTYPE GetMemberTypeName(UINT Index) override
    {
        return mpLayout && Index < mpLayout->members.size() ? mpLayout->members[Index].name.c_str() : nullptr;
    }
    HRESULT STDMETHODCALLTYPE IsEqual(ID3D11ShaderReflectionType* pType) override
    {
        return pType == this ? S_OK : S_FALSE;
    }
    ID3D11ShaderReflectionType* STDMETHODCALLTYPE GetSubType() override { return nullptr; }
    ID3D11ShaderReflectionType* STDMETHODCALLTYPE GetBaseClass() override
    {
        const hlsl::ClassType* type = ClassType();
        return type && !type->baseClass.empty()
                   ? reinterpret_cast<ID3D11ShaderReflectionType*>(mpLinkage->Class(type->baseClass))
                   : nullptr;
    }
    UINT STDMETHODCALLTYPE GetNumInterfaces() override
    {
        const hlsl::ClassType* type = ClassType();
        return type ? static_cast<UINT>(type->interfaces.size()) : 0;
    }
    ID3D11ShaderReflectionType* STDMETHODCALLTYPE GetInterfaceByIndex(UINT uIndex) override
    {
        const hlsl::ClassType* type = ClassType();
        return type && uIndex < type->interfaces.size()
                   ? reinterpret_cast<ID3D11ShaderReflectionType*>(mpLinkage->Interface(type->interfaces[uIndex]))
                   : nullptr;
    }
    HRESULT STDMETHODCALLTYPE IsOfType(ID3D11ShaderReflectionType* pType) override { return IsEqual(pType); }
    HRESULT STDMETHODCALLTYPE ImplementsInterface(ID3D11ShaderReflectionType* pBase) override
    {
        const hlsl::ClassType* type = ClassType();
        D3D11_SHADER_TYPE_DESC base {};
        if (!type || !pBase || FAILED(pBase->GetDesc(&base)) || base.Class != D3D_SVC_INTERFACE_POINTER)
            return S_FALSE;
        for (const std::string& name : type->interfaces)
            if (name == base.Name)
                return S_OK;
        return S_FALSE;
    }

private:
    const hlsl::ClassType* ClassType() const
    {
        return mpLayout && mpLinkage ? mpLinkage->FindClass(mpLayout->name) : nullptr;
    }

    const hlsl::TypeLayout* mpLayout;
    uint32_t mOffset;
    const LinkageTypes* mpLinkage;
    std::vector<std::unique_ptr<TypeReflection>> mMembers;
};

LinkageTypes::LinkageTypes(const hlsl::ClassLinkageTable& table) : mTable(table)
{
    for (const std::string& name : table.interfaces) {
        hlsl::TypeLayout layout;
        layout.typeClass = hlsl::TypeLayout::Class::Structure;
        layout.name = name;
        mLayouts.push_back(layout);
    }
    for (const hlsl::ClassType& type : table.classes) {
        hlsl::TypeLayout layout;
        layout.typeClass = hlsl::TypeLayout::Class::Structure;
        layout.name = type.name;
        mLayouts.push_back(layout);
    }
    for (const hlsl::TypeLayout& layout : mLayouts)
        mTypes.push_back(std::make_unique<TypeReflection>(&layout, 0, this));
}

const hlsl::ClassType* LinkageTypes::FindClass(const std::string& name) const
{
    for (const hlsl::ClassType& type : mTable.classes)
        if (type.name == name)
            return &type;
    return nullptr;
}

bool LinkageTypes::IsInterface(const std::string& name) const
{
    for (const std::string& known : mTable.interfaces)
        if (known == name)
            return true;
    return false;
}

TypeReflection* LinkageTypes::Interface(const std::string& name) const
{
    for (size_t i = 0; i < mTable.interfaces.size(); ++i)
        if (mTable.interfaces[i] == name)
            return mTypes[i].get();
    return nullptr;
}

TypeReflection* LinkageTypes::Class(const std::string& name) const
{
    for (size_t i = 0; i < mTable.classes.size(); ++i)
        if (mTable.classes[i].name == name)
            return mTypes[mTable.interfaces.size() + i].get();
    return nullptr;
}

class VariableReflection final : public ID3D11ShaderReflectionVariable {
public:
    // firstSlot: the first interface slot of an interface variable, else ~0u. declaration:
    // what the source says of the variable, when it is placed or initialised.
    VariableReflection(const hlsl::VariableLayout* layout, ID3D11ShaderReflectionConstantBuffer* buffer,
                       const LinkageTypes* linkage = nullptr, uint32_t firstSlot = ~0u,
                       const hlsl::ConstantDeclaration* declaration = nullptr)
        : mpLayout(layout), mpBuffer(buffer), mType(layout ? &layout->type[0] : nullptr, 0, linkage),
          mFirstSlot(firstSlot), mPackOffset(declaration && declaration->packOffset)
    {
        if (layout && declaration)
            mDefaultValue = DefaultValueOf(*layout, declaration->initialValues);
    }

    static VariableReflection* Invalid();

    HRESULT STDMETHODCALLTYPE GetDesc(D3D11_SHADER_VARIABLE_DESC* pDesc) override
    {
        if (!mpLayout || !pDesc)
            return E_FAIL;
        std::memset(pDesc, 0, sizeof(*pDesc));
        pDesc->Name = mpLayout->name.c_str();
        pDesc->StartOffset = mpLayout->offset;
        pDesc->Size = mpLayout->size;
        pDesc->uFlags = (mpLayout->used ? D3D_SVF_USED : 0) | (mPackOffset ? D3D_SVF_USERPACKED : 0);
        pDesc->DefaultValue = mDefaultValue.empty() ? nullptr : mDefaultValue.data();
        pDesc->StartTexture = ~0u;
        pDesc->StartSampler = ~0u;
        return S_OK;
    }
    ID3D11ShaderReflectionType* STDMETHODCALLTYPE GetType() override
    {
        return mpLayout ? static_cast<ID3D11ShaderReflectionType*>(&mType) : TypeReflection::Invalid();
    }
    ID3D11ShaderReflectionConstantBuffer* STDMETHODCALLTYPE GetBuffer() override;
    UINT STDMETHODCALLTYPE GetInterfaceSlot(UINT uArrayIndex) override
    {
        if (mFirstSlot == ~0u || uArrayIndex >= std::max(mpLayout->type[0].elements, 1u))
            return ~0u;
        return mFirstSlot + uArrayIndex;
    }

private:
    const hlsl::VariableLayout* mpLayout;
    ID3D11ShaderReflectionConstantBuffer* mpBuffer;
    TypeReflection mType;
    uint32_t mFirstSlot;
    bool mPackOffset;
    std::vector<uint8_t> mDefaultValue;
};

class ConstantBufferReflection final : public ID3D11ShaderReflectionConstantBuffer {
public:
    // interfaces: the interface variables when this is the buffer of interface pointers.
    // constants: what the source says of the placed or initialised constants.
    ConstantBufferReflection(const hlsl::ConstantBufferLayout* layout, const LinkageTypes* linkage = nullptr,
                             const std::vector<hlsl::InterfaceVariable>* interfaces = nullptr,
                             const std::vector<hlsl::ConstantDeclaration>* constants = nullptr)
        : mpLayout(layout), mInterfacePointers(interfaces != nullptr)
    {
        for (size_t i = 0; layout && i < layout->variables.size(); ++i)
            mVariables.push_back(std::make_unique<VariableReflection>(
                &layout->variables[i], this, linkage, interfaces ? (*interfaces)[i].firstSlot : ~0u,
                DeclarationOf(layout->variables[i].name, constants)));
    }

    static ConstantBufferReflection* Invalid()
    {
        static ConstantBufferReflection invalid(nullptr);
        return &invalid;
    }

    HRESULT STDMETHODCALLTYPE GetDesc(D3D11_SHADER_BUFFER_DESC* pDesc) override
    {
        if (!mpLayout || !pDesc)
            return E_FAIL;
        pDesc->Name = mpLayout->name.c_str();
        pDesc->Type = mInterfacePointers        ? D3D_CT_INTERFACE_POINTERS
                      : mpLayout->textureBuffer ? D3D_CT_TBUFFER
                                                : D3D_CT_CBUFFER;
        pDesc->Variables = static_cast<UINT>(mVariables.size());
        pDesc->Size = mpLayout->size;
        pDesc->uFlags = mpLayout->explicitRegister ? D3D_CBF_USERPACKED : 0;
        return S_OK;
    }
    ID3D11ShaderReflectionVariable* STDMETHODCALLTYPE GetVariableByIndex(UINT Index) override
    {
        return Index < mVariables.size() ? static_cast<ID3D11ShaderReflectionVariable*>(mVariables[Index].get())
                                         : VariableReflection::Invalid();
    }
    ID3D11ShaderReflectionVariable* STDMETHODCALLTYPE GetVariableByName(LPCSTR Name) override
    {
        VariableReflection* found = Find(Name);
        return found ? static_cast<ID3D11ShaderReflectionVariable*>(found) : VariableReflection::Invalid();
    }
    VariableReflection* Find(LPCSTR Name) const
    {
        for (size_t i = 0; mpLayout && Name && i < mpLayout->variables.size(); ++i)
            if (mpLayout->variables[i].name == Name)
                return mVariables[i].get();
        return nullptr;
    }

private:
    static const hlsl::ConstantDeclaration* DeclarationOf(const std::string& name,
                                                          const std::vector<hlsl::ConstantDeclaration>* constants)
    {
        for (size_t i = 0; constants && i < constants->size(); ++i)
            if ((*constants)[i].name == name)
                return &(*constants)[i];
        return nullptr;
    }

    const hlsl::ConstantBufferLayout* mpLayout;
    bool mInterfacePointers;
    std::vector<std::unique_ptr<VariableReflection>> mVariables;
};

VariableReflection* VariableReflection::Invalid()
{
    static VariableReflection invalid(nullptr, ConstantBufferReflection::Invalid());
    return &invalid;
}

ID3D11ShaderReflectionConstantBuffer* STDMETHODCALLTYPE VariableReflection::GetBuffer()
{
    return mpBuffer;
}

D3D_NAME SystemValueOf(const hlsl::SignatureElement& element)
{
    struct Named {
        const char* name;
        D3D_NAME value;
    };
    static constexpr Named kNames[] = {
        {"SV_POSITION", D3D_NAME_POSITION},
        {"SV_CLIPDISTANCE", D3D_NAME_CLIP_DISTANCE},
        {"SV_CULLDISTANCE", D3D_NAME_CULL_DISTANCE},
        {"SV_RENDERTARGETARRAYINDEX", D3D_NAME_RENDER_TARGET_ARRAY_INDEX},
        {"SV_VIEWPORTARRAYINDEX", D3D_NAME_VIEWPORT_ARRAY_INDEX},
        {"SV_VERTEXID", D3D_NAME_VERTEX_ID},
        {"SV_PRIMITIVEID", D3D_NAME_PRIMITIVE_ID},
        {"SV_INSTANCEID", D3D_NAME_INSTANCE_ID},
        {"SV_ISFRONTFACE", D3D_NAME_IS_FRONT_FACE},
        {"SV_SAMPLEINDEX", D3D_NAME_SAMPLE_INDEX},
        {"SV_TARGET", D3D_NAME_TARGET},
        {"SV_DEPTH", D3D_NAME_DEPTH},
        {"SV_COVERAGE", D3D_NAME_COVERAGE},
        {"SV_DEPTHGREATEREQUAL", D3D_NAME_DEPTH_GREATER_EQUAL},
        {"SV_DEPTHLESSEQUAL", D3D_NAME_DEPTH_LESS_EQUAL},
    };
    std::string upper = element.semanticName;
    for (char& c : upper)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (const Named& named : kNames)
        if (upper == named.name)
            return named.value;
    return D3D_NAME_UNDEFINED;
}

UINT ProgramType(hlsl::Stage stage)
{
    switch (stage) {
    case hlsl::Stage::Vertex: return D3D11_SHVER_VERTEX_SHADER;
    case hlsl::Stage::Pixel: return D3D11_SHVER_PIXEL_SHADER;
    case hlsl::Stage::Geometry: return D3D11_SHVER_GEOMETRY_SHADER;
    case hlsl::Stage::Hull: return D3D11_SHVER_HULL_SHADER;
    case hlsl::Stage::Domain: return D3D11_SHVER_DOMAIN_SHADER;
    case hlsl::Stage::Compute: break;
    }
    return D3D11_SHVER_COMPUTE_SHADER;
}

class ShaderReflection final : public com::ComObject<ID3D11ShaderReflection> {
public:
    ShaderReflection(hlsl::Bytecode bytecode, hlsl::ShaderLayout layout, std::vector<hlsl::ResourceShape> shapes)
        : mBytecode(std::move(bytecode)), mLayout(std::move(layout)), mShapes(std::move(shapes)),
          mLinkageTypes(mBytecode.linkage)
    {
        const LinkageTypes* linkage = mBytecode.linkage.interfaces.empty() ? nullptr : &mLinkageTypes;
        // Interface variables are listed, as Direct3D lists them, in a buffer of interface
        // pointers after the constant buffers, one 16-byte pointer per slot.
        const bool interfacePointers = mBytecode.linkage.slotCount > 0;
        if (interfacePointers) {
            hlsl::ConstantBufferLayout pointers;
            pointers.name = "$ThisPointer";
            pointers.size = mBytecode.linkage.slotCount * 16;
            for (const hlsl::InterfaceVariable& slots : mBytecode.linkage.variables) {
                hlsl::VariableLayout variable;
                variable.name = slots.name;
                variable.offset = slots.firstSlot * 16;
                variable.size = std::max(slots.elements, 1u) * 16;
                hlsl::TypeLayout type;
                type.typeClass = hlsl::TypeLayout::Class::Structure;
                type.name = slots.interfaceName;
                type.elements = slots.elements;
                variable.type.push_back(type);
                pointers.variables.push_back(variable);
            }
            mLayout.constantBuffers.push_back(pointers);
        }
        for (size_t i = 0; i < mLayout.constantBuffers.size(); ++i) {
            const bool pointers = interfacePointers && i + 1 == mLayout.constantBuffers.size();
            mBuffers.push_back(std::make_unique<ConstantBufferReflection>(
                &mLayout.constantBuffers[i], linkage, pointers ? &mBytecode.linkage.variables : nullptr,
                pointers ? nullptr : &mBytecode.constants));
        }
        // The profile's digits: "vs_5_0" is model 5.0.
        const std::string& profile = mBytecode.profile;
        if (profile.size() >= 6) {
            mMajor = static_cast<UINT>(profile[3] - '0');
            mMinor = static_cast<UINT>(profile[5] - '0');
        }
    }
    HRESULT STDMETHODCALLTYPE GetDesc(D3D11_SHADER_DESC* pDesc) override
    {
        if (!pDesc)
            return E_FAIL;
        std::memset(pDesc, 0, sizeof(*pDesc));
        pDesc->Version = ProgramType(mBytecode.stage) << 16 | mMajor << 4 | mMinor;
        pDesc->Creator = "Velmora HLSL compiler";
        pDesc->ConstantBuffers = static_cast<UINT>(mBuffers.size());
        pDesc->BoundResources = static_cast<UINT>(mBytecode.resources.size());
        pDesc->InputParameters = static_cast<UINT>(mBytecode.inputs.size());
        pDesc->OutputParameters = static_cast<UINT>(mBytecode.outputs.size());
        return S_OK;
    }
    ID3D11ShaderReflectionConstantBuffer* STDMETHODCALLTYPE GetConstantBufferByIndex(UINT Index) override
    {
        return Index < mBuffers.size() ? static_cast<ID3D11ShaderReflectionConstantBuffer*>(mBuffers[Index].get())
                                       : ConstantBufferReflection::Invalid();
    }
    ID3D11ShaderReflectionConstantBuffer* STDMETHODCALLTYPE GetConstantBufferByName(LPCSTR Name) override
    {
        for (size_t i = 0; Name && i < mLayout.constantBuffers.size(); ++i)
            if (mLayout.constantBuffers[i].name == Name)
                return mBuffers[i].get();
        return ConstantBufferReflection::Invalid();
    }
    HRESULT STDMETHODCALLTYPE GetResourceBindingDesc(UINT ResourceIndex, D3D11_SHADER_INPUT_BIND_DESC* pDesc) override
    {
        if (!pDesc || ResourceIndex >= mBytecode.resources.size())
            return E_INVALIDARG;
        const hlsl::ResourceBinding& resource = mBytecode.resources[ResourceIndex];
        std::memset(pDesc, 0, sizeof(*pDesc));
        pDesc->Name = resource.name.c_str();
        pDesc->BindPoint = resource.slot;
        const hlsl::ResourceShape& shape = mShapes[ResourceIndex];
        pDesc->Type = static_cast<D3D_SHADER_INPUT_TYPE>(shape.inputType);
        pDesc->BindCount = shape.bindCount;
        pDesc->uFlags = shape.flags;
        pDesc->ReturnType = static_cast<D3D_RESOURCE_RETURN_TYPE>(shape.returnType);
        pDesc->Dimension = static_cast<D3D_SRV_DIMENSION>(shape.dimension);
        pDesc->NumSamples = shape.numSamples;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetInputParameterDesc(UINT ParameterIndex, D3D11_SIGNATURE_PARAMETER_DESC* pDesc) override
    {
        return Parameter(mBytecode.inputs, ParameterIndex, pDesc);
    }
    HRESULT STDMETHODCALLTYPE GetOutputParameterDesc(UINT ParameterIndex,
                                                     D3D11_SIGNATURE_PARAMETER_DESC* pDesc) override
    {
        return Parameter(mBytecode.outputs, ParameterIndex, pDesc);
    }
    // Our byte code keeps a hull shader's patch constants among its outputs.
    HRESULT STDMETHODCALLTYPE GetPatchConstantParameterDesc(UINT, D3D11_SIGNATURE_PARAMETER_DESC*) override
    {
        return E_INVALIDARG;
    }
    ID3D11ShaderReflectionVariable* STDMETHODCALLTYPE GetVariableByName(LPCSTR Name) override
    {
        for (const auto& buffer : mBuffers)
            if (VariableReflection* found = buffer->Find(Name))
                return found;
        return VariableReflection::Invalid();
    }
    HRESULT STDMETHODCALLTYPE GetResourceBindingDescByName(LPCSTR Name, D3D11_SHADER_INPUT_BIND_DESC* pDesc) override
    {
        for (size_t i = 0; Name && i < mBytecode.resources.size(); ++i)
            if (mBytecode.resources[i].name == Name)
                return GetResourceBindingDesc(static_cast<UINT>(i), pDesc);
        return E_INVALIDARG;
    }
    // Instruction counts describe Direct3D's own instruction set, which our byte code has not.
    UINT STDMETHODCALLTYPE GetMovInstructionCount() override { return 0; }
    UINT STDMETHODCALLTYPE GetMovcInstructionCount() override { return 0; }
    UINT STDMETHODCALLTYPE GetConversionInstructionCount() override { return 0; }
    UINT STDMETHODCALLTYPE GetBitwiseInstructionCount() override { return 0; }
    D3D_PRIMITIVE STDMETHODCALLTYPE GetGSInputPrimitive() override { return D3D_PRIMITIVE_UNDEFINED; }
    BOOL STDMETHODCALLTYPE IsSampleFrequencyShader() override { return FALSE; }
    UINT STDMETHODCALLTYPE GetNumInterfaceSlots() override { return mBytecode.linkage.slotCount; }
    HRESULT STDMETHODCALLTYPE GetMinFeatureLevel(D3D_FEATURE_LEVEL* pLevel) override
    {
        if (!pLevel)
            return E_INVALIDARG;
        *pLevel = mMajor >= 5 ? D3D_FEATURE_LEVEL_11_0 : mMinor >= 1 ? D3D_FEATURE_LEVEL_10_1 : D3D_FEATURE_LEVEL_10_0;
        return S_OK;
    }
    UINT STDMETHODCALLTYPE GetThreadGroupSize(UINT* pSizeX, UINT* pSizeY, UINT* pSizeZ) override
    {
        UINT* const sizes[] = {pSizeX, pSizeY, pSizeZ};
        for (int axis = 0; axis < 3; ++axis)
            if (sizes[axis])
                *sizes[axis] = mLayout.threadGroup[axis];
        return mLayout.threadGroup[0] * mLayout.threadGroup[1] * mLayout.threadGroup[2];
    }
    UINT64 STDMETHODCALLTYPE GetRequiresFlags() override { return 0; }

private:
    static HRESULT Parameter(const std::vector<hlsl::SignatureElement>& elements, UINT index,
                             D3D11_SIGNATURE_PARAMETER_DESC* pDesc)
    {
        if (!pDesc || index >= elements.size())
            return E_INVALIDARG;
        const hlsl::SignatureElement& element = elements[index];
        std::memset(pDesc, 0, sizeof(*pDesc));
        pDesc->SemanticName = element.semanticName.c_str();
        pDesc->SemanticIndex = element.semanticIndex;
        pDesc->Register = element.registerIndex;
        pDesc->SystemValueType = SystemValueOf(element);
        pDesc->ComponentType = static_cast<D3D_REGISTER_COMPONENT_TYPE>(element.componentType);
        pDesc->Mask = element.mask;
        pDesc->ReadWriteMask = element.mask;
        pDesc->Stream = element.stream;
        return S_OK;
    }

    hlsl::Bytecode mBytecode;
    hlsl::ShaderLayout mLayout;
    std::vector<hlsl::ResourceShape> mShapes; // one per entry of mBytecode.resources
    LinkageTypes mLinkageTypes;
    std::vector<std::unique_ptr<ConstantBufferReflection>> mBuffers;
    UINT mMajor = 4;
    UINT mMinor = 0;
};

} // namespace

#pragma GCC diagnostic pop

HRESULT WINAPI D3DReflect(LPCVOID pSrcData, SIZE_T SrcDataSize, REFIID pInterface, void** ppReflector)
{
    if (!ppReflector) {
        OutputDebugStringA("D3DReflect: ppReflector is required\n");
        return E_INVALIDARG;
    }
    *ppReflector = nullptr;
    if (pInterface != __uuidof(ID3D11ShaderReflection)) {
        OutputDebugStringA("D3DReflect: only ID3D11ShaderReflection is offered\n");
        return E_NOINTERFACE;
    }
    try {
        hlsl::Bytecode bytecode;
        hlsl::ShaderLayout layout;
        std::string error;
        if (!pSrcData || !hlsl::Deserialize(pSrcData, SrcDataSize, bytecode)) {
            OutputDebugStringA("D3DReflect: pSrcData is not compiled byte code\n");
            return E_INVALIDARG;
        }
        std::vector<hlsl::ResourceShape> shapes;
        if (!hlsl::ReflectLayout(bytecode, layout, error) || !hlsl::ReflectResourceShapes(bytecode, shapes, error)) {
            OutputDebugStringA(("D3DReflect: " + error + "\n").c_str());
            return E_FAIL;
        }
        *ppReflector = static_cast<ID3D11ShaderReflection*>(
            new ShaderReflection(std::move(bytecode), std::move(layout), std::move(shapes)));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

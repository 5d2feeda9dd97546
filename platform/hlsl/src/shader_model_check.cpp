#include "shader_model_check.h"

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <spirv_cross/GLSL.std.450.h>
#include <spirv_cross/spirv.h>

#include "spirv_module.h"

namespace hlsl {
namespace {

constexpr int kModel41 = 41;
constexpr int kModel50 = 50;

struct Construct {
    const char* what;
    int model; // 41 or 50
};

constexpr Construct kAtomics {"atomic operations (Interlocked*)", kModel50};
constexpr Construct kUnorderedAccess {"unordered-access and structured resources", kModel50};
constexpr Construct kDoubles {"double-precision values", kModel50};
constexpr Construct kCountBits {"countbits", kModel50};
constexpr Construct kReverseBits {"reversebits", kModel50};
constexpr Construct kFirstBitLow {"firstbitlow", kModel50};
constexpr Construct kFirstBitHigh {"firstbithigh", kModel50};
constexpr Construct kHalfConversion {"f16tof32 and f32tof16", kModel50};
constexpr Construct kEvaluateAttribute {"EvaluateAttribute*", kModel50};
constexpr Construct kFineCoarseDerivatives {"ddx_fine, ddy_fine, ddx_coarse and ddy_coarse", kModel50};
constexpr Construct kGatherComponent {"GatherGreen, GatherBlue and GatherAlpha", kModel50};
constexpr Construct kGatherOffsets {"Gather with programmable offsets", kModel50};
constexpr Construct kGather {"Gather", kModel41};
constexpr Construct kComparisonGather {"GatherCmp", kModel50};
constexpr Construct kBarriers {"memory barriers", kModel50};
constexpr Construct kInstancing {"geometry-shader instancing ([instance])", kModel50};
constexpr Construct kEarlyDepth {"[earlydepthstencil]", kModel50};
constexpr Construct kConservativeDepth {"SV_DepthGreaterEqual and SV_DepthLessEqual", kModel50};

struct Location {
    std::string file;
    uint32_t line = 0; // 0: no line known
};

class Scanner {
public:
    // Compute shaders of model 4 have structured and raw buffers, but no typed views.
    Scanner(int profileModel, bool compute, std::string sourceName)
        : mProfileModel(profileModel), mComputeBuffers(compute), mSourceName(std::move(sourceName))
    {
    }

    void Visit(const SpirvInstruction& in)
    {
        switch (in.opcode) {
        case SpvOpString: mStrings[in.Operand(0)] = in.LiteralString(1); break;
        case SpvOpExtInstImport:
            if (in.LiteralString(1) == "GLSL.std.450")
                mGlslStd = in.Operand(0);
            break;
        case SpvOpConstant: mConstants[in.Operand(1)] = in.Operand(2); break;
        case SpvOpCapability: VisitCapability(in.Operand(0)); break;
        case SpvOpExecutionMode: VisitExecutionMode(in); break;
        case SpvOpDecorate: VisitDecoration(in); break;
        case SpvOpTypeFloat:
            if (in.Operand(1) == 64)
                mDoubleTypes.insert(in.Operand(0));
            break;
        case SpvOpTypeVector:
        case SpvOpTypeMatrix:
            if (mDoubleTypes.count(in.Operand(1)))
                mDoubleTypes.insert(in.Operand(0));
            break;
        case SpvOpTypeImage:
            if (in.Operand(6) == 2 && in.Operand(2) != SpvDimSubpassData)
                mStorageImages.insert(in.Operand(0));
            break;
        case SpvOpTypeArray:
        case SpvOpTypeRuntimeArray:
            if (mStorageImages.count(in.Operand(1)))
                mStorageImages.insert(in.Operand(0));
            break;
        case SpvOpTypePointer: mPointees[in.Operand(0)] = in.Operand(2); break;
        case SpvOpVariable: VisitVariable(in); break;
        case SpvOpLine: mLocation = Location {FileName(in.Operand(0)), in.Operand(1)}; break;
        case SpvOpNoLine: mLocation.line = 0; break;
        default: VisitFunctionInstruction(in); break;
        }
    }

    std::vector<std::string> Messages(const std::string& profileName)
    {
        const auto pending = mPendingWithoutLine;
        for (const auto& [what, construct] : pending)
            Report(*construct, Location {mSourceName, 0});
        std::vector<std::string> messages;
        for (const auto& [location, construct] : mFound) {
            std::string text = location.first;
            if (location.second) {
                text += ':';
                text += std::to_string(location.second);
            }
            const char* model = construct->model == kModel41 ? "4.1" : "5.0";
            text += std::string(": error: shader model ") + model + " is needed for " + construct->what +
                    "; the profile is " + profileName;
            messages.push_back(text);
        }
        return messages;
    }

private:
    std::string FileName(uint32_t id) const
    {
        const auto found = mStrings.find(id);
        return found != mStrings.end() ? found->second : mSourceName;
    }

    void Report(const Construct& construct, const Location& where)
    {
        if (construct.model <= mProfileModel || !mReported.insert(construct.what).second)
            return;
        mPendingWithoutLine.erase(construct.what);
        mFound.emplace(std::make_pair(where.file, where.line), &construct);
    }

    // Module-level facts have no line of their own; they are reported at their first use, or
    // at the file if no function uses them.
    void ReportLater(const Construct& construct)
    {
        if (!mReported.count(construct.what))
            mPendingWithoutLine.emplace(construct.what, &construct);
    }

    void VisitCapability(uint32_t capability)
    {
        if (capability == SpvCapabilityFloat64)
            ReportLater(kDoubles);
    }

    void VisitExecutionMode(const SpirvInstruction& in)
    {
        const Location file {mSourceName, 0};
        switch (in.Operand(1)) {
        case SpvExecutionModeInvocations:
            if (in.Operand(2) > 1)
                Report(kInstancing, file);
            break;
        case SpvExecutionModeEarlyFragmentTests: Report(kEarlyDepth, file); break;
        case SpvExecutionModeDepthGreater:
        case SpvExecutionModeDepthLess: Report(kConservativeDepth, file); break;
        default: break;
        }
    }

    void VisitDecoration(const SpirvInstruction& in)
    {
        if (in.Operand(1) == SpvDecorationBufferBlock)
            mBufferBlocks.insert(in.Operand(0));
    }

    void VisitVariable(const SpirvInstruction& in)
    {
        const uint32_t id = in.Operand(1);
        const uint32_t storage = in.Operand(2);
        const uint32_t pointee = mPointees.count(in.Operand(0)) ? mPointees[in.Operand(0)] : 0;
        const bool storageBuffer = storage == SpvStorageClassStorageBuffer ||
                                   (storage == SpvStorageClassUniform && mBufferBlocks.count(pointee));
        const bool storageImage = storage == SpvStorageClassUniformConstant && mStorageImages.count(pointee);
        if ((storageBuffer && !mComputeBuffers) || storageImage) {
            mUnorderedGlobals.insert(id);
            ReportLater(kUnorderedAccess);
        }
    }

    void VisitFunctionInstruction(const SpirvInstruction& in)
    {
        const uint32_t op = in.opcode;
        if ((op >= SpvOpAtomicLoad && op <= SpvOpAtomicXor) || op == SpvOpAtomicFlagTestAndSet ||
            op == SpvOpAtomicFlagClear)
            Report(kAtomics, mLocation);
        else if (op == SpvOpBitCount)
            Report(kCountBits, mLocation);
        else if (op == SpvOpBitReverse)
            Report(kReverseBits, mLocation);
        else if (op >= SpvOpDPdxFine && op <= SpvOpFwidthCoarse)
            Report(kFineCoarseDerivatives, mLocation);
        else if (op == SpvOpControlBarrier || op == SpvOpMemoryBarrier)
            Report(kBarriers, mLocation);
        else if (op == SpvOpImageGather)
            VisitGather(in);
        else if (op == SpvOpImageDrefGather)
            Report(kComparisonGather, mLocation);
        else if (op == SpvOpExtInst && in.Operand(2) == mGlslStd)
            VisitExtendedInstruction(in.Operand(3));

        if (in.operandCount >= 2 && mDoubleTypes.count(in.Operand(0)))
            Report(kDoubles, mLocation);
        VisitGlobalUse(in);
    }

    void VisitGather(const SpirvInstruction& in)
    {
        constexpr uint32_t kComponentOperand = 4;
        constexpr uint32_t kImageOperandsMask = 5;
        const auto component = mConstants.find(in.Operand(kComponentOperand));
        if (component != mConstants.end() && component->second != 0)
            Report(kGatherComponent, mLocation);
        else if (in.Operand(kImageOperandsMask) & (SpvImageOperandsOffsetMask | SpvImageOperandsConstOffsetsMask))
            Report(kGatherOffsets, mLocation);
        else
            Report(kGather, mLocation);
    }

    void VisitExtendedInstruction(uint32_t instruction)
    {
        switch (instruction) {
        case GLSLstd450FindILsb: Report(kFirstBitLow, mLocation); break;
        case GLSLstd450FindSMsb:
        case GLSLstd450FindUMsb: Report(kFirstBitHigh, mLocation); break;
        case GLSLstd450PackHalf2x16:
        case GLSLstd450UnpackHalf2x16: Report(kHalfConversion, mLocation); break;
        case GLSLstd450InterpolateAtCentroid:
        case GLSLstd450InterpolateAtSample:
        case GLSLstd450InterpolateAtOffset: Report(kEvaluateAttribute, mLocation); break;
        default: break;
        }
    }

    // The first load, store or access of a resource that the profile lacks gives its line.
    void VisitGlobalUse(const SpirvInstruction& in)
    {
        uint32_t pointer = 0;
        switch (in.opcode) {
        case SpvOpStore: pointer = in.Operand(0); break;
        case SpvOpLoad:
        case SpvOpAccessChain:
        case SpvOpInBoundsAccessChain:
        case SpvOpImageTexelPointer:
        case SpvOpArrayLength: pointer = in.Operand(2); break;
        default: return;
        }
        if (!mUnorderedGlobals.count(pointer))
            return;
        Report(kUnorderedAccess, mLocation);
    }

    int mProfileModel;
    bool mComputeBuffers;
    std::string mSourceName;
    Location mLocation;
    uint32_t mGlslStd = 0;
    std::unordered_map<uint32_t, std::string> mStrings;
    std::unordered_map<uint32_t, uint32_t> mConstants;
    std::unordered_map<uint32_t, uint32_t> mPointees;
    std::unordered_set<uint32_t> mDoubleTypes;
    std::unordered_set<uint32_t> mStorageImages;
    std::unordered_set<uint32_t> mBufferBlocks;
    std::unordered_set<uint32_t> mUnorderedGlobals;
    std::set<std::string> mReported;
    std::map<std::string, const Construct*> mPendingWithoutLine;
    std::multimap<std::pair<std::string, uint32_t>, const Construct*> mFound;
};

} // namespace

std::vector<std::string> FindConstructsBeyondProfile(const std::vector<uint32_t>& spirv, const Profile& profile,
                                                     const std::string& profileName, const std::string& sourceName)
{
    const int model = profile.major * 10 + profile.minor;
    if (model >= kModel50)
        return {};
    Scanner scanner(model, profile.stage == Stage::Compute, sourceName);
    ForEachInstruction(spirv, [&](const SpirvInstruction& instruction) { scanner.Visit(instruction); });
    return scanner.Messages(profileName);
}

} // namespace hlsl

/*
 * Runs Direct3D queries on GL query objects, and the stream-output kinds on counts from the
 * device's StreamOutput. Begin moves a query to Building and End to Issued, events and timestamps
 * using End alone; GetData and PredicateResult read results only from an issued query. Most kinds
 * fetch their GL queries through Name, while stream-output kinds just note the draw numbers that
 * bound their interval and sum the counts between them later. No method opens a GlScope, so
 * callers must have the GL context current.
 */
#include "query.h"

#include <array>
#include <cstring>

#include "debug_message.h"
#include "device.h"
#include "gl_scope.h"

namespace d3d11 {

namespace {

// GL's counters in the order of D3D11_QUERY_DATA_PIPELINE_STATISTICS.
constexpr std::array<GLenum, 11> kStatistics = {
    GL_VERTICES_SUBMITTED_ARB,
    GL_PRIMITIVES_SUBMITTED_ARB,
    GL_VERTEX_SHADER_INVOCATIONS_ARB,
    GL_GEOMETRY_SHADER_INVOCATIONS,
    GL_GEOMETRY_SHADER_PRIMITIVES_EMITTED_ARB,
    GL_CLIPPING_INPUT_PRIMITIVES_ARB,
    GL_CLIPPING_OUTPUT_PRIMITIVES_ARB,
    GL_FRAGMENT_SHADER_INVOCATIONS_ARB,
    GL_TESS_CONTROL_SHADER_PATCHES_ARB,
    GL_TESS_EVALUATION_SHADER_INVOCATIONS_ARB,
    GL_COMPUTE_SHADER_INVOCATIONS_ARB,
};

constexpr UINT64 kNanosecondsPerSecond = 1000000000;

// Relies on the stream-output kinds being consecutive in the D3D11_QUERY enumeration.
bool IsStreamOutputKind(D3D11_QUERY kind)
{
    return kind >= D3D11_QUERY_SO_STATISTICS && kind <= D3D11_QUERY_SO_OVERFLOW_PREDICATE_STREAM3;
}

// Statistics and overflow kinds alternate from D3D11_QUERY_SO_STATISTICS (6) on, so an odd
// distance means overflow. Stream 1's overflow predicate is 11, and 11 - 6 = 5 is odd.
bool IsOverflowKind(D3D11_QUERY kind)
{
    return IsStreamOutputKind(kind) && (kind - D3D11_QUERY_SO_STATISTICS) % 2 == 1;
}

// The stream a stream-output kind counts; D3D11_QUERY_SO_STATISTICS counts stream 0 and
// D3D11_QUERY_SO_OVERFLOW_PREDICATE asks whether any stream overflowed (-1).
int CountedStream(D3D11_QUERY kind)
{
    if (kind == D3D11_QUERY_SO_OVERFLOW_PREDICATE)
        return -1;
    if (kind <= D3D11_QUERY_SO_OVERFLOW_PREDICATE)
        return 0;
    // Each stream has a pair of kinds, starting at 8 for stream 0. Stream 2 has 12 and 13, and
    // both (12 - 8) / 2 and (13 - 8) / 2 give 2.
    return (kind - D3D11_QUERY_SO_STATISTICS_STREAM0) / 2;
}

} // namespace

// With predicate set, only kinds with a yes-or-no answer pass. Without it the predicate kinds are
// still accepted, so a plain query may turn out to be a predicate.
HRESULT Query::Validate(const char* call, const D3D11_QUERY_DESC& desc, bool predicate)
{
    if (desc.MiscFlags & ~static_cast<UINT>(D3D11_QUERY_MISC_PREDICATEHINT)) {
        Report("%s: MiscFlags 0x%X has unknown flags", call, desc.MiscFlags);
        return E_INVALIDARG;
    }
    switch (desc.Query) {
    case D3D11_QUERY_OCCLUSION_PREDICATE: return S_OK;
    case D3D11_QUERY_EVENT:
    case D3D11_QUERY_OCCLUSION:
    case D3D11_QUERY_TIMESTAMP:
    case D3D11_QUERY_TIMESTAMP_DISJOINT:
    case D3D11_QUERY_PIPELINE_STATISTICS:
        if (predicate) {
            Report("%s: query kind %d is not a predicate", call, static_cast<int>(desc.Query));
            return E_INVALIDARG;
        }
        return S_OK;
    default: break;
    }
    if (IsStreamOutputKind(desc.Query)) {
        if (predicate && !IsOverflowKind(desc.Query)) {
            Report("%s: query kind %d is not a predicate", call, static_cast<int>(desc.Query));
            return E_INVALIDARG;
        }
        return S_OK;
    }
    Report("%s: %d is not a D3D11_QUERY", call, static_cast<int>(desc.Query));
    return E_INVALIDARG;
}

HRESULT Query::Create(Device& device, const char* call, const D3D11_QUERY_DESC& desc, bool predicate, Query** query)
{
    const HRESULT valid = Validate(call, desc, predicate);
    if (FAILED(valid))
        return valid;
    *query = new Query(device, desc);
    return S_OK;
}

// The interface name follows the query's kind, not the call that created it.
Query::Query(Device& device, const D3D11_QUERY_DESC& desc)
    : DeviceChild(device, desc.Query == D3D11_QUERY_OCCLUSION_PREDICATE || IsOverflowKind(desc.Query)
                              ? "ID3D11Predicate"
                              : "ID3D11Query"),
      mDesc(desc)
{
}

Query::~Query()
{
    mDevice.ForgetObject(Id()); // its GL queries live in the immediate context's cache
}

UINT Query::GetDataSize()
{
    switch (mDesc.Query) {
    case D3D11_QUERY_EVENT:
    case D3D11_QUERY_OCCLUSION_PREDICATE: return sizeof(BOOL);
    case D3D11_QUERY_OCCLUSION:
    case D3D11_QUERY_TIMESTAMP: return sizeof(UINT64);
    case D3D11_QUERY_TIMESTAMP_DISJOINT: return sizeof(D3D11_QUERY_DATA_TIMESTAMP_DISJOINT);
    case D3D11_QUERY_PIPELINE_STATISTICS: return sizeof(D3D11_QUERY_DATA_PIPELINE_STATISTICS);
    default:
        // Overflow kinds are stream-output kinds too, so they must be tested first to get the size
        // of a BOOL.
        if (IsOverflowKind(mDesc.Query))
            return sizeof(BOOL);
        return IsStreamOutputKind(mDesc.Query) ? sizeof(D3D11_QUERY_DATA_SO_STATISTICS) : 0;
    }
}

void Query::GetDesc(D3D11_QUERY_DESC* pDesc)
{
    if (pDesc)
        *pDesc = mDesc;
}

bool Query::HasBegin() const
{
    return mDesc.Query != D3D11_QUERY_EVENT && mDesc.Query != D3D11_QUERY_TIMESTAMP;
}

// Only pipeline statistics go beyond index 0, using one GL query per counter, 0 to 10.
GLuint Query::Name(size_t index)
{
    return mDevice.Queries().Get(Id(), index);
}

void Query::Begin()
{
    if (!HasBegin()) {
        Report("Begin: an event or timestamp query has only End");
        return;
    }
    // GL refuses to begin a query on a target that already has one active, so the running interval
    // is closed first and its result is given up.
    if (mState == State::Building)
        End(); // Begin again starts over
    if (IsStreamOutputKind(mDesc.Query)) {
        // If NextDraw gives 5 here and 8 in End, the interval starts with draw 5 and 8 is the
        // first draw after it.
        mFirstDraw = mDevice.StreamOutput().NextDraw();
        mDevice.StreamOutput().Hold(Id(), mFirstDraw);
        mState = State::Building;
        return;
    }
    switch (mDesc.Query) {
    case D3D11_QUERY_OCCLUSION: glBeginQuery(GL_SAMPLES_PASSED, Name(0)); break;
    case D3D11_QUERY_OCCLUSION_PREDICATE: glBeginQuery(GL_ANY_SAMPLES_PASSED, Name(0)); break;
    case D3D11_QUERY_PIPELINE_STATISTICS:
        for (size_t i = 0; i < kStatistics.size(); ++i)
            glBeginQuery(kStatistics[i], Name(i));
        break;
    default: break; // a disjoint interval needs no GL work at its start
    }
    mState = State::Building;
}

void Query::End()
{
    // Events and timestamps skip this test, so they can be ended again and again without a Begin.
    if (HasBegin() && mState != State::Building) {
        Report("End: the query was not begun");
        return;
    }
    if (IsStreamOutputKind(mDesc.Query)) {
        mEndDraw = mDevice.StreamOutput().NextDraw();
        mState = State::Issued;
        return;
    }
    switch (mDesc.Query) {
    case D3D11_QUERY_OCCLUSION: glEndQuery(GL_SAMPLES_PASSED); break;
    case D3D11_QUERY_OCCLUSION_PREDICATE: glEndQuery(GL_ANY_SAMPLES_PASSED); break;
    case D3D11_QUERY_PIPELINE_STATISTICS:
        for (GLenum target : kStatistics)
            glEndQuery(target);
        break;
    // GL records this timestamp once the commands before it have finished. Its availability alone
    // therefore answers an event query, whose time value is not read.
    default: glQueryCounter(Name(0), GL_TIMESTAMP); break; // events, timestamps, disjoint intervals
    }
    mState = State::Issued;
}

bool Query::Available()
{
    // Pipeline statistics are ready only when all eleven counters are; reading one that is not
    // would make GL wait.
    const size_t count = mDesc.Query == D3D11_QUERY_PIPELINE_STATISTICS ? kStatistics.size() : 1;
    for (size_t i = 0; i < count; ++i) {
        GLuint available = GL_FALSE;
        glGetQueryObjectuiv(Name(i), GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available)
            return false;
    }
    return true;
}

HRESULT Query::GetData(void* data, UINT size, UINT flags)
{
    if (mState != State::Issued) {
        Report("GetData: the query has not been ended");
        return DXGI_ERROR_INVALID_CALL;
    }
    // A null data pointer merely polls for completion, and size is then ignored.
    if (data && size != GetDataSize()) {
        Report("GetData: DataSize %u is not the query's %u bytes", size, GetDataSize());
        return E_INVALIDARG;
    }
    // Without a flush the commands could sit unsubmitted, and an application polling in a loop
    // might never see the result.
    if (!(flags & D3D11_ASYNC_GETDATA_DONOTFLUSH))
        glFlush();
    if (IsStreamOutputKind(mDesc.Query))
        return GetStreamOutputData(data, false);
    // Past this point the results are ready, so the GL_QUERY_RESULT reads below do not stall.
    if (!Available())
        return S_FALSE;
    if (!data)
        return S_OK;
    switch (mDesc.Query) {
    case D3D11_QUERY_EVENT: {
        const BOOL done = TRUE;
        std::memcpy(data, &done, sizeof(done));
        break;
    }
    case D3D11_QUERY_OCCLUSION_PREDICATE: {
        GLuint any = 0;
        glGetQueryObjectuiv(Name(0), GL_QUERY_RESULT, &any);
        const BOOL passed = any ? TRUE : FALSE;
        std::memcpy(data, &passed, sizeof(passed));
        break;
    }
    case D3D11_QUERY_OCCLUSION:
    case D3D11_QUERY_TIMESTAMP: {
        GLuint64 value = 0;
        glGetQueryObjectui64v(Name(0), GL_QUERY_RESULT, &value);
        const UINT64 result = value;
        std::memcpy(data, &result, sizeof(result));
        break;
    }
    case D3D11_QUERY_TIMESTAMP_DISJOINT: {
        // GL timestamps count nanoseconds, so the frequency is constant and the interval is
        // reported as not disjoint. Two timestamps 2,000,000 apart are 2,000,000 / 1,000,000,000
        // s, or 2 ms.
        const D3D11_QUERY_DATA_TIMESTAMP_DISJOINT result {kNanosecondsPerSecond, FALSE};
        std::memcpy(data, &result, sizeof(result));
        break;
    }
    case D3D11_QUERY_PIPELINE_STATISTICS: {
        std::array<UINT64, kStatistics.size()> counts {};
        for (size_t i = 0; i < counts.size(); ++i) {
            GLuint64 value = 0;
            glGetQueryObjectui64v(Name(i), GL_QUERY_RESULT, &value);
            counts[i] = value;
        }
        // The array is copied over the structure as it stands, so size and order must both agree;
        // the assertion catches only a difference in size.
        static_assert(sizeof(counts) == sizeof(D3D11_QUERY_DATA_PIPELINE_STATISTICS));
        std::memcpy(data, counts.data(), sizeof(counts));
        break;
    }
    default: break;
    }
    return S_OK;
}

// Overflow: a primitive that the targets had no room for (generated but not written).
HRESULT Query::GetStreamOutputData(void* data, bool wait)
{
    gl::StreamCountsByStream counts;
    // False means the counts are not all in yet. GetData passes wait as false and so polls,
    // whereas PredicateResult waits unless the query is a hint.
    if (!mDevice.StreamOutput().Sum(mFirstDraw, mEndDraw, wait, counts))
        return S_FALSE;
    if (!data)
        return S_OK;
    const int stream = CountedStream(mDesc.Query);
    if (IsOverflowKind(mDesc.Query)) {
        BOOL overflowed = FALSE;
        for (size_t i = 0; i < counts.size(); ++i) {
            // A stream of -1 takes in every stream, so one overflow anywhere is enough. With 10
            // primitives generated and 8 written the answer is TRUE.
            if ((stream < 0 || static_cast<size_t>(stream) == i) && counts[i].generated > counts[i].written)
                overflowed = TRUE;
        }
        std::memcpy(data, &overflowed, sizeof(overflowed));
    } else {
        // The stream cannot be -1 here: the one kind that gives it is an overflow kind and took
        // the branch above.
        const gl::StreamCounts& counted = counts[static_cast<size_t>(stream)];
        const D3D11_QUERY_DATA_SO_STATISTICS statistics {counted.written, counted.generated};
        std::memcpy(data, &statistics, sizeof(statistics));
    }
    return S_OK;
}

bool Query::CanPredicate() const
{
    return mDesc.Query == D3D11_QUERY_OCCLUSION_PREDICATE || IsOverflowKind(mDesc.Query);
}

GLuint Query::ConditionalRenderQuery()
{
    // Zero is no GL query name and tells the caller that GL cannot test this predicate itself.
    // Overflow kinds get it even when issued, which leaves PredicateResult to answer for them.
    return mDesc.Query == D3D11_QUERY_OCCLUSION_PREDICATE && mState == State::Issued ? Name(0) : 0;
}

// The return value says whether the answer is known, and result carries the answer.
bool Query::PredicateResult(BOOL& result)
{
    result = FALSE;
    // A query that was never ended counts as known and FALSE.
    if (mState != State::Issued)
        return true;
    if (IsOverflowKind(mDesc.Query))
        return GetStreamOutputData(&result, !IsHint()) == S_OK;
    // Only a hint may go unanswered. For other predicates the read below blocks until GL has the
    // result.
    if (IsHint() && !Available())
        return false;
    GLuint any = 0;
    glGetQueryObjectuiv(Name(0), GL_QUERY_RESULT, &any);
    result = any ? TRUE : FALSE;
    return true;
}

} // namespace d3d11

#include "constant_expressions.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "declaration_lexer.h"

namespace hlsl {
namespace {

// Deep enough for any initialiser a person writes; a deeper one has no value rather than
// exhausting the stack.
constexpr int kMaxDepth = 64;

// Integer results past what a 32-bit int or uint holds have no value here.
constexpr double kLowestInteger = -2147483648.0;
constexpr double kHighestInteger = 4294967295.0;

enum class ScalarKind { Float, Integer, Bool };

// The scalar kind of a scalar, vector or matrix type name ("float", "int3", "float4x4").
std::optional<ScalarKind> NumericType(std::string_view name)
{
    struct Scalar {
        std::string_view name;
        ScalarKind kind;
    };
    static constexpr Scalar kScalars[] = {
        {"float", ScalarKind::Float},      {"half", ScalarKind::Float},        {"double", ScalarKind::Float},
        {"min16float", ScalarKind::Float}, {"min10float", ScalarKind::Float},  {"int", ScalarKind::Integer},
        {"uint", ScalarKind::Integer},     {"dword", ScalarKind::Integer},     {"min16int", ScalarKind::Integer},
        {"min12int", ScalarKind::Integer}, {"min16uint", ScalarKind::Integer}, {"bool", ScalarKind::Bool},
    };
    const auto isCount = [](char c) { return c >= '1' && c <= '4'; };
    for (const Scalar& scalar : kScalars) {
        if (name.substr(0, scalar.name.size()) != scalar.name)
            continue;
        const std::string_view shape = name.substr(scalar.name.size());
        if (shape.empty() || (shape.size() == 1 && isCount(shape[0])) ||
            (shape.size() == 3 && isCount(shape[0]) && shape[1] == 'x' && isCount(shape[2])))
            return scalar.kind;
    }
    return std::nullopt;
}

bool Convert(ScalarKind kind, ConstantScalar& scalar)
{
    if (kind == ScalarKind::Float) {
        scalar.isFloat = true;
        return true;
    }
    const double value = kind == ScalarKind::Bool ? (scalar.value != 0 ? 1 : 0) : std::trunc(scalar.value);
    if (!std::isfinite(value) || value < kLowestInteger || value > kHighestInteger)
        return false;
    scalar = {false, value};
    return true;
}

// One component of a binary operation: in floating point when either operand is, else in
// integers, where / and % truncate and a zero divisor has no value.
bool Combine(char op, const ConstantScalar& left, const ConstantScalar& right, ConstantScalar& result)
{
    if (left.isFloat || right.isFloat) {
        const double a = left.value;
        const double b = right.value;
        result.isFloat = true;
        result.value = op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : op == '/' ? a / b : std::fmod(a, b);
        return true;
    }
    const auto a = static_cast<int64_t>(left.value);
    const auto b = static_cast<int64_t>(right.value);
    if ((op == '/' || op == '%') && b == 0)
        return false;
    // A product past 64 bits is out of range either way, so it is taken in floating point.
    result.isFloat = false;
    result.value = op == '*' ? static_cast<double>(a) * static_cast<double>(b)
                             : static_cast<double>(op == '+'   ? a + b
                                                   : op == '-' ? a - b
                                                   : op == '/' ? a / b
                                                               : a % b);
    return result.value >= kLowestInteger && result.value <= kHighestInteger;
}

class Evaluator {
public:
    Evaluator(std::string_view text, const std::vector<StaticConstant>& statics) : mText(text), mStatics(statics) {}

    bool Initialiser(std::vector<ConstantScalar>& values)
    {
        do {
            if (!Item(0, values))
                return false;
        } while (Take(','));
        SkipSpace();
        return mAt == mText.size() && !values.empty();
    }

private:
    void SkipSpace()
    {
        while (mAt < mText.size()) {
            if (std::isspace(static_cast<unsigned char>(mText[mAt]))) {
                ++mAt;
            } else if (mText.substr(mAt, 2) == "//") {
                const size_t end = mText.find('\n', mAt);
                mAt = end == std::string_view::npos ? mText.size() : end;
            } else if (mText.substr(mAt, 2) == "/*") {
                const size_t end = mText.find("*/", mAt + 2);
                mAt = end == std::string_view::npos ? mText.size() : end + 2;
            } else {
                return;
            }
        }
    }
    char Peek()
    {
        SkipSpace();
        return mAt < mText.size() ? mText[mAt] : '\0';
    }
    bool Take(char c)
    {
        if (Peek() != c)
            return false;
        ++mAt;
        return true;
    }
    std::string_view Identifier()
    {
        SkipSpace();
        const size_t start = mAt;
        if (mAt < mText.size() && (std::isalpha(static_cast<unsigned char>(mText[mAt])) || mText[mAt] == '_'))
            while (mAt < mText.size() && IsIdentifierChar(mText[mAt]))
                ++mAt;
        return mText.substr(start, mAt - start);
    }

    // A braced list, whose items may be braced lists again, or an expression.
    bool Item(int depth, std::vector<ConstantScalar>& values)
    {
        if (depth > kMaxDepth)
            return false;
        if (!Take('{'))
            return Expression(depth + 1, values);
        do {
            if (Peek() == '}')
                break; // a trailing comma
            if (!Item(depth + 1, values))
                return false;
        } while (Take(','));
        return Take('}');
    }

    bool Expression(int depth, std::vector<ConstantScalar>& values)
    {
        std::vector<ConstantScalar> left;
        if (!Term(depth, left))
            return false;
        while (Peek() == '+' || Peek() == '-') {
            const char op = mText[mAt++];
            std::vector<ConstantScalar> right;
            if (!Term(depth, right) || !Apply(op, left, right))
                return false;
        }
        values.insert(values.end(), left.begin(), left.end());
        return true;
    }

    bool Term(int depth, std::vector<ConstantScalar>& values)
    {
        if (!Unary(depth, values))
            return false;
        while (Peek() == '*' || Peek() == '/' || Peek() == '%') {
            const char op = mText[mAt++];
            std::vector<ConstantScalar> right;
            if (!Unary(depth, right) || !Apply(op, values, right))
                return false;
        }
        return true;
    }

    // Componentwise, a scalar operand standing for every component of the other.
    static bool Apply(char op, std::vector<ConstantScalar>& left, const std::vector<ConstantScalar>& right)
    {
        if (left.size() != right.size() && left.size() != 1 && right.size() != 1)
            return false;
        const size_t count = std::max(left.size(), right.size());
        std::vector<ConstantScalar> result(count);
        for (size_t i = 0; i < count; ++i)
            if (!Combine(op, left[left.size() == 1 ? 0 : i], right[right.size() == 1 ? 0 : i], result[i]))
                return false;
        left = std::move(result);
        return true;
    }

    bool Unary(int depth, std::vector<ConstantScalar>& values)
    {
        if (depth > kMaxDepth)
            return false;
        if (Take('+'))
            return Unary(depth + 1, values);
        if (Take('-')) {
            if (!Unary(depth + 1, values))
                return false;
            for (ConstantScalar& scalar : values) {
                scalar.value = -scalar.value;
                if (!scalar.isFloat && scalar.value < kLowestInteger)
                    return false;
            }
            return true;
        }
        if (Peek() == '(') {
            const size_t open = mAt++;
            const std::optional<ScalarKind> cast = NumericType(Identifier());
            if (cast && Take(')')) {
                if (!Unary(depth + 1, values))
                    return false;
                for (ConstantScalar& scalar : values)
                    if (!Convert(*cast, scalar))
                        return false;
                return true;
            }
            mAt = open + 1;
            return Expression(depth + 1, values) && Take(')');
        }
        return Primary(depth, values);
    }

    bool Primary(int depth, std::vector<ConstantScalar>& values)
    {
        const char c = Peek();
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.')
            return Number(values);
        const std::string_view name = Identifier();
        if (name.empty())
            return false;
        if (name == "true" || name == "false") {
            values.push_back({false, name == "true" ? 1.0 : 0.0});
            return true;
        }
        if (const std::optional<ScalarKind> type = NumericType(name)) {
            if (!Take('('))
                return false;
            std::vector<ConstantScalar> arguments;
            do {
                if (!Expression(depth + 1, arguments))
                    return false;
            } while (Take(','));
            if (!Take(')'))
                return false;
            for (ConstantScalar& scalar : arguments)
                if (!Convert(*type, scalar))
                    return false;
            values.insert(values.end(), arguments.begin(), arguments.end());
            return true;
        }
        for (auto constant = mStatics.rbegin(); constant != mStatics.rend(); ++constant) {
            if (constant->name == name) {
                values.insert(values.end(), constant->values.begin(), constant->values.end());
                return true;
            }
        }
        return false;
    }

    // A decimal, octal or hexadecimal integer, or a floating-point literal, with its suffix.
    bool Number(std::vector<ConstantScalar>& values)
    {
        const char* const first = mText.data() + mAt;
        const char* const last = mText.data() + mText.size();
        ConstantScalar scalar;
        const char* end = nullptr;
        if (mText.substr(mAt, 2) == "0x" || mText.substr(mAt, 2) == "0X") {
            uint64_t integer = 0;
            const auto [ptr, error] = std::from_chars(first + 2, last, integer, 16);
            if (error != std::errc())
                return false;
            scalar.value = static_cast<double>(integer);
            end = ptr;
        } else {
            const auto [ptr, error] = std::from_chars(first, last, scalar.value);
            if (error != std::errc())
                return false;
            end = ptr;
            scalar.isFloat = std::string_view(first, static_cast<size_t>(end - first)).find_first_of(".eE") !=
                             std::string_view::npos;
            if (!scalar.isFloat && end - first > 1 && *first == '0') {
                uint64_t octal = 0;
                const auto [octalEnd, octalError] = std::from_chars(first, end, octal, 8);
                if (octalError != std::errc() || octalEnd != end)
                    return false;
                scalar.value = static_cast<double>(octal);
            }
        }
        mAt = static_cast<size_t>(end - mText.data());
        for (; mAt < mText.size() && std::string_view("fFhHlLuU").find(mText[mAt]) != std::string_view::npos; ++mAt)
            scalar.isFloat = scalar.isFloat || std::string_view("fFhH").find(mText[mAt]) != std::string_view::npos;
        if ((mAt < mText.size() && IsIdentifierChar(mText[mAt])) || (!scalar.isFloat && scalar.value > kHighestInteger))
            return false;
        values.push_back(scalar);
        return true;
    }

    std::string_view mText;
    const std::vector<StaticConstant>& mStatics;
    size_t mAt = 0;
};

} // namespace

bool EvaluateInitialiser(std::string_view text, const std::vector<StaticConstant>& statics,
                         std::vector<ConstantScalar>& values)
{
    values.clear();
    if (!Evaluator(text, statics).Initialiser(values)) {
        values.clear();
        return false;
    }
    return true;
}

} // namespace hlsl

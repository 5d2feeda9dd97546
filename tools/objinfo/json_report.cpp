/*
 * Writes a loaded ModelOBJ to a stream as one JSON object, piece by piece, without building the
 * document in memory. PrintJsonReport fixes the order of the keys and prints the punctuation
 * between them, while the helpers each print one complete value and so can be nested. Strings go
 * through PrintString and floats through PrintNumber, which deal with bytes and values that JSON
 * cannot hold as they are.
 */
#include "report.h"

#include <cmath>
#include <string_view>

namespace
{
// Length of the well-formed UTF-8 sequence at text, or 0 if the byte there starts none.
size_t Utf8SequenceLength(std::string_view text)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    // The high bits of the first byte give the length: 0xC3 >> 5 is 0x6, so two bytes. A
    // continuation byte such as 0xA9 matches no pattern and gives 0. The text must not be empty,
    // since its first byte is read unchecked.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // The size test keeps the loop below from reading past the end of a sequence that is cut off.
    // 0xC0 and 0xC1 could only spell ASCII in two bytes, and a lead above 0xF4 would pass
    // U+10FFFF.
    if (length == 0 || length > text.size() || (length == 2 && lead < 0xC2) || (length == 4 && lead > 0xF4))
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// Names come from files as bytes: what is not UTF-8 is written as the Latin-1 character.
void PrintString(std::FILE* out, std::string_view text)
{
    std::fputc('"', out);
    while (!text.empty())
    {
        const unsigned char c = static_cast<unsigned char>(text[0]);
        const size_t length = Utf8SequenceLength(text);
        if (c == '"' || c == '\\')
            std::fprintf(out, "\\%c", c);
        else if (c < 0x20 || length == 0)
            std::fprintf(out, "\\u%04x", c);
        else
            std::fwrite(text.data(), 1, length, out);
        // A rejected byte is skipped alone, so the loop moves on and the next byte is tried as a
        // new start.
        text.remove_prefix(length == 0 ? 1 : length);
    }
    std::fputc('"', out);
}

// JSON has no NaN or infinity: those become null.
void PrintNumber(std::FILE* out, float value)
{
    // Nine significant digits are enough to read back the same float; 0.1f prints as 0.100000001.
    if (std::isfinite(value))
        std::fprintf(out, "%.9g", value);
    else
        std::fputs("null", out);
}

void PrintFloats(std::FILE* out, const float* values, int count)
{
    std::fputc('[', out);
    for (int i = 0; i < count; ++i)
    {
        // The comma goes before each value except the first, so a count of zero gives [].
        if (i > 0)
            std::fputc(',', out);
        PrintNumber(out, values[i]);
    }
    std::fputc(']', out);
}

void PrintMaterial(std::FILE* out, const ModelOBJ::Material& material)
{
    std::fputs("{\"name\":", out);
    PrintString(out, material.materialName);
    std::fputs(",\"ambient\":", out);
    PrintFloats(out, material.ambientColor, 4);
    std::fputs(",\"diffuse\":", out);
    PrintFloats(out, material.diffuseColor, 4);
    std::fputs(",\"specular\":", out);
    PrintFloats(out, material.specularColor, 4);
    std::fputs(",\"shininess\":", out);
    PrintNumber(out, material.shininess);
    std::fputs(",\"opacity\":", out);
    PrintNumber(out, material.opacity);
    std::fputs(",\"diffuseMap\":", out);
    PrintString(out, material.diffuseMapFilename);
    std::fputs(",\"bumpMap\":", out);
    PrintString(out, material.bumpMapFilename);
    std::fputc('}', out);
}

void PrintVertex(std::FILE* out, const ModelOBJ::Vertex& vertex)
{
    std::fputs("{\"position\":", out);
    PrintFloats(out, vertex.position, 3);
    std::fputs(",\"texCoord\":", out);
    PrintFloats(out, vertex.texCoord, 2);
    std::fputs(",\"normal\":", out);
    PrintFloats(out, vertex.normal, 3);
    std::fputs(",\"tangent\":", out);
    PrintFloats(out, vertex.tangent, 4);
    std::fputs(",\"bitangent\":", out);
    PrintFloats(out, vertex.bitangent, 3);
    std::fputc('}', out);
}
} // namespace

void PrintJsonReport(std::FILE* out, const char* path, const ModelOBJ& model)
{
    std::fputs("{\n\"file\":", out);
    PrintString(out, path);
    std::fputs(",\n\"folder\":", out);
    PrintString(out, model.mFolderPath);
    std::fprintf(out,
                 ",\n\"counts\":{\"positions\":%d,\"texCoords\":%d,\"normals\":%d,\"vertices\":%d,\"triangles\":%d,"
                 "\"materialsDeclared\":%d,\"meshes\":%d},\n",
                 model.mPositionCount, model.mTexCoordCount, model.mNormalCount, model.GetVertexCount(),
                 model.mTriangleCount, model.mMaterialCount, model.GetMeshCount());
    std::fprintf(out, "\"hasNormals\":%s,\"hasTangents\":%s,\n", model.HasNormals() ? "true" : "false",
                 model.mHasTangents ? "true" : "false");
    std::fputs("\"bounds\":{\"center\":", out);
    PrintFloats(out, model.mCenter, 3);
    const float sizes[4] = {model.mWidth, model.mHeight, model.mLength, model.mRadius};
    std::fputs(",\"width\":", out);
    PrintNumber(out, sizes[0]);
    std::fputs(",\"height\":", out);
    PrintNumber(out, sizes[1]);
    std::fputs(",\"length\":", out);
    PrintNumber(out, sizes[2]);
    std::fputs(",\"radius\":", out);
    PrintNumber(out, sizes[3]);
    std::fputs("},\n\"materials\":[", out);
    for (size_t i = 0; i < model.mMaterials.size(); ++i)
    {
        // The first element gets only a line break, so no comma trails and an empty list still
        // closes correctly.
        std::fputs(i > 0 ? ",\n" : "\n", out);
        PrintMaterial(out, model.mMaterials[i]);
    }
    std::fputs("],\n\"meshes\":[", out);
    for (int i = 0; i < model.GetMeshCount(); ++i)
    {
        const ModelOBJ::Mesh& mesh = model.GetMesh(i);
        // The material pointer has to point into mMaterials: subtracting the start of that array
        // gives the position in the materials list printed above, so a pointer to the third
        // element prints 2.
        std::fprintf(out, "%s{\"material\":%d,\"firstIndex\":%d,\"numTriangles\":%d}", i > 0 ? ",\n" : "\n",
                     static_cast<int>(mesh.material - model.mMaterials.data()), mesh.firstIndex, mesh.numTriangles);
    }
    std::fputs("],\n\"vertices\":[", out);
    for (int i = 0; i < model.GetVertexCount(); ++i)
    {
        std::fputs(i > 0 ? ",\n" : "\n", out);
        PrintVertex(out, model.GetVertex(i));
    }
    std::fputs("],\n\"indices\":[", out);
    for (int i = 0; i < model.GetIndexCount(); ++i)
        std::fprintf(out, "%s%d", i > 0 ? "," : "", model.GetIndices()[i]);
    std::fputs("],\n\"triangleMaterials\":[", out);
    for (size_t i = 0; i < model.mTriangleMaterials.size(); ++i)
        std::fprintf(out, "%s%d", i > 0 ? "," : "", model.mTriangleMaterials[i]);
    // No comma here, since triangleMaterials is the last key; a key added after it must bring its
    // own.
    std::fputs("]\n}\n", out);
}

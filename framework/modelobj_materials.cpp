#include "modelobj.h"
#include "obj_scanner.h"

#include <string>

namespace
{
void ScanColor(OBJScanner& text, float color[4])
{
    for (int i = 0; i < 3; ++i)
    {
        if (!text.ScanFloat(color[i]))
            break;
    }
    color[3] = 1.0f;
}
} // namespace

bool ModelOBJ::ReadMaterialLibrary(const char* path)
{
    std::string problem;
    const FileHandle file = OpenForReading(path, MODELOBJ_MAX_MTL_BYTES, problem);
    if (!file)
    {
        mProblems.push_back(problem + "; its materials are missing");
        return false;
    }
    OBJScanner text(file.get());
    if (text.ReadFailed())
    {
        mProblems.push_back("cannot read '" + std::string(path) + "'; its materials are missing");
        return false;
    }

    // Counting pass: only the first token of each line is looked at.
    int declarations = 0;
    std::string_view token;
    while (text.ReadToken(token))
    {
        if (CharAt(token, 0) == 'n')
            ++declarations;
        text.DiscardLine();
    }
    text.Rewind();

    // A library replaces whatever an earlier one declared, names included, so that no name
    // can keep pointing at another material or past the end of the new list.
    mMaterialCount = declarations;
    mMaterials.assign(static_cast<size_t>(declarations), Material());
    mMaterialIndexByName.clear();

    ReadMaterialStatements(text);
    if (text.StoppedAtLongLine())
    {
        mProblems.push_back(std::string("'")
                                .append(path)
                                .append("': ")
                                .append(DescribeLongLine(text))
                                .append("; the library is read up to it"));
    }
    return true;
}

void ModelOBJ::ReadMaterialStatements(OBJScanner& text)
{
    // Statements before the first declaration, and declarations the counting pass did not
    // see (hidden on the line of a number statement), act on this scratch material only.
    Material unstored;
    Material* material = &unstored;
    int declared = 0;
    long long illum = 0;

    std::string_view token;
    while (text.ReadToken(token))
    {
        switch (CharAt(token, 0))
        {
        case 'n':
        {
            const std::string_view name = text.ReadLineFirstWord();
            if (declared < mMaterialCount)
            {
                material = &mMaterials[static_cast<size_t>(declared)];
                *material = Material();
                material->materialName = name;
                mMaterialIndexByName[material->materialName] = declared;
                ++declared;
            }
            else
            {
                unstored = Material();
                material = &unstored;
            }
            break;
        }
        case 'K':
            switch (CharAt(token, 1))
            {
            case 'a': ScanColor(text, material->ambientColor); break;
            case 'd': ScanColor(text, material->diffuseColor); break;
            case 's': ScanColor(text, material->specularColor); break;
            default: text.DiscardLine(); break;
            }
            break;
        case 'N':
            if (CharAt(token, 1) == 's')
            {
                text.ScanFloat(material->shininess);
                material->shininess /= 1000.0f;
            }
            else
            {
                text.DiscardLine();
            }
            break;
        case 'T':
            if (CharAt(token, 1) == 'r')
            {
                text.ScanFloat(material->opacity);
                material->opacity = 1.0f - material->opacity;
            }
            else
            {
                text.DiscardLine();
            }
            break;
        case 'd': text.ScanFloat(material->opacity); break;
        case 'i':
            text.ScanInteger(illum);
            if (illum == 1)
            {
                material->specularColor[0] = material->specularColor[1] = material->specularColor[2] = 0.0f;
                material->specularColor[3] = 1.0f;
            }
            break;
        case 'm':
            // Options may precede the file name ("map_Kd -s 2 2 1 rock.png"); the name is the
            // statement's last word, which for the plain form is also its only one.
            if (token.find("map_Kd") != std::string_view::npos)
                material->diffuseMapFilename = text.ReadLineLastWord();
            else if (token.find("map_bump") != std::string_view::npos)
                material->bumpMapFilename = text.ReadLineLastWord();
            else
                text.DiscardLine();
            break;
        default: text.DiscardLine(); break;
        }
    }
}

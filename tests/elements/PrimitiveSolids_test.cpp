// The primitive solids as records, type defaults and values: their defaults, what each record
// version leaves, round trips, the profile section of each class and the value kinds.
#include "data/ParameterFile.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/PrimitiveSolids.h"
#include "elements/TypeDefaults.h"
#include "geometry/Dib.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/KeyState.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/RecordBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
template <class T> std::unique_ptr<T> Read(const std::vector<std::uint8_t>& aBytes)
{
    CArchive in(aBytes);
    return std::unique_ptr<T>(static_cast<T*>(in.ReadObject(RUNTIME_CLASS(T))));
}

// A class record: the element part of pElement, then the given integers.
template <class T> std::unique_ptr<T> ReadRecord(T& source, const std::vector<std::int32_t>& aTail)
{
    CArchive out;
    source.CGLElement::Serialize(out);
    for (const std::int32_t n : aTail)
        out << n;
    auto pElement = std::make_unique<T>();
    CArchive in(out.GetBuffer());
    pElement->Serialize(in);
    return pElement;
}

// A 4 x 4 8-bit bitmap file with a grey palette.
std::string WriteBitmap(const std::filesystem::path& dir)
{
    std::vector<std::uint8_t> a;
    auto put16 = [&](std::uint32_t v) {
        a.insert(a.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    auto put32 = [&](std::uint32_t v)
    {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const std::uint32_t nOffset = 14 + 40 + 256 * 4;
    a.push_back('B');
    a.push_back('M');
    put32(nOffset + 16);
    put32(0);
    put32(nOffset);
    put32(40);
    put32(4);
    put32(4);
    put16(1);
    put16(8);
    for (int i = 0; i < 6; ++i)
        put32(0);
    for (std::uint32_t i = 0; i < 256; ++i)
        put32(i * 0x010101u);
    for (int i = 0; i < 16; ++i)
        a.push_back(static_cast<std::uint8_t>(i * 16));
    const std::string strPath = (dir / "grey.bmp").string();
    std::ofstream(strPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(a.data()), static_cast<std::streamsize>(a.size()));
    return strPath;
}

class PrimitiveSolids : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = qpath::CreateTempFolder("qoremu_solids_");
        m_strFile = (m_dir / "types.ini").string();
        SetProfileFileName({});
    }
    void TearDown() override
    {
        SetProfileFileName({});
        SetCtrlKeyStateProvider({});
        std::filesystem::remove_all(m_dir);
    }
    std::string Key(const char* pszSection, const char* pszKey)
    {
        return GetProfileString(m_strFile, pszSection, pszKey, "-");
    }
    // The lines of one section of the profile file, its heading first, in the file's order.
    std::vector<std::string> SectionLines(const std::string& strSection)
    {
        std::ifstream file(m_strFile);
        std::vector<std::string> lines;
        bool bIn = false;
        for (std::string strLine; std::getline(file, strLine);)
        {
            if (!strLine.empty() && strLine.back() == '\r')
                strLine.pop_back();
            if (!strLine.empty() && strLine[0] == '[')
                bIn = strLine == "[" + strSection + "]";
            if (bIn && !strLine.empty())
                lines.push_back(strLine);
        }
        return lines;
    }

    std::filesystem::path m_dir;
    std::string m_strFile;
};
} // namespace

TEST_F(PrimitiveSolids, DefaultsOfEachSolid)
{
    CGLCube cube;
    EXPECT_FLOAT_EQ(cube.GetLength(), 0.5f);
    EXPECT_FLOAT_EQ(cube.GetWidth(), 0.5f);
    EXPECT_FLOAT_EQ(cube.GetHeight(), 0.5f);
    EXPECT_FLOAT_EQ(cube.m_fColor1G, 0.6f);
    EXPECT_FLOAT_EQ(cube.m_fColor1B, 0.8f);
    EXPECT_EQ(cube.m_strBarCode, "barcode001");
    EXPECT_EQ(cube.GetTextureType(), 0);
    EXPECT_EQ(cube.GetTextureEnable(), 0);
    EXPECT_EQ(cube.IsConnectable(0), 0);
    EXPECT_EQ(cube.IsConnectable2(0), 0);

    for (CGLElement* p : std::initializer_list<CGLElement*>{new CGLPrism, new CGLPyramid})
    {
        EXPECT_FLOAT_EQ(p->GetLength(), 0.3f);
        EXPECT_FLOAT_EQ(p->GetHeight(), 0.6f);
        EXPECT_FLOAT_EQ(p->m_fColor1R, 0.5f);
        EXPECT_FLOAT_EQ(p->m_fColor1G, 0.0f);
        EXPECT_FLOAT_EQ(p->m_fColor1B, 0.5f);
        EXPECT_FALSE(p->TakesSteps());
        delete p;
    }
    {
        // placed in a model, neither joins the document's step list
        CQoremuDoc doc;
        CGLElement* pPrism = new CGLPrism;
        CGLElement* pPyramid = new CGLPyramid;
        doc.AddElement(pPrism, true);
        doc.AddElement(pPyramid, true);
        EXPECT_FALSE(doc.IsInStepList(pPrism));
        EXPECT_FALSE(doc.IsInStepList(pPyramid));
    }
    CGLSphere sphere;
    EXPECT_FLOAT_EQ(sphere.GetLength(), 0.3f);
    EXPECT_EQ(sphere.GetPlacementVersion(), 3);
    {
        // a sphere is not duplicated: its copy says so in a plain box and makes nothing
        CScopedMessageRecorder messages;
        EXPECT_EQ(sphere.Create(), nullptr);
        ASSERT_EQ(messages.GetCount(), 1u);
        EXPECT_EQ(messages.GetMessages()[0].m_strText, "Create() not implemented!");
        EXPECT_EQ(messages.GetMessages()[0].m_nType, static_cast<unsigned>(MB_OK));
    }
}

TEST_F(PrimitiveSolids, DivisionIsClampedBySetterButNotByArchive)
{
    CGLPrism prism;
    EXPECT_EQ(prism.SetDivision(40), 24);
    EXPECT_EQ(prism.SetDivision(1), 3);
    CGLPyramid pyramid;
    EXPECT_EQ(pyramid.SetDivision(40), 24);
    EXPECT_EQ(ReadRecord(prism, {3, 40, 0, 0, 0, 0})->GetDivision(), 40);
}

TEST_F(PrimitiveSolids, RecordVersionsLeaveWhatTheyDoNotHold)
{
    CGLCube cube;
    CArchive out;
    cube.CGLElement::Serialize(out);
    out << std::int32_t{3} << std::string("tex.bmp") << std::int32_t{1};
    out.WriteObject(nullptr);
    CGLCube read;
    read.SetTextureType(7);
    CArchive in(out.GetBuffer());
    read.Serialize(in);
    EXPECT_EQ(read.GetTextureType(), 7); // a version 3 record holds no face mode
    EXPECT_EQ(read.GetTexture().m_strTextureName, "tex.bmp");
    EXPECT_EQ(read.GetTextureEnable(), 1);

    CGLPrism pipe;
    pipe.SetWidth(0.5f);
    CArchive prismOut;
    pipe.CGLElement::Serialize(prismOut);
    prismOut << std::int32_t{2} << std::int32_t{6} << std::string("t.bmp") << std::int32_t{0};
    prismOut.WriteObject(nullptr);
    CGLPrism prism;
    CArchive prismIn(prismOut.GetBuffer());
    prism.Serialize(prismIn);
    EXPECT_FLOAT_EQ(prism.GetWidth(), 0.0f); // older records draw solid
    EXPECT_EQ(prism.GetDivision(), 6);

    CGLSphere sphere;
    EXPECT_EQ(ReadRecord(sphere, {1})->GetPlacementVersion(), 1);
    EXPECT_EQ(ReadRecord(sphere, {3, 1})->GetPlacementVersion(), 1);
    const std::unique_ptr<CGLSphere> pOld = ReadRecord(sphere, {1});
    EXPECT_EQ(Read<CGLSphere>(WriteRecordBytes(pOld.get()))->GetPlacementVersion(),
              1); // written as 3, 1
    {
        // the record ends in the version 3, then the placement version it was made under
        const std::vector<std::uint8_t> a = WriteRecordBytes(pOld.get());
        ASSERT_GE(a.size(), 8u);
        const std::vector<std::uint8_t> tail(a.end() - 8, a.end());
        EXPECT_EQ(tail, (std::vector<std::uint8_t>{3, 0, 0, 0, 1, 0, 0, 0}));
    }

    // A pyramid's version word is ignored: any version holds the division alone.
    CGLPyramid pyramid;
    for (const std::int32_t nWord : {0, 1, 2, 9})
    {
        SCOPED_TRACE(nWord);
        const std::unique_ptr<CGLPyramid> pRead = ReadRecord(pyramid, {nWord, 7});
        EXPECT_EQ(pRead->GetDivision(), 7);
    }

    // Newer cube, prism and sphere records than this program writes are refused.
    EXPECT_THROW(ReadRecord(cube, {5}), CArchiveException);
    EXPECT_THROW(ReadRecord(pipe, {4, 24}), CArchiveException);
    EXPECT_THROW(ReadRecord(sphere, {4, 3}), CArchiveException);
}

// A cube from a model whose element records predate the three scale factors takes the uniform
// scale on every axis and holds nothing of its own; from element version 18 on it keeps them.
TEST_F(PrimitiveSolids, CubeOfAnOldElementRecordTakesTheUniformScale)
{
    struct
    {
        int nElementVersion;
        float fAxisScale;
        std::size_t nBytesLeft; // after the cube: the marker alone, or nothing
    } const aCases[] = {{17, 2.0f, 4}, {18, 3.0f, 0}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nElementVersion);
        SFixtureElement fixture;
        fixture.m_fScale = 2.0f;
        fixture.m_fAxisScales = 3.0f;
        CFixtureWriter w;
        w.BeginObject("CGLCube");
        WriteElementRecord(w, c.nElementVersion, fixture);
        if (c.nElementVersion >= 18)
        {
            w.Int(4); // the cube's version, texture name, enable flag, no bitmap, face mode
            w.Text("t.bmp");
            w.Int(0);
            w.NullObject();
            w.Int(1);
        }
        else
            w.Int(0x5EA1); // what follows the record
        CArchive in(w.Bytes());
        std::unique_ptr<CGLCube> p(static_cast<CGLCube*>(in.ReadObject(RUNTIME_CLASS(CGLCube))));
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->GetXScale(), c.fAxisScale);
        EXPECT_FLOAT_EQ(p->GetYScale(), c.fAxisScale);
        EXPECT_FLOAT_EQ(p->GetZScale(), c.fAxisScale);
        EXPECT_EQ(p->GetTextureType(), c.nElementVersion >= 18 ? 1 : 0);
        EXPECT_EQ(in.GetBytesLeft(), c.nBytesLeft);
    }
}

TEST_F(PrimitiveSolids, SphereOfSchemaOneHoldsNoSphereData)
{
    CGLSphere sphere;
    std::vector<std::uint8_t> a = WriteRecordBytes(&sphere);
    const std::string strName = "CGLSphere";
    const auto it = std::search(a.begin(), a.end(), strName.begin(), strName.end());
    ASSERT_NE(it, a.end());
    // the class header: schema word, name length word, name
    const auto nAt = static_cast<std::size_t>(it - a.begin()) - 4;
    a[nAt] = 1;
    a.resize(a.size() - 8); // without version and placement version
    CArchive in(a);
    std::unique_ptr<CGLSphere> p(static_cast<CGLSphere*>(in.ReadObject(RUNTIME_CLASS(CGLSphere))));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetPlacementVersion(), 3);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
}

TEST_F(PrimitiveSolids, RoundTripsKeepTextureAndFields)
{
    CGLCube cube;
    cube.SetTextureType(1);
    cube.SetTextureEnable(1);
    cube.SetForm(1);
    cube.GetTexture().Attach(new CDib(WriteBitmap(m_dir)));
    ASSERT_NE(cube.GetTexture().m_pDib, nullptr);
    ASSERT_NE(cube.GetTexture().m_pRedMap, nullptr);
    const std::vector<std::uint8_t> aBytes = WriteRecordBytes(&cube);
    const std::unique_ptr<CGLCube> pCube = Read<CGLCube>(aBytes);
    ASSERT_NE(pCube->GetTexture().m_pDib, nullptr);
    EXPECT_EQ(pCube->GetTexture().m_pDib->GetBitCount(), 8);
    ASSERT_NE(pCube->GetTexture().m_pRedMap, nullptr); // an 8-bit bitmap gets its maps again
    EXPECT_FLOAT_EQ(pCube->GetTexture().m_pRedMap[255], 1.0f);
    EXPECT_EQ(pCube->GetTextureType(), 1);
    EXPECT_EQ(WriteRecordBytes(pCube.get()), aBytes);

    // A texture from the archive has no file: reloading the parameters leaves the cube plain.
    pCube->OnParametersChanged();
    EXPECT_EQ(pCube->GetTexture().m_pDib, nullptr);
    EXPECT_EQ(pCube->GetTextureEnable(), 1);

    CGLPrism prism;
    prism.SetWidth(0.2f);
    prism.m_nOpenSegments = 6;
    prism.SetDivision(12);
    const std::vector<std::uint8_t> aPrism = WriteRecordBytes(&prism);
    EXPECT_EQ(WriteRecordBytes(Read<CGLPrism>(aPrism).get()), aPrism);
    CGLPyramid pyramid;
    pyramid.SetDivision(5);
    EXPECT_EQ(Read<CGLPyramid>(WriteRecordBytes(&pyramid))->GetDivision(), 5);
}

TEST_F(PrimitiveSolids, ValueKindsAndTheirLimits)
{
    CGLCube cube;
    EXPECT_FLOAT_EQ(cube.GetDimensionOffset2(1, 2, 4.0f), 0.0f);
    EXPECT_FLOAT_EQ(cube.GetWidth(), 4.0f);
    EXPECT_FLOAT_EQ(cube.GetDimensionOffset2(0, 2, 0.0f), 4.0f);
    EXPECT_FLOAT_EQ(cube.GetDimensionOffset2(0, 4, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(cube.GetDimensionOffset2(1, 4, 1.0f), -1.0f);

    CGLPrism prism;
    CGLSphere sphere;
    struct
    {
        CGLElement* p;
        int nKind;
        float fLower, fUpper;
    } const aCases[] = {
        {&cube, 1, 0.05f, 100.0f}, {&cube, 3, 0.05f, 100.0f}, {&cube, 4, 0.0f, -1.0f},
        {&prism, 1, 0.1f, 10.0f},  {&prism, 2, 0.0f, -1.0f},  {&prism, 6, 0.1f, 10.0f},
        {&sphere, 1, 0.1f, 10.0f}, {&sphere, 3, 0.0f, -1.0f}, {&sphere, 5, 0.1f, 10.0f},
    };
    for (const auto& c : aCases)
    {
        EXPECT_EQ(c.p->GetDimensionOffset(c.nKind, 0), c.fLower) << c.nKind;
        EXPECT_EQ(c.p->GetDimensionOffset(c.nKind, 1), c.fUpper) << c.nKind;
    }
}

TEST_F(PrimitiveSolids, ProfileSectionsOfTheSolids)
{
    // Without a file, a new prism creates it and writes its section.
    SetProfileFileName(m_strFile);
    CGLPrism prism;
    EXPECT_EQ(Key("Prism", "Length"), "0.300000");
    EXPECT_EQ(Key("Prism", "Division"), "24");
    EXPECT_EQ(Key("Prism", "Color_1_Red"), "127");

    // A cube writes colour 0.8 as 204 and form 0 as 1.
    CGLCube cube;
    EXPECT_EQ(Key("Cube", "Color_1_Blue"), "204");
    EXPECT_EQ(Key("Cube", "Form_1"), "1");
    EXPECT_EQ(Key("Cube", "Texture"), "FALSE");

    WriteProfileString(m_strFile, "Prism", "Division", "2");
    EXPECT_EQ(CGLPrism().GetDivision(), 3);

    WriteProfileString(m_strFile, "Cube", "Length", "2.000000");
    EXPECT_FLOAT_EQ(CGLCube().GetLength(), 2.0f);
    SetCtrlKeyStateProvider([] { return true; });
    EXPECT_FLOAT_EQ(CGLCube().GetLength(), 0.5f); // Ctrl held: the built-in defaults
    SetCtrlKeyStateProvider({});

    // The bitmap the profile names becomes the cube's texture, also when it is write-protected.
    const std::string strPicture = WriteBitmap(m_dir);
    WriteProfileString(m_strFile, "Cube", "BmpFilePath", strPicture);
    WriteProfileString(m_strFile, "Cube", "Texture", "TRUE");
    CGLCube textured;
    EXPECT_NE(textured.GetTexture().m_pDib, nullptr);
    EXPECT_EQ(textured.GetTextureEnable(), 1);
    textured.OnParametersChanged();
    EXPECT_NE(textured.GetTexture().m_pDib, nullptr);
    std::filesystem::permissions(strPicture, std::filesystem::perms::owner_read);
    EXPECT_NE(CGLCube().GetTexture().m_pDib, nullptr);
    std::filesystem::permissions(strPicture, std::filesystem::perms::owner_all);

    // A texture file that cannot be read: a new cube stays plain without a word; the refresh
    // after its properties change tells the file and why.
    const std::string strAbsent = (m_dir / "absent.bmp").string();
    WriteProfileString(m_strFile, "Cube", "BmpFilePath", strAbsent);
    {
        CScopedMessageRecorder messages;
        CGLCube plain;
        EXPECT_EQ(plain.GetTexture().m_pDib, nullptr);
        EXPECT_EQ(messages.GetCount(), 0u);
        plain.OnParametersChanged();
        EXPECT_EQ(plain.GetTexture().m_pDib, nullptr);
        ASSERT_EQ(messages.GetCount(), 1u);
        EXPECT_EQ(messages.GetMessages()[0].m_strText,
                  "Cannot read the file " + strAbsent + ": " + std::strerror(ENOENT) + ".");
    }

    CGLSphere sphere;
    EXPECT_EQ(Key("Sphere", "ZScale"), "1.000000");
    // The prism's and the pyramid's sections hold the same keys, in the same order; the
    // prism's division stays as the file was given it (the prism read it as 3).
    CGLPyramid pyramid;
    EXPECT_EQ(Key("Pyramid", "Height"), "0.600000");
    std::vector<std::string> expected = {"[Prism]",         "Length=0.300000", "Height=0.600000",
                                         "XScale=1.000000", "YScale=1.000000", "ZScale=1.000000",
                                         "Division=2",      "Color_1_Red=127", "Color_1_Green=0",
                                         "Color_1_Blue=127"};
    EXPECT_EQ(SectionLines("Prism"), expected);
    expected[0] = "[Pyramid]";
    expected[6] = "Division=24";
    EXPECT_EQ(SectionLines("Pyramid"), expected);
}

// The cube by name and in its dialog: outside links and instructions reach its sizes and its
// uniform scale, not its second and third colours, its form or its power; the dialog's list is
// the common one without the second and third colours, speed, bar code and power, with the scale
// group after the rotation, the axes switch, and the texture group last (Enable, Type). A new
// cube starts its profile section with its keys in the order they are read.
TEST_F(PrimitiveSolids, CubePropertiesAndItsProfileKeys)
{
    CGLCube cube;
    CMessageParam param;
    param.SetFloat(2.5f);
    ASSERT_TRUE(SetClassPropertyValue(&cube, "Scale", param));
    EXPECT_FLOAT_EQ(cube.GetScale(), 2.5f);
    param.SetFloat(1.5f);
    ASSERT_TRUE(SetClassPropertyValue(&cube, "Width", param));
    EXPECT_FLOAT_EQ(cube.GetWidth(), 1.5f);
    for (const char* psz : {"Color2R", "Color3B", "Form", "Power"})
        EXPECT_FALSE(GetClassPropertyValue(&cube, psz, param)) << psz;

    CPropertyList list;
    cube.GetStandardProperties(list);
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetAt(i)->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Dimention", "Position", "Rotate", "Scale", "Color1",
                                               "Lock", "Visible", "Form", "Layer", "Floor",
                                               "Translucent", "Coordinate", "Texture"}));
    ASSERT_TRUE(list.GetAt(list.GetCount() - 1)->IsPropertyGroup());
    CPropertyList& texture =
        static_cast<CGLElementParamPropertyGroup*>(list.GetAt(list.GetCount() - 1))->GetChildren();
    ASSERT_EQ(texture.GetCount(), 2);
    EXPECT_EQ(texture.GetAt(0)->GetName(), "Enable");
    EXPECT_EQ(texture.GetAt(1)->GetName(), "Type");
    EXPECT_TRUE(texture.GetAt(0)->SetNumber(&cube, 1));
    EXPECT_TRUE(texture.GetAt(1)->SetNumber(&cube, 3));
    EXPECT_EQ(cube.GetTextureEnable(), 1);
    EXPECT_EQ(cube.GetTextureType(), 3);

    SetProfileFileName(m_strFile);
    CGLCube placed;
    std::ifstream file(m_strFile);
    std::vector<std::string> lines;
    for (std::string strLine; std::getline(file, strLine);)
        if (!strLine.empty())
            lines.push_back(strLine.back() == '\r' ? strLine.substr(0, strLine.size() - 1)
                                                   : strLine);
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "[Cube]", "BmpFilePath=", "Length=0.500000", "Height=0.500000", "Width=0.500000",
                  "XScale=1.000000", "YScale=1.000000", "ZScale=1.000000", "Color_1_Red=127",
                  "Color_1_Green=153", "Color_1_Blue=204", "Form_1=1", "Texture=FALSE"}));
}

// A sphere placed by its command writes its type defaults into a new profile file in the
// section's order, takes them from the section next time, and with Ctrl held starts from its
// built-in defaults whatever the section says.
TEST_F(PrimitiveSolids, PlacedSphereKeepsItsTypeDefaultsInTheProfile)
{
    SetProfileFileName(m_strFile);
    std::vector<std::unique_ptr<CQoremuDoc>> docs;
    const auto Place = [&docs]() -> CGLSphere*
    {
        CQoremuDoc& doc = *docs.emplace_back(std::make_unique<CQoremuDoc>());
        if (!doc.OnCreationCommand(32774))
            return nullptr;
        doc.ExecutePlacement();
        return doc.GetElementCount() == 1 ? dynamic_cast<CGLSphere*>(doc.GetElements().front())
                                          : nullptr;
    };
    CGLSphere* pFirst = Place();
    ASSERT_NE(pFirst, nullptr);
    std::ifstream file(m_strFile);
    std::vector<std::string> lines;
    for (std::string strLine; std::getline(file, strLine);)
        if (!strLine.empty())
            lines.push_back(strLine.back() == '\r' ? strLine.substr(0, strLine.size() - 1)
                                                   : strLine);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"[Sphere]", "Length=0.300000", "XScale=1.000000",
                                        "YScale=1.000000", "ZScale=1.000000", "Color_1_Red=127",
                                        "Color_1_Green=0", "Color_1_Blue=127"}));

    WriteProfileString(m_strFile, "Sphere", "Length", "1.500000");
    WriteProfileString(m_strFile, "Sphere", "XScale", "2.000000");
    WriteProfileString(m_strFile, "Sphere", "Color_1_Green", "204");
    CGLSphere* pSecond = Place();
    ASSERT_NE(pSecond, nullptr);
    EXPECT_FLOAT_EQ(pSecond->GetLength(), 1.5f);
    EXPECT_FLOAT_EQ(pSecond->GetXScale(), 2.0f);
    EXPECT_NEAR(pSecond->m_fColor1G, 0.8f, 1e-6);

    SetCtrlKeyStateProvider([] { return true; });
    CGLSphere* pPlain = Place();
    ASSERT_NE(pPlain, nullptr);
    EXPECT_FLOAT_EQ(pPlain->GetLength(), 0.3f);
    EXPECT_FLOAT_EQ(pPlain->GetXScale(), 1.0f);
    EXPECT_FLOAT_EQ(pPlain->m_fColor1R, 0.5f);
    EXPECT_FLOAT_EQ(pPlain->m_fColor1G, 0.0f);
    EXPECT_FLOAT_EQ(pPlain->m_fColor1B, 0.5f);
    EXPECT_FLOAT_EQ(pPlain->m_fColor2R, 0.5f);
    EXPECT_FLOAT_EQ(pPlain->m_fColor2G, 0.8f);
    EXPECT_FLOAT_EQ(pPlain->m_fColor2B, 0.5f);
    EXPECT_EQ(pPlain->GetPlacementVersion(), 3);
    EXPECT_EQ(GetProfileString(m_strFile, "Sphere", "Length", "-"), "1.500000"); // untouched
}

// Loading the device parameter file takes each textured solid's picture again from its file: a
// cube whose picture file was changed shows the new picture (its colour maps rebuilt), while a
// cube and a prism whose pictures came with the model have no file and are drawn plain, their
// texture switch left on.
TEST_F(PrimitiveSolids, LoadingDeviceParametersTakesThePicturesAgainFromTheirFiles)
{
    const std::string strPicture = WriteBitmap(m_dir);
    SetProfileFileName(m_strFile);
    WriteProfileString(m_strFile, "Cube", "BmpFilePath", strPicture);
    WriteProfileString(m_strFile, "Cube", "Texture", "TRUE");
    CQoremuDoc doc;
    auto* pFromFile = static_cast<CGLCube*>(doc.PlaceElementOfClass("CGLCube", "CUBE_"));
    ASSERT_NE(pFromFile, nullptr);
    ASSERT_TRUE(pFromFile->GetTexture().IsDrawn());
    ASSERT_FLOAT_EQ(pFromFile->GetTexture().m_pRedMap[255], 1.0f);
    SetProfileFileName({});

    CGLCube* pFromModel = Read<CGLCube>(WriteRecordBytes(pFromFile)).release();
    doc.AddElement(pFromModel, true);
    ASSERT_TRUE(pFromModel->GetTexture().IsDrawn());
    EXPECT_TRUE(pFromModel->GetBmpFilePath().empty());
    CGLPrism source;
    source.SetTextureEnable(1);
    source.GetTexture().Attach(new CDib(strPicture));
    CGLPrism* pPrism = Read<CGLPrism>(WriteRecordBytes(&source)).release();
    doc.AddElement(pPrism, true);
    ASSERT_TRUE(pPrism->GetTexture().IsDrawn());

    // the picture file changes: palette entry 255 becomes black
    {
        std::fstream file(strPicture, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(14 + 40 + 255 * 4);
        const char aBlack[4] = {0, 0, 0, 0};
        file.write(aBlack, 4);
    }
    const std::string strParameters = (m_dir / "parameters.xml").string();
    ASSERT_TRUE(SaveModelDeviceParameters(doc, strParameters));
    ASSERT_TRUE(LoadModelDeviceParameters(doc, strParameters));

    ASSERT_TRUE(pFromFile->GetTexture().IsDrawn());
    EXPECT_FLOAT_EQ(pFromFile->GetTexture().m_pRedMap[255], 0.0f);
    for (CGLElement* p : std::initializer_list<CGLElement*>{pFromModel, pPrism})
    {
        SCOPED_TRACE(p->GetRuntimeClass()->m_lpszClassName);
        const CSolidTexture& texture =
            p == pPrism ? pPrism->GetTexture() : static_cast<const CGLCube*>(p)->GetTexture();
        EXPECT_EQ(texture.m_pDib, nullptr);
        EXPECT_FALSE(texture.IsDrawn());
        EXPECT_EQ(texture.m_bEnable, 1);
    }
    doc.CloseDocument();
}

// The bare bases of the prism and the pyramid come only from old models: they keep no type
// defaults and tell where they are placed at every reading, as plain elements do.
TEST_F(PrimitiveSolids, BareBasesArePlainElements)
{
    CGLColumn column;
    CGLCone cone;
    for (CGLElement* p : std::initializer_list<CGLElement*>{&column, &cone})
    {
        SCOPED_TRACE(p->GetRuntimeClass()->m_lpszClassName);
        EXPECT_EQ(p->HasProfileDefaults(), 0);
        p->SetPosition(3.0f, 1.0f, 2.0f);
        p->SetChanged(false);
        float x = 0, h = 0, z = 0, xPlaced = 0, hPlaced = 0, zPlaced = 0;
        p->GetLabelPosition(&x, &h, &z);
        p->GetPlacedPosition(&xPlaced, &hPlaced, &zPlaced);
        EXPECT_EQ(x, xPlaced);
        EXPECT_EQ(h, hPlaced);
        EXPECT_EQ(z, zPlaced);
        p->SetPosition(4.0f, 1.0f, 2.0f);
        p->SetChanged(false);
        p->GetLabelPosition(&x, &h, &z);
        EXPECT_EQ(x, 4.0f);
    }
    // The prism and the pyramid keep their type defaults and their recorded position.
    CGLPrism prism;
    CGLPyramid pyramid;
    for (CGLElement* p : std::initializer_list<CGLElement*>{&prism, &pyramid})
    {
        SCOPED_TRACE(p->GetRuntimeClass()->m_lpszClassName);
        EXPECT_EQ(p->HasProfileDefaults(), 1);
        p->SetPosition(3.0f, 1.0f, 2.0f);
        float x = 0, h = 0, z = 0;
        p->GetLabelPosition(&x, &h, &z); // changed: recorded now
        p->SetPosition(4.0f, 1.0f, 2.0f);
        p->SetChanged(false);
        p->GetLabelPosition(&x, &h, &z);
        EXPECT_EQ(x, 3.0f); // neither selected nor changed: the recording stays
    }
}

// The prism, the pyramid and the sphere by name: the values outside links and instructions
// reach, and the dialogs' list (the dimension group first, the scale group after the rotation).
// The sphere has neither height nor division: its dimension group holds the radius alone.
TEST_F(PrimitiveSolids, RoundSolidsPropertiesByName)
{
    CGLPrism prism;
    CGLPyramid pyramid;
    CGLSphere sphere;
    for (CGLElement* p : std::initializer_list<CGLElement*>{&prism, &pyramid, &sphere})
    {
        const bool bPrism = p == &prism;
        const bool bSphere = p == &sphere;
        SCOPED_TRACE(p->GetRuntimeClass()->m_lpszClassName);
        CMessageParam param;
        if (!bSphere)
        {
            param.SetInt(40);
            ASSERT_TRUE(SetClassPropertyValue(p, "Division", param));
            ASSERT_TRUE(GetClassPropertyValue(p, "Division", param));
            EXPECT_EQ(param.GetInt(), 24);
        }
        param.SetFloat(0.7f);
        ASSERT_TRUE(SetClassPropertyValue(p, "Radius", param));
        EXPECT_FLOAT_EQ(p->GetLength(), 0.7f);
        if (!bSphere)
        {
            param.SetFloat(1.5f);
            ASSERT_TRUE(SetClassPropertyValue(p, "Height", param));
            EXPECT_FLOAT_EQ(p->GetHeight(), 1.5f);
        }
        param.SetFloat(2.0f);
        ASSERT_TRUE(SetClassPropertyValue(p, "Scale", param));
        EXPECT_FLOAT_EQ(p->GetScale(), 2.0f);
        EXPECT_EQ(GetClassPropertyValue(p, "Coordinate", param), p != &pyramid);
        for (const char* psz : {"Length", "Width", "Color2R", "Color3B", "Form", "Power"})
            EXPECT_FALSE(GetClassPropertyValue(p, psz, param)) << psz;
        if (bSphere)
        {
            for (const char* psz : {"Height", "Division"})
                EXPECT_FALSE(GetClassPropertyValue(p, psz, param)) << psz;
        }

        CPropertyList list;
        p->GetStandardProperties(list);
        std::vector<std::string> names;
        for (int i = 0; i < list.GetCount(); ++i)
            names.push_back(list.GetAt(i)->GetName());
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names[0], "Dimention");
        const auto at = [&names](const char* psz)
        { return std::find(names.begin(), names.end(), psz) - names.begin(); };
        ASSERT_LT(at("Rotate"), static_cast<std::ptrdiff_t>(names.size()));
        EXPECT_EQ(at("Scale"), at("Rotate") + 1);
        EXPECT_EQ(std::count(names.begin(), names.end(), "Dimention"), 1);
        if (!bSphere)
        {
            for (const char* psz : {"Division", bPrism ? "Texture" : "Coordinate"})
                EXPECT_EQ(std::count(names.begin(), names.end(), psz), 1) << psz;
        }
        for (const char* psz : {"Color2", "Color3", "Speed", "BarCode", "Power", "Form"})
            EXPECT_EQ(std::count(names.begin(), names.end(), psz), 0) << psz;
        // the sphere's dialog has no axes switch: only its class list names it
        const char* pszAbsent = bPrism ? "Coordinate" : "Texture";
        for (const char* psz : {pszAbsent, bSphere ? "Coordinate" : pszAbsent})
            EXPECT_EQ(std::count(names.begin(), names.end(), psz), 0) << psz;
        ASSERT_TRUE(list.GetAt(0)->IsPropertyGroup());
        CPropertyList& size =
            static_cast<CGLElementParamPropertyGroup*>(list.GetAt(0))->GetChildren();
        ASSERT_EQ(size.GetCount(), bSphere ? 1 : 2);
        EXPECT_EQ(size.GetAt(0)->GetName(), "Radius");
        if (!bSphere)
        {
            EXPECT_EQ(size.GetAt(1)->GetName(), "Height");
        }
        ASSERT_TRUE(list.GetAt(static_cast<int>(at("Scale")))->IsPropertyGroup());
        CPropertyList& scale =
            static_cast<CGLElementParamPropertyGroup*>(list.GetAt(static_cast<int>(at("Scale"))))
                ->GetChildren();
        ASSERT_EQ(scale.GetCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(scale.GetAt(i)->GetName(), std::string(1, static_cast<char>('X' + i)));
    }
}

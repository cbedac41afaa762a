#include "devices/loads/NykaTrack.h"
#include "elements/ElementProperty.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/KeyState.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/NameLists.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// The property of the standard list's "Dimention" group by name.
CGLElementParamProperty* DimensionProperty(CPropertyList& list, const std::string& strName)
{
    for (CGLElementParamProperty* p : list)
        if (p->GetName() == "Dimention")
            if (CPropertyList* pChildren = GetChildProperties(p))
                for (CGLElementParamProperty* q : *pChildren)
                    if (q->GetName() == strName)
                        return q;
    return nullptr;
}
} // namespace

TEST(CGLNykaTrack, DisplaySizeIsTheBodyUnitTimesTheDrawingsExtent)
{
    CGLNykaTrack truck;
    EXPECT_FLOAT_EQ(truck.GetTruckLength(), 5.36f);
    EXPECT_FLOAT_EQ(truck.GetTruckHeight(), 2.2f);
    EXPECT_FLOAT_EQ(truck.GetTruckWidth(), 1.75f);
    CPropertyList list;
    truck.GetStandardProperties(list);
    for (const char* psz : {"Scale", "Length", "Height", "Width"})
        EXPECT_NE(DimensionProperty(list, psz), nullptr) << psz;
    DeletePropertyList(list);
    truck.SetTruckLength(10.72f);
    EXPECT_NEAR(truck.GetLength(), 4.0f, 1e-5);
    truck.SetScale(2.0f);
    EXPECT_NEAR(truck.GetTruckLength(), 10.72f, 1e-4); // the scale changes the drawing only
}

// The user sees and sets the overall size in the standard list's "Dimention" group: a new truck
// shows 5.36 x 2.2 x 1.75; a displayed Length of 10.72 stores a Length of 4; Scale 2 leaves the
// displayed size as it is.
TEST(CGLNykaTrack, TheStandardListShowsAndSetsTheOverallSize)
{
    CGLNykaTrack truck;
    CPropertyList list;
    truck.GetStandardProperties(list);
    auto shown = [&](const char* pszName)
    {
        double d = -1.0;
        CGLElementParamProperty* p = DimensionProperty(list, pszName);
        EXPECT_TRUE(p != nullptr && p->GetNumber(&truck, d)) << pszName;
        return d;
    };
    auto set = [&](const char* pszName, double d)
    {
        CGLElementParamProperty* p = DimensionProperty(list, pszName);
        EXPECT_TRUE(p != nullptr && p->SetNumber(&truck, d)) << pszName;
    };
    const struct
    {
        const char* pszSet;
        double dValue;
        double dLength, dHeight, dWidth, dScale; // shown afterwards
        float fStoredLength;
    } aCases[] = {
        {nullptr, 0.0, 5.36, 2.2, 1.75, 1.0, 2.0f},
        {"Length", 10.72, 10.72, 2.2, 1.75, 1.0, 4.0f},
        {"Scale", 2.0, 10.72, 2.2, 1.75, 2.0, 4.0f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszSet != nullptr ? c.pszSet : "new");
        if (c.pszSet != nullptr)
            set(c.pszSet, c.dValue);
        EXPECT_NEAR(shown("Length"), c.dLength, 1e-4);
        EXPECT_NEAR(shown("Height"), c.dHeight, 1e-4);
        EXPECT_NEAR(shown("Width"), c.dWidth, 1e-4);
        EXPECT_NEAR(shown("Scale"), c.dScale, 1e-4);
        EXPECT_NEAR(truck.GetLength(), c.fStoredLength, 1e-5);
    }
    DeletePropertyList(list);
}

// The settings applied from outside, as the element's callers do it.
TEST(CGLNykaTrack, ApplySettingsRaisesTheSpareValueAndKeepsTheSize)
{
    CGLNykaTrack truck;
    truck.SetSpareValue(0.5f);
    truck.SetTruckLength(8.0f);
    const float fLength = truck.GetLength();
    CGLElement& element = truck;
    EXPECT_EQ(element.InitializeDeviceLink(), 1);
    EXPECT_FLOAT_EQ(truck.GetSpareValue(), 1.0f);
    EXPECT_FLOAT_EQ(truck.GetLength(), fLength);
}

TEST(CGLNykaTrack, ReadsEveryVersionAndRefusesANewerOne)
{
    auto Record = [](std::int32_t nVer)
    {
        CGLNykaTrack truck;
        CArchive out;
        truck.CGLElement::Serialize(out);
        out << nVer;
        for (int i = 0; nVer < 2 && i < 6; ++i)
            out << std::int32_t{7};
        if (nVer > 2)
            out << 2.5f;
        return out.GetBuffer();
    };
    for (std::int32_t nVer : {1, 2, 3})
    {
        CGLNykaTrack truck;
        truck.SetSpareValue(1.0f);
        CArchive in(Record(nVer));
        ASSERT_NO_THROW(truck.Serialize(in)) << nVer;
        EXPECT_FLOAT_EQ(truck.GetSpareValue(), nVer == 3 ? 2.5f : 1.0f) << nVer;
        EXPECT_EQ(in.GetBytesLeft(), 0u) << nVer;
    }
    CGLNykaTrack truck;
    CArchive in(Record(4));
    EXPECT_THROW(truck.Serialize(in), CArchiveException);

    truck.SetSpareValue(3.0f);
    truck.SetTruckWidth(3.5f);
    std::unique_ptr<CGLNykaTrack> pCopy(RoundTrip<CGLNykaTrack>(&truck));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_FLOAT_EQ(pCopy->GetSpareValue(), 3.0f);
    EXPECT_FLOAT_EQ(pCopy->GetTruckWidth(), 3.5f);
}

// A truck object is stored in schema 1 only: one in another schema is refused by its class name
// instead of being read as if it were one.
TEST(CGLNykaTrack, ATruckObjectInAnotherSchemaIsRefused)
{
    CGLNykaTrack truck;
    truck.SetSpareValue(2.5f);
    CArchive out;
    out.WriteObject(&truck);
    const std::vector<std::uint8_t> bytes = out.GetBuffer();
    ASSERT_GE(bytes.size(), 4u);
    ASSERT_EQ(bytes[0], 0xFF); // a new class: its tag, then its schema
    ASSERT_EQ(bytes[1], 0xFF);
    ASSERT_EQ(bytes[2], 1);
    for (const std::uint8_t nSchema : {1, 2})
    {
        SCOPED_TRACE(static_cast<int>(nSchema));
        std::vector<std::uint8_t> record = bytes;
        record[2] = nSchema;
        CArchive in(record);
        try
        {
            std::unique_ptr<CObject> p(in.ReadObject(RUNTIME_CLASS(CGLNykaTrack)));
            EXPECT_EQ(nSchema, 1);
            ASSERT_NE(p, nullptr);
            EXPECT_FLOAT_EQ(static_cast<CGLNykaTrack*>(p.get())->GetSpareValue(), 2.5f);
        }
        catch (const CArchiveException& e)
        {
            EXPECT_NE(nSchema, 1);
            EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
            EXPECT_NE(std::string(e.what()).find("CGLNykaTrack"), std::string::npos);
            for (const CObject* pLoaded : in.GetLoadedObjects())
                delete pLoaded;
        }
    }
}

// The truck's type defaults live in the section "Track": the body units (not the displayed size),
// the scale and the colours times 255 as whole numbers. A new file gets the whole section; a new
// truck takes what the file holds and fills in what it lacks, unless Ctrl is held.
using NykaTrackDefaults = CTypeDefaultsFileTest;
TEST_F(NykaTrackDefaults, ANewTruckWritesAndReadsTheTrackSection)
{
    {
        CGLNykaTrack first;
        const std::vector<std::string> lines = FileLines();
        const std::vector<std::string> aExpected = {
            "[Track]",           "Length=2.000000",  "Height=0.100000",   "Width=1.000000",
            "Scale=1.000000",    "Color_1_Red=25",   "Color_1_Green=204", "Color_1_Blue=204",
            "Color_2_Red=51",    "Color_2_Green=51", "Color_2_Blue=51",   "Color_3_Red=102",
            "Color_3_Green=127", "Color_3_Blue=204"};
        auto it = lines.begin();
        for (const std::string& strLine : aExpected)
        {
            it = std::find(it, lines.end(), strLine);
            EXPECT_NE(it, lines.end()) << strLine << " in its place:\n" << JoinLines(lines);
            if (it == lines.end())
                it = lines.begin();
        }
    }

    WriteFile("[Track]\r\nLength=4\r\nScale=2\r\nColor_1_Red=255\r\n");
    CGLNykaTrack fromFile;
    EXPECT_NEAR(fromFile.GetTruckLength(), 10.72f, 1e-4);
    EXPECT_FLOAT_EQ(fromFile.GetScale(), 2.0f);
    EXPECT_FLOAT_EQ(fromFile.GetColor1R(), 1.0f);
    EXPECT_FLOAT_EQ(fromFile.GetTruckWidth(), 1.75f);
    const std::vector<std::string> lines = FileLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Height=0.100000"), lines.end())
        << "an absent key is written back:\n"
        << JoinLines(lines);

    // Saving the truck's settings as the defaults writes its body units.
    fromFile.SetTruckWidth(3.5f);
    fromFile.ExchangeProfileDefaults(1);
    CGLNykaTrack saved;
    EXPECT_NEAR(saved.GetTruckWidth(), 3.5f, 1e-4);
    EXPECT_NEAR(saved.GetWidth(), 2.0f, 1e-5);

    const auto previous = SetCtrlKeyStateProvider([] { return true; });
    CGLNykaTrack withCtrl;
    SetCtrlKeyStateProvider(previous);
    EXPECT_FLOAT_EQ(withCtrl.GetLength(), 2.0f);
    EXPECT_FLOAT_EQ(withCtrl.GetWidth(), 1.0f);
    EXPECT_FLOAT_EQ(withCtrl.GetScale(), 1.0f);
}

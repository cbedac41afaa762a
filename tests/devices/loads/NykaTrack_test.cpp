#include "devices/loads/NykaTrack.h"
#include "elements/ElementProperty.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "tests/devices/loads/LoadsTestUtil.h"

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

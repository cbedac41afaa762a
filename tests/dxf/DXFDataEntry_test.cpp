#include "dxf/DXFAnnotationRecords.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFEntityRecords.h"
#include "dxf/DXFTableRecords.h"
#include "platform/Archive.h"
#include "platform/ObList.h"

#include <gtest/gtest.h>

namespace
{
using DXFDataEntryTest = ::testing::Test;

using Bytes = std::vector<std::uint8_t>;
} // namespace

TEST_F(DXFDataEntryTest, FullEntryReadsBackWithSharedObjectsAndTheSameBytes)
{
    CDXFDataEntry entry;
    entry.m_strFileName = "plan.dxf";
    entry.m_bActive = 1;
    entry.m_fOffsetZ = 2.5f;
    entry.m_fLTScale = 0.5f;
    entry.m_pLayerMap = new CMapStringToOb;
    auto* pLayer = new CLayerEntry;
    pLayer->m_nColour = 3;
    entry.m_pLayerMap->SetAt("0", pLayer);
    entry.m_arrLayers.m_aObjects = {pLayer};
    entry.m_arrLTypes.m_aObjects.assign(6, nullptr);
    entry.m_listTexts.AddTail(new CTextEntry);
    CArchive out;
    out.WriteObject(&entry);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CDXFDataEntry> p(
        static_cast<CDXFDataEntry*>(in.ReadObject(RUNTIME_CLASS(CDXFDataEntry))));
    EXPECT_EQ(p->m_strFileName, "plan.dxf");
    EXPECT_FLOAT_EQ(p->m_fOffsetZ, 2.5f);
    EXPECT_EQ(p->m_pStyleMap, nullptr);
    ASSERT_NE(p->m_pLayerMap, nullptr);
    EXPECT_EQ(*p->m_pLayerMap->Find("0"), p->m_arrLayers.m_aObjects.at(0)); // one object
    EXPECT_EQ(p->GetLayerColour(0), 3);
    EXPECT_EQ(p->m_arrLTypes.m_aObjects.size(), 6u);
    EXPECT_EQ(p->m_nLTypeCount, 6);
    CArchive again;
    again.WriteObject(p.get());
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
}

TEST_F(DXFDataEntryTest, OlderStoredVersionsReadTheirFieldsOnly)
{
    struct
    {
        std::int32_t nVersion;
        bool bTables;
    } const aCases[] = {{0, false}, {1, false}, {2, true}, {10000, true}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        CArchive out;
        out << c.nVersion << std::int32_t(1) << 2.0f << 1.0f << 1.0f << 1.0f
            << std::string("old.dxf");
        if (c.bTables)
        {
            out << std::uint16_t(0); // block map
            out.WriteCount(0);
            out.WriteCount(1); // one text
            CTextEntry text;
            out.WriteObject(&text);
            out << std::uint16_t(0) << std::uint16_t(0); // style and layer maps
            for (int i = 0; i < 4; ++i)
                out.WriteCount(0); // multi-line texts, layers, styles, dimensions
        }
        out.WriteCount(1); // one entity group, always last
        CPolygonListEntry group;
        out.WriteObject(&group);
        CArchive in(out.GetBuffer());
        CDXFDataEntry entry;
        entry.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(entry.m_nVersion, 4);
        EXPECT_EQ(entry.m_bActive, 1);
        EXPECT_FLOAT_EQ(entry.m_fFactor1, 2.0f);
        EXPECT_FLOAT_EQ(entry.m_fLTScale, 1.0f);
        EXPECT_EQ(entry.m_strFileName, "old.dxf");
        EXPECT_EQ(entry.m_listTexts.GetCount(), c.bTables ? 1u : 0u);
        EXPECT_EQ(entry.m_listEntityGroups.GetCount(), 1u);
        // The fields of later versions keep their reset values.
        for (const CMapStringToOb* pMap :
             {entry.m_pBlockMap, entry.m_pLayerMap, entry.m_pStyleMap, entry.m_pDimStyleMap,
              entry.m_pMLineStyleMap, entry.m_pLTypeMap})
            EXPECT_EQ(pMap, nullptr);
        for (float f : {entry.m_fOffsetX, entry.m_fOffsetY, entry.m_fOffsetZ, entry.m_fExtMinX,
                        entry.m_fExtMinY, entry.m_fExtMaxX, entry.m_fExtMaxY})
            EXPECT_EQ(f, 0.0f);
        EXPECT_TRUE(entry.m_listLeaders.IsEmpty());
    }
}

TEST_F(DXFDataEntryTest, FileEntryOfVersionOneKeepsItsSixLists)
{
    CArchive out;
    out << std::int32_t(1);
    for (int i = 0; i < 6; ++i)
    {
        out.WriteCount(i == 0 ? 1 : 0);
        if (i == 0)
        {
            CStringList texts;
            out.WriteObject(&texts);
        }
    }
    CArchive in(out.GetBuffer());
    CDXFFileEntry entry;
    entry.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(entry.m_listLegacy4.GetCount(), 1u); // the first list stored is the fourth
    CArchive current;
    entry.Serialize(current);
    EXPECT_EQ(current.GetBuffer().size(), 4u);
}

TEST_F(DXFDataEntryTest, OneObjectInTwoOwningListsIsRefused)
{
    CDXFDataEntry entry;
    auto* pText = new CTextEntry;
    entry.m_listTexts.AddTail(pText);
    entry.m_listTexts.AddTail(pText);
    CArchive out;
    out.WriteObject(&entry);
    entry.m_listTexts.RemoveAt(1); // the test's entry must not delete it twice either
    CArchive in(out.GetBuffer());
    try
    {
        in.ReadObject(RUNTIME_CLASS(CDXFDataEntry));
        FAIL();
    }
    catch (const CArchiveException& e)
    {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
    for (CObject* p : in.GetLoadedObjects())
        if (!in.IsClaimed(p))
            delete p; // the entry; it deletes the text it owns
}

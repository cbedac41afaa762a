/*
 * Writes drawing records to an archive in memory, reads them back and compares members, shared
 * objects and bytes. An archive made empty stores and one made from a buffer loads, so the same
 * Serialize call serves both directions. The fields have no names in the stream: their order and
 * the leading version number alone tell the reader what comes next, and the tests that write a
 * record by hand must keep to that order. Entries delete the objects they hold, which decides what
 * a test may allocate, share or remove.
 */
#include "dxf/DXFAnnotationRecords.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFEntityRecords.h"
#include "dxf/DXFTableRecords.h"
#include "platform/Archive.h"
#include "platform/ObList.h"

#include <algorithm>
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
    // The array holds the same pointer as the map, so reading must restore one layer in two places
    // and not two equal ones.
    entry.m_arrLayers.m_aObjects = {pLayer};
    // The count of line types is not set here; it comes out of reading the array, 6 for these
    // empty slots and 7 in the last test, which adds one.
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
    // Comparing the bytes of a second writing also covers the fields that have no check of their
    // own above.
    CArchive again;
    again.WriteObject(p.get());
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
}

TEST_F(DXFDataEntryTest, OlderStoredVersionsReadTheirFieldsOnly)
{
    // Versions 0 and 1 go straight from the file name to the entity groups; 2 has the tables
    // between them. 10000 is above the current 4, yet its record is laid out like version 2.
    struct
    {
        std::int32_t nVersion;
        bool bTables;
    } const aCases[] = {{0, false}, {1, false}, {2, true}, {10000, true}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        CArchive out;
        // The start is the same in all four cases: version, active flag, four factors, file name.
        // The casts fix the stored width of the integers.
        out << c.nVersion << std::int32_t(1) << 2.0f << 1.0f << 1.0f << 1.0f
            << std::string("old.dxf");
        if (c.bTables)
        {
            // A 16-bit zero in the place of a map object reads back as a null pointer. Lists and
            // arrays store a count instead; the one that follows is for the block references.
            out << std::uint16_t(0); // block map
            out.WriteCount(0);
            out.WriteCount(1); // one text
            // The text can live on the stack because reading creates a new object for the entry to
            // own.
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
        // Nothing may be left over: a field too many or too few would shift the group stored at
        // the end.
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        // The stored number is not kept after reading; the entry carries the current one.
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
    // Six counts follow the version, and only the first list has an element.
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
    // The lists that were read are not written again: 4 bytes hold one 32-bit number and nothing
    // more.
    CArchive current;
    entry.Serialize(current);
    EXPECT_EQ(current.GetBuffer().size(), 4u);
}

TEST_F(DXFDataEntryTest, OneObjectInTwoOwningListsIsRefused)
{
    CDXFDataEntry entry;
    auto* pText = new CTextEntry;
    entry.m_listTexts.AddTail(pText);
    // Writing accepts the repeated pointer; it is the reader that refuses a second owner for the
    // same object.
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
    // The exception leaves no returned pointer, so the objects already created can be reached only
    // through the archive. Those claimed by an owner are skipped, since deleting them here as well
    // would free them twice.
    for (CObject* p : in.GetLoadedObjects())
        if (!in.IsClaimed(p))
            delete p; // the entry; it deletes the text it owns
}

// A record written field by field in its stored order, each field told apart by its content,
// reads every field into its own member, shares each table record between its map and its
// array, and is written back byte for byte.
TEST_F(DXFDataEntryTest, CurrentRecordReadsEachFieldFromItsStoredPlace)
{
    CDXFDataEntry source; // owns what is written
    // Makes a map of one entry on the heap; the drawing it is assigned to takes it over.
    const auto MapWith = [](const char* pszKey, CObject* pObject)
    {
        auto* pMap = new CMapStringToOb;
        pMap->SetAt(pszKey, pObject);
        return pMap;
    };
    // The layer, style and line type need variables because each goes into a map and an array.
    auto* pLayer = new CLayerEntry;
    pLayer->m_nColour = 7;
    auto* pStyle = new CStyleEntry;
    auto* pLType = new CLTypeEntry;
    source.m_pBlockMap = MapWith("B", new CBlockEntry);
    source.m_pStyleMap = MapWith("S", pStyle);
    source.m_pLayerMap = MapWith("L", pLayer);
    source.m_pDimStyleMap = MapWith("D", new CDimensionStyleEntry);
    source.m_pMLineStyleMap = MapWith("M", new CMLineStyleEntry);
    source.m_pLTypeMap = MapWith("T", pLType);
    source.m_arrLayers.m_aObjects = {pLayer};
    // The empty first slot shows that positions survive: the style must come back at index 1, not
    // 0.
    source.m_arrStyles.m_aObjects = {nullptr, pStyle};
    source.m_arrLTypes.m_aObjects.assign(6, nullptr);
    source.m_arrLTypes.m_aObjects.push_back(pLType);
    // Neighbouring lists differ in length (1 reference, 2 texts, 3 multi-line texts, 1 dimension,
    // 2 leaders, 1 group), so two swapped lists show up in the counts.
    source.m_listInserts.AddTail(new CInsertEntry);
    for (int i = 0; i < 2; ++i)
        source.m_listTexts.AddTail(new CTextEntry);
    for (int i = 0; i < 3; ++i)
        source.m_listMTexts.AddTail(new CMTextEntry);
    source.m_listDimensions.AddTail(new CDimensionEntry);
    for (int i = 0; i < 2; ++i)
        source.m_listLeaders.AddTail(new CLeaderEntry);
    source.m_listEntityGroups.AddTail(new CPolygonListEntry);

    CArchive out;
    // The record is spelled out here instead of calling source.Serialize, so a change of order
    // made in both reading and writing is still noticed.
    out << std::int32_t(4) << std::int32_t(1) << 2.0f << 3.0f << 4.0f << 5.0f
        << std::string("plan.dxf");
    out.WriteObject(source.m_pBlockMap);
    source.m_listInserts.Serialize(out);
    source.m_listTexts.Serialize(out);
    out.WriteObject(source.m_pStyleMap);
    out.WriteObject(source.m_pLayerMap);
    source.m_listMTexts.Serialize(out);
    source.m_arrLayers.Serialize(out);
    source.m_arrStyles.Serialize(out);
    source.m_listDimensions.Serialize(out);
    out << 0.5f << 1.5f << 2.5f; // offsets
    source.m_listLeaders.Serialize(out);
    // Minimum x and y, then maximum x and y. The values only tell the fields apart: the maximum y
    // of -40 is below the minimum of -20, and both must come back unchanged.
    out << 10.0f << -20.0f << 30.0f << -40.0f; // extents
    out.WriteObject(source.m_pDimStyleMap);
    out.WriteObject(source.m_pMLineStyleMap);
    out.WriteObject(source.m_pLTypeMap);
    source.m_arrLTypes.Serialize(out);
    out << 0.25f; // line-type scale
    source.m_listEntityGroups.Serialize(out);

    CArchive in(out.GetBuffer());
    CDXFDataEntry entry;
    entry.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(entry.m_bActive, 1);
    const float afFactors[] = {entry.m_fFactor1, entry.m_fFactor2, entry.m_fFactor3,
                               entry.m_fFactor4};
    EXPECT_EQ(std::vector<float>(std::begin(afFactors), std::end(afFactors)),
              (std::vector<float>{2.0f, 3.0f, 4.0f, 5.0f}));
    EXPECT_EQ(entry.m_strFileName, "plan.dxf");
    const float afPlace[] = {entry.m_fOffsetX, entry.m_fOffsetY, entry.m_fOffsetZ,
                             entry.m_fExtMinX, entry.m_fExtMinY, entry.m_fExtMaxX,
                             entry.m_fExtMaxY, entry.m_fLTScale};
    EXPECT_EQ(std::vector<float>(std::begin(afPlace), std::end(afPlace)),
              (std::vector<float>{0.5f, 1.5f, 2.5f, 10.0f, -20.0f, 30.0f, -40.0f, 0.25f}));
    EXPECT_EQ(entry.m_listInserts.GetCount(), 1u);
    EXPECT_EQ(entry.m_listTexts.GetCount(), 2u);
    EXPECT_EQ(entry.m_listMTexts.GetCount(), 3u);
    EXPECT_EQ(entry.m_listDimensions.GetCount(), 1u);
    EXPECT_EQ(entry.m_listLeaders.GetCount(), 2u);
    EXPECT_EQ(entry.m_listEntityGroups.GetCount(), 1u);
    const struct
    {
        const CMapStringToOb* pMap;
        const char* pszKey;
        const CRuntimeClass* pClass;
    } aMaps[] = {{entry.m_pBlockMap, "B", RUNTIME_CLASS(CBlockEntry)},
                 {entry.m_pStyleMap, "S", RUNTIME_CLASS(CStyleEntry)},
                 {entry.m_pLayerMap, "L", RUNTIME_CLASS(CLayerEntry)},
                 {entry.m_pDimStyleMap, "D", RUNTIME_CLASS(CDimensionStyleEntry)},
                 {entry.m_pMLineStyleMap, "M", RUNTIME_CLASS(CMLineStyleEntry)},
                 {entry.m_pLTypeMap, "T", RUNTIME_CLASS(CLTypeEntry)}};
    for (const auto& m : aMaps)
    {
        ASSERT_NE(m.pMap, nullptr) << m.pszKey;
        // Find gives the address of the stored pointer, or null for a missing key, so it is
        // checked before being followed.
        CObject* const* pp = m.pMap->Find(m.pszKey);
        ASSERT_NE(pp, nullptr) << m.pszKey;
        EXPECT_TRUE((*pp)->IsKindOf(m.pClass)) << m.pszKey;
    }
    // one object under its name and at its index; the empty slots stay empty
    EXPECT_EQ(*entry.m_pLayerMap->Find("L"), entry.m_arrLayers.m_aObjects.at(0));
    EXPECT_EQ(entry.GetLayerColour(0), 7);
    ASSERT_EQ(entry.m_arrStyles.m_aObjects.size(), 2u);
    EXPECT_EQ(entry.m_arrStyles.m_aObjects[0], nullptr);
    EXPECT_EQ(*entry.m_pStyleMap->Find("S"), entry.m_arrStyles.m_aObjects[1]);
    ASSERT_EQ(entry.m_arrLTypes.m_aObjects.size(), 7u);
    EXPECT_EQ(std::count(entry.m_arrLTypes.m_aObjects.begin(),
                         entry.m_arrLTypes.m_aObjects.begin() + 6, nullptr),
              6);
    EXPECT_EQ(*entry.m_pLTypeMap->Find("T"), entry.m_arrLTypes.m_aObjects[6]);
    EXPECT_EQ(entry.m_nLTypeCount, 7);

    // Serialize is used rather than WriteObject because the record made by hand starts directly
    // with its version.
    CArchive again;
    entry.Serialize(again);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
}

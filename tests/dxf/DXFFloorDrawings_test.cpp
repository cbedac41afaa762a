#include "document/DocumentSettings.h"
#include "document/QoremuDoc.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFFloorDrawings.h"
#include "platform/Paths.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

// A floor's drawing is read from the file its settings name, placed and scaled by them, and
// dropped again; a file that cannot be read and a floor out of range leave no drawing.
TEST(DXFFloorDrawings, ReadPlacedAndDroppedPerFloor)
{
    const std::string strPath = ::testing::TempDir() + "qoremu_floor_drawing.dxf";
    std::ofstream(strPath, std::ios::binary)
        << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n1000\n21\n0\n0\nENDSEC\n0\nEOF\n";
    CDXFFloorDrawings drawings;
    SFloorDrawing floor;
    floor.m_strFileName = strPath;
    floor.m_fScale = 2.0f;
    floor.m_dLength1 = 3.0;
    floor.m_dLength2 = 4.0;

    struct
    {
        const char* pszCase;
        int nFloor;
        std::string strFile;
        bool bDrawing;
    } const aCases[] = {
        {"floor 1", 1, strPath, true},
        {"missing file", 2, strPath + ".missing", false},
        {"negative floor", -1, strPath, false},
        {"past the last floor", CDXFFloorDrawings::MAX_FLOORS, strPath, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        SFloorDrawing d = floor;
        d.m_strFileName = c.strFile;
        drawings.LoadFloorDrawing(c.nFloor, d);
        drawings.ReleaseFloorDrawingFile(c.nFloor);
        EXPECT_EQ(d.m_bLoaded,
                  c.nFloor >= 0 && c.nFloor < CDXFFloorDrawings::MAX_FLOORS && c.bDrawing ? 1 : 0);
        const CDXFDataEntry* pData = drawings.GetDrawing(c.nFloor);
        ASSERT_EQ(pData != nullptr, c.bDrawing);
        if (pData)
        {
            EXPECT_FLOAT_EQ(pData->m_fOffsetX, 3.0f);
            EXPECT_FLOAT_EQ(pData->m_fOffsetZ, 4.0f);
            EXPECT_FLOAT_EQ(pData->m_fFactor1, 2.0f);
            EXPECT_FALSE(pData->m_listEntityGroups.IsEmpty());
        }
    }
    EXPECT_TRUE(drawings.TakeChanged(1));
    EXPECT_FALSE(drawings.TakeChanged(1)) << "the mark is taken once";

    // A floor shown with its underlay on reads its file once per name.
    drawings.LoadIfNotTried(3, floor);
    EXPECT_NE(drawings.GetDrawing(3), nullptr);
    EXPECT_EQ(floor.m_bLoaded, 0) << "the document's record is left as it was";

    SFloorDrawing d = floor;
    drawings.ClearFloorDrawing(1, d);
    EXPECT_EQ(drawings.GetDrawing(1), nullptr);
    EXPECT_TRUE(drawings.TakeChanged(1));
    std::remove(strPath.c_str());
}

// A drawing whose file holds a table or block section makes that section's maps however few
// records the section has; a section the file lacks leaves its maps out.
TEST(DXFFloorDrawings, SectionsTheFileHoldsMakeTheirMapsEvenWhenEmpty)
{
    const std::string strPath = ::testing::TempDir() + "qoremu_floor_sections.dxf";
    struct
    {
        const char* pszCase;
        const char* pszText;
        bool bTables, bBlocks, bObjects;
    } const aCases[] = {
        {"empty sections",
         "0\nSECTION\n2\nTABLES\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nENDSEC\n"
         "0\nSECTION\n2\nOBJECTS\n0\nENDSEC\n0\nEOF\n",
         true, true, true},
        {"entities only", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", false, false, false},
        {"objects only", "0\nSECTION\n2\nOBJECTS\n0\nENDSEC\n0\nEOF\n", false, false, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        std::ofstream(strPath, std::ios::binary | std::ios::trunc) << c.pszText;
        CDXFFloorDrawings drawings;
        SFloorDrawing d;
        d.m_strFileName = strPath;
        drawings.LoadFloorDrawing(0, d);
        ASSERT_EQ(d.m_bLoaded, 1);
        const CDXFDataEntry* pData = drawings.GetDrawing(0);
        ASSERT_NE(pData, nullptr);
        for (const CMapStringToOb* pMap :
             {pData->m_pLayerMap, pData->m_pStyleMap, pData->m_pDimStyleMap, pData->m_pLTypeMap})
            EXPECT_EQ(pMap != nullptr, c.bTables);
        EXPECT_EQ(pData->m_pBlockMap != nullptr, c.bBlocks);
        EXPECT_EQ(pData->m_pMLineStyleMap != nullptr, c.bTables || c.bObjects);
        EXPECT_EQ(pData->m_arrLTypes.m_aObjects.size(), c.bTables ? 6u : 0u);
    }
    std::remove(strPath.c_str());
}

// The environment sheet switches a floor's underlay on whose drawing the model names as the
// system writes paths, with a drive and backslashes: the drawing is read; switched off again, it
// is dropped.
TEST(DXFFloorDrawings, AnUnderlayNamedWithADriveAndBackslashesIsReadWhenSwitchedOn)
{
    const std::string strPath = ::testing::TempDir() + "qoremu_floor_named.dxf";
    std::ofstream(strPath, std::ios::binary)
        << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n1000\n21\n0\n0\nENDSEC\n0\nEOF\n";
    CQoremuDoc doc;
    CDXFFloorDrawings drawings;
    doc.SetFloorDrawingLoader(&drawings);
    CEnvironmentSettings s;
    doc.FillEnvironmentSettings(s);
    const std::string strNamed = "C:" + qpath::ToSystemPath(strPath);
    s.m_aFloors[1].m_Drawing.m_strFileName = strNamed;
    s.m_aFloors[1].m_bUnderlay = 1;
    doc.ApplyOptions(s);
    EXPECT_EQ(doc.GetDrawingDataEntry(1)->m_bLoaded, 1);
    const CDXFDataEntry* pData = drawings.GetDrawing(1);
    ASSERT_NE(pData, nullptr);
    EXPECT_FALSE(pData->m_listEntityGroups.IsEmpty());
    EXPECT_EQ(doc.GetDrawingDataEntry(1)->m_strFileName, strNamed) << "the model keeps its name";

    s.m_aFloors[1].m_bUnderlay = 0;
    doc.ApplyOptions(s);
    EXPECT_EQ(doc.GetDrawingDataEntry(1)->m_bLoaded, 0);
    EXPECT_EQ(drawings.GetDrawing(1), nullptr);
    doc.SetFloorDrawingLoader(nullptr);
    std::remove(strPath.c_str());
}

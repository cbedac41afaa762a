#include "dxf/DXFDataEntry.h"
#include "dxf/DXFFloorDrawings.h"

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

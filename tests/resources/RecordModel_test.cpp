// A model carrying order files, slips and drawings reads and writes back byte for byte, with
// its records whole; damaged copies of it are refused as archive errors or open partly.
#include "control/Denpyou.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "document/QoremuDoc.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFEntityRecords.h"
#include "dxf/DXFTableRecords.h"
#include "elements/GLElement.h"
#include "platform/Messages.h"
#include "resources/generator/ModelBuilder.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Walks the elements in list order and returns the first drawing that holds data, skipping
// elements whose drawing is null or empty. The result still belongs to the document, so it must
// not be used after the document is gone; null means no element carries a filled drawing.
const CDXFDataEntry* FindDrawing(const CQoremuDoc& doc)
{
    for (CGLElement* p : doc.GetElements())
        if (p->m_pDXFData != nullptr && p->m_pDXFData->HoldsData())
            return p->m_pDXFData;
    return nullptr;
}
} // namespace

TEST(RecordModel, OrderFilesSlipsAndDrawingsReadAndWriteBackByteIdentical)
{
    CScopedMessageRecorder messages;
    // Declared outside the inner block so that it outlives the source model: the checks below run
    // after the source is destroyed and can pass only on what was read from the bytes.
    CQoremuDoc doc;
    {
        CQoremuDoc source;
        BuildRecordModel(source);
        const Bytes recordBytes = MakeModelBytes(source); // written, read back, written again
        std::string strError;
        ASSERT_TRUE(ReadModelBytes(doc, recordBytes, &strError)) << strError;
        EXPECT_EQ(WriteModelBytes(doc), recordBytes);
    }
    const auto* pOrders = dynamic_cast<const COrderFileDB*>(doc.GetRecord().m_pOrderFileDB.get());
    ASSERT_NE(pOrders, nullptr);
    const COrderInfo* pArrival = pOrders->FindOrderInfoByID("J1");
    ASSERT_NE(pArrival, nullptr);
    const CObList* pLines = pOrders->FindOrderList("J1", "L1");
    ASSERT_NE(pLines, nullptr);
    ASSERT_EQ(pLines->GetCount(), 2u);
    const auto* pLine = static_cast<const COrderData*>(pLines->GetAt(1));
    EXPECT_EQ(pLine->m_strProductID, "PEAR");
    // Pointers are compared here, not contents: after reading, the line must refer to the very
    // order record that the lookup by ID returns, so an equal but separate copy would fail.
    EXPECT_EQ(pLine->GetOrderInfo(), pArrival);
    EXPECT_EQ(pLine->FindOriginalOrder(), pLine);
    EXPECT_EQ(pOrders->IsRouteComplete("J1", "R1"), 0); // 1 of 3 done
    EXPECT_EQ(pOrders->m_InitializeFiles.GetCount(), 0u);
    EXPECT_EQ(pOrders->m_ArrivalFiles.GetCount(), 1u);

    const auto* pTracks = dynamic_cast<const CTrackInfoDB*>(doc.GetRecord().m_pTrackInfoDB.get());
    ASSERT_NE(pTracks, nullptr);
    ASSERT_EQ(pTracks->m_Schedules.size(), 1u);
    // Find gives the address of the stored pointer, so null means the key is absent and the slip
    // itself takes one more dereference.
    CObject* const* ppSlip = pTracks->m_Schedules[0]->m_Slips.Find("R2");
    ASSERT_NE(ppSlip, nullptr);
    EXPECT_FALSE(static_cast<const CDenpyou*>(*ppSlip)->IsComplete(1));

    const auto* pProducts =
        dynamic_cast<const CProductMasterDB*>(doc.GetRecord().m_pProductMasterDB.get());
    ASSERT_NE(pProducts, nullptr);
    const CProductMaster* pApple = pProducts->FindProductMaster("APPLE");
    ASSERT_NE(pApple, nullptr);
    EXPECT_EQ(pApple->GetUnitCount(2), 144);
    EXPECT_EQ(pApple->GetFormFilePath(2), "apple_case.3ds");
    EXPECT_EQ(pApple->m_Levels[2].m_aFormOffsets.size(), 9u);
    EXPECT_EQ(pProducts->FindProductMaster("PLUM"), pProducts->FindProductMaster("CRATE"));

    const CDXFDataEntry* pDrawing = FindDrawing(doc);
    ASSERT_NE(pDrawing, nullptr);
    EXPECT_EQ(FindDXFLayerIndex(pDrawing, "FRAME"), 1);
    EXPECT_EQ(pDrawing->GetLayerColour(1), 1);
    // The expected index is looked up by name in the same drawing, so this check does not depend
    // on where DASHED sits in the line type table.
    EXPECT_EQ(pDrawing->GetLayerLType(0), FindDXFLineTypeIndex("DASHED", pDrawing));
    ASSERT_EQ(pDrawing->m_listEntityGroups.GetCount(), 1u);
    const auto* pGroup =
        static_cast<const CPolygonListEntry*>(pDrawing->m_listEntityGroups.GetHead());
    EXPECT_EQ(pGroup->m_Splines.GetCount(), 1u);
    const auto* pFloor = static_cast<const CDXFDataEntry*>(doc.GetRecord().m_aDrawingData.at(0));
    EXPECT_EQ(pFloor->m_strFileName, "floor.dxf");
    EXPECT_EQ(pFloor->m_nLTypeCount, 7); // the built-in six and DASHED
}

// The results of the reads are ignored because refusal and partial opening are both accepted; a
// copy fails the test by crashing, hanging or letting an exception escape.
TEST(RecordModel, DamagedCopiesAreRefusedOrOpenPartly)
{
    CScopedMessageRecorder messages;
    CQoremuDoc source;
    BuildRecordModel(source);
    const Bytes bytes = MakeModelBytes(source);
    // Cut short anywhere, or with a byte changed in its records: refused or opened in part,
    // never a crash or a hang (the sanitizer build checks what is touched).
    for (std::size_t n = 0; n < bytes.size(); n += 257)
    {
        // A fresh document for each prefix keeps what one partial read left behind out of the
        // next. The first prefix is empty.
        CQoremuDoc doc;
        ReadModelBytes(doc, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
    }
    // Starts halfway through the bytes and tries three values at each offset. For 10000 bytes the
    // offsets run 5000, 5509 and so on to 9581: ten places, thirty reads.
    for (std::size_t n = bytes.size() / 2; n < bytes.size(); n += 509)
        for (const std::uint8_t nValue :
             {std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0xFF}})
        {
            Bytes damaged = bytes;
            damaged[n] = nValue;
            CQoremuDoc doc;
            ReadModelBytes(doc, damaged);
        }
    SUCCEED();
}

/*
 * Fills a document with one small, fixed example of each kind of data record, on top of a conveyor
 * line model. BuildRecordModel builds the line first, then obtains each record through RecordOf
 * and passes it to its own builder for orders, slips, products and throughput. Drawings come last,
 * because they hang on an element and a floor entry that must already exist. The builders share
 * literal keys, such as J1, R1 and APPLE, so the orders, slips and products refer to one another.
 */
#include "control/Denpyou.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "document/QoremuDoc.h"
#include "dxf/DXFAnnotationRecords.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFEntityRecords.h"
#include "dxf/DXFTableRecords.h"
#include "elements/GLElement.h"
#include "resources/generator/ModelBuilder.h"

#include "platform/Safeguards.h"

namespace
{
// Gives the record in the slot as a T, creating it on demand. The slot keeps ownership, so the
// returned reference is valid only until the slot is given another object.
template <class T> T& RecordOf(std::unique_ptr<CObject>& pRecord)
{
    // A record already of class T is kept with its contents, and the builders then add to it. An
    // empty slot or one holding another class gets a new T, which makes the cast below valid.
    if (pRecord == nullptr || !pRecord->IsKindOf(RUNTIME_CLASS(T)))
        pRecord = std::make_unique<T>();
    return static_cast<T&>(*pRecord);
}

// Makes one order line that belongs to no list yet. The list ID, line number and links are set by
// AddSection, so a line must go through it before it is complete.
COrderData* NewLine(const std::string& strProduct, int nQuantity, const std::string& strDestination,
                    const std::string& strRoute)
{
    auto* pLine = new COrderData;
    pLine->m_strProductID = strProduct;
    pLine->m_nQuantity = nQuantity;
    pLine->m_strDestination = strDestination;
    pLine->m_strRoute = strRoute;
    pLine->m_strBarCode = "BC-" + strProduct;
    pLine->SetColor(0.2f, 0.4f, 0.6f);
    pLine->SetData("note", 1);
    return pLine;
}

// A section of the given kind with one order list of the given lines, linked as the reader links
// them.
void AddSection(COrderInfo& info, int nKind, const std::string& strKubun,
                const std::string& strListID, std::initializer_list<COrderData*> lines)
{
    auto* pSection = new COrderSection;
    pSection->m_strOrderMasterDevice = "MASTER";
    pSection->m_strOrderSubDevice = "SUB";
    pSection->m_strOrderKubun = strKubun;
    auto* pAttr = new COrderListAttr;
    pAttr->m_strID = strListID;
    pAttr->m_strTo = "OUT";
    auto* pLines = new CObList;
    int nLineNo = 0;
    for (COrderData* pLine : lines)
    {
        pLine->m_strListID = strListID;
        // Numbers start at 0 in each list and follow the order of the arguments: in L1, APPLE gets
        // 0 and PEAR gets 1.
        pLine->m_nLineNo = nLineNo++;
        pLine->SetLinks(&info, pSection, pAttr);
        pLines->AddTail(pLine);
    }
    // The list goes in under the same ID that its lines and its attributes carry; the three must
    // stay equal.
    pSection->AddOrderList(strListID, pLines, pAttr);
    info.GetSectionList(nKind).AddTail(pSection);
}

void BuildOrders(COrderFileDB& db)
{
    auto* pArrival = new COrderInfo("J1", CDateTime(2007, 2, 2, 8, 30, 0), "Arrival", "S1", "P1");
    pArrival->m_strFilePath = "orders/arrival.xml";
    AddSection(*pArrival, COrderInfo::Picking, "01", "L1",
               {NewLine("APPLE", 4, "TOKYO", "R1"), NewLine("PEAR", 2, "OSAKA", "R2")});
    AddSection(*pArrival, COrderInfo::Assort, "03", "L2", {NewLine("APPLE", 3, "TOKYO", "R1")});
    auto* pShipment = new COrderInfo("J2", CDateTime(2007, 2, 3, 9, 0, 0), "Shipment", "S2", "P2");
    pShipment->m_strFilePath = "orders/shipment.xml";
    AddSection(*pShipment, COrderInfo::Sorter, "01", "L3", {NewLine("PLUM", 1, "NAGOYA", "R3")});
    db.RegisterOrderFile(pArrival);
    db.RegisterOrderFile(pShipment);
    // Runs after both files are registered, so that the classification has both to work on.
    db.ClassifyByPurpose();
    // The keys repeat an existing line of J1: APPLE to TOKYO on route R1, ordered 4 times in L1
    // and 3 times in L2. A progress of 1 is therefore a partly done order.
    db.RecordProgress("J1", "TOKYO", "R1", "APPLE", 1);
}

// Adds one truck schedule that names order file J1 by its ID, with a slip for each of the two
// routes J1's lines use.
void BuildSlips(CTrackInfoDB& db)
{
    auto* pSchedule = new CTrackScheduleData;
    pSchedule->m_strRoute = "R1";
    pSchedule->m_strId = "TRUCK1";
    pSchedule->m_OrderFileIds = {"J1"};
    for (const char* pszRoute : {"R1", "R2"})
    {
        auto* pSlip = new CDenpyou;
        pSlip->SetKey(pszRoute);
        pSlip->AddCount("APPLE", 4);
        pSlip->AddCount("PEAR", 2);
        // The route is both the slip's own key and its key in the map, so a changed route must
        // change in both.
        pSchedule->m_Slips.SetAt(pszRoute, pSlip);
    }
    db.m_Schedules.push_back(pSchedule);
}

// Two products, the second one the default, with forms, offsets and a container's levels.
void BuildProducts(CProductMasterDB& db)
{
    auto* pApple = new CProductMaster;
    auto* pCrate = new CProductMaster;
    const int aCounts[3] = {1, 12, 144};
    for (int nLevel = 0; nLevel < 3; ++nLevel)
    {
        // The factor is 1, 2 and 3 for levels 0, 1 and 2, so that no two levels hold the same
        // sizes. Level 2, for example, gets 0.3 by 0.24 by 0.15.
        const auto f = static_cast<float>(nLevel + 1);
        pApple->SetUnitSizeAndVolume(nLevel, 0.1f * f, 0.08f * f, 0.05f * f, 0.0004f * f);
        pApple->SetUnitCount(nLevel, aCounts[nLevel]);
        pApple->SetUnitColor(nLevel, 0.9f, 0.2f * f, 0.1f);
        // Each level and kind gets its own time, so a swapped index would show: level 1, kind 3
        // gives 0.5 * 2 + 3 = 4.0.
        for (int nKind = 0; nKind < 4; ++nKind)
            pApple->SetUnitTime(nLevel, nKind, 0.5f * f + static_cast<float>(nKind));
        pApple->SetFormId(nLevel, nLevel);
        pApple->SetFormParam(nLevel, 6 + nLevel);
    }
    pApple->SetFormFilePath(2, "apple_case.3ds");
    const float aOffsets[9] = {0.0f, 0.0f, 0.1f, 0.0f, 90.0f, 0.0f, 1.0f, 1.0f, 2.0f};
    pApple->SetFormOffsets(2, aOffsets);
    pApple->SetCategory("Fruit");
    pCrate->SetUnitSize(0, 0.6f, 0.4f, 0.3f);
    db.AddProduct("APPLE", pApple);
    db.AddProduct("CRATE", pCrate);
    // The default points at the same object that is registered as CRATE, not at a copy.
    db.m_pDefault = pCrate;
    db.m_bLoaded = 1;
}

CDXFGroupPair Pair(std::uint16_t nCode, const std::string& strValue)
{
    return {nCode, strValue};
}

CVertex* NewVertex(float x, float y, float z)
{
    auto* pVertex = new CVertex;
    pVertex->m_fX = x;
    pVertex->m_fY = y;
    pVertex->m_fZ = z;
    return pVertex;
}

// Fills one drawing entry in two stages: the tables, objects and blocks are parsed from group
// pairs, then the entities are built by hand. The order matters, because the entities look up
// DOUBLE, MARK and ISO in the maps the first stage fills, and each lookup is dereferenced without
// a test. Renaming one of these in the pairs means renaming it below too.
void BuildDrawing(CDXFDataEntry& entry)
{
    entry.m_strFileName = "conveyor.dxf";
    entry.m_bActive = 1;
    // A declared count has to agree with the pairs after it: DASHED states 2 elements in code 73
    // and then gives two code 49 lengths, 0.5 and -0.25.
    FillDXFTables(entry,
                  {Pair(0, "TABLE"),  Pair(2, "LTYPE"),    Pair(0, "LTYPE"),    Pair(2, "DASHED"),
                   Pair(73, "2"),     Pair(49, "0.5"),     Pair(49, "-0.25"),   Pair(0, "ENDTAB"),
                   Pair(0, "TABLE"),  Pair(2, "LAYER"),    Pair(0, "LAYER"),    Pair(2, "0"),
                   Pair(62, "7"),     Pair(6, "DASHED"),   Pair(0, "LAYER"),    Pair(2, "FRAME"),
                   Pair(62, "1"),     Pair(0, "ENDTAB"),   Pair(0, "TABLE"),    Pair(2, "STYLE"),
                   Pair(0, "STYLE"),  Pair(2, "STANDARD"), Pair(3, "txt"),      Pair(70, "4"),
                   Pair(0, "ENDTAB"), Pair(0, "TABLE"),    Pair(2, "DIMSTYLE"), Pair(0, "DIMSTYLE"),
                   Pair(2, "ISO"),    Pair(41, "2.5"),     Pair(0, "ENDTAB")});
    FillDXFObjects(entry, {Pair(0, "MLINESTYLE"), Pair(2, "DOUBLE"), Pair(71, "2"), Pair(49, "0.5"),
                           Pair(62, "1"), Pair(49, "-0.5"), Pair(6, "DASHED")});
    FillDXFBlocks(
        entry,
        {Pair(0, "BLOCK"), Pair(2, "MARK"), Pair(8, "FRAME"), Pair(10, "1"), Pair(0, "ENDBLK")},
        true);
    auto* pGroup = new CPolygonListEntry;
    auto* pLine = new CLineListEntry;
    pLine->m_End.m_fX = 2.0f;
    pLine->m_Style.m_nColour = 3;
    pGroup->m_Lines.AddTail(pLine);
    auto* pArc = new CArcListEntry;
    pArc->m_fRadius = 1.0f;
    pArc->m_fEndAngle = 359.99899f;
    pGroup->m_Arcs.AddTail(pArc);
    auto* pPolyline = new CPolylineListEntry;
    pPolyline->m_Vertices.AddTail(NewVertex(0.0f, 0.0f, 0.0f));
    pPolyline->m_Vertices.AddTail(NewVertex(1.0f, 1.0f, 0.0f));
    pGroup->m_Polylines.AddTail(pPolyline);
    // From here several kinds are represented by a single entry with its default values; it is
    // their presence in the group that counts.
    pGroup->m_Traces.AddTail(new CTraceListEntry);
    pGroup->m_Faces.AddTail(new C3DFaceListEntry);
    pGroup->m_Solids.AddTail(new CSolidEntry);
    pGroup->m_Ellipses.AddTail(new CEllipseListEntry);
    pGroup->m_LWPolylines.AddTail(new CLWPolylineListEntry);
    auto* pMLine = new CMLineEntry;
    auto* pMLineVertex = new CMLineVertex;
    pMLineVertex->m_aParameters = {0.0, 1.0};
    pMLineVertex->m_aStarts = {0};
    pMLine->m_Vertices.AddTail(pMLineVertex);
    pMLine->m_Style.Set(static_cast<CMLineStyleEntry*>(*entry.m_pMLineStyleMap->Find("DOUBLE")));
    pGroup->m_MLines.AddTail(pMLine);
    auto* pSpline = new CSplineEntry;
    pSpline->m_ControlPoints.AddTail(NewVertex(0.0f, 1.0f, 0.0f));
    pSpline->m_aKnots = {0.0, 1.0};
    pGroup->m_Splines.AddTail(pSpline);
    entry.m_listEntityGroups.AddTail(pGroup);
    // The block parsed above is shared: the insert and the dimension both refer to this one
    // object, and the text added to it further down belongs to the block itself.
    auto* pBlock = static_cast<CBlockEntry*>(*entry.m_pBlockMap->Find("MARK"));
    auto* pInsert = new CInsertEntry;
    pInsert->m_strBlockName = "MARK";
    pInsert->m_Block.Set(pBlock);
    // The flag and the attribute list go together: the flag is set because the list made next
    // holds an attribute.
    pInsert->m_bAttributesFollow = 1;
    pInsert->m_pAttributes = new CObList;
    pInsert->m_pAttributes->AddTail(new CAttribEntry);
    entry.m_listInserts.AddTail(pInsert);
    pBlock->m_pTexts = new CObList;
    pBlock->m_pTexts->AddTail(new CTextEntry);
    auto* pText = new CTextEntry;
    pText->m_strText = "IN";
    entry.m_listTexts.AddTail(pText);
    entry.m_listMTexts.AddTail(new CMTextEntry);
    auto* pDimension = new CDimensionEntry;
    pDimension->m_Block.Set(pBlock);
    entry.m_listDimensions.AddTail(pDimension);
    auto* pLeader = new CLeaderEntry;
    pLeader->m_Vertices.AddTail(NewVertex(0.0f, 0.0f, 0.0f));
    pLeader->m_DimStyle.Set(static_cast<CDimensionStyleEntry*>(*entry.m_pDimStyleMap->Find("ISO")));
    entry.m_listLeaders.AddTail(pLeader);
}
} // namespace

namespace
{
// Two throughput records of two devices, each with a product count.
void BuildThroughput(CThroughPutRecorder& recorder)
{
    recorder.m_DeviceNames = {"STRAIGHT_CONVEYER_00002", "PART_SINK_00001"};
    // The values depend on n so that the two records differ: the first is at 10:00 with counters
    // 10, 9, 1 and a product count of 4, the second at 10:05 with 11, 9, 1 and 5.
    for (int n = 0; n < 2; ++n)
    {
        auto* pRecord = new CThroughPutData;
        pRecord->m_Time = CDateTime(2026, 2, 3, 10, 5 * n, 0);
        for (const std::string& strDevice : recorder.m_DeviceNames)
        {
            auto* pDevice = new CThroughPutDeviceData;
            pDevice->m_aCounters = {static_cast<std::uint32_t>(10 + n), 9u, 1u};
            pDevice->m_aReals = {1.0, 2.0, 0.5 + n, 0.25, 3.0};
            auto* pProduct = new CThroughPutProductInfo;
            pProduct->m_nCount = 4 + n;
            pDevice->m_Products.SetAt("P-100", pProduct);
            // The map key is the name from m_DeviceNames, so every device listed there has an
            // entry in both records.
            pRecord->m_Devices.SetAt(strDevice, pDevice);
        }
        recorder.m_Records.push_back(pRecord);
    }
    // The current record is a separate, empty object and is not one of those in m_Records.
    recorder.m_pCurrent = new CThroughPutData;
}
} // namespace

// Expects a document that BuildConveyorLineModel can build into; the records and drawings are
// added to what that call leaves.
void BuildRecordModel(CQoremuDoc& doc)
{
    BuildConveyorLineModel(doc, 1);
    CDocumentRecord& record = doc.GetRecord();
    BuildOrders(RecordOf<COrderFileDB>(record.m_pOrderFileDB));
    BuildSlips(RecordOf<CTrackInfoDB>(record.m_pTrackInfoDB));
    BuildProducts(RecordOf<CProductMasterDB>(record.m_pProductMasterDB));
    BuildThroughput(RecordOf<CThroughPutRecorder>(record.m_pThroughPutRecorder));
    // Only the first element with CONV in its name gets a drawing; the break ends the search
    // there. If no name matches, no element is given one.
    for (CGLElement* pElement : doc.GetElements())
        if (pElement->m_strName.find("CONV") != std::string::npos)
        {
            auto* pEntry = new CDXFDataEntry;
            BuildDrawing(*pEntry);
            // The old drawing is deleted before its pointer is overwritten, since the element
            // holds it by a plain pointer.
            delete pElement->m_pDXFData;
            pElement->m_pDXFData = pEntry;
            break;
        }
    // The floor drawing is filled only if the model already has a first entry of the right class;
    // otherwise this part is skipped and no entry is created.
    if (!record.m_aDrawingData.empty() && record.m_aDrawingData[0] != nullptr &&
        record.m_aDrawingData[0]->IsKindOf(RUNTIME_CLASS(CDXFDataEntry)))
    {
        auto& floor = static_cast<CDXFDataEntry&>(*record.m_aDrawingData[0]);
        BuildDrawing(floor);
        // The floor's underlay names the drawing: what the model writes into the entry.
        if (SFloorDrawing* pUnderlay = doc.GetDrawingDataEntry(0))
        {
            pUnderlay->m_strFileName = "floor.dxf";
            // Copied after BuildDrawing has set m_bActive to 1, so the underlay counts as loaded.
            // Taken before that call, it would carry the entry's earlier state.
            pUnderlay->m_bLoaded = floor.m_bActive;
        }
    }
}

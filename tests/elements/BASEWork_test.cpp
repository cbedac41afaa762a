#include "../support/ModelFixtures.h"
#include "document/QoremuDoc.h"
#include "dxf/DXFDataEntry.h"
#include "elements/BASEWork.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRecord.h"
#include "elements/GL3DSGraphic.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{
using BASEWorkTest = ::testing::Test;

CBASEWork* ReadLoad(CArchive& in)
{
    return static_cast<CBASEWork*>(in.ReadObject(RUNTIME_CLASS(CBASEWork)));
}
} // namespace

TEST_F(BASEWorkTest, OldLoadRecordsReadWithDefaultsAndWriteBackInTheCurrentForm)
{
    struct
    {
        int nVersion;
        int nDepalletize;
        const char* pszCurrentLocation;
    } const aCases[] = {
        {1, 0, ""},       // no depalletize count, no shape, no locations
        {3, 7, ""},       // shape fields, still no locations
        {4, 7, "HOLDER"}, // one location text: the current location
        {5, 7, "HOLDER"}, // the location array
        {6, 7, "HOLDER"}, // named parameters
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        CFixtureWriter w;
        w.BeginObject("CBASEWork");
        WriteElementRecord(w, 30, SFixtureElement());
        WriteLoadRecord(w, c.nVersion, SFixtureLoad());
        CArchive in(w.Bytes());
        CBASEWork* p = ReadLoad(in);
        EXPECT_EQ(p->m_strBatchID, "BATCH");
        EXPECT_EQ(p->m_nDepalletizeCount, c.nDepalletize);
        ASSERT_EQ(p->m_Locations.size(), 2u);
        EXPECT_EQ(p->GetCurrentLocation(), c.pszCurrentLocation);
        EXPECT_EQ(p->m_Locations[1], "");
        EXPECT_FLOAT_EQ(p->m_fShapeScaleY, 1.0f);
        std::string strMemo;
        EXPECT_TRUE(p->GetAttributeValue(0, "memo", strMemo));
        EXPECT_EQ(strMemo, "value");
        EXPECT_EQ(in.GetBytesLeft(), 0u);

        // Written back: the version-6 form, which reads back to the same load.
        CArchive out;
        out.WriteObject(p);
        CFixtureWriter current;
        current.BeginObject("CBASEWork");
        WriteElementRecord(current, 30, SFixtureElement());
        SFixtureLoad load;
        load.m_strLocation = c.pszCurrentLocation;
        load.m_nDepalletize = c.nDepalletize;
        WriteLoadRecord(current, 6, load);
        EXPECT_EQ(out.GetBuffer(), current.Bytes());
        delete p;
    }
}

TEST_F(BASEWorkTest, LocationListsReadFromARecordAreSavedAsTheyWereRead)
{
    struct
    {
        const char* pszPrevious;
        std::vector<std::string> later;
    } const aCases[] = {
        {"", {}},                             // the two entries every load has
        {"PREVIOUS", {"THIRD"}},              // one entry past them
        {"PREVIOUS", {"THIRD", "", "FIFTH"}}, // several, one of them empty
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.later.size());
        SFixtureLoad load;
        load.m_strPreviousLocation = c.pszPrevious;
        load.m_LaterLocations = c.later;
        CFixtureWriter w;
        w.BeginObject("CBASEWork");
        WriteElementRecord(w, 30, SFixtureElement());
        WriteLoadRecord(w, 6, load);
        CArchive in(w.Bytes());
        CBASEWork* p = ReadLoad(in);
        EXPECT_EQ(p->GetCurrentLocation(), "HOLDER");
        EXPECT_EQ(p->GetPreviousLocation(), c.pszPrevious);
        CArchive out;
        out.WriteObject(p);
        EXPECT_EQ(out.GetBuffer(), w.Bytes());

        // Copied locations reach every entry the load has, and no more.
        p->CopyLocations({"COPIED", "", "COPIED"});
        CArchive copied;
        copied.WriteObject(p);
        SFixtureLoad expected = load;
        expected.m_strLocation = "COPIED";
        expected.m_strPreviousLocation = "";
        if (!expected.m_LaterLocations.empty())
            expected.m_LaterLocations[0] = "COPIED";
        CFixtureWriter wCopied;
        wCopied.BeginObject("CBASEWork");
        WriteElementRecord(wCopied, 30, SFixtureElement());
        WriteLoadRecord(wCopied, 6, expected);
        EXPECT_EQ(copied.GetBuffer(), wCopied.Bytes());
        delete p;
    }
}

TEST_F(BASEWorkTest, NamedParametersAndTraceCodesRoundTrip)
{
    CBASEWork load;
    load.SetParamInt("count", 3);
    load.SetParamString("text", "テキスト");
    load.SetAttributeText("T1");
    load.SetAttributeText("T2");
    CArchive out;
    out.WriteObject(&load);
    CArchive in(out.GetBuffer());
    CBASEWork* p = ReadLoad(in);
    int n = 0;
    EXPECT_TRUE(p->GetParamInt("count", n));
    EXPECT_EQ(n, 3);
    std::string str;
    EXPECT_TRUE(p->GetParamString("text", str));
    EXPECT_EQ(str, "テキスト");
    EXPECT_EQ(p->GetAttributesText(), "T1;T2;");
    EXPECT_FALSE(p->RemoveParam("missing"));
    CArchive again;
    again.WriteObject(p);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
    delete p;
}

TEST_F(BASEWorkTest, ARecordReadIntoALoadThatHoldsEntriesKeepsOnlyTheRecordsEntries)
{
    CBASEWork written;
    std::string strValue = "kept";
    EXPECT_TRUE(static_cast<CGLElement&>(written).GetAttributeValue(1, "slot", strValue));
    written.SetAttributeText("T1");
    CArchive out;
    written.Serialize(out);

    // A load that holds a memo entry and a trace code the record does not have.
    CBASEWork load;
    CGLElement& e = load;
    strValue = "stale";
    EXPECT_TRUE(e.GetAttributeValue(1, "old", strValue));
    load.SetAttributeText("OLD");
    CArchive in(out.GetBuffer());
    load.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_FALSE(e.GetAttributeValue(0, "old", strValue));
    EXPECT_TRUE(e.GetAttributeValue(0, "slot", strValue));
    EXPECT_EQ(strValue, "kept");
    EXPECT_EQ(load.GetAttributesText(), "T1;");
    CArchive again;
    load.Serialize(again);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
}

TEST_F(BASEWorkTest, WriteLoadRecordIsForStoringOnly)
{
    CBASEWork load;
    CArchive out;
    load.WriteLoadRecord(out);
    CArchive in(out.GetBuffer());
    CBASEWork other;
#ifdef NDEBUG
    EXPECT_THROW(other.WriteLoadRecord(in), CArchiveException);
#endif
    EXPECT_EQ(in.GetPosition(), 0u);
}

TEST_F(BASEWorkTest, DestructionKeepsItsOwnDrawingAndGivesBackABorrowedOne)
{
    // Nothing borrowed: the load's own drawing is deleted with it, not dropped or leaked.
    auto* pOwn = new CBASEWork;
    pOwn->m_pDXFData = new CDXFDataEntry;
    pOwn->m_pDXFData->m_bActive = 1;
    pOwn->m_pDXFFile = new CDXFFileEntry;
    delete pOwn;

    // A borrowed drawing goes back to its owner untouched.
    CDXFDataEntry borrowedData;
    borrowedData.m_bActive = 1;
    CDXFFileEntry borrowedFile;
    auto* pLoad = new CBASEWork;
    auto* pOwnData = new CDXFDataEntry;
    pLoad->m_pDXFData = pOwnData;
    pLoad->SwapDrawingData(&borrowedFile, &borrowedData);
    EXPECT_EQ(pLoad->m_pDXFData, &borrowedData);
    EXPECT_EQ(pLoad->m_pSavedDXFData, pOwnData);
    delete pLoad; // deletes its own data entry only
    EXPECT_EQ(borrowedData.m_bActive, 1);
}

TEST_F(BASEWorkTest, BranchMarksAndLocationsFollowTheirRules)
{
    CBASEWork load;
    load.SetBranchCode("0001");
    EXPECT_TRUE(load.AreMarksComplete(5, 9));  // beyond the text: nothing to examine
    EXPECT_FALSE(load.AreMarksComplete(3, 2)); // whole text
    EXPECT_TRUE(load.AreMarksComplete(1, 3));
    EXPECT_FALSE(load.AreMarksComplete(2, 9)); // to the end of the text
    EXPECT_FALSE(load.AreMarksComplete(4, 4));
    EXPECT_EQ(load.SetMark(3), 1);
    EXPECT_TRUE(load.AreMarksComplete(0, 0));

    CBASEWork pallet;
    auto* pBox = new CBASEWork;
    pallet.m_WorkList.push_back(pBox);
    pallet.SetCurrentLocation("CONVEYER_1");
    EXPECT_EQ(pBox->GetCurrentLocation(), "CONVEYER_1");
    pallet.m_WorkList.clear();
    delete pBox;

    CBASEWork target;
    target.m_strGroup = "KEEP";
    load.m_strGroup = "OTHER";
    load.CopyTo(&target);
    EXPECT_EQ(target.m_strGroup, "KEEP");
    EXPECT_EQ(target.GetBranchCode(), "0000");
}

// Locations set on a pallet reach every load on it, in both of its lists and on the loads they
// carry in turn.
TEST_F(BASEWorkTest, LocationsOfAPalletReachEveryLoadItCarries)
{
    CBASEWork pallet, inner;
    auto* pFirst = new CBASEWork;
    auto* pSecond = new CBASEWork;
    auto* pCarried = new CBASEWork;
    pallet.m_WorkList.push_back(pFirst);
    pallet.m_WorkList2.push_back(&inner);
    inner.m_WorkList2.push_back(pSecond);
    pSecond->m_WorkList.push_back(pCarried);
    pallet.SetCurrentLocation("CONVEYER_1");
    pallet.SetPreviousLocation("CRANE_1");
    for (CBASEWork* p : {&pallet, pFirst, &inner, pSecond, pCarried})
    {
        EXPECT_EQ(p->GetCurrentLocation(), "CONVEYER_1");
        EXPECT_EQ(p->GetPreviousLocation(), "CRANE_1");
    }
    pSecond->m_WorkList.clear();
    inner.m_WorkList2.clear();
    pallet.m_WorkList.clear();
    pallet.m_WorkList2.clear();
    for (CBASEWork* p : {pFirst, pSecond, pCarried})
        delete p;
}

TEST_F(BASEWorkTest, CurrentLocationIsTheHoldersNameAtTheHandOver)
{
    CGLElement first, second;
    first.m_strName = "CONVEYER_1";
    second.m_strName = "CONVEYER_2";
    CBASEWork load;
    load.SetParentDevice(&first);
    load.SetParentDevice(&second);
    EXPECT_EQ(load.GetCurrentLocation(), "CONVEYER_2");
    ASSERT_EQ(second.Rename("CONVEYER_9", 0), 1); // renamed while it carries the load
    EXPECT_EQ(load.GetCurrentLocation(), "CONVEYER_2");
    load.SetParentDevice(&second); // handed to it again: its name now
    EXPECT_EQ(load.GetCurrentLocation(), "CONVEYER_9");
    load.CopyLocations({"ELSEWHERE"});
    load.SetParentDevice(&second);
    EXPECT_EQ(load.GetCurrentLocation(), "CONVEYER_9");
    load.SetParentDevice(nullptr); // taken off: the last location stays
    EXPECT_EQ(load.GetCurrentLocation(), "CONVEYER_9");
    load.SetParentDevice(&first);
    EXPECT_EQ(load.GetCurrentLocation(), "CONVEYER_1");
}

// A box put on a pallet is located where the pallet is: the outermost holder, not the pallet.
TEST_F(BASEWorkTest, ALoadOnAPalletIsLocatedAtThePalletsHolder)
{
    CGLElement conveyor;
    conveyor.m_strName = "CONVEYER_1";
    CBASEWork pallet, box;
    pallet.m_strName = "PALLET_1";
    box.SetParentDevice(&pallet); // a pallet that stands nowhere gives no location
    EXPECT_EQ(box.GetWorkObject(), nullptr);
    EXPECT_EQ(box.GetCurrentLocation(), "");
    pallet.SetParentDevice(&conveyor);
    box.SetParentDevice(&pallet);
    EXPECT_EQ(box.GetWorkObject(), &conveyor);
    EXPECT_EQ(box.GetCurrentLocation(), "CONVEYER_1");
    EXPECT_EQ(pallet.GetCurrentLocation(), "CONVEYER_1");
}

TEST_F(BASEWorkTest, LocationOfAHolderDeletedSinceTheHandOverKeepsItsLastName)
{
    auto* pGone = new CGLElement;
    pGone->m_strName = "CONVEYER_1";
    CBASEWork load, copy, later;
    load.SetParentDevice(pGone);
    load.CopyTo(&copy);
    load.SetParentDevice(nullptr);
    // Renamed while it is the location: the loads handed over before keep the old name, one
    // handed over after takes the new one, also once the holder is gone.
    ASSERT_EQ(pGone->Rename("CONVEYER_7", 0), 1);
    later.SetParentDevice(pGone);
    later.SetParentDevice(nullptr);
    delete pGone;
    EXPECT_EQ(load.GetCurrentLocation(), "CONVEYER_1");
    EXPECT_EQ(copy.GetCurrentLocation(), "CONVEYER_1");
    EXPECT_EQ(later.GetCurrentLocation(), "CONVEYER_7");
    for (CBASEWork* pLoad : {&load, &later})
    {
        CArchive out;
        out.WriteObject(pLoad);
        CArchive in(out.GetBuffer());
        CBASEWork* pRead = ReadLoad(in);
        EXPECT_EQ(pRead->GetCurrentLocation(), pLoad->GetCurrentLocation());
        delete pRead;
    }

    // An element made after the deletion (possibly in the same memory) answers its own name.
    CGLElement next;
    next.m_strName = "CONVEYER_8";
    load.SetParentDevice(&next);
    EXPECT_EQ(load.GetCurrentLocation(), "CONVEYER_8");
    load.SetParentDevice(nullptr);
}

namespace
{
// A holder that takes a control connection, as racks, stocks, vehicles and workers do.
class CConnectingHolder : public CGLElement
{
public:
    explicit CConnectingHolder(const std::string& strName) { m_strName = strName; }
    int AddControlConnection(int bConnect) override { return bConnect != 0 ? 1 : 0; }
};
} // namespace

// The holder a load is located at leaves the model (kept for undo, or deleted) and another
// element is given its name: a load handed to that element has not moved, so its previous
// location stays; handed on from there, it has.
TEST_F(BASEWorkTest, AnElementUnderTheLocationsNameIsTheSameLocation)
{
    for (const bool bDeleted : {false, true})
    {
        SCOPED_TRACE(bDeleted ? "deleted" : "kept for undo");
        CQoremuDoc doc;
        auto pOld = std::make_unique<CConnectingHolder>("RACK_1");
        auto* pLoad = new CBASEWork;
        pLoad->m_strName = "BOX_1";
        pLoad->SetDocument(&doc);
        doc.AddElement(pLoad, true);
        pLoad->SetPreviousLocation("START");
        pLoad->SetParentDevice(pOld.get());
        pLoad->SetParentDevice(nullptr);
        if (bDeleted)
            pOld.reset();
        auto* pNew = new CConnectingHolder("RACK_1");
        doc.AddElement(pNew, true);
        pLoad->SetParentDevice(pNew);
        EXPECT_EQ(pLoad->GetCurrentLocation(), "RACK_1");
        EXPECT_EQ(pLoad->GetPreviousLocation(), "START");
        auto* pNext = new CGLElement;
        pNext->m_strName = "CONVEYER_1";
        doc.AddElement(pNext, true);
        pLoad->SetParentDevice(pNext);
        EXPECT_EQ(pLoad->GetCurrentLocation(), "CONVEYER_1");
        EXPECT_EQ(pLoad->GetPreviousLocation(), "RACK_1");
        pLoad->SetParentDevice(nullptr);
    }
}

// A holder deleted while a load is located at it, and a new element made in its memory (as the
// element allocator does with a freed block): the load keeps the deleted holder's name.
TEST_F(BASEWorkTest, LocationOfADeletedHolderOutlivesAnElementMadeInItsPlace)
{
    CBASEWork load;
    auto* pHolder = new CGLElement;
    pHolder->m_strName = "CONVEYER_1";
    load.SetParentDevice(pHolder);
    load.SetParentDevice(nullptr);
    pHolder->~CGLElement();
    EXPECT_EQ(load.GetCurrentLocation(), "CONVEYER_1");
    auto* pMade = ::new (static_cast<void*>(pHolder)) CGLElement;
    pMade->m_strName = "CONVEYER_2";
    EXPECT_EQ(load.GetCurrentLocation(), "CONVEYER_1");
    ASSERT_EQ(pMade->Rename("CONVEYER_3", 0), 1);
    EXPECT_EQ(load.GetCurrentLocation(), "CONVEYER_1");
    delete pMade;
    EXPECT_EQ(load.GetCurrentLocation(), "CONVEYER_1");
}

TEST_F(BASEWorkTest, MemoTraceCodesAndVolumeThroughTheElementInterface)
{
    CBASEWork load;
    CGLElement& e = load; // instruction commands reach loads through the element interface
    EXPECT_EQ(e.GetAttributesText(), ""); // no trace codes
    std::string strValue = "41";
    EXPECT_TRUE(e.GetAttributeValue(1, "slot", strValue));
    strValue.clear();
    EXPECT_TRUE(e.GetAttributeValue(0, "slot", strValue));
    EXPECT_EQ(strValue, "41");
    EXPECT_TRUE(e.GetAttributeValue(2, "slot", strValue));
    EXPECT_FALSE(e.GetAttributeValue(0, "slot", strValue));

    load.SetAttributeText("OWN");
    CInsertionOrderedMap<std::string> codes;
    codes.SetAt("OWN", "other");
    codes.SetAt("NEW", "");
    e.CopyAttributesTo(codes); // only the missing code is taken; the own one keeps its value
    EXPECT_EQ(load.GetAttributesText(), "OWN;NEW;");
    EXPECT_EQ(*load.m_TraceCodes.Find("OWN"), "");
    CInsertionOrderedMap<std::string> collected;
    e.CopyAttributesFrom(collected);
    EXPECT_EQ(collected.GetCount(), 2u);

    e.SetCarrierPoint(0.125);
    EXPECT_FLOAT_EQ(e.GetVolume(), 0.125f);

    // An empty key stores nothing, and removing under it empties every memo.
    strValue = "lost";
    EXPECT_TRUE(e.GetAttributeValue(1, "", strValue));
    EXPECT_FALSE(e.GetAttributeValue(0, "", strValue));
    strValue = "1";
    e.GetAttributeValue(1, "a", strValue);
    e.GetAttributeValue(1, "b", strValue);
    EXPECT_TRUE(e.GetAttributeValue(2, "", strValue));
    EXPECT_EQ(load.m_Memo.GetCount(), 0u);
}

// A copy takes the memo over the target's own, but not the group, the trace codes or the named
// parameters: those stay the target's.
TEST_F(BASEWorkTest, ACopyMergesTheMemoAndLeavesTheTargetsOwnRecords)
{
    CBASEWork load, target;
    std::string strValue = "from load";
    load.GetAttributeValue(1, "shared", strValue);
    strValue = "target only";
    target.GetAttributeValue(1, "own", strValue);
    strValue = "old";
    target.GetAttributeValue(1, "shared", strValue);
    load.SetAttributeText("LOAD_CODE");
    target.SetAttributeText("TARGET_CODE");
    load.SetParamInt("n", 1);
    target.SetParamInt("n", 7);
    load.m_strGroup = "G1";
    target.m_strGroup = "G2";
    load.CopyTo(&target);
    ASSERT_TRUE(target.GetAttributeValue(0, "shared", strValue));
    EXPECT_EQ(strValue, "from load");
    ASSERT_TRUE(target.GetAttributeValue(0, "own", strValue));
    EXPECT_EQ(strValue, "target only");
    EXPECT_EQ(target.GetAttributesText(), "TARGET_CODE;");
    int n = 0;
    ASSERT_TRUE(target.GetParamInt("n", n));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(target.m_strGroup, "G2");
}

TEST_F(BASEWorkTest, WorldPointsAndPositionQueriesGoThroughTheHolder)
{
    // A holder turned a quarter about the height axis at (10, 0, 5); the load 2 m along it.
    CGLElement holder;
    holder.SetPosition(10.0f, 0.0f, 5.0f);
    holder.SetRotationZ(90.0f);
    CBASEWork load;
    load.SetSize(1.0f, 0.5f, 0.25f);
    load.SetPosition(2.0f, 0.0f, 0.0f);
    load.SetPlacedDevice(0);
    load.m_pParentDevice = &holder;
    load.UpdateWorldPoints(nullptr);
    double x = 0, z = 0, y = 0;
    load.GetOwnPosition(x, z, y);
    EXPECT_NEAR(x, 10.0, 1e-5);
    EXPECT_NEAR(y, 3.0, 1e-5);
    EXPECT_NEAR(load.m_fBoxMax[2], 2.5f, 1e-5);   // half a length further along
    EXPECT_NEAR(load.m_fBoxMin[0], 10.25f, 1e-5); // half a width across
    const auto* pCorners = load.GetFootprint();
    EXPECT_NEAR(pCorners[0][0], 9.75, 1e-5); // the corner behind and to the left
    EXPECT_NEAR(pCorners[0][1], 3.5, 1e-5);

    // With a holder the holder answers; without one the load's stored world position.
    float fx = 0, fz = 0, fy = 0;
    load.GetLabelPosition(&fx, &fz, &fy);
    EXPECT_FLOAT_EQ(fx, 10.0f); // the holder's own position (it carries nothing itself)
    EXPECT_FLOAT_EQ(fy, 5.0f);
    load.m_pParentDevice = nullptr;
    load.GetBoxMin(&fx, &fz, &fy);
    EXPECT_NEAR(fy, 3.0f, 1e-5);
}

TEST_F(BASEWorkTest, BorrowedDrawingOnlyOfDataThatHoldsADrawing)
{
    CBASEWork load;
    CDXFDataEntry empty, full;
    full.m_bActive = 1;
    CDXFFileEntry file;
    load.SwapDrawingData(&file, &full); // no own entry to give back to: refused
    EXPECT_EQ(load.m_pDXFData, nullptr);
    auto* pOwn = new CDXFDataEntry;
    load.m_pDXFData = pOwn;
    load.SwapDrawingData(&file, &empty); // holds no drawing: refused
    EXPECT_EQ(load.m_pSavedDXFData, nullptr);
    load.SwapDrawingData(&file, &full);
    EXPECT_EQ(load.m_pDXFData, &full);
    load.RestoreDrawingData();
    EXPECT_EQ(load.m_pDXFData, pOwn);
}

TEST_F(BASEWorkTest, ShapeFileLoadsThroughAMeshElementOwnedByTheLoad)
{
    CScopedMessageRecorder messages;
    CBASEWork load;
    load.m_strName = "BOX_1";
    EXPECT_EQ(load.ReadDataFile(2, {"a.3ds", "b.3ds"}), 1); // one name only
    EXPECT_EQ(load.GetShape(), nullptr);

    const std::string strData = TestDataDir();
    ASSERT_EQ(load.ReadDataFile(1, {strData + "/fuzz/3ds/cube.3ds"}), 0);
    CGL3DSGraphic* pShape = load.GetShape();
    ASSERT_NE(pShape, nullptr);
    EXPECT_TRUE(pShape->HasMesh());
    EXPECT_EQ(pShape->m_pParentDevice, &load);
    EXPECT_EQ(pShape->GetName(), "BOX_1");
    EXPECT_FLOAT_EQ(pShape->GetXScale(), 0.001f);
    EXPECT_EQ(load.HasShapeLoadFailed(), 0);
    EXPECT_EQ(messages.GetCount(), 0u);

    ASSERT_EQ(load.ReadDataFile(1, {strData + "/fuzz/3ds/no-such-shape.3ds"}), 0);
    ASSERT_NE(load.GetShape(),
              nullptr); // a fresh element (the allocator may reuse the old address)
    EXPECT_FALSE(load.GetShape()->HasMesh());
    EXPECT_EQ(load.HasShapeLoadFailed(), 1);
    EXPECT_EQ(messages.GetCount(), 1u); // told by the shape element, with the path
}

namespace
{
// A holder that shows its own menu for a load it carries.
class CLoadMenuHolder : public CGLElement
{
public:
    int ContainsLoad(CGLElement* /*pLoad*/) override { return m_nAnswer; }
    int m_nAnswer = 1;
};

std::vector<std::string> LoadMenuTexts(CPopupMenu& menu)
{
    std::vector<std::string> texts;
    for (int i = 0; i < menu.GetItemCount(); ++i)
        texts.push_back(menu.GetItemText(i));
    return texts;
}
} // namespace

TEST_F(BASEWorkTest, EveryLoadListsItsRoutingTextsAndAHolderMayTakeItsMenu)
{
    // A plain load, made by its class name as a model read makes it.
    std::unique_ptr<CObject> pObject(CRuntimeRegistry::Global().Find("CBASEWork")->CreateObject());
    auto* pLoad = static_cast<CBASEWork*>(pObject.get());
    pLoad->m_strName = "LOAD_1";
    pLoad->SetBatchID("B7");
    pLoad->SetRoute("R2");
    pLoad->SetBranchCode("010");
    pLoad->SetAssortCode("A");
    std::string strGlobal, strLocal;
    BuildPropertyLines(pLoad, strGlobal, strLocal);
    EXPECT_EQ(strLocal, "LOAD_1, LOCAL, BatchID, B7, Route, R2, BranchCode, 010, AssortCode, A");
    EXPECT_NE(strGlobal.find(", Layer, "), std::string::npos);
    CMessageParam param;
    param.SetString("R9");
    EXPECT_TRUE(SetClassPropertyValue(pLoad, "Route", param));
    EXPECT_EQ(pLoad->GetRoute(), "R9");

    CScopedMenuRecorder menus;
    CLoadMenuHolder holder;
    pLoad->m_pParentDevice = &holder;
    pLoad->ShowContextMenu();
    EXPECT_TRUE(menus.GetTracked().empty());
    holder.m_nAnswer = 0;
    pLoad->ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    EXPECT_EQ(LoadMenuTexts(*menus.GetTracked()[0].m_pMenu),
              LoadMenuTexts(*LoadElementMenu(462)->GetSubMenu(0)));
    pLoad->m_pParentDevice = nullptr;
}

// The run reset of a load that stays in the model (one standing on its own): its memo values and
// both locations are emptied; its texts, trace codes, group and named parameters stay.
TEST_F(BASEWorkTest, TheRunResetEmptiesTheMemoAndBothLocationsOfALoadThatStays)
{
    for (const char* pszClass : {"CBASEWork", "CGLPallet", "CGLPalletOfBara"})
    {
        SCOPED_TRACE(pszClass);
        CQoremuDoc doc;
        auto* pConveyor = new CGLElement;
        pConveyor->m_strName = "CONVEYER_1";
        doc.AddElement(pConveyor, true);
        const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(pszClass);
        ASSERT_NE(pClass, nullptr);
        auto* pLoad = dynamic_cast<CBASEWork*>(pClass->CreateObject());
        ASSERT_NE(pLoad, nullptr);
        pLoad->m_strName = "LOAD_1";
        pLoad->SetDocument(&doc);
        doc.AddElement(pLoad, true);
        pLoad->SetParentDevice(pConveyor);
        pLoad->SetParentDevice(nullptr); // taken off: it stands on its own
        pLoad->SetPreviousLocation("CRANE_1");
        std::string strValue = "value";
        ASSERT_TRUE(pLoad->GetAttributeValue(1, "memo", strValue));
        pLoad->SetAttributeText("T1");
        pLoad->SetLoadText2("G1");
        pLoad->SetParamInt("n", 3);
        pLoad->SetBranchCode("0101");
        ASSERT_EQ(pLoad->GetCurrentLocation(), "CONVEYER_1");

        doc.OnSimulationReset();

        ASSERT_EQ(doc.FindElement("LOAD_1"), pLoad);
        EXPECT_FALSE(pLoad->GetAttributeValue(0, "memo", strValue));
        EXPECT_EQ(pLoad->GetCurrentLocation(), "");
        EXPECT_EQ(pLoad->GetPreviousLocation(), "");
        EXPECT_EQ(pLoad->GetAttributesText(), "T1;");
        EXPECT_EQ(pLoad->GetLoadText2(), "G1");
        int n = 0;
        EXPECT_TRUE(pLoad->GetParamInt("n", n));
        EXPECT_EQ(n, 3);
        EXPECT_EQ(pLoad->GetBranchCode(), "0101");
    }
}

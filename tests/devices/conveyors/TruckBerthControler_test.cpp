#include "../../support/LoadedObjects.h"
#include "../../support/ModelFixtures.h"
#include "ConveyerTestKit.h"
#include "control/BranchLogic.h"
#include "control/DepalRule.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLTruckBerthControler.h"
#include "devices/conveyors/GLTruckBerthSection.h"
#include "document/QoremuDoc.h"
#include "elements/ElementUndoState.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using CBerth = CGLTruckBerthPalDepalSectionConveyer;
using CControler = CGLTruckBerthControler;

// A pallet holding nBoxes loads (work count), with its codes.
class CCodedPallet : public CTestLoad
{
public:
    CCodedPallet(const std::string& strName, int nBoxes, const std::string& strBarCode,
                 const std::string& strShiwake = {})
        : CTestLoad(strName, 1.0f)
    {
        m_strBarCode = strBarCode;
        m_strShiwake = strShiwake;
        for (int i = 0; i < nBoxes; ++i)
            m_Boxes.push_back(std::make_unique<CTestLoad>(strName + "_B" + std::to_string(i)));
        for (auto& p : m_Boxes)
            m_WorkList.push_back(p.get());
    }
    ~CCodedPallet() override { m_WorkList.clear(); }
    bool IsPallet() override { return true; }
    std::string GetShiwakeCode() override { return m_strShiwake; }
    void SetBranchCode(const std::string& strCode) override { m_strRoute = strCode; }
    std::string GetBranchCode() override { return m_strRoute; }
    std::string m_strShiwake, m_strRoute;
    std::vector<std::unique_ptr<CTestLoad>> m_Boxes;
};

CBerth* MakeBerth(int nNumber, int nKind, const std::string& strBarCode = {},
                  const std::string& strShiwake = {}, int nForm = CBerth::MODE_PASS)
{
    auto* p = new CBerth;
    p->m_strName = "BERTH_" + std::to_string(nNumber);
    p->m_nBerthNumber = nNumber;
    p->m_nBerthKind = nKind;
    p->m_strBarCode = strBarCode;
    p->m_strBerthShiwakeCode = strShiwake;
    p->m_nModeFlags = nForm;
    return p;
}

// A controller with its berths, owned here (no model needed for the decisions).
struct CBerthSet
{
    CBerth* Add(CBerth* p, const std::string& strList)
    {
        berths.emplace_back(p);
        AddNamedConnectionPair(strList, &controler, p);
        return p;
    }
    CControler controler;
    std::vector<std::unique_ptr<CBerth>> berths;
};
} // namespace

TEST(CGLTruckBerthControler, List1BerthsMatchByBarCodeOrSortingCodeAndKind)
{
    struct SCase
    {
        const char* pszCase;
        int nBoxes;
        const char* pszBarCode;
        const char* pszShiwake;
        std::vector<int> kinds; // berths 3, 5, 7 in link order, bar codes T3, T5, T7, codes S3...
        int nTaken;             // the berth number taken, -1 none
        const char* pszRoute;
    } const aCases[] = {
        {"loaded, second bar code", 2, "T5", "", {0, 0, 0}, 5, "000001"},
        {"loaded, kind 1 never", 2, "T5", "", {0, 1, 0}, -1, ""},
        {"loaded, kind 2 takes it", 2, "T5", "", {0, 2, 0}, 5, "000001"},
        {"empty, by sorting code", 0, "OTHER", "S7", {1, 1, 1}, 7, "00000001"},
        {"empty, bar code before sorting code", 0, "T7", "S3", {1, 1, 2}, 7, "00000001"},
        {"empty, kind 0 never", 0, "T3", "", {0, 2, 2}, -1, ""},
        {"loaded, sorting code is not enough", 1, "OTHER", "S3", {0, 0, 0}, -1, ""},
    };
    for (const SCase& c : aCases)
    {
        CBerthSet set;
        for (int i = 0; i < 3; ++i)
        {
            const int n = 3 + 2 * i;
            set.Add(MakeBerth(n, c.kinds[static_cast<size_t>(i)], "T" + std::to_string(n),
                              "S" + std::to_string(n)),
                    CControler::List1Name());
        }
        CCodedPallet pallet("P", c.nBoxes, c.pszBarCode, c.pszShiwake);
        const bool bTaken = set.controler.AssignToList1Berth(&pallet);
        EXPECT_EQ(bTaken, c.nTaken >= 0) << c.pszCase;
        for (auto& p : set.berths)
            EXPECT_EQ(p->IsReserved(), p->GetBerthNumber() == c.nTaken) << c.pszCase;
        EXPECT_EQ(pallet.GetBranchCode(), c.pszRoute) << c.pszCase;
        EXPECT_EQ(pallet.GetExtraFlag(), bTaken ? 1 : 0) << c.pszCase;
        if (bTaken)
        {
            EXPECT_EQ(set.berths[static_cast<size_t>((c.nTaken - 3) / 2)]->GetAssignedPallet(),
                      &pallet)
                << c.pszCase;
        }
    }
}

TEST(CGLTruckBerthControler, ABerthNumberNoRouteCodeCanNameIsPassedOver)
{
    // A damaged file or a mistyped property may give a berth a number of billions: a route code
    // of that many characters is never built; the pallet goes to the next berth that fits, as
    // it does past a berth with a negative number.
    CBerthSet set;
    CBerth* pHuge = set.Add(MakeBerth(2147483647, 0, "T"), CControler::List1Name());
    CBerth* pNegative = set.Add(MakeBerth(-4, 0, "T"), CControler::List1Name());
    CBerth* pFive = set.Add(MakeBerth(5, 0, "T"), CControler::List1Name());
    CCodedPallet pallet("P", 2, "T", "");
    EXPECT_TRUE(set.controler.AssignToList1Berth(&pallet));
    EXPECT_FALSE(pHuge->IsReserved());
    EXPECT_FALSE(pNegative->IsReserved());
    EXPECT_TRUE(pFive->IsReserved());
    EXPECT_EQ(pallet.GetBranchCode(), "000001");
}

TEST(CGLTruckBerthControler, List1FormIsSteppedForTheWorkThePalletNeeds)
{
    // A loaded pallet turns a palletizing berth into an unloading one; an empty pallet turns a
    // depalletizing berth, in two steps, into a loading one.
    CBerthSet set;
    CBerth* pLoading =
        set.Add(MakeBerth(1, 0, "T", "", CBerth::MODE_PALLETIZE), CControler::List1Name());
    CBerth* pUnloading =
        set.Add(MakeBerth(2, 1, "T", "", CBerth::MODE_DEPALLETIZE), CControler::List1Name());
    CCodedPallet loaded("L", 3, "T");
    ASSERT_TRUE(set.controler.AssignToList1Berth(&loaded));
    EXPECT_TRUE(pLoading->TestFormFlag(CBerth::MODE_DEPALLETIZE));
    CCodedPallet empty("E", 0, "T");
    ASSERT_TRUE(set.controler.AssignToList1Berth(&empty));
    EXPECT_TRUE(pUnloading->TestFormFlag(CBerth::MODE_PALLETIZE));
    EXPECT_EQ(empty.GetBranchCode(), "001");
    // Both reserved now: a third pallet finds none.
    CCodedPallet third("X", 3, "T");
    EXPECT_FALSE(set.controler.AssignToList1Berth(&third));
}

TEST(CGLTruckBerthControler, List2StartsAtItsPositionAndWraps)
{
    CBerthSet set;
    for (int n = 0; n < 5; ++n)
        set.Add(MakeBerth(n, 2), CControler::List2Name());
    set.controler.SetLoadedStart(3);
    set.controler.SetLoadedDestination("LOADED");
    set.controler.SetEmptyDestination("EMPTY");
    CCodedPallet first("P1", 1, "X");
    ASSERT_TRUE(set.controler.AssignToList2Berth(&first));
    EXPECT_TRUE(set.berths[2]->IsReserved());
    EXPECT_EQ(first.GetBranchCode(), "001");
    EXPECT_EQ(first.GetDestination(), "LOADED");
    set.berths[3]->Reserve(nullptr);
    set.berths[4]->Reserve(nullptr);
    CCodedPallet second("P2", 1, "X");
    ASSERT_TRUE(set.controler.AssignToList2Berth(&second));
    EXPECT_TRUE(set.berths[0]->IsReserved());
    EXPECT_EQ(second.GetBranchCode(), "1"); // berth 0
    // An empty pallet starts at its own position (0 counts as 1): berth 1 is next free.
    CCodedPallet empty("E", 0, "X");
    ASSERT_TRUE(set.controler.AssignToList2Berth(&empty));
    EXPECT_TRUE(set.berths[1]->IsReserved());
    EXPECT_EQ(empty.GetDestination(), "EMPTY");
    // All reserved: the pallet keeps waiting, nothing of it changed.
    CCodedPallet last("P3", 1, "X");
    EXPECT_FALSE(set.controler.AssignToList2Berth(&last));
    EXPECT_EQ(last.GetExtraFlag(), 0);
    EXPECT_EQ(last.GetDestination(), "UNKNOWN");
}

TEST(CGLTruckBerthControler, BerthsWithANegativeNumberGetNoPallet)
{
    // A route code cannot lead to such a berth: it is passed over.
    CBerthSet set;
    set.Add(MakeBerth(-2, 2), CControler::List2Name());
    set.Add(MakeBerth(4, 2), CControler::List2Name());
    CCodedPallet pallet("P", 1, "X");
    ASSERT_TRUE(set.controler.AssignToList2Berth(&pallet));
    EXPECT_FALSE(set.berths[0]->IsReserved());
    EXPECT_EQ(pallet.GetBranchCode(), "00001");
}

TEST(CGLTruckBerthControler, LinkAllBerthsSortsEachListByNumber)
{
    std::vector<std::unique_ptr<CBerth>> berths;
    for (int n : {5, 2, 9})
        berths.emplace_back(MakeBerth(n, 0));
    berths.emplace_back(MakeBerth(4, 0, "", "", CBerth::MODE_DEPALLETIZE));
    berths.emplace_back(MakeBerth(1, 0, "", "", CBerth::MODE_PALLETIZE));
    CControler controler;
    CConveyerModel::Link(&controler, berths[0].get()); // not a berth list: stays
    AddNamedConnectionPair(CControler::List2Name(), &controler, berths[2].get()); // replaced
    CElementList all;
    for (auto& p : berths)
        all.push_back(p.get());
    controler.LinkAllBerths(all);
    auto numbers = [&](const std::string& strList)
    {
        CElementList list;
        CollectConnectionTargets(&controler, strList, list);
        std::vector<int> n;
        for (CGLElement* p : list)
            n.push_back(static_cast<CBerth*>(p)->GetBerthNumber());
        return n;
    };
    EXPECT_EQ(numbers(CControler::List2Name()), (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(numbers(CControler::List1Name()), (std::vector<int>{1, 4}));
    for (auto& p : berths)
    {
        const std::string& strList =
            p->TestFormFlag(CBerth::MODE_PASS) ? CControler::List2Name() : CControler::List1Name();
        EXPECT_EQ(CountConnections(&controler, strList) > 0, true);
        EXPECT_TRUE(FindIncomingConnection(p.get(), strList)) << p->GetBerthNumber();
    }
    // The lists the step uses follow the new links.
    CCodedPallet pallet("P", 1, "X");
    ASSERT_TRUE(controler.AssignToList2Berth(&pallet));
    EXPECT_EQ(pallet.GetBranchCode(), "001");
}

namespace
{
TEST(CGLTruckBerthControler, TheLinkAllBerthsCommandRelinksTheSelectedControlerOnly)
{
    // The menu's command 33900 through the document: the model's berths numbered 5, 2 and 9
    // (no form) go to the plain list in the order 2, 5, 9, a palletizing one to the first list.
    RegisterAllClasses();
    CQoremuDoc doc;
    auto* pControler = new CControler;
    pControler->m_strName = "CONTROLER";
    doc.AddElement(pControler, true);
    for (int n : {5, 2, 9})
        doc.AddElement(MakeBerth(n, 0), true);
    doc.AddElement(MakeBerth(7, 0, "", "", CBerth::MODE_PALLETIZE), true);
    auto numbers = [&](const std::string& strList)
    {
        CElementList list;
        CollectConnectionTargets(pControler, strList, list);
        std::vector<int> n;
        for (CGLElement* p : list)
            n.push_back(static_cast<CBerth*>(p)->GetBerthNumber());
        return n;
    };
    // With a berth selected the command links nothing.
    doc.SelectElement(doc.GetElements()[1]);
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(doc.OnCreationCommand(33900));
    EXPECT_TRUE(numbers(CControler::List2Name()).empty());
    EXPECT_FALSE(doc.IsModified());
    doc.ClearSelection();
    doc.SelectElement(pControler);
    ASSERT_TRUE(doc.OnCreationCommand(33900));
    EXPECT_EQ(numbers(CControler::List2Name()), (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(numbers(CControler::List1Name()), (std::vector<int>{7}));
    EXPECT_TRUE(doc.IsModified());
    // Given again, the command keeps one link per berth.
    ASSERT_TRUE(doc.OnCreationCommand(33900));
    EXPECT_EQ(numbers(CControler::List2Name()), (std::vector<int>{2, 5, 9}));
}

// A way-in conveyor, a berth line of plain berths and a way-out conveyor with a sink.
struct CWayModel
{
    CWayModel()
    {
        pControler = model.Add(new CControler);
        pControler->m_strName = "CONTROLER";
        pWayIn = model.Add(new CGLTruckBerthConveyer);
        pWayIn->m_strName = "WAY_IN";
        pWayIn->SetLength(3.0f);
        pWayIn->m_fSpeed = 0.8f;
        pWayOut = model.Add(new CGLTruckBerthConveyer);
        pWayOut->m_strName = "WAY_OUT";
        pWayOut->SetLength(3.0f);
        pWayOut->m_fSpeed = 0.8f;
        pSink = model.Add(new CTestSink("SINK"));
        AddNamedConnectionPair(CControler::WayInName(), pControler, pWayIn);
        AddNamedConnectionPair(CControler::WayOutName(), pControler, pWayOut);
        CConveyerModel::Link(pWayIn, pWayOut);
        CConveyerModel::Link(pWayOut, pSink);
    }
    CConveyerModel model;
    CControler* pControler = nullptr;
    CGLTruckBerthConveyer* pWayIn = nullptr;
    CGLTruckBerthConveyer* pWayOut = nullptr;
    CTestSink* pSink = nullptr;
};
} // namespace

TEST(CGLTruckBerthControler, WayConveyorsKeepTheWaitingListAndTheStepHandlesOnePalletAtATime)
{
    CWayModel m;
    std::vector<std::unique_ptr<CBerth>> berths;
    berths.emplace_back(MakeBerth(1, 2));
    AddNamedConnectionPair(CControler::List2Name(), m.pControler, berths[0].get());
    m.model.Start();
    auto* pFirst = m.model.Add(new CCodedPallet("P1", 1, "X"));
    auto* pSecond = m.model.Add(new CCodedPallet("P2", 1, "X"));
    pFirst->SetExtraFlag(1); // a stale routed mark is cleared on arrival
    ASSERT_TRUE(m.pWayIn->AddBox(pFirst));
    EXPECT_EQ(pFirst->GetExtraFlag(), 0);
    EXPECT_FALSE(m.pWayIn->AddBox(pSecond)); // no room behind the first yet
    pFirst->SetLocalX(1.5f);
    ASSERT_TRUE(m.pWayIn->AddBox(pSecond));
    EXPECT_EQ(m.pControler->GetWaitingList(), (CElementList{pFirst, pSecond}));
    EXPECT_EQ(m.pWayIn->GetPower(), 0); // stopped until a berth is found
    // One sub-step: the first pallet gets the only berth, the way-in conveyor runs again.
    m.model.Step();
    EXPECT_EQ(pFirst->GetExtraFlag(), 1);
    EXPECT_EQ(pFirst->GetBranchCode(), "01");
    EXPECT_EQ(m.pWayIn->GetPower(), 1);
    // The second finds every berth reserved: it is tried again each sub-step and waits. The
    // conveyor still runs for the routed pallet at its head (else that one could never reach
    // the berth kept for it).
    pSecond->SetExtraFlag(0);
    m.pControler->AddWaitingLoad(pSecond); // as a late arrival would: the conveyor stops
    EXPECT_EQ(m.pWayIn->GetPower(), 0);
    m.model.Step(3);
    EXPECT_EQ(pSecond->GetExtraFlag(), 0);
    EXPECT_EQ(m.pWayIn->GetPower(), 1);
    // Arriving on the way-out conveyor ends the controller's part.
    for (int i = 0; i < 400 && pFirst->GetParentDevice() != m.pWayOut; ++i)
        m.model.Step();
    ASSERT_EQ(pFirst->GetParentDevice(), m.pWayOut);
    EXPECT_EQ(m.pControler->GetWaitingList(), (CElementList{pSecond}));
    EXPECT_EQ(pSecond->GetExtraFlag(), 0);
    m.model.Step();
    EXPECT_EQ(m.pWayIn->GetPower(), 0); // the unrouted pallet is at its head now
    berths[0]->m_bReserved = 0;
    m.model.Step();
    EXPECT_EQ(pSecond->GetExtraFlag(), 1);
    // A new run starts with an empty list and the way-in conveyors running.
    m.pWayIn->SetPower(0);
    m.pControler->ResetForRun();
    EXPECT_TRUE(m.pControler->GetWaitingList().empty());
    EXPECT_EQ(m.pWayIn->GetPower(), 1);
    EXPECT_TRUE(m.pWayIn->IsWayIn());
}

TEST(CGLTruckBerthControler, EachSubStepRoutesOnlyTheFirstUnroutedPalletOnAWayIn)
{
    // Two free plain berths and two pallets waiting: the pallet behind gets its berth one
    // sub-step later, the next berth in turn from the start position.
    CWayModel m;
    std::vector<std::unique_ptr<CBerth>> berths;
    for (int n : {4, 6})
    {
        berths.emplace_back(MakeBerth(n, 2));
        AddNamedConnectionPair(CControler::List2Name(), m.pControler, berths.back().get());
    }
    m.pControler->SetLoadedStart(1);
    m.model.Start();
    auto* pFirst = m.model.Add(new CCodedPallet("P1", 1, "X"));
    auto* pSecond = m.model.Add(new CCodedPallet("P2", 1, "X"));
    ASSERT_TRUE(m.pWayIn->AddBox(pFirst));
    pFirst->SetLocalX(1.5f);
    ASSERT_TRUE(m.pWayIn->AddBox(pSecond));
    m.model.Step();
    EXPECT_EQ(pFirst->GetBranchCode(), "00001");
    EXPECT_EQ(pSecond->GetExtraFlag(), 0);
    EXPECT_FALSE(berths[1]->IsReserved());
    m.model.Step();
    EXPECT_EQ(pSecond->GetExtraFlag(), 1);
    EXPECT_EQ(pSecond->GetBranchCode(), "0000001");
    EXPECT_EQ(berths[1]->GetAssignedPallet(), pSecond);
}

TEST(CGLTruckBerthControler, APalletParkedInAPlainBerthIsSentOnToAList1Berth)
{
    CConveyerModel model;
    auto* pControler = model.Add(new CControler);
    auto* pPlain = model.Add(MakeBerth(1, 2));
    pPlain->GetBranchLogic().SetFirstInUse(true);
    pPlain->GetBranchLogic().GetRules(1).push_back(new CDepalRule); // an AND of no rows holds
    pPlain->GetBranchLogic().GetRules(1).back()->m_nMode = 0;
    std::unique_ptr<CBerth> pTruck(MakeBerth(2, 2, "T", "", CBerth::MODE_DEPALLETIZE));
    AddNamedConnectionPair(CControler::List2Name(), pControler, pPlain);
    AddNamedConnectionPair(CControler::List1Name(), pControler, pTruck.get());
    model.Start();
    auto* pPallet = model.Add(new CCodedPallet("P", 1, "T"));
    pTruck->m_bReserved = 1; // busy when the pallet came
    pPallet->SetDestination("STAGING");
    ASSERT_TRUE(pPlain->AddBox(pPallet));
    pControler->AddWaitingLoad(pPallet);
    pPlain->SetPower(1);
    // Not parked yet: nothing to release.
    EXPECT_FALSE(pControler->ReleaseToList1());
    for (int i = 0; i < 400 && pPlain->GetParkedPallet() == nullptr; ++i)
        model.Step();
    ASSERT_EQ(pPlain->GetParkedPallet(), pPallet);
    EXPECT_EQ(pPallet->GetExtraFlag(), 0); // parking clears the routed mark
    // Parked, the truck berth still reserved: it stays.
    EXPECT_FALSE(pControler->ReleaseToList1());
    pTruck->m_bReserved = 0;
    EXPECT_TRUE(pControler->ReleaseToList1());
    EXPECT_TRUE(pTruck->IsReserved());
    EXPECT_EQ(pTruck->GetAssignedPallet(), pPallet);
    EXPECT_EQ(pPallet->GetBranchCode(), "001");
    EXPECT_EQ(pPallet->GetDestination(), "");
    EXPECT_TRUE(pPlain->HasExitRequest());
    // Its routed mark now keeps it from being released twice; the plain berth lets it go.
    EXPECT_FALSE(pControler->ReleaseToList1());
    for (int i = 0; i < 400 && pPlain->GetParkedPallet() != nullptr; ++i)
        model.Step();
    EXPECT_EQ(pPlain->GetParkedPallet(), nullptr);
}

TEST(CGLTruckBerthControler, RecordsRoundTripAndOldOnesRead)
{
    CControler controler;
    controler.SetLoadedDestination("OUT_L");
    controler.SetEmptyDestination("OUT_E");
    controler.SetLoadedStart(2);
    controler.SetEmptyStart(4);
    controler.SetLocalX(3.0f);
    {
        CArchive out;
        out.WriteObject(&controler);
        CArchive in(out.GetBuffer());
        std::unique_ptr<CObject> pCopy(in.ReadObject(RUNTIME_CLASS(CControler)));
        LeaveLoadedToTest(in, {pCopy.get()});
        auto* p = dynamic_cast<CControler*>(pCopy.get());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(p->GetLoadedDestination(), "OUT_L");
        EXPECT_EQ(p->GetEmptyDestination(), "OUT_E");
        EXPECT_EQ(p->GetLoadedStart(), 2);
        EXPECT_EQ(p->GetEmptyStart(), 4);
        EXPECT_FLOAT_EQ(p->m_fColor1G, 0.5f);
    }
    // Version 1 has no start positions; a newer version is refused.
    for (int nVersion : {1, 3})
    {
        CFixtureWriter w;
        w.BeginObject("CGLTruckBerthControler", 1);
        CControler plain;
        plain.CGLElement::Serialize(w.m_ar);
        w.Int(nVersion);
        w.Text("L");
        w.Text("E");
        if (nVersion >= 2)
        {
            w.Int(7);
            w.Int(8);
        }
        w.EmptyList();
        CArchive in(w.Bytes());
        if (nVersion > 2)
        {
            EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CControler)), CArchiveException);
            LeaveLoadedToTest(in);
            continue;
        }
        std::unique_ptr<CObject> pCopy(in.ReadObject(RUNTIME_CLASS(CControler)));
        LeaveLoadedToTest(in, {pCopy.get()});
        auto* p = dynamic_cast<CControler*>(pCopy.get());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(p->GetLoadedDestination(), "L");
        EXPECT_EQ(p->GetLoadedStart(), 0);
        EXPECT_EQ(p->GetEmptyStart(), 0);
    }
    // The way conveyor writes its own version after the conveyor's record.
    CGLTruckBerthConveyer way;
    way.SetLength(4.0f);
    CArchive out;
    out.WriteObject(&way);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(RUNTIME_CLASS(CGLTruckBerthConveyer)));
    LeaveLoadedToTest(in, {pCopy.get()});
    ASSERT_NE(dynamic_cast<CGLTruckBerthConveyer*>(pCopy.get()), nullptr);
    EXPECT_FLOAT_EQ(static_cast<CGLConveyer*>(pCopy.get())->m_fLength, 4.0f);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
}

TEST(CGLTruckBerthControler, BerthsPutBackByAnUndoAreTheOnesPalletsGoTo)
{
    // Berth 3 is taken off the first list and berth 5 put on in its place; undoing that puts
    // the controller's links back as they were, with as many links as before: the next pallet
    // goes to berth 3 again.
    CBerthSet set;
    CBerth* pThree = set.Add(MakeBerth(3, 0, "T"), CControler::List1Name());
    std::unique_ptr<CElementUndoState> pBefore(set.controler.CreateUndoState());
    set.controler.SaveUndoState(*pBefore);
    RemoveNamedConnectionPair(CControler::List1Name(), &set.controler, pThree);
    CBerth* pFive = set.Add(MakeBerth(5, 0, "T"), CControler::List1Name());
    set.controler.RestoreUndoState(*pBefore);
    CCodedPallet pallet("P", 2, "T", "");
    ASSERT_TRUE(set.controler.AssignToList1Berth(&pallet));
    EXPECT_EQ(pThree->GetAssignedPallet(), &pallet);
    EXPECT_FALSE(pFive->IsReserved());
}

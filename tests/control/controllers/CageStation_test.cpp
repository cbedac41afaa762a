#include "../../support/LoadedObjects.h"
#include "control/CageSections.h"
#include "control/controllers/GLCageStation.h"
#include "control/controllers/GLShootShiwake.h"
#include "customer/TobrelPallet.h"
#include "customer/TobrelWorkers.h"
#include "devices/loads/TobrelBox.h"
#include "elements/ElementProperty.h"
#include "elements/SharedFunctions.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A load of a given length that keeps what is stacked on it.
class CItem : public CGLElement
{
public:
    explicit CItem(const std::string& strName, float fLength = 0.4f)
    {
        m_strName = strName;
        m_fLength = fLength;
    }
    int AddBox(CGLElement* pLoad) override
    {
        m_WorkList.push_back(pLoad);
        pLoad->SetParentLink(this);
        return 1;
    }
};

// The element after a station or a section: a fixed room, takes loads when it accepts.
class CReceiver : public CGLElement
{
public:
    float GetFreeRoom(CGLElement*, CGLElement*) override { return m_fRoom; }
    int AddBox(CGLElement* pLoad) override
    {
        if (!m_bAccept)
            return 0;
        m_Arrived.push_back(pLoad);
        return 1;
    }
    float m_fRoom = 100.0f;
    bool m_bAccept = true;
    std::vector<CGLElement*> m_Arrived;
};

// A sorting station that counts the finished cages reported to it.
class CCountingShiwake : public CGLShootShiwake
{
public:
    int CageFinished() override { return ++m_nFinished; }
    int m_nFinished = 0;
};

struct CStation
{
    CStation()
    {
        station.m_strName = "ST";
        station.m_pDocument = &doc;
        station.GetCreatedNames(names);
        shiwake.m_strName = "SHIWAKE";
        shiwake.m_pDocument = &doc;
    }
    CGLElement* AddCage(float fLength = 1.0f)
    {
        cages.push_back(std::make_unique<CItem>("CAGE" + std::to_string(cages.size()), fLength));
        cages.back()->SetDestination("DEST");
        EXPECT_EQ(station.AddBox(cages.back().get()), 1);
        return cages.back().get();
    }
    int Offer(int n)
    {
        int nTaken = 0;
        for (int i = 0; i < n; ++i)
        {
            items.push_back(std::make_unique<CItem>("I" + std::to_string(items.size())));
            nTaken += station.GetInputSection()->AddBox(items.back().get());
        }
        return nTaken;
    }
    void Send(const std::string& strCommand, std::vector<std::pair<const char*, int>> params)
    {
        auto* p = new CMessage;
        p->SetCommand(strCommand);
        for (const auto& [pszName, n] : params)
            p->SetIntParam(pszName, n);
        station.ReceiveTransportInstruction(p);
    }
    int Step() { return station.TransferStep(0.1f, 0, nullptr); }

    CTestDocServices doc;
    std::vector<std::unique_ptr<CItem>> cages, items;
    CReceiver next;
    CCountingShiwake shiwake;
    std::vector<std::string> names;
    CGLCageStation station;
    ~CStation()
    {
        // The sections go with the station.
        delete station.GetInputSection();
        delete station.GetOutputSection();
    }
};
} // namespace

TEST(CGLCageSections, StationMakesBothSectionsNamedAsInputsAtItsEnds)
{
    CStation s;
    ASSERT_EQ(s.names.size(), 2u);
    EXPECT_EQ(s.names[0], "CAGE_INPUT_00001");
    EXPECT_EQ(s.names[1], "CAGE_INPUT_00002");
    CGLCageInput* pIn = s.station.GetInputSection();
    CGLCageOutput* pOut = s.station.GetOutputSection();
    ASSERT_NE(pIn, nullptr);
    ASSERT_NE(pOut, nullptr);
    EXPECT_FLOAT_EQ(pIn->GetPositionX(), -0.48f);
    EXPECT_FLOAT_EQ(pOut->GetPositionX(), 0.48f);
    EXPECT_FLOAT_EQ(pIn->GetLength(), 0.24f);
    EXPECT_FLOAT_EQ(pOut->GetWidth(), 1.2f);
    EXPECT_EQ(pIn->GetParentDevice(), &s.station);
    EXPECT_FLOAT_EQ(pIn->m_fColor1G, 0.1f); // the station's second colour
    EXPECT_FLOAT_EQ(pOut->m_fColor1R, 0.1f);
    // The action time is the width a section has when it is made (an element's 1.0), not the
    // station's width it takes afterwards: the input answers it to the second room query.
    CItem item("X");
    EXPECT_FLOAT_EQ(pIn->GetFreeRoomThrough(nullptr, &item), 1.0f);
}

// The station's own properties follow the element's, without Form: Arrow, DePalletCount,
// DoPalletize, NyukoFunction. A new station's action time is 1.2 (the second room query answers
// it); its sections are found by their exact names.
TEST(CGLCageStation, ListsItsArrowWithoutFormHasItsActionTimeAndFindsItsSectionsByName)
{
    CStation s;
    EXPECT_FLOAT_EQ(s.station.GetFreeRoomThrough(nullptr, nullptr), 1.2f);
    CItem shortCage("SHORT", 1.0f), longCage("LONG", 1.3f);
    EXPECT_TRUE(CanTakeLoad(&s.station, nullptr, &shortCage));
    EXPECT_FALSE(CanTakeLoad(&s.station, nullptr, &longCage));
    std::vector<std::string> names;
    for (const auto& p : GetClassProperties(&s.station))
        names.push_back(p->GetName());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Form"), names.end());
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
              (std::vector<std::string>{"Arrow", "DePalletCount", "DoPalletize", "NyukoFunction"}));
    CMessageParam param;
    param.SetString("TRUE");
    ASSERT_TRUE(SetClassPropertyValue(&s.station, "Arrow", param));
    EXPECT_EQ(s.station.GetShowMark1(), 1);

    CGLElement& asElement = s.station;
    EXPECT_EQ(asElement.GetControlConnectText("CAGE_INPUT_00001"), s.station.GetInputSection());
    EXPECT_EQ(asElement.GetControlConnectText("CAGE_INPUT_00002"), s.station.GetOutputSection());
    for (const char* psz : {"cage_input_00001", "CAGE_INPUT_0000", "ST", ""})
        EXPECT_EQ(asElement.GetControlConnectText(psz), nullptr) << psz;
}

TEST(CGLCageSections, InputTracesOnlyWhatItsOwnerTakes)
{
    CStation s;
    EXPECT_EQ(s.Offer(1), 0); // no cage: the owner offers no room
    EXPECT_TRUE(s.doc.m_Trace.empty());
    s.AddCage();
    s.doc.m_Trace.clear();
    EXPECT_EQ(s.Offer(1), 1);
    ASSERT_EQ(s.doc.m_Trace.size(), 1u);
    EXPECT_EQ(s.doc.m_Trace[0].m_strText, s.items.back()->GetName() + " arrived at here.");
    EXPECT_EQ(s.doc.m_Trace[0].m_pElement, s.station.GetInputSection());

    // Without a trace writer the same arrival is taken and builds no text.
    CStation quiet;
    quiet.doc.m_bTraceListening = false;
    quiet.AddCage();
    quiet.doc.m_Trace.clear();
    EXPECT_EQ(quiet.Offer(1), 1);
    EXPECT_TRUE(quiet.doc.m_Trace.empty());

    CGLCageInput alone;
    CItem item("X");
    EXPECT_FLOAT_EQ(alone.GetFreeRoom(nullptr, &item), 0.0f);
    EXPECT_EQ(alone.AddBox(&item), 0);
}

// A load the owner refuses although it reported room is refused by the input too, untraced.
TEST(CGLCageSections, AnInputLoadTheOwnerRefusesAfterRoomIsNotTraced)
{
    CStation s;
    s.station.SetStatus(1);
    s.station.SetSortingStation(&s.shiwake);
    CTobrelPallet cage;
    cage.m_strName = "CAGE";
    cage.m_pDocument = &s.doc;
    ASSERT_EQ(s.station.AddBox(&cage), 1);
    CItem plain("PLAIN"); // a customer cage takes only customer boxes
    ASSERT_GT(s.station.GetInputSection()->GetFreeRoom(nullptr, &plain), 0.0f);
    s.doc.m_Trace.clear();
    EXPECT_EQ(s.station.GetInputSection()->AddBox(&plain), 0);
    EXPECT_TRUE(s.doc.m_Trace.empty());
}

// The input's entry point is its station's origin moved by three times the section's own X along
// the world X axis, whichever way the station is turned; a set offset replaces it.
TEST(CGLCageSections, TheInputEntryIsTheStationOriginMovedByItsOffsetUnturned)
{
    CStation s;
    s.station.SetPosition(10.0f, 0.0f, 5.0f);
    s.station.m_fRotationZ = 90.0f;
    CGLCageInput* pIn = s.station.GetInputSection();
    ASSERT_NE(pIn, nullptr);
    float x = 0, z = 0, y = 0;
    pIn->GetBoxMin(&x, &z, &y);
    EXPECT_NEAR(x, 10.0f + 3.0f * -0.48f, 1e-5f);
    EXPECT_NEAR(z, 0.0f, 1e-5f);
    EXPECT_NEAR(y, 5.0f, 1e-5f);
    pIn->SetPointOffset(-0.5f, 0.25f, 1.0f);
    pIn->GetBoxMin(&x, &z, &y);
    EXPECT_NEAR(x, 9.5f, 1e-5f);
    EXPECT_NEAR(z, 0.25f, 1e-5f);
    EXPECT_NEAR(y, 6.0f, 1e-5f);
}

TEST(CGLCageSections, OutputHandsOnOnlyWithMoreThanHalfTheItemsRoom)
{
    struct SCase
    {
        bool bNext;
        float fRoom;
        bool bAccept;
        int nAnswer;
    };
    const SCase cases[] = {
        {false, 100.0f, true, 0}, // no next element
        {true, 0.2f, true, 0},    // room exactly half the item
        {true, 0.21f, true, 1},
        {true, 5.0f, false, 0}, // the next element's refusal is passed on
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.fRoom);
        CGLCageOutput out;
        CReceiver next;
        next.m_fRoom = c.fRoom;
        next.m_bAccept = c.bAccept;
        if (c.bNext)
            out.m_pNextDevice = &next;
        CItem item("X", 0.4f);
        EXPECT_EQ(out.AddBox(&item), c.nAnswer);
        EXPECT_FLOAT_EQ(out.GetFreeRoom(nullptr, &item), c.bNext ? c.fRoom : 0.0f);
    }
}

TEST(CGLCageSections, MoveTurnsWithTheOwnerUnlessPlacedOnItsOwn)
{
    CGLElement owner;
    owner.m_fRotationZ = 90.0f;
    for (int bLocal : {0, 1})
    {
        CGLCageInput in(0.0f, 0.0f, 0.0f, "IN", 1, nullptr, &owner);
        in.SetPlacedDevice(bLocal);
        in.MoveBy(1.0f, 0.0f, 0.0f);
        EXPECT_NEAR(in.GetLocalX(), bLocal ? 1.0f : 0.0f, 1e-6);
        EXPECT_NEAR(in.m_fPositionY, bLocal ? 0.0f : 1.0f, 1e-6);
        in.SetParentLink(nullptr);
    }
    // The output section's world place turns with its owner as well.
    owner.SetPosition(5.0f, 0.0f, 2.0f);
    CGLCageOutput out(1.0f, 0.0f, 0.0f, "OUT", 2, nullptr, &owner);
    EXPECT_NEAR(out.GetPlacedPositionX(), 5.0f, 1e-5);
    EXPECT_NEAR(out.GetPlacedPositionY(), 1.0f, 1e-5);
    // A world-position offset kept in the section's record adds to its own place and turns too.
    out.SetOriginX(0.5f);
    out.SetOriginZ(0.25f);
    out.SetOriginY(2.0f);
    EXPECT_NEAR(out.GetPlacedPositionX(), 7.0f, 1e-5);
    EXPECT_NEAR(out.GetPlacedPositionZ(), 0.25f, 1e-5);
    EXPECT_NEAR(out.GetPlacedPositionY(), 0.5f, 1e-5);
    out.SetParentLink(nullptr);
}

TEST(CGLCageSections, CopiesAreNumberedAndShowNoSizeFormPowerOrSecondColours)
{
    CTestDocServices doc; // the copies are numbered by the model
    doc.m_nLastNumber = 6;
    CGLCageInput in;
    in.m_pDocument = &doc;
    std::unique_ptr<CGLElement> pCopy(in.Create());
    EXPECT_EQ(pCopy->GetName(), "INPUT_SECTION_00007");
    EXPECT_EQ(pCopy->m_nId, 7);
    CGLCageOutput out;
    out.m_pDocument = &doc;
    std::unique_ptr<CGLElement> pOut(out.Create());
    EXPECT_EQ(pOut->GetName(), "OUTPUT_SECTION_00008");
    for (CGLElement* p : {static_cast<CGLElement*>(&in), static_cast<CGLElement*>(&out)})
    {
        CPropertyList list;
        p->AddClassProperties(list);
        std::vector<std::string> names;
        for (const auto* pProperty : list)
            names.push_back(pProperty->GetName());
        for (const char* psz : {"Length", "Width", "Height", "Form", "Power", "Color2R", "Color3B"})
            EXPECT_EQ(std::count(names.begin(), names.end(), psz), 0) << psz;
        EXPECT_GT(std::count(names.begin(), names.end(), "Color1R"), 0);
        DeletePropertyList(list);
    }
}

TEST(CGLCageSections, RecordsReadWhateverTheirVersionWord)
{
    // The version word after the element record is read and ignored: a section stored as 1, 2 or
    // 7 reads back with its own settings and leaves no byte unread.
    CTestDocServices doc;
    CGLCageInput in(-0.5f, 0.0f, 0.0f, "IN", 3, &doc, nullptr);
    CGLCageOutput out(0.5f, 0.0f, 0.0f, "OUT", 4, &doc, nullptr);
    for (CGLElement* p : {static_cast<CGLElement*>(&in), static_cast<CGLElement*>(&out)})
    {
        p->SetLength(0.3f);
        CArchive ar;
        p->Serialize(ar);
        std::vector<std::uint8_t> bytes = ar.GetBuffer();
        ASSERT_GE(bytes.size(), 4u);
        for (const std::uint8_t nVersion : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{7}})
        {
            SCOPED_TRACE(p->GetName() + " " + std::to_string(nVersion));
            bytes[bytes.size() - 4] = nVersion; // the last word is the version
            CArchive read(bytes);
            std::unique_ptr<CGLElement> pRead(p->GetName() == "IN"
                                                  ? static_cast<CGLElement*>(new CGLCageInput)
                                                  : static_cast<CGLElement*>(new CGLCageOutput));
            pRead->Serialize(read);
            EXPECT_EQ(read.GetBytesLeft(), 0u);
            EXPECT_EQ(pRead->GetName(), p->GetName());
            EXPECT_FLOAT_EQ(pRead->GetLength(), 0.3f);
        }
    }
}

// A cage arriving is traced by the station, stands on it, takes the kind of the last
// "SET_COUNT" as its Form in status 0 only, carries the input section's name as its Destination
// and clears the busy mark; a second cage is refused and stays where it was.
TEST(CGLCageStation, ACageArrivesOnTheStationAndASecondIsRefused)
{
    for (int nStatus : {0, 1})
    {
        SCOPED_TRACE(nStatus);
        CStation s;
        s.station.SetStatus(nStatus);
        s.Send("SET_COUNT", {{"COUNT", 3}, {"KUBUN", 4}});
        s.Step();
        s.station.SetBusyMark();
        CItem cage("CAGE"), second("SECOND");
        cage.SetPosition(2.0f, 0.5f, 1.0f);
        cage.SetForm(7);
        cage.SetDestination("DEST");
        s.doc.m_Trace.clear();
        ASSERT_EQ(s.station.AddBox(&cage), 1);
        ASSERT_EQ(s.doc.m_Trace.size(), 1u);
        EXPECT_EQ(s.doc.m_Trace[0].m_strText, "CAGE arrived at here.");
        EXPECT_EQ(s.doc.m_Trace[0].m_nSeverity, 0);
        EXPECT_EQ(s.doc.m_Trace[0].m_nKind, 1);
        EXPECT_EQ(s.doc.m_Trace[0].m_pElement, &s.station);
        EXPECT_EQ(s.station.GetCage(), &cage);
        EXPECT_EQ(cage.GetParentDevice(), &s.station);
        EXPECT_FLOAT_EQ(cage.GetPositionX(), 0.0f);
        EXPECT_EQ(cage.GetForm(), nStatus == 0 ? 4 : 7);
        EXPECT_EQ(cage.GetDestination(), s.station.GetInputSection()->GetName());
        EXPECT_EQ(s.station.GetBusyMark(), 0);
        EXPECT_EQ(s.station.AddBox(&second), 0);
        EXPECT_EQ(second.GetParentDevice(), nullptr);
        EXPECT_EQ(s.station.GetCage(), &cage);
        s.station.OnElementDeleted(&cage);
    }
}

TEST(CGLCageStation, SecondSetCountWaitsForTheCageToLeave)
{
    CStation s;
    s.station.m_pNextDevice = &s.next;
    s.Send("SET_COUNT", {{"COUNT", 2}, {"KUBUN", 3}});
    s.Send("SET_COUNT", {{"COUNT", 4}, {"KUBUN", 1}});
    CGLElement* pCage = s.AddCage();
    s.Step();
    EXPECT_EQ(s.station.GetDePalletCount(), 2);
    EXPECT_EQ(pCage->GetForm(), 3);
    EXPECT_EQ(s.station.GetQueuedCount(), 1u);
    EXPECT_EQ(s.Offer(3), 2); // full at two
    s.Step();
    EXPECT_EQ(s.station.GetCage(), nullptr);
    EXPECT_EQ(pCage->GetDestination(), "DEST"); // the Destination it came with
    s.Step();
    EXPECT_EQ(s.station.GetDePalletCount(), 4);
    EXPECT_EQ(s.station.GetKind(), 1);
}

TEST(CGLCageStation, FinishBatchWithoutPiecesReportsTheCageFinishedAtOnce)
{
    CStation s;
    s.station.SetStatus(1);
    s.station.SetSortingStation(&s.shiwake);
    s.AddCage();
    s.Offer(2);
    s.Send("FINISH_BATCH", {{"COUNT", 0}});
    EXPECT_EQ(s.Step(), 0);
    EXPECT_EQ(s.shiwake.m_nFinished, 1);
    EXPECT_EQ(s.station.GetCount(), 0);
    EXPECT_EQ(s.station.GetShipped(), 0);
}

TEST(CGLCageStation, PhaseOneFinishCountsTheCageFullAndAsksForAManLoadOnce)
{
    CStation s;
    s.station.SetStatus(1);
    s.station.SetSortingStation(&s.shiwake);
    s.AddCage();
    s.Offer(1);
    s.Send("FINISH_BATCH", {{"COUNT", 3}, {"PHASE", 1}});
    EXPECT_EQ(s.Step(), 0);
    EXPECT_EQ(s.station.GetCount(), s.station.GetDePalletCount());
    EXPECT_EQ(s.shiwake.GetQueuedCount(), 1u);
    EXPECT_EQ(s.station.GetInputBlock(), 1);
    EXPECT_FLOAT_EQ(s.station.GetInputSection()->GetFreeRoom(nullptr, nullptr), 0.0f);
    s.Step();
    s.Step();
    EXPECT_EQ(s.shiwake.GetQueuedCount(), 1u); // no repeat while the cage waits
    EXPECT_EQ(s.doc.m_Trace.back().m_strText, " Send Reqest Load Message to SHIWAKE.");
}

TEST(CGLCageStation, CustomerCageReachingTheBatchAsksOnceAndReportsWhenItLeaves)
{
    CStation s;
    s.station.SetStatus(1);
    s.station.SetSortingStation(&s.shiwake);
    CTobrelPallet cage;
    cage.m_strName = "CAGE";
    cage.m_pDocument = &s.doc;
    ASSERT_EQ(s.station.AddBox(&cage), 1);
    CItem plain("PLAIN");
    EXPECT_EQ(s.station.GetInputSection()->AddBox(&plain), 0); // not a customer item
    std::vector<std::unique_ptr<CTobrelBox>> boxes;
    for (int i = 0; i < 2; ++i)
    {
        boxes.push_back(std::make_unique<CTobrelBox>());
        CTobrelBox& box = *boxes.back();
        box.InitializeElement();
        box.m_strName = "BOX" + std::to_string(i);
        box.m_pDocument = &s.doc;
        box.SetSize(0.3f, 0.3f, 0.2f);
        box.SetProductCode("P" + std::to_string(i));
        box.SetQuantity(4);
        box.SetDestination("D" + std::to_string(i));
        EXPECT_EQ(s.station.GetInputSection()->AddBox(&box), 1);
    }
    // Each box became a record on the cage and leaves the model; the cage took its texts.
    ASSERT_EQ(cage.GetItemCount(), 2);
    EXPECT_EQ(dynamic_cast<const CTobrelDummyBox&>(*cage.GetItems()[1]).GetProductCode(), "P1");
    EXPECT_EQ(cage.GetTotalQuantity(), 8);
    EXPECT_EQ(cage.GetProductCode(), "P1");
    EXPECT_EQ(cage.GetDestination(), "D1");
    EXPECT_EQ(s.doc.m_RemovedLater.size(), 2u);
    EXPECT_EQ(s.station.GetPieceCount(), 2);
    s.Send("FINISH_BATCH", {{"COUNT", 2}, {"COUNT_RESULT", 2}, {"PHASE", 0}});
    EXPECT_EQ(s.Step(), 0);
    s.Step();
    s.Step();
    EXPECT_EQ(s.shiwake.GetQueuedCount(), 1u);
    EXPECT_EQ(s.station.GetCount(), s.station.GetDePalletCount());
    // With a next element the full cage leaves and the batch is done.
    s.station.m_pNextDevice = &s.next;
    s.Step();
    s.Step();
    EXPECT_EQ(s.station.GetCage(), nullptr);
    EXPECT_EQ(s.shiwake.m_nFinished, 1);
    EXPECT_EQ(s.station.GetBatchCount(), 0);
    EXPECT_EQ(s.station.GetShipped(), 0);
}

TEST(CGLCageStation, FullCustomerCageRefusesBeforeTheBoxIsTaken)
{
    CStation s;
    CTobrelPallet cage;
    cage.m_pDocument = &s.doc;
    cage.SetLimit(1);
    cage.Stacking().m_fRowRemaining = cage.Stacking().m_fWidthRemaining = 0.0f; // rows used up
    ASSERT_EQ(s.station.AddBox(&cage), 1);
    CTobrelBox tall;
    tall.m_pDocument = &s.doc;
    tall.SetSize(0.3f, 0.3f, 2.0f); // higher than the cage
    EXPECT_EQ(s.station.GetInputSection()->AddBox(&tall), 0);
    EXPECT_EQ(cage.GetItemCount(), 0);
    EXPECT_TRUE(s.doc.m_RemovedLater.empty()); // the box stays in the model
}

TEST(CGLCageStation, EmptyingACustomerCageMakesBoxesOfItsRecords)
{
    CStation s;
    s.station.SetDoPalletize(0);
    s.station.SetDePalletCount(2);
    CReceiver after;
    s.station.GetOutputSection()->m_pNextDevice = &after;
    CTobrelPallet cage;
    cage.m_pDocument = &s.doc;
    for (int i = 0; i < 2; ++i)
    {
        auto* pRecord = new CTobrelDummyBox(0, 0, 0, "BOX2_", 0.3f, 0.2f, 0.3f, 1, 1, 1);
        pRecord->SetProductCode("C" + std::to_string(i));
        pRecord->SetQuantity(3);
        ASSERT_EQ(cage.AddItem(pRecord), 1);
    }
    ASSERT_EQ(s.station.AddBox(&cage), 1);
    after.m_bAccept = false; // refused: the record goes back, the count unchanged
    s.Step();
    EXPECT_EQ(cage.GetItemCount(), 2);
    EXPECT_EQ(s.station.GetCount(), 0);
    after.m_bAccept = true;
    s.Step();
    s.Step();
    ASSERT_EQ(after.m_Arrived.size(), 2u);
    const auto* pFirst = dynamic_cast<CTobrelBox*>(after.m_Arrived[0]);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetProductCode(), "C1"); // the top record first
    EXPECT_EQ(pFirst->GetQuantity(), 3);
    EXPECT_EQ(cage.GetItemCount(), 0);
    EXPECT_EQ(s.station.GetCount(), 2);
    for (CGLElement* p : s.doc.m_Elements) // the boxes made, the refused one among them
        if (dynamic_cast<CTobrelBox*>(p) != nullptr)
            delete p;
}

TEST(CGLCageStation, FullCageStaysAtHalfItsLengthOfRoomAndHoldMarkKeepsEverything)
{
    CStation s;
    s.station.m_pNextDevice = &s.next;
    s.station.SetDePalletCount(1);
    s.next.m_fRoom = 0.5f; // exactly half the cage
    s.AddCage(1.0f);
    s.station.SetHoldMark(1);
    EXPECT_EQ(s.Offer(1), 1); // still takes items while held
    s.next.m_fRoom = 0.6f;
    s.Step();
    EXPECT_NE(s.station.GetCage(), nullptr);
    s.station.SetHoldMark(0);
    s.next.m_fRoom = 0.5f;
    s.Step();
    EXPECT_NE(s.station.GetCage(), nullptr);
    s.next.m_fRoom = 0.51f;
    s.Step();
    EXPECT_EQ(s.station.GetCage(), nullptr);
    EXPECT_EQ(s.next.m_Arrived.size(), 1u);
}

TEST(CGLCageStation, EmptyingHandsOutOneItemAStepThenTheCage)
{
    CStation s;
    s.station.SetDoPalletize(0);
    s.station.m_pNextDevice = &s.next;
    CReceiver after;
    s.station.GetOutputSection()->m_pNextDevice = &after;
    CGLElement* pCage = s.AddCage(1.0f);
    std::vector<std::unique_ptr<CItem>> items;
    for (int i = 0; i < 5; ++i)
    {
        items.push_back(std::make_unique<CItem>("I" + std::to_string(i)));
        pCage->AddBox(items.back().get());
    }
    after.m_bAccept = false; // refused: the item stays in the cage, the count unchanged
    s.Step();
    EXPECT_EQ(pCage->GetWorkList().size(), 5u);
    EXPECT_EQ(s.station.GetCount(), 0);
    after.m_bAccept = true;
    for (int i = 1; i <= 4; ++i)
    {
        s.Step();
        EXPECT_EQ(after.m_Arrived.size(), static_cast<std::size_t>(i));
        EXPECT_NE(s.station.GetCage(), nullptr);
    }
    s.Step(); // the fifth item, then the empty cage
    EXPECT_EQ(after.m_Arrived.size(), 5u);
    EXPECT_EQ(after.m_Arrived.front(), items.back().get()); // last in, first out
    EXPECT_EQ(s.station.GetCage(), nullptr);
    EXPECT_EQ(s.next.m_Arrived.size(), 1u);
}

// Each status reads only its own messages: status 0 takes one message a step and applies only
// "SET_COUNT", status 1 takes one, applies only "FINISH_BATCH" and ends the step with 0, and
// status 2 leaves the queue alone.
TEST(CGLCageStation, EachStatusReadsOnlyItsOwnMessages)
{
    struct
    {
        int nStatus;
        const char* pszCommand;
        int nAnswer;
        int nDePalletCount;
        std::size_t nQueued;
        int nFinished;
    } const aCases[] = {
        {0, "SET_COUNT", 1, 2, 0, 0},    {0, "FINISH_BATCH", 1, 5, 0, 0},
        {1, "SET_COUNT", 0, 5, 0, 0},    {1, "OTHER", 0, 5, 0, 0},
        {1, "FINISH_BATCH", 0, 5, 0, 1}, {2, "SET_COUNT", 1, 5, 1, 0},
        {2, "FINISH_BATCH", 1, 5, 1, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.nStatus) + " " + c.pszCommand);
        CStation s;
        s.station.SetStatus(c.nStatus);
        s.station.SetSortingStation(&s.shiwake);
        CGLElement* pCage = s.AddCage();
        s.Send(c.pszCommand,
               {{"COUNT", std::string(c.pszCommand) == "SET_COUNT" ? 2 : 0}, {"KUBUN", 3}});
        EXPECT_EQ(s.Step(), c.nAnswer);
        EXPECT_EQ(s.station.GetDePalletCount(), c.nDePalletCount);
        EXPECT_EQ(pCage->GetForm(), c.nDePalletCount == 2 ? 3 : 0);
        EXPECT_EQ(s.station.GetQueuedCount(), c.nQueued);
        EXPECT_EQ(s.shiwake.m_nFinished, c.nFinished);
    }
}

// "FINISH_BATCH" in status 1 with two items in the cage: a phase above 1 reports the cage
// finished at once and keeps the batch count; phase 1 counts the cage full and asks for a man
// load; "FORCE" takes a customer cage's item count as the batch count and counts the request as
// sent, and leaves the batch count of any other cage at COUNT.
TEST(CGLCageStation, FinishBatchByPhaseAndForce)
{
    struct
    {
        bool bCustomer;
        int nCount, nPhase, nForce;
        int nBatchCount, nRequests, nFinished, nStationCount, bLoadRequested, bFinishPending;
    } const aCases[] = {
        {true, 4, 2, 0, 4, 0, 1, 0, 0, 0},  {false, 4, 3, 1, 4, 0, 1, 0, 0, 0},
        {true, 4, 1, 0, 4, 1, 0, 5, 1, 0},  {true, 4, 1, 1, 2, 0, 0, 2, 1, 1},
        {true, 0, 1, 1, 2, 0, 0, 2, 1, 1},  {false, 4, 1, 1, 4, 1, 0, 5, 1, 0},
        {false, 0, 1, 1, 0, 0, 1, 0, 0, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.bCustomer) + " " + std::to_string(c.nCount) + " " +
                     std::to_string(c.nPhase) + " " + std::to_string(c.nForce));
        CStation s;
        s.station.SetStatus(1);
        s.station.SetSortingStation(&s.shiwake);
        CTobrelPallet pallet;
        pallet.m_strName = "PALLET";
        pallet.m_pDocument = &s.doc;
        std::vector<std::unique_ptr<CTobrelBox>> boxes;
        if (c.bCustomer)
        {
            ASSERT_EQ(s.station.AddBox(&pallet), 1);
            for (int i = 0; i < 2; ++i)
            {
                boxes.push_back(std::make_unique<CTobrelBox>());
                boxes.back()->InitializeElement();
                boxes.back()->m_pDocument = &s.doc;
                boxes.back()->SetSize(0.3f, 0.3f, 0.2f);
                EXPECT_EQ(s.station.GetInputSection()->AddBox(boxes.back().get()), 1);
            }
        }
        else
        {
            s.AddCage();
            EXPECT_EQ(s.Offer(2), 2);
        }
        s.Send("FINISH_BATCH", {{"COUNT", c.nCount}, {"PHASE", c.nPhase}, {"FORCE", c.nForce}});
        EXPECT_EQ(s.Step(), 0);
        EXPECT_EQ(s.station.GetBatchCount(), c.nBatchCount);
        EXPECT_EQ(s.shiwake.GetQueuedCount(), static_cast<std::size_t>(c.nRequests));
        EXPECT_EQ(s.shiwake.m_nFinished, c.nFinished);
        EXPECT_EQ(s.station.GetCount(), c.nStationCount);
        EXPECT_EQ(s.station.IsLoadRequested(), c.bLoadRequested);
        EXPECT_EQ(s.station.IsFinishPending(), c.bFinishPending);
        EXPECT_EQ(s.station.GetInputBlock(), c.nRequests);
        if (c.bCustomer)
            s.station.OnElementDeleted(&pallet);
    }
}

// The hold mark stops emptying: no item is taken out and the cage stays until it is lifted.
TEST(CGLCageStation, HoldMarkKeepsTheItemsInACageBeingEmptied)
{
    CStation s;
    s.station.SetDoPalletize(0);
    s.station.SetDePalletCount(1);
    s.station.m_pNextDevice = &s.next;
    CReceiver after;
    s.station.GetOutputSection()->m_pNextDevice = &after;
    CGLElement* pCage = s.AddCage(1.0f);
    CItem item("ITEM");
    pCage->AddBox(&item);
    s.station.SetHoldMark(1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.Step(), 1);
    EXPECT_EQ(pCage->GetWorkList().size(), 1u);
    EXPECT_TRUE(after.m_Arrived.empty());
    EXPECT_EQ(s.station.GetCage(), pCage);
    s.station.SetHoldMark(0);
    s.Step();
    EXPECT_EQ(after.m_Arrived, std::vector<CGLElement*>{&item});
    EXPECT_EQ(s.station.GetCage(), nullptr);
    EXPECT_EQ(s.next.m_Arrived, std::vector<CGLElement*>{pCage});
}

TEST(CGLCageStation, RecordsOfEveryVersionAndNoCopies)
{
    CStation s;
    s.station.SetDePalletCount(7);
    s.station.SetStatus(2);
    s.station.SetDoPalletize(0);
    s.station.SetBusyMark();
    CArchive out;
    s.station.Serialize(out);
    CGLCageStation copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    LeaveLoadedToTest(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetDePalletCount(), 7);
    EXPECT_EQ(copy.GetStatus(), 2);
    EXPECT_EQ(copy.GetDoPalletize(), 0);
    EXPECT_EQ(copy.GetBusyMark(), 1);
    ASSERT_NE(copy.GetInputSection(), nullptr);
    EXPECT_EQ(copy.GetInputSection()->GetName(), "CAGE_INPUT_00001");

    // Version 5 is the record of a station holding a cage (the model-file tests show it); 6 is
    // newer than this program.
    for (int nVersion : {1, 2, 3, 4, 6})
    {
        SCOPED_TRACE(nVersion);
        CArchive ar;
        CGLElement plain;
        plain.Serialize(ar);
        ar << static_cast<std::int32_t>(nVersion);
        ar << static_cast<CObject*>(nullptr) << static_cast<CObject*>(nullptr);
        ar << static_cast<std::int32_t>(9) << static_cast<std::int32_t>(3);
        for (int i = 2; i <= nVersion && i <= 4; ++i)
            ar << static_cast<std::int32_t>(i == 3 ? 0 : 1);
        CGLCageStation old;
        CArchive read(ar.GetBuffer());
        if (nVersion == 6)
        {
            EXPECT_THROW(old.Serialize(read), CArchiveException);
            LeaveLoadedToTest(read);
            continue;
        }
        old.Serialize(read);
        LeaveLoadedToTest(read);
        EXPECT_EQ(read.GetBytesLeft(), 0u);
        EXPECT_EQ(old.GetDePalletCount(), 9);
        EXPECT_EQ(old.GetCount(), 3);
        EXPECT_EQ(old.GetStatus(), nVersion >= 2 ? 1 : 0);
        EXPECT_EQ(old.GetDoPalletize(), nVersion >= 3 ? 0 : 1);
        EXPECT_EQ(old.GetBusyMark(), nVersion >= 4 ? 1 : 0);
    }
    CScopedMessageRecorder recorder;
    EXPECT_EQ(s.station.Create(), nullptr);
    EXPECT_TRUE(recorder.Contains("Create() not implemented!"));
}

TEST(CGLCageStation, BatchSpreadOverTwoCustomerCagesIsReportedWhenItsLastPiecesLeave)
{
    CStation s;
    s.station.SetStatus(1);
    s.station.SetSortingStation(&s.shiwake);
    s.station.SetDePalletCount(3);
    s.station.m_pNextDevice = &s.next;
    s.next.m_fRoom = 0.0f; // the first cage has to wait for room
    std::vector<std::unique_ptr<CTobrelPallet>> cages;
    std::vector<std::unique_ptr<CTobrelBox>> boxes;
    auto arrive = [&]()
    {
        cages.push_back(std::make_unique<CTobrelPallet>());
        cages.back()->m_strName = "CAGE" + std::to_string(cages.size());
        cages.back()->m_pDocument = &s.doc;
        EXPECT_EQ(s.station.AddBox(cages.back().get()), 1);
    };
    auto fill = [&](int n)
    {
        for (int i = 0; i < n; ++i)
        {
            boxes.push_back(std::make_unique<CTobrelBox>());
            CTobrelBox& box = *boxes.back();
            box.InitializeElement();
            box.m_pDocument = &s.doc;
            box.SetSize(0.3f, 0.3f, 0.2f);
            box.SetProductCode("P");
            box.SetQuantity(1);
            EXPECT_EQ(s.station.GetInputSection()->AddBox(&box), 1);
        }
    };
    arrive();
    fill(3);
    s.Step();
    ASSERT_NE(s.station.GetCage(), nullptr);
    // Five pieces in the batch, all of them counted: the full cage goes on as soon as there is
    // room, without a report, and its pieces count as shipped.
    s.Send("FINISH_BATCH", {{"COUNT", 5}, {"COUNT_RESULT", 5}, {"PHASE", 0}});
    EXPECT_EQ(s.Step(), 0);
    s.next.m_fRoom = 100.0f;
    s.Step();
    EXPECT_EQ(s.station.GetCage(), nullptr);
    EXPECT_EQ(s.station.GetShipped(), 3);
    EXPECT_EQ(s.shiwake.m_nFinished, 0);
    EXPECT_EQ(s.shiwake.GetQueuedCount(), 0u);
    // The next cage holds the batch's last two pieces: it asks for its man load, counts as full,
    // leaves, and the batch is reported finished.
    arrive();
    fill(2);
    EXPECT_EQ(s.station.GetPieceCount(), 5);
    s.Step();
    EXPECT_EQ(s.shiwake.GetQueuedCount(), 1u);
    EXPECT_EQ(s.station.GetCage(), nullptr);
    EXPECT_EQ(s.next.m_Arrived.size(), 2u);
    EXPECT_EQ(s.shiwake.m_nFinished, 1);
    EXPECT_EQ(s.station.GetShipped(), 0);
    EXPECT_EQ(s.station.GetBatchCount(), 0);
    EXPECT_EQ(s.station.GetCount(), 0);
}

namespace
{
// A sorting station that keeps the command, sender and third name of every message it gets.
class CRecordingShiwake : public CCountingShiwake
{
public:
    void ReceiveTransportInstruction(CMessage* pMessage) override
    {
        m_Texts.push_back(pMessage->GetCommand() + "|" + pMessage->GetSenderName() + "|" +
                          pMessage->GetText3());
        CCountingShiwake::ReceiveTransportInstruction(pMessage);
    }
    std::vector<std::string> m_Texts;
};

// A cage whose run reset answers a set value.
class CResetCage : public CItem
{
public:
    using CItem::CItem;
    int ResetForRun() override { return m_nAnswer; }
    int m_nAnswer = 7;
};
} // namespace

// The man-load request names the station as its sender and carries the held cage's Destination,
// which is the input section's name while the cage stands here.
TEST(CGLCageStation, TheManLoadRequestNamesTheStationAndTheCagesDestination)
{
    CStation s;
    s.station.SetStatus(1);
    CRecordingShiwake shiwake;
    shiwake.m_strName = "SHIWAKE";
    s.station.SetSortingStation(&shiwake);
    s.station.SetDePalletCount(1);
    s.AddCage();
    s.Offer(1);
    s.Step();
    ASSERT_EQ(shiwake.m_Texts.size(), 1u);
    EXPECT_EQ(shiwake.m_Texts[0], "REQUEST_MAN_LOAD|ST|" + s.station.GetInputSection()->GetName());
    s.Step();
    EXPECT_EQ(shiwake.m_Texts.size(), 1u); // asked once for the cage
}

// Piece count, sensor state and run reset of a station whose cage is not a customer pallet: no
// pieces; powered only while the cage holds something; the reset clears the count and answers
// the cage's own reset, or, without a cage, drops the queued messages and answers 1. A deleted
// cage leaves the station empty with its count cleared.
TEST(CGLCageStation, APlainCageHasNoPiecesAndTheResetAnswersForIt)
{
    CStation s;
    EXPECT_EQ(s.station.GetPieceCount(), 0);
    EXPECT_EQ(s.station.IsPowered(), 0);
    CResetCage cage("CAGE");
    ASSERT_EQ(s.station.AddBox(&cage), 1);
    EXPECT_EQ(s.station.IsPowered(), 0);
    EXPECT_EQ(s.Offer(2), 2);
    EXPECT_EQ(s.station.GetPieceCount(), 0);
    EXPECT_EQ(s.station.IsPowered(), 1);
    s.Send("SET_COUNT", {{"COUNT", 4}});
    EXPECT_EQ(s.station.ResetForRun(), 7);
    EXPECT_EQ(s.station.GetCount(), 0);
    EXPECT_EQ(s.station.GetQueuedCount(), 1u); // the queue waits while a cage is held
    s.Offer(1);
    s.station.OnElementDeleted(&cage);
    EXPECT_EQ(s.station.GetCage(), nullptr);
    EXPECT_EQ(s.station.GetCount(), 0);
    EXPECT_EQ(s.station.ResetForRun(), 1);
    EXPECT_EQ(s.station.GetQueuedCount(), 0u);
    cage.m_WorkList.clear();
}

// What every elevator does with the elements it holds: its stations and the load riding on a
// platform leave the document with it, and an element deleted on its own leaves the lift.
#include "control/GLIOSection.h"
#include "devices/cranes/GLElevator.h"
#include "devices/cranes/GLElevator2.h"
#include "devices/cranes/GLElevator3.h"
#include "devices/cranes/GLElevator4.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// How one kind of lift is made, given two stations, and how a load gets onto its platform.
struct SLiftKind
{
    const char* pszName;
    std::function<CGLElement*()> make;
    std::function<bool(CGLElement* pLift, CGLElement* pFirst, CGLElement* pSecond)> attach;
    // Through the path a station takes; the load's parent is the first station.
    std::function<bool(CGLElement* pLift, CGLElement* pStation, CGLElement* pLoad)> load;
    std::function<int(CGLElement* pLift)> countStations;
    // Loads on the platforms.
    std::function<int(CGLElement* pLift)> onBoard;
};

// The platform lifts: the station asks for the lift, which comes and waits for the load.
template <class L> bool LoadByRequest(CGLElement* pLift, CGLElement* pStation, CGLElement* pLoad)
{
    auto* p = static_cast<L*>(pLift);
    auto* pRequest = new CMessage;
    pRequest->SetFloatParam("m_fYDestination", pStation->m_fPositionZ + pStation->m_fHeight);
    pRequest->SetStringParam("m_strDestinationElementName", pStation->m_strName);
    p->ReceiveTransportInstruction(pRequest);
    for (int i = 0; i < 400 && p->GetElevatorState() != L::STATE_AT_STATION; ++i)
        p->TransferStep(0.05f, 0, nullptr);
    return p->IsReadyForLoad() && p->AddLoad(pLoad);
}

// The loops: they circulate until an empty platform stops at the station.
template <class L> bool LoadAtStop(CGLElement* pLift, CGLElement* pStation, CGLElement* pLoad)
{
    auto* p = static_cast<L*>(pLift);
    for (int i = 0; i < 4000 && p->GetActionTime(pStation, pLoad) != 1.0f; ++i)
        p->TransferStep(0.05f, 0, nullptr);
    return p->AddBoxFromStation(pLoad);
}

const SLiftKind kLifts[] = {
    {
        "sectioned",
        [] { return new CGLElevator; },
        [](CGLElement* p, CGLElement* a, CGLElement* b)
        { return p->AttachInputSection(a) && p->AttachOutputSection(b); },
        LoadByRequest<CGLElevator>,
        [](CGLElement* p)
        {
            int n = 0;
            for (int i = 0; i < ElevatorParts::MAX_PLACES; ++i)
                n += (static_cast<CGLElevator*>(p)->GetInputSection(i) != nullptr) +
                     (static_cast<CGLElevator*>(p)->GetOutputSection(i) != nullptr);
            return n;
        },
        [](CGLElement* p)
        { return static_cast<CGLElevator*>(p)->GetCarriedLoad() != nullptr ? 1 : 0; },
    },
    {
        "floor stations",
        [] { return new CGLElevator2; },
        [](CGLElement* p, CGLElement* a, CGLElement* b)
        { return p->AttachIOSection(a) && p->AttachIOSection(b); },
        LoadByRequest<CGLElevator2>,
        [](CGLElement* p)
        {
            int n = 0;
            for (int i = 0; i < ElevatorParts::MAX_PLACES; ++i)
                n += static_cast<CGLElevator2*>(p)->GetStation(i) != nullptr;
            return n;
        },
        [](CGLElement* p)
        { return static_cast<CGLElevator2*>(p)->GetCarriedLoad() != nullptr ? 1 : 0; },
    },
    {"circulating", [] { return new CGLElevator3; },
     [](CGLElement* p, CGLElement* a, CGLElement* b)
     { return p->AttachIOSection(a) && p->AttachIOSection(b); },
     LoadAtStop<CGLElevator3>,
     [](CGLElement* p)
     {
         int n = 0;
         for (int r = 0; r < CGLElevator3::STATION_ROWS; ++r)
             for (int c = 0; c < CGLElevator3::STATION_PLACES; ++c)
                 n += static_cast<CGLElevator3*>(p)->GetStation(r, c) != nullptr;
         return n;
     },
     [](CGLElement* p) { return static_cast<CGLElevator3*>(p)->GetLoadsOnBoard(); }},
    {"trays", [] { return new CGLElevator4; },
     [](CGLElement* p, CGLElement* a, CGLElement* b)
     { return p->AttachIOSection(a) && p->AttachIOSection(b); },
     LoadAtStop<CGLElevator4>,
     [](CGLElement* p)
     {
         int n = 0;
         for (int i = 0; i < CGLElevator4::MAX_STATIONS; ++i)
             n += static_cast<CGLElevator4*>(p)->GetStation(i) != nullptr;
         return n;
     },
     [](CGLElement* p) { return static_cast<CGLElevator4*>(p)->GetLoadsOnBoard(); }},
};

// A document on three floors 3 m apart with one lift of the kind, two in/out sections attached
// and a load riding on a platform.
struct SLoadedLift
{
    explicit SLoadedLift(const SLiftKind& kind)
    {
        m_doc.SetFloorElevations({0.0, 3.0, 6.0});
        m_pLift = Add(kind.make(), "ELEVATOR_");
        if (auto* p3 = dynamic_cast<CGLElevator3*>(m_pLift))
            p3->OnPlaced();
        m_pFirst = Add(Station(), "IOSECTION_");
        m_pSecond = Add(Station(), "IOSECTION_");
        EXPECT_TRUE(kind.attach(m_pLift, m_pFirst, m_pSecond));
        // The load waits at the first station's intake until a platform takes it.
        m_pLoad = m_doc.CreateBox();
        m_pLoad->m_fLength = 0.4f;
        m_pLoad->SetParentDevice(m_pFirst);
        m_pFirst->m_pHeldObject1 = m_pLoad;
        EXPECT_TRUE(kind.load(m_pLift, m_pFirst, m_pLoad));
        m_pFirst->m_pHeldObject1 = nullptr;
        EXPECT_EQ(m_pLoad->m_pParentDevice, m_pLift);
        EXPECT_EQ(kind.onBoard(m_pLift), 1);
        for (CGLElement* pElement : {m_pLift, m_pFirst, m_pSecond, m_pLoad})
            m_Names.push_back(pElement->m_strName);
    }
    static CGLElement* Station()
    {
        auto* p = new CGLIOSection;
        p->m_fLength = 1.0f;
        p->m_fHeight = 0.5f;
        return p;
    }
    CGLElement* Add(CGLElement* p, const std::string& strPrefix)
    {
        int nId = 0;
        p->m_strName = m_doc.NewElementName(strPrefix, &nId);
        p->m_nId = nId;
        p->SetDocument(&m_doc);
        m_doc.AddElement(p, true);
        return p;
    }
    CQoremuDoc m_doc;
    CGLElement* m_pLift = nullptr;
    CGLElement* m_pFirst = nullptr;
    CGLElement* m_pSecond = nullptr;
    CGLElement* m_pLoad = nullptr;
    std::vector<std::string> m_Names; // lift, stations, load
};
} // namespace

TEST(Lifts, DeletedOrRemovedAloneALiftTakesItsStationsAndItsRidingLoadAlong)
{
    for (const SLiftKind& kind : kLifts)
        for (bool bByCommand : {true, false})
        {
            SCOPED_TRACE(std::string(kind.pszName) + (bByCommand ? ", delete command" : ""));
            SLoadedLift lift(kind);
            const std::size_t nBefore = lift.m_doc.GetElements().size();
            if (bByCommand)
            {
                lift.m_doc.SelectElement(lift.m_pLift);
                lift.m_doc.OnDelete();
            }
            else
                lift.m_doc.RemoveElement(lift.m_pLift, 1);
            // The load riding on the platform too: left behind, it would hang where the platform
            // was, held by nothing.
            EXPECT_EQ(lift.m_doc.GetElements().size(), nBefore - 4);
            for (const std::string& strName : lift.m_Names)
                EXPECT_EQ(lift.m_doc.FindElementByName(strName), nullptr) << strName;
        }
}

// A load waiting on a lift's station goes with the lift's delete, and one undo puts it back on
// that station.
TEST(Lifts, AnUndoneDeletePutsALoadWaitingOnAStationBackOnIt)
{
    for (const SLiftKind& kind : kLifts)
    {
        SCOPED_TRACE(kind.pszName);
        SLoadedLift lift(kind);
        CGLElement* pWaiting = lift.Add(lift.m_doc.CreateBox(), "BOX_");
        pWaiting->SetParentDevice(lift.m_pSecond);
        lift.m_pSecond->m_pHeldObject1 = pWaiting;
        const std::string strWaiting = pWaiting->m_strName;

        lift.m_doc.SelectElement(lift.m_pLift);
        lift.m_doc.OnDelete();
        ASSERT_EQ(lift.m_doc.FindElementByName(strWaiting), nullptr);
        ASSERT_TRUE(lift.m_doc.Undo());
        EXPECT_EQ(lift.m_doc.FindElementByName(strWaiting), pWaiting);
        EXPECT_EQ(pWaiting->GetParentDevice(), lift.m_pSecond);
        EXPECT_EQ(lift.m_pSecond->m_pHeldObject1, pWaiting);
    }
}

// The stations and the load riding on a platform go with the lift's delete, and one undo gives
// the stations back to the lift and puts the load back on the platform it rode on, held by the
// lift and counted on board again.
TEST(Lifts, AnUndoneDeleteGivesBackTheStationsAndTheRidingLoadOnItsPlatform)
{
    const auto platformOf = [](CGLElement* pLift, CGLElement* pLoad)
    {
        if (auto* p3 = dynamic_cast<CGLElevator3*>(pLift))
            for (int p = 0; p < p3->GetPlatformCount(); ++p)
                if (p3->GetPlatformLoad(p) == pLoad)
                    return p;
        if (auto* p4 = dynamic_cast<CGLElevator4*>(pLift))
            for (int p = 0; p < p4->GetPlatformCount(); ++p)
                if (p4->GetTrayLoad(p) == pLoad)
                    return p;
        return -1; // the one-platform lifts
    };
    for (const SLiftKind& kind : kLifts)
    {
        SCOPED_TRACE(kind.pszName);
        SLoadedLift lift(kind);
        const int nPlatform = platformOf(lift.m_pLift, lift.m_pLoad);
        lift.m_doc.SelectElement(lift.m_pLift);
        lift.m_doc.OnDelete();
        ASSERT_EQ(lift.m_doc.FindElementByName(lift.m_pLoad->m_strName), nullptr);
        ASSERT_TRUE(lift.m_doc.Undo());
        EXPECT_EQ(lift.m_doc.FindElementByName(lift.m_pLoad->m_strName), lift.m_pLoad);
        EXPECT_EQ(lift.m_pLoad->GetParentDevice(), lift.m_pLift);
        EXPECT_EQ(kind.onBoard(lift.m_pLift), 1);
        EXPECT_EQ(platformOf(lift.m_pLift, lift.m_pLoad), nPlatform);
        EXPECT_EQ(kind.countStations(lift.m_pLift), 2);
    }
}

TEST(Lifts, AStationOrLoadDeletedAloneLeavesTheLift)
{
    for (const SLiftKind& kind : kLifts)
    {
        SCOPED_TRACE(kind.pszName);
        SLoadedLift lift(kind);
        ASSERT_EQ(kind.countStations(lift.m_pLift), 2);
        lift.m_doc.RemoveElement(lift.m_pSecond, 1);
        EXPECT_EQ(kind.countStations(lift.m_pLift), 1);
        lift.m_doc.RemoveElement(lift.m_pLoad, 1);
        EXPECT_EQ(kind.onBoard(lift.m_pLift), 0);
        for (int i = 0; i < 200; ++i)
            lift.m_pLift->TransferStep(0.05f, 0, nullptr);
        // The lift still removes cleanly: nothing it held is removed twice.
        const std::size_t nBefore = lift.m_doc.GetElements().size();
        lift.m_doc.RemoveElement(lift.m_pLift, 1);
        EXPECT_EQ(lift.m_doc.GetElements().size(), nBefore - 2);
    }
}

// A lift read takes the archive's document, none included: a record read outside a document
// leaves the lift outside it.
TEST(Lifts, ARecordKeepsBothMessageListsAndTheLiftTakesTheArchivesDocument)
{
    for (const SLiftKind& kind : kLifts)
    {
        SCOPED_TRACE(kind.pszName);
        CQoremuDoc doc;
        std::unique_ptr<CGLElement> pLift(kind.make());
        for (std::vector<CMessage*>* pList : {&pLift->m_MessageQueue, &pLift->MessageQueue2()})
        {
            auto* pMessage = new CMessage;
            pMessage->SetStringParam("m_strEvent", pList == &pLift->m_MessageQueue ? "A" : "B");
            pList->push_back(pMessage);
        }
        CArchive out;
        pLift->Serialize(out);
        CArchive in(out.GetBuffer());
        std::unique_ptr<CGLElement> pCopy(kind.make());
        pCopy->SetDocument(&doc);
        pCopy->Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(pCopy->m_pDocument, nullptr);
        ASSERT_EQ(pCopy->m_MessageQueue.size(), 1u);
        ASSERT_EQ(pCopy->GetMessageQueue2().size(), 1u);
        EXPECT_EQ(pCopy->m_MessageQueue[0]->GetStringParam("m_strEvent"), "A");
        EXPECT_EQ(pCopy->GetMessageQueue2()[0]->GetStringParam("m_strEvent"), "B");
        CArchive again;
        pCopy->Serialize(again);
        EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
    }
}

// In the newest record of both platform lifts the state follows 28 bytes of their own: the
// version, the column diameter and five platform values.
TEST(Lifts, APlatformLiftRefusesARecordWithAStateItDoesNotKnow)
{
    struct SCase
    {
        const char* pszName;
        std::function<CGLPlatformLift*()> make;
        int nLast;
    };
    const SCase cases[] = {
        {"sectioned", [] { return new CGLElevator; }, CGLElevator::STATE_RETURNING},
        {"floor stations", [] { return new CGLElevator2; }, CGLElevator2::STATE_HANDING_OVER},
    };
    for (const SCase& c : cases)
        for (std::int32_t nState : {c.nLast, c.nLast + 1, -1})
        {
            SCOPED_TRACE(std::string(c.pszName) + ", state " + std::to_string(nState));
            std::unique_ptr<CGLPlatformLift> pLift(c.make());
            CArchive base;
            pLift->CGLElement::Serialize(base);
            CArchive out;
            pLift->Serialize(out);
            std::vector<std::uint8_t> bytes = out.GetBuffer();
            std::memcpy(bytes.data() + base.GetBuffer().size() + 28, &nState, sizeof nState);
            CArchive in(bytes);
            std::unique_ptr<CGLPlatformLift> pCopy(c.make());
            if (nState != c.nLast)
            {
                EXPECT_THROW(pCopy->Serialize(in), CArchiveException);
                continue;
            }
            pCopy->Serialize(in);
            EXPECT_EQ(in.GetBytesLeft(), 0u);
            EXPECT_EQ(pCopy->GetElevatorState(), c.nLast);
        }
}

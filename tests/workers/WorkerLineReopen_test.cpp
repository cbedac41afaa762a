// Every kind of line a worker runs against a device (by bar code, by name, by product code, a
// cart, a lifter, an order line, a picking record), saved as a model file while the worker is
// inside the line and opened again, goes on as the model that was not saved: the loads stand
// where they stand in it at every step, no message comes, and every element ends with the same
// record.
#include "data/OrderRecords.h"
#include "data/PickingRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/cranes/GLLifter.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "kernel/VarnameToTypeAndValue.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "platform/Random.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/ModelTrace.h"
#include "tests/workers/WorkerTestKit.h"
#include "workers/GLInstructionListMan.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using W = CGLInstructionListMan;
using Texts = std::vector<std::string>;

// A small model around the worker MAN, its elements numbered by the document as the model
// builder numbers them.
struct SLineScene
{
    SLineScene()
    {
        pWorker = AddPlainWorker(doc);
        pWorker->m_nId = NewId();
    }
    int NewId()
    {
        std::string strUnused;
        return doc.NewElementName("ELEMENT_", strUnused);
    }
    template <class T> T* Add(T* p)
    {
        p->m_nId = NewId();
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        return p;
    }
    CGLConveyer* Conveyor(const char* pszName, float x, float y)
    {
        return Add(new CGLConveyer(x, 0.0f, y, pszName, 0, &doc));
    }
    CGLBox* Box(const char* pszName, const char* pszCode)
    {
        return Add(new CGLBox(0, 0, 0, pszName, pszCode, 0, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr));
    }
    CGLBoxOfCarton* Carton(const char* pszName, int nPieces)
    {
        auto* p = Add(
            new CGLBoxOfCarton(0, 0, 0, pszName, pszName, 0, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr));
        p->SetProductCode("P");
        p->SetQuantity(nPieces);
        return p;
    }
    CGLPalletOfBara* LoosePallet(const char* pszName, bool bOricon)
    {
        return Add(bOricon ? new CGLOricon(0, 0, 0, pszName, 0, &doc, nullptr)
                           : new CGLPalletOfBara(0, 0, 0, pszName, 0, &doc, nullptr));
    }
    static void Put(CGLElement* pOn, CGLElement* pLoad)
    {
        pOn->GetWorkList().push_back(pLoad);
        pLoad->SetParentDevice(pOn);
    }
    // Conveyor A holding OTHER (bar code X) and WANTED (B2); the empty conveyor DROP.
    void TwoConveyors()
    {
        CGLConveyer* pA = Conveyor("A", 2.0f, 1.0f);
        Conveyor("DROP", 6.0f, 4.0f);
        Put(pA, Box("OTHER", "X"));
        Put(pA, Box("WANTED", "B2"));
    }
    CGLLifter* Lifter(float x, float y)
    {
        auto* p = new CGLLifter;
        p->m_strName = "LIFT";
        Add(p);
        p->SetPosition(x, 0.0f, y);
        p->CreateIOPoints();
        return p;
    }
    // The stock STOCK01 of one rack (bank 1, 4 bays, 3 levels), its cell 02-01 holding cartons
    // of 6 and 4 pieces of P; the product P in units of 1, 3 and 6 pieces; the empty conveyor
    // DROP.
    CGLRack* StockOfP()
    {
        auto* pStock = Add(new CGLStock(0.0f, 0.0f, 0.0f, "STOCK01", 0, &doc));
        pStock->SetRackBayCount(4);
        pStock->SetRackLevelCount(3);
        pStock->SetRackSpanCount(1);
        pStock->SetRackSpanCellCount(4);
        CGLRack* pRack = AddRackToStock(pStock);
        int bMerged = 0;
        pRack->AddBoxToCell(Carton("C6", 6), 2, 1, &bMerged);
        pRack->AddBoxToCell(Carton("C4", 4), 2, 1, &bMerged);
        AddProductP(doc);
        Conveyor("DROP", 6.0f, 4.0f);
        return pRack;
    }
    // A picking record of 7 pieces of P from cell 01-02-01, in the worker's variable @ONE and
    // as the list @LIST, the results going to @RES.
    void PickingRecords()
    {
        const auto record = []
        {
            auto* p = new CPickingInfo;
            p->m_strLocation = "01-02-01";
            p->m_strProductCode = "P";
            p->m_nPickingCount = 7;
            p->m_nStockCount = 10;
            return p;
        };
        auto* pList = new CObList;
        pList->AddTail(record());
        pWorker->GetVariables().SetList("@LIST", pList);
        pWorker->GetVariables().SetList("@ONE", record());
        pWorker->GetVariables().SetList("@RES", new CObList);
    }
    void Carry(CGLElement* pLoad) { Put(pWorker, pLoad); }

    CQoremuDoc doc;
    W* pWorker = nullptr;
};

struct SLineKind
{
    const char* pszKind;
    std::function<void(SLineScene&)> build; // the scene and the lines queued
    const char* pszHolder;                  // where the loads go
    const char* pszHeld;                    // what it holds at the end (HeldLoads)
};

// The loads an element holds, in order: a carton as its pieces of P, a pallet of loose goods or a
// folding container by its name and the pieces on it, any other load by its name.
std::string HeldLoads(CQoremuDoc& doc, const char* pszHolder)
{
    std::string strHeld;
    CGLElement* pHolder = doc.FindElementByName(pszHolder);
    if (pHolder == nullptr)
        return "no " + std::string(pszHolder);
    std::vector<CGLElement*> loads(pHolder->GetWorkList().begin(), pHolder->GetWorkList().end());
    if (CGLElement* p = pHolder->GetHeldObject1())
        loads.push_back(p);
    for (CGLElement* p : loads)
    {
        if (dynamic_cast<CBASEWork*>(p) == nullptr)
            continue; // a part of the holder (a lifter's floor points)
        if (!strHeld.empty())
            strHeld += " ";
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p))
            strHeld += std::to_string(pCarton->GetQuantity()) + " P";
        else if (auto* pPallet = dynamic_cast<CGLPalletOfBara*>(p))
            strHeld += p->GetName() + " of " + std::to_string(pPallet->CountPieces()) + " P";
        else
            strHeld += p->GetName();
    }
    return strHeld;
}

const std::vector<SLineKind>& LineKinds()
{
    static const std::vector<SLineKind> kinds = {
        {"by bar code",
         [](SLineScene& s)
         {
             s.TwoConveyors();
             QueueLines(*s.pWorker, {"PICKUP_BY_BARCODE, A, B2", "DELIVER, DROP"});
         },
         "DROP", "WANTED"},
        {"load by bar code",
         [](SLineScene& s)
         {
             s.TwoConveyors();
             QueueLines(*s.pWorker, {"LOAD_BY_BARCODE, A, B2", "UNLOAD, DROP"});
         },
         "DROP", "WANTED"},
        {"by name",
         [](SLineScene& s)
         {
             s.TwoConveyors();
             QueueLines(*s.pWorker, {"SET_INFO_AT_PICKUP, BARCODE, ::SELF_NAME",
                                     "PICKUP_BY_NAME, A, WANTED", "DELIVER, DROP"});
         },
         "DROP", "WANTED"},
        {"load by name",
         [](SLineScene& s)
         {
             s.TwoConveyors();
             QueueLines(*s.pWorker, {"LOAD_BY_NAME, A, WANTED", "UNLOAD, DROP"});
         },
         "DROP", "WANTED"},
        {"by product code",
         [](SLineScene& s)
         {
             s.TwoConveyors();
             QueueLines(*s.pWorker,
                        {"PICKUP_CONTENTS_BY_SYOUHIN_CODE, A, B2, P, 1, 0, 0", "DELIVER, DROP"});
         },
         "DROP", "WANTED"},
        {"by product code off a pallet of loose goods",
         [](SLineScene& s)
         {
             CGLConveyer* pA = s.Conveyor("A", 2.0f, 1.0f);
             s.Conveyor("DROP", 6.0f, 4.0f);
             CGLPalletOfBara* pPallet = s.LoosePallet("PAL", false);
             pPallet->SetBarCode("PAL1");
             SLineScene::Put(pA, pPallet);
             pPallet->AddBox(s.Carton("C12", 12));
             QueueLines(*s.pWorker,
                        {"PICKUP_CONTENTS_BY_SYOUHIN_CODE, A, PAL1, P, 5, 1, 0", "DELIVER, DROP"});
         },
         "DROP", "5 P"},
        {"cart",
         [](SLineScene& s)
         {
             CGLConveyer* pCarts = s.Conveyor("CARTS", 6.0f, 0.0f);
             s.Conveyor("DROP", 6.0f, 4.0f);
             CGLBox* pCart = s.Box("CART1", "CART1");
             pCart->SetLocalPosition(0.4f, 0.8f, 0.1f);
             SLineScene::Put(pCarts, pCart);
             s.pWorker->GiveLoad(s.Box("HELD", "HELD"), 1);
             QueueLines(*s.pWorker, {"GET_CART_LOCATION, CARTS", "RELEASE_CART_LOCATION, DROP",
                                     "DELIVER, CARTS"});
         },
         "DROP", "CART1"},
        {"from a lifter",
         [](SLineScene& s)
         {
             CGLLifter* pLifter = s.Lifter(2.0f, 1.0f);
             pLifter->RequestFloor(3);
             for (int i = 0; i < 2000 && pLifter->GetCurrentFloor() != 3; ++i)
                 pLifter->TransferStep(0.1f, 0, nullptr);
             pLifter->PutLoadOnPlatform(s.Box("BOX", "B"), 3, 0);
             s.Conveyor("DROP", 6.0f, 4.0f);
             QueueLines(*s.pWorker, {"PICKUP_FROM_LIFTER, LIFT, 3F", "DELIVER, DROP"});
         },
         "DROP", "BOX"},
        {"from the pallet on a lifter",
         [](SLineScene& s)
         {
             CGLLifter* pLifter = s.Lifter(2.0f, 1.0f);
             CGLPalletOfBara* pPallet = s.LoosePallet("PAL", false);
             pPallet->AddBox(s.Box("BOX", "B"));
             pLifter->PutLoadOnPlatform(pPallet, 1, 0);
             s.Conveyor("DROP", 6.0f, 4.0f);
             QueueLines(*s.pWorker, {"PICKUP_FROM_PALLET_ON_LIFTER, LIFT, 1F", "DELIVER, DROP",
                                     "MOVE_LIFTER, LIFT, 3F"});
         },
         "DROP", "BOX"},
        {"to a lifter",
         [](SLineScene& s)
         {
             s.Lifter(6.0f, 4.0f);
             SLineScene::Put(s.Conveyor("A", 2.0f, 1.0f), s.Box("WANTED", "B2"));
             QueueLines(*s.pWorker, {"PICKUP_BY_BARCODE, A, B2", "DELIVER_TO_LIFTER, LIFT, 1F"});
         },
         "LIFT", "WANTED"},
        {"order line",
         [](SLineScene& s)
         {
             s.StockOfP();
             auto* pOrder = new COrderData;
             pOrder->m_strFrom = "STOCK01";
             pOrder->m_strLocation = "01-02-01";
             pOrder->m_strProductID = "P";
             pOrder->m_nQuantity = 5;
             s.pWorker->GetVariables().SetList("@ORDER", pOrder);
             QueueLines(*s.pWorker, {"PICKUP_LOCATION_XML, @ORDER, 5, , 0", "DELIVER, DROP"});
         },
         "DROP", "5 P"},
        {"picking record into the hand",
         [](SLineScene& s)
         {
             s.StockOfP();
             s.PickingRecords();
             QueueLines(*s.pWorker, {"PICKUP_LOCATION_WITH_PICKING_INFO, STOCK01, 01-02-01, @ONE",
                                     "UNLOAD, DROP"});
         },
         "DROP", "7 P"},
        {"picking list onto a pallet of loose goods",
         [](SLineScene& s)
         {
             s.StockOfP();
             s.PickingRecords();
             s.Carry(s.LoosePallet("PALLET_1", false));
             QueueLines(*s.pWorker, {"PICKUP_PRODUCTS_FROM_LOCATION_TO_PALLET, STOCK01, "
                                     "01-02-01, @LIST, @RES",
                                     "DELIVER, DROP"});
         },
         "DROP", "PALLET_1 of 7 P"},
        {"picking record into a folding container",
         [](SLineScene& s)
         {
             s.StockOfP();
             s.PickingRecords();
             s.Carry(s.LoosePallet("ORICON_1", true));
             QueueLines(*s.pWorker, {"PICKUP_PRODUCTS_FROM_LOCATION_TO_ORICON, STOCK01, "
                                     "01-02-01, @ONE, @RES",
                                     "DELIVER, DROP"});
         },
         "DROP", "ORICON_1 of 7 P"},
    };
    return kinds;
}

constexpr int kSteps = 400;

// The run of a scene from step nFrom to kSteps, as the user starts it (again after a stop): the
// loads' places after each step.
struct SRun
{
    std::vector<Texts> places = std::vector<Texts>(kSteps);
    std::vector<std::string> keywords = std::vector<std::string>(kSteps); // the line's, per step
};

void RunOn(CQoremuDoc& doc, CScopedTestClock& clock, int nFrom, int nTo, SRun& run)
{
    for (int n = nFrom; n < nTo; ++n)
    {
        if (!doc.IsRunning())
            StartFixedStepRunByCommand(doc, 0.1, 0.1);
        clock.Advance(0.1);
        qrand::Seed(static_cast<unsigned int>(n + 1));
        doc.SimulationStep();
        AppendLoadPlaces(doc, 0, run.places[static_cast<std::size_t>(n)]);
        if (auto* p = dynamic_cast<W*>(doc.FindElementByName("MAN")))
            run.keywords[static_cast<std::size_t>(n)] = p->GetStatusText(W::TEXT_KEYWORD);
    }
    if (doc.IsRunning())
        doc.OnSimulationStartStop();
}

// The steps inside each line of the run: its first and the one halfway through.
std::vector<int> MomentsInsideLines(const SRun& run)
{
    std::vector<int> moments;
    for (int n = 0; n < kSteps;)
    {
        if (run.keywords[static_cast<std::size_t>(n)].empty())
        {
            ++n;
            continue;
        }
        int nEnd = n;
        while (nEnd < kSteps && run.keywords[static_cast<std::size_t>(nEnd)] ==
                                    run.keywords[static_cast<std::size_t>(n)])
            ++nEnd;
        moments.push_back(n + 1); // saved after the line's first step
        if ((n + nEnd) / 2 > n + 1)
            moments.push_back((n + nEnd) / 2);
        n = nEnd;
    }
    return moments;
}
} // namespace

TEST(WorkerLineReopen, EveryLineKindSavedInsideTheLineGoesOnAsTheUnsavedModel)
{
    RegisterAllClasses();
    for (const SLineKind& kind : LineKinds())
    {
        SCOPED_TRACE(kind.pszKind);
        CScopedMessageRecorder messages;
        SLineScene alone;
        kind.build(alone);
        SRun aloneRun;
        {
            CScopedTestClock clock;
            RunOn(alone.doc, clock, 0, kSteps, aloneRun);
        }
        ASSERT_TRUE(alone.pWorker->GetPendingLines().empty() &&
                    alone.pWorker->GetState() == W::ILM_STATE_IDLE)
            << "the lines end";
        ASSERT_EQ(messages.GetCount(), 0u) << messages.GetMessages().front().m_strText;
        EXPECT_EQ(HeldLoads(alone.doc, kind.pszHolder), kind.pszHeld);
        const std::vector<int> moments = MomentsInsideLines(aloneRun);
        ASSERT_GE(moments.size(), 3u);
        for (const int nSaved : moments)
        {
            SCOPED_TRACE("saved after step " + std::to_string(nSaved));
            SLineScene saved;
            kind.build(saved);
            CScopedTestClock clock;
            SRun run;
            RunOn(saved.doc, clock, 0, nSaved, run);
            CQoremuDoc opened;
            ASSERT_TRUE(SaveModelAndOpen(saved.doc, opened));
            RunOn(opened, clock, nSaved, kSteps, run);
            for (int n = nSaved; n < kSteps; ++n)
                ASSERT_EQ(run.places[static_cast<std::size_t>(n)],
                          aloneRun.places[static_cast<std::size_t>(n)])
                    << "step " << n;
            EXPECT_EQ(messages.GetCount(), 0u);
            EXPECT_EQ(DifferingRecords(opened, alone.doc), "");
            opened.CloseDocument();
            saved.doc.CloseDocument();
        }
        alone.doc.CloseDocument();
    }
}

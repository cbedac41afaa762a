#include "control/jobs/GLJobManager.h"
#include "devices/loads/Box.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PickingCart.h"
#include "document/QoremuDoc.h"
#include "elements/BlockProperty.h"
#include "elements/GL3DSGraphic.h"
#include "platform/Messages.h"
#include "tests/instructions/InstructionJob.h"
#include "workers/walking/GotoAction.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using W = CGLInstructionListMan;

struct SSettingJob : SJob
{
    SSettingJob() { doc.SetBatchRun(1); }

    template <class T> T* Add(const char* pszName)
    {
        auto* p = new T;
        p->m_strName = pszName;
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        return p;
    }

    CGLBox* AddBox(const char* pszName, const char* pszDestination, const char* pszBarcode)
    {
        auto* p = Add<CGLBox>(pszName);
        p->SetDestination(pszDestination);
        p->SetBarCode(pszBarcode);
        return p;
    }

    CScopedMessageRecorder messages;
};

std::string Names(const CElementList& list)
{
    std::string str;
    for (CGLElement* p : list)
        str += p->GetName() + " ";
    return str;
}
} // namespace

TEST(WorkerSettingCommands, SpeedFlagsAndWorkOffset)
{
    SSettingJob job;
    ASSERT_TRUE(job.RunAll({"SET_SPEED, 60", "SET_STYLE, 3", "KEEP_FORK, TRUE", "SET_SIDEWAYS",
                            "SET_BACKWAYS", "SET_KEEP_POSITION", "SET_LOCK_AT_ARRIVED",
                            "DO_NOT_HAVE_WORK_AT_PICKUP"}));
    EXPECT_FLOAT_EQ(job.worker.GetSpeed(), 1.0f) << "metres per minute";
    EXPECT_FLOAT_EQ(job.worker.GetGotoAction().GetSpeed(), 1.0f);
    EXPECT_EQ(job.worker.GetForm(), 3);
    EXPECT_NE(job.worker.GetStepFlags() & W::STEP_FLAG_KEEP_HANDS, 0);
    EXPECT_NE(job.worker.GetStepFlags() & W::STEP_FLAG_SIDEWAYS, 0);
    EXPECT_NE(job.worker.GetGotoAction().GetWalkBackwards(), 0);
    EXPECT_TRUE(job.worker.IsKeepPosition());
    EXPECT_TRUE(job.worker.IsLockAtArrival());
    EXPECT_TRUE(job.worker.IsNoWorkAtPickup());
    ASSERT_TRUE(job.RunAll({"KEEP_FOLK, FALSE"}));
    EXPECT_EQ(job.worker.GetStepFlags() & W::STEP_FLAG_KEEP_HANDS, 0);
    EXPECT_NE(job.worker.GetStepFlags() & W::STEP_FLAG_SIDEWAYS, 0) << "the other flags stay";

    auto* pOther = job.Add<W>("ILM_2");
    job.Add<CGLBox>("BOX1");
    ASSERT_TRUE(job.RunAll({"SET_WORK_OFFSET, 1, 2, 3, ILM_2", "SET_WORK_OFFSET, 4, 5, 6, BOX1"}));
    EXPECT_FLOAT_EQ(pOther->GetFigureOffsets()[0], 1.0f);
    EXPECT_FLOAT_EQ(pOther->GetFigureOffsets()[1], 3.0f) << "Z is the height";
    EXPECT_FLOAT_EQ(pOther->GetFigureOffsets()[2], 2.0f);
    EXPECT_FLOAT_EQ(job.worker.GetFigureOffsets()[1], 6.0f) << "not a worker: the worker itself";
}

TEST(WorkerSettingCommands, CollisionWordAndRange)
{
    SSettingJob job;
    const auto word = [&] { return job.worker.GetDisplayFlags(); };
    ASSERT_TRUE(job.RunAll({"SET_WORKER_COLLISION_DETECT, TRUE, stock_oneway, TRUE, 0"}));
    EXPECT_EQ(word(), 0x7);
    EXPECT_EQ(job.worker.GetGotoAction().GetCollisionCheck(), 0) << "one-way stock mode";
    ASSERT_TRUE(job.RunAll({"SET_WORKER_COLLISION_DETECT, TRUE, @none, FALSE, 1",
                            "SET_WORKER_COLLISION_DETECT, TRUE, @none, FALSE, 2"}));
    EXPECT_EQ(word(), 0x1 | (3 << 3)) << "modes are ORed";
    EXPECT_EQ(job.worker.GetConflictMode(), 3);
    EXPECT_NE(job.worker.GetGotoAction().GetCollisionCheck(), 0);
    EXPECT_FALSE(job.RunAll({"SET_WORKER_COLLISION_DETECT, FALSE, @none, TRUE, 5"}));
    EXPECT_EQ(word(), 0x2 | (3 << 3)) << "the flags changed before the mode was refused";
    EXPECT_EQ(job.worker.GetGotoAction().GetCollisionCheck(), 0);
    EXPECT_FALSE(job.RunAll({"SET_WORKER_COLLISION_DETECT, TRUE, @none, TRUE, -1"}));

    const float fRadius = job.worker.GetCollisionRadius();
    const float fRangeY = job.worker.GetCollisionRangeY();
    ASSERT_TRUE(job.RunAll({"SET_WORKER_COLLISION_RANGE, 0, 9, Rectangle"}));
    EXPECT_FLOAT_EQ(job.worker.GetCollisionRadius(), fRadius);
    EXPECT_FLOAT_EQ(job.worker.GetCollisionRangeY(), fRangeY) << "no radius: the range stays too";
    EXPECT_NE(word() & 0x20, 0);
    ASSERT_TRUE(job.RunAll({"SET_WORKER_COLLISION_RANGE, 1.5, 2.5, circle"}));
    EXPECT_FLOAT_EQ(job.worker.GetCollisionRadius(), 1.5f);
    EXPECT_FLOAT_EQ(job.worker.GetCollisionRangeY(), 2.5f);
    EXPECT_EQ(word() & 0x20, 0);
}

// The carrier a worker pushes is the manager's when it is the carrier of the manager's CartForm.
TEST(WorkerSettingCommands, TheSameCarrierIsTheCarrierOfTheManagersCartForm)
{
    // Loads by the manager's own carrier kinds: 1 a pallet of Form 1, 0 one of Form 0, 7 a pallet
    // of loose goods in mode 2, 5 one in neither mode, 8 a picking cart, 9 a folding container.
    const struct
    {
        int nCartForm, nPushed;
        const char* pszSame;
    } aCases[] = {
        {1, 1, "TRUE"}, {1, 0, "FALSE"}, {9, 8, "TRUE"}, {9, 9, "TRUE"}, {8, 9, "FALSE"},
        {7, 7, "TRUE"}, {7, 8, "FALSE"}, {5, 9, "TRUE"}, {5, 5, "TRUE"}, {6, 7, "FALSE"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.nCartForm) + " " + std::to_string(c.nPushed));
        SSettingJob job;
        auto* pManager = job.Add<CGLJobManager>("JM1");
        pManager->InitializeElement();
        pManager->SetWithCartMan(1);
        pManager->SetCartForm(c.nCartForm);
        ASSERT_NE(pManager->CreateCarrierForWorker(&job.worker, false, c.nPushed), nullptr);
        ASSERT_TRUE(job.RunAll({"CHECK_SAME_WORKER_STYLE, JM1, @same, @cart"}));
        EXPECT_EQ(job.Var("@cart"), c.pszSame);
    }
}

// A carrier the manager makes for a worker is the worker's next load whether it goes into the
// hands or among the carried loads: it takes the values set for that load and gives its own.
TEST(WorkerSettingCommands, ACarrierMadeForTheWorkerTakesAndGivesThePickupValues)
{
    for (const bool bInHand : {false, true})
    {
        SCOPED_TRACE(bInHand ? "in hand" : "carried");
        SSettingJob job;
        auto* pManager = job.Add<CGLJobManager>("JM1");
        pManager->InitializeElement();
        ASSERT_TRUE(job.RunAll(
            {"SET_INFO_AT_PICKUP, BARCODE, CART7", "GET_INFO_AT_PICKUP, ROUTE, @route"}));
        job.worker.GetVariables().SetString("@route", "none yet");
        CGLElement* pCarrier = pManager->CreateCarrierForWorker(&job.worker, bInHand, 8);
        ASSERT_NE(pCarrier, nullptr);
        EXPECT_EQ(job.worker.GetHeldLoad() == pCarrier, bInHand);
        EXPECT_EQ(pCarrier->GetBarCode(), "CART7");
        EXPECT_EQ(job.Var("@route"), pCarrier->GetRoute());
        EXPECT_EQ(job.worker.GetPickupSettingsMask(), 0u) << "used by this carrier";
        EXPECT_EQ(job.worker.GetPickupInformationMask(), 0u);
    }
}

// The asking worker's own style: whether it pushes a carrier and the carrier's code, a pallet
// by its Form (a Form without a code has a carrier but the code -1); without a carrier FALSE.
TEST(WorkerSettingCommands, AWorkersOwnStyleNamesTheCodeOfTheCarrierItPushes)
{
    const struct
    {
        int nKind; // the carrier made for the worker, -1 for none
        int nForm; // a pallet's Form set afterwards, -1 to keep it
        const char* pszHas;
        const char* pszCode;
    } aCases[] = {
        {-1, -1, "FALSE", "-1"}, {0, -1, "TRUE", "0"}, {1, -1, "TRUE", "1"},   {2, -1, "TRUE", "2"},
        {3, -1, "TRUE", "3"},    {4, -1, "TRUE", "4"}, {10, -1, "TRUE", "10"}, {0, 2, "TRUE", "-1"},
        {5, -1, "TRUE", "5"},    {6, -1, "TRUE", "6"}, {7, -1, "TRUE", "7"},   {8, -1, "TRUE", "8"},
        {9, -1, "TRUE", "9"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.nKind) + " " + std::to_string(c.nForm));
        SSettingJob job;
        auto* pManager = job.Add<CGLJobManager>("JM1");
        pManager->InitializeElement();
        if (c.nKind >= 0)
        {
            CGLElement* pLoad = pManager->CreateCarrierForWorker(&job.worker, false, c.nKind);
            ASSERT_NE(pLoad, nullptr);
            if (c.nForm >= 0)
                pLoad->SetForm(c.nForm);
        }
        job.worker.SetForm(4);
        ASSERT_TRUE(job.RunAll({"GET_WORKER_STYLE, @none, @f1, @cart, @f2"}));
        EXPECT_EQ(job.Var("@f1"), "4");
        EXPECT_EQ(job.Var("@cart"), c.pszHas);
        EXPECT_EQ(job.Var("@f2"), c.pszCode);
        // A manager without carriers takes only a worker that pushes none as of its style.
        ASSERT_TRUE(job.RunAll({"CHECK_SAME_WORKER_STYLE, JM1, @same, @sameCart"}));
        EXPECT_EQ(job.Var("@sameCart"), c.nKind < 0 ? "TRUE" : "FALSE");
    }
}

// A manager with carriers of a CartForm outside the table takes no worker's carrier as its own;
// its own style gives its form, the carrier flag and the CartForm.
TEST(WorkerSettingCommands, AManagersStyleGivesItsCartFormAndAnUnknownOneMatchesNoCarrier)
{
    SSettingJob job;
    auto* pManager = job.Add<CGLJobManager>("JM1");
    pManager->InitializeElement();
    pManager->SetManForm(3);
    pManager->SetWithCartMan(1);
    ASSERT_NE(pManager->CreateCarrierForWorker(&job.worker, false, 0), nullptr);
    pManager->SetCartForm(0);
    ASSERT_TRUE(job.RunAll({"CHECK_SAME_WORKER_STYLE, JM1, @same, @cart"}));
    EXPECT_EQ(job.Var("@cart"), "TRUE");
    pManager->SetCartForm(11);
    ASSERT_TRUE(job.RunAll({"CHECK_SAME_WORKER_STYLE, JM1, @same, @cart"}));
    EXPECT_EQ(job.Var("@cart"), "FALSE");
    pManager->SetCartForm(3);
    ASSERT_TRUE(job.RunAll({"GET_WORKER_STYLE, JM1, @f1, @cart, @f2"}));
    EXPECT_EQ(job.Var("@f1") + "/" + job.Var("@cart") + "/" + job.Var("@f2"), "3/TRUE/3");
}

// The style scales the worker's model with ZScale as its height, the same scale the worker's own
// settings give it later in the run.
TEST(WorkerSettingCommands, TheStyleScalesTheModelWithZScaleAsItsHeight)
{
    SSettingJob job;
    auto* pManager = job.Add<CGLJobManager>("JM1");
    pManager->InitializeElement();
    job.worker.SetModel(new CGL3DSGraphic(0.0f, 0.0f, 0.0f, "MODEL", 0, nullptr), "man.3ds", 1, {});
    pManager->GetWorkerStyleBlock().fXScale = 2.0f;
    pManager->GetWorkerStyleBlock().fYScale = 3.0f;
    pManager->GetWorkerStyleBlock().fZScale = 4.0f;
    ASSERT_TRUE(job.RunAll({"SET_WORKER_STYLE, JM1"}));
    float fAcross = 0.0f, fUp = 0.0f, fDepth = 0.0f;
    job.worker.GetModel()->GetMeshScale(fAcross, fUp, fDepth);
    EXPECT_FLOAT_EQ(fAcross, 0.002f);
    EXPECT_FLOAT_EQ(fUp, 0.004f) << "ZScale is the height";
    EXPECT_FLOAT_EQ(fDepth, 0.003f);
    job.worker.ApplySettings();
    float fAcross2 = 0.0f, fUp2 = 0.0f, fDepth2 = 0.0f;
    job.worker.GetModel()->GetMeshScale(fAcross2, fUp2, fDepth2);
    EXPECT_FLOAT_EQ(fUp2, fUp) << "the worker's own settings keep the style's scale";
    EXPECT_FLOAT_EQ(fDepth2, fDepth);
}

TEST(WorkerSettingCommands, StyleAndPropertiesFromAJobManager)
{
    SSettingJob job;
    auto* pManager = job.Add<CGLJobManager>("JM1");
    pManager->InitializeElement();
    pManager->SetManForm(5);
    pManager->GetWorkerStyleBlock().fPickUpTime = 7.0f;
    pManager->GetWorkerStyleBlock().fSpeed = 2.0f;
    job.Add<CGLBox>("BOX1");
    // A device that is no job manager fails the command.
    for (const char* pszLine :
         {"SET_WORKER_STYLE, BOX1", "SET_WORKER_PROPERTY, BOX1", "SET_WORKER_PROPATY, BOX1"})
        EXPECT_FALSE(job.RunAll({pszLine})) << pszLine;
    EXPECT_FALSE(job.RunAll({"CHECK_SAME_WORKER_STYLE, @none, @a, @b"}));

    ASSERT_TRUE(job.RunAll({"CHECK_SAME_WORKER_STYLE, JM1, @same, @cart"}));
    EXPECT_EQ(job.Var("@same") + job.Var("@cart"), "FALSETRUE") << "no carrier on either side";
    job.worker.SetModel(new CGL3DSGraphic(0.0f, 0.0f, 0.0f, "MODEL", 0, nullptr), "man.3ds", 1, {});
    pManager->GetWorkerModelOffset() = {0.1f, 0.2f, 0.3f, 10.0f, 20.0f, 30.0f};
    pManager->GetWorkerStyleBlock().fXScale = 2.0f;
    ASSERT_TRUE(job.RunAll({"SET_WORKER_STYLE, JM1"}));
    EXPECT_EQ(job.worker.GetForm(), 5);
    // The worker's model takes the manager's placement and its scale in thousandths.
    const CGL3DSGraphic* pModel = job.worker.GetModel();
    EXPECT_FLOAT_EQ(pModel->GetPositionX(), 0.1f);
    EXPECT_FLOAT_EQ(pModel->GetPositionZ(), 0.2f);
    EXPECT_FLOAT_EQ(pModel->GetPositionY(), 0.3f);
    EXPECT_FLOAT_EQ(pModel->GetRotationX(), 10.0f);
    EXPECT_FLOAT_EQ(pModel->m_fXScale, 0.002f);
    EXPECT_FLOAT_EQ(job.worker.GetPickTime(), 1.0f) << "the style leaves the times";
    job.worker.ApplySettings(); // as the worker's settings are applied later in the run
    EXPECT_EQ(job.worker.GetForm(), 5) << "the style's form holds";
    // Every worker setting of the manager reaches the worker, and its zone records are copies.
    CGLJobManager::SWorkerStyle& style = pManager->GetWorkerStyleBlock();
    style.bRunningTurn = 0;
    style.bUsePenaltyTime = 1;
    style.bSmoothing = 0;
    style.fSmoothingLength = 2.5f;
    pManager->SetWorkerEnableStreetGroup(0);
    style.fXLength = 0.4f;
    style.fYLength = 0.5f;
    style.fZLength = 1.7f;
    auto* pZone = new CBlockProperty;
    pZone->m_strZoneId = "Z1";
    pZone->m_fValue = 0.5f;
    pManager->GetWorkerParamList().push_back(pZone);
    pManager->SetWorkerParamOption(2);
    pManager->SetWorkerNameTemplate("W_1");
    ASSERT_TRUE(job.RunAll({"SET_WORKER_PROPERTY, JM1"}));
    EXPECT_FLOAT_EQ(job.worker.GetPickTime(), 7.0f);
    EXPECT_FLOAT_EQ(job.worker.GetSpeed(), 2.0f);
    EXPECT_EQ(job.worker.GetName(), "ILM_1") << "a running worker keeps its name";
    EXPECT_EQ(pManager->GetWorkerNameTemplate(), "W_1");
    EXPECT_EQ(job.worker.GetRunningTurn(), 0);
    EXPECT_EQ(job.worker.GetWalkMode(), 1) << "the walk stops to turn";
    EXPECT_EQ(job.worker.GetUsePenaltyTime(), 1);
    EXPECT_EQ(job.worker.GetSmoothing(), 0);
    EXPECT_FLOAT_EQ(job.worker.GetSmoothingLength(), 2.5f);
    EXPECT_EQ(job.worker.GetEnableStreetGroup(), 0);
    EXPECT_FLOAT_EQ(job.worker.GetFigureLength(2), 1.7f);
    EXPECT_EQ(job.worker.GetZoneSpeedMode(), 2);
    ASSERT_EQ(job.worker.GetZoneSpeedList().size(), 1u);
    EXPECT_NE(job.worker.GetZoneSpeedList()[0], pZone);
    EXPECT_EQ(job.worker.GetZoneSpeedList()[0]->m_strZoneId, "Z1");

    ASSERT_TRUE(job.RunAll({"GET_WORKER_STYLE, JM1, @f1, @cart, @f2"}));
    EXPECT_EQ(job.Var("@f1") + job.Var("@cart"), "5FALSE");
    job.worker.SetForm(2);
    ASSERT_TRUE(job.RunAll({"GET_WORKER_STYLE, @none, @f1, @cart, @f2"}));
    EXPECT_EQ(job.Var("@f1") + "/" + job.Var("@cart") + "/" + job.Var("@f2"), "2/FALSE/-1");

    // Taken back from the worker, the settings stay as they were given.
    style.bRunningTurn = 1;
    style.fYLength = 0.0f;
    pManager->CopyWorkerSettingsFrom(&job.worker);
    EXPECT_EQ(style.bRunningTurn, 0);
    EXPECT_EQ(style.bSmoothing, 0);
    EXPECT_FLOAT_EQ(style.fSmoothingLength, 2.5f);
    EXPECT_FLOAT_EQ(style.fYLength, 0.5f);
}

TEST(WorkerSettingCommands, HandlingTimes)
{
    SSettingJob job;
    ASSERT_TRUE(job.RunAll({"SET_WORKER_TIME, PICKUP_TIME, 2.5", "SET_WORKER_TIME, DELIVER_TIME, 4",
                            "SET_WORKER_TIME, PICKUP_SIMULATION_TIME, 9",
                            "GET_WORKER_TIME, PICKUP_TIME, @pick",
                            "GET_WORKER_TIME, DELIVER_TIME, @deliver"}));
    EXPECT_FLOAT_EQ(job.worker.GetPickTime(), 2.5f);
    EXPECT_FLOAT_EQ(job.worker.GetDeliverTime(), 4.0f);
    EXPECT_FLOAT_EQ(job.worker.GetVariables().GetFloat("@pick"), 2.5f);
    EXPECT_FLOAT_EQ(job.worker.GetVariables().GetFloat("@deliver"), 4.0f);
    EXPECT_FALSE(job.RunAll({"SET_WORKER_TIME, pickup_time, 1"})) << "upper case only";
    EXPECT_FALSE(job.RunAll({"GET_WORKER_TIME, PICKUP_SIMULATION_TIME, @t"}));
}

TEST(WorkerSettingCommands, LoadsOfTheWorker)
{
    SSettingJob job;
    EXPECT_FALSE(job.RunAll({"SET_WORK_SIZE, 1, 2, 3"})) << "nothing carried";
    CGLBox* pC = job.AddBox("C", "D2", "B1");
    CGLBox* pA = job.AddBox("A", "D3", "B3");
    CGLBox* pB = job.AddBox("B", "D1", "B2");
    job.worker.GetWorkList() = {pC, pA, pB};
    ASSERT_TRUE(job.RunAll({"SET_WORK_SIZE, 0.4, 0.3, 0.2", "GET_WORK_SIZE, @l, @w, @h"}));
    EXPECT_FLOAT_EQ(pC->GetLength(), 0.4f);
    EXPECT_FLOAT_EQ(job.worker.GetVariables().GetFloat("@w"), pC->GetWidth());

    ASSERT_TRUE(job.RunAll({"SORT_MY_WORKS, Destination"}));
    EXPECT_EQ(Names(job.worker.GetWorkList()), "B C A ");
    ASSERT_TRUE(job.RunAll({"SORT_MY_WORKS, barcode"}));
    EXPECT_EQ(Names(job.worker.GetWorkList()), "C B A ");
    EXPECT_FALSE(job.RunAll({"SORT_MY_WORKS, name"}));
    {
        // Equal keys: each place is exchanged with every later smaller key, so X and Y swap.
        CGLBox* pX = job.AddBox("X", "D2", "");
        CGLBox* pY = job.AddBox("Y", "D2", "");
        CGLBox* pZ = job.AddBox("Z", "D1", "");
        job.worker.GetWorkList() = {pX, pY, pZ};
        ASSERT_TRUE(job.RunAll({"SORT_MY_WORKS, destination"}));
        EXPECT_EQ(Names(job.worker.GetWorkList()), "Z Y X ");
        job.worker.GetWorkList() = {pC, pB, pA};
    }

    pA->SetShiwakeCode("S3");
    pA->SetRoute("R3");
    ASSERT_TRUE(job.RunAll({"GET_MY_WORK_INFO, 3, @n, @d, @b, @s, @r"}));
    EXPECT_TRUE(job.worker.GetConditionResult());
    EXPECT_EQ(job.Var("@n") + job.Var("@d") + job.Var("@b") + job.Var("@s") + job.Var("@r"),
              "AD3B3S3R3");
    for (const char* pszLine : {"GET_MY_WORK_INFO, 0, @n", "GET_MY_WORK_INFO, 4, @n"})
    {
        job.worker.SetConditionResult(true);
        ASSERT_TRUE(job.RunAll({pszLine}));
        EXPECT_FALSE(job.worker.GetConditionResult()) << pszLine;
    }

    // A picking cart in hand: its first list, then its second.
    auto* pCart = job.Add<CGLPickingCart>("CART");
    pCart->GetWorkList() = {pA};
    pCart->GetWorkList2() = {pB};
    job.worker.GetWorkList().clear();
    ASSERT_TRUE(job.worker.TakeInHand(pCart));
    ASSERT_TRUE(job.RunAll({"GET_MY_WORK_INFO, 2, @n", "SORT_MY_WORKS, route"}));
    EXPECT_EQ(job.Var("@n"), "B");
    pCart->GetWorkList().clear();
    pCart->GetWorkList2().clear();

    // The code replaces the one before: picking, then replenish leaves 4 alone.
    ASSERT_TRUE(
        job.RunAll({"SET_PURPOSE_OF_WORK, A, picking", "SET_PURPOSE_OF_WORK, A, Replenish"}));
    EXPECT_TRUE(pA->HasPurposeFlag4());
    EXPECT_FALSE(pA->HasPurposeFlag2());
    EXPECT_EQ(pA->GetPackCount(), 4);
    ASSERT_TRUE(job.RunAll({"SET_PURPOSE_OF_WORK, A, DEPALLETIZE"}));
    EXPECT_EQ(pA->GetPackCount(), 8);
    EXPECT_FALSE(job.RunAll({"SET_PURPOSE_OF_WORK, A, store"}));
    EXPECT_FALSE(job.RunAll({"SET_PURPOSE_OF_WORK, NOBODY, picking"}));
}

// Each key sorts by its own attribute of the loads: the sorting code and the route as well as
// the destination and the barcode, whatever the case of the key.
TEST(WorkerSettingCommands, EachSortKeyOrdersTheLoadsByItsOwnAttribute)
{
    SSettingJob job;
    CGLBox* pA = job.AddBox("A", "D2", "B3");
    CGLBox* pB = job.AddBox("B", "D3", "B1");
    CGLBox* pC = job.AddBox("C", "D1", "B2");
    pA->SetShiwakeCode("S1");
    pB->SetShiwakeCode("S2");
    pC->SetShiwakeCode("S3");
    pA->SetRoute("R3");
    pB->SetRoute("R1");
    pC->SetRoute("R2");
    const struct
    {
        const char* pszKey;
        const char* pszOrder;
    } cases[] = {{"DESTINATION", "C A B "},
                 {"Barcode", "B C A "},
                 {"shiwake", "A B C "},
                 {"ROUTE", "B C A "}};
    for (const auto& c : cases)
    {
        job.worker.GetWorkList() = {pC, pB, pA};
        ASSERT_TRUE(job.RunAll({std::string("SORT_MY_WORKS, ") + c.pszKey}));
        EXPECT_EQ(Names(job.worker.GetWorkList()), c.pszOrder) << c.pszKey;
    }
    job.worker.GetWorkList().clear();
}

// A pallet resized by a worker, by a command or at pickup, lays its loads out as a pallet of
// that size would: the loads' places follow the new length and width.
TEST(WorkerSettingCommands, AResizedPalletLaysItsLoadsOutAgain)
{
    auto palletWithTwoBoxes = [](SSettingJob& job, const char* pszName, float fLength, float fWidth)
    {
        auto* pPallet = job.Add<CGLPallet>(pszName);
        pPallet->SetSize(fLength, fWidth, 1.0f);
        for (int i = 0; i < 2; ++i)
        {
            auto* pBox = job.Add<CGLBox>((std::string(pszName) + "_B" + std::to_string(i)).c_str());
            pBox->SetSize(0.3f, 0.3f, 0.2f);
            EXPECT_EQ(pPallet->AddBox(pBox), 1);
        }
        return pPallet;
    };
    auto expectSameLayout = [](CGLPallet& pallet, CGLPallet& reference)
    {
        ASSERT_EQ(pallet.GetWorkList().size(), reference.GetWorkList().size());
        for (std::size_t i = 0; i < pallet.GetWorkList().size(); ++i)
        {
            EXPECT_FLOAT_EQ(pallet.GetWorkList()[i]->GetPositionX(),
                            reference.GetWorkList()[i]->GetPositionX())
                << i;
            EXPECT_FLOAT_EQ(pallet.GetWorkList()[i]->GetPositionY(),
                            reference.GetWorkList()[i]->GetPositionY())
                << i;
        }
    };
    SSettingJob job;
    CGLPallet* pReference = palletWithTwoBoxes(job, "REF", 2.0f, 1.2f);

    CGLPallet* pByCommand = palletWithTwoBoxes(job, "P1", 1.0f, 1.0f);
    job.worker.GetWorkList() = {pByCommand};
    ASSERT_TRUE(job.RunAll({"SET_WORK_SIZE, 2.0, 1.2, 1.0"}));
    expectSameLayout(*pByCommand, *pReference);
    job.worker.GetWorkList().clear();

    // The pickup setting takes the length, the height and then the width.
    CGLPallet* pAtPickup = palletWithTwoBoxes(job, "P2", 1.0f, 1.0f);
    ASSERT_TRUE(job.RunAll({"SET_INFO_AT_PICKUP, WORK_SIZE, 2.0, 1.0, 1.2"}));
    job.worker.SetPower(1);
    ASSERT_EQ(job.worker.AddBox(pAtPickup), 1);
    EXPECT_FLOAT_EQ(pAtPickup->GetWidth(), 1.2f);
    expectSameLayout(*pAtPickup, *pReference);
}

TEST(WorkerSettingCommands, WhatTheNextPickedLoadGetsAndGives)
{
    SSettingJob job;
    ASSERT_TRUE(job.RunAll(
        {"SET_INFO_AT_PICKUP, work_size, 1.0, 2.0, 3.0", "SET_INFO_AT_PICKUP, BARCODE, @code"}));
    EXPECT_EQ(job.worker.GetPickupSettingsMask(), W::PICKUP_SIZE | W::PICKUP_BARCODE);
    job.worker.GetVariables().SetString("@code", "LATE");
    CGLBox* pBox = job.AddBox("BOX1", "", "");
    job.worker.ApplyPickupSettings(pBox);
    EXPECT_FLOAT_EQ(pBox->GetLength(), 1.0f);
    EXPECT_FLOAT_EQ(pBox->GetWidth(), 3.0f);
    EXPECT_FLOAT_EQ(pBox->GetHeight(), 2.0f);
    EXPECT_EQ(pBox->GetBarCode(), "LATE") << "the variable is read at pickup";

    EXPECT_FALSE(job.RunAll({"SET_INFO_AT_PICKUP, COLOUR, 1"}));
    EXPECT_FALSE(job.RunAll({"GET_INFO_AT_PICKUP, BARCODE, literal"}));
    EXPECT_FALSE(job.RunAll({"GET_INFO_AT_PICKUP, BANK_BAY_LEVEL, @loc, @bank, @none"}))
        << "every slot needs a variable";
    EXPECT_EQ(job.worker.GetPickupInformationMask(), 0u);
    ASSERT_TRUE(job.RunAll({"GET_INFO_AT_PICKUP, destination, @dest"}));
    EXPECT_EQ(job.worker.GetPickupInformationMask(), W::PICKUP_DESTINATION);
    CGLBox* pOther = job.AddBox("BOX2", "D9", "");
    job.worker.StorePickupInformation(pOther);
    EXPECT_EQ(job.Var("@dest"), "D9");
}

TEST(WorkerSettingCommands, TextsOfTheEventLogs)
{
    SSettingJob job;
    job.worker.SetManagerName("M");
    ASSERT_TRUE(job.RunAll({"SET_LOG_AT_START_AND_ARRIVED, 1, a, 2, b"}));
    EXPECT_EQ(job.worker.GetStatusText(34), "1,a,M");
    EXPECT_EQ(job.worker.GetStatusText(35), "2,b,M");
    job.worker.GetVariables().SetString("@n", "7");
    ASSERT_TRUE(
        job.RunAll({"SET_LOG_AT_ARRIVEDPOINT, @n, in", "SET_LOG_AT_STARTPOINT",
                    "SET_LOG_AT_MISSING_PRODUCT, 3, none", "SET_LOG_AT_ENTRANCE, 4, e, 5, f"}));
    job.worker.GetVariables().SetString("@n", "8");
    EXPECT_EQ(job.worker.GetStatusText(35), "7,in,M") << "read when the line ran; replaced";
    EXPECT_EQ(job.worker.GetStatusText(34), ",,M");
    EXPECT_EQ(job.worker.GetStatusText(33), "3,none,M");
    EXPECT_EQ(job.worker.GetStatusText(31) + "|" + job.worker.GetStatusText(32), "4,e,M|5,f,M");

    ASSERT_TRUE(job.RunAll({"SET_LOG_AT_STAIRWAY, 1, up, 2, mid, 3, down"}));
    std::string strStairs;
    for (int i = 0; i < 6; ++i)
        strStairs += job.worker.GetStatusText(i) + ";";
    EXPECT_EQ(strStairs, "1;up;2;mid;3;down;");
    ASSERT_TRUE(job.RunAll({"SET_LOG_AT_AREA, 6, in, 7, out", "RESET_LOG_AT_STAIRWAY",
                            "RESET_LOG_AT_AREA", "SET_LOG_AT_AREA, 9"}));
    std::string strCleared;
    for (int i : {0, 1, 2, 3, 4, 5, 66, 67, 68})
        strCleared += job.worker.GetStatusText(i);
    EXPECT_EQ(strCleared, "");
    EXPECT_EQ(job.worker.GetStatusText(65), "9");
}

// A line with an empty location text gives bank, bay and level apart (a text line cannot: its
// empty field would end the arguments); a rotation and a scale reach the load, and the load's own
// location and scale reach the variables first.
TEST(WorkerSettingCommands, LocationRotationAndScaleAtPickup)
{
    SSettingJob job;
    job.worker.SetPower(1);
    CMessage line;
    line.SetCommand("SET_INFO_AT_PICKUP");
    line.SetStringParam("InfoType", "BANK_BAY_LEVEL");
    line.SetStringParam("Data1", "");
    line.SetStringParam("Data2", "2");
    line.SetStringParam("Data3", "3");
    line.SetStringParam("Data4", "4");
    ASSERT_TRUE(job.table.ExecuteLine(line));
    ASSERT_TRUE(
        job.RunAll({"SET_INFO_AT_PICKUP, WORK_ROTATE, 10, 20, 30",
                    "SET_INFO_AT_PICKUP, WORK_SCALE, 2.5", "SET_INFO_AT_PICKUP, ROUTE, ::Self_Name",
                    "GET_INFO_AT_PICKUP, BANK_BAY_LEVEL, @loc, @b, @y, @l",
                    "GET_INFO_AT_PICKUP, WORK_SCALE, @s1, @s2, @s3"}));
    CGLBox* pBox = job.AddBox("BOX1", "", "");
    pBox->SetLocation(5, 6, 7);
    ASSERT_EQ(job.worker.AddBox(pBox), 1);
    int b = 0, y = 0, l = 0;
    pBox->GetLocation(&b, &y, &l);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(y, 3);
    EXPECT_EQ(l, 4);
    EXPECT_FLOAT_EQ(pBox->GetRotationX(), 10.0f);
    EXPECT_FLOAT_EQ(pBox->GetRotationY(), 20.0f);
    EXPECT_FLOAT_EQ(pBox->GetRotationZ(), 30.0f);
    EXPECT_FLOAT_EQ(pBox->GetScale(), 2.5f);
    EXPECT_EQ(pBox->GetRoute(), "BOX1");
    EXPECT_EQ(job.Var("@loc"), "05-06-07");
    EXPECT_EQ(job.worker.GetVariables().GetInt("@b"), 5);
    EXPECT_EQ(job.worker.GetVariables().GetInt("@l"), 7);
    EXPECT_FLOAT_EQ(job.worker.GetVariables().GetFloat("@s3"), 1.0f);

    ASSERT_TRUE(job.RunAll({"SET_INFO_AT_PICKUP, BANK_BAY_LEVEL, S-01-02-03"}));
    CGLBox* pOther = job.AddBox("BOX2", "", "");
    ASSERT_EQ(job.worker.AddBox(pOther), 1);
    pOther->GetLocation(&b, &y, &l);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(l, 3);
}

// The variables named for the size and the rotation of the next load take its values in the
// order the arguments name them: length, width, height and the rotations about X, Y and Z (the
// worker's hands turn the load about the height axis as they take it, so Z is not stated here;
// X and Y in their places leave Z only its own).
TEST(WorkerSettingCommands, TheNextPickedLoadGivesItsSizeAndRotationInArgumentOrder)
{
    SSettingJob job;
    job.worker.SetPower(1);
    ASSERT_TRUE(job.RunAll({"GET_INFO_AT_PICKUP, WORK_SIZE, @l, @w, @h",
                            "GET_INFO_AT_PICKUP, work_rotate, @rx, @ry, @rz"}));
    CGLBox* pBox = job.AddBox("BOX1", "", "");
    pBox->SetSize(0.5f, 0.25f, 0.75f);
    pBox->SetRotation(10.0f, 30.0f, 20.0f); // X, then Z, then Y
    ASSERT_EQ(job.worker.AddBox(pBox), 1);
    const struct
    {
        const char* pszVariable;
        float fValue;
    } cases[] = {{"@l", 0.5f}, {"@w", 0.25f}, {"@h", 0.75f}, {"@rx", 10.0f}, {"@ry", 20.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(job.worker.GetVariables().GetFloat(c.pszVariable), c.fValue)
            << c.pszVariable;
    EXPECT_EQ(job.worker.GetPickupInformationMask(), 0u) << "used once";
}

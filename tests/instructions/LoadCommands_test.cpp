#include "control/BatchFileReader.h"
#include "control/batch/GLBatchDevice.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/cranes/GLLifter.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/DePalletizingStation.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PalletizingStation.h"
#include "devices/loads/PalletizingStation2.h"
#include "devices/loads/PickingCart.h"
#include "devices/loads/StationDeck.h"
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLQUVPackStation.h"
#include "devices/storage/GLStock.h"
#include "elements/DummyBox.h"
#include "platform/ObList.h"
#include "tests/instructions/InstructionJob.h"
#include "tests/support/OpenedModel.h"
#include "workers/ParametersOfILM.h"

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <unistd.h>

namespace
{
// A box whose missing mark a test sets: the load classes keep no mark of their own yet.
class CMarkedBox : public CGLBox
{
public:
    bool HasMissingItems() override { return m_bMissing; }
    bool m_bMissing = false;
};

struct SLoadJob : SJob
{
    ~SLoadJob()
    {
        worker.GetWorkList().clear();
        worker.GetWorkList2().clear();
        worker.m_pHeldObject1 = nullptr;
    }

    template <class T> T* Add(const std::string& strName)
    {
        auto* p = new T;
        p->m_strName = strName;
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        return p;
    }
    template <class T> T* AddLoad(const std::string& strName, const std::string& strBarCode)
    {
        T* p = Add<T>(strName);
        p->SetBarCode(strBarCode);
        return p;
    }
    // Puts the load into a list of the holder (1 work list, 2 second list) as it stands.
    static void Put(CGLElement& holder, CGLElement* pLoad, int nList = 1)
    {
        (nList == 1 ? holder.GetWorkList() : holder.GetWorkList2()).push_back(pLoad);
        pLoad->SetParentLink(&holder);
    }
    void Hold(CGLElement* pLoad) { worker.m_pHeldObject1 = pLoad; }
    CGLBoxOfCarton* Carton(const std::string& strName, const std::string& strProduct, int nCount)
    {
        auto* p = Add<CGLBoxOfCarton>(strName);
        p->SetProductCode(strProduct);
        p->SetQuantity(nCount);
        return p;
    }

    CParametersOfILM& Vars() { return worker.GetVariables(); }
};
} // namespace

TEST(LoadQueryCommands, TypeTextsOfTheLoadInHand)
{
    SLoadJob job;
    ASSERT_TRUE(job.RunAll({"GET_CHILD_TYPE, @t"}));
    EXPECT_EQ(job.Var("@t"), "");
    for (const auto& [pLoad, pszType] :
         {std::pair<CGLElement*, const char*>{job.Add<CGLPallet>("PL"), ""},
          {job.Add<CGLPickingCart>("CART"), "Oricon"},
          {job.Add<CGLOricon>("OC"), "Oricon"},
          {job.Add<CGLPalletOfBara>("PB"), "Pallet"},
          {job.Add<CGLBoxOfCarton>("CT"), "Box"},
          {job.Add<CGLBox>("BX"), "Box"}})
    {
        job.Hold(pLoad);
        ASSERT_TRUE(job.RunAll({"SET_VALUE, @t, none", "GET_CHILD_TYPE, @t"}));
        EXPECT_EQ(job.Var("@t"), pszType) << pLoad->m_strName;
    }
}

TEST(LoadQueryCommands, CurrentWorkQueriesFailWithoutOne)
{
    SLoadJob job;
    for (const char* pszLine : {"GET_CHILD_NAME, @n", "GET_BARCODE_FROM_CHILD, @b",
                                "GET_BARA_COUNT_IN_CHILD, @c", "GET_SYOUHIN_CODE_OF_CHILD, @s"})
        EXPECT_FALSE(job.RunAll({pszLine})) << pszLine;

    // A pallet of loose goods with two outer cartons of 12 pieces.
    auto* pBara = job.AddLoad<CGLPalletOfBara>("PB", "PB1");
    for (const char* pszName : {"C1", "C2"})
    {
        CGLBoxOfCarton* pCarton = job.Carton(pszName, "P", 12);
        pCarton->SetPackUnit("OUTER");
        SLoadJob::Put(*pBara, pCarton, 2);
    }
    job.Hold(pBara);
    ASSERT_TRUE(job.RunAll({"GET_BARA_COUNT_IN_CHILD, @c", "GET_CHILD_NAME, @n",
                            "GET_SYOUHIN_CODE_OF_CHILD, @s", "GET_BOX_COUNT_IN_CHILD, @k"}));
    EXPECT_EQ(job.Var("@c"), "24");
    EXPECT_EQ(job.Var("@n"), "PB");
    EXPECT_EQ(job.Var("@s"), "P");

    // A pallet whose last counted load is a folding container: no product code, no failure.
    auto* pPallet = job.Add<CGLPallet>("PL");
    SLoadJob::Put(*pPallet, job.Carton("C3", "Q", 1));
    SLoadJob::Put(*pPallet, job.Add<CGLOricon>("OC"));
    job.Hold(pPallet);
    ASSERT_TRUE(job.RunAll({"SET_VALUE, @s, x", "GET_SYOUHIN_CODE_OF_CHILD, @s"}));
    EXPECT_EQ(job.Var("@s"), "");
    EXPECT_FALSE(job.RunAll({"GET_PACKING_CASE_ID_OF_CHILD, @id, @dest"}));
}

// The codes of the current work: the load in hand, else the head of the worker's work list, else
// the head of its second list. A pallet's box count takes both its lists, placeholders skipped;
// the inspection category is a pallet of loose goods' own and a carton's pack category.
TEST(LoadQueryCommands, CodesAndCountsOfTheCurrentWork)
{
    SLoadJob job;
    auto* pPallet = job.AddLoad<CGLPallet>("PL", "PL1");
    pPallet->SetLoadText2("G1");
    pPallet->SetDestination("D1");
    pPallet->SetShiwakeCode("S1");
    SLoadJob::Put(*pPallet, job.Carton("C1", "P", 1));
    SLoadJob::Put(*pPallet, job.Add<CDummyBox>("DUMMY"));
    SLoadJob::Put(*pPallet, job.Carton("C2", "P", 1), 2);
    SLoadJob::Put(*pPallet, job.Carton("C3", "Q", 1), 2);
    auto* pBara = job.Add<CGLPalletOfBara>("PB");
    pBara->SetKenpinKubun("K1");
    CGLBoxOfCarton* pCarton = job.Carton("CT", "P", 2);
    pCarton->SetPackKubun("PK");
    pCarton->SetBarCode("CT1");
    auto* pBox = job.AddLoad<CGLBox>("BX", "BX1");
    const Texts lines = {"GET_CHILD_NAME, @n",
                         "GET_GROUP_ID, @g",
                         "GET_BARCODE_FROM_CHILD, @b",
                         "GET_DESTINATION_FROM_CHILD, @d",
                         "GET_SHIWAKECODE_FROM_CHILD, @s",
                         "GET_SHIWAKECODE_OF_CHILD, @s2",
                         "GET_BOX_COUNT_IN_CHILD, @k"};
    const auto codes = [&]
    {
        return job.Var("@n") + " " + job.Var("@g") + " " + job.Var("@b") + " " + job.Var("@d") +
               " " + job.Var("@s") + " " + job.Var("@s2") + " " + job.Var("@k");
    };

    job.Hold(pPallet);
    job.worker.GetWorkList().push_back(pCarton);
    ASSERT_TRUE(job.RunAll(lines));
    EXPECT_EQ(codes(), "PL G1 PL1 D1 S1 S1 3") << "the load in hand";
    job.Hold(nullptr);
    job.worker.GetWorkList2().push_back(pBox);
    ASSERT_TRUE(job.RunAll({"GET_CHILD_NAME, @n", "GET_BARCODE_FROM_CHILD, @b"}));
    EXPECT_EQ(job.Var("@n") + " " + job.Var("@b"), "CT CT1") << "the head of the work list";
    job.worker.GetWorkList().clear();
    ASSERT_TRUE(job.RunAll({"GET_CHILD_NAME, @n", "GET_BOX_COUNT_IN_CHILD, @k"}));
    EXPECT_EQ(job.Var("@n") + " " + job.Var("@k"), "BX 0") << "the head of the second list";
    job.worker.GetWorkList2().clear();

    for (const auto& [pLoad, pszType] :
         {std::pair<CGLElement*, const char*>{pBara, "K1"}, {pCarton, "PK"}, {pBox, nullptr}})
    {
        job.Hold(pLoad);
        ASSERT_TRUE(job.RunAll({"SET_VALUE, @t, none"}));
        EXPECT_EQ(job.RunAll({"GET_KENPIN_KUBUN_OF_CHILD, @t"}), pszType != nullptr)
            << pLoad->m_strName;
        EXPECT_EQ(job.Var("@t"), pszType ? pszType : "none") << pLoad->m_strName;
    }
}

// A load of the named device's or the worker's own work list: an empty bar code takes the first.
TEST(LoadQueryCommands, EmptyWorkByBarCodeOfTheWorkerOrADevice)
{
    SLoadJob job;
    auto* pEmpty = job.AddLoad<CGLPallet>("EMPTY", "E1");
    auto* pFull = job.AddLoad<CGLPallet>("FULL", "F1");
    SLoadJob::Put(*pFull, job.Add<CGLBox>("BX"));
    job.worker.GetWorkList() = {pEmpty, pFull};
    struct
    {
        const char* pszLine;
        const char* pszSet;
    } const aCases[] = {{"CHECK_EMPTY_WORK_BY_BARCODE, @set, @none, F1", "FALSE"},
                        {"CHECK_EMPTY_WORK_BY_BARCORD, @set, @none, E1", "TRUE"},
                        {"CHECK_EMPTY_WORK_BY_BARCODE, @set, @none, @none", "TRUE"},
                        {"CHECK_EMPTY_WORK_BY_BARCODE, @set, FULL, @none", "TRUE"}};
    for (const auto& c : aCases)
    {
        ASSERT_TRUE(job.RunAll({"SET_VALUE, @set, none", c.pszLine})) << c.pszLine;
        EXPECT_EQ(job.Var("@set"), c.pszSet) << c.pszLine;
    }
    EXPECT_FALSE(job.RunAll({"CHECK_EMPTY_WORK_BY_BARCODE, @set, NOBODY, @none"}));
    EXPECT_FALSE(job.RunAll({"CHECK_EMPTY_WORK_BY_BARCODE, @set, EMPTY, @none"}))
        << "its work list holds nothing";
}

TEST(LoadQueryCommands, PieceCountInChildCountsBoxesAsOnePiece)
{
    SLoadJob job;
    // A plain pallet with two boxes and an outer carton of 5, and a box on its own.
    auto* pPallet = job.Add<CGLPallet>("PL");
    SLoadJob::Put(*pPallet, job.Add<CGLBox>("B1"));
    SLoadJob::Put(*pPallet, job.Add<CGLBox>("B2"));
    CGLBoxOfCarton* pCarton = job.Carton("C1", "P", 5);
    pCarton->SetPackUnit("OUTER");
    SLoadJob::Put(*pPallet, pCarton);
    for (const auto& [pLoad, pszCount] : {std::pair<CGLElement*, const char*>{pPallet, "7"},
                                          {job.Add<CGLBox>("B3"), "1"},
                                          {job.Add<CGLPallet>("EMPTY"), "0"}})
    {
        job.Hold(pLoad);
        ASSERT_TRUE(job.RunAll({"GET_BARA_COUNT_IN_CHILD, @c"}));
        EXPECT_EQ(job.Var("@c"), pszCount) << pLoad->m_strName;
    }
}

// The case identifier of a carton or folding container in hand, with its route only when it has
// one; the categories of a carton and of a pallet of loose goods, its own or its products'.
TEST(LoadQueryCommands, CaseIdAndCategoriesOfTheLoadInHand)
{
    SLoadJob job;
    CGLBoxOfCarton* pCarton = job.Carton("C1", "P1", 3);
    pCarton->SetRecordID("CASE-1");
    pCarton->SetKubun(1, "K-CARTON");
    job.Hold(pCarton);
    ASSERT_TRUE(job.RunAll({"SET_VALUE, @dest, kept", "GET_PACKING_CASE_ID_OF_CHILD, @id, @dest"}));
    EXPECT_EQ(job.Var("@id") + "/" + job.Var("@dest"), "CASE-1/kept") << "no route: Dest stays";
    pCarton->SetRoute("R7");
    ASSERT_TRUE(job.RunAll({"GET_PACKING_CASE_ID_OF_CHILD, @id, @dest"}));
    EXPECT_EQ(job.Var("@dest"), "R7");
    auto* pOricon = job.Add<CGLOricon>("OC");
    pOricon->SetRecordID("CASE-2");
    job.Hold(pOricon);
    ASSERT_TRUE(job.RunAll({"GET_PACKING_CASE_ID_OF_CHILD, @id, @dest"}));
    EXPECT_EQ(job.Var("@id"), "CASE-2");

    auto* pBara = job.Add<CGLPalletOfBara>("PB");
    pBara->SetKubun(1, "K-PALLET");
    CGLBoxOfCarton* pInner = job.Carton("C2", "P2", 4);
    pInner->SetKubun(1, "K-P2");
    SLoadJob::Put(*pBara, pInner, 2);
    // A pallet whose only carton has no product code, and a pallet without products.
    auto* pNoCode = job.Add<CGLPalletOfBara>("PN");
    CGLBoxOfCarton* pUncoded = job.Carton("C3", "", 2);
    pUncoded->SetKubun(1, "K-UNCODED");
    SLoadJob::Put(*pNoCode, pUncoded, 2);
    job.Add<CGLPalletOfBara>("P0");
    job.Add<CGLBox>("BX");
    struct
    {
        const char* pszLine;
        const char* pszKubun;
    } const aCases[] = {
        {"GET_KUBUN, C1, @none, 1, 0, @k", "K-CARTON"},
        {"GET_KUBUN, PB, @none, 1, 0, @k", "K-PALLET"},
        {"GET_KUBUN, PB, P2, 1, 1, @k", "K-P2"},
        {"GET_KUBUN, PB, @none, 1, 1, @k", "K-P2"},
        {"GET_KUBUN, PB, P9, 1, 1, @k", ""},
        {"GET_KUBUN, PN, @none, 1, 1, @k", "K-UNCODED"},
        {"GET_KUBUN, P0, @none, 1, 1, @k", ""},
    };
    for (const auto& c : aCases)
    {
        ASSERT_TRUE(job.RunAll({"SET_VALUE, @k, none", c.pszLine})) << c.pszLine;
        EXPECT_EQ(job.Var("@k"), c.pszKubun) << c.pszLine;
    }
    EXPECT_FALSE(job.RunAll({"GET_KUBUN, BX, @none, 1, 0, @k"}));
    EXPECT_FALSE(job.RunAll({"GET_KUBUN, NOBODY, @none, 1, 0, @k"}));
}

// A device's parent, the load its first holder holds, and the type of the first load of its work
// list that is not a placeholder.
TEST(LoadQueryCommands, ParentHeldLoadAndContentsTypeOfADevice)
{
    SLoadJob job;
    auto* pConveyor = job.Add<CGLConveyer>("CV");
    auto* pOricon = job.Add<CGLOricon>("OC");
    SLoadJob::Put(*pConveyor, pOricon);
    pOricon->SetParentDevice(pConveyor);
    SLoadJob::Put(*pOricon, job.Add<CDummyBox>("DUMMY"));
    SLoadJob::Put(*pOricon, job.Carton("C1", "P", 1));
    ASSERT_TRUE(job.RunAll({"GET_PARENT_NAME, OC, @p", "GET_ORICON_CONTENTS_TYPE, OC, @t"}));
    EXPECT_EQ(job.Var("@p") + "/" + job.Var("@t"), "CV/Box");
    EXPECT_FALSE(job.RunAll({"GET_PARENT_NAME, NOBODY, @p"}));
    EXPECT_FALSE(job.RunAll({"GET_CHILD_ARROW, CV, @a"})) << "nothing in the first holder";
    pConveyor->m_pHeldObject1 = pOricon;
    ASSERT_TRUE(job.RunAll({"GET_CHILD_ARROW, CV, @a", "GET_CHILD_COUNT, CV, @n"}));
    EXPECT_EQ(job.Var("@a") + "/" + job.Var("@n"), "OC/1");
    pConveyor->m_pHeldObject1 = nullptr;
}

TEST(LoadQueryCommands, LastPickOne)
{
    SLoadJob job;
    ASSERT_TRUE(job.RunAll({"SET_VALUE, @b, x", "GET_BARCODE_FROM_LAST_PICK_ONE, @b",
                            "GET_DESTINATION_FROM_LAST_PICK_ONE, @d, 2"}));
    EXPECT_EQ(job.Var("@b"), "");
    EXPECT_EQ(job.Var("@d"), "");

    auto* pCart = job.AddLoad<CGLPallet>("PL", "PL1");
    auto* pCase = job.AddLoad<CGLPallet>("CASE", "CASE1");
    pCase->SetDestination("D1");
    SLoadJob::Put(*pCart, pCase);
    job.Hold(pCart);
    ASSERT_TRUE(job.RunAll(
        {"GET_BARCODE_FROM_LAST_PICK_ONE, @b", "GET_DESTINATION_FROM_LAST_PICK_ONE, @d, 1"}));
    EXPECT_EQ(job.Var("@b"), "CASE1");
    EXPECT_EQ(job.Var("@d"), "D1");
    EXPECT_FALSE(job.RunAll({"GET_DESTINATION_FROM_LAST_PICK_ONE, @d, 2"}))
        << "the last pick one holds nothing";
    auto* pInner = job.AddLoad<CGLBox>("IN", "IN1");
    pInner->SetDestination("D2");
    SLoadJob::Put(*pCase, pInner);
    ASSERT_TRUE(job.RunAll({"GET_DESTINATION_FROM_LAST_PICK_ONE, @d, 2"}));
    EXPECT_EQ(job.Var("@d"), "D2");
}

// With nothing in hand the last pick one is the tail of the worker's own work list: the bar code
// and destination take its last entry whatever it is, the sorting code its last counted load, and
// the level is not looked at.
TEST(LoadQueryCommands, LastPickOneOfTheWorkersOwnList)
{
    SLoadJob job;
    auto* pBox = job.AddLoad<CGLBox>("BX", "B1");
    pBox->SetShiwakeCode("S1");
    pBox->SetDestination("D1");
    auto* pPlaceholder = job.AddLoad<CDummyBox>("DUMMY", "B-DUMMY");
    pPlaceholder->SetDestination("D-DUMMY");
    pPlaceholder->SetShiwakeCode("S-DUMMY");
    job.worker.GetWorkList().push_back(pBox);
    job.worker.GetWorkList().push_back(pPlaceholder);
    ASSERT_TRUE(job.RunAll({"GET_BARCODE_FROM_LAST_PICK_ONE, @b",
                            "GET_DESTINATION_FROM_LAST_PICK_ONE, @d, 2",
                            "GET_SHIWAKECODE_FROM_LAST_PICK_ONE, @s"}));
    EXPECT_EQ(job.Var("@b") + "/" + job.Var("@d") + "/" + job.Var("@s"), "B-DUMMY/D-DUMMY/S1");
}

TEST(LoadQueryCommands, BarCodeSearchesOfADevice)
{
    SLoadJob job;
    auto* pConveyor = job.Add<CGLConveyer>("CV");
    auto* pFull = job.AddLoad<CGLPallet>("PL", "B1");
    SLoadJob::Put(*pFull, job.AddLoad<CGLBox>("BX", "B2"));
    SLoadJob::Put(*pConveyor, pFull);
    ASSERT_TRUE(job.RunAll({"CHECK_EMPTY_WORK_BY_BARCODE, @s, CV, B1",
                            "CHECK_CHILD_ELEMENT, CV, B1, @c", "CHECK_CHILD_ELEMENT, CV, B9, @c2",
                            "GET_CHILD_DEVICE_NAME_BY_BARCODE, CV, B1, @n, @l"}));
    EXPECT_EQ(job.Var("@s"), "FALSE");
    EXPECT_EQ(job.Var("@c") + job.Var("@c2"), "TRUEFALSE");
    EXPECT_EQ(job.Var("@n"), "PL");
    EXPECT_TRUE(job.worker.GetConditionResult());
    EXPECT_FALSE(job.RunAll({"CHECK_EMPTY_WORK_BY_BARCODE, @s, CV, B9"}));
    EXPECT_FALSE(job.RunAll({"CHECK_CHILD_ELEMENT, NOBODY, @none, @c"}));

    // A stock that holds no such bar code writes empty texts and answers FALSE.
    job.Add<CGLStock>("STOCK01");
    ASSERT_TRUE(job.RunAll({"GET_CHILD_DEVICE_NAME_BY_BARCODE, STOCK01, B9, @n, @l"}));
    EXPECT_EQ(job.Var("@n") + job.Var("@l"), "");
    EXPECT_FALSE(job.worker.GetConditionResult());
    {
        // One that holds it names the load and its cell as bank-bay-level in two digits each.
        std::string strName;
        auto* pStock = new CGLStock(0.0f, 0.0f, 0.0f, "STOCK02",
                                    job.doc.NewElementName("STOCK_", strName), &job.doc);
        pStock->SetRackBayCount(4);
        pStock->SetRackSpanCount(1);
        pStock->SetRackSpanCellCount(4);
        job.doc.AddElement(pStock, true);
        ASSERT_NE(AddRackToStock(pStock), nullptr);
        auto* pStored = job.AddLoad<CGLBox>("IN_CELL", "B7");
        int bMerged = 0;
        ASSERT_TRUE(pStock->AddBoxToLocation(pStored, 1, 3, 2, &bMerged));
        ASSERT_TRUE(job.RunAll({"GET_CHILD_DEVICE_NAME_BY_BARCODE, STOCK02, B7, @n, @l"}));
        EXPECT_EQ(job.Var("@n") + " " + job.Var("@l"), "IN_CELL 01-03-02");
        EXPECT_TRUE(job.worker.GetConditionResult());
    }

    // Only a load in the second holder: an empty bar code still sees it.
    auto* pOther = job.Add<CGLConveyer>("CV2");
    pOther->m_pHeldObject2 = job.Add<CGLBox>("BY");
    ASSERT_TRUE(job.RunAll({"CHECK_CHILD_ELEMENT, CV2, @none, @c"}));
    EXPECT_EQ(job.Var("@c"), "TRUE");
    pOther->m_pHeldObject2 = nullptr;
}

// A worker reads the product code of the last carton or folding container that came onto a
// conveyor.
TEST(LoadQueryCommands, LastProductCodeOfAConveyor)
{
    SLoadJob job;
    auto* pConveyor = job.Add<CGLConveyer>("CV");
    CGLBoxOfCarton* pCarton = job.Carton("K1", "P-100", 4);
    pCarton->SetSize(0.3f, 0.3f, 0.3f);
    ASSERT_TRUE(pConveyor->AddBox(pCarton)); // as the conveyor behind hands it over
    ASSERT_TRUE(job.RunAll({"GET_LAST_SYOUHIN_CODE, CV, @s", "GET_LAST_BOX_INFO, CV, @b"}));
    EXPECT_EQ(job.Var("@s") + "/" + job.Var("@b"), "P-100/P-100");
}

// A lifter keeps its floor points in its work list; a worker asking what it holds hears only
// of the load on its platform.
TEST(LoadQueryCommands, ALiftersFloorPointsAreNoLoads)
{
    SLoadJob job;
    auto* pLifter = job.Add<CGLLifter>("LF");
    pLifter->ResetForRun();
    ASSERT_FALSE(pLifter->GetWorkList().empty());
    ASSERT_TRUE(job.RunAll({"CHECK_CHILD_ELEMENT, LF, @none, @c", "CHECK_CASE_ON_DEVICE, LF, st"}));
    EXPECT_EQ(job.Var("@c") + job.Var("st"), "FALSEFALSE");
    ASSERT_TRUE(pLifter->PutLoadOnPlatform(job.Add<CGLBox>("BX"), 1, 0));
    ASSERT_TRUE(job.RunAll({"CHECK_CHILD_ELEMENT, LF, @none, @c", "CHECK_CASE_ON_DEVICE, LF, st"}));
    EXPECT_EQ(job.Var("@c") + job.Var("st"), "TRUETRUE");
}

// A placement station's reserved spots and the placeholders of the loads taken off it keep
// places, not loads: a worker asking what the station holds hears only of its loads.
TEST(LoadQueryCommands, APlacementStationsReservedSpotsAreNoLoads)
{
    SLoadJob job;
    auto* pStation = new CGLKarioki(0.0f, 0.0f, 0.0f, "KR", 900, &job.doc);
    job.doc.AddElement(pStation, true);
    pStation->SetRearrange(0);
    ASSERT_EQ(pStation->AddBox(job.AddLoad<CGLBox>("BX", "B1")), 1);
    ASSERT_EQ(pStation->ReserveSpot(nullptr, 0, 0, 0.0f, 0.0f, 0.0f), 1);
    ASSERT_TRUE(job.RunAll({"CHECK_CHILD_ELEMENT, KR, @none, @c", "CHECK_CASE_ON_DEVICE, KR, st"}));
    EXPECT_EQ(job.Var("@c") + job.Var("st"), "TRUETRUE");
    CGLElement* pTaken = nullptr;
    ASSERT_EQ(pStation->TakeNextLoad(&pTaken), 1);
    ASSERT_EQ(pStation->GetWorkList().size(), 2u); // the load's placeholder and the reserved spot
    ASSERT_TRUE(job.RunAll({"CHECK_CHILD_ELEMENT, KR, @none, @c", "CHECK_CASE_ON_DEVICE, KR, st"}));
    EXPECT_EQ(job.Var("@c") + job.Var("st"), "FALSEFALSE");
}

TEST(LoadChangeCommands, ChildCodesAreWrittenAndReadBack)
{
    SLoadJob job;
    EXPECT_FALSE(job.RunAll({"SET_SHIWAKECODE_TO_CHILD, S1"}));
    auto* pBox = job.AddLoad<CGLBox>("BX", "B1");
    job.worker.GetWorkList().push_back(pBox);
    ASSERT_TRUE(job.RunAll({"SET_SHIWAKECODE_TO_CHILD, S1", "GET_SHIWAKECODE_FROM_CHILD, @s",
                            "SET_BATCH_ID_TO_CHILD, BATCH7", "SET_INFO_TO_CHILD, BarCode, B2",
                            "SET_GROUP_ID, G1", "GET_GROUP_ID, @g"}));
    EXPECT_EQ(job.Var("@s"), "S1");
    EXPECT_EQ(pBox->GetBatchID(), "BATCH7");
    EXPECT_EQ(pBox->GetBarCode(), "B2");
    EXPECT_EQ(job.Var("@g"), "G1");
    EXPECT_FALSE(job.RunAll({"SET_INFO_TO_CHILD, color, red"}));
    EXPECT_FALSE(job.RunAll({"SET_BARCODE_TO_CHILD, X, 3"})) << "nothing at level 3";
}

// The codes of the load in hand are all written, an empty one too; a ChildLevel reaches the load
// that many levels down from the worker, and only that one.
TEST(LoadChangeCommands, CodesOfTheLoadInHandAndOfALoadSomeLevelsDown)
{
    SLoadJob job;
    EXPECT_FALSE(job.RunAll({"SET_CODE_INFO_TO_CHILD, B1, S1, D1"})) << "no current work";
    auto* pPallet = job.AddLoad<CGLPallet>("PL", "P0");
    pPallet->SetShiwakeCode("OLD");
    auto* pBox = job.AddLoad<CGLBox>("BX", "B0");
    SLoadJob::Put(*pPallet, pBox);
    job.Hold(pPallet);
    ASSERT_TRUE(job.RunAll({"SET_CODE_INFO_TO_CHILD, B1, @none, D1"}));
    EXPECT_EQ(pPallet->GetBarCode() + "/" + pPallet->GetShiwakeCode() + "/" +
                  pPallet->GetDestination(),
              "B1//D1");
    ASSERT_TRUE(job.RunAll({"SET_DESTINATION_TO_CHILD, D2, 2", "SET_BARCODE_TO_CHILD, B3, 1",
                            "SET_SHIWAKECODE_TO_CHILD, S4, 2"}));
    EXPECT_EQ(pPallet->GetBarCode() + "/" + pPallet->GetDestination(), "B3/D1");
    EXPECT_EQ(pBox->GetBarCode() + "/" + pBox->GetDestination() + "/" + pBox->GetShiwakeCode(),
              "B0/D2/S4");
    EXPECT_FALSE(job.RunAll({"SET_DESTINATION_TO_CHILD, D5, 3"})) << "nothing three levels down";
    pPallet->GetWorkList().clear();
}

TEST(LoadChangeCommands, DestinationsOfChildrenByTheirMissingMark)
{
    SLoadJob job;
    auto* pMarked = job.AddLoad<CMarkedBox>("M", "BM");
    pMarked->m_bMissing = true;
    auto* pPlain = job.AddLoad<CMarkedBox>("N", "BN");
    auto* pInside = job.AddLoad<CMarkedBox>("I", "BI");
    pInside->m_bMissing = true;
    SLoadJob::Put(*pPlain, pInside);
    job.worker.GetWorkList().push_back(pMarked);
    job.worker.GetWorkList2().push_back(pPlain);

    ASSERT_TRUE(job.RunAll({"SET_DESTINATION_TO_CHILDREN, @none, 0, D1, MISSING, @st"}));
    EXPECT_EQ(pMarked->GetDestination(), "D1");
    EXPECT_NE(pPlain->GetDestination(), "D1");
    EXPECT_NE(pInside->GetDestination(), "D1") << "loads deeper inside are not visited";
    EXPECT_EQ(job.Var("@st"), "TRUE");
    ASSERT_TRUE(job.RunAll({"SET_DESTINATION_TO_CHILDREN, @none, 0, D2, NOT_MISSING, @st"}));
    EXPECT_EQ(pPlain->GetDestination(), "D2");
    EXPECT_EQ(pMarked->GetDestination(), "D1");
    EXPECT_FALSE(job.RunAll({"SET_DESTINATION_TO_CHILDREN, @none, 0, D3, missing, @st"}));
    EXPECT_EQ(pMarked->GetDestination(), "D1");
    // No visited load missing: nothing changes and the status turns FALSE again.
    pMarked->m_bMissing = false;
    ASSERT_TRUE(job.RunAll({"SET_DESTINATION_TO_CHILDREN, @none, 0, D4, MISSING, @st"}));
    EXPECT_EQ(job.Var("@st"), "FALSE");
    EXPECT_EQ(pMarked->GetDestination() + pPlain->GetDestination(), "D1D2");
    pMarked->m_bMissing = true;

    ASSERT_TRUE(job.RunAll({"SET_BARCODE_TO_CHILDREN, @none, 0, NEW"}));
    EXPECT_EQ(pMarked->GetBarCode() + pPlain->GetBarCode() + pInside->GetBarCode(), "NEWNEWBI");

    // The missing checks look at the direct loads only.
    ASSERT_TRUE(
        job.RunAll({"CHECK_IS_MISSING, @none, 0, @m", "GET_MISSING_BARCODE_LIST, @none, 0, @L"}));
    EXPECT_EQ(job.Var("@m"), "TRUE");
    const auto* pList = dynamic_cast<CStringList*>(job.Vars().GetList("@L"));
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->m_aTexts, std::vector<std::string>{"NEW"});
    job.worker.GetWorkList().clear();
    ASSERT_TRUE(
        job.RunAll({"CHECK_IS_MISSING, @none, 0, @m", "GET_MISSING_BARCODE_LIST, @none, 0, @L"}));
    EXPECT_EQ(job.Var("@m"), "FALSE") << "the marked load inside the plain one does not count";
    pList = dynamic_cast<CStringList*>(job.Vars().GetList("@L"));
    ASSERT_NE(pList, nullptr);
    EXPECT_TRUE(pList->m_aTexts.empty());
    EXPECT_FALSE(job.RunAll({"GET_DESTINATION_BARCODE_LIST, @none, 0, L"}));
}

TEST(LoadChangeCommands, DeleteChildrenAndTrackCode)
{
    SLoadJob job;
    job.worker.SetStackHeight(1.5f);
    ASSERT_TRUE(job.RunAll({"DELETE_CHILDREN"}));
    EXPECT_EQ(job.worker.GetCarriedStackHeight(), 0.0f);

    EXPECT_FALSE(job.RunAll({"DO_SET_TRACKCODE, @code"})) << "no load in hand";
    auto* pBox = job.AddLoad<CGLBox>("BX", "B1");
    job.Hold(pBox);
    ASSERT_TRUE(job.RunAll({"SET_VALUE, @code, VALUE", "DO_SET_TRACKCODE, @code"}));
    EXPECT_EQ(job.worker.GetStatusText(45), "@code");
    EXPECT_EQ(pBox->GetDestination(), "@code");

    job.worker.GetWorkList().push_back(job.AddLoad<CGLBox>("BY", "B2"));
    job.worker.SetStackHeight(2.0f);
    ASSERT_TRUE(job.RunAll({"DELETE_CHILDREN"}));
    EXPECT_EQ(job.worker.GetCurrentWork(), nullptr);
    EXPECT_EQ(job.worker.GetCarriedStackHeight(), 0.0f);
}

// Deleting what the worker carries takes the held load and both lists out, frees each from its
// parent and only queues it: the loads leave the document at the end of the step.
TEST(LoadChangeCommands, DeletedChildrenLeaveTheDocumentAtTheEndOfTheStep)
{
    SLoadJob job;
    ASSERT_TRUE(job.RunAll({"DELETE_CHILDREN"})) << "nothing carried";
    auto* pHeld = job.AddLoad<CGLBox>("H", "BH");
    auto* pWork = job.AddLoad<CGLBox>("W", "BW");
    auto* pSecond = job.AddLoad<CGLBox>("S", "BS");
    job.Hold(pHeld);
    SLoadJob::Put(job.worker, pWork);
    SLoadJob::Put(job.worker, pSecond, 2);
    job.worker.SetStackHeight(1.5f);
    ASSERT_TRUE(job.RunAll({"DELETE_CHILDREN"}));
    EXPECT_EQ(job.worker.GetHeldObject1(), nullptr);
    EXPECT_TRUE(job.worker.GetWorkList().empty());
    EXPECT_TRUE(job.worker.GetWorkList2().empty());
    EXPECT_FLOAT_EQ(job.worker.GetCarriedStackHeight(), 0.0f);
    const auto& queue = job.doc.GetRemovalQueue();
    for (CGLElement* p : {static_cast<CGLElement*>(pHeld), static_cast<CGLElement*>(pWork),
                          static_cast<CGLElement*>(pSecond)})
    {
        EXPECT_EQ(p->GetParentDevice(), nullptr) << p->m_strName;
        EXPECT_NE(std::find(queue.begin(), queue.end(), p), queue.end()) << p->m_strName;
        EXPECT_EQ(job.doc.FindElement(p->m_strName), p) << "still there until the step ends";
    }
}

TEST(LoadChangeCommands, MovedContentsThatTheContainerRefusesStayWithTheSource)
{
    SLoadJob job;
    auto* pConveyor = job.Add<CGLConveyer>("CV");
    auto* pTarget = job.AddLoad<CGLOricon>("OC", "OC1");
    SLoadJob::Put(*pConveyor, pTarget);
    auto* pSource = job.AddLoad<CGLPalletOfBara>("SRC", "S1");
    CGLBoxOfCarton* pCarton = job.Carton("C1", "P", 3);
    auto* pPallet = job.AddLoad<CGLPallet>("PL", "P1"); // not a load a container takes
    auto* pKept = job.AddLoad<CGLBox>("KEEP", "K1");
    SLoadJob::Put(*pSource, pCarton, 2);
    SLoadJob::Put(*pSource, pPallet, 2);
    SLoadJob::Put(*pSource, pKept, 1);
    job.Hold(pSource);

    ASSERT_TRUE(job.RunAll({"MOVE_ORICON_CONTENTS_BY_BARCODE, CV, NOCONTAINER"}));
    EXPECT_EQ(pSource->GetWorkList2().size(), 2u) << "no matching container: nothing moves";
    ASSERT_TRUE(job.RunAll({"MOVE_ORICON_CONTENTS_BY_BARCODE, CV, OC1"}));
    EXPECT_EQ(pTarget->CountProduct("P", ""), 3);
    ASSERT_EQ(pSource->GetWorkList2().size(), 1u);
    EXPECT_EQ(pSource->GetWorkList2().front(), pPallet);
    EXPECT_EQ(pPallet->GetParentDevice(), pSource);
    EXPECT_EQ(pSource->GetWorkList().size(), 1u) << "the work list stays";
    EXPECT_FALSE(job.RunAll({"MOVE_ORICON_CONTENTS_BY_BARCODE, NOBODY, OC1"}));
}

TEST(PalletCaseCommands, LocationOfTheBoxOnThePallet)
{
    SLoadJob job;
    CGLBoxOfCarton* pCarton = job.Carton("C1", "P", 1);
    job.Hold(pCarton);
    struct SCase
    {
        const char* pszCode;
        const char* pszExpected;
    };
    for (const SCase& c : {SCase{"A1020304", "STOCKA1 02-03-04 A1-02-03-04"},
                           SCase{"AREA-1-2-3", "STOCKAREA 01-02-03 AREA-01-02-03"},
                           SCase{"A1-02-03", "STOCKA1 -0-2--03 A1--0-2--03"},
                           // Eight bytes as the model's texts are held: a double-byte area.
                           SCase{"東020304", "STOCK東 02-03-04 東-02-03-04"}})
    {
        pCarton->SetLocationCode(c.pszCode);
        ASSERT_TRUE(job.RunAll({"GET_LOCATION_FROM_BOX_ON_PALLET, @d, @l, @a"}));
        EXPECT_EQ(job.Var("@d") + " " + job.Var("@l") + " " + job.Var("@a"), c.pszExpected)
            << c.pszCode;
    }
    job.Hold(job.Add<CGLBox>("BX"));
    EXPECT_FALSE(job.RunAll({"GET_LOCATION_FROM_BOX_ON_PALLET, @d, @l, @a"}));
}

TEST(PalletCaseCommands, LastFlagMovesToTheLastOrFirstLoadOfTheCarrier)
{
    SLoadJob job;
    auto* pPallet = job.Add<CGLPallet>("PL");
    CGLBox* apBoxes[3];
    for (int i = 0; i < 3; ++i)
    {
        apBoxes[i] = job.Add<CGLBox>("B" + std::to_string(i));
        SLoadJob::Put(*pPallet, apBoxes[i]);
    }
    const auto flags = [&]
    {
        std::string str;
        for (CGLBox* p : apBoxes)
            str += p->IsLoadMark2() ? "1" : "0";
        return str;
    };
    for (const auto& [pszReverse, pszExpected] :
         {std::pair{"@none", "001"}, {"REVERSE", "100"}, {"reverse", "001"}})
    {
        ASSERT_TRUE(job.RunAll({std::string("SET_LAST_FLAG_TO_CHILDREN, PL, 0, ") + pszReverse}));
        EXPECT_EQ(flags(), pszExpected) << pszReverse;
    }
    job.Add<CGLPallet>("EMPTY");
    EXPECT_FALSE(job.RunAll({"SET_LAST_FLAG_TO_CHILDREN, EMPTY, 0, REVERSE"}));

    job.worker.GetWorkList().push_back(apBoxes[2]);
    ASSERT_TRUE(job.RunAll({"IS_LASTONE_FLAG", "GET_PALLET_LAST_FLAG, B2, @f",
                            "SET_BATCH_LAST_FLAG, B0, TRUE", "GET_BATCH_LAST_FLAG, B0, @b"}));
    EXPECT_TRUE(job.worker.GetConditionResult());
    EXPECT_EQ(job.Var("@f") + job.Var("@b"), "TRUETRUE");
    // Only the tail of the worker's own work list counts, never the load in its hands.
    job.Hold(apBoxes[2]);
    job.worker.GetWorkList().push_back(apBoxes[0]);
    for (std::size_t nLeft : {2u, 0u})
    {
        job.worker.GetWorkList().resize(nLeft);
        job.worker.SetConditionResult(true);
        ASSERT_TRUE(job.RunAll({"IS_LASTONE_FLAG"}));
        EXPECT_FALSE(job.worker.GetConditionResult()) << nLeft << " loads in the work list";
    }
}

// The end markers and the finish flag live in the loads: a model saved after a job set them
// reads them back as the running one does.
TEST(PalletCaseCommands, EndMarkersAreKeptByAModelSavedAndOpenedAgain)
{
    SLoadJob job;
    auto* pPallet = job.Add<CGLPallet>("PL");
    for (const char* pszName : {"B0", "B1", "B2"})
        SLoadJob::Put(*pPallet, job.Add<CGLBox>(pszName));
    ASSERT_TRUE(
        job.RunAll({"SET_LAST_FLAG_TO_CHILDREN, PL, 0, @none", "SET_BATCH_LAST_FLAG, B0, TRUE"}));
    SLoadJob reopened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(job.doc, reopened.doc, strError)) << strError;
    for (SLoadJob* pJob : {&job, &reopened})
    {
        const char* pszWhich = pJob == &job ? "running" : "reopened";
        ASSERT_TRUE(pJob->RunAll({"GET_PALLET_LAST_FLAG, B1, @p1", "GET_PALLET_LAST_FLAG, B2, @p2",
                                  "GET_BATCH_LAST_FLAG, B0, @b0", "GET_BATCH_LAST_FLAG, B2, @b2"}))
            << pszWhich;
        EXPECT_EQ(pJob->Var("@p1") + pJob->Var("@p2") + pJob->Var("@b0") + pJob->Var("@b2"),
                  "FALSETRUETRUEFALSE")
            << pszWhich;
        // The marker moves on from where the saved model left it.
        ASSERT_TRUE(
            pJob->RunAll({"SET_LAST_FLAG_TO_CHILDREN, PL, 0, REVERSE",
                          "GET_PALLET_LAST_FLAG, B0, @p0", "GET_PALLET_LAST_FLAG, B2, @p2"}))
            << pszWhich;
        EXPECT_EQ(pJob->Var("@p0") + pJob->Var("@p2"), "TRUEFALSE") << pszWhich;
    }
}

// The carrier's loads are visited held second, held first, second list, work list, placeholders
// skipped; every flag among them is cleared and only the first or the last visited one is set.
// An empty Device means the worker; a ChildLevel picks the load found at that level.
TEST(PalletCaseCommands, LastFlagFollowsTheVisitOrderOfHoldersAndBothLists)
{
    SLoadJob job;
    CGLBox* pHeld1 = job.Add<CGLBox>("H1");
    CGLBox* pHeld2 = job.Add<CGLBox>("H2");
    CGLBox* pWork = job.Add<CGLBox>("W1");
    CGLBox* pSecond = job.Add<CGLBox>("S1");
    CDummyBox* pPlaceholder = job.Add<CDummyBox>("DUMMY");
    job.worker.m_pHeldObject1 = pHeld1;
    job.worker.m_pHeldObject2 = pHeld2;
    SLoadJob::Put(job.worker, pWork);
    SLoadJob::Put(job.worker, pPlaceholder);
    SLoadJob::Put(job.worker, pSecond, 2);
    CGLElement* const apLoads[] = {pHeld2, pHeld1, pSecond, pWork};
    const auto flags = [&]
    {
        std::string str;
        for (CGLElement* p : apLoads)
            str += p->IsLoadMark2() ? "1" : "0";
        return str;
    };
    for (const auto& [pszReverse, pszExpected] : {std::pair{"REVERSE", "1000"}, {"@none", "0001"}})
    {
        for (CGLElement* p : apLoads)
            p->SetLoadMark2(1);
        ASSERT_TRUE(
            job.RunAll({std::string("SET_LAST_FLAG_TO_CHILDREN, @none, 0, ") + pszReverse}));
        EXPECT_EQ(flags(), pszExpected)
            << pszReverse << ": the placeholder at the end is passed over";
    }
    job.worker.m_pHeldObject2 = nullptr;

    auto* pConveyor = job.Add<CGLConveyer>("CV");
    auto* pPallet = job.Add<CGLPallet>("PL");
    CGLBox* pFirst = job.Add<CGLBox>("B1");
    CGLBox* pLast = job.Add<CGLBox>("B2");
    SLoadJob::Put(*pConveyor, pPallet);
    SLoadJob::Put(*pPallet, pFirst);
    SLoadJob::Put(*pPallet, pLast);
    ASSERT_TRUE(job.RunAll({"SET_LAST_FLAG_TO_CHILDREN, CV, 1, REVERSE"}));
    EXPECT_EQ(std::to_string(pFirst->IsLoadMark2()) + std::to_string(pLast->IsLoadMark2()) +
                  std::to_string(pPallet->IsLoadMark2()),
              "100")
        << "the pallet on the conveyor is the carrier";
    EXPECT_FALSE(job.RunAll({"SET_LAST_FLAG_TO_CHILDREN, NOBODY, 0, REVERSE"}));
    pConveyor->GetWorkList().clear();
}

TEST(PalletCaseCommands, ProductsAPalletOfLooseGoodsCanGive)
{
    SLoadJob job;
    EXPECT_FALSE(job.RunAll({"ASSIGN_PRODUCT_OF_PALLET, P, 5, @n"}));
    auto* pBara = job.Add<CGLPalletOfBara>("PB");
    CGLBoxOfCarton* pCarton = job.Carton("C1", "P", 3);
    SLoadJob::Put(*pBara, pCarton, 2);
    job.Hold(pBara);
    ASSERT_TRUE(
        job.RunAll({"ASSIGN_PRODUCT_OF_PALLET, P, 5, @n", "ASSIGN_PRODUCT_OF_PALLET, Q, 5, @q",
                    "CHECK_EMPTY_PALLET, st", "CHECK_HAVE_EMPTY_PALLET, st2"}));
    EXPECT_EQ(job.Var("@n") + "/" + job.Var("@q"), "3/0");
    EXPECT_EQ(job.Var("st") + job.Var("st2"), "FALSEFALSE");
    pCarton->SetQuantity(-1);
    ASSERT_TRUE(job.RunAll({"ASSIGN_PRODUCT_OF_PALLET, P, 5, @n"}));
    EXPECT_EQ(job.Var("@n"), "5");

    job.Hold(nullptr);
    ASSERT_TRUE(job.RunAll({"SET_VALUE, st2, TRUE", "CHECK_HAVE_EMPTY_PALLET, st2"}));
    EXPECT_EQ(job.Var("st2"), "FALSE") << "no current work is no empty pallet";
    EXPECT_FALSE(job.RunAll({"CHECK_EMPTY_PALLET, st"}));
}

// A pallet of loose goods stands for the first carton of its second list, not for what lies on
// its deck; its location is the first location text of that list, and a plain pallet whose first
// load is no carton has none.
TEST(PalletCaseCommands, BoxAndLocationOfAPalletOfLooseGoods)
{
    SLoadJob job;
    auto* pBara = job.Add<CGLPalletOfBara>("PB");
    CGLBoxOfCarton* pOnDeck = job.Carton("DECK", "D0", 1);
    pOnDeck->SetBarCode("BC-DECK");
    pOnDeck->SetLocationCode("Z9-9-9-9");
    SLoadJob::Put(*pBara, pOnDeck);
    SLoadJob::Put(*pBara, job.Add<CDummyBox>("DUMMY"), 2);
    CGLBoxOfCarton* pStored = job.Carton("STORED", "P5", 6);
    pStored->SetBarCode("BC-STORE");
    pStored->SetDestination("D5");
    pStored->SetLocationCode("B2030405");
    SLoadJob::Put(*pBara, pStored, 2);
    job.Hold(pBara);
    ASSERT_TRUE(job.RunAll({"GET_INFO_FROM_BOX_ON_PALLET, @d, @b, @s, @p",
                            "GET_INFO_FROM_LAST_BOX_ON_PALLET, barcode, @last",
                            "GET_LOCATION_FROM_BOX_ON_PALLET, @dev, @loc, @area"}));
    EXPECT_EQ(job.Var("@d") + " " + job.Var("@b") + " " + job.Var("@p") + " " + job.Var("@last"),
              "D5 BC-STORE P5 BC-STORE");
    EXPECT_EQ(job.Var("@dev") + " " + job.Var("@loc") + " " + job.Var("@area"),
              "STOCKB2 03-04-05 B2-03-04-05");
    pBara->GetWorkList2().clear();
    EXPECT_FALSE(job.RunAll({"GET_LOCATION_FROM_BOX_ON_PALLET, @dev, @loc, @area"}))
        << "no location text";

    auto* pPallet = job.Add<CGLPallet>("PL");
    SLoadJob::Put(*pPallet, job.Add<CGLBox>("BX"));
    SLoadJob::Put(*pPallet, pStored);
    job.Hold(pPallet);
    EXPECT_FALSE(job.RunAll({"GET_LOCATION_FROM_BOX_ON_PALLET, @dev, @loc, @area"}))
        << "the first load is no carton";
    pPallet->GetWorkList().erase(pPallet->GetWorkList().begin());
    ASSERT_TRUE(job.RunAll({"GET_LOCATION_FROM_BOX_ON_PALLET, @dev, @loc, @area"}));
    EXPECT_EQ(job.Var("@area"), "B2-03-04-05");
    pBara->GetWorkList().clear();
    pPallet->GetWorkList().clear();
}

// Cancelling the assignment adds each carton of the store back once: one for a container on the
// deck goes into it, the others stay merged; the cartons of a break-down on the deck stay there.
TEST(PalletCaseCommands, CancellingTheAssignmentLeavesTheBrokenDownCartonsOnTheDeck)
{
    SLoadJob job;
    auto* pBara = job.Add<CGLPalletOfBara>("PB");
    auto* pContainer = job.AddLoad<CGLOricon>("OC", "OC1");
    SLoadJob::Put(*pBara, pContainer);
    CGLBoxOfCarton* pLoose = job.Carton("C0", "P", 2);
    pLoose->SetBarCode("dummy");
    SLoadJob::Put(*pBara, pLoose);
    CGLBoxOfCarton* pKept = job.Carton("C1", "P", 3);
    SLoadJob::Put(*pBara, pKept, 2);
    CGLBoxOfCarton* pForContainer = job.Carton("C2", "Q", 4);
    pForContainer->SetDestination("OC1");
    SLoadJob::Put(*pBara, pForContainer, 2);
    job.Hold(pBara);

    ASSERT_TRUE(job.RunAll({"CANCEL_ASSIGN_PRODUCT_OF_PALLET"}));
    EXPECT_EQ(pBara->GetWorkList(), (CElementList{pContainer, pLoose}));
    EXPECT_EQ(pLoose->GetQuantity(), 2);
    EXPECT_EQ(pBara->GetWorkList2(), (CElementList{pKept}));
    EXPECT_EQ(pKept->GetQuantity(), 3);
    EXPECT_EQ(pContainer->GetProductQuantity("Q"), 4);

    // A carton meant for a deck load that takes no cartons stays in the store.
    auto* pBox = job.AddLoad<CGLBox>("BX", "BX1");
    SLoadJob::Put(*pBara, pBox);
    CGLBoxOfCarton* pForBox = job.Carton("C3", "R", 5);
    pForBox->SetDestination("BX1");
    SLoadJob::Put(*pBara, pForBox, 2);
    ASSERT_TRUE(job.RunAll({"CANCEL_ASSIGN_PRODUCT_OF_PALLET"}));
    EXPECT_EQ(pBara->GetWorkList2(), (CElementList{pKept, pForBox}));
    EXPECT_EQ(pForBox->GetParentDevice(), pBara);
    EXPECT_EQ(pForBox->GetQuantity(), 5);
    EXPECT_EQ(pBox->GetWorkCount(), 0);
}

// A worker done with a pallet that a depalletizing station handed to its output section whole
// (DePalletCount -1) names that section: the pallet held on the deck gets its release mark, and
// the station's next step lets it run on past the deck's end.
TEST(PalletCaseCommands, FinishDepalletizeReleasesThePalletTheStationHolds)
{
    SLoadJob job;
    auto* pStation = job.Add<CGLDePalletizingStation>("DEPAL");
    pStation->SetDePalletCount(-1);
    auto* pSection =
        new CGLOutputSection(1.0f, 0.0f, 0.0f, "OUTPUT_00001", 900, &job.doc, pStation);
    job.doc.AddElement(pSection, true);
    ASSERT_EQ(pStation->AttachOutputSection(pSection), 1);
    auto* pPallet = job.Add<CGLPallet>("PL");
    ASSERT_EQ(pStation->AddBox(pPallet), 1);
    for (int i = 0; i < 20; ++i)
        pStation->TransferStep(0.1f, 0, nullptr);
    ASSERT_EQ(pPallet->GetLinkWord(), 1) << "held at the output section";
    ASSERT_EQ(pStation->IsHandedOver(), 1);
    ASSERT_TRUE(job.RunAll({"FINISH_DEPALLETIZE, OUTPUT_00001"}));
    EXPECT_EQ(pPallet->GetReleaseMark(), 1);
    pStation->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(pPallet->GetLinkWord(), 0);
    EXPECT_FLOAT_EQ(GetLoadHoldPosition(pPallet), 4.0f);
    EXPECT_EQ(pStation->IsHandedOver(), 0);
    for (int i = 0; i < 20; ++i)
        pStation->TransferStep(0.1f, 0, nullptr);
    EXPECT_FLOAT_EQ(pPallet->GetLocalX(), 2.0f) << "at the end of a deck with nothing after it";
}

TEST(PalletCaseCommands, FinishDepalletizeOnAnythingElseDoesNothing)
{
    SLoadJob job;
    job.Add<CGLConveyer>("CV");
    EXPECT_TRUE(job.RunAll({"FINISH_DEPALLETIZE, CV", "FINISH_DEPALLETIZE, NOBODY"}));
    EXPECT_FALSE(job.RunAll({"GET_CURRENT_BATCH_ID, CV, @b"}));
    job.Add<CGLPickingHojyuuJM>("TM")->SetCurrentBatchID("B7");
    ASSERT_TRUE(job.RunAll({"GET_CURRENT_BATCH_ID, TM, @b"})) << "a task master is a job manager";
    EXPECT_EQ(job.Var("@b"), "B7");
    EXPECT_FALSE(job.RunAll({"SET_START_STOP_FLAG, CV, TRUE"}));
}

// The order identifier of the worker's job goes to the load in hand, with "all" to its direct
// loads first; the end-marker checks write their Status as the line spells it only where that is
// their rule (the palletizing check), the batch check only into a named variable.
TEST(PalletCaseCommands, OrderIdsAndEndMarkersOfTheLoadInHand)
{
    SLoadJob job;
    auto* pPallet = job.Add<CGLPallet>("PL");
    CGLBox* pInner = job.Add<CGLBox>("IN");
    CGLBox* pSecond = job.Add<CGLBox>("IN2");
    SLoadJob::Put(*pPallet, pInner);
    SLoadJob::Put(*pPallet, pSecond, 2);
    job.Hold(pPallet);
    job.worker.SetStatusText(CGLInstructionListMan::TEXT_ORDER_ID, "B1");
    ASSERT_TRUE(job.RunAll({"SET_ORDERID, first"}));
    EXPECT_EQ(pPallet->GetBatchID() + "/" + pInner->GetBatchID(), "B1/");
    job.worker.SetStatusText(CGLInstructionListMan::TEXT_ORDER_ID, "B2");
    ASSERT_TRUE(job.RunAll({"SET_ORDERID, ALL"}));
    EXPECT_EQ(pPallet->GetBatchID() + pInner->GetBatchID() + pSecond->GetBatchID(), "B2B2B2");

    pPallet->SetLoadMark1(1);
    pPallet->SetLoadMark2(1);
    ASSERT_TRUE(
        job.RunAll({"CHECK_ONE_BATCH_END_PRODUCT, batch", "CHECK_ONE_BATCH_END_PRODUCT, @b",
                    "CHECK_ONE_PALLETIZING_END_PRODUCT, pal", "GET_BATCH_LAST_FLAG, @none, @g"}));
    EXPECT_EQ(job.Var("batch"), "") << "a literal names no variable";
    EXPECT_EQ(job.Var("@b") + job.Var("pal") + job.Var("@g"), "TRUETRUETRUE");

    job.Hold(nullptr);
    for (const char* pszLine :
         {"SET_ORDERID, ALL", "CHECK_ONE_BATCH_END_PRODUCT, @b",
          "CHECK_ONE_PALLETIZING_END_PRODUCT, pal", "GET_BATCH_LAST_FLAG, @none, @g",
          "GET_PALLET_LAST_FLAG, NOBODY, @g"})
        EXPECT_FALSE(job.RunAll({pszLine})) << pszLine;
    // Setting a marker on no element marks nothing, and the job goes on.
    ASSERT_TRUE(job.RunAll({"SET_BATCH_LAST_FLAG, @none, TRUE",
                            "SET_PALLET_LAST_FLAG, NOBODY, TRUE", "SET_VALUE, @after, done"}));
    EXPECT_EQ(job.Var("@after"), "done");
}

// The case on a device is the head of its work list: a folding container takes the packing
// case's barcode and, only when one is given, its route; another load or none fails.
TEST(PalletCaseCommands, CasesOnADevice)
{
    SLoadJob job;
    auto* pConveyor = job.Add<CGLConveyer>("CV");
    job.Add<CGLConveyer>("CV0");
    auto* pCase = job.Add<CGLOricon>("OC");
    SLoadJob::Put(*pConveyor, pCase);
    ASSERT_TRUE(job.RunAll({"SET_PACKING_CASE_ID_TO_CASE_ON_DEVICE, CV, CASE1, D1",
                            "SET_PACKING_CASE_ID_TO_CASE_ON_DEVICE, CV, CASE2, @none",
                            "SET_SHIWAKECODE_TO_CASE_ON_DEVICE, CV, S9",
                            "CHECK_CASE_ON_DEVICE, CV, here", "CHECK_CASE_ON_DEVICE, CV0, there",
                            "CHECK_CASE_RESERVED_ON_DEVICE, CV, reserved"}));
    EXPECT_EQ(pCase->GetBarCode() + " " + pCase->GetRoute() + " " + pCase->GetShiwakeCode(),
              "CASE2 D1 S9");
    EXPECT_EQ(job.Var("here") + job.Var("there") + job.Var("reserved"), "TRUEFALSEFALSE");
    for (const char* pszLine :
         {"SET_PACKING_CASE_ID_TO_CASE_ON_DEVICE, CV0, CASE1, D1", "CHECK_CASE_ON_DEVICE, , st",
          "SET_INFO_TO_CASE_ON_DEVICE, CV, no_such_field, X",
          "SET_INFO_TO_CASE_ON_DEVICE, CV0, barcode, X"})
        EXPECT_FALSE(job.RunAll({pszLine})) << pszLine;
    pConveyor->GetWorkList().clear();
    SLoadJob::Put(*pConveyor, job.Add<CGLBox>("BX"));
    EXPECT_FALSE(job.RunAll({"SET_SHIWAKECODE_TO_CASE_ON_DEVICE, CV, S9"})) << "not a container";
    // The field setter takes any load, and the field name in any mix of capitals.
    ASSERT_TRUE(job.RunAll({"SET_INFO_TO_CASE_ON_DEVICE, CV, BarCode, X9",
                            "SET_INFO_TO_CASE_ON_DEVICE, CV, DESTINATION, D4"}));
    EXPECT_EQ(pConveyor->GetWorkList().front()->GetBarCode() + " " +
                  pConveyor->GetWorkList().front()->GetDestination(),
              "X9 D4");
    pConveyor->GetWorkList().clear();
}

// A pack station whose place is reserved for a case still to come answers so, though no case
// stands on it yet; once the reservation has no count left the place is free again.
TEST(PalletCaseCommands, APackStationAnswersForItsReservedCasePlace)
{
    SLoadJob job;
    auto* pStation = new CGLQUVPackStation(0.0f, 0.0f, 0.0f, "PACK", 900, &job.doc);
    job.doc.AddElement(pStation, true);
    ASSERT_TRUE(job.RunAll({"CHECK_CASE_RESERVED_ON_DEVICE, PACK, reserved"}));
    EXPECT_EQ(job.Var("reserved"), "FALSE");
    ASSERT_EQ(pStation->ReserveSpot(nullptr, 0, 0, 0.0f, 0.0f, 0.0f), 1);
    auto* pHolder = dynamic_cast<CDummyBox*>(pStation->GetWorkList().front());
    ASSERT_NE(pHolder, nullptr);
    pHolder->SetCount(1);
    ASSERT_TRUE(job.RunAll(
        {"CHECK_CASE_RESERVED_ON_DEVICE, PACK, reserved", "CHECK_CASE_ON_DEVICE, PACK, here"}));
    EXPECT_EQ(job.Var("reserved") + job.Var("here"), "TRUEFALSE");
    pHolder->SetCount(0);
    ASSERT_TRUE(job.RunAll({"CHECK_CASE_RESERVED_ON_DEVICE, PACK, reserved"}));
    EXPECT_EQ(job.Var("reserved"), "FALSE");
}

// The box a pallet stands for is its first counted load; a carton answers for itself. An input
// section of a palletizing station closes the pallet the station works on: the worker's order,
// the finish flag and the group go onto that pallet, not onto one the station merely holds.
TEST(PalletCaseCommands, BoxOnThePalletAndFinishingThePalletOfAStation)
{
    SLoadJob job;
    auto* pPallet = job.Add<CGLPallet>("PL");
    CGLBoxOfCarton* pCarton = job.Carton("C1", "P7", 4);
    pCarton->SetDestination("D1");
    pCarton->SetBarCode("BC1");
    pCarton->SetShiwakeCode("S1");
    pCarton->SetBatchID("B9");
    SLoadJob::Put(*pPallet, pCarton);
    job.Hold(pPallet);
    ASSERT_TRUE(job.RunAll({"GET_INFO_FROM_BOX_ON_PALLET, @d, @b, @s, @p",
                            "GET_INFO_FROM_LAST_BOX_ON_PALLET, BatchID, @id",
                            "GET_INFO_FROM_LAST_BOX_ON_PALLET, bunkicode, @bunki"}));
    EXPECT_EQ(job.Var("@d") + job.Var("@b") + job.Var("@s") + job.Var("@p") + job.Var("@id"),
              "D1BC1S1P7B9");
    EXPECT_EQ(job.Var("@bunki"), "") << "a field that cannot be read gives the empty text";
    pPallet->GetWorkList().clear();
    ASSERT_TRUE(job.RunAll({"GET_INFO_FROM_BOX_ON_PALLET, @d, @b, @s, @p",
                            "CHECK_HAVE_EMPTY_PALLET, st", "GET_BATCH_LAST_FLAG, @none, @last"}));
    EXPECT_EQ(job.Var("@d") + job.Var("@b") + job.Var("@s") + job.Var("@p"), "");
    EXPECT_EQ(job.Var("st") + job.Var("@last"), "TRUEFALSE");
    job.Hold(job.Add<CGLBox>("BX"));
    EXPECT_FALSE(job.RunAll({"GET_INFO_FROM_BOX_ON_PALLET, @d, @b, @s, @p"}));

    auto* pStation = job.Add<CGLPalletizingStation>("PS");
    auto* pSection = new CGLInputSection(1.0f, 0.0f, 0.0f, "INPUT_00001", 900, &job.doc, pStation);
    job.doc.AddElement(pSection, true);
    auto* pWaiting = job.Add<CGLPallet>("WAITING");
    SLoadJob::Put(*pStation, pWaiting);
    SLoadJob::Put(*pStation, pPallet, 2);
    pPallet->SetLinkWord(1); // the pallet the station is building
    job.worker.SetStatusText(CGLInstructionListMan::TEXT_ORDER_ID, "ORDER1");
    ASSERT_TRUE(job.RunAll({"FINISH_PALLETIZE, INPUT_00001, G7", "FINISH_PALLETIZE, PL, G8"}));
    EXPECT_EQ(pPallet->GetBatchID() + " " + std::to_string(pPallet->GetReleaseMark()) + " " +
                  pPallet->GetLoadText2(),
              "ORDER1 1 G7");
    EXPECT_EQ(pWaiting->GetReleaseMark(), 0);
    EXPECT_EQ(pWaiting->GetBatchID(), "");
    job.Hold(nullptr);
    EXPECT_FALSE(job.RunAll({"FINISH_PALLETIZE, @none, G7"})) << "no device and no current work";
    // Named itself, the station finishes the pallet at the head of its deck: it is let go.
    pWaiting->SetLinkWord(1);
    ASSERT_TRUE(job.RunAll({"FINISH_PALLETIZE, PS, G8"}));
    EXPECT_EQ(pWaiting->GetLinkWord(), 0);
    EXPECT_EQ(GetLoadHoldPosition(pWaiting), FLT_MAX);
    EXPECT_EQ(pWaiting->GetLoadText2(), "") << "the group goes only through the input section";
    pStation->GetWorkList().clear();
    pStation->GetWorkList2().clear();
}

// The second palletizing station's pallet finished through its input section is the first one on
// its deck not yet released; finished through the station, its waiting pallet is released.
TEST(PalletCaseCommands, FinishingThePalletOfTheSecondStation)
{
    SLoadJob job;
    auto* pStation = job.Add<CGLPalletizingStation2>("PS2");
    auto* pSection = new CGLInputSection(1.0f, 0.0f, 0.0f, "INPUT_00002", 901, &job.doc, pStation);
    job.doc.AddElement(pSection, true);
    auto* pGone = job.Add<CGLPallet>("RELEASED");
    auto* pBuilt = job.Add<CGLPallet>("BUILT");
    auto* pNext = job.Add<CGLPallet>("NEXT");
    for (CGLPallet* p : {pGone, pBuilt, pNext})
        SLoadJob::Put(*pStation, p);
    pGone->SetReleaseMark(1);
    job.worker.SetStatusText(CGLInstructionListMan::TEXT_ORDER_ID, "ORDER2");
    ASSERT_TRUE(job.RunAll({"FINISH_PALLETIZE, INPUT_00002, G9"}));
    const auto marks = [](CGLElement* p) {
        return p->GetBatchID() + " " + std::to_string(p->GetReleaseMark()) + " " +
               p->GetLoadText2();
    };
    EXPECT_EQ(marks(pBuilt), "ORDER2 1 G9");
    EXPECT_EQ(marks(pNext), " 0 ");
    EXPECT_EQ(marks(pGone), " 1 ");
    ASSERT_TRUE(job.RunAll({"FINISH_PALLETIZE, PS2, G9"})) << "no pallet waits: nothing";
    EXPECT_EQ(pNext->GetReleaseMark(), 0);
    pStation->m_pHeldObject2 = pNext; // the pallet waiting at the middle
    ASSERT_TRUE(job.RunAll({"FINISH_PALLETIZE, PS2, G9"}));
    EXPECT_EQ(marks(pNext), " 1 ");
    pStation->m_pHeldObject2 = nullptr;
    pStation->GetWorkList().clear();
}

TEST(MissingProductCommands, PiecesOfADeviceAndAStock)
{
    SLoadJob job;
    auto* pConveyor = job.Add<CGLConveyer>("CV");
    for (const auto& [pszCount, bExpected] : {std::pair{"0", true}, {"1", false}})
    {
        job.worker.SetConditionResult(!bExpected);
        ASSERT_TRUE(job.RunAll({std::string("IS_THERE_WORK, CV, P, @none, ") + pszCount}));
        EXPECT_EQ(job.worker.GetConditionResult(), bExpected) << pszCount;
    }
    SLoadJob::Put(*pConveyor, job.Carton("C1", "P", 4));
    ASSERT_TRUE(job.RunAll({"IS_THERE_WORK, CV, P, @none, 4"}));
    EXPECT_TRUE(job.worker.GetConditionResult());
    EXPECT_FALSE(job.RunAll({"IS_THERE_WORK, NOBODY, P, @none, 0"}));
    // An unlimited carton (-1) is enough for any count of its own product, and of any product
    // when the product is left empty, but adds nothing to another product's pieces.
    SLoadJob::Put(*pConveyor, job.Carton("CQ", "Q", -1));
    for (const auto& [pszLine, bExpected] : {std::pair{"IS_THERE_WORK, CV, Q, @none, 1000", true},
                                             {"IS_THERE_WORK, CV, @none, @none, 1000", true},
                                             {"IS_THERE_WORK, CV, P, @none, 4", true},
                                             {"IS_THERE_WORK, CV, P, @none, 5", false}})
    {
        job.worker.SetConditionResult(!bExpected);
        ASSERT_TRUE(job.RunAll({pszLine}));
        EXPECT_EQ(job.worker.GetConditionResult(), bExpected) << pszLine;
    }
    // A temporary placement station counts the pieces of the loads it holds.
    auto* pPlace = job.Add<CGLKarioki>("KP");
    ASSERT_EQ(pPlace->AddBox(job.Carton("C2", "P", 3)), 1);
    ASSERT_EQ(pPlace->AddBox(job.Carton("C3", "P", 2)), 1);
    for (const auto& [pszCount, bExpected] : {std::pair{"5", true}, {"6", false}})
    {
        job.worker.SetConditionResult(!bExpected);
        ASSERT_TRUE(job.RunAll({std::string("IS_THERE_WORK, KP, P, @none, ") + pszCount}));
        EXPECT_EQ(job.worker.GetConditionResult(), bExpected) << pszCount;
    }

    job.Add<CGLStock>("STOCK01");
    EXPECT_FALSE(job.RunAll({"CHECK_INVENTORY_LEVEL, STOCK01, 01-01-01, st"}))
        << "a plain stock is no stacking stock";
}

// The destination barcodes of a carrier's direct loads: its second holder's, its first holder's,
// then those of its work list and of its second list, placeholders and deeper loads left out;
// the load the worker carries is the carrier one level down from the worker.
TEST(MissingProductCommands, DestinationBarCodesOfTheCarriersLoadsInVisitOrder)
{
    SLoadJob job;
    auto* pPallet = job.Add<CGLPallet>("PL");
    const auto load = [&](const std::string& strName)
    {
        auto* p = job.Add<CGLBox>(strName);
        p->SetDestBarCode("D-" + strName);
        return p;
    };
    pPallet->m_pHeldObject2 = load("H2");
    pPallet->m_pHeldObject1 = load("H1");
    CGLBox* pFirst = load("W1");
    SLoadJob::Put(*pPallet, pFirst);
    SLoadJob::Put(*pPallet, job.Add<CDummyBox>("DUMMY"));
    SLoadJob::Put(*pPallet, load("W2"));
    SLoadJob::Put(*pPallet, load("S1"), 2);
    SLoadJob::Put(*pFirst, load("IN"));
    job.Hold(pPallet);
    ASSERT_TRUE(job.RunAll(
        {"GET_DESTINATION_BARCODE_LIST, PL, 0, @L", "GET_DESTINATION_BARCODE_LIST, @none, 1, @C"}));
    for (const char* pszVar : {"@L", "@C"})
    {
        const auto* pList = dynamic_cast<CStringList*>(job.Vars().GetList(pszVar));
        ASSERT_NE(pList, nullptr) << pszVar;
        EXPECT_EQ(pList->m_aTexts,
                  (std::vector<std::string>{"D-H2", "D-H1", "D-W1", "D-W2", "D-S1"}))
            << pszVar;
    }
    EXPECT_FALSE(job.RunAll({"GET_DESTINATION_BARCODE_LIST, NOBODY, 0, @L"}));
    EXPECT_FALSE(job.RunAll({"GET_DESTINATION_BARCODE_LIST, PL, 3, @L"})) << "nothing at level 3";
    pPallet->m_pHeldObject1 = pPallet->m_pHeldObject2 = nullptr;
}

// A stacking column is full while the stacking rack's lane has come down to its minimum (0: an
// empty last pallet) and holds more than one pallet; a bank no rack holds and a location that
// names no column give FALSE.
TEST(MissingProductCommands, InventoryLevelOfAStackingColumn)
{
    SLoadJob job;
    auto* pStock = job.Add<CGLDandumiStock>("DSTOCK");
    pStock->SetRackBayCount(2);
    auto* pRack = dynamic_cast<CGLDandumiVirtualRack*>(AddRackToStock(pStock));
    ASSERT_NE(pRack, nullptr);
    pRack->SetBayCount(2);
    pRack->ApplyParameterChanges();
    const auto pallet = [&](int nBoxes)
    {
        CGLElement* p = job.doc.CreatePallet();
        for (int i = 0; i < nBoxes; ++i)
            p->AddBox(job.Add<CGLBox>(p->GetName() + "_BOX" + std::to_string(i)));
        return p;
    };
    pRack->AddBoxToCell(pallet(2), 1, 1, nullptr);
    CGLElement* pLast = pallet(0);
    pRack->AddBoxToCell(pLast, 1, 1, nullptr);
    pRack->AddBoxToCell(pallet(0), 2, 1, nullptr);
    const Texts lines{"CHECK_INVENTORY_LEVEL, DSTOCK, 01-01-01, full",
                      "CHECK_INVENTORY_LEVEL, DSTOCK, 01-02-01, single",
                      "CHECK_INVENTORY_LEVEL, DSTOCK, 02-01-01, nobank",
                      "CHECK_INVENTORY_LEVEL, DSTOCK, X-01, nocolumn"};
    const auto statuses = [&]
    { return job.Var("full") + job.Var("single") + job.Var("nobank") + job.Var("nocolumn"); };
    ASSERT_TRUE(job.RunAll(lines));
    EXPECT_EQ(statuses(), "TRUEFALSEFALSEFALSE");
    pLast->AddBox(job.Add<CGLBox>("LASTBOX"));
    ASSERT_TRUE(job.RunAll(lines));
    EXPECT_EQ(statuses(), "FALSEFALSEFALSEFALSE") << "the last pallet is no longer empty";
}

// A carrier's marked load counts from its second list as well, in visit order after the work
// list; a Status that names no variable is left alone, and a carrier missing at the level fails.
TEST(MissingProductCommands, AMarkedLoadOfTheSecondListCounts)
{
    SLoadJob job;
    auto* pDevice = job.Add<CGLConveyer>("DV");
    SLoadJob::Put(*pDevice, job.AddLoad<CMarkedBox>("W1", "BW"));
    auto* pSecond = job.AddLoad<CMarkedBox>("S1", "BS");
    pSecond->m_bMissing = true;
    SLoadJob::Put(*pDevice, pSecond, 2);
    job.Vars().SetString("st", "unset");
    ASSERT_TRUE(job.RunAll({"CHECK_IS_MISSING, DV, 0, @m", "CHECK_IS_MISSING, DV, 0, st",
                            "GET_MISSING_BARCODE_LIST, DV, 0, @L"}));
    EXPECT_EQ(job.Var("@m"), "TRUE");
    EXPECT_EQ(job.Var("st"), "unset");
    const auto* pList = dynamic_cast<CStringList*>(job.Vars().GetList("@L"));
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->m_aTexts, std::vector<std::string>{"BS"});
    EXPECT_FALSE(job.RunAll({"CHECK_IS_MISSING, DV, 2, @m"})) << "no load at level 2";
    EXPECT_FALSE(job.RunAll({"CHECK_IS_MISSING, NOBODY, 0, @m"}));
}

// The first load with the barcode in each list decides for that list; only a marked one ends
// the search, so an unmarked first match sends it on to the second list and then the holders.
TEST(MissingProductCommands, TheFirstMatchOfEachListDecides)
{
    const struct
    {
        bool bWork1, bWork2, bSecond, bHeld;
        const char* pszLine;
        const char* pszStatus;
    } cases[] = {
        {false, true, false, false, "CHECK_CHILD_ELEMENT_OF_MISSING, DV, BX, st", "FALSE"},
        {false, true, true, false, "CHECK_CHILD_ELEMENT_OF_MISSING, DV, BX, st", "TRUE"},
        {false, false, false, true, "CHECK_CHILD_ELEMENT_OF_MISSING, DV, BX, st", "TRUE"},
        {true, false, false, false, "CHECK_CHILD_ELEMENT_OF_MISSING, DV, @none, st", "TRUE"},
        {false, false, true, false, "CHECK_CHILD_ELEMENT_OF_MISSING, DV, @none, st", "TRUE"},
        {true, true, true, true, "CHECK_CHILD_ELEMENT_OF_MISSING, DV, NONE, st", "FALSE"},
        // No load keeps a replenishment mark.
        {true, true, true, true, "CHECK_CHILD_ELEMENT_OF_MISSING_HOJYUU, DV, BX, st", "FALSE"},
    };
    for (const auto& c : cases)
    {
        SLoadJob job;
        auto* pDevice = job.Add<CGLConveyer>("DV");
        auto* pWork1 = job.AddLoad<CMarkedBox>("W1", "BX");
        auto* pWork2 = job.AddLoad<CMarkedBox>("W2", "BX");
        auto* pSecond = job.AddLoad<CMarkedBox>("S1", "BX");
        auto* pHeld = job.AddLoad<CMarkedBox>("H1", "BX");
        pWork1->m_bMissing = c.bWork1;
        pWork2->m_bMissing = c.bWork2;
        pSecond->m_bMissing = c.bSecond;
        pHeld->m_bMissing = c.bHeld;
        SLoadJob::Put(*pDevice, pWork1);
        SLoadJob::Put(*pDevice, pWork2);
        SLoadJob::Put(*pDevice, pSecond, 2);
        pDevice->m_pHeldObject1 = pHeld;
        job.Vars().SetString("st", "unset");
        ASSERT_TRUE(job.RunAll({c.pszLine})) << c.pszLine;
        EXPECT_EQ(job.Var("st"), c.pszStatus)
            << c.pszLine << " " << c.bWork1 << c.bWork2 << c.bSecond << c.bHeld;
        pDevice->m_pHeldObject1 = nullptr;
    }
}

// A selection changes every load of the carried container with the selected barcode, and of a
// picking cart's second list too; without a load in hand, the worker's own loads.
TEST(LoadChangeCommands, SelectionsChangeTheLoadsWithTheSelectedBarcode)
{
    SLoadJob job;
    auto* pCart = job.Add<CGLPickingCart>("PC");
    auto* pA = job.AddLoad<CGLBox>("A", "SEL");
    auto* pB = job.AddLoad<CGLBox>("B", "OTHER");
    auto* pC = job.AddLoad<CGLBox>("C", "SEL");
    SLoadJob::Put(*pCart, pA);
    SLoadJob::Put(*pCart, pB);
    SLoadJob::Put(*pCart, pC, 2);
    pB->SetDestination("KEEP");
    job.Hold(pCart);
    ASSERT_TRUE(job.RunAll({"SET_DESTINATION_SELECTION, D9, SEL", "SET_BARCODE_SELECTION, NEW, SEL",
                            "SET_BARCODE_SELECTION, X, NOTHING"}));
    EXPECT_EQ(pA->GetDestination() + "/" + pB->GetDestination() + "/" + pC->GetDestination(),
              "D9/KEEP/D9");
    EXPECT_EQ(pA->GetBarCode() + "/" + pB->GetBarCode() + "/" + pC->GetBarCode(), "NEW/OTHER/NEW");

    // A folding container that is no picking cart: its second list is left alone.
    auto* pOricon = job.Add<CGLOricon>("OC");
    auto* pD = job.AddLoad<CGLBox>("D", "SEL");
    auto* pE = job.AddLoad<CGLBox>("E", "SEL");
    SLoadJob::Put(*pOricon, pD);
    SLoadJob::Put(*pOricon, pE, 2);
    job.Hold(pOricon);
    ASSERT_TRUE(job.RunAll({"SET_BARCODE_SELECTION, NEW, SEL"}));
    EXPECT_EQ(pD->GetBarCode() + "/" + pE->GetBarCode(), "NEW/SEL");

    // Nothing in hand: the worker's own work list.
    job.Hold(nullptr);
    auto* pF = job.AddLoad<CGLBox>("F", "SEL");
    job.worker.GetWorkList().push_back(pF);
    ASSERT_TRUE(job.RunAll({"SET_DESTINATION_SELECTION, D7, SEL"}));
    EXPECT_EQ(pF->GetDestination(), "D7");

    // All three codes of the current work are written, empty texts included.
    pF->SetShiwakeCode("OLD");
    ASSERT_TRUE(job.RunAll({"SET_CODE_INFO_TO_CHILD, B1, @none, D1"}));
    EXPECT_EQ(pF->GetBarCode() + "/" + pF->GetShiwakeCode() + "/" + pF->GetDestination(), "B1//D1");
    job.worker.GetWorkList().clear();
    EXPECT_FALSE(job.RunAll({"SET_CODE_INFO_TO_CHILD, B1, S1, D1"})) << "no current work";
}

// Re-packing what the worker carries: identical cartons become one of their summed pieces, which
// is split into cases of the style (the style word in any case); the cartons are stacked again
// from the bottom. A word that is no pack unit fails and changes nothing.
TEST(LoadChangeCommands, ConvertWorkStyleMergesAndRepacksTheCarriedCartons)
{
    SLoadJob job;
    for (const auto& [pszName, nPieces] : {std::pair{"C1", 3}, std::pair{"C2", 4}})
    {
        CGLBoxOfCarton* pCarton = job.Carton(pszName, "P", nPieces);
        pCarton->SetOuterPieces(5);
        pCarton->SetOuterSize(0.4f, 0.3f, 0.25f);
        job.worker.AddBox(pCarton);
    }
    EXPECT_FALSE(job.RunAll({"CONVERT_WORK_STYLE, case"}));
    ASSERT_EQ(job.worker.GetWorkList().size(), 2u);

    ASSERT_TRUE(job.RunAll({"CONVERT_WORK_STYLE, OUTER"}));
    std::vector<int> pieces;
    float fHeight = 0.0f;
    for (CGLElement* p : job.worker.GetWorkList())
    {
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p);
        ASSERT_NE(pCarton, nullptr);
        EXPECT_EQ(pCarton->GetPackUnitIndex(), 2);
        EXPECT_FLOAT_EQ(pCarton->GetHeight(), 0.25f) << "a case of the new unit";
        EXPECT_FLOAT_EQ(pCarton->GetPositionZ(), fHeight) << "stacked from the bottom";
        fHeight += pCarton->GetHeight();
        pieces.push_back(pCarton->GetQuantity());
    }
    EXPECT_EQ(pieces, (std::vector<int>{5, 2}));
    EXPECT_FLOAT_EQ(job.worker.GetCarriedStackHeight(), fHeight);
}

TEST(ReservationCommands, PalletReservationsAndCages)
{
    SLoadJob job;
    EXPECT_FALSE(job.RunAll({"RESERVE_TO_CHILD, R1, FALSE, 0, 0, 0, @f"}));
    job.Hold(job.Add<CGLPalletOfBara>("PB"));
    EXPECT_FALSE(job.RunAll({"RESERVE_TO_CHILD, R1, FALSE, 0, 0, 0, @f"}));

    auto* pPallet = job.Add<CGLPallet>("PL");
    pPallet->SetMaxCount(1);
    job.Hold(pPallet);
    ASSERT_TRUE(job.RunAll({"RESERVE_TO_CHILD, R1, FALSE, 0, 0, 0, @f"}));
    EXPECT_EQ(job.Var("@f"), "TRUE");
    ASSERT_EQ(pPallet->GetWorkList().size(), 1u);
    EXPECT_TRUE(pPallet->GetWorkList().front()->IsDummy());
    EXPECT_EQ(pPallet->GetWorkList().front()->GetBarCode(), "R1");
    ASSERT_TRUE(job.RunAll({"RESERVE_TO_CHILD, R2, FALSE, 0, 0, 0, @f"}));
    EXPECT_EQ(job.Var("@f"), "FALSE");
    EXPECT_EQ(pPallet->GetWorkList().size(), 1u) << "no placeholder left behind";

    auto* pStation = job.Add<CGLKarioki>("KA");
    (void)pStation;
    ASSERT_TRUE(job.RunAll({"SET_VALUE, @k, OLD", "GET_KAGO_BY_SHIWAKE_CODE, KA, S1, @k, @e",
                            "FIND_BY_SYOUHIN_CODE, KA, BARA, 0, P, 2, 7, @fo, @fb, @ro, @rb"}));
    EXPECT_EQ(job.Var("@k"), "OLD");
    EXPECT_EQ(job.Var("@e"), "FALSE");
    EXPECT_EQ(job.Var("@fo") + job.Var("@fb") + "/" + job.Var("@ro") + job.Var("@rb"), "00/27");
    EXPECT_FALSE(job.RunAll({"GET_DESTINATION_BY_SHIWAKE_CODE, @none, S1, @d, @e"}));
    EXPECT_FALSE(job.RunAll({"GET_KAGO_BY_SHIWAKE_CODE, PL, S1, @k, @e"}));
}

// What a station can give of a product, as the worker's line asks it: whole complete containers
// or pieces, from the station's own folding containers (level 0) or from the pallets on it
// (level 1), never more than asked; the remainders are what is still missing.
TEST(ReservationCommands, FindByProductCodeCountsTheStationsSupply)
{
    SLoadJob job;
    auto* pStation = job.Add<CGLKarioki>("KA");
    int nContainers = 0;
    auto container = [&](int nPieces, int nRequired, const char* pszProduct)
    {
        auto* pContainer = job.Add<CGLOricon>("OC" + std::to_string(++nContainers));
        CGLBoxOfCarton* pCarton =
            job.Carton("CT" + std::to_string(nContainers), pszProduct, nPieces);
        pCarton->SetInnersPerOuter(1);
        pCarton->SetInnerPieces(nRequired);
        pContainer->AddBox(pCarton);
        return pContainer;
    };
    // Own containers: complete 4 of P, 3 of 4 of P, complete 2 of Q. A pallet: two complete 5s
    // and 2 of 5 of P.
    ASSERT_EQ(pStation->AddBox(container(4, 4, "P")), 1);
    ASSERT_EQ(pStation->AddBox(container(3, 4, "P")), 1);
    ASSERT_EQ(pStation->AddBox(container(2, 2, "Q")), 1);
    auto* pPallet = job.Add<CGLPallet>("PL");
    for (const int n : {5, 5, 2})
        ASSERT_EQ(pPallet->AddBox(container(n, 5, "P")), 1);
    ASSERT_EQ(pStation->AddBox(pPallet), 1);
    struct SCase
    {
        const char* pszKind;
        int nLevel, nOuter, nBara;
        const char* pszFound; // found outer/found pieces/remaining outer/remaining pieces
    };
    for (const SCase& c : {
             SCase{"FULL_CASE_ONLY", 0, 5, 9, "1/0/4/9"},
             SCase{"HASUU_CASE", 0, 5, 100, "0/7/5/93"},
             SCase{"BARA_INTO_CASE", 0, 0, 5, "0/5/0/0"},
             SCase{"FULL_CASE_ONLY", 1, 5, 0, "2/0/3/0"},
             SCase{"FULL_CASE_ONLY", 1, 1, 0, "1/0/0/0"},
             SCase{"HASUU_CASE_WITH_RETURN", 1, 0, 100, "0/12/0/88"},
             SCase{"HASUU_CASE", 2, 5, 100, "0/0/5/100"},
         })
    {
        const std::string strLine = std::string("FIND_BY_SYOUHIN_CODE, KA, ") + c.pszKind + ", " +
                                    std::to_string(c.nLevel) + ", P, " + std::to_string(c.nOuter) +
                                    ", " + std::to_string(c.nBara) + ", @fo, @fb, @ro, @rb";
        ASSERT_TRUE(job.RunAll({strLine})) << strLine;
        EXPECT_EQ(job.Var("@fo") + "/" + job.Var("@fb") + "/" + job.Var("@ro") + "/" +
                      job.Var("@rb"),
                  c.pszFound)
            << strLine;
    }
    EXPECT_EQ(pStation->GetWorkCount(), 4) << "counting takes nothing";
}

// The container that collects a sorting code's destination, as the worker's line asks for it: a
// cage at its count limit is passed over for the next one of the destination; a known code that
// no cage collects answers "not found" and leaves the variable as it was.
TEST(ReservationCommands, TheCageOfASortingCodeIsTheFirstWithRoom)
{
    SLoadJob job;
    auto* pStation = job.Add<CGLKarioki>("KA");
    pStation->m_mapDestinations["S1"] = "SHOP1";
    pStation->m_mapDestinations["S2"] = "SHOP2";
    auto* pFull = job.AddLoad<CGLPallet>("CAGE1", "FULL");
    pFull->SetMaxCount(1);
    ASSERT_EQ(pFull->AddBox(job.Add<CGLBox>("BX")), 1);
    auto* pFree = job.AddLoad<CGLPallet>("CAGE2", "FREE");
    for (CGLPallet* p : {pFull, pFree})
    {
        p->SetDestination("SHOP1");
        SLoadJob::Put(*pStation, p);
    }
    ASSERT_TRUE(job.RunAll({"GET_KAGO_BY_SHIWAKE_CODE, KA, S1, @k1, @e1", "SET_VALUE, @k2, OLD",
                            "GET_KAGO_BY_SHIWAKE_CODE, KA, S2, @k2, @e2"}));
    EXPECT_EQ(job.Var("@k1") + "/" + job.Var("@e1"), "FREE/TRUE");
    EXPECT_EQ(job.Var("@k2") + "/" + job.Var("@e2"), "OLD/FALSE");
    pStation->GetWorkList().clear();
}

TEST(BranchCodeCommands, SettingClearingAndTestingAreas)
{
    SLoadJob job;
    EXPECT_FALSE(job.RunAll({"GET_BUNKI_CODE"})) << "nothing carried";
    auto* pBox = job.AddLoad<CGLBox>("BX", "B1");
    job.worker.GetWorkList().push_back(pBox);
    struct SCase
    {
        const char* pszStart;
        const char* pszLine;
        const char* pszCode; // empty: the line fails
    };
    for (const SCase& c :
         {SCase{"1", "SET_BUNKI_NO, BX, 4", "1001"}, SCase{"", "SET_BUNKI_NO, BX, 2", "01"},
          SCase{"11", "RESET_BUNKI_NO, BX, 2", "10"}, SCase{"11", "RESET_BUNKI_NO, BX, 3", ""},
          SCase{"11", "SET_BUNKI_NO, BX, 0", ""}})
    {
        pBox->SetBranchCode(c.pszStart);
        EXPECT_EQ(job.RunAll({c.pszLine}), *c.pszCode != '\0') << c.pszLine;
        EXPECT_EQ(pBox->GetBranchCode(), *c.pszCode ? c.pszCode : c.pszStart) << c.pszLine;
    }

    pBox->SetBranchCode("1001");
    for (const auto& [pszLine, bDone] : {std::pair{"IS_BUNKI_END, 2, 3", true},
                                         {"IS_BUNKI_END, 1, 4", false},
                                         {"IS_BUNKI_END, 0, 3", false},
                                         {"IS_BUNKI_END, 5, 6", true}})
    {
        ASSERT_TRUE(job.RunAll({pszLine}));
        EXPECT_EQ(job.worker.GetConditionResult(), bDone) << pszLine;
    }
    EXPECT_FALSE(job.RunAll({"IS_BUNKI_END, -1, 3"}));

    // A folding container or picking cart is also done when its second row is set and clear.
    for (CGLElement* pContainer :
         {static_cast<CGLElement*>(job.AddLoad<CGLOricon>("OR", "C1")),
          static_cast<CGLElement*>(job.AddLoad<CGLPickingCart>("PC", "C2"))})
    {
        job.worker.GetWorkList().clear();
        job.worker.GetWorkList().push_back(pContainer);
        pContainer->SetBranchCode("1");
        for (const auto& [pszSecond, bDone] : {std::pair{"", false}, {"00", true}, {"01", false}})
        {
            pContainer->SetMarkText(pszSecond);
            ASSERT_TRUE(job.RunAll({"IS_BUNKI_END, 0, 0"}));
            EXPECT_EQ(job.worker.GetConditionResult(), bDone)
                << pContainer->GetName() << " " << pszSecond;
        }
    }
    job.worker.GetWorkList().clear();
    job.worker.GetWorkList().push_back(pBox);

    ASSERT_TRUE(job.RunAll({"SET_BUNKI_CODE, BX, 111", "GET_BUNKI_CODE, BX, @c"}));
    EXPECT_EQ(job.Var("@c"), "111");
    job.worker.SetJobArea("2");
    for (const char* pszLine : {"SET_BUNKI, 0, B1", "SET_BUNKI, -1, B1"})
    {
        pBox->SetBranchCode("111");
        ASSERT_TRUE(job.RunAll({pszLine})) << "level -1 searches level 1 as 0 does";
        EXPECT_EQ(pBox->GetBranchCode(), "101") << pszLine;
    }
    EXPECT_FALSE(job.RunAll({"SET_BUNKI, 0, NOSUCH"}));
}

// The worker's job manager names areas 1, 4 and 9: they are cleared in the container's second
// row (9 lies outside it); the worker's own area 2 in the branch code. A box has no second row,
// and a worker of another manager clears only its own area.
TEST(BranchCodeCommands, SetBunkiClearsTheAreasOfThePickingAndReplenishmentManager)
{
    SLoadJob job;
    auto* pManager = job.Add<CGLPickingHojyuuJM>("PH");
    pManager->InitializeElement();
    pManager->SetJobArea("03");
    pManager->SetUsePickingAreaTable(1);
    pManager->SetShowMark0(1);
    CBatchFileReader& areas = pManager->GetPickingAreaTable();
    for (const Texts& row : {Texts{"03", "1", "4"}, Texts{"04", "5"}, Texts{"03", "9"}})
        areas.AddRow(row);
    areas.GroupRows(0);
    auto* pContainer = job.AddLoad<CGLOricon>("OR", "C1");
    auto* pBox = job.AddLoad<CGLBox>("BX", "B1");
    job.worker.GetWorkList().push_back(pContainer);
    job.worker.GetWorkList().push_back(pBox);
    job.worker.SetJobArea("2");
    struct SCase
    {
        const char* pszManager;
        const char* pszBarCode;
        const char* pszSecondRow; // of the container after the line
    };
    for (const SCase& c : {SCase{"PH", "C1", "0110"}, SCase{"PH", "B1", "1111"},
                           SCase{"NOBODY", "C1", "1111"}, SCase{"", "C1", "1111"}})
    {
        job.worker.SetManagerName(c.pszManager);
        pContainer->SetBranchCode("111");
        pContainer->SetSecondBranchCode("1111");
        pBox->SetBranchCode("111");
        ASSERT_TRUE(job.RunAll({std::string("SET_BUNKI, 0, ") + c.pszBarCode}));
        EXPECT_EQ(pContainer->GetSecondBranchCode(), c.pszSecondRow)
            << c.pszManager << " " << c.pszBarCode;
        CGLElement* pFound = *c.pszBarCode == 'C' ? static_cast<CGLElement*>(pContainer) : pBox;
        EXPECT_EQ(pFound->GetBranchCode(), "101") << "the worker's own area";
    }
}

// The line gives length, height, width; the placeholder takes them as its length, width and
// height when the size flag is set, else the pallet's own child size; it is red.
TEST(ReservationCommands, APlaceholderTakesTheRequestedOrTheChildSize)
{
    const struct
    {
        const char* pszFlag;
        float fLength, fWidth, fHeight;
    } cases[] = {{"TRUE", 0.5f, 0.4f, 0.25f}, {"FALSE", 0.35f, 0.3f, 0.15f}};
    for (const auto& c : cases)
    {
        SLoadJob job;
        auto* pPallet = job.Add<CGLPallet>("PL");
        pPallet->SetChildLength(0.35f);
        pPallet->SetChildWidth(0.3f);
        pPallet->SetChildHeight(0.15f);
        job.Hold(pPallet);
        ASSERT_TRUE(job.RunAll(
            {std::string("RESERVE_TO_CHILD, R1, ") + c.pszFlag + ", 0.5, 0.25, 0.4, @f"}));
        EXPECT_EQ(job.Var("@f"), "TRUE") << c.pszFlag;
        ASSERT_EQ(pPallet->GetWorkList().size(), 1u) << c.pszFlag;
        CGLElement* pDummy = pPallet->GetWorkList().front();
        EXPECT_FLOAT_EQ(pDummy->GetLength(), c.fLength) << c.pszFlag;
        EXPECT_FLOAT_EQ(pDummy->GetWidth(), c.fWidth) << c.pszFlag;
        EXPECT_FLOAT_EQ(pDummy->GetHeight(), c.fHeight) << c.pszFlag;
        EXPECT_FLOAT_EQ(pDummy->GetColor1R(), 0.8f) << c.pszFlag;
        EXPECT_FLOAT_EQ(pDummy->GetColor1G(), 0.0f) << c.pszFlag;
    }
}

// The track-end check takes the first carton of the held load and the heads of the two lists,
// and needs one; a batch device reports its start-stop flag and how often a window closed.
TEST(PalletCaseCommands, TrackEndOfTheCartonInHandAndTheStartStopOfABatchDevice)
{
    SLoadJob job;
    EXPECT_FALSE(job.RunAll({"CHECK_ONE_TRACK_END_PRODUCT, st"})) << "nothing carried";
    job.Hold(job.Add<CGLBox>("BX"));
    EXPECT_FALSE(job.RunAll({"CHECK_ONE_TRACK_END_PRODUCT, st"})) << "a box is no carton";
    SLoadJob::Put(job.worker, job.Carton("C1", "P", 1), 2);
    ASSERT_TRUE(job.RunAll({"SET_VALUE, st, x", "CHECK_ONE_TRACK_END_PRODUCT, st"}));
    EXPECT_EQ(job.Var("st"), "FALSE") << "written under the text as the line spells it";

    job.Add<CGLBatchDevice>("BD");
    ASSERT_TRUE(
        job.RunAll({"SET_START_STOP_FLAG, BD, TRUE", "GET_START_STOP_INFO, BD, @on, @n",
                    "SET_START_STOP_FLAG, BD, FALSE", "GET_START_STOP_INFO, BD, @off, @m"}));
    EXPECT_EQ(job.Var("@on") + job.Var("@n") + "/" + job.Var("@off") + job.Var("@m"),
              "TRUE0/FALSE1");
    job.Add<CGLConveyer>("CV");
    EXPECT_FALSE(job.RunAll({"GET_START_STOP_INFO, CV, @on, @n"})) << "not a batch device";
    job.worker.GetWorkList2().clear();
}

// A station's sorting table gives the destination of a sorting code; the cage for it is the
// first load there bound for that destination, and reserving takes room on that cage.
TEST(ReservationCommands, CagesAndShelfPlacesOfATemporaryPlacementStation)
{
    SLoadJob job;
    const std::filesystem::path table =
        std::filesystem::temp_directory_path() / ("karioki_" + std::to_string(::getpid()) + ".csv");
    std::ofstream(table, std::ios::binary) << "S1,D1\r\nS2,D2\r\n";
    auto* pStation = job.Add<CGLKarioki>("KA");
    pStation->GetDataFileName("", table.string());
    std::filesystem::remove(table);
    auto* pCage = job.AddLoad<CGLPallet>("CAGE", "KAGO1");
    pCage->SetDestination("D1");
    SLoadJob::Put(*pStation, pCage);

    ASSERT_TRUE(job.RunAll({"GET_DESTINATION_BY_SHIWAKE_CODE, KA, S1, @d, @e",
                            "RESERVE_KAGO_BY_SHIWAKE_CODE, KA, S1, R1, FALSE, 0, 0, 0, @k, @ke",
                            "SET_VALUE, @k2, OLD",
                            "RESERVE_KAGO_BY_SHIWAKE_CODE, KA, S2, R2, FALSE, 0, 0, 0, @k2, @ke2",
                            "GET_DESTINATION_BY_SHIWAKE_CODE, KA, S9, @d9, @e9"}));
    EXPECT_EQ(job.Var("@d") + job.Var("@e"), "D1TRUE");
    EXPECT_EQ(job.Var("@k") + job.Var("@ke"), "KAGO1TRUE");
    ASSERT_EQ(pCage->GetWorkList().size(), 1u);
    EXPECT_TRUE(pCage->GetWorkList().front()->IsDummy());
    EXPECT_EQ(pCage->GetWorkList().front()->GetBarCode(), "R1");
    EXPECT_EQ(job.Var("@k2") + job.Var("@ke2"), "OLDFALSE") << "no cage bound for D2";
    EXPECT_EQ(job.Var("@d9") + job.Var("@e9"), "FALSE");
    EXPECT_FALSE(job.RunAll({"RESERVE_SPACE, CAGE, FALSE, 0, 0, 0, @r"})) << "not a station";
    // A shelf place of the size the line gives, in its order length, width, height.
    pStation->GetWorkList().clear();
    ASSERT_TRUE(job.RunAll({"RESERVE_SPACE, KA, TRUE, 0.4, 0.3, 0.2, @r"}));
    EXPECT_EQ(job.Var("@r"), "TRUE");
    ASSERT_EQ(pStation->GetWorkList().size(), 1u);
    CGLElement* pPlace = pStation->GetWorkList().front();
    EXPECT_TRUE(pPlace->IsDummy());
    EXPECT_FLOAT_EQ(pPlace->GetLength(), 0.4f);
    EXPECT_FLOAT_EQ(pPlace->GetWidth(), 0.3f);
    EXPECT_FLOAT_EQ(pPlace->GetHeight(), 0.2f);
    EXPECT_FALSE(
        job.RunAll({"RESERVE_KAGO_BY_SHIWAKE_CODE, CAGE, S1, R1, FALSE, 0, 0, 0, @k, @e"}));
    pStation->GetWorkList().clear();
    delete pPlace; // taken out of the station by hand
}

// Reserving by sorting code walks the station's cages of the destination: one at its count
// limit is passed over, a pallet that has no room for the reserved size refuses and the walk goes
// on, and the next one that takes the reservation answers.
TEST(ReservationCommands, AReservationBySortingCodePassesOverFullCagesToOneThatTakesIt)
{
    SLoadJob job;
    const std::filesystem::path table =
        std::filesystem::temp_directory_path() / ("karioki_" + std::to_string(::getpid()) + ".csv");
    std::ofstream(table, std::ios::binary) << "S1,D1\r\n";
    auto* pStation = job.Add<CGLKarioki>("KA");
    pStation->GetDataFileName("", table.string());
    std::filesystem::remove(table);
    auto* pAtLimit = job.AddLoad<CGLPallet>("CAGE1", "KAGO1");
    pAtLimit->SetMaxCount(1);
    ASSERT_EQ(pAtLimit->AddBox(job.Add<CGLBox>("BX")), 1);
    ASSERT_NE(pAtLimit->IsFull(), 0);
    auto* pNoRoom = job.AddLoad<CGLPallet>("CAGE2", "KAGO2");
    pNoRoom->SetLimit(1); // a carrier limited to its size
    auto* pFree = job.AddLoad<CGLPallet>("CAGE3", "KAGO3");
    for (CGLPallet* p : {pAtLimit, pNoRoom, pFree})
    {
        p->SetDestination("D1");
        SLoadJob::Put(*pStation, p);
    }

    ASSERT_TRUE(job.RunAll({"RESERVE_KAGO_BY_SHIWAKE_CODE, KA, S1, R1, TRUE, 5, 5, 5, @k, @e"}));
    EXPECT_EQ(job.Var("@k") + job.Var("@e"), "KAGO3TRUE");
    EXPECT_EQ(pAtLimit->GetWorkList().size(), 1u);
    EXPECT_TRUE(pNoRoom->GetWorkList().empty());
    ASSERT_EQ(pFree->GetWorkList().size(), 1u);
    EXPECT_EQ(pFree->GetWorkList().front()->GetBarCode(), "R1");
    pStation->GetWorkList().clear();
}

// A load of the destination that is no pallet (a folding container) is the answer as it stands:
// it takes no reservation, and a pallet of the destination behind it is not asked.
TEST(ReservationCommands, AReservationBySortingCodeOnAContainerThatIsNoPalletLeavesNoPlaceholder)
{
    SLoadJob job;
    auto* pStation = job.Add<CGLKarioki>("KA");
    pStation->m_mapDestinations["S1"] = "D1";
    auto* pBox = job.AddLoad<CGLOricon>("OC", "OC1");
    auto* pCage = job.AddLoad<CGLPallet>("CAGE", "KAGO1");
    for (CGLElement* p : std::initializer_list<CGLElement*>{pBox, pCage})
    {
        p->SetDestination("D1");
        SLoadJob::Put(*pStation, p);
    }
    ASSERT_TRUE(job.RunAll({"RESERVE_KAGO_BY_SHIWAKE_CODE, KA, S1, R1, FALSE, 0, 0, 0, @k, @e"}));
    EXPECT_EQ(job.Var("@k") + job.Var("@e"), "OC1TRUE");
    EXPECT_TRUE(pBox->GetWorkList().empty());
    EXPECT_TRUE(pCage->GetWorkList().empty());
    pStation->GetWorkList().clear();
}

// Re-packing the cartons a worker carries: identical ones are merged and cut into cases of the
// new unit, appended after the other loads, and the whole list is stacked again from the floor.
TEST(LoadChangeCommands, ConvertWorkStyleMergesIdenticalCartonsIntoTheNewUnitAndRestacks)
{
    SLoadJob job;
    CGLBox* pBox = job.Add<CGLBox>("BX");
    pBox->SetSize(0.4f, 0.3f, 0.2f);
    job.worker.GetWorkList().push_back(pBox);
    for (const auto& [pszName, nCount] : {std::pair{"C1", 3}, {"C2", 4}})
    {
        CGLBoxOfCarton* pCarton = job.Carton(pszName, "P", nCount);
        pCarton->SetSize(0.3f, 0.2f, 0.1f);
        pCarton->SetOuterPieces(5);
        job.worker.GetWorkList().push_back(pCarton);
    }
    EXPECT_FALSE(job.RunAll({"CONVERT_WORK_STYLE, CASE"})) << "no such unit";
    ASSERT_EQ(job.worker.GetWorkList().size(), 3u) << "a refused unit changes nothing";

    ASSERT_TRUE(job.RunAll({"CONVERT_WORK_STYLE, OUTER"}));
    const CElementList& works = job.worker.GetWorkList();
    ASSERT_EQ(works.size(), 3u);
    EXPECT_EQ(works[0], pBox);
    std::string strCounts;
    float fHeight = 0.0f;
    for (CGLElement* p : works)
    {
        EXPECT_FLOAT_EQ(p->GetPositionZ(), fHeight) << p->m_strName;
        fHeight += p->GetHeight();
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p))
            strCounts += std::to_string(pCarton->GetQuantity()) + " ";
    }
    EXPECT_EQ(strCounts, "5 2 ");
    EXPECT_FLOAT_EQ(job.worker.GetCarriedStackHeight(), fHeight);
}

// The pallet in the worker's hand is re-packed too: its identical cartons (3 and 4 pieces) are
// merged into 7 and cut into BARA units of 4, a pallet standing on it re-packs its own, two
// unlimited cartons stay one unlimited carton, so does a counted one merged with an unlimited
// one, and the pallet lays out what it then carries.
TEST(LoadChangeCommands, ConvertWorkStyleRepacksThePalletInHand)
{
    SLoadJob job;
    auto* pPallet = job.Add<CGLPallet>("PL");
    auto* pInner = job.Add<CGLPallet>("PL_ON");
    pInner->SetSize(0.5f, 0.5f, 0.5f);
    ASSERT_EQ(pPallet->AddBox(pInner), 1);
    auto carton = [&job](const char* pszName, const char* pszProduct, int nCount)
    {
        CGLBoxOfCarton* p = job.Carton(pszName, pszProduct, nCount);
        p->SetSize(0.2f, 0.2f, 0.1f);
        p->SetBaraSize(0.2f, 0.2f, 0.1f);
        p->SetBaraPieces(4);
        return p;
    };
    for (const auto& [pszName, nCount] : {std::pair{"C1", 3}, {"C2", 4}})
        ASSERT_EQ(pPallet->AddBox(carton(pszName, "P", nCount)), 1);
    for (const char* pszName : {"U1", "U2"})
        ASSERT_EQ(pPallet->AddBox(carton(pszName, "U", -1)), 1);
    for (const auto& [pszName, nCount] : {std::pair{"V1", 2}, {"V2", -1}})
        ASSERT_EQ(pPallet->AddBox(carton(pszName, "V", nCount)), 1);
    ASSERT_EQ(pInner->AddBox(carton("C3", "P", 6)), 1);
    job.Hold(pPallet);

    ASSERT_TRUE(job.RunAll({"CONVERT_WORK_STYLE, BARA"}));
    std::string strCounts;
    for (CGLElement* p : pPallet->GetWorkList())
        if (auto* c = dynamic_cast<CGLBoxOfCarton*>(p))
        {
            strCounts += c->GetProductCode() + std::to_string(c->GetQuantity()) + " ";
            EXPECT_EQ(c->GetParentDevice(), pPallet);
            EXPECT_EQ(c->GetPackUnit(), "BARA");
        }
    EXPECT_EQ(strCounts, "P4 P3 U-1 V-1 ");
    ASSERT_EQ(pInner->GetWorkList().size(), 2u);
    EXPECT_EQ(dynamic_cast<CGLBoxOfCarton*>(pInner->GetWorkList()[0])->GetQuantity(), 4);
    EXPECT_EQ(dynamic_cast<CGLBoxOfCarton*>(pInner->GetWorkList()[1])->GetQuantity(), 2);
    // Laid out again from the first place on: the pallet on it first, the cartons after it.
    EXPECT_EQ(pPallet->GetWorkList().front(), pInner);
    EXPECT_FLOAT_EQ(pInner->GetPositionX(), 1.0f / 30.0f + 0.25f - 0.5f);
    EXPECT_EQ(job.doc.FindElementByName("C1"), nullptr);
    EXPECT_EQ(job.doc.FindElementByName("C2"), nullptr);
    pPallet->GetWorkList().clear();
    pInner->GetWorkList().clear();
}

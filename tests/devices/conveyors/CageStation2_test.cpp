#include "../../support/OpenedModel.h"
#include "ConveyerTestKit.h"
#include "CurveTestKit.h"
#include "control/CageSections.h"
#include "customer/TobrelPallet.h"
#include "devices/conveyors/GLCageStation2.h"
#include "devices/conveyors/GLDimlo.h"
#include "devices/loads/TobrelBox.h"
#include "elements/ElementMenu.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/support/NameLists.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct CCageLine
{
    explicit CCageLine(int nWay = 0)
    {
        pStation = model.Add(new CGLCageStation2(0.0f, 0.0f, 0.0f, "ST", 0, &model.m_doc));
        pStation->SetNyukoFunction(nWay);
        pStation->GetCreatedNames(names);
        pSink = model.Add(new CTestSink);
        pSink->m_bAccept = false;
        CConveyerModel::Link(pStation, pSink);
    }
    void Stack(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(pStation->GetInputSection()->AddBox(model.AddLoad("B" + std::to_string(i))),
                      1);
    }
    std::vector<float> Colour() const
    {
        return {pStation->m_fColor1R, pStation->m_fColor1G, pStation->m_fColor1B};
    }

    CConveyerModel model;
    CGLCageStation2* pStation = nullptr;
    CTestSink* pSink = nullptr;
    std::vector<std::string> names;
};
} // namespace

TEST(CGLCageStation2, NewStationHoldsItsCageAndAnswersRoomForLoadsNotCages)
{
    CCageLine line;
    ASSERT_EQ(line.names.size(), 3u);
    EXPECT_EQ(line.names[0].rfind("CAGE2_INPUT_", 0), 0u);
    EXPECT_EQ(line.names[1].rfind("CAGE2_OUTPUT_", 0), 0u);
    EXPECT_EQ(line.names[2].rfind("CAGE2_PALLET_", 0), 0u);
    ASSERT_NE(line.pStation->GetCage(), nullptr);
    EXPECT_EQ(line.pStation->GetCage()->GetForm(), 5);
    EXPECT_EQ(line.pStation->GetLoadCount(), 0);
    CTestLoad* pBox = line.model.AddLoad("BOX");
    auto* pSecond = line.model.Add(new CTobrelPallet);
    EXPECT_FLOAT_EQ(line.pStation->GetFreeRoom(nullptr, pBox), 10.0f);
    EXPECT_FLOAT_EQ(line.pStation->GetFreeRoom(nullptr, pSecond), 0.0f);
    EXPECT_EQ(line.pStation->AddBox(pSecond), 0);
}

// The sections are made as a cage station makes its own: the input's entry is the station's base
// point moved by three times the input's place along the world X axis, however the station is
// turned, and a section moved is moved in the station's frame.
TEST(CGLCageStation2, ItsSectionsEnterAndMoveAsACageStationsOwn)
{
    CCageLine line;
    CGLCageStation2& station = *line.pStation;
    station.SetPosition(2.0f, 0.0f, 1.0f);
    station.m_fRotationZ = 90.0f;
    CGLCageInput* pIn = station.GetInputSection();
    CGLCageOutput* pOut = station.GetOutputSection();
    ASSERT_NE(pIn, nullptr);
    ASSERT_NE(pOut, nullptr);
    const float fPlace = -0.4f * station.GetLength();
    EXPECT_FLOAT_EQ(pIn->GetPositionX(), fPlace);
    float bx = 0, bz = 0, by = 0, x = 0, z = 0, y = 0;
    station.GetLabelPosition(&bx, &bz, &by);
    pIn->GetBoxMin(&x, &z, &y);
    EXPECT_NEAR(x, bx + 3.0f * fPlace, 1e-5f);
    EXPECT_NEAR(z, bz, 1e-5f);
    EXPECT_NEAR(y, by, 1e-5f);
    for (CGLElement* pSection : {static_cast<CGLElement*>(pIn), static_cast<CGLElement*>(pOut)})
    {
        const float fX = pSection->GetLocalX();
        pSection->MoveBy(1.0f, 0.0f, 0.0f);
        EXPECT_NEAR(pSection->GetLocalX(), fX, 1e-5f) << pSection->GetName();
        EXPECT_NEAR(pSection->m_fPositionY, 1.0f, 1e-5f) << pSection->GetName();
    }
}

TEST(CGLCageStation2, ControlConnectionFindsTheSectionsByTheirExactNames)
{
    CCageLine line;
    CGLCageStation2* p = line.pStation;
    EXPECT_EQ(p->GetControlConnectText(line.names[0]), p->GetInputSection());
    EXPECT_EQ(p->GetControlConnectText(line.names[1]), p->GetOutputSection());
    for (const std::string& strName :
         {line.names[2], std::string("ST"), std::string(), line.names[0].substr(1)})
        EXPECT_EQ(p->GetControlConnectText(strName), nullptr) << strName;
}

TEST(CGLCageStation2, TheCageTakesTheStationsPalletColour)
{
    CConveyerModel model;
    auto* pStation = model.Add(new CGLCageStation2(0.0f, 0.0f, 0.0f, "ST", 0, &model.m_doc));
    EXPECT_FLOAT_EQ(pStation->GetPalletColorR(), 0.1f);
    EXPECT_FLOAT_EQ(pStation->GetPalletColorG(), 0.6f);
    EXPECT_FLOAT_EQ(pStation->GetPalletColorB(), 0.1f);
    pStation->SetPalletColorR(0.3f);
    pStation->SetPalletColorG(0.2f);
    pStation->SetPalletColorB(0.9f);
    std::vector<std::string> names;
    pStation->GetCreatedNames(names);
    const CTobrelPallet* pCage = pStation->GetCage();
    ASSERT_NE(pCage, nullptr);
    EXPECT_FLOAT_EQ(pCage->m_fColor1R, 0.3f);
    EXPECT_FLOAT_EQ(pCage->m_fColor1G, 0.2f);
    EXPECT_FLOAT_EQ(pCage->m_fColor1B, 0.9f);
}

TEST(CGLCageStation2, IsNotDuplicatedAndNeedsNoSetUpAfterALayout)
{
    CCageLine line;
    const std::size_t nElements = line.model.m_doc.GetElementCount();
    CScopedMessageRecorder recorder;
    EXPECT_EQ(line.pStation->Create(), nullptr);
    EXPECT_TRUE(recorder.Contains("Create() not implemented!"));
    EXPECT_EQ(line.model.m_doc.GetElementCount(), nElements);
    EXPECT_EQ(line.pStation->InitializeDeviceLink(), 1);
}

// Setting the station up again gives back its own sizes, colours and an empty count only: its
// name, place, sections and cage stay.
TEST(CGLCageStation2, SettingUpAgainKeepsNamePlaceSectionsAndCage)
{
    CCageLine line;
    line.Stack(2);
    line.pStation->SetPosition(3.0f, 0.5f, -2.0f);
    line.pStation->SetLength(2.0f);
    line.pStation->SetColor1(0.1f, 0.2f, 0.3f);
    CTobrelPallet* pCage = line.pStation->GetCage();
    line.pStation->InitializeElement();
    EXPECT_EQ(line.pStation->GetName(), "ST");
    EXPECT_FLOAT_EQ(line.pStation->GetPositionX(), 3.0f);
    EXPECT_FLOAT_EQ(line.pStation->m_fPositionZ, 0.5f);
    EXPECT_FLOAT_EQ(line.pStation->m_fPositionY, -2.0f);
    EXPECT_FLOAT_EQ(line.pStation->GetLength(), 1.2f);
    EXPECT_FLOAT_EQ(line.pStation->GetWidth(), 1.2f);
    EXPECT_FLOAT_EQ(line.pStation->GetHeight(), 0.05f);
    EXPECT_EQ(line.Colour(), (std::vector<float>{0.6f, 0.6f, 0.5f}));
    EXPECT_EQ(line.pStation->GetLoadCount(), 0);
    EXPECT_EQ(line.pStation->GetCage(), pCage);
    EXPECT_NE(line.pStation->GetInputSection(), nullptr);
    EXPECT_NE(line.pStation->GetOutputSection(), nullptr);
}

TEST(CGLCageStation2, RemovingTheStationRemovesItsSectionsAndCage)
{
    CCageLine line;
    line.Stack(2);
    const std::size_t nBefore = line.model.m_doc.GetElementCount();
    line.model.m_doc.RemoveElement(line.pStation, 1);
    for (const std::string& strName : line.names)
        EXPECT_EQ(line.model.m_doc.FindElementByName(strName), nullptr) << strName;
    EXPECT_LE(line.model.m_doc.GetElementCount(), nBefore - 4);
}

TEST(CGLCageStation2, FillingShowsInTheColourAndTheFullCageRefuses)
{
    CCageLine line;
    line.pStation->SetDePalletCount(1);
    line.pStation->SetDePalletCount(0);
    EXPECT_EQ(line.pStation->GetDePalletCount(), 5);
    const std::vector<float> kLow = {0.6f, 0.6f, 0.5f}, kMid = {0.8f, 0.8f, 0.1f},
                             kFull = {0.9f, 0.4f, 0.4f};
    const std::vector<float>* aExpected[] = {&kLow, &kLow, &kMid, &kMid, &kMid, &kFull};
    for (int nCount = 0; nCount <= 5; ++nCount)
    {
        if (nCount > 0)
            line.Stack(1);
        line.model.Step();
        EXPECT_EQ(line.Colour(), *aExpected[nCount]) << nCount;
    }
    EXPECT_EQ(line.pStation->GetLoadCount(), 5);
    CTestLoad* pMore = line.model.AddLoad("MORE");
    EXPECT_FLOAT_EQ(line.pStation->GetInputSection()->GetFreeRoom(nullptr, pMore), 0.0f);
    EXPECT_EQ(line.pStation->GetInputSection()->AddBox(pMore), 0);
}

// The full flag, kept in the record before the cage's form, is set by a room query that finds
// the count at the capacity; a count above it (a cage that came fuller) does not set it.
TEST(CGLCageStation2, ARoomQueryMarksTheStationFullAtItsCapacityOnly)
{
    auto storedFull = [](CGLCageStation2& station)
    {
        const std::vector<std::uint8_t> aBytes = StoreRecord(station);
        return aBytes.at(aBytes.size() - 8);
    };
    CCageLine line(1);
    line.pStation->SetDePalletCount(2);
    line.Stack(2);
    EXPECT_FLOAT_EQ(line.pStation->GetInputSection()->GetFreeRoom(nullptr, nullptr), 0.0f);
    EXPECT_EQ(storedFull(*line.pStation), 1);

    line.pSink->m_bAccept = true;
    line.model.Step(); // the cage is handed on: the count drops below the capacity
    ASSERT_EQ(line.pStation->GetCage(), nullptr);
    EXPECT_EQ(storedFull(*line.pStation), 0);
    auto* pFuller = line.model.Add(new CTobrelPallet);
    for (const char* pszName : {"X", "Y", "Z"})
        pFuller->StackLoad(line.model.AddLoad(pszName));
    ASSERT_EQ(line.pStation->AddBox(pFuller), 1);
    EXPECT_EQ(line.pStation->GetLoadCount(), 3);
    EXPECT_FLOAT_EQ(line.pStation->GetInputSection()->GetFreeRoom(nullptr, nullptr), 0.0f);
    EXPECT_EQ(storedFull(*line.pStation), 0);
}

TEST(CGLCageStation2, WayZeroReleasesTheLastLoadFirstAndKeepsARefusedOne)
{
    CCageLine line;
    line.Stack(3);
    line.model.Step(); // the sink refuses: the load goes back into the cage
    EXPECT_EQ(line.pStation->GetLoadCount(), 3);
    EXPECT_EQ(line.pStation->GetCage()->GetLoadCount(), 3);
    line.pSink->m_bAccept = true;
    line.model.Step(3);
    ASSERT_EQ(line.pSink->m_Arrived.size(), 3u);
    EXPECT_EQ(line.pSink->m_Arrived[0]->GetName(), "B2");
    EXPECT_EQ(line.pSink->m_Arrived[2]->GetName(), "B0");
    EXPECT_EQ(line.pStation->GetLoadCount(), 0);
}

// A station saved while it releases its cage's loads and opened again goes on as the unsaved
// one does: the loads left in the cage come out last first, and the count and colour follow.
TEST(CGLCageStation2, AStationSavedWhileReleasingGoesOnFromWhereItStood)
{
    CConveyerModel model(0.1);
    auto* pStation = model.Add(new CGLCageStation2(0.0f, 0.0f, 0.0f, "ST", 0, &model.m_doc));
    std::vector<std::string> names;
    pStation->GetCreatedNames(names);
    CGLConveyer* pOut = model.AddConveyer("OUT", 20.0f, 2.0f);
    CConveyerModel::Link(pStation, pOut);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(pStation->GetInputSection()->AddBox(model.AddLoad("B" + std::to_string(i))), 1);
    model.Step(); // B2 leaves the cage
    ASSERT_EQ(pStation->GetLoadCount(), 2);

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(model.m_doc, again, strError)) << strError;
    auto* pBack = dynamic_cast<CGLCageStation2*>(again.FindElementByName("ST"));
    ASSERT_NE(pBack, nullptr);
    CGLElement* pOutBack = again.FindElementByName("OUT");
    ASSERT_NE(pOutBack, nullptr);
    ASSERT_NE(pBack->GetCage(), nullptr);
    EXPECT_EQ(pBack->GetLoadCount(), 2);
    EXPECT_EQ(pBack->GetCage()->GetLoadCount(), 2);
    again.SetFixedStepMode(true);
    again.SetFixedStep(0.1);
    again.SetMaxSubStep(0.1);
    again.SetEndTime(0);
    again.StartSimulation();
    for (int i = 0; i < 10; ++i)
    {
        model.Step();
        again.SimulationStep();
    }
    for (CGLCageStation2* p : {pStation, pBack})
    {
        EXPECT_EQ(p->GetLoadCount(), 0);
        EXPECT_EQ(p->GetCage()->GetLoadCount(), 0);
        EXPECT_FLOAT_EQ(p->m_fColor1R, 0.6f);
        EXPECT_FLOAT_EQ(p->m_fColor1B, 0.5f);
    }
    std::vector<std::string> aLeft, aLeftBack;
    for (CGLElement* p : pOut->m_WorkList)
        aLeft.push_back(p->GetName());
    for (CGLElement* p : pOutBack->m_WorkList)
        aLeftBack.push_back(p->GetName());
    EXPECT_EQ(aLeft, (std::vector<std::string>{"B2", "B1", "B0"}));
    EXPECT_EQ(aLeftBack, (std::vector<std::string>{"B2", "B1", "B0"}));
    again.CloseDocument();
}

TEST(CGLCageStation2, WayOneHandsTheLoadedCageOnAndTakesTheNext)
{
    CCageLine line(1);
    line.Stack(2);
    CTobrelPallet* pCage = line.pStation->GetCage();
    line.pSink->m_bAccept = true;
    line.model.Step();
    ASSERT_EQ(line.pSink->m_Arrived.size(), 1u);
    EXPECT_EQ(line.pSink->m_Arrived[0], pCage);
    // The output section has no next element, so no load left the cage.
    EXPECT_EQ(pCage->GetLoadCount(), 2);
    EXPECT_EQ(line.pStation->GetCage(), nullptr);
    EXPECT_EQ(line.pStation->GetLoadCount(), 0);

    auto* pNext = line.model.Add(new CTobrelPallet);
    pNext->StackLoad(line.model.AddLoad("X"));
    EXPECT_FLOAT_EQ(line.pStation->GetFreeRoom(nullptr, pNext), 10.0f);
    ASSERT_EQ(line.pStation->AddBox(pNext), 1);
    EXPECT_EQ(line.pStation->GetLoadCount(), 1);
}

// Only a way of 1 handles cages; any other value given through the property page works as way
// 0 everywhere: a box offered past the input is refused, the step releases the last load to
// the next element and keeps the cage, and the exit point lies where way 0 has it. The value
// given stays as given, in the station and in its record.
TEST(CGLCageStation2, EveryWayButOneWorksAsWayZeroThroughout)
{
    struct
    {
        int nWay;
        bool bCages;
    } const aCases[] = {{0, false}, {1, true}, {2, false}, {-1, false}, {7, false}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nWay);
        CCageLine line;
        CMessageParam param;
        param.SetInt(c.nWay);
        ASSERT_TRUE(SetClassPropertyValue(line.pStation, "NyukoFunction", param));
        line.Stack(2);
        CTobrelPallet* pCage = line.pStation->GetCage();
        EXPECT_EQ(line.pStation->AddBox(line.model.AddLoad("PAST_INPUT")), c.bCages ? 1 : 0);
        const int nStacked = c.bCages ? 3 : 2;
        ASSERT_EQ(line.pStation->GetLoadCount(), nStacked);

        line.pSink->m_bAccept = true;
        line.model.Step();
        ASSERT_EQ(line.pSink->m_Arrived.size(), 1u);
        if (c.bCages)
        {
            EXPECT_EQ(line.pSink->m_Arrived[0], pCage);
            EXPECT_EQ(line.pStation->GetCage(), nullptr);
            EXPECT_EQ(line.pStation->GetLoadCount(), 0);
        }
        else
        {
            EXPECT_EQ(line.pSink->m_Arrived[0]->GetName(), "B1");
            EXPECT_EQ(line.pStation->GetCage(), pCage);
            EXPECT_EQ(line.pStation->GetLoadCount(), 1);
        }

        float x = 0, z = 0, y = 0;
        line.pStation->GetBoxMax(&x, &z, &y);
        EXPECT_NEAR(x, c.bCages ? -0.3f : 0.3f, 1e-5f);

        CQoremuDoc again;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(line.model.m_doc, again, strError)) << strError;
        auto* pBack = dynamic_cast<CGLCageStation2*>(again.FindElementByName("ST"));
        ASSERT_NE(pBack, nullptr);
        EXPECT_EQ(pBack->GetNyukoFunction(), c.nWay);
        pBack->GetBoxMax(&x, &z, &y);
        EXPECT_NEAR(x, c.bCages ? -0.3f : 0.3f, 1e-5f);
        again.CloseDocument();
    }
}

TEST(CGLCageStation2, RecordsRoundTripAndVersionTwoSplitsTheWayWord)
{
    CGLCageStation2 station;
    station.SetDePalletCount(7);
    station.SetPalletForm(3);
    station.SetNyukoFunction(1);
    const std::vector<std::uint8_t> aBytes = StoreRecord(station);
    CGLCageStation2 copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_EQ(copy.GetDePalletCount(), 7);
    EXPECT_EQ(copy.GetPalletForm(), 3);
    EXPECT_EQ(copy.GetNyukoFunction(), 1);
    EXPECT_EQ(StoreRecord(copy), aBytes);

    struct
    {
        int nVersion, nStored, nWay, nForm;
    } const aCases[] = {{2, 2, 0, 2}, {2, 1, 1, 1}, {1, 7, 0, 0}};
    for (const auto& c : aCases)
    {
        CArchive ar;
        CGLElement plain;
        plain.Serialize(ar);
        ar << std::int32_t{c.nVersion} << static_cast<CGLElement*>(nullptr)
           << static_cast<CGLElement*>(nullptr);
        ar << std::int32_t{5} << std::int32_t{0} << std::int32_t{c.nStored} << std::int32_t{1}
           << std::int32_t{0};
        if (c.nVersion > 1)
            ar << std::int32_t{0};
        CGLCageStation2 old;
        EXPECT_EQ(LoadRecord(old, ar.GetBuffer()), 0u);
        EXPECT_EQ(old.GetNyukoFunction(), c.nWay) << c.nVersion << c.nStored;
        EXPECT_EQ(old.GetPalletForm(), c.nForm) << c.nVersion << c.nStored;
    }
    // A referenced section of the wrong class is refused.
    CArchive bad;
    CGLElement plain;
    plain.Serialize(bad);
    CGLCageOutput wrong;
    bad << std::int32_t{3} << &wrong;
    CGLCageStation2 refused;
    EXPECT_THROW(LoadRecord(refused, bad.GetBuffer()), CArchiveException);
}

// The cage station tracks popup 4 of menu 458, the measuring conveyor popup 6 of 396: each the
// captions and the display switches.
TEST(CGLCageStation2, StationAndMeasuringConveyorShowTheirPopups)
{
    CGLCageStation2 station;
    CGLDimlo measuring;
    struct
    {
        CGLElement* pElement;
        unsigned int nMenuId;
        int nPosition;
    } const aCases[] = {{&station, 458, 4}, {&measuring, 396, 6}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nMenuId);
        CScopedMenuRecorder menus;
        c.pElement->ShowContextMenu();
        ASSERT_EQ(menus.GetTracked().size(), 1u);
        const CPopupMenu& shown = *menus.GetTracked()[0].m_pMenu;
        const std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(c.nMenuId);
        const CPopupMenu* pPopup = pMenu->GetSubMenu(c.nPosition);
        ASSERT_NE(pPopup, nullptr);
        ASSERT_EQ(shown.GetItemCount(), pPopup->GetItemCount());
        std::vector<unsigned int> ids;
        for (int i = 0; i < shown.GetItemCount(); ++i)
        {
            EXPECT_EQ(shown.GetItemId(i), pPopup->GetItemId(i)) << i;
            ids.push_back(shown.GetItemId(i));
        }
        EXPECT_NE(std::find(ids.begin(), ids.end(), 33641u), ids.end()); // the names switch
    }
}

namespace
{
// A station in customer-box mode, which only the model file sets: version 3, no sections,
// capacity 5, way 0, customer boxes on. It holds a cage and releases to a sink.
struct CCustomerCageLine
{
    CCustomerCageLine()
    {
        CArchive ar;
        CGLElement plain;
        plain.Serialize(ar);
        ar << std::int32_t{3} << static_cast<CGLElement*>(nullptr)
           << static_cast<CGLElement*>(nullptr);
        for (std::int32_t n : {5, 0, 0, 1, 1, 0, 0})
            ar << n;
        pStation = new CGLCageStation2;
        EXPECT_EQ(LoadRecord(*pStation, ar.GetBuffer()), 0u);
        model.Add(pStation);
        pStation->SetDocument(&model.m_doc);
        pCage = model.Add(new CTobrelPallet(0.0f, 0.0f, 0.0f, "CAGE", 0, &model.m_doc));
        EXPECT_EQ(pStation->AddBox(pCage), 1);
        pSink = model.Add(new CTestSink);
        pSink->m_bAccept = false;
        CConveyerModel::Link(pStation, pSink);
    }
    CTobrelBox* LastBox() const
    {
        return pCage->GetWorkList().empty()
                   ? nullptr
                   : dynamic_cast<CTobrelBox*>(pCage->GetWorkList().back());
    }

    CConveyerModel model;
    CGLCageStation2* pStation = nullptr;
    CTobrelPallet* pCage = nullptr;
    CTestSink* pSink = nullptr;
};
} // namespace

TEST(CGLCageStation2, CustomerBoxModeStacksCustomerBoxesWithTheirEntries)
{
    CCustomerCageLine line;
    ASSERT_EQ(line.pStation->IsCustomerBoxMode(), 1);
    EXPECT_EQ(line.pStation->IsPowered(), 0);
    CGLCageStation2 copy;
    EXPECT_EQ(LoadRecord(copy, StoreRecord(*line.pStation), true), 0u);
    EXPECT_EQ(copy.IsCustomerBoxMode(), 1);

    // A plain load is replaced by a customer box made like it; it leaves the model after the step.
    CTestLoad* pLoad = line.model.AddLoad("L1", 0.6f);
    pLoad->SetBarCode("4901");
    pLoad->SetDestination("A1");
    ASSERT_EQ(line.pStation->AddLoad(pLoad), 1);
    ASSERT_EQ(line.pCage->GetLoadCount(), 1);
    CTobrelBox* pBox = line.LastBox();
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->m_strName.rfind("BOX2_", 0), 0u);
    EXPECT_EQ(pBox->GetSourceName(), "L1");
    EXPECT_FLOAT_EQ(pBox->m_fLength, 0.6f);
    EXPECT_EQ(pBox->GetBarCode(), "4901");
    EXPECT_EQ(pBox->GetParentDevice(), line.pCage);
    EXPECT_EQ(line.model.m_doc.FindElementByName(pBox->m_strName), pBox);
    ASSERT_EQ(line.pCage->GetCustomerEntryCount(), 1);
    EXPECT_EQ(line.pCage->GetCustomerEntry(0)->m_strName, pBox->m_strName);
    EXPECT_EQ(line.pCage->GetCustomerFields().GetText15(), "4901");
    EXPECT_EQ(line.pCage->GetCustomerFields().GetText16(), "A1");
    EXPECT_FLOAT_EQ(line.pCage->GetCustomerFields().GetLength(), 0.6f);
    EXPECT_EQ(line.pStation->GetLoadCount(), 1);
    EXPECT_EQ(line.pStation->IsPowered(), 1);
    line.model.Step();
    EXPECT_EQ(line.model.m_doc.FindElementByName("L1"), nullptr);

    // A customer box is stacked as it is; taking it out again drops its entry.
    auto* pOwn = line.model.Add(new CTobrelBox(*pBox, "OWN", 0));
    ASSERT_EQ(line.pStation->AddLoad(pOwn), 1);
    EXPECT_EQ(line.pCage->GetWorkList().back(), pOwn);
    EXPECT_EQ(line.pCage->GetCustomerEntryCount(), 2);
    EXPECT_EQ(line.pStation->GetLoadCount(), 2);
    EXPECT_EQ(line.pCage->TakeLastLoad(), pOwn);
    EXPECT_EQ(line.pCage->GetCustomerEntryCount(), 1);
    EXPECT_EQ(line.pCage->GetCustomerEntry(0)->m_strName, pBox->m_strName);

    // The count stops at the capacity as in the plain mode (the station counts what it stacked;
    // the cage was emptied behind its back above).
    EXPECT_EQ(line.pStation->GetLoadCount(), 2);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(line.pStation->AddLoad(line.model.AddLoad("M" + std::to_string(i))), 1);
    EXPECT_EQ(line.pStation->AddLoad(line.model.AddLoad("OVER")), 0);
    EXPECT_FLOAT_EQ(line.pStation->GetFreeRoom(nullptr, nullptr), 0.0f);
    EXPECT_EQ(line.pCage->GetCustomerEntryCount(), 4);
}

TEST(CGLCageStation2, CustomerBoxesLeaveLastFirstAndARefusedOneKeepsItsEntry)
{
    CCustomerCageLine line;
    for (const char* pszName : {"L1", "L2", "L3"})
        ASSERT_EQ(line.pStation->AddLoad(line.model.AddLoad(pszName)), 1);
    const std::string strLast = line.LastBox()->m_strName;
    line.model.Step(); // the sink refuses: the box goes back into the cage with its entry
    EXPECT_EQ(line.pStation->GetLoadCount(), 3);
    EXPECT_EQ(line.pCage->GetCustomerEntryCount(), 3);
    EXPECT_EQ(line.LastBox()->m_strName, strLast);
    EXPECT_EQ(line.pCage->GetCustomerEntry(2)->m_strName, strLast);

    // A box deleted in the cage takes its entry along.
    CGLElement* pFirst = line.pCage->GetWorkList().front();
    const std::string strFirst = pFirst->m_strName;
    line.model.m_doc.RemoveElement(pFirst, 1);
    EXPECT_EQ(line.pCage->GetLoadCount(), 2);
    ASSERT_EQ(line.pCage->GetCustomerEntryCount(), 2);
    EXPECT_NE(line.pCage->GetCustomerEntry(0)->m_strName, strFirst);

    line.pSink->m_bAccept = true;
    line.model.Step(3);
    ASSERT_EQ(line.pSink->m_Arrived.size(), 2u);
    EXPECT_EQ(line.pSink->m_Arrived[0]->GetName(), strLast);
    EXPECT_NE(dynamic_cast<CTobrelBox*>(line.pSink->m_Arrived[1]), nullptr);
    EXPECT_EQ(line.pCage->GetCustomerEntryCount(), 0);
    EXPECT_EQ(line.pStation->IsPowered(), 0);

    // A run reset empties the entries of a cage.
    ASSERT_EQ(line.pStation->AddLoad(line.model.AddLoad("L4")), 1);
    EXPECT_EQ(line.pCage->GetCustomerEntryCount(), 1);
    line.pStation->ResetForRun();
    EXPECT_EQ(line.pCage->GetCustomerEntryCount(), 0);
    EXPECT_EQ(line.pStation->GetLoadCount(), 0);
}

// The customer box and the customer entry keep their own values through their records.
TEST(CGLCageStation2, CustomerBoxAndEntryRecordsRoundTrip)
{
    CConveyerModel model;
    CTestLoad* pLoad = model.AddLoad("SRC", 0.5f);
    pLoad->SetBarCode("77");
    pLoad->SetDestination("D9");
    CTobrelBox box(*pLoad, "BOX2_1", 1);
    CArchive out;
    out.WriteObject(&box);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(nullptr));
    auto* pBox = dynamic_cast<CTobrelBox*>(pCopy.get());
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->GetSourceName(), ""); // the run's only
    EXPECT_EQ(pBox->GetBarCode(), "77");
    EXPECT_EQ(pBox->GetDestination(), "D9");
    EXPECT_FLOAT_EQ(pBox->m_fLength, 0.5f);

    const CTobrelDummyPallet entry(box);
    CArchive out2;
    out2.WriteObject(&entry);
    CArchive in2(out2.GetBuffer());
    std::unique_ptr<CObject> pEntry(in2.ReadObject(nullptr));
    auto* pRead = dynamic_cast<CTobrelDummyPallet*>(pEntry.get());
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->m_strName, "BOX2_1");
    EXPECT_EQ(pRead->GetText15(), "77");
    EXPECT_EQ(pRead->GetText16(), "D9");
    EXPECT_FLOAT_EQ(pRead->GetLength(), 0.5f);
}

// Loads carried into the input section of a station in customer-box mode leave it as customer
// boxes made from them, in their order; the loads they replace leave the model, nothing is lost.
TEST(CGLCageStation2, CustomerBoxModeOnALineTurnsEveryLoadIntoOneCustomerBox)
{
    CCageLine line;
    line.pStation->SetCustomerBoxMode(1);
    CGLConveyer* pFeed = line.model.AddConveyer("FEED", 1.0f);
    CConveyerModel::Link(pFeed, line.pStation->GetInputSection());
    line.pSink->m_bAccept = true;
    const std::size_t nElements = line.model.m_doc.GetElementCount();
    std::vector<std::string> sent;
    for (int i = 0; i < 4; ++i)
    {
        sent.push_back("L" + std::to_string(i));
        CTestLoad* pLoad = line.model.AddLoad(sent.back());
        ASSERT_EQ(pFeed->AddBox(pLoad), 1);
        line.model.Step(60);
        EXPECT_EQ(line.model.m_doc.FindElementByName(sent.back()), nullptr) << sent.back();
    }
    ASSERT_EQ(line.pSink->m_Arrived.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
    {
        auto* pBox = dynamic_cast<CTobrelBox*>(line.pSink->m_Arrived[i]);
        ASSERT_NE(pBox, nullptr) << i;
        EXPECT_EQ(pBox->GetSourceName(), sent[i]);
        EXPECT_EQ(pBox->m_strName.rfind("BOX2_", 0), 0u);
    }
    EXPECT_EQ(line.pStation->GetLoadCount(), 0);
    EXPECT_EQ(line.pStation->GetCage()->GetCustomerEntryCount(), 0);
    EXPECT_EQ(line.pStation->IsPowered(), 0);
    // Each load was replaced by its box: the model holds as many elements as it was given.
    EXPECT_EQ(line.model.m_doc.GetElementCount(), nElements + sent.size());
}

// A saved cage holding customer boxes has their entries again once the model is read back.
TEST(CGLCageStation2, ACageReadBackMakesTheEntriesOfItsCustomerBoxesAgain)
{
    CCustomerCageLine line;
    for (const char* pszName : {"L1", "L2"})
        ASSERT_EQ(line.pStation->AddLoad(line.model.AddLoad(pszName)), 1);
    ASSERT_EQ(line.pCage->GetCustomerEntryCount(), 2);
    const std::string strLast = line.LastBox()->m_strName;
    CArchive out;
    line.model.m_doc.WriteModel(out);

    CQoremuDoc doc;
    CArchive in(out.GetBuffer());
    std::string strError;
    ASSERT_TRUE(doc.ReadModel(in, &strError)) << strError;
    auto* pCage = dynamic_cast<CTobrelPallet*>(doc.FindElementByName("CAGE"));
    ASSERT_NE(pCage, nullptr);
    ASSERT_EQ(pCage->GetLoadCount(), 2);
    ASSERT_EQ(pCage->GetCustomerEntryCount(), 2);
    EXPECT_EQ(pCage->GetCustomerEntry(1)->m_strName, strLast);
    EXPECT_EQ(pCage->GetCustomerFields().m_strName, strLast);
    CArchive again;
    doc.WriteModel(again);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
    doc.CloseDocument();
}

// The document's reset takes the cage the station was placed with out of the model, as it takes
// every pallet that a device holds; the sections stay, and the station takes the next cage
// offered to it.
TEST(CGLCageStation2, AResetTakesItsCageOutOfTheModelAndTheNextCageIsTaken)
{
    CQoremuDoc doc;
    auto* pStation = dynamic_cast<CGLCageStation2*>(
        doc.PlaceElementOfClass("CGLCageStation2", "CAGE_STATION2_"));
    ASSERT_NE(pStation, nullptr);
    ASSERT_NE(pStation->GetCage(), nullptr);
    const std::string strCage = pStation->GetCage()->GetName();
    const std::string strInput = pStation->GetInputSection()->GetName();

    doc.OnSimulationReset();
    EXPECT_EQ(doc.FindElement(strCage), nullptr);
    EXPECT_EQ(pStation->GetCage(), nullptr);
    EXPECT_EQ(doc.FindElement(strInput), pStation->GetInputSection());

    auto* pNext = new CTobrelPallet;
    pNext->m_strName = "PALLET2_00009";
    doc.AddElement(pNext);
    EXPECT_FLOAT_EQ(pStation->GetFreeRoom(nullptr, pNext), 10.0f);
    ASSERT_EQ(pStation->AddBox(pNext), 1);
    EXPECT_EQ(pStation->GetCage(), pNext);
    doc.CloseDocument();
}

// A station placed by its command makes its sections and its cage from its own sizes: each
// section a fifth of its length at four tenths of it either side, as wide and high as the
// station and in its second or third colour; the cage six tenths of its length and width, four
// tenths of its length high, in the cage colour and of form 5.
TEST(CGLCageStation2, APlacedStationMakesItsSectionsAndCageFromItsOwnSizes)
{
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33240));
    doc.ExecutePlacement();
    ASSERT_FALSE(doc.GetElements().empty());
    auto* pStation = dynamic_cast<CGLCageStation2*>(doc.GetElements().front());
    ASSERT_NE(pStation, nullptr);
    EXPECT_EQ(pStation->GetName().rfind("CAGE_STATION2_", 0), 0u);
    EXPECT_FLOAT_EQ(pStation->GetLength(), 1.2f);
    EXPECT_FLOAT_EQ(pStation->GetWidth(), 1.2f);
    EXPECT_FLOAT_EQ(pStation->GetHeight(), 0.05f);
    struct
    {
        CGLElement* pSection;
        float fX, r, g, b;
    } const aSections[] = {{pStation->GetInputSection(), -0.48f, 0.6f, 0.5f, 0.6f},
                           {pStation->GetOutputSection(), 0.48f, 0.5f, 0.6f, 0.6f}};
    for (const auto& c : aSections)
    {
        ASSERT_NE(c.pSection, nullptr);
        SCOPED_TRACE(c.pSection->GetName());
        EXPECT_EQ(c.pSection->GetParentDevice(), pStation);
        EXPECT_FLOAT_EQ(c.pSection->GetLocalX(), c.fX);
        EXPECT_FLOAT_EQ(c.pSection->GetLength(), 0.24f);
        EXPECT_FLOAT_EQ(c.pSection->GetWidth(), 1.2f);
        EXPECT_FLOAT_EQ(c.pSection->GetHeight(), 0.05f);
        EXPECT_EQ((std::vector<float>{c.pSection->m_fColor1R, c.pSection->m_fColor1G,
                                      c.pSection->m_fColor1B}),
                  (std::vector<float>{c.r, c.g, c.b}));
    }
    const CTobrelPallet* pCage = pStation->GetCage();
    ASSERT_NE(pCage, nullptr);
    EXPECT_EQ(pCage->GetParentDevice(), pStation);
    EXPECT_FLOAT_EQ(pCage->GetLength(), 0.72f);
    EXPECT_FLOAT_EQ(pCage->GetWidth(), 0.72f);
    EXPECT_FLOAT_EQ(pCage->GetHeight(), 0.48f);
    EXPECT_EQ((std::vector<float>{pCage->m_fColor1R, pCage->m_fColor1G, pCage->m_fColor1B}),
              (std::vector<float>{0.1f, 0.6f, 0.1f}));
    EXPECT_EQ(pCage->GetForm(), 5);
    for (const CGLElement* p : {static_cast<const CGLElement*>(pStation->GetInputSection()),
                                static_cast<const CGLElement*>(pStation->GetOutputSection()),
                                static_cast<const CGLElement*>(pCage)})
        EXPECT_EQ(doc.FindElementByName(p->GetName()), p) << p->GetName();
    doc.CloseDocument();
}

// The cage a station takes, the one it makes or one that arrives later, is traced as arrived
// at the station.
TEST(CGLCageStation2, ACageTakenIsTracedAsArrivedAtTheStation)
{
    CTestDocServices doc;
    std::vector<std::unique_ptr<CGLElement>> made; // outlives the station that made them
    auto pStation = std::make_unique<CGLCageStation2>(0.0f, 0.0f, 0.0f, "ST", 1, &doc);
    std::vector<std::string> names;
    pStation->GetCreatedNames(names);
    for (CGLElement* p : doc.m_Elements)
        made.emplace_back(p);
    ASSERT_EQ(names.size(), 3u);
    ASSERT_EQ(doc.m_Trace.size(), 1u);
    EXPECT_EQ(doc.m_Trace[0].m_strText, names[2] + " arrived at here.");
    EXPECT_EQ(doc.m_Trace[0].m_nSeverity, 0);
    EXPECT_EQ(doc.m_Trace[0].m_nKind, 1);
    EXPECT_EQ(doc.m_Trace[0].m_pElement, pStation.get());

    // In way 1 a station whose cage has gone takes the next cage offered.
    pStation->SetNyukoFunction(1);
    pStation->OnElementDeleted(pStation->GetCage());
    CTobrelPallet next;
    next.m_strName = "NEXT_CAGE";
    ASSERT_EQ(pStation->AddBox(&next), 1);
    ASSERT_EQ(doc.m_Trace.size(), 2u);
    EXPECT_EQ(doc.m_Trace[1].m_strText, "NEXT_CAGE arrived at here.");
    EXPECT_EQ(doc.m_Trace[1].m_pElement, pStation.get());
    pStation->OnElementDeleted(&next);
}

// The property page shows the element's settings but the second and third colours, which the
// sections take, then PalletForm, Arrow, DePalletCount and NyukoFunction; a capacity below 2
// given there is ignored.
TEST(CGLCageStation2, ItsPropertiesLeaveOutTheSectionColoursAndKeepACapacityOfTwoOrMore)
{
    CGLElement plain;
    std::vector<std::string> expected;
    for (const std::string& strName : PropertyNames(plain))
        if (strName.rfind("Color2", 0) != 0 && strName.rfind("Color3", 0) != 0)
            expected.push_back(strName);
    ASSERT_LT(expected.size(), PropertyNames(plain).size());
    for (const char* psz : {"PalletForm", "Arrow", "DePalletCount", "NyukoFunction"})
        expected.push_back(psz);
    CGLCageStation2 station;
    EXPECT_EQ(JoinLines(PropertyNames(station)), JoinLines(expected));

    CMessageParam param;
    struct
    {
        int nGiven, nCapacity;
    } const aCapacities[] = {{1, 5}, {0, 5}, {-3, 5}, {2, 2}, {8, 8}};
    for (const auto& c : aCapacities)
    {
        param.SetInt(c.nGiven);
        ASSERT_TRUE(SetClassPropertyValue(&station, "DePalletCount", param));
        EXPECT_EQ(station.GetDePalletCount(), c.nCapacity) << c.nGiven;
    }
    param.SetInt(1);
    ASSERT_TRUE(SetClassPropertyValue(&station, "NyukoFunction", param));
    EXPECT_EQ(station.GetNyukoFunction(), 1);
    param.SetInt(4);
    ASSERT_TRUE(SetClassPropertyValue(&station, "PalletForm", param));
    EXPECT_EQ(station.GetPalletForm(), 4);
    param.SetBool(1);
    ASSERT_TRUE(SetClassPropertyValue(&station, "Arrow", param));
    EXPECT_EQ(station.GetShowMark1(), 1);
}

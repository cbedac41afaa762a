#include "../../support/ModelFixtures.h"
#include "../../support/OpenedModel.h"
#include "ConveyerTestKit.h"
#include "devices/conveyors/GLConveyer2.h"
#include "devices/conveyors/GLInsertSection.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "elements/ElementLists.h"
#include "elements/ElementProperty.h"
#include "elements/GL3DDimension.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "tests/support/NameLists.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A tray conveyor of the given length and tray length, placed as the placement command makes
// it: trays and insert sections built.
CGLConveyer2* AddTrayConveyor(CConveyerModel& model, float fLength = 10.0f,
                              float fTrayLength = 0.8f)
{
    auto* p = model.Add(new CGLConveyer2(0.0f, 0.0f, 0.0f, "TRAYS", 0, &model.m_doc));
    p->SetLength(fLength);
    p->SetTrayLength(fTrayLength);
    std::vector<std::string> names;
    p->GetCreatedNames(names);
    return p;
}

std::vector<float> TrayPositions(const CGLConveyer2& c)
{
    std::vector<float> x;
    for (const CGLConveyerBlock* p : c.GetTrays())
        x.push_back(p->GetLocalX());
    return x;
}

// Feeds one load at the entry end as an ordinary feeder does: room query, then hand-over.
bool FeedAtEntry(CConveyerModel& model, CGLConveyer2* pConveyor, CGLElement* pFeeder,
                 const std::string& strLoad)
{
    CTestLoad* pLoad = model.AddLoad(strLoad);
    return pConveyor->GetFreeRoom(pFeeder, pLoad) > 0.0f && pConveyor->AddBox(pLoad);
}
} // namespace

TEST(CGLConveyer2, ChainAndInsertSectionsFollowTheLengths)
{
    struct Case
    {
        float fLength, fTray;
        std::size_t nTrays;
        std::vector<float> sections;
    };
    // A length of a whole number of trays, as typed, gets one tray more than that number and a
    // section for each whole four trays' length started: 2.4 m of 0.8 m trays is 3 trays' length
    // (4 trays), 10.8 m of 0.9 m trays 12 (13 trays, 3 sections), though neither ratio of the
    // values as held comes out exactly whole.
    for (const Case& c :
         {Case{10.0f, 0.8f, 14u, {-3.4f, -1.0f, 1.4f, 3.8f}},
          Case{8.0f, 0.8f, 11u, {-2.4f, 0.0f, 2.4f}}, Case{2.4f, 0.8f, 4u, {0.4f}},
          Case{4.8f, 0.8f, 7u, {-0.8f, 1.6f}}, Case{10.8f, 0.9f, 13u, {-3.6f, -0.9f, 1.8f}},
          Case{12.5f, 0.5f, 26u, {-5.25f, -3.75f, -2.25f, -0.75f, 0.75f, 2.25f, 3.75f}}})
    {
        CConveyerModel model;
        CGLConveyer2* p = AddTrayConveyor(model, c.fLength, c.fTray);
        ASSERT_EQ(p->GetTrays().size(), c.nTrays) << c.fLength;
        for (std::size_t i = 0; i < c.nTrays; ++i)
        {
            CGLConveyerBlock* pTray = p->GetTrays()[i];
            EXPECT_NEAR(pTray->GetLocalX(), -c.fTray + c.fTray * static_cast<float>(i), 1e-5f);
            EXPECT_EQ(pTray->GetParentDevice(), p);
            EXPECT_FLOAT_EQ(pTray->m_fLength, c.fTray);
        }
        ASSERT_EQ(p->GetInsertSections().size(), c.sections.size()) << c.fLength;
        for (std::size_t k = 0; k < c.sections.size(); ++k)
        {
            CGLInsertSectionForConveyer* pSection = p->GetInsertSections()[k];
            EXPECT_NEAR(pSection->GetLocalX(), c.sections[k], 1e-5f);
            EXPECT_EQ(pSection->GetParentDevice(), p);
            EXPECT_EQ(pSection->GetName().rfind("INSERT_SECTION_", 0), 0u);
            EXPECT_EQ(model.m_doc.FindElementByName(pSection->GetName()), pSection);
        }
    }
}

TEST(CGLConveyer2, AnOrdinaryFeederIsServedOnlyByAnEmptyTrayJustBeforeTheEntry)
{
    // The tested tray's PositionX − tray length / 2 must lie strictly between −1 and 0.
    struct Case
    {
        float x;
        bool bServed;
    };
    for (const Case& c : {Case{0.39f, true}, Case{-0.59f, true}, Case{0.4f, false},
                          Case{-0.6f, false}, Case{1.2f, false}})
    {
        CConveyerModel model;
        CGLConveyer2* p = AddTrayConveyor(model);
        auto* pFeeder = model.Add(new CTestSink("FEEDER"));
        for (CGLConveyerBlock* pTray : p->GetTrays())
            pTray->SetLocalX(pTray->GetLocalX() + 5.0f); // all far from the entry
        CGLConveyerBlock* pTested = p->GetTrays()[0];
        pTested->SetLocalX(c.x);
        CTestLoad* pLoad = model.AddLoad("L");
        EXPECT_FLOAT_EQ(p->GetFreeRoom(pFeeder, pLoad), c.bServed ? 0.8f : 0.0f) << c.x;
        EXPECT_EQ(p->GetEntryTray() == pTested, c.bServed) << c.x;
        EXPECT_EQ(p->AddBox(pLoad), c.bServed ? 1 : 0) << c.x;
        if (c.bServed)
        {
            EXPECT_EQ(pTested->GetLoad(), pLoad);
            EXPECT_EQ(pLoad->GetParentDevice(), pTested);
            // Taken: a second load finds no empty tray there.
            EXPECT_FLOAT_EQ(p->GetFreeRoom(pFeeder, model.AddLoad("M")), 0.0f);
        }
    }
    CConveyerModel model;
    CGLConveyer2* p = AddTrayConveyor(model);
    EXPECT_FLOAT_EQ(p->GetFreeRoom(nullptr, model.AddLoad("L")), 0.0f); // nobody asking
}

TEST(CGLConveyer2, AStepLongerThanTheChainMovesByTheRemainder)
{
    CConveyerModel model;
    CGLConveyer2* pLong = AddTrayConveyor(model, 2.0f, 0.5f);
    CGLConveyer2* pShort = AddTrayConveyor(model, 2.0f, 0.5f);
    pLong->m_fSpeed = pShort->m_fSpeed = 1.0f;
    const float T = pLong->GetChainLength();
    ASSERT_FLOAT_EQ(T, 2.5f);
    pLong->TransferStep(2.0f * T + 0.3f, 0, nullptr);
    pShort->TransferStep(0.3f, 0, nullptr);
    const std::vector<float> a = TrayPositions(*pLong), b = TrayPositions(*pShort);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1e-4f) << i;
    EXPECT_NEAR(b[1], 0.3f, 1e-6f);
}

TEST(CGLConveyer2, ALoadRidesToTheExitAndIsHandedOver)
{
    CConveyerModel model;
    CGLConveyer2* p = AddTrayConveyor(model, 4.0f, 0.8f);
    auto* pSink = model.Add(new CTestSink);
    CConveyerModel::Link(p, pSink);
    auto* pFeeder = model.Add(new CTestSink("FEEDER"));
    ASSERT_TRUE(FeedAtEntry(model, p, pFeeder, "L1"));
    CGLConveyerBlock* pTray = p->GetTrays()[1];
    ASSERT_NE(pTray->GetLoad(), nullptr);
    pTray->GetLoad()->SetLocalRotationY(90.0f); // turned as it came
    model.Step(60); // 3 s at 0.8 m/s: 2.4 m, the tray's centre is not yet at the exit
    EXPECT_TRUE(pSink->m_Arrived.empty());
    EXPECT_NE(pTray->GetLoad(), nullptr);
    model.Step(40);
    ASSERT_EQ(pSink->m_Arrived.size(), 1u);
    EXPECT_EQ(pTray->GetLoad(), nullptr);
    EXPECT_EQ(pSink->m_Arrived[0]->GetParentDevice(), pSink);
    EXPECT_EQ(pSink->m_Arrived[0]->m_fRotationY, 90.0f); // handed on as it rode
}

TEST(CGLConveyer2, ItsTrayLengthIsParameterNineAndItIsNoBeltConveyor)
{
    CConveyerModel model;
    CGLConveyer2* p = AddTrayConveyor(model, 10.0f, 0.8f);
    // The shape values a dimension, a script and the size undo read and write.
    EXPECT_FLOAT_EQ(GetSetShapeValue(0, 9, 0.0f, p), 0.8f);
    GetSetShapeValue(1, 9, 1.2f, p);
    EXPECT_FLOAT_EQ(p->GetTrayLength(), 1.2f);
    struct
    {
        int nKind;
        float fLower, fUpper;
    } const aLimits[] = {{9, 1.0f, 2.5f}, {1, 0.1f, 50.0f}, {2, 0.1f, 50.0f}, {3, 0.1f, 10.0f}};
    for (const auto& c : aLimits)
    {
        EXPECT_FLOAT_EQ(p->GetDimensionOffset(c.nKind, 0), c.fLower) << c.nKind;
        EXPECT_FLOAT_EQ(p->GetDimensionOffset(c.nKind, 1), c.fUpper) << c.nKind;
    }
    // Worker lines that hand loads onto a belt conveyor do not take it for one.
    EXPECT_EQ(p->IsConveyorElement(), 0);
}

// A dimension on a tray conveyor offers the conveyor's own value kinds: its tray length is kind
// 9, shown under the conveyor's name for it and followed when it is set; a scale is never shown.
TEST(CGLConveyer2, ADimensionOnItMeasuresItsTrayLengthByTheConveyorsName)
{
    CConveyerModel model;
    CGLConveyer2* p = AddTrayConveyor(model, 10.0f, 0.8f);
    auto* pDim = model.Add(new CGL3DDimension);
    AddNamedConnectionPair("DimensionConnect", pDim, p);
    EXPECT_FLOAT_EQ(pDim->GetLength(), 10.0f) << "kind 1, copied when connected";

    pDim->SetValueKind(9);
    EXPECT_FLOAT_EQ(pDim->GetLength(), 0.8f);
    std::vector<std::string> names;
    ASSERT_NE(p->GetPropertyPageTexts(names), 0);
    ASSERT_GT(names.size(), 4u);
    EXPECT_FALSE(names[4].empty());
    EXPECT_EQ(pDim->GetValueKindName(), names[4]) << "kind 9 takes the fifth name";

    GetSetShapeValue(1, 9, 1.2f, p);
    EXPECT_FLOAT_EQ(pDim->GetLength(), 1.2f) << "told when the tray length is set";

    pDim->SetValueKind(4); // the X scale
    EXPECT_FLOAT_EQ(pDim->GetLength(), 1.2f);
    EXPECT_EQ(pDim->GetValueKindName(), "");
    RemoveNamedConnectionPair("DimensionConnect", pDim, p);
}

TEST(CGLConveyer2, ItsEndsStayAtTheChainsEndsWhateverSideFormsAreChosen)
{
    // The chain runs straight through: turning the input or output side with the side commands
    // moves neither its input point, its output point nor its input turn point off the ends.
    CConveyerModel model;
    CGLConveyer2* p = AddTrayConveyor(model, 10.0f, 0.8f);
    p->SetPosition(5.0f, 0.0f, 2.0f); // ends at x 0 and 10, carrying height 0.7
    for (int nSide = 1; nSide <= 2; ++nSide)
    {
        model.m_doc.ClearSelection();
        model.m_doc.SelectElement(p);
        ASSERT_TRUE(model.m_doc.OnCreationCommand(33653)); // input side
        ASSERT_TRUE(model.m_doc.OnCreationCommand(33654)); // output side
        ASSERT_EQ(p->m_nInputForm, nSide);
        ASSERT_EQ(p->m_nOutputForm, nSide);
        float x = 0.0f, z = 0.0f, y = 0.0f;
        ASSERT_TRUE(p->GetInletEnd(0, &x, &z, &y));
        EXPECT_NEAR(x, 0.0f, 1e-5f) << nSide;
        EXPECT_NEAR(z, 0.7f, 1e-5f) << nSide;
        EXPECT_NEAR(y, 2.0f, 1e-5f) << nSide;
        ASSERT_TRUE(p->GetOutletEnd(0, &x, &z, &y));
        EXPECT_NEAR(x, 10.0f, 1e-5f) << nSide;
        EXPECT_NEAR(z, 0.7f, 1e-5f) << nSide;
        EXPECT_NEAR(y, 2.0f, 1e-5f) << nSide;
        p->GetInputTurnPoint(x, z, y); // the conveyor's origin
        EXPECT_NEAR(x, 5.0f, 1e-5f) << nSide;
        EXPECT_NEAR(z, 0.0f, 1e-5f) << nSide;
        EXPECT_NEAR(y, 2.0f, 1e-5f) << nSide;
        // Links still join at the ends.
        ASSERT_TRUE(p->GetEndPosition(0, &x, &z, &y));
        EXPECT_NEAR(x, 0.0f, 1e-5f) << nSide;
        ASSERT_TRUE(p->GetPosition(0, &x, &z, &y));
        EXPECT_NEAR(x, 10.0f, 1e-5f) << nSide;
    }
}

TEST(CGLConveyer2, PropertyListsShowTheTrayLengthBesideTheSizesAndNoThirdColour)
{
    CConveyerModel model;
    CGLConveyer2* p = AddTrayConveyor(model, 10.0f, 0.8f);
    CPropertyList page;
    p->GetStandardProperties(page);
    for (const char* psz : {"BarCode", "Color3"})
        EXPECT_EQ(page.Find(psz), -1) << psz;
    const int nDim = page.Find("Dimention");
    ASSERT_GE(nDim, 0);
    ASSERT_NE(GetChildProperties(page.GetAt(nDim)), nullptr);
    std::vector<std::string> dims;
    for (CGLElementParamProperty* pChild : *GetChildProperties(page.GetAt(nDim)))
        dims.push_back(pChild->GetName());
    EXPECT_EQ(dims, (std::vector<std::string>{"Length", "Length_2", "Height", "Width"}));
    ASSERT_GE(page.GetCount(), 2);
    EXPECT_EQ(std::string(page.GetAt(page.GetCount() - 2)->GetName()), "Arrow");
    EXPECT_EQ(std::string(page.GetAt(page.GetCount() - 1)->GetName()), "Legs");

    const std::vector<std::string> named = PropertyNames(*p);
    for (const char* psz : {"Color3R", "Color3G", "Color3B"})
        EXPECT_EQ(std::count(named.begin(), named.end(), psz), 0) << psz;
    for (const char* psz :
         {"Legs", "Speed", "LengthOfTray", "Arrow", "InputRotation", "LogChildElementCount"})
        EXPECT_GE(std::count(named.begin(), named.end(), psz), 1) << psz;
    // The tray length set by name: the chain is laid out again only by the type defaults.
    for (CGLElementParamProperty* pProperty : GetClassProperties(p))
        if (std::string(pProperty->GetName()) == "LengthOfTray")
        {
            EXPECT_TRUE(pProperty->SetNumber(p, 1.0));
        }
    EXPECT_FLOAT_EQ(p->GetTrayLength(), 1.0f);
    EXPECT_EQ(p->GetTrays().size(), 14u);
    EXPECT_FLOAT_EQ(p->GetTrays().front()->m_fLength, 0.8f);
}

TEST(CGLConveyer2, NoTrayMovesWhileTheWaitingLoadFindsNoRoom)
{
    CConveyerModel model;
    CGLConveyer2* p = AddTrayConveyor(model, 4.0f, 0.8f);
    auto* pSink = model.Add(new CTestSink("SINK", 0.0f));
    CConveyerModel::Link(p, pSink);
    auto* pFeeder = model.Add(new CTestSink("FEEDER"));
    ASSERT_TRUE(FeedAtEntry(model, p, pFeeder, "L1"));
    model.Step(100);
    ASSERT_NE(p->GetWaitingTray(), nullptr);
    // Meanwhile the entry offers no room, though an empty tray stands there.
    EXPECT_FLOAT_EQ(p->GetFreeRoom(pFeeder, model.AddLoad("L2")), 0.0f);
    ASSERT_NE(p->GetEntryTray(), nullptr);
    EXPECT_EQ(p->GetEntryTray()->GetLoad(), nullptr);
    const std::vector<float> before = TrayPositions(*p);
    model.Step(40);
    p->TransferStep(100.0f, 0, nullptr);
    EXPECT_EQ(TrayPositions(*p), before);
    // Room again: the load leaves and the chain runs on.
    pSink->m_fRoom = 10.0f;
    model.Step(1);
    EXPECT_EQ(p->GetWaitingTray(), nullptr);
    model.Step(10);
    EXPECT_EQ(pSink->m_Arrived.size(), 1u);
    EXPECT_NE(TrayPositions(*p), before);
    EXPECT_FLOAT_EQ(p->GetFreeRoom(pFeeder, model.AddLoad("L3")), 0.8f);
}

TEST(CGLConveyer2, ARefusedHandOverLeavesTheLoadOnItsTray)
{
    CConveyerModel model;
    CGLConveyer2* p = AddTrayConveyor(model, 4.0f, 0.8f);
    auto* pSink = model.Add(new CTestSink);
    pSink->m_bAccept = false;
    CConveyerModel::Link(p, pSink);
    auto* pFeeder = model.Add(new CTestSink("FEEDER"));
    ASSERT_TRUE(FeedAtEntry(model, p, pFeeder, "L1"));
    CGLConveyerBlock* pTray = p->GetTrays()[1];
    model.Step(120); // past the exit: the tray turns under and comes round again
    EXPECT_NE(pTray->GetLoad(), nullptr);
    EXPECT_EQ(p->GetWaitingTray(), nullptr);
    EXPECT_LT(pTray->GetLocalX(), 4.0f);
}

TEST(CGLConveyer2, PoweredOffTheChainStandsButTheEntryTrayTakesALoad)
{
    CConveyerModel model;
    CGLConveyer2* p = AddTrayConveyor(model);
    auto* pFeeder = model.Add(new CTestSink("FEEDER"));
    p->SetPower(0);
    const std::vector<float> before = TrayPositions(*p);
    model.Step(20);
    EXPECT_EQ(TrayPositions(*p), before);
    EXPECT_TRUE(FeedAtEntry(model, p, pFeeder, "L1"));
    EXPECT_NE(p->GetTrays()[1]->GetLoad(), nullptr);
}

TEST(CGLConveyer2, RunResetEmptiesAndRelaysTheTrays)
{
    CConveyerModel model;
    CGLConveyer2* p = AddTrayConveyor(model, 4.0f, 0.8f);
    auto* pFeeder = model.Add(new CTestSink("FEEDER"));
    ASSERT_TRUE(FeedAtEntry(model, p, pFeeder, "L1"));
    model.Step(33);
    EXPECT_EQ(p->ResetForRun(), 1);
    for (std::size_t i = 0; i < p->GetTrays().size(); ++i)
    {
        EXPECT_EQ(p->GetTrays()[i]->GetLoad(), nullptr) << i;
        EXPECT_NEAR(p->GetTrays()[i]->GetLocalX(), -0.8f + 0.8f * static_cast<float>(i), 1e-5f);
    }
    EXPECT_EQ(model.m_doc.FindElementByName("L1"), nullptr);
}

TEST(CGLConveyer2, InsertSectionsFeedTheTrayStandingThere)
{
    CConveyerModel model;
    CGLConveyer2* p = AddTrayConveyor(model);
    CGLInsertSectionForConveyer* pSection = p->GetInsertSections()[0]; // at -3.4: point 1.6
    auto* pCarton = model.Add(new CGLBoxOfCarton);
    pCarton->SetProductCode("APPLE");
    // No room asked yet: no waiting tray, so every load is refused.
    EXPECT_EQ(pSection->AddBox(pCarton), 0);
    EXPECT_FLOAT_EQ(pSection->GetFreeRoom(nullptr, pCarton), 0.8f);
    EXPECT_EQ(p->GetEntryTray(), p->GetTrays()[3]); // PositionX 1.6
    ASSERT_EQ(pSection->AddBox(pCarton), 1);
    EXPECT_EQ(p->GetTrays()[3]->GetLoad(), pCarton);
    EXPECT_EQ(pSection->GetLastProduct(), "APPLE");
    // The next empty tray in reach serves the following load.
    EXPECT_FLOAT_EQ(pSection->GetFreeRoom(nullptr, nullptr), 0.8f);
    EXPECT_EQ(p->GetEntryTray(), p->GetTrays()[4]);
    pSection->ResetForRun();
    EXPECT_EQ(pSection->GetLastProduct(), "");
    // On another kind of conveyor the section refuses.
    CGLInsertSectionForConveyer loose;
    loose.SetParentLink(model.AddConveyer("PLAIN"));
    EXPECT_EQ(loose.AddBox(model.AddLoad("X")), 0);
}

// A folding container passed onto a tray leaves its first product as the section's last one;
// one holding nothing, and a plain load, leave the text of the load before.
TEST(CGLInsertSectionForConveyer, AFoldingContainerLeavesItsFirstProduct)
{
    struct Case
    {
        const char* pszWhat;
        std::vector<std::string> contents; // of a folding container; none: a plain load
        const char* pszLast;
    };
    for (const Case& c : {Case{"full", {"PEAR", "PLUM"}, "PEAR"}, Case{"empty", {""}, "APPLE"},
                          Case{"plain", {}, "APPLE"}})
    {
        CConveyerModel model;
        CGLConveyer2* p = AddTrayConveyor(model);
        CGLInsertSectionForConveyer* pSection = p->GetInsertSections()[0];
        auto pass = [&](CGLElement* pLoad)
        {
            EXPECT_GT(pSection->GetFreeRoom(nullptr, pLoad), 0.0f) << c.pszWhat;
            return pSection->AddBox(pLoad);
        };
        auto carton = [&](const std::string& strProduct)
        {
            auto* pCarton = model.Add(new CGLBoxOfCarton);
            pCarton->SetProductCode(strProduct);
            return pCarton;
        };
        ASSERT_EQ(pass(carton("APPLE")), 1);
        CGLElement* pLoad = model.AddLoad("PLAIN");
        if (!c.contents.empty())
        {
            auto* pOricon = model.Add(new CGLOricon);
            for (const std::string& str : c.contents)
            {
                if (str.empty())
                    continue;
                CGLBoxOfCarton* pInside = carton(str);
                pOricon->GetWorkList2().push_back(pInside);
                pInside->SetParentLink(pOricon);
            }
            pLoad = pOricon;
        }
        ASSERT_EQ(pass(pLoad), 1) << c.pszWhat;
        EXPECT_EQ(pSection->GetLastProduct(), c.pszLast) << c.pszWhat;
    }
}

// A section dragged on the screen moves along its conveyor's own axes: the drag is turned by
// the conveyor's rotation, unless the section stands on its own.
TEST(CGLInsertSectionForConveyer, ADragIsTurnedIntoTheConveyorsFrame)
{
    struct Case
    {
        float fRotation; // of the conveyor, degrees
        int bOwnAxes;    // the section's own placement flag
        float dx, dy;    // the drag on the floor
        float fAlong, fAcross;
    };
    for (const Case& c :
         {Case{0.0f, 0, 1.0f, 0.5f, 1.0f, 0.5f}, Case{90.0f, 0, 1.0f, 0.0f, 0.0f, 1.0f},
          Case{90.0f, 0, 0.0f, 1.0f, -1.0f, 0.0f}, Case{30.0f, 0, 1.0f, 0.0f, 0.8660254f, 0.5f},
          Case{90.0f, 1, 1.0f, 0.0f, 1.0f, 0.0f}})
    {
        CConveyerModel model;
        CGLConveyer2* p = AddTrayConveyor(model);
        p->m_fRotationZ = c.fRotation;
        CGLInsertSectionForConveyer* pSection = p->GetInsertSections()[0];
        pSection->SetPlacedDevice(c.bOwnAxes);
        const float x0 = pSection->GetLocalX(), y0 = pSection->m_fPositionY;
        const float h0 = pSection->m_fPositionZ;
        pSection->MoveBy(c.dx, 0.25f, c.dy);
        EXPECT_NEAR(pSection->GetLocalX() - x0, c.fAlong, 1e-5f) << c.fRotation << c.bOwnAxes;
        EXPECT_NEAR(pSection->m_fPositionY - y0, c.fAcross, 1e-5f) << c.fRotation << c.bOwnAxes;
        EXPECT_NEAR(pSection->m_fPositionZ - h0, 0.25f, 1e-6f);
    }
}

// A link to an insert section is drawn to the corner of its marker, local (L / 2, 0, W / 2):
// the section's access points are that one world point.
TEST(CGLInsertSectionForConveyer, AccessPointsAreTheMarkersCorner)
{
    CConveyerModel model;
    CGLConveyer2* p = AddTrayConveyor(model);
    p->SetPosition(5.0f, 1.0f, 2.0f);
    CGLInsertSectionForConveyer* pSection = p->GetInsertSections()[0]; // at -3.4
    const float fHeight = pSection->m_fPositionZ, fAcross = pSection->m_fPositionY;
    using Getter = void (CGLElement::*)(float*, float*, float*);
    for (Getter get : {Getter{&CGLElement::GetLabelPosition}, Getter{&CGLElement::GetBoxMin},
                       Getter{&CGLElement::GetBoxMax}})
    {
        float x = 0.0f, z = 0.0f, y = 0.0f;
        (pSection->*get)(&x, &z, &y);
        EXPECT_NEAR(x, 5.0f - 3.4f + 0.1f, 1e-5f);
        EXPECT_NEAR(z, 1.0f + fHeight, 1e-5f);
        EXPECT_NEAR(y, 2.0f + fAcross + 0.1f, 1e-5f);
    }
}

TEST(CGLConveyer2, RecordRoundTripKeepsTraysLoadsAndTheWaitingTray)
{
    CConveyerModel model;
    CGLConveyer2* p = AddTrayConveyor(model, 4.0f, 0.5f);
    auto* pFeeder = model.Add(new CTestSink("FEEDER"));
    ASSERT_TRUE(FeedAtEntry(model, p, pFeeder, "L1"));
    CArchive out;
    out.WriteObject(p);

    CArchive in(out.GetBuffer());
    auto* pBack = dynamic_cast<CGLConveyer2*>(in.ReadObject(RUNTIME_CLASS(CGLConveyer2)));
    ASSERT_NE(pBack, nullptr);
    CGLConveyer2& back = *pBack;
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    ASSERT_EQ(back.GetTrays().size(), p->GetTrays().size());
    EXPECT_EQ(TrayPositions(back), TrayPositions(*p));
    EXPECT_FLOAT_EQ(back.GetTrayLength(), 0.5f);
    EXPECT_EQ(back.GetInsertSections().size(), p->GetInsertSections().size());
    CGLElement* pLoad = back.GetTrays()[0]->GetLoad(); // the first tray before the entry
    ASSERT_NE(pLoad, nullptr);
    EXPECT_EQ(pLoad->GetName(), "L1");
    for (CGLConveyerBlock* pTray : back.GetTrays())
        EXPECT_EQ(pTray->GetParentDevice(), &back);
    // The conveyor deletes its trays; the load and the sections are the document's in a model.
    std::vector<CObject*> aDelete;
    for (CObject* pMade : in.GetLoadedObjects())
        if (dynamic_cast<CGLConveyerBlock*>(pMade) == nullptr)
            aDelete.push_back(pMade);
    for (CObject* pMade : aDelete)
        delete pMade;
}

// A conveyor saved while its exit tray waits for room is read back with that tray waiting, and
// its chain still stands.
TEST(CGLConveyer2, ARecordKeepsTheTrayWaitingAtTheExit)
{
    CConveyerModel model;
    CGLConveyer2* p = AddTrayConveyor(model, 4.0f, 0.8f);
    auto* pSink = model.Add(new CTestSink("SINK", 0.0f));
    CConveyerModel::Link(p, pSink);
    auto* pFeeder = model.Add(new CTestSink("FEEDER"));
    ASSERT_TRUE(FeedAtEntry(model, p, pFeeder, "L1"));
    model.Step(100);
    CGLConveyerBlock* pWaiting = p->GetWaitingTray();
    ASSERT_NE(pWaiting, nullptr);
    const auto nWaiting =
        std::find(p->GetTrays().begin(), p->GetTrays().end(), pWaiting) - p->GetTrays().begin();
    CArchive out;
    out.WriteObject(p);

    CArchive in(out.GetBuffer());
    auto* pBack = dynamic_cast<CGLConveyer2*>(in.ReadObject(RUNTIME_CLASS(CGLConveyer2)));
    ASSERT_NE(pBack, nullptr);
    CGLConveyer2& back = *pBack;
    ASSERT_EQ(back.GetTrays().size(), p->GetTrays().size());
    ASSERT_NE(back.GetWaitingTray(), nullptr);
    EXPECT_EQ(back.GetWaitingTray(), back.GetTrays()[static_cast<std::size_t>(nWaiting)]);
    ASSERT_NE(back.GetWaitingTray()->GetLoad(), nullptr);
    EXPECT_EQ(back.GetWaitingTray()->GetLoad()->GetName(), "L1");
    // Toward the same full sink the copy's chain stands as the original's does.
    back.SetNextDevice(pSink);
    const std::vector<float> before = TrayPositions(back);
    back.TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(TrayPositions(back), before);
    std::vector<CObject*> aDelete;
    for (CObject* pMade : in.GetLoadedObjects())
        if (dynamic_cast<CGLConveyerBlock*>(pMade) == nullptr)
            aDelete.push_back(pMade);
    for (CObject* pMade : aDelete)
        delete pMade;
}

namespace
{
// A tray conveyor record of an older version: the conveyor's own record, then the tray fields.
std::vector<std::uint8_t> OldConveyer2Record(int nVersion, int nTrays)
{
    CFixtureWriter w;
    w.BeginObject("CGLConveyer2", 1);
    CGLConveyer2 plain;
    plain.SetSpeed(0.3f);
    plain.CGLConveyer::Serialize(w.m_ar);
    w.Int(nVersion);
    for (float f : {0.5f, 0.001f, 0.4f, 0.4f, 0.9f, 0.4f})
        w.Float(f);
    w.NullObject(); // no waiting tray
    if (nVersion >= 2 && nVersion <= 5)
        w.Int(77); // the spare word
    if (nVersion >= 4)
        CLocalMatrixCalculator().Serialize(w.m_ar);
    CGLConveyerBlock tray;
    tray.m_fLength = 0.5f;
    if (nVersion >= 5)
        w.m_ar.WriteCount(static_cast<std::uint32_t>(nTrays));
    else
        w.Int(nTrays);
    for (int i = 0; i < nTrays; ++i)
    {
        w.BeginObject("CGLConveyerBlock", 1);
        tray.SetLocalX(0.5f * static_cast<float>(i));
        tray.Serialize(w.m_ar);
    }
    if (nVersion < 5)
        for (int i = 0; i < nTrays; ++i)
        {
            tray.SetLocalX(0.5f * static_cast<float>(i));
            tray.Serialize(w.m_ar); // the old form writes every tray's record again
        }
    w.EmptyList(); // no insert sections
    return w.Bytes();
}
} // namespace

TEST(CGLConveyer2, RecordsOfEveryVersionAreRead)
{
    for (int nVersion = 1; nVersion <= 6; ++nVersion)
    {
        CArchive rd(OldConveyer2Record(nVersion, 3));
        std::unique_ptr<CObject> pObject(rd.ReadObject(RUNTIME_CLASS(CGLConveyer2)));
        auto* p = dynamic_cast<CGLConveyer2*>(pObject.get());
        ASSERT_NE(p, nullptr) << nVersion;
        EXPECT_EQ(rd.GetBytesLeft(), 0u) << nVersion;
        EXPECT_EQ(TrayPositions(*p), (std::vector<float>{0.0f, 0.5f, 1.0f})) << nVersion;
        EXPECT_FLOAT_EQ(p->GetSpeed(), nVersion < 3 ? 0.8f : 0.3f) << nVersion;
        EXPECT_FLOAT_EQ(p->GetTrayLength(), 0.5f);
    }
}

TEST(CGLConveyer2, DamagedRecordsAreRefused)
{
    std::vector<std::uint8_t> newer = OldConveyer2Record(6, 1);
    {
        // The version word follows the conveyor's record: find it by writing one.
        CArchive base;
        CGLConveyer2 plain;
        plain.CGLConveyer::Serialize(base);
        CFixtureWriter w;
        w.BeginObject("CGLConveyer2", 1);
        const std::size_t nAt = w.Bytes().size() + base.GetBuffer().size();
        newer[nAt] = 7;
    }
    CArchive rd1(newer);
    EXPECT_THROW(rd1.ReadObject(RUNTIME_CLASS(CGLConveyer2)), CArchiveException);
    for (const CObject* p : rd1.GetLoadedObjects())
        delete p;

    // A tray list that names another class.
    CFixtureWriter w;
    w.BeginObject("CGLConveyer2", 1);
    CGLConveyer2 plain;
    plain.CGLConveyer::Serialize(w.m_ar);
    w.Int(6);
    for (int i = 0; i < 6; ++i)
        w.Float(0.5f);
    w.NullObject();
    CLocalMatrixCalculator().Serialize(w.m_ar);
    w.m_ar.WriteCount(1);
    w.BeginObject("CGLElement", 1);
    CGLElement().Serialize(w.m_ar);
    w.EmptyList();
    CArchive rd2(w.Bytes());
    EXPECT_THROW(rd2.ReadObject(RUNTIME_CLASS(CGLConveyer2)), CArchiveException);
    for (const CObject* p : rd2.GetLoadedObjects())
        delete p;
}

TEST(CGLInsertSectionForConveyer, RecordsOfBothSchemas)
{
    CGLInsertSectionForConveyer section;
    auto* pCarton = new CGLBoxOfCarton;
    pCarton->SetProductCode("PEAR");
    section.RecordProduct(pCarton);
    delete pCarton;
    CArchive out;
    out.WriteObject(&section);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pBack(in.ReadObject(RUNTIME_CLASS(CGLInsertSectionForConveyer)));
    EXPECT_EQ(static_cast<CGLInsertSectionForConveyer*>(pBack.get())->GetLastProduct(), "PEAR");
    EXPECT_EQ(in.GetBytesLeft(), 0u);

    // The first schema: the element record alone.
    CFixtureWriter w;
    w.BeginObject("CGLInsertSectionForConveyer", 1);
    CGLElement().Serialize(w.m_ar);
    CArchive rd(w.Bytes());
    std::unique_ptr<CObject> pOld(rd.ReadObject(RUNTIME_CLASS(CGLInsertSectionForConveyer)));
    auto* p = dynamic_cast<CGLInsertSectionForConveyer*>(pOld.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetLastProduct(), "");
    EXPECT_EQ(p->GetInsertSectionVersion(), 1);
    EXPECT_EQ(rd.GetBytesLeft(), 0u);
}

class TrayConveyorTypeDefaults : public CTypeDefaultsFileTest
{
};

TEST_F(TrayConveyorTypeDefaults, TheProfilesValuesFollowItsOwnDefaultsAndShapeTheChain)
{
    WriteFile("[Conveyer2]\nLength=4\nWidth=0.6\nBlockLength=0.5\n");
    CGLConveyer2 conveyor;
    // ceil(4 / 0.5) + 1 trays, as wide as the conveyor.
    EXPECT_FLOAT_EQ(conveyor.GetLength(), 4.0f);
    EXPECT_FLOAT_EQ(conveyor.GetTrayLength(), 0.5f);
    ASSERT_EQ(conveyor.GetTrays().size(), 9u);
    EXPECT_FLOAT_EQ(conveyor.GetTrays().back()->GetWidth(), 0.6f);

    // Its defaults given again: the built-in values first, then the profile's over them.
    conveyor.SetLength(10.0f);
    conveyor.SetTrayLength(0.8f);
    conveyor.InitializeElement();
    EXPECT_FLOAT_EQ(conveyor.GetLength(), 4.0f);
    EXPECT_FLOAT_EQ(conveyor.GetTrayLength(), 0.5f);
    EXPECT_EQ(conveyor.GetTrays().size(), 9u);
    for (const CGLConveyerBlock* p : conveyor.GetTrays())
        EXPECT_FLOAT_EQ(p->GetLength(), 0.5f);
}

// Placed with type defaults of a whole number of trays: 2.4 m of 0.8 m trays is three trays'
// length, laid as four trays from one tray before the entry, with one insert section.
TEST_F(TrayConveyorTypeDefaults, APlacedConveyorOfWholeTraysGetsOneTrayMoreThanItsLength)
{
    WriteFile("[Conveyer2]\nLength=2.4\nBlockLength=0.8\n");
    CConveyerModel model;
    auto* p =
        dynamic_cast<CGLConveyer2*>(model.m_doc.PlaceElementOfClass("CGLConveyer2", "CONVEYER2_"));
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->GetLength(), 2.4f);
    EXPECT_EQ(TrayPositions(*p).size(), 4u);
    EXPECT_NEAR(p->GetTrays().back()->GetLocalX(), 1.6f, 1e-5f);
    ASSERT_EQ(p->GetInsertSections().size(), 1u);
    EXPECT_NEAR(p->GetInsertSections()[0]->GetLocalX(), 0.4f, 1e-5f);
}

// The insert sections a placed tray conveyor makes go on the layer new elements go on, as the
// conveyor itself does.
TEST(CGLConveyer2, APlacedConveyorsInsertSectionsJoinTheLayerItIsPlacedOn)
{
    CConveyerModel model;
    model.m_doc.SetActiveLayers(0x0Cu); // new elements go on the lowest active layer
    auto* p =
        dynamic_cast<CGLConveyer2*>(model.m_doc.PlaceElementOfClass("CGLConveyer2", "CONVEYER2_"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetLayer(), 0x04u);
    ASSERT_EQ(p->GetInsertSections().size(), 4u); // 10 m of 0.8 m trays
    for (CGLInsertSectionForConveyer* pSection : p->GetInsertSections())
        EXPECT_EQ(pSection->GetLayer(), 0x04u) << pSection->GetName();
}

// A tray and its load are where they are drawn: the chain starts half a tray from the entry
// end, on the carrying surface (Height + 0.026666667).
TEST(CGLConveyer2, ATraysLoadIsWhereItIsDrawn)
{
    struct Case
    {
        float fTurn;      // the conveyor's turn about the height axis
        float fX, fZ, fY; // where the load on the tray at PositionX 0 is drawn
    };
    for (const Case& c : {Case{0.0f, 3.4f, 0.7266667f, 2.0f}, Case{90.0f, 5.0f, 0.7266667f, 3.6f}})
    {
        SCOPED_TRACE(c.fTurn);
        CConveyerModel model;
        CGLConveyer2* p = AddTrayConveyor(model, 4.0f, 0.8f);
        p->SetPosition(5.0f, 0.0f, 2.0f);
        p->m_fRotationZ = c.fTurn;
        auto* pFeeder = model.Add(new CTestSink("FEEDER"));
        ASSERT_TRUE(FeedAtEntry(model, p, pFeeder, "L1"));
        CGLConveyerBlock* pTray = p->GetTrays()[1];
        ASSERT_FLOAT_EQ(pTray->GetLocalX(), 0.0f);
        float x = 0.0f, z = 0.0f, y = 0.0f;
        pTray->GetLoad()->GetPlacedPosition(&x, &z, &y);
        EXPECT_NEAR(x, c.fX, 1e-4f);
        EXPECT_NEAR(z, c.fZ, 1e-4f);
        EXPECT_NEAR(y, c.fY, 1e-4f);
        pTray->GetPlacedPosition(&x, &z, &y);
        EXPECT_NEAR(x, c.fX, 1e-4f);
        EXPECT_NEAR(y, c.fY, 1e-4f);
    }
}

// Deleting a tray conveyor takes along what it carries and holds: the loads on its trays, its
// insert sections and whatever those hold (a camera placed on a section).
TEST(CGLConveyer2, DeletingItTakesItsSectionsTheirCamerasAndTheLoadsOnItsTrays)
{
    CConveyerModel model;
    auto* p =
        dynamic_cast<CGLConveyer2*>(model.m_doc.PlaceElementOfClass("CGLConveyer2", "CONVEYER2_"));
    ASSERT_NE(p, nullptr);
    auto* pFeeder = model.Add(new CTestSink("FEEDER"));
    ASSERT_TRUE(FeedAtEntry(model, p, pFeeder, "L1"));
    CGLElement* pCamera = model.m_doc.AddCameraToElement(p->GetInsertSections()[1]);
    ASSERT_NE(pCamera, nullptr);
    const std::size_t nBefore = model.m_doc.GetElementCount();

    model.m_doc.ClearSelection();
    model.m_doc.SelectElement(p);
    DeleteSelection(&model.m_doc);

    // The conveyor, its four sections, the load and the camera; the feeder stays.
    EXPECT_EQ(model.m_doc.GetElementCount(), nBefore - 7u);
    EXPECT_FALSE(model.m_doc.IsInElementList(pCamera));
    EXPECT_TRUE(model.m_doc.IsInElementList(pFeeder));
}

// A model saved while a carton rides on a tray and opened again runs on as the unsaved model
// does: the chain stands where it stood, the carton on its tray, and it reaches the next conveyor
// in the same sub-step.
TEST(CGLConveyer2, AModelSavedMidRunRunsOnAsTheUnsavedOne)
{
    CConveyerModel model;
    CGLConveyer2* p = AddTrayConveyor(model, 4.0f, 0.8f);
    p->m_strName = "TRAYS";
    CGLConveyer* pOut = model.AddConveyer("OUT", 6.0f);
    CConveyerModel::Link(p, pOut);
    CGLConveyer* pFeeder = model.AddConveyer("FEEDER");
    auto* pCarton = model.Add(new CGLBoxOfCarton);
    pCarton->m_strName = "C1";
    ASSERT_GT(p->GetFreeRoom(pFeeder, pCarton), 0.0f);
    ASSERT_TRUE(p->AddBox(pCarton));
    model.Step(37); // 1.48 m along: on its tray, mid-way

    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(model.ReadBackRunning(again, strError)) << strError;
    again.StartSimulation();
    auto* pBack = dynamic_cast<CGLConveyer2*>(again.FindElementByName("TRAYS"));
    auto* pOutBack = dynamic_cast<CGLConveyer*>(again.FindElementByName("OUT"));
    CGLElement* pCartonBack = again.FindElementByName("C1");
    ASSERT_TRUE(pBack && pOutBack && pCartonBack);
    EXPECT_EQ(TrayPositions(*pBack), TrayPositions(*p));
    ASSERT_EQ(pBack->GetTrays()[1]->GetLoad(), pCartonBack);
    EXPECT_EQ(pCartonBack->GetParentDevice(), pBack->GetTrays()[1]);

    auto arrived = [](CGLConveyer* pConv, CGLElement* pLoad)
    { return pLoad->GetParentDevice() == pConv; };
    int nArrived = -1, nArrivedBack = -1;
    for (int i = 0; i < 100; ++i)
    {
        model.m_doc.SimulationStep();
        again.SimulationStep();
        SCOPED_TRACE(i);
        ASSERT_EQ(TrayPositions(*pBack), TrayPositions(*p));
        if (nArrived < 0 && arrived(pOut, pCarton))
            nArrived = i;
        if (nArrivedBack < 0 && arrived(pOutBack, pCartonBack))
            nArrivedBack = i;
    }
    EXPECT_GE(nArrived, 0);
    EXPECT_EQ(nArrivedBack, nArrived);
    again.CloseDocument();
}

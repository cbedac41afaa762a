#include "control/GLInTrack.h"
#include "control/jobs/GLJobManager.h"
#include "data/DataRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/conveyors/GLAccumConveyer.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/conveyors/GLPalDepalSectionConveyer.h"
#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLMultiCrane.h"
#include "devices/cranes/GLTraverser.h"
#include "devices/loads/Box.h"
#include "devices/loads/DePalletizingStation.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PartSink.h"
#include "devices/storage/GLCarrousel.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLStockIOpoint.h"
#include "devices/vehicles/GLCar.h"
#include "devices/vehicles/GLCarTrack.h"
#include "devices/vehicles/GLLinearTrack.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "document/UndoManager.h"
#include "elements/ElementListFind.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{
template <class T> T* Add(CQoremuDoc& doc, const char* pszPrefix)
{
    auto* p = new T;
    int nId = 0;
    p->m_strName = doc.NewElementName(pszPrefix, &nId);
    p->m_nId = nId;
    p->SetDocument(&doc);
    doc.AddElement(p, true);
    return p;
}

void Command(CQoremuDoc& doc, CGLElement* pSelected, unsigned nCommand)
{
    doc.ClearSelection();
    if (pSelected != nullptr)
        doc.SelectElement(pSelected);
    ASSERT_TRUE(CQoremuDoc::IsCreationCommand(nCommand)) << nCommand;
    EXPECT_TRUE(doc.OnCreationCommand(nCommand));
}

std::size_t UndoSteps(CQoremuDoc& doc)
{
    return doc.GetUndoManager()->GetUndoList().size();
}
} // namespace

TEST(SelectedElementCommands, APalletGoesIntoTheCranesRackAndAnyOtherParentLeavesTheModelAsItWas)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    auto* pCrane = Add<CGLCrane>(doc, "CRANE_");
    auto* pConveyer = Add<CGLConveyer>(doc, "STRAIGHT_CONVEYER_");

    Command(doc, pCrane, 32839);
    ASSERT_EQ(doc.GetElementCount(), 3u);
    CGLElement* pPallet = doc.GetLastElement();
    EXPECT_EQ(pPallet->GetName().rfind("PALLET_", 0), 0u);
    EXPECT_EQ(pPallet->m_nBank, 2);
    // Made at bay 0 and level 0, the crane gives it its first free cell.
    EXPECT_GE(pPallet->m_nBay, 1);
    EXPECT_GE(pPallet->m_nLevel, 1);
    EXPECT_EQ(pPallet->IsPlacedDevice(), 0);
    EXPECT_EQ(pCrane->CountRackPallets(2), 1);
    EXPECT_EQ(UndoSteps(doc), 1u);

    // A conveyor refuses: no element and no undo step is left.
    Command(doc, pConveyer, 32838);
    EXPECT_EQ(doc.GetElementCount(), 3u);
    EXPECT_EQ(UndoSteps(doc), 1u);
    // Racks 3 and 4 belong to two-carriage cranes only; nothing without a selection.
    Command(doc, pCrane, 33757);
    Command(doc, nullptr, 32838);
    Command(doc, nullptr, 32841);
    EXPECT_EQ(doc.GetElementCount(), 3u);
    EXPECT_EQ(UndoSteps(doc), 1u);
    EXPECT_EQ(pCrane->CountRackPallets(1), 0);
    // The two refused pallets used up their names, which are not given back; nothing selected
    // names nothing.
    Command(doc, pCrane, 32838);
    ASSERT_EQ(doc.GetElementCount(), 4u);
    const auto number = [](const CGLElement* p) { return std::stoi(p->GetName().substr(7)); };
    EXPECT_EQ(number(doc.GetLastElement()), number(pPallet) + 3);
    EXPECT_EQ(doc.GetLastElement()->m_nBank, 1);
    EXPECT_EQ(pCrane->CountRackPallets(1), 1);
}

// The pallets the rack commands put into a crane are made as run-time pallets: the type defaults
// the user saved for pallets are not read, so each such pallet has the class's own size.
TEST(SelectedElementCommands, RackPalletsTakeNoSavedTypeDefaults)
{
    const std::filesystem::path dir = qpath::CreateTempFolder("qoremu_rack_pallet_defaults_");
    const std::string strFile = (dir / "types.ini").string();
    SetProfileFileName(strFile);
    FlushProfileCache();
    ASSERT_TRUE(WriteProfileString(strFile, "Pallet", "Length", "2.500000"));
    FlushProfileCache();
    {
        const CGLPallet plain(0.0f, 0.0f, 0.0f, "PLAIN", 0, nullptr, nullptr);
        ASSERT_NE(plain.m_fLength, 2.5f);
        CQoremuDoc doc;
        auto* pCrane = Add<CGLMultiCrane>(doc, "CRANE_");
        for (unsigned nCommand : {32838u, 32839u, 33757u, 33758u})
        {
            SCOPED_TRACE(nCommand);
            const std::size_t nBefore = doc.GetElementCount();
            Command(doc, pCrane, nCommand);
            ASSERT_EQ(doc.GetElementCount(), nBefore + 1);
            auto* pPallet = dynamic_cast<CGLPallet*>(doc.GetLastElement());
            ASSERT_NE(pPallet, nullptr);
            EXPECT_FLOAT_EQ(pPallet->m_fLength, plain.m_fLength);
        }
    }
    SetProfileFileName({});
    FlushProfileCache();
    std::filesystem::remove_all(dir);
}

// A depalletizing station placed by its command takes one input and one output section by the
// section commands; a second of either kind is refused and leaves the model. A pallet arriving
// then is addressed to the output section and runs up to it.
TEST(SelectedElementCommands, ADepalletizingStationTakesOneSectionOfEachKind)
{
    CQoremuDoc doc;
    Command(doc, nullptr, 32854);
    doc.ExecutePlacement();
    auto* pStation = dynamic_cast<CGLDePalletizingStation*>(doc.GetLastElement());
    ASSERT_NE(pStation, nullptr);
    EXPECT_EQ(pStation->GetName().rfind("DE_PALLETIZING_STATION_", 0), 0u);
    for (const unsigned nCommand : {32842u, 32841u})
    {
        SCOPED_TRACE(nCommand);
        const std::size_t nBefore = doc.GetElementCount();
        Command(doc, pStation, nCommand);
        ASSERT_EQ(doc.GetElementCount(), nBefore + 1);
        CGLElement* pSection = doc.GetLastElement();
        EXPECT_EQ(nCommand == 32842u ? pStation->GetOutputSection() : pStation->GetInputSection(),
                  pSection);
        Command(doc, pStation, nCommand);
        EXPECT_EQ(doc.GetElementCount(), nBefore + 1) << "a second one is refused";
    }
    CGLElement* pOut = pStation->GetOutputSection();
    pOut->SetLocalX(1.5f);
    auto* pPallet = Add<CGLPallet>(doc, "PALLET_");
    ASSERT_EQ(pStation->AddBox(pPallet), 1);
    EXPECT_EQ(pPallet->GetDestination(), pOut->GetName());
    for (int i = 0; i < 20; ++i)
        pStation->TransferStep(0.1f, 0, nullptr);
    EXPECT_FLOAT_EQ(pPallet->GetLocalX(), 1.5f);
    EXPECT_EQ(pPallet->GetLinkWord(), 1);
}

// A section added to a traverser stands turned by -90 degrees about the height axis, in its kind's
// colours, with a hand-over time of two seconds.
TEST(SelectedElementCommands, NewInputAndOutputSectionsStandTurnedInTheirColours)
{
    struct
    {
        unsigned nCommand;
        const char* pszPrefix;
        float afColor1[3];
    } const aCases[] = {{32841, "INPUT_", {0.6f, 0.8f, 0.5f}},
                        {32842, "OUTPUT_", {0.8f, 0.6f, 0.3f}}};
    CQoremuDoc doc;
    auto* pTraverser = Add<CGLTraverser>(doc, "TRAVERSER_");
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nCommand);
        const std::size_t nBefore = doc.GetElementCount();
        Command(doc, pTraverser, c.nCommand);
        ASSERT_EQ(doc.GetElementCount(), nBefore + 1);
        CGLElement* pSection = doc.GetLastElement();
        EXPECT_EQ(pSection->GetName().rfind(c.pszPrefix, 0), 0u);
        EXPECT_EQ(pSection->GetParentDevice(), pTraverser);
        EXPECT_FLOAT_EQ(pSection->m_fRotationX, 0.0f);
        EXPECT_FLOAT_EQ(pSection->m_fRotationZ, -90.0f);
        EXPECT_FLOAT_EQ(pSection->m_fRotationY, 0.0f);
        EXPECT_FLOAT_EQ(pSection->m_fColor1R, c.afColor1[0]);
        EXPECT_FLOAT_EQ(pSection->m_fColor1G, c.afColor1[1]);
        EXPECT_FLOAT_EQ(pSection->m_fColor1B, c.afColor1[2]);
        EXPECT_FLOAT_EQ(pSection->m_fColor2R, 0.4f);
        EXPECT_FLOAT_EQ(pSection->m_fColor2G, 0.4f);
        EXPECT_FLOAT_EQ(pSection->m_fColor2B, 0.9f);
        EXPECT_FLOAT_EQ(pSection->GetCycleTime(), 2.0f);
        EXPECT_FLOAT_EQ(pSection->m_fLength, 1.3f);
    }
}

// A two-carriage crane with its four racks takes a pallet from the third- and fourth-rack
// commands as one undo step each.
TEST(SelectedElementCommands, ATwoCarriageCraneTakesPalletsFromTheThirdAndFourthRackCommands)
{
    CQoremuDoc doc;
    auto* pCrane = Add<CGLMultiCrane>(doc, "CRANE_");
    pCrane->SetDoubleRack(1);
    std::size_t nSteps = 0;
    for (const unsigned nCommand : {33757u, 33758u})
    {
        SCOPED_TRACE(nCommand);
        const std::size_t nBefore = doc.GetElementCount();
        Command(doc, pCrane, nCommand);
        ASSERT_EQ(doc.GetElementCount(), nBefore + 1);
        CGLElement* pPallet = doc.GetLastElement();
        EXPECT_EQ(pPallet->GetName().rfind("PALLET_", 0), 0u);
        EXPECT_EQ(pPallet->IsPlacedDevice(), 0);
        EXPECT_GE(pPallet->m_nBay, 1);
        EXPECT_GE(pPallet->m_nLevel, 1);
        EXPECT_TRUE(ListContains(pCrane->RackList(pPallet->m_nBank), pPallet)) << pPallet->m_nBank;
        EXPECT_EQ(UndoSteps(doc), ++nSteps);
    }
}

TEST(SelectedElementCommands, ATurnoverBoxNeedsMoreThanAThirdOfAMetreOfRoom)
{
    CQoremuDoc doc;
    auto* pParent = Add<CGLElement>(doc, "ELEMENT_");
    for (const float fRoom : {0.3f, 0.0f})
    {
        pParent->m_fRoomLength = fRoom;
        Command(doc, pParent, 33192);
        EXPECT_EQ(doc.GetElementCount(), 1u) << fRoom;
    }
    pParent->m_fRoomLength = 0.31f;
    Command(doc, pParent, 33192);
    ASSERT_EQ(doc.GetElementCount(), 2u);
    EXPECT_EQ(doc.GetLastElement()->GetName().rfind("ORICON_BOX_", 0), 0u);
    EXPECT_EQ(UndoSteps(doc), 1u); // kept although the plain element takes no load
}

TEST(SelectedElementCommands, SideAndMarkCommandsReachOnlyTheirKinds)
{
    CQoremuDoc doc;
    auto* pConveyer = Add<CGLConveyer>(doc, "STRAIGHT_CONVEYER_");
    auto* pPallet = Add<CGLPallet>(doc, "PALLET_");
    auto* pSink = Add<CGLPartSink>(doc, "PART_SINK_");

    // The input side of a pallet and a sink: 0, 1, 2, 3, 4, 0.
    for (int i = 1; i <= 5; ++i)
    {
        Command(doc, pPallet, 33653);
        Command(doc, pSink, 33653);
        EXPECT_EQ(pPallet->GetDirectionMark(), i % 5);
        EXPECT_EQ(pSink->GetDirectionMark(), i % 5);
    }
    Command(doc, pPallet, 33654); // output side: conveyors only
    EXPECT_EQ(pPallet->GetDirectionMark(), 0);

    // The conveyor's forms cycle through their three values.
    const int nIn = pConveyer->m_nInputForm, nOut = pConveyer->m_nOutputForm;
    Command(doc, pConveyer, 33653);
    EXPECT_EQ(pConveyer->m_nInputForm, (nIn + 1) % 3);
    EXPECT_EQ(pConveyer->m_nOutputForm, nOut);
    Command(doc, pConveyer, 33654);
    EXPECT_NE(pConveyer->m_nOutputForm, nOut);

    // The in/out mark twice: as it was.
    const int bMark = pConveyer->IsIOMarkVisible();
    Command(doc, pConveyer, 33707);
    EXPECT_NE(pConveyer->IsIOMarkVisible(), bMark);
    Command(doc, pConveyer, 33707);
    EXPECT_EQ(pConveyer->IsIOMarkVisible(), bMark);
    EXPECT_EQ(doc.GetElementCount(), 3u);
    EXPECT_EQ(UndoSteps(doc), 0u);

    // An element that keeps no in/out mark: the command changes nothing, and the model is not
    // taken as changed.
    auto* pPoint = Add<CGLStockIOpoint>(doc, "STOCK_IO_POINT_");
    doc.SetModifiedFlag(false);
    Command(doc, pPoint, 33707);
    EXPECT_EQ(pPoint->IsIOMarkVisible(), 0);
    EXPECT_FALSE(doc.IsModified());
}

// 33725 steps a stock in/out point's mode 0, 1, 2, 0; 33723 a temporary placement station's
// arrangement through its eight patterns. Other kinds are left alone.
TEST(SelectedElementCommands, PointModeAndArrangementPatternStepOnTheirKindsOnly)
{
    CQoremuDoc doc;
    auto* pPoint = Add<CGLStockIOpoint>(doc, "STOCK_IO_POINT_");
    auto* pStation = Add<CGLKarioki>(doc, "KARIOKI_");
    for (int i = 1; i <= 3; ++i)
    {
        Command(doc, pPoint, 33725);
        EXPECT_EQ(pPoint->GetDirectionMode(), i % 3);
    }
    Command(doc, pStation, 33725);
    Command(doc, pPoint, 33723);
    EXPECT_EQ(pPoint->GetDirectionMode(), 0);
    for (int i = 0; i < 3; ++i)
        Command(doc, pStation, 33723);
    EXPECT_EQ(pStation->RotateArrangement(), 4); // three steps from 0, then this fourth
    for (int i = 0; i < 4; ++i)
        Command(doc, pStation, 33723);
    EXPECT_EQ(pStation->RotateArrangement(), 1) << "eight steps come back to the first";
    // A turn places every load anew: the placeholder a taken load left (Rearrange off) goes.
    pStation->SetRearrange(0);
    auto* pBox = Add<CGLBox>(doc, "BOX_");
    auto* pStays = Add<CGLBox>(doc, "BOX_");
    for (CGLBox* p : {pBox, pStays})
    {
        p->SetSize(0.4f, 0.2f, 0.4f);
        ASSERT_EQ(pStation->AddBox(p), 1);
    }
    ASSERT_EQ(pStation->TakeLoad(pBox), 1);
    ASSERT_EQ(pStation->m_nReservedCount, 1);
    Command(doc, pStation, 33723);
    EXPECT_EQ(pStation->m_nReservedCount, 0);
    EXPECT_EQ(pStation->GetWorkList(), CElementList{pStays});
    // 33722 shows and hides the station's direction marker; a point has none.
    for (const int nShown : {1, 0})
    {
        Command(doc, pStation, 33722);
        EXPECT_EQ(pStation->GetShowArrangement(), nShown);
    }
    Command(doc, pPoint, 33722);
    EXPECT_EQ(UndoSteps(doc), 0u);
}

// 32847 offers a new car to the selected element: a car track takes it (home on that track, one
// undo step); an element that takes no car leaves the model as it was.
TEST(SelectedElementCommands, ACarJoinsTheSelectedTrackAndKeepsItAsItsHome)
{
    CQoremuDoc doc;
    auto* pTrack = Add<CGLCarTrackBase>(doc, "CAR_TRACK_");
    pTrack->m_fLength = 4.0f;
    auto* pOther = Add<CGLElement>(doc, "ELEMENT_");

    Command(doc, pOther, 32847);
    Command(doc, nullptr, 32847);
    EXPECT_EQ(doc.GetElementCount(), 2u);
    EXPECT_EQ(UndoSteps(doc), 0u);

    Command(doc, pTrack, 32847);
    ASSERT_EQ(doc.GetElementCount(), 3u);
    auto* pCar = dynamic_cast<CGLCar*>(doc.GetLastElement());
    ASSERT_NE(pCar, nullptr);
    EXPECT_EQ(pCar->GetName().rfind("CAR_", 0), 0u);
    EXPECT_EQ(pCar->GetTrack(), pTrack);
    EXPECT_EQ(pTrack->GetWorkList().size(), 1u);
    EXPECT_EQ(pCar->GetHomeTrack(), pTrack->GetName());
    EXPECT_EQ(UndoSteps(doc), 1u);
    doc.Undo();
    EXPECT_EQ(doc.GetElementCount(), 2u);
}

// 33017 puts a shuttle on each free level of the selected linear track system; with every level
// served, or on another kind, nothing is left behind but the shuttle's name is used up.
TEST(SelectedElementCommands, AShuttleTakesTheNextFreeLevelOfTheSelectedSystem)
{
    CQoremuDoc doc;
    auto* pSystem = Add<CGLLinearTrackSystem>(doc, "LINEAR_TRACK_SYSTEM_");
    pSystem->SetLevelCount(2);
    auto* pOther = Add<CGLElement>(doc, "ELEMENT_");
    for (int nLevel = 1; nLevel <= 2; ++nLevel)
    {
        Command(doc, pSystem, 33017);
        auto* pTrack = dynamic_cast<CGLLinearTrack*>(doc.GetLastElement());
        ASSERT_NE(pTrack, nullptr);
        EXPECT_EQ(pTrack->GetName().rfind("Linear_Track_", 0), 0u);
        EXPECT_EQ(pSystem->GetPlacedTrack(nLevel), pTrack);
        EXPECT_EQ(pTrack->IsPlacedDevice(), 0);
    }
    EXPECT_EQ(doc.GetElementCount(), 4u);
    EXPECT_EQ(UndoSteps(doc), 2u);
    for (CGLElement* pParent : {static_cast<CGLElement*>(pSystem), pOther})
    {
        int nBefore = 0, nAfter = 0;
        doc.NewElementName("PROBE_", &nBefore);
        Command(doc, pParent, 33017);
        doc.NewElementName("PROBE_", &nAfter);
        EXPECT_EQ(nAfter, nBefore + 2) << pParent->GetName();
    }
    EXPECT_EQ(doc.GetElementCount(), 4u);
    EXPECT_EQ(UndoSteps(doc), 2u);
}

// 33638: every entry of the selected in-track waits again.
TEST(SelectedElementCommands, TheInTrackResetPutsEveryEntryBackToWaiting)
{
    RegisterInTrackClasses(CRuntimeRegistry::Global());
    CQoremuDoc doc;
    auto* pInTrack = Add<CGLInTrack>(doc, "IN_TRACK_");
    auto* pTarget = Add<CGLElement>(doc, "ELEMENT_");
    AddNamedConnectionPair("ControlConnect1", pInTrack, pTarget);
    for (const int h : {9, 10})
        pInTrack->AddScheduleEntry(CDateTime(2026, 1, 5, h, 0, 0), "orders.csv",
                                   pTarget->GetName());
    const CGLInTrack::CEntryList* pEntries = pInTrack->GetEntries(pTarget->GetName());
    ASSERT_NE(pEntries, nullptr);
    ASSERT_EQ(pEntries->size(), 2u);
    (*pEntries)[0]->m_nNumber = CGLInTrack::ENTRY_DONE;
    (*pEntries)[1]->m_nNumber = CGLInTrack::ENTRY_RELEASED;

    Command(doc, pTarget, 33638);
    EXPECT_EQ((*pEntries)[0]->m_nNumber, CGLInTrack::ENTRY_DONE) << "another kind is left alone";
    Command(doc, pInTrack, 33638);
    for (const auto& p : *pEntries)
        EXPECT_EQ(p->m_nNumber, CGLInTrack::ENTRY_WAITING);
}

// 33727 takes the element the document picks: a load selected first with its section still lets
// the section step its form; another kind alone changes nothing. Every step of the mode is a change
// of the model, also the one from pass-through, which removes no marker and only makes one.
TEST(SelectedElementCommands, TheFormCommandStepsTheSectionEvenWithItsPalletSelectedFirst)
{
    CQoremuDoc doc;
    auto* pSection = Add<CGLPalDepalSectionConveyer>(doc, "PALDEPAL_SECTION_");
    auto* pPallet = Add<CGLPallet>(doc, "PALLET_");
    pPallet->SetPlacedDevice(0);
    ASSERT_TRUE(pSection->TestFormFlag(CGLPalDepalSectionConveyer::MODE_PALLETIZE));

    doc.SetModifiedFlag(false);
    doc.ClearSelection();
    doc.SelectElement(pPallet);
    doc.SelectElement(pSection);
    ASSERT_TRUE(CQoremuDoc::IsCreationCommand(33727));
    EXPECT_TRUE(doc.OnCreationCommand(33727));
    EXPECT_TRUE(pSection->TestFormFlag(CGLPalDepalSectionConveyer::MODE_DEPALLETIZE));
    EXPECT_TRUE(doc.IsModified());

    const int nFlags = pSection->GetModeFlags();
    doc.SetModifiedFlag(false);
    Command(doc, pPallet, 33727);
    EXPECT_EQ(pSection->GetModeFlags(), nFlags);
    EXPECT_FALSE(doc.IsModified());

    for (int nMode : {static_cast<int>(CGLPalDepalSectionConveyer::MODE_PASS),
                      CGLPalDepalSectionConveyer::MODE_PALLETIZE |
                          CGLPalDepalSectionConveyer::FLAG_PLACE_BLOCKED})
    {
        doc.SetModifiedFlag(false);
        Command(doc, pSection, 33727);
        EXPECT_EQ(pSection->GetModeFlags(), nMode);
        EXPECT_TRUE(doc.IsModified()) << nMode;
    }
    EXPECT_NE(pSection->GetMarker(), nullptr);
}

namespace
{
// An element whose kind keeps no type defaults (the element base's answer) but that still has a
// writer of its own.
class CNoDefaultsElement : public CGLElement
{
public:
    void ExchangeProfileDefaults(int bWrite) override { m_nWrites += bWrite; }
    int m_nWrites = 0;
};
} // namespace

TEST(SelectedElementCommands, SavingTypeDefaultsWritesEverySelectedKindThatKeepsThemLastOneWins)
{
    const std::filesystem::path dir = qpath::CreateTempFolder("qoremu_selection_defaults_");
    const std::string strFile = (dir / "types.ini").string();
    SetProfileFileName(strFile);
    FlushProfileCache();
    {
        CQoremuDoc doc;
        auto* pFirst = Add<CGLConveyer>(doc, "STRAIGHT_CONVEYER_");
        auto* pOther = Add<CNoDefaultsElement>(doc, "OTHER_");
        auto* pLast = Add<CGLConveyer>(doc, "STRAIGHT_CONVEYER_");
        pFirst->SetSpeed(0.5f);
        pLast->SetSpeed(1.0f);
        doc.ClearSelection();
        for (CGLElement* p : {static_cast<CGLElement*>(pFirst), static_cast<CGLElement*>(pOther),
                              static_cast<CGLElement*>(pLast)})
            doc.SelectElement(p);
        ASSERT_TRUE(CQoremuDoc::IsCreationCommand(32769));
        EXPECT_TRUE(doc.OnCreationCommand(32769));
        FlushProfileCache();
        EXPECT_EQ(GetProfileString(strFile, "Conveyer", "Speed", "<absent>"), "60.000000");
        EXPECT_EQ(pOther->m_nWrites, 0);
    }
    SetProfileFileName({});
    FlushProfileCache();
    std::filesystem::remove_all(dir);
}

// The save-defaults command writes the type defaults of a selected input section, and the next
// section the add command makes takes them.
TEST(SelectedElementCommands, SavingTypeDefaultsOfAnInputSectionWritesItsSection)
{
    const std::filesystem::path dir = qpath::CreateTempFolder("qoremu_input_defaults_");
    const std::string strFile = (dir / "types.ini").string();
    SetProfileFileName(strFile);
    FlushProfileCache();
    {
        CQoremuDoc doc;
        auto* pTraverser = Add<CGLTraverser>(doc, "TRAVERSER_");
        Command(doc, pTraverser, 32841);
        auto* pSection = dynamic_cast<CGLInputSection*>(doc.GetLastElement());
        ASSERT_NE(pSection, nullptr);
        pSection->SetBarLength(2.5f);
        pSection->SetDoubleMode(1);
        Command(doc, pSection, 32769);
        FlushProfileCache();
        EXPECT_EQ(GetProfileString(strFile, "InputSection", "BarLength", "<absent>"), "2.500000");
        EXPECT_EQ(GetProfileString(strFile, "InputSection", "DoubleMode", "<absent>"), "TRUE");
        Command(doc, Add<CGLTraverser>(doc, "TRAVERSER_"), 32841);
        auto* pNext = dynamic_cast<CGLInputSection*>(doc.GetLastElement());
        ASSERT_NE(pNext, nullptr);
        ASSERT_NE(pNext, pSection);
        EXPECT_FLOAT_EQ(pNext->GetBarLength(), 2.5f);
        EXPECT_EQ(pNext->GetDoubleMode(), 1);
        EXPECT_FLOAT_EQ(pNext->GetCycleTime(), 2.0f);
    }
    SetProfileFileName({});
    FlushProfileCache();
    std::filesystem::remove_all(dir);
}

// The save-defaults command writes the type defaults of a selected output section too, and the
// next section the add command makes takes them.
TEST(SelectedElementCommands, SavingTypeDefaultsOfAnOutputSectionWritesItsSection)
{
    const std::filesystem::path dir = qpath::CreateTempFolder("qoremu_output_defaults_");
    const std::string strFile = (dir / "types.ini").string();
    SetProfileFileName(strFile);
    FlushProfileCache();
    {
        CQoremuDoc doc;
        auto* pTraverser = Add<CGLTraverser>(doc, "TRAVERSER_");
        Command(doc, pTraverser, 32842);
        auto* pSection = dynamic_cast<CGLOutputSection*>(doc.GetLastElement());
        ASSERT_NE(pSection, nullptr);
        pSection->SetBarLength(2.5f);
        pSection->SetDeckForm(2);
        pSection->SetShowMark1(0);
        Command(doc, pSection, 32769);
        FlushProfileCache();
        struct
        {
            const char* pszKey;
            const char* pszValue;
        } const aKeys[] = {{"BarLength", "2.500000"}, {"Form_2", "3"}, {"Arrow", "FALSE"}};
        for (const auto& k : aKeys)
        {
            SCOPED_TRACE(k.pszKey);
            EXPECT_EQ(GetProfileString(strFile, "OutputSection", k.pszKey, "<absent>"), k.pszValue);
        }
        Command(doc, Add<CGLTraverser>(doc, "TRAVERSER_"), 32842);
        auto* pNext = dynamic_cast<CGLOutputSection*>(doc.GetLastElement());
        ASSERT_NE(pNext, nullptr);
        ASSERT_NE(pNext, pSection);
        EXPECT_FLOAT_EQ(pNext->GetBarLength(), 2.5f);
        EXPECT_EQ(pNext->GetDeckForm(), 2);
        EXPECT_EQ(pNext->GetShowMark1(), 0);
    }
    SetProfileFileName({});
    FlushProfileCache();
    std::filesystem::remove_all(dir);
}

// The save-defaults command keeps a curve's settings under the curve's hand; an accumulating curve
// shares that section, and a curve of that hand placed afterwards takes them.
TEST(SelectedElementCommands, SavingTypeDefaultsOfCurvesWritesTheSectionOfTheirHand)
{
    const std::filesystem::path dir = qpath::CreateTempFolder("qoremu_curve_defaults_");
    const std::string strFile = (dir / "types.ini").string();
    SetProfileFileName(strFile);
    FlushProfileCache();
    {
        CQoremuDoc doc;
        auto* pAccum = Add<CGLAccumCurveConveyer>(doc, "ACCUM_CURVE_");
        pAccum->SetReverseSwitch(1); // a left-hand curve run backwards turns right
        ASSERT_TRUE(pAccum->IsRightTurn());
        pAccum->SetAngle(60.0f);
        Command(doc, pAccum, 32769);
        auto* pLeft = Add<CGLTurnCurveConveyer>(doc, "LEFT_CURVE_");
        pLeft->SetRadius(3.0f);
        Command(doc, pLeft, 32769);
        FlushProfileCache();
        EXPECT_EQ(GetProfileString(strFile, "RightTurnCurveConveyer", "Angle", "<absent>"),
                  "60.000000");
        EXPECT_EQ(GetProfileString(strFile, "RightTurnCurveConveyer", "Radius", "<absent>"),
                  "2.000000");
        EXPECT_EQ(GetProfileString(strFile, "LeftTurnCurveConveyer", "Angle", "<absent>"),
                  "90.000000");
        EXPECT_EQ(GetProfileString(strFile, "LeftTurnCurveConveyer", "Radius", "<absent>"),
                  "3.000000");
        CGLTurnCurveConveyer right(0.0f, 0.0f, 0.0f, "R", 1, nullptr, 1);
        EXPECT_FLOAT_EQ(right.GetAngle(), 60.0f);
        EXPECT_FLOAT_EQ(right.GetRadius(), 2.0f);
    }
    SetProfileFileName({});
    FlushProfileCache();
    std::filesystem::remove_all(dir);
}

// 33650 flips a carrousel's arrow display and back; 33658 clears the selected job manager's
// first command list after it asked, and Cancel leaves it. Other kinds are left alone.
TEST(SelectedElementCommands, ArrowAndCommandListCommandsReachOnlyTheirKinds)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    auto* pCarrousel = Add<CGLCarrousel>(doc, "CARROUSEL_");
    auto* pManager = Add<CGLJobManager>(doc, "JOB_MANAGER_");
    auto* pConveyer = Add<CGLConveyer>(doc, "STRAIGHT_CONVEYER_");

    const int bArrow = pCarrousel->GetArrow();
    Command(doc, pCarrousel, 33650);
    EXPECT_EQ(pCarrousel->GetArrow(), bArrow == 0 ? 1 : 0);
    Command(doc, pConveyer, 33650);
    Command(doc, pManager, 33650);
    EXPECT_EQ(pCarrousel->GetArrow(), bArrow == 0 ? 1 : 0);
    Command(doc, pCarrousel, 33650);
    EXPECT_EQ(pCarrousel->GetArrow(), bArrow);

    pManager->SetJobFileName1("Orders.dat");
    pManager->GetCommandList(1)->push_back("MOVE A");
    pManager->GetCommandList(2)->push_back("MOVE B");
    Command(doc, pCarrousel, 33658); // no manager selected: nothing asked
    EXPECT_EQ(messages.GetCount(), 0u);
    messages.QueueAnswer(IDCANCEL);
    Command(doc, pManager, 33658);
    EXPECT_TRUE(messages.Contains("清除命令清单1。"));
    EXPECT_EQ(pManager->GetCommandList(1)->size(), 1u);
    EXPECT_EQ(pManager->GetJobFileName1(), "Orders.dat");
    messages.QueueAnswer(IDOK);
    Command(doc, pManager, 33658);
    EXPECT_TRUE(pManager->GetCommandList(1)->empty());
    EXPECT_EQ(pManager->GetJobFileName1(), "Job1.dat");
    EXPECT_EQ(pManager->GetCommandList(2)->size(), 1u) << "only the first list";
    EXPECT_EQ(doc.GetElementCount(), 3u);

    // The next three commands clear lists 2, 3 and 4, each only its own.
    const auto fileName = [pManager](int n)
    {
        return n == 2   ? pManager->GetJobFileName2()
               : n == 3 ? pManager->GetJobFileName3()
                        : pManager->GetJobFileName4();
    };
    for (int n = 2; n <= 4; ++n)
    {
        for (int k = 1; k <= 4; ++k)
            pManager->GetCommandList(k)->assign(1, "MOVE " + std::to_string(k));
        messages.QueueAnswer(IDOK);
        Command(doc, pManager, 33657u + static_cast<unsigned>(n));
        EXPECT_TRUE(messages.Contains("清除命令清单" + std::to_string(n) + "。"));
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(pManager->GetCommandList(k)->size(), k == n ? 0u : 1u)
                << "command " << 33657 + n << ", list " << k;
        EXPECT_EQ(fileName(n), "Job" + std::to_string(n) + ".dat");
    }
}

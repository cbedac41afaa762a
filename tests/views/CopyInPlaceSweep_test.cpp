// Copy in place (command 32792 of the view) over every registered element class, each placed as
// the creation commands place it: every class copies to an element of its own class whose record
// equals the original's but for name and number, except the classes listed below, which make no
// copy and leave the model as it was. A new class joins the sweep by being registered, and it
// must copy unless it is listed there as one that makes none.
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "platform/Messages.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/RecordBytes.h"
#include "views/QoremuView.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// The element's record with another name and number for the time of writing.
std::vector<std::uint8_t> RecordAs(CGLElement* p, const std::string& strName, int nId,
                                   CQoremuDoc& doc)
{
    const std::string strOwn = p->m_strName;
    const int nOwn = p->m_nId;
    p->m_strName = strName;
    p->m_nId = nId;
    std::vector<std::uint8_t> bytes = WriteRecordBytes(p, &doc);
    p->m_strName = strOwn;
    p->m_nId = nOwn;
    return bytes;
}

// The classes that make no copy, and so leave the model as it was. Their own copy refuses
// ("Create() not implemented!"), they inherit a copy that refuses (the racks, the stocks, the
// controllers of the automated warehouse family), or neither they nor a base have a copy of their
// own (the element base makes none).
const std::set<std::string>& ClassesWithoutCopy()
{
    static const std::set<std::string> classes = {
        // their own copy refuses
        "CGLBatchDeviceManager",
        "CGLBatchOperator",
        "CGLCageStation",
        "CGLCageStation2",
        "CGLFlowController",
        "CGLLinearTrack",
        "CGLPalletIDManager",
        "CGLRack",
        "CGLReserver",
        "CGLSphere",
        "CGLStock",
        "CGLStockPalletManager",
        "CGLStockProductSource",
        "CGLWorkerSetupManager",
        "CTobrelController",
        "CTobrelPallet",
        // they inherit a copy that refuses
        "CGLCarrousel",
        "CGLDandumiStock",
        "CGLDandumiVirtualRack",
        "CGLFlowRack",
        "CGLIntelligentCartRack",
        "CGLMovableRack",
        "CGLMovableStock",
        "CGLShippingController2",
        "CGLShootShiwake",
        "CGLStockOfFlowRack",
        "CTobrelAutoWHController",
        "CTobrelBatchController",
        "CTobrelFactoryController",
        "CTobrelFloorController",
        "CTobrelHiraokiController",
        "CTobrelMultiPallet",
        "CTobrelPickingController",
        "CTobrelPickingController2",
        "CTobrelStockController",
        "CTobrelTrackController",
        "CTobrelTrackController2",
        // no copy of their own, nor one of a base
        "CFelgramFork",
        "CBASEWork",
        "CDummyBox",
        "CFelgramStock",
        "CGL3DDimension",
        "CGL3DSGraphic",
        "CGL3DText",
        "CGLAccumConveyer",
        "CGLAnchorPoint",
        "CGLAnimateMan2",
        "CGLAreaDevice",
        "CGLBarcodeInfoConverter",
        "CGLBatchDevice",
        "CGLBox",
        "CGLBypassPickingJM",
        "CGLCamera",
        "CGLCameraGate",
        "CGLCaseSupplyRequester",
        "CGLColumn",
        "CGLCommRobot",
        "CGLCommSPPartSource",
        "CGLCompactSorter",
        "CGLCone",
        "CGLConveyer",
        "CGLConveyer2",
        "CGLConveyerBlock",
        "CGLCrane",
        "CGLCrossConveyer",
        "CGLCrossConveyer2",
        "CGLCube",
        "CGLDXFElement",
        "CGLDXFTranslater",
        "CGLDanDumi",
        "CGLDePalletizingStation",
        "CGLDePalletizingStation2",
        "CGLDecisionPointConveyer",
        "CGLDecisionPointConveyer3",
        "CGLDenpyouKanriMgr",
        "CGLDimlo",
        "CGLDownCurveCompactSorter",
        "CGLEditLocationArrow",
        "CGLEditLocationBox",
        "CGLElement",
        "CGLElevator",
        "CGLElevator2",
        "CGLElevator3",
        "CGLElevator4",
        "CGLFromFilePartSource",
        "CGLGroup",
        "CGLGyrdCrane",
        "CGLGyrdCrane2",
        "CGLInTrack",
        "CGLInsertSectionForConveyer",
        "CGLInstructionListMan",
        "CGLIntelligentDevice2",
        "CGLIntelligentPoint",
        "CGLJobManager",
        "CGLJobRequestRouter",
        "CGLKarioki",
        "CGLKenpinKonpouJM",
        "CGLLRMergeConveyer",
        "CGLLRMergeConveyer2",
        "CGLLeftCurveCompactSorter",
        "CGLLeftDecisionPointConveyer",
        "CGLLeftTurnConveyer",
        "CGLLeftTurnCurveConveyer",
        "CGLLifter",
        "CGLLifterIOPoint",
        "CGLLinearTrackSystem",
        "CGLMan",
        "CGLMergeConveyer",
        "CGLMultiCrane",
        "CGLNewManager",
        "CGLNizumiDevice",
        "CGLNykaTrack",
        "CGLOrderScheduler",
        "CGLOriconSource",
        "CGLOriconSourceBlender",
        "CGLOutputSection",
        "CGLPalDepalSectionConveyer",
        "CGLPallet",
        "CGLPalletOfBaraSource",
        "CGLPalletSource",
        "CGLPalletizingStation",
        "CGLPalletizingStation2",
        "CGLPartSink",
        "CGLPartSource",
        "CGLPartStore",
        "CGLPassingSwitch",
        "CGLPassingTerminal",
        "CGLPickingHojyuuJM",
        "CGLPickingJobRequestRouter",
        "CGLPickingPatternCatalogue",
        "CGLPlonCrane",
        "CGLPlonSystem",
        "CGLPositionMover",
        "CGLPowerControler",
        "CGLPrism",
        "CGLPyramid",
        "CGLQUVPackStation",
        "CGLQUVSorterController",
        "CGLQUVTerminal",
        "CGLRecipeManager",
        "CGLRectifyDevice",
        "CGLReservationAgent",
        "CGLRightCurveCompactSorter",
        "CGLRightTurnConveyer",
        "CGLRightTurnCurveConveyer",
        "CGLRobot",
        "CGLRobot2",
        "CGLRobot3",
        "CGLRoundRobinDeliveryDevice",
        "CGLSectionConveyer",
        "CGLSensor",
        "CGLShippingController",
        "CGLShippingMgr",
        "CGLShootConveyer",
        "CGLShooter",
        "CGLSorterOutputSection",
        "CGLSpecialPartSource",
        "CGLStockIOpoint",
        "CGLStopperDevice",
        "CGLStraightStairway",
        "CGLSupplyPalletJM",
        "CGLTDecisionPointConveyer",
        "CGLTaskMaster",
        "CGLTrackRobot",
        "CGLTray",
        "CGLTruckBerthControler",
        "CGLTruckBerthConveyer",
        "CGLTruckBerthPalDepalSectionConveyer",
        "CGLTurnConveyer",
        "CGLUpCurveCompactSorter",
        "CGLVerticalCompactSorter",
        "CGLWorkRecorder",
        "CGLZephEditLocationBox",
        "CGLZephMultiCrane",
        "CInOutputSectionCommon",
        "CTobrelControllerBase",
        "CTobrelDummy",
        "CTobrelMan",
        "CTobrelMovableStock",
        "CTobrelPartSource",
        "CTobrelStock",
    };
    return classes;
}
} // namespace

// The folding container (CGLOricon) copies as a folding container, not as the pallet of loose
// goods it is built on: a copy of another class would not be a copy.
TEST(CopyInPlaceSweep, EveryElementClassCopiesToItsOwnClassWithAnEqualRecordUnlessItMakesNone)
{
    CScopedMessageRecorder messages;
    const std::set<std::string>& noCopy = ClassesWithoutCopy();
    const std::vector<const CRuntimeClass*> aClasses = RegisteredElementClasses();
    ASSERT_GT(aClasses.size(), 100u);
    std::set<std::string> registered;
    for (const CRuntimeClass* pClass : aClasses)
    {
        const std::string strClass = pClass->m_lpszClassName;
        registered.insert(strClass);
        SCOPED_TRACE(strClass);
        const bool bNoCopy = noCopy.count(strClass) != 0;
        CQoremuDoc doc;
        CQoremuView view(&doc);
        CGLElement* pOriginal = doc.PlaceElementOfClass(strClass, "ORIGINAL_");
        ASSERT_NE(pOriginal, nullptr);
        doc.ClearSelection();
        doc.SelectElement(pOriginal);
        const std::size_t nBefore = doc.GetElementCount();

        ASSERT_TRUE(view.OnCommand(32792));
        CGLElement* pCopy = doc.GetFirstSelected();
        if (pCopy == pOriginal)
        {
            EXPECT_TRUE(bNoCopy) << strClass << " made no copy";
            EXPECT_EQ(doc.GetElementCount(), nBefore) << "nothing made, nothing left behind";
            doc.CloseDocument();
            continue;
        }
        EXPECT_FALSE(bNoCopy) << strClass
                              << " made a copy: it leaves the list of classes without one";
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(doc.GetElementCount(), nBefore + 1);
        EXPECT_EQ(pCopy->GetRuntimeClass(), pClass) << pCopy->GetRuntimeClass()->m_lpszClassName;
        EXPECT_NE(pCopy->m_strName, pOriginal->m_strName);
        // The copy's number is its own in the model: picking finds the copy by it.
        std::string strSameNumber;
        for (CGLElement* p : doc.GetElements())
            if (p != pCopy && p->m_nId == pCopy->m_nId)
                strSameNumber += p->m_strName + " ";
        EXPECT_EQ(strSameNumber, "") << "have the copy's number " << pCopy->m_nId;
        EXPECT_EQ(doc.FindElementById(pCopy->m_nId), pCopy);
        EXPECT_FALSE(pOriginal->IsSelected());
        // Compared unselected (the mark is in the record) and reset for a run: a copy takes
        // the settings, not the run state (a crane's copy starts at its home).
        doc.ClearSelection();
        pOriginal->ResetForRun();
        pCopy->ResetForRun();
        if (strClass == "CGLAnimateMan")
        {
            // The figure's copy is built with the action time 1.2 and the cycle time 4.0; it
            // does not take them from the original.
            EXPECT_FLOAT_EQ(pCopy->m_fRoomLength, 1.2f);
            EXPECT_FLOAT_EQ(pCopy->GetCycleTime(), 4.0f);
            pCopy->m_fRoomLength = pOriginal->m_fRoomLength;
            pCopy->SetCycleTime(pOriginal->GetCycleTime());
        }
        EXPECT_EQ(RecordAs(pCopy, "SAME", 1, doc), RecordAs(pOriginal, "SAME", 1, doc));
        doc.CloseDocument();
    }
    for (const std::string& strClass : noCopy)
        EXPECT_EQ(registered.count(strClass), 1u) << strClass << " is not a registered class";
}

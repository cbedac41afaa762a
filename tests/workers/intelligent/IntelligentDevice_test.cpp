#include "control/batch/BarcodeDataFile.h"
#include "control/batch/BatchDeviceExpr.h"
#include "control/batch/GLIntelligentDevice2.h"
#include "control/batch/IntelligentShapes.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "document/QoremuDoc.h"
#include "dxf/DXFDataEntry.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/FlowLinks.h"
#include "elements/GL3DSGraphic.h"
#include "elements/TypeDefaults.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/Cp932.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "tests/support/NameLists.h"
#include "tests/support/TestDocServices.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using D = CGLIntelligentDevice2;

// An ordinary next element that takes what it is offered while it has room.
class CTaker : public CGLElement
{
public:
    explicit CTaker(const std::string& strName, float fRoom = 10.0f) : m_fRoom(fRoom)
    {
        m_strName = strName;
    }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return m_fRoom; }
    int AddBox(CGLElement* pLoad) override
    {
        if (m_fRoom <= 0.0f)
            return 0;
        m_WorkList.push_back(pLoad);
        return 1;
    }
    float m_fRoom;
};

std::unique_ptr<D> Device(const std::string& strName, int nType = D::TYPE_FLOW,
                          double dCapacity = 1.0)
{
    auto p = std::make_unique<D>();
    p->m_strName = strName;
    p->SetDeviceType(nType);
    p->SetPropCapacity(dCapacity);
    p->ResetForRun();
    return p;
}

void Link(CGLElement* pFrom, CGLElement* pTo)
{
    pFrom->SetNextDevice(pTo);
    pTo->SetPreviousDevice(pFrom);
}

double Offer(D& from, D& to)
{
    return from.GetOfferTo(&to);
}

// Deletes the containers and cartons the device made in the document (their names begin
// "ORICON_" and "BOX_OF_CARTON_"): handed to a test's taker, they belong to no one else.
void DeleteMadeContainers(CTestDocServices& doc)
{
    std::vector<CGLElement*> made;
    for (const char* pszPrefix : {"ORICON_", "BOX_OF_CARTON_"})
        for (CGLElement* p : doc.m_Elements)
            if (p->m_strName.rfind(pszPrefix, 0) == 0)
                made.push_back(p);
    for (CGLElement* p : made)
        delete p;
}
} // namespace

TEST(CGLIntelligentDevice2, SwitchCommandsMoveWithinTheSide)
{
    auto sw = Device("SW", D::TYPE_SWITCH);
    std::vector<std::unique_ptr<D>> next;
    for (int i = 0; i < 4; ++i)
    {
        next.push_back(Device("N" + std::to_string(i)));
        Link(sw.get(), next.back().get());
    }
    const struct
    {
        int nFrom;
        const char* pszWord;
        int nTo;
    } cases[] = {{3, "NEXT", 3}, {1, "NEXT", 2}, {0, "PREV", 0}, {2, "PREV", 1},
                 {1, "TAIL", 3}, {3, "HEAD", 0}, {2, "OTHER", 2}};
    for (const auto& c : cases)
    {
        sw->SetNextSwitch(c.nFrom);
        sw->SwitchCommand(false, c.pszWord);
        EXPECT_EQ(sw->GetNextSwitch(), c.nTo) << c.nFrom << " " << c.pszWord;
    }
    sw->SetNextSwitch(3);
    EXPECT_TRUE(sw->IsSwitchAtTail(CBatchSwitchOwner::NEXT_SWITCH));
    EXPECT_FALSE(sw->IsSwitchAtHead(CBatchSwitchOwner::NEXT_SWITCH));
    sw->MoveSwitch(CBatchSwitchOwner::PREVIOUS_SWITCH, "TAIL"); // no previous devices: 0
    EXPECT_EQ(sw->GetPreviousSwitch(), 0);
    // Along the priority list: the highest "Priority_in" comes last.
    next[0]->SetPriorityIn(5);
    sw->SetNextSwitch(3);
    EXPECT_EQ(sw->GetSwitchTarget(false), next[0].get());
    sw->SetSwitchType(1); // along the map
    EXPECT_EQ(sw->GetSwitchTarget(false), next[3].get());
}

// The batch devices' actions move a switch by setting "NextSwitch" or "PreviousSwitch" to a
// word, and their terms "IS_HEAD" and "IS_TAIL" ask where it stands: four previous and two next
// intelligent devices, and an ordinary element on each side that is not counted.
TEST(CGLIntelligentDevice2, ActionWordsMoveEachSideAndTermsAskWhereItStands)
{
    auto sw = Device("SW", D::TYPE_SWITCH);
    std::vector<std::unique_ptr<D>> others;
    for (int i = 0; i < 4; ++i)
    {
        others.push_back(Device("P" + std::to_string(i)));
        Link(others.back().get(), sw.get());
    }
    for (int i = 0; i < 2; ++i)
    {
        others.push_back(Device("N" + std::to_string(i)));
        Link(sw.get(), others.back().get());
    }
    CTaker before("BEFORE"), after("AFTER");
    Link(&before, sw.get());
    Link(sw.get(), &after);
    const auto act = [&sw](const char* pszSide, const char* pszWord)
    {
        CBatchDeviceExprTerm term;
        term.m_bValid = 1;
        term.m_pElement = sw.get();
        term.m_strValueName = pszSide;
        term.m_strType = "INTEGER";
        term.m_strOperator = pszWord;
        term.m_bLiteral = 1;
        return CBatchDeviceExprTerm::Execute(&term);
    };
    const auto ask = [&sw](const char* pszSide, const char* pszWord)
    {
        CBatchDeviceExprTerm term;
        term.m_bValid = 1;
        term.m_pElement = sw.get();
        term.m_strValueName = pszSide;
        term.m_strType = "INTEGER";
        term.m_strOperator = pszWord;
        term.m_bLiteral = 1;
        return CBatchDeviceExprTerm::Evaluate(&term);
    };
    const struct
    {
        const char* pszSide;
        const char* pszWord;
        int nPrevious, nNext; // the positions after the word
        bool bHead, bTail;    // of the side the word moved
    } steps[] = {
        {"PreviousSwitch", "TAIL", 3, 0, false, true},
        {"PreviousSwitch", "NEXT", 3, 0, false, true},
        {"PreviousSwitch", "PREV", 2, 0, false, false},
        {"NextSwitch", "NEXT", 2, 1, false, true},
        {"NextSwitch", "NEXT", 2, 1, false, true},
        {"NextSwitch", "HEAD", 2, 0, true, false},
        {"NextSwitch", "PREV", 2, 0, true, false},
        {"PreviousSwitch", "HEAD", 0, 0, true, false},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(std::string(s.pszSide) + " " + s.pszWord);
        EXPECT_EQ(act(s.pszSide, s.pszWord), 1);
        EXPECT_EQ(sw->GetPreviousSwitch(), s.nPrevious);
        EXPECT_EQ(sw->GetNextSwitch(), s.nNext);
        EXPECT_EQ(ask(s.pszSide, "IS_HEAD"), s.bHead);
        EXPECT_EQ(ask(s.pszSide, "IS_TAIL"), s.bTail);
    }
}

// A switch along its priority lists: ascending priority, equal ones in link order, and a
// neighbour's new priority reorders the list at once. A device linked again moves to the end of
// the device map, which is the order a switch along the maps counts.
TEST(CGLIntelligentDevice2, SwitchTargetsFollowPrioritiesAndTheOrderOfLinking)
{
    for (const bool bPreviousSide : {false, true})
    {
        SCOPED_TRACE(bPreviousSide ? "previous side" : "next side");
        auto sw = Device("SW", D::TYPE_SWITCH);
        std::vector<std::unique_ptr<D>> side;
        const int aPriority[] = {2, 1, 2, 0};
        for (int i = 0; i < 4; ++i)
        {
            side.push_back(Device("S" + std::to_string(i)));
            if (bPreviousSide)
            {
                side.back()->SetPriorityOut(aPriority[i]);
                Link(side.back().get(), sw.get());
            }
            else
            {
                side.back()->SetPriorityIn(aPriority[i]);
                Link(sw.get(), side.back().get());
            }
        }
        const auto targets = [&sw, bPreviousSide]
        {
            std::string s;
            for (int i = 0; i < 4; ++i)
            {
                if (bPreviousSide)
                    sw->SetPreviousSwitch(i);
                else
                    sw->SetNextSwitch(i);
                const D* p = sw->GetSwitchTarget(bPreviousSide);
                s += p != nullptr ? p->m_strName + " " : "- ";
            }
            return s;
        };
        EXPECT_EQ(targets(), "S3 S1 S0 S2 ");
        if (bPreviousSide)
            side[3]->SetPriorityOut(5);
        else
            side[3]->SetPriorityIn(5);
        EXPECT_EQ(targets(), "S1 S0 S2 S3 ");

        sw->SetSwitchType(1);
        EXPECT_EQ(targets(), "S0 S1 S2 S3 ");
        if (bPreviousSide)
            Link(side[0].get(), sw.get());
        else
            Link(sw.get(), side[0].get());
        EXPECT_EQ(targets(), "S1 S2 S3 S0 ");
    }
}

// A device made by its class name, as a model file or the model builder makes it, reads its own
// defaults in its property pages and keeps its own colours over the batch devices' type
// defaults; the size comes from that section.
TEST(CGLIntelligentDevice2, ANewDeviceStartsWithItsOwnDefaultsAndColours)
{
    RegisterAllClasses();
    const std::filesystem::path dir = qpath::CreateTempFolder("qoremu_idevice_");
    const std::string strFile = (dir / "types.ini").string();
    SetProfileFileName(strFile);
    for (const char* pszSection : {"BatchDevice", "IntelligentPoint2"})
    {
        WriteProfileString(strFile, pszSection, "Length", "0.5");
        WriteProfileString(strFile, pszSection, "Color_1_Red", "0");
        WriteProfileString(strFile, pszSection, "Color_1_Green", "0");
        WriteProfileString(strFile, pszSection, "Color_1_Blue", "255");
        WriteProfileString(strFile, pszSection, "Color_2_Red", "255");
        WriteProfileString(strFile, pszSection, "Color_2_Green", "255");
        WriteProfileString(strFile, pszSection, "Color_2_Blue", "0");
    }
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find("CGLIntelligentDevice2");
    ASSERT_NE(pClass, nullptr);
    std::unique_ptr<CObject> pObject(pClass->CreateObject());
    SetProfileFileName({});
    std::filesystem::remove_all(dir);
    auto* d = dynamic_cast<D*>(pObject.get());
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->GetLength(), 0.5f);
    EXPECT_FLOAT_EQ(d->m_fColor1R, 0.2f);
    EXPECT_FLOAT_EQ(d->m_fColor1G, 0.8f);
    EXPECT_FLOAT_EQ(d->m_fColor1B, 0.4f);
    EXPECT_FLOAT_EQ(d->m_fColor2R, 0.6f);
    EXPECT_FLOAT_EQ(d->m_fColor2G, 0.6f);
    EXPECT_FLOAT_EQ(d->m_fColor2B, 0.9f);

    const struct
    {
        const char* pszName;
        double dValue;
    } numbers[] = {
        {"Out", 0},
        {"Prop_Capacity", 1},
        {"Capacity", 1},
        {"Hold", 0},
        {"Hold_H", 0},
        {"Hold_L", 0},
        {"Net_hold", 0},
        {"Sum", 0},
        {"Prop_Convert_in", 1},
        {"Convert_in", 1},
        {"Prop_Convert_out", 1},
        {"Convert_out", 1},
        {"Priority_in", 0},
        {"Priority_out", 0},
        {"Ungen_sum", 0},
        {"DeviceType", 0},
        {"SwitchType", 0},
        {"PreviousSwitch", 0},
        {"NextSwitch", 0},
        {"Ungen_max", 1},
        {"Ungen_work", 0},
        {"In_max", 1},
        {"In_work", 0},
    };
    for (const auto& n : numbers)
    {
        CMessageParam param;
        ASSERT_TRUE(GetClassPropertyValue(d, n.pszName, param)) << n.pszName;
        EXPECT_DOUBLE_EQ(param.GetDouble(), n.dValue) << n.pszName;
    }
    const struct
    {
        const char* pszName;
        int bOn;
    } flags[] = {{"In_flag", 1},    {"Out_flag", 1},  {"Sum_flag", 1},
                 {"Ungen_flag", 0}, {"Sink_flag", 0}, {"Sink", 0}};
    for (const auto& f : flags)
    {
        CMessageParam param;
        ASSERT_TRUE(GetClassPropertyValue(d, f.pszName, param)) << f.pszName;
        EXPECT_EQ(param.GetBool(), f.bOn) << f.pszName;
    }
    for (const char* pszName : {"Prop_BarCode", "BarCode"})
    {
        CMessageParam param;
        ASSERT_TRUE(GetClassPropertyValue(d, pszName, param)) << pszName;
        EXPECT_EQ(param.GetString(), "UNKNOWN") << pszName;
    }
    // The container settings of a new device.
    EXPECT_EQ(d->m_nContainerSides, 24);
    EXPECT_FLOAT_EQ(d->m_fContainerAlpha, 1.0f);
    EXPECT_FLOAT_EQ(d->m_fContainerLength, 0.3f);
    EXPECT_FLOAT_EQ(d->m_fContainerWidth, 0.3f);
    EXPECT_FLOAT_EQ(d->m_fContainerHeight, 0.3f);
    EXPECT_EQ(d->m_strBarcodeFileName, "barcodefile.dat");
    EXPECT_EQ(d->m_strPropReadFile, "PropRead.csv");
    EXPECT_EQ(d->m_strPropWriteFile, "PropWrite.csv");
    EXPECT_EQ(d->m_bFillDisplay, 1);
}

TEST(CGLIntelligentDevice2, SinkAndSinkFlagAreOneValue)
{
    auto d = Device("D");
    CMessageParam param;
    param.SetBool(1);
    ASSERT_TRUE(SetClassPropertyValue(d.get(), "Sink", param));
    CMessageParam out;
    ASSERT_TRUE(GetClassPropertyValue(d.get(), "Sink_flag", out));
    EXPECT_EQ(out.GetBool(), 1);
    EXPECT_EQ(d->GetSinkFlag(), 1);
}

// The class properties: the device's own table in its order, then the batch device's, which
// begin with the element's common set.
TEST(CGLIntelligentDevice2, ItsOwnPropertiesComeFirstThenTheBatchDevices)
{
    auto d = Device("D");
    const char* const aOwn[] = {
        "Out",         "Prop_BarCode",    "Prop_Capacity",    "Capacity",
        "Hold",        "Hold_H",          "Hold_L",           "Net_hold",
        "Sum",         "Prop_Convert_in", "Prop_Convert_out", "Convert_in",
        "Convert_out", "Priority_in",     "Priority_out",     "Ungen_sum",
        "In_flag",     "Out_flag",        "Sum_flag",         "Ungen_flag",
        "Sink_flag",   "DeviceType",      "SwitchType",       "Sink",
        "BarCode",     "PreviousSwitch",  "NextSwitch",       "Ungen_max",
        "Ungen_work",  "In_max",          "In_work",          "PositionX",
    };
    std::vector<std::string> names = PropertyNames(*d);
    ASSERT_GT(names.size(), std::size(aOwn));
    names.resize(std::size(aOwn));
    EXPECT_EQ(JoinLines(names), JoinLines(aOwn));
}

TEST(CGLIntelligentDevice2, SwitchesAndDividersHaveSeveralInputsOrSeveralOutputsNeverBoth)
{
    CScopedMessageRecorder messages;
    const struct
    {
        int nType;
        int nPrevious, nNext; // intelligent neighbours already linked
        bool bToDevice;       // the new link goes from A to another device (else from one to A)
        int nAllowed;
        const char* pszText; // start of the message shown, "" for none
    } cases[] = {
        {D::TYPE_DIVIDER, 2, 1, true, 0, "分割型"},  {D::TYPE_SWITCH, 2, 1, true, 0, "切换型"},
        {D::TYPE_FLOW, 2, 1, true, 1, ""},           {D::TYPE_DIVIDER, 2, 0, true, 1, ""},
        {D::TYPE_DIVIDER, 1, 2, false, 0, "分割型"}, {D::TYPE_DIVIDER, 1, 1, false, 1, ""},
    };
    for (const auto& c : cases)
    {
        auto a = Device("A", c.nType);
        std::vector<std::unique_ptr<D>> others;
        for (int i = 0; i < c.nPrevious; ++i)
        {
            others.push_back(Device("P" + std::to_string(i)));
            Link(others.back().get(), a.get());
        }
        for (int i = 0; i < c.nNext; ++i)
        {
            others.push_back(Device("N" + std::to_string(i)));
            Link(a.get(), others.back().get());
        }
        auto b = Device("B");
        messages.Clear();
        const int nAllowed = c.bToDevice ? D::CheckConnection(a.get(), b.get())
                                         : D::CheckConnection(b.get(), a.get());
        EXPECT_EQ(nAllowed, c.nAllowed) << c.nType << " " << c.nPrevious << " " << c.nNext;
        const std::string strShown =
            messages.GetCount() > 0 ? messages.GetMessages()[0].m_strText : "";
        EXPECT_EQ(strShown.rfind(c.pszText, 0), 0u) << strShown;
        EXPECT_EQ(messages.GetCount(), c.nAllowed ? 0u : 1u);
    }
    // Ordinary elements link to and from flow devices only.
    CTaker conveyor("CONVEYOR");
    auto flow = Device("F");
    auto divider = Device("V", D::TYPE_DIVIDER);
    auto sw = Device("S", D::TYPE_SWITCH);
    EXPECT_EQ(flow->CanConnectTo(&conveyor), 1);
    EXPECT_EQ(flow->CanConnectFrom(&conveyor), 1);
    EXPECT_EQ(divider->CanConnectFrom(&conveyor), 0);
    EXPECT_EQ(sw->CanConnectTo(&conveyor), 0);
    EXPECT_EQ(messages.GetMessages().back().m_strText.rfind("分割/切换", 0), 0u);
}

TEST(CGLIntelligentDevice2, TheOutputStepSharesThePerStepCapacityAmongOutletsThatCanTake)
{
    const struct
    {
        const char* pszCase;
        double dHoldH1, dHold1; // the first next device's limit and what it holds
        double dOffer1, dOffer2;
    } cases[] = {
        {"equal shares", 0.0, 0.0, 0.5, 0.5},
        {"the first full from the start", 1.0, 1.0, 0.0, 1.0},
        {"the first with room for part", 1.0, 0.8, 0.2, 0.8},
    };
    for (const auto& c : cases)
    {
        auto d = Device("D", D::TYPE_FLOW, 2.0);
        auto n1 = Device("N1", D::TYPE_FLOW, 10.0);
        auto n2 = Device("N2", D::TYPE_FLOW, 10.0);
        Link(d.get(), n1.get());
        Link(d.get(), n2.get());
        n1->SetHoldH(c.dHoldH1);
        n1->SetHold(c.dHold1);
        d->SetInFlag(0);
        d->m_dWaitingOut = 5.0;
        d->TransferStep(0.5f, 0, nullptr);
        EXPECT_NEAR(Offer(*d, *n1), c.dOffer1, 1e-9) << c.pszCase;
        EXPECT_NEAR(Offer(*d, *n2), c.dOffer2, 1e-9) << c.pszCase;
        EXPECT_NEAR(d->GetOut(), 1.0, 1e-9) << c.pszCase;
        EXPECT_NEAR(d->m_dWaitingOut, 4.0, 1e-9) << c.pszCase;
        // The next device takes its offer in its own step.
        n2->SetOutFlag(0);
        n2->TransferStep(0.5f, 0, nullptr);
        EXPECT_NEAR(Offer(*d, *n2), 0.0, 1e-9) << c.pszCase;
        EXPECT_NEAR(n2->m_dWaitingOut, c.dOffer2, 1e-9) << c.pszCase;
    }
}

// An outlet unlinked while it still has an offer leaves nothing behind: the offer comes back to
// the device and is offered again to the outlets linked now, and "Out" counts only those offers.
TEST(CGLIntelligentDevice2, AnOfferToAnOutletUnlinkedMidRunComesBack)
{
    auto d = Device("D", D::TYPE_FLOW, 2.0);
    auto n1 = Device("N1", D::TYPE_FLOW, 10.0);
    auto n2 = Device("N2", D::TYPE_FLOW, 10.0);
    ASSERT_TRUE(ConnectElements(d.get(), n1.get(), false, 0, 0, false));
    ASSERT_TRUE(ConnectElements(d.get(), n2.get(), false, 0, 0, false));
    d->SetInFlag(0);
    d->m_dWaitingOut = 5.0;
    d->TransferStep(0.5f, 0, nullptr);
    ASSERT_NEAR(Offer(*d, *n2), 0.5, 1e-9);
    ASSERT_TRUE(DisconnectElements(d.get(), n2.get()));
    d->TransferStep(0.5f, 0, nullptr);
    // The whole per-step amount of 1 goes to the one outlet left.
    EXPECT_NEAR(Offer(*d, *n1), 1.0, 1e-9);
    EXPECT_NEAR(d->GetOut(), 1.0, 1e-9);
    EXPECT_NEAR(d->m_dWaitingOut, 4.0, 1e-9);
    EXPECT_NEAR(d->GetNetHold(), 5.0, 1e-9);
}

TEST(CGLIntelligentDevice2, DividersSplitByCapacityAndSwitchesPassTheSelectedFlow)
{
    auto src = Device("S", D::TYPE_FLOW, 2.0);
    auto div = Device("V", D::TYPE_DIVIDER);
    auto a = Device("A", D::TYPE_FLOW, 1.0);
    auto b = Device("B", D::TYPE_FLOW, 3.0);
    Link(src.get(), div.get());
    Link(div.get(), a.get());
    Link(div.get(), b.get());
    div->SetHoldH(10.0); // takes all the source gives
    src->SetInFlag(0);
    src->m_dWaitingOut = 100.0;
    src->TransferStep(1.0f, 0, nullptr);
    ASSERT_NEAR(Offer(*src, *div), 2.0, 1e-9);
    div->TransferStep(1.0f, 0, nullptr);
    EXPECT_NEAR(Offer(*div, *a), 0.5, 1e-9);
    EXPECT_NEAR(Offer(*div, *b), 1.5, 1e-9);
    EXPECT_NEAR(Offer(*src, *div), 0.0, 1e-9);

    // A switch whose previous-side position points at a silent device passes nothing.
    auto quiet = Device("Q");
    auto loud = Device("L", D::TYPE_FLOW, 2.0);
    auto sw = Device("W", D::TYPE_SWITCH);
    auto out = Device("O");
    Link(quiet.get(), sw.get());
    Link(loud.get(), sw.get());
    Link(sw.get(), out.get());
    sw->SetHoldH(10.0); // takes all the device before it gives
    loud->SetInFlag(0);
    loud->m_dWaitingOut = 10.0;
    loud->TransferStep(1.0f, 0, nullptr);
    sw->SetSwitchType(1);
    sw->SetPreviousSwitch(0);
    sw->TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(sw->GetOut(), 0.0);
    sw->SwitchCommand(true, "NEXT");
    sw->TransferStep(1.0f, 0, nullptr);
    EXPECT_NEAR(sw->GetOut(), 2.0, 1e-9);
    EXPECT_NEAR(Offer(*sw, *out), 2.0, 1e-9);

    // A divider without a source does nothing.
    auto lone = Device("X", D::TYPE_DIVIDER);
    Link(lone.get(), out.get());
    lone->TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(lone->GetOut(), 0.0);
}

// A switch that counts its positions by priority follows its sources as they are linked and
// unlinked: one cut off and another linked in its place is not still chosen by the old order.
TEST(CGLIntelligentDevice2, ASwitchByPriorityFollowsTheSourcesLinkedNow)
{
    auto a = Device("A", D::TYPE_FLOW, 1.0);
    auto b = Device("B", D::TYPE_FLOW, 2.0);
    auto c = Device("C", D::TYPE_FLOW, 3.0);
    auto sw = Device("W", D::TYPE_SWITCH);
    auto out = Device("O");
    a->SetPriorityOut(0);
    b->SetPriorityOut(1);
    c->SetPriorityOut(0);
    ASSERT_TRUE(ConnectElements(a.get(), sw.get(), false, 0, 0, false));
    ASSERT_TRUE(ConnectElements(b.get(), sw.get(), false, 0, 0, false));
    ASSERT_TRUE(ConnectElements(sw.get(), out.get(), false, 0, 0, false));
    sw->SetHoldH(10.0);
    const auto offerAll = [&]
    {
        for (D* p : {a.get(), b.get(), c.get()})
        {
            p->SetInFlag(0);
            p->m_dWaitingOut = 10.0;
            p->TransferStep(1.0f, 0, nullptr);
        }
    };
    offerAll();
    sw->TransferStep(1.0f, 0, nullptr); // position 0: the lowest priority, A
    EXPECT_NEAR(sw->GetOut(), 1.0, 1e-9);
    ASSERT_EQ(sw->GetSwitchTarget(true), a.get());

    // A is cut off and C, of the same priority, linked: C is at position 0 now.
    ASSERT_TRUE(DisconnectElements(a.get(), sw.get()));
    ASSERT_TRUE(ConnectElements(c.get(), sw.get(), false, 0, 0, false));
    EXPECT_EQ(sw->GetSwitchTarget(true), c.get());
    sw->SetOut(0.0);
    offerAll();
    sw->TransferStep(1.0f, 0, nullptr);
    EXPECT_NEAR(sw->GetOut(), 3.0, 1e-9);
    sw->SwitchCommand(true, "TAIL");
    EXPECT_EQ(sw->GetSwitchTarget(true), b.get());

    // A source deleted is not chosen either: the next one by priority is.
    sw->SwitchCommand(true, "HEAD");
    sw->OnElementDeleted(c.get());
    c->OnElementDeleted(sw.get());
    c.reset();
    EXPECT_EQ(sw->GetSwitchTarget(true), b.get());
}

TEST(CGLIntelligentDevice2, ALargeSinkEmptiesItsOutAndWhatWaits)
{
    auto sink = Device("K", D::TYPE_FLOW, 100.0);
    sink->SetSinkFlag(1);
    sink->SetInFlag(0);
    sink->SetOut(1.5);
    sink->m_dWaitingOut = 2.0;
    sink->TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(sink->GetOut(), 0.0);
    EXPECT_EQ(sink->m_dWaitingOut, 0.0);
    EXPECT_NEAR(sink->GetSum(), 3.5, 1e-9);
    // What it held in this step stays its hold until its next step takes stock again.
    EXPECT_NEAR(sink->GetHold(), 2.0, 1e-9);
    EXPECT_NEAR(sink->GetNetHold(), 2.0, 1e-9);
    sink->TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(sink->GetHold(), 0.0);
    EXPECT_EQ(sink->GetNetHold(), 0.0);

    // A small sink takes its per-step amount from "Out" first.
    auto small = Device("k", D::TYPE_FLOW, 1.0);
    small->SetSinkFlag(1);
    small->SetInFlag(0);
    small->SetOut(1.5);
    small->m_dWaitingOut = 2.0;
    small->TransferStep(0.5f, 0, nullptr);
    EXPECT_NEAR(small->GetOut(), 1.0, 1e-9);
    EXPECT_NEAR(small->m_dWaitingOut, 2.0, 1e-9);
    EXPECT_NEAR(small->GetNetHold(), 3.0, 1e-9);
}

// Without the arrivals counted into the hold, the input step weighs offers and arrivals together:
// when they come to nothing in sum, nothing is taken in and the arrivals stay for later.
TEST(CGLIntelligentDevice2, OffersAndArrivalsThatComeToNothingLeaveTheArrivalsWaiting)
{
    auto s = Device("S", D::TYPE_SWITCH);
    auto d = Device("D", D::TYPE_FLOW, 10.0);
    CTaker source("SRC");
    Link(s.get(), d.get());
    Link(&source, d.get());
    CGLBoxOfCarton box;
    box.SetQuantity(1);
    box.SetParentLink(&source);
    ASSERT_EQ(d->AddBox(&box), 1);
    d->SetOutFlag(0);
    s->SetOut(-1.0); // a value set from outside: the switch offers it to its only outlet
    d->TransferStep(1.0f, 0, nullptr);
    EXPECT_DOUBLE_EQ(d->GetInWork(), 1.0);
    EXPECT_EQ(d->m_dWaitingOut, 0.0);
    EXPECT_EQ(s->GetOut(), -1.0);
    // Offered and arrived amounts that fit are all taken in.
    s->SetOut(2.0);
    d->TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(d->GetInWork(), 0.0);
    EXPECT_DOUBLE_EQ(d->m_dWaitingOut, 3.0);
    EXPECT_EQ(s->GetOut(), 0.0);
}

TEST(CBarcodeDataFile, LinesNeedTheFieldsOfTheirColumnsAndTheFirstLineOfABarcodeWins)
{
    const int all[7] = {1, 1, 1, 1, 1, 1, 1};
    const int noColor[7] = {0, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(CBarcodeDataFile::RequiredFields(all), 12);
    EXPECT_EQ(CBarcodeDataFile::RequiredFields(noColor), 9);
    CBarcodeDataFile file;
    file.Parse("A1,0.5,0.4,0.3,1,0,0,3,DEST1,40,2,2.5,4\n"
               "A1,9,9,9,0,0,0,0,X,3,1,1,1\r\n"
               "SHORT,1,2,3\n"
               "\n"
               "B2, 1 ,1,1,0,1,0,1,D,2,1,1\n",
               all);
    const CBarcodeDataFile::SRow* pRow = nullptr;
    ASSERT_EQ(file.Find("  A1 ", &pRow), CBarcodeDataFile::EFind::FOUND);
    EXPECT_FLOAT_EQ(pRow->fLength, 0.5f);
    EXPECT_EQ(pRow->nForm, 3);
    EXPECT_EQ(pRow->strDestination, "DEST1");
    EXPECT_EQ(pRow->nSides, 24); // held between 3 and 24
    EXPECT_DOUBLE_EQ(pRow->dConvertOut, 2.5);
    EXPECT_EQ(file.Find("SHORT", &pRow), CBarcodeDataFile::EFind::TOO_SHORT);
    EXPECT_EQ(file.Find("B2", &pRow), CBarcodeDataFile::EFind::TOO_SHORT); // 11 of 12
    EXPECT_EQ(file.Find("C3", &pRow), CBarcodeDataFile::EFind::NOT_FOUND);
    // A line is read 255 bytes at a time, the last of each piece dropped as its line end: the
    // rest of a long line is a line of its own.
    std::string strL3 = "L3,0.5,0.4,0.3,1,0,0,3,DEST3,40,2,2.5,";
    strL3 += std::string(253 - strL3.size(), ' ') + "45";
    ASSERT_EQ(strL3.size(), 255u);
    const std::string strLong = "LONG," + std::string(249, 'x') + "#" +
                                "L2,0.5,0.4,0.3,1,0,0,3,DEST2,40,2,2.5,4\n" + strL3 + "\n";
    file.Parse(strLong, all);
    EXPECT_EQ(file.Find("LONG", &pRow), CBarcodeDataFile::EFind::TOO_SHORT);
    ASSERT_EQ(file.Find("L2", &pRow), CBarcodeDataFile::EFind::FOUND);
    EXPECT_EQ(pRow->strDestination, "DEST2");
    // Exactly 255 bytes: the piece loses its last byte, and the line end is an empty line.
    ASSERT_EQ(file.Find("L3", &pRow), CBarcodeDataFile::EFind::FOUND);
    EXPECT_DOUBLE_EQ(pRow->dCapacity, 4.0);
    file.Parse("B2,1,1,1,1,D,2,1,1,1\n", noColor);
    EXPECT_EQ(file.Find("B2", &pRow), CBarcodeDataFile::EFind::FOUND);
    EXPECT_FALSE(pRow->bColor);
    EXPECT_EQ(file.Find("", &pRow), CBarcodeDataFile::EFind::NOT_FOUND);
}

// A line is split as a command line is: blanks around a field go, double quotes keep a comma,
// the fields end at the first empty one, and a comment line holds no barcode.
TEST(CBarcodeDataFile, FieldsAreSplitAsCommandLines)
{
    const int all[7] = {1, 1, 1, 1, 1, 1, 1};
    struct SCase
    {
        const char* pszLine;
        const char* pszSought;
        CBarcodeDataFile::EFind result;
        const char* pszDestination;
    } cases[] = {
        {"E1,0.5,0.4,0.3,1,0,0,3,,40,2,2.5,4", "E1", CBarcodeDataFile::EFind::TOO_SHORT, ""},
        {"E2,0.5,0.4,0.3,1,0,0,3,D,40,2,,4", "E2", CBarcodeDataFile::EFind::TOO_SHORT, ""},
        {" P1 , 0.5 ,0.4,0.3,1,0,0,3, DEST ,40,2,2.5,4", "P1", CBarcodeDataFile::EFind::FOUND,
         "DEST"},
        {"Q1,0.5,0.4,0.3,1,0,0,3,\"D,4\",40,2,2.5,4", "Q1", CBarcodeDataFile::EFind::FOUND, "D,4"},
        {"//C1,0.5,0.4,0.3,1,0,0,3,D,40,2,2.5,4", "//C1", CBarcodeDataFile::EFind::NOT_FOUND, ""},
        {",0.5,0.4,0.3,1,0,0,3,D,40,2,2.5,4", "", CBarcodeDataFile::EFind::NOT_FOUND, ""},
    };
    for (const SCase& c : cases)
    {
        CBarcodeDataFile file;
        file.Parse(std::string(c.pszLine) + "\n", all);
        const CBarcodeDataFile::SRow* pRow = nullptr;
        ASSERT_EQ(file.Find(c.pszSought, &pRow), c.result) << c.pszLine;
        if (c.result == CBarcodeDataFile::EFind::FOUND)
        {
            EXPECT_FLOAT_EQ(pRow->fLength, 0.5f) << c.pszLine;
            EXPECT_EQ(pRow->strDestination, c.pszDestination) << c.pszLine;
            EXPECT_DOUBLE_EQ(pRow->dCapacity, 4.0) << c.pszLine;
        }
    }
}

TEST(CGLIntelligentDevice2, LoadsBecomeArrivalsAndAmountsArePackedIntoContainers)
{
    RegisterAllClasses();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qoremu_ipd_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string strFile = (dir / "barcodefile.dat").string();
    std::ofstream(strFile) << "P1,0.4,0.4,0.4,1,0,0,0,DEST1,8,2,2.5,10\n";
    CTestDocServices doc;
    auto d = Device("D", D::TYPE_FLOW, 10.0);
    d->m_pDocument = &doc;
    d->m_strBarcodeFileName = strFile;
    d->m_bUseBarcodeFile = 1;
    d->m_bBarcodeCheck = 1;
    d->ResetForRun();
    CTaker source("SRC"), out("OUT");
    Link(&source, d.get());
    Link(d.get(), &out);

    CGLElement load;
    load.m_strBarCode = "P1";
    CGLBoxOfCarton carton;
    carton.SetQuantity(3);
    load.m_WorkList = {&carton};
    EXPECT_EQ(D::CountLoadPieces(&load), 3);
    ASSERT_EQ(d->GetFreeRoom(&source, &load), 10.0f);
    load.SetParentLink(&source);
    ASSERT_EQ(d->AddBox(&load), 1);
    EXPECT_DOUBLE_EQ(d->GetInWork(), 6.0); // 3 pieces at 2 each
    ASSERT_EQ(doc.m_RemovedLater.size(), 1u);
    // The one slot of the source's queue is used: no room until the device takes it in.
    EXPECT_EQ(d->GetFreeRoom(&source, &load), 0.0f);
    CGLElement other;
    other.m_strBarCode = "P2";
    EXPECT_EQ(d->GetFreeRoom(&source, &other), 0.0f);

    d->TransferStep(1.0f, 0, nullptr);
    // 6 taken in, 6 offered (capacity 10 per step): two containers of 2.5, 1 waits.
    ASSERT_EQ(out.m_WorkList.size(), 2u);
    CGLElement* pContainer = out.m_WorkList[0];
    EXPECT_EQ(pContainer->m_strName.rfind("ORICON_", 0), 0u);
    EXPECT_EQ(pContainer->m_strDestination, "DEST1");
    // The row's number of sides is the folding container's.
    auto* pOricon = dynamic_cast<CGLOricon*>(pContainer);
    ASSERT_NE(pOricon, nullptr);
    EXPECT_EQ(pOricon->GetDivision(), 8);
    EXPECT_FLOAT_EQ(pContainer->m_fLength, 0.4f);
    EXPECT_EQ(D::CountLoadPieces(pContainer), 3); // a box of 2.5 pieces goes up to 3
    CGLBoxOfCarton* pBox = nullptr;
    for (CGLElement* p : doc.m_Elements)
        if (pBox == nullptr)
            pBox = dynamic_cast<CGLBoxOfCarton*>(p);
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->m_strName.rfind("BOX_OF_CARTON_", 0), 0u);
    EXPECT_NEAR(d->GetUngenWork(), 1.0, 1e-9);
    EXPECT_NEAR(d->GetSum(), 5.0, 1e-9);
    // Another barcode waits while an amount of the last one remains.
    EXPECT_EQ(d->GetFreeRoom(&source, &other), 0.0f);
    EXPECT_EQ(d->GetFreeRoom(&source, &load), 10.0f);

    // "In_max" below 1 counts as one slot.
    auto e = Device("E");
    e->SetInMax(0);
    Link(&source, e.get());
    CGLBoxOfCarton box2;
    box2.SetQuantity(1);
    box2.SetParentLink(&source);
    e->AddBox(&box2);
    EXPECT_EQ(e->GetFreeRoom(&source, &box2), 0.0f);

    // An empty field ends a line's fields: the line is too short, the device says so and takes
    // the configured input factor (1) where the line has 8.
    const std::string strShort = (dir / "short.dat").string();
    std::ofstream(strShort) << "P3,0.4,0.4,0.4,1,0,0,0,,8,2,2.5,10\n";
    auto f = Device("F");
    f->m_pDocument = &doc;
    f->m_strBarcodeFileName = strShort;
    f->m_bUseBarcodeFile = 1;
    Link(&source, f.get());
    CGLBoxOfCarton box3;
    box3.SetQuantity(2);
    box3.m_strBarCode = "P3";
    box3.SetParentLink(&source);
    ASSERT_EQ(f->AddBox(&box3), 1);
    EXPECT_DOUBLE_EQ(f->GetInWork(), 2.0);
    std::size_t nFormatErrors = 0;
    for (const auto& t : doc.m_Trace)
        if (t.m_strText == " Time Format Error. File " + strShort + " Data P3" &&
            t.m_nSeverity == 1 && t.m_nKind == 6)
            ++nFormatErrors;
    EXPECT_EQ(nFormatErrors, 1u);

    // With the barcode check a device is busy while an amount waits to be packed, also when the
    // configured output factor is 0 (the quotient is then infinite).
    auto g = Device("G");
    g->m_bBarcodeCheck = 1;
    g->SetPropConvertOut(0.0);
    g->SetUngenWork(0.5);
    Link(&source, g.get());
    EXPECT_EQ(g->GetFreeRoom(&source, &other), 0.0f);
    g->SetUngenWork(0.0);
    EXPECT_EQ(g->GetFreeRoom(&source, &other), 10.0f);
    // The containers and the cartons in them joined the model, which owns them; the stand-in
    // does not: they go here, each container before the cartons it holds.
    DeleteMadeContainers(doc);
    std::filesystem::remove_all(dir);
}

TEST(CGLIntelligentDevice2, RecordsRoundTripOldAmountsReadAsFloatsAndNewerAreRefused)
{
    RegisterAllClasses();
    auto d = Device("D", D::TYPE_DIVIDER, 2.5);
    d->SetHoldH(7.25);
    d->SetSum(3.0);
    d->SetInMax(3);
    d->m_ArrivalQueues = {{1.0, 2.0, 0.0}};
    d->m_aArrival = {3.0};
    d->m_aArrivalCode = {"X"};
    d->m_strLastBarCode = "LAST";
    d->m_dCountdown = 4.0;
    d->m_aUngen = {0.5};
    CArchive out;
    out.WriteObject(d.get());
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pRead(in.ReadObject(RUNTIME_CLASS(CGLIntelligentDevice2)));
    auto* pCopy = dynamic_cast<D*>(pRead.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(pCopy->GetDeviceType(), D::TYPE_DIVIDER);
    EXPECT_EQ(pCopy->GetHoldH(), 7.25);
    EXPECT_EQ(pCopy->GetCapacity(), 2.5);
    EXPECT_EQ(pCopy->m_ArrivalQueues, d->m_ArrivalQueues);
    EXPECT_EQ(pCopy->m_aArrivalCode, d->m_aArrivalCode);
    EXPECT_EQ(pCopy->m_strLastBarCode, "LAST");
    EXPECT_EQ(pCopy->m_dCountdown, 4.0);
    EXPECT_EQ(pCopy->m_aUngen, d->m_aUngen);

    // The version word sits after the batch device's record.
    const auto record = [](CArchive& ar, int nVersion)
    {
        CGLBatchDevice base;
        base.Serialize(ar);
        ar << static_cast<std::int32_t>(nVersion);
        for (int i = 0; i < 9; ++i)
            ar << static_cast<float>(i + 0.5f); // Out ... Convert_out
        for (int i = 0; i < 9; ++i)
            ar << static_cast<std::int32_t>(0);
        ar << std::string("file.dat");
        for (int i = 0; i < 8; ++i)
            ar << static_cast<std::int32_t>(1);
        ar.WriteCount(0);
        ar.WriteCount(0);
        ar << static_cast<std::int32_t>(-1) << static_cast<std::int32_t>(-1);
        ar << 0.3f << 0.3f << 0.3f;
        ar << std::string("r.csv") << std::string("w.csv") << static_cast<std::int32_t>(1);
        ar.WriteCount(0);
        ar.WriteCount(0);
        ar.WriteCount(0);
        ar << 1.5f << 2.5f << std::string("PB") << 3.5f;
        if (nVersion >= 2)
            ar << static_cast<std::int32_t>(1);
    };
    CArchive v2;
    record(v2, 2);
    CArchive v2In(v2.GetBuffer());
    D old;
    old.Serialize(v2In);
    EXPECT_EQ(v2In.GetBytesLeft(), 0u);
    EXPECT_EQ(old.GetOut(), 0.5);
    EXPECT_EQ(old.GetHoldH(), 3.5);
    EXPECT_EQ(old.GetPropCapacity(), 3.5);
    EXPECT_EQ(old.GetPropBarCode(), "PB");
    EXPECT_EQ(old.m_bUseBarcodeFile, 1);
    CArchive v13;
    record(v13, 13);
    CArchive v13In(v13.GetBuffer());
    D newer;
    EXPECT_THROW(newer.Serialize(v13In), CArchiveException);
}

// A next element that has no room leaves the container prepared for it waiting in the device.
TEST(CGLIntelligentDevice2, TheContainerWaitingForRoomIsSavedAndTheRunResetGivesItsNumbersBack)
{
    RegisterAllClasses();
    CQoremuDoc doc;
    auto d = Device("D", D::TYPE_FLOW, 10.0);
    d->m_pDocument = &doc;
    CTaker full("FULL", 0.0f);
    Link(d.get(), &full);
    d->m_dWaitingOut = 3.0; // three containers' worth at the configured factor of 1
    d->TransferStep(1.0f, 0, nullptr);
    ASSERT_NE(d->m_pContainer, nullptr);
    ASSERT_NE(d->m_pBox, nullptr);
    EXPECT_TRUE(full.m_WorkList.empty());
    EXPECT_NEAR(d->GetUngenWork(), 1.0, 1e-9); // one container's worth waits, the rest offered
    // Without the barcode file the container has the device's cylinder segment count of sides.
    EXPECT_EQ(dynamic_cast<CGLOricon&>(*d->m_pContainer).GetDivision(), 24);
    const std::string strContainer = d->m_pContainer->m_strName;
    const std::string strBox = d->m_pBox->m_strName;
    const int nBoxId = d->m_pBox->m_nId;

    // Saved and read back, the device still holds the same container and box.
    d->ClearNextLinkTo(&full);
    CArchive out;
    out.WriteObject(d.get());
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pRead(in.ReadObject(RUNTIME_CLASS(CGLIntelligentDevice2)));
    auto* pCopy = dynamic_cast<D*>(pRead.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    ASSERT_NE(pCopy->m_pContainer, nullptr);
    ASSERT_NE(pCopy->m_pBox, nullptr);
    EXPECT_EQ(pCopy->m_pContainer->m_strName, strContainer);
    EXPECT_EQ(pCopy->m_pBox->m_strName, strBox);
    EXPECT_EQ(pCopy->m_pContainer->GetParentDevice(), pCopy);
    EXPECT_EQ(pCopy->m_pBox->GetParentDevice(), nullptr);

    // The run reset drops both through the document: the last number issued is free again.
    d->ResetForRun();
    EXPECT_EQ(d->m_pContainer, nullptr);
    EXPECT_EQ(d->m_pBox, nullptr);
    int nNext = 0;
    doc.NewElementName("BOX_", &nNext);
    EXPECT_EQ(nNext, nBoxId);
}

namespace
{
// Opens the container preparation to the test.
class CShapeDevice : public D
{
public:
    using D::m_pContainer;
    using D::PrepareContainer;
};

CIntelligentShape3DS* Shape3DS(const std::string& strFile, bool bShape, bool bMesh)
{
    auto* p = new CIntelligentShape3DS;
    p->m_strFileName = strFile;
    p->m_fLength = 0.3f;
    p->m_fHeight = 0.6f;
    p->m_fWidth = 0.3f;
    if (bMesh)
    {
        EXPECT_EQ(p->LoadFile(TestDataDir() + "/fuzz/3ds/cube.3ds"), 0);
        p->m_strFileName = strFile;
    }
    else if (bShape)
    {
        EXPECT_EQ(p->SetFileBytes({'n', 'o', 't', ' ', '3', 'd', 's'}), 1); // does not parse
    }
    return p;
}
} // namespace

// 3DS records without a shape or without a mesh are removed with a message when the device is
// written or read; the form selector takes the others by their place in the lists.
TEST(CGLIntelligentDevice2, ShapeRecordsAreCheckedAndGiveContainersTheirShapes)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    CTestDocServices doc;
    CShapeDevice d;
    d.m_strName = "D";
    d.m_pDocument = &doc;
    d.m_Shapes3DS = {Shape3DS("none.3ds", false, false), Shape3DS("good.3ds", true, true),
                     Shape3DS("empty.3ds", true, false)};
    auto* pDXF = new CIntelligentShapeDXF;
    pDXF->SetDrawing(new CDXFDataEntry);
    pDXF->m_aPosition[0] = 2.0f;
    pDXF->m_aOffset[1] = 0.5f;
    pDXF->m_aRotation[2] = 90.0f;
    d.m_ShapesDXF = {pDXF};

    CArchive out;
    out.WriteObject(&d);
    ASSERT_EQ(d.m_Shapes3DS.size(), 1u);
    ASSERT_EQ(doc.m_Trace.size(), 2u);
    EXPECT_EQ(doc.m_Trace[0].m_strText, LoadResourceString(454) + LoadResourceString(455) + "D" +
                                            LoadResourceString(456) + "none.3ds");
    EXPECT_EQ(doc.m_Trace[1].m_strText, LoadResourceString(457) + LoadResourceString(455) + "D" +
                                            LoadResourceString(456) + "empty.3ds");
    for (const auto& t : doc.m_Trace)
    {
        EXPECT_EQ(t.m_nSeverity, 1) << t.m_strText;
        EXPECT_EQ(t.m_nKind, 12) << t.m_strText;
    }
    // The record written still holds all three: the device read from it (a model opened)
    // removes the two again and says so once more.
    CArchive in(out.GetBuffer());
    in.m_pElementDocument = &doc;
    std::unique_ptr<CObject> pRead(in.ReadObject(RUNTIME_CLASS(CGLIntelligentDevice2)));
    auto* pCopy = dynamic_cast<D*>(pRead.get());
    ASSERT_NE(pCopy, nullptr);
    ASSERT_EQ(doc.m_Trace.size(), 4u);
    EXPECT_EQ(doc.m_Trace[2].m_strText, doc.m_Trace[0].m_strText);
    EXPECT_EQ(doc.m_Trace[3].m_strText, doc.m_Trace[1].m_strText);
    ASSERT_EQ(pCopy->m_Shapes3DS.size(), 1u);
    ASSERT_EQ(pCopy->m_ShapesDXF.size(), 1u);
    EXPECT_EQ(static_cast<CIntelligentShape3DS*>(pCopy->m_Shapes3DS[0])->m_strFileName, "good.3ds");
    EXPECT_TRUE(static_cast<CIntelligentShape3DS*>(pCopy->m_Shapes3DS[0])->HoldsData());

    // Container 0.3 x 0.3 x 0.3: only the height differs from the record's, so only it scales.
    d.m_nShapeIndex1 = 100;
    d.m_nShapeIndex2 = 200;
    struct Case
    {
        int nSelector;
        bool b3DS, bDXF;
        int nForm;
    };
    for (const Case& c :
         {Case{2, false, false, 2}, Case{100, true, false, 0}, Case{101, false, false, 0},
          Case{200, false, true, 0}, Case{205, false, false, 0}})
    {
        d.m_nContainerForm = c.nSelector;
        ASSERT_TRUE(d.PrepareContainer());
        auto* pContainer = dynamic_cast<CGLOricon*>(d.m_pContainer);
        ASSERT_NE(pContainer, nullptr);
        EXPECT_EQ(pContainer->GetShape() != nullptr, c.b3DS) << c.nSelector;
        EXPECT_EQ(pContainer->m_pDXFData != nullptr, c.bDXF) << c.nSelector;
        EXPECT_EQ(pContainer->GetForm(), c.nForm) << c.nSelector;
        if (c.b3DS)
        {
            EXPECT_TRUE(pContainer->GetShape()->HasMesh());
            EXPECT_NE(pContainer->GetShape(),
                      static_cast<CIntelligentShape3DS*>(d.m_Shapes3DS[0])->GetShape());
            EXPECT_FLOAT_EQ(pContainer->m_fXScale, 1.0f);
            EXPECT_FLOAT_EQ(pContainer->m_fYScale, 0.5f);
        }
        if (c.bDXF)
        {
            EXPECT_NE(pContainer->m_pDXFData, pDXF->GetDrawing());
            EXPECT_FLOAT_EQ(pContainer->GetDXFPositionX(), 2.0f);
            EXPECT_FLOAT_EQ(pContainer->GetDXFOffsetY(), 0.5f);
            EXPECT_FLOAT_EQ(pContainer->GetDXFRotationZ(), 90.0f);
        }
        // A fresh container for the next case.
        d.ResetForRun();
    }
}

// A container packed in a DXF form shows the record's drawing, also when the record's copy of
// it was saved not in use: the barcode row's form 200 and the form selector 200 alike.
TEST(CGLIntelligentDevice2, ContainersPackedInADXFFormShowTheRecordsDrawing)
{
    RegisterAllClasses();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qoremu_idxf_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string strFile = (dir / "barcodefile.dat").string();
    std::ofstream(strFile) << "P1,0.4,0.4,0.4,1,0,0,200,DEST1,8,1,1,10\n";
    struct SDxfCase
    {
        int bBarcodeFile;
        int nSelector;
    };
    for (const SDxfCase& c : {SDxfCase{1, 0}, SDxfCase{0, 200}})
    {
        SCOPED_TRACE(c.nSelector);
        CTestDocServices doc;
        auto d = Device("D", D::TYPE_FLOW, 10.0);
        d->m_pDocument = &doc;
        d->SetPropBarCode("P1");
        d->m_strBarcodeFileName = strFile;
        d->m_bUseBarcodeFile = c.bBarcodeFile;
        d->m_nContainerForm = c.nSelector;
        d->m_nShapeIndex1 = 100;
        d->m_nShapeIndex2 = 200;
        auto* pRecord = new CIntelligentShapeDXF;
        auto* pDrawing = new CDXFDataEntry;
        pDrawing->m_bActive = 0;
        pRecord->SetDrawing(pDrawing);
        pRecord->m_aPosition[0] = 2.0f;
        pRecord->m_aRotation[1] = 45.0f;
        d->m_ShapesDXF = {pRecord};
        d->ResetForRun();
        CTaker out("OUT");
        Link(d.get(), &out);
        d->m_dWaitingOut = 1.0; // one container's worth at the configured factor of 1
        d->TransferStep(1.0f, 0, nullptr);
        ASSERT_EQ(out.m_WorkList.size(), 1u);
        const CGLElement* pContainer = out.m_WorkList[0];
        EXPECT_TRUE(DrawingDataHoldsData(pContainer->m_pDXFData));
        EXPECT_EQ(pDrawing->m_bActive, 0) << "the record keeps its own flag";
        EXPECT_FLOAT_EQ(pContainer->GetDXFPositionX(), 2.0f);
        EXPECT_FLOAT_EQ(pContainer->GetDXFRotationY(), 45.0f);
        DeleteMadeContainers(doc);
    }
    std::filesystem::remove_all(dir);
}

TEST(CGLIntelligentDevice2, ContextMenuIsPopupZeroOfMenu435AsTheResourceHoldsIt)
{
    CScopedMenuRecorder menus;
    CGLIntelligentDevice2 device;
    device.ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    const CMemoryMenu::SSource& source = menus.GetTracked()[0].m_pMenu->GetSource();
    EXPECT_EQ(source.m_nMenuId, 435u);
    EXPECT_EQ(source.m_nPosition, 0);
    EXPECT_FALSE(source.m_bAdapted);
}

// Offers of more than the room are shared out in rounds: equal shares of what is left, each
// device giving at most its offer, until the room is used up. Room 1 against offers 0.1, 0.6
// and 0.8: 1/3 each, then the 0.2333 the first could not give in two halves.
TEST(CGLIntelligentDevice2, OffersAboveTheRoomAreSharedInRoundsOfEqualShares)
{
    for (const int bArrivalsInHold : {0, 1})
    {
        auto d = Device("D", D::TYPE_FLOW, 1.0);
        d->m_bArrivalsInHold = bArrivalsInHold;
        d->SetOutFlag(0);
        std::vector<std::unique_ptr<D>> sources;
        for (const double dCapacity : {0.1, 0.6, 0.8})
        {
            sources.push_back(
                Device("S" + std::to_string(sources.size()), D::TYPE_FLOW, dCapacity));
            Link(sources.back().get(), d.get());
            sources.back()->SetInFlag(0);
            sources.back()->m_dWaitingOut = 5.0;
            sources.back()->TransferStep(1.0f, 0, nullptr);
            ASSERT_NEAR(Offer(*sources.back(), *d), dCapacity, 1e-9);
        }
        d->TransferStep(1.0f, 0, nullptr);
        EXPECT_NEAR(d->m_dWaitingOut, 1.0, 1e-9) << bArrivalsInHold;
        EXPECT_NEAR(Offer(*sources[0], *d), 0.0, 1e-9) << bArrivalsInHold;
        EXPECT_NEAR(Offer(*sources[1], *d), 0.6 - 1.0 / 3 - 0.7 / 6, 1e-9) << bArrivalsInHold;
        EXPECT_NEAR(Offer(*sources[2], *d), 0.8 - 1.0 / 3 - 0.7 / 6, 1e-9) << bArrivalsInHold;
    }
}

// A divider with two sources merges them into its outlet, up to the outlet's per-step capacity:
// beyond it every source keeps the same fraction of its offer. The flow takes the smallest
// barcode offered.
TEST(CGLIntelligentDevice2, AMergingDividerTakesUpToItsOutletsCapacityInEqualFractions)
{
    const struct
    {
        double dOffer1, dOffer2; // the sources' offers to the divider
        double dOut, dKept1, dKept2;
    } cases[] = {
        {0.6, 1.0, 1.0, 0.6 * 0.375, 1.0 * 0.375}, // K 1.6 > O 1: each keeps 1 - 1 / 1.6
        {0.3, 0.2, 0.5, 0.0, 0.0},                 // all fits
    };
    for (const auto& c : cases)
    {
        auto s1 = Device("S1", D::TYPE_FLOW, c.dOffer1);
        auto s2 = Device("S2", D::TYPE_FLOW, c.dOffer2);
        auto v = Device("V", D::TYPE_DIVIDER);
        auto out = Device("O", D::TYPE_FLOW, 1.0);
        Link(s1.get(), v.get());
        Link(s2.get(), v.get());
        Link(v.get(), out.get());
        v->SetHoldH(10.0); // takes all its sources give
        s1->SetBarCodeText("B2");
        s2->SetBarCodeText("B1");
        for (D* s : {s1.get(), s2.get()})
        {
            s->SetInFlag(0);
            s->m_dWaitingOut = 5.0;
            s->TransferStep(1.0f, 0, nullptr);
        }
        v->TransferStep(1.0f, 0, nullptr);
        EXPECT_NEAR(v->GetOut(), c.dOut, 1e-9) << c.dOffer1;
        EXPECT_NEAR(Offer(*v, *out), c.dOut, 1e-9) << c.dOffer1;
        EXPECT_NEAR(Offer(*s1, *v), c.dKept1, 1e-9) << c.dOffer1;
        EXPECT_NEAR(Offer(*s2, *v), c.dKept2, 1e-9) << c.dOffer1;
        EXPECT_EQ(v->GetBarCodeText(), "B1");
    }
}

// With the barcode check on, a device that has taken a load in and emptied again waits its
// changeover time before a load of another barcode gets room; one of the same barcode gets room
// all along.
TEST(CGLIntelligentDevice2, AnEmptiedDeviceWaitsItsChangeoverTimeBeforeAnotherBarcode)
{
    auto d = Device("D", D::TYPE_FLOW, 10.0);
    d->m_bBarcodeCheck = 1;
    d->m_fChangeoverTime = 3.0f;
    d->SetSinkFlag(1); // what comes in is used up in the same step
    CTaker source("SRC");
    Link(&source, d.get());
    CGLBoxOfCarton first, same, other;
    first.SetQuantity(1);
    first.m_strBarCode = same.m_strBarCode = "P1";
    other.m_strBarCode = "P2";
    first.SetParentLink(&source);
    ASSERT_EQ(d->AddBox(&first), 1);
    EXPECT_EQ(d->m_dCountdown, -1.0);
    EXPECT_EQ(d->GetFreeRoom(&source, &other), 0.0f);

    // Emptied in its next step: the countdown starts at 3 s and runs down a second a step.
    for (const double dLeft : {3.0, 2.0, 1.0})
    {
        d->TransferStep(1.0f, 0, nullptr);
        EXPECT_DOUBLE_EQ(d->m_dCountdown, dLeft);
        EXPECT_EQ(d->GetFreeRoom(&source, &other), 0.0f) << dLeft;
        EXPECT_EQ(d->GetFreeRoom(&source, &same), 10.0f) << dLeft;
    }
    d->TransferStep(1.0f, 0, nullptr);
    EXPECT_EQ(d->m_dCountdown, 0.0);
    EXPECT_EQ(d->GetFreeRoom(&source, &other), 10.0f);
}

// A record of version 9 could hold arrival queues longer than "In_max": read, each is cut to
// "In_max" slots and the amounts of the slots cut off go to its first slot.
TEST(CGLIntelligentDevice2, AVersion9RecordFoldsQueueSlotsBeyondInMaxIntoTheFirst)
{
    auto d = Device("D", D::TYPE_FLOW, 1.0);
    d->SetInMax(3);
    d->m_ArrivalQueues = {{1.0, 2.0, 0.0, 4.0, 5.0}, {0.5}};
    CArchive current;
    d->Serialize(current);
    // The sections from version 11 on, as the device writes them, come off the end.
    CArchive newer;
    newer << d->m_fChangeoverTime << static_cast<std::int32_t>(d->m_bBarcodeCheck)
          << d->m_strLastBarCode;
    newer.WriteObject(nullptr);
    newer.WriteObject(nullptr);
    newer << d->m_dCountdown;
    newer.WriteValueArray(d->m_aUngen);
    CArchive base;
    static_cast<CGLBatchDevice&>(*d).CGLBatchDevice::Serialize(base);
    std::vector<std::uint8_t> bytes = current.GetBuffer();
    ASSERT_GT(bytes.size(), base.GetBuffer().size() + newer.GetBuffer().size());
    bytes.resize(bytes.size() - newer.GetBuffer().size());
    CArchive version;
    version << static_cast<std::int32_t>(9);
    std::copy(version.GetBuffer().begin(), version.GetBuffer().end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(base.GetBuffer().size()));

    D old;
    CArchive in(bytes);
    old.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(old.m_ArrivalQueues, (std::vector<std::vector<double>>{{10.0, 2.0, 0.0}, {0.5}}));

    // The current version keeps its queues as they are.
    D same;
    CArchive inCurrent(current.GetBuffer());
    same.Serialize(inCurrent);
    EXPECT_EQ(same.m_ArrivalQueues, d->m_ArrivalQueues);
}

// With the arrivals counted into the hold, a source's free queue slot is not enough: the load's
// amount and what the device holds must stay within "Hold_H", and a query without a load is
// refused. The device holds 2 here, against a "Hold_H" of 5.
TEST(CGLIntelligentDevice2, WithArrivalsHeldALoadMustFitUnderHoldH)
{
    auto d = Device("D", D::TYPE_FLOW, 10.0);
    d->m_bArrivalsInHold = 1;
    d->SetInMax(2);
    d->SetHoldH(5.0);
    d->SetOutFlag(0);
    CTaker source("SRC");
    Link(&source, d.get());
    CGLBoxOfCarton first;
    first.SetQuantity(2);
    first.SetParentLink(&source);
    ASSERT_EQ(d->AddBox(&first), 1);
    d->TransferStep(1.0f, 0, nullptr); // taken in: the queue is free again
    ASSERT_DOUBLE_EQ(d->GetNetHold(), 2.0);
    struct SCase
    {
        int nPieces;
        float fRoom;
    };
    for (const SCase& c : {SCase{3, 10.0f}, SCase{4, 0.0f}})
    {
        CGLBoxOfCarton load;
        load.SetQuantity(c.nPieces);
        EXPECT_EQ(d->GetFreeRoom(&source, &load), c.fRoom) << c.nPieces;
    }
    EXPECT_EQ(d->GetFreeRoom(&source, nullptr), 0.0f);
    // Without the arrivals in the hold the free slot is enough.
    d->m_bArrivalsInHold = 0;
    CGLBoxOfCarton big;
    big.SetQuantity(40);
    EXPECT_EQ(d->GetFreeRoom(&source, &big), 10.0f);
}

// With the barcode check on, a load of a new barcode drops what waited to be packed for the
// last one; loads of the same barcode keep it.
TEST(CGLIntelligentDevice2, ANewBarcodeDropsTheAmountWaitingToBePacked)
{
    auto d = Device("D", D::TYPE_FLOW, 10.0);
    d->m_bBarcodeCheck = 1;
    d->SetPropConvertOut(2.0);
    d->ResetForRun();
    CTaker source("SRC"), out("OUT");
    Link(&source, d.get());
    Link(d.get(), &out);
    d->SetInFlag(0);
    d->m_dWaitingOut = 1.0; // half a container's worth: it waits for the outlet
    d->TransferStep(1.0f, 0, nullptr);
    ASSERT_EQ(d->m_aUngen, std::vector<double>{1.0});
    CGLBoxOfCarton first, same, other;
    first.m_strBarCode = same.m_strBarCode = "P1";
    other.m_strBarCode = "P2";
    for (CGLBoxOfCarton* p : {&first, &same})
    {
        p->SetParentLink(&source);
        ASSERT_EQ(d->AddBox(p), 1);
        EXPECT_EQ(d->m_aUngen, std::vector<double>{1.0});
    }
    other.SetParentLink(&source);
    ASSERT_EQ(d->AddBox(&other), 1);
    EXPECT_EQ(d->m_aUngen, std::vector<double>{0.0});
}

// Offers and arrivals above the room share it in rounds of equal shares: a previous device
// offering 0.4 and a source with three pieces waiting, against a room of 1.5. The device gives
// its 0.4, the source 0.75 and then the 0.35 left. What the source gave comes off the front of
// its queue, the emptied slot closes up, and the rest of its arrivals waits for the next step;
// its last slot is free again, so its next load gets room.
TEST(CGLIntelligentDevice2, ArrivalsShareTheRoomWithOffersAndLeaveTheirQueueClosedUp)
{
    auto d = Device("D", D::TYPE_FLOW, 1.5);
    d->SetInMax(3);
    d->SetOutFlag(0);
    auto p = Device("P", D::TYPE_FLOW, 0.4);
    Link(p.get(), d.get());
    p->SetInFlag(0);
    p->m_dWaitingOut = 5.0;
    p->TransferStep(1.0f, 0, nullptr);
    ASSERT_NEAR(Offer(*p, *d), 0.4, 1e-9);
    CTaker source("SRC");
    Link(&source, d.get());
    CGLBoxOfCarton boxes[3];
    for (CGLBoxOfCarton& box : boxes)
    {
        box.SetQuantity(1);
        box.SetParentLink(&source);
        ASSERT_EQ(d->AddBox(&box), 1);
    }
    CGLBoxOfCarton next;
    next.SetQuantity(1);
    ASSERT_EQ(d->GetFreeRoom(&source, &next), 0.0f); // its three slots are taken
    d->TransferStep(1.0f, 0, nullptr);
    EXPECT_NEAR(d->m_dWaitingOut, 1.5, 1e-9);
    EXPECT_NEAR(Offer(*p, *d), 0.0, 1e-9);
    EXPECT_NEAR(d->GetInWork(), 1.9, 1e-9);
    // The queues go by the sources' places among the previous elements: the source is second.
    ASSERT_EQ(d->m_ArrivalQueues.size(), 2u);
    const std::vector<double>& q = d->m_ArrivalQueues[1];
    ASSERT_EQ(q.size(), 3u);
    EXPECT_NEAR(q[0], 0.9, 1e-9);
    EXPECT_NEAR(q[1], 1.0, 1e-9);
    EXPECT_EQ(q[2], 0.0);
    EXPECT_EQ(d->GetFreeRoom(&source, &next), 10.0f);
}

// A splitting divider offered more than its outlets take per step (capacities 1 and 3 against a
// source offer of 5 in a step of 1 s) offers each its full per-step amount and leaves the rest,
// 1, offered by the source; the flow takes the source's barcode. While its outlets have not taken
// their offers, the divider takes nothing more and the source keeps what it offers.
TEST(CGLIntelligentDevice2, ASplittingDividerLeavesWhatItsOutletsCannotTakeAtTheSource)
{
    auto src = Device("S", D::TYPE_FLOW, 5.0);
    auto div = Device("V", D::TYPE_DIVIDER);
    auto a = Device("A", D::TYPE_FLOW, 1.0);
    auto b = Device("B", D::TYPE_FLOW, 3.0);
    Link(src.get(), div.get());
    Link(div.get(), a.get());
    Link(div.get(), b.get());
    div->SetHoldH(10.0); // the source offers it all it gives
    src->SetBarCodeText("P7");
    src->SetInFlag(0);
    src->m_dWaitingOut = 100.0;
    src->TransferStep(1.0f, 0, nullptr);
    ASSERT_NEAR(Offer(*src, *div), 5.0, 1e-9);
    for (int nStep = 0; nStep < 2; ++nStep)
    {
        div->TransferStep(1.0f, 0, nullptr);
        EXPECT_NEAR(Offer(*div, *a), 1.0, 1e-9) << nStep;
        EXPECT_NEAR(Offer(*div, *b), 3.0, 1e-9) << nStep;
        EXPECT_NEAR(div->GetOut(), 4.0, 1e-9) << nStep;
        EXPECT_NEAR(Offer(*src, *div), 1.0, 1e-9) << nStep;
        EXPECT_EQ(div->GetBarCodeText(), "P7") << nStep;
    }
}

// A switch with two outlets passes the flow of its source to the outlet its next-side position
// selects, and only to that one; moved to the other outlet, the next flow goes there.
TEST(CGLIntelligentDevice2, ASwitchBetweenOutletsFeedsOnlyTheSelectedOne)
{
    auto src = Device("S", D::TYPE_FLOW, 2.0);
    auto sw = Device("W", D::TYPE_SWITCH);
    auto a = Device("A", D::TYPE_FLOW, 10.0);
    auto b = Device("B", D::TYPE_FLOW, 10.0);
    Link(src.get(), sw.get());
    Link(sw.get(), a.get());
    Link(sw.get(), b.get());
    sw->SetSwitchType(1);
    sw->SetHoldH(10.0); // the source offers it all it gives
    src->SetInFlag(0);
    src->m_dWaitingOut = 100.0;
    for (D* p : {a.get(), b.get()})
        p->SetOutFlag(0);
    const auto round = [&]
    {
        src->TransferStep(1.0f, 0, nullptr);
        sw->TransferStep(1.0f, 0, nullptr);
        a->TransferStep(1.0f, 0, nullptr);
        b->TransferStep(1.0f, 0, nullptr);
    };
    sw->SwitchCommand(false, "TAIL");
    round();
    EXPECT_NEAR(a->m_dWaitingOut, 0.0, 1e-9);
    EXPECT_NEAR(b->m_dWaitingOut, 2.0, 1e-9);
    EXPECT_NEAR(sw->GetOut(), 0.0, 1e-9);
    sw->SwitchCommand(false, "HEAD");
    round();
    EXPECT_NEAR(a->m_dWaitingOut, 2.0, 1e-9);
    EXPECT_NEAR(b->m_dWaitingOut, 2.0, 1e-9);
}

namespace
{
// A flow device that looks its barcodes up in strFile, configured with the factors 3 in and 2
// out, between a source and an outlet; Take hands it a carton of two pieces of P1.
struct SBarcodeFileDevice
{
    explicit SBarcodeFileDevice(const std::string& strFile)
    {
        RegisterAllClasses();
        d->m_pDocument = &doc;
        d->m_strBarcodeFileName = strFile;
        d->m_bUseBarcodeFile = 1;
        d->SetPropConvertIn(3.0);
        d->SetPropConvertOut(2.0);
        d->SetBarCode("P1");
        d->ResetForRun();
        Link(&source, d.get());
        Link(d.get(), &out);
        carton.SetQuantity(2);
        carton.m_strBarCode = "P1";
    }
    // The model owns what the device made; the stand-in does not.
    ~SBarcodeFileDevice() { DeleteMadeContainers(doc); }
    int Take()
    {
        carton.SetParentLink(&source);
        return d->AddBox(&carton);
    }

    CTestDocServices doc;
    std::unique_ptr<D> d = Device("D", D::TYPE_FLOW, 10.0);
    CTaker source{"SRC"}, out{"OUT"};
    CGLBoxOfCarton carton;
};
} // namespace

// A barcode file that is not there: the device says so with the file's name, takes the
// configured factors and packs with its own container settings. It says so once a run, not at
// every load and container that looks the barcode up.
TEST(CGLIntelligentDevice2, AMissingBarcodeFileIsTracedWithItsNameAndTheConfiguredValuesServe)
{
    const std::string strMissing =
        (std::filesystem::temp_directory_path() /
         ("qoremu_ipd_missing_" + std::to_string(::getpid())) / "codes.dat")
            .string();
    SBarcodeFileDevice s(strMissing);
    ASSERT_EQ(s.Take(), 1);
    EXPECT_DOUBLE_EQ(s.d->GetInWork(), 6.0); // 2 pieces at the configured 3
    s.d->TransferStep(1.0f, 0, nullptr);
    ASSERT_EQ(s.out.m_WorkList.size(), 3u);
    EXPECT_FLOAT_EQ(s.out.m_WorkList[0]->m_fLength, 0.3f);
    EXPECT_EQ(D::CountLoadPieces(s.out.m_WorkList[0]), 2);
    std::vector<CTestDocServices::STrace> said;
    for (const auto& t : s.doc.m_Trace)
        if (t.m_strText.find("codes.dat") != std::string::npos)
            said.push_back(t);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].m_strText, strMissing + " is not specified.");
    EXPECT_EQ(said[0].m_nSeverity, 1);
    EXPECT_EQ(said[0].m_nKind, 5);
    // The next run says it again.
    s.d->ResetForRun();
    ASSERT_EQ(s.Take(), 1);
    std::size_t nSaid = 0;
    for (const auto& t : s.doc.m_Trace)
        nSaid += t.m_strText == strMissing + " is not specified." ? 1 : 0;
    EXPECT_EQ(nSaid, 2u);
}

// A number too large for its value would make a container that fits nowhere or an amount that
// never runs out: the line is refused with the format error shown, and the configured values
// and the device's own container size serve.
TEST(CGLIntelligentDevice2, ABarcodeLineWithANumberBeyondItsRangeIsRefusedAndShown)
{
    const std::filesystem::path dir = qpath::CreateTempFolder("qoremu_ipd_range_");
    for (const char* pszLine : {"P1,1e39,0.4,0.4,1,0,0,0,DEST1,8,2,2.5,10",
                                "P1,0.4,0.4,0.4,1,0,0,0,DEST1,8,1e400,2.5,10"})
    {
        SCOPED_TRACE(pszLine);
        const std::string strFile = (dir / "codes.dat").string();
        std::ofstream(strFile, std::ios::binary) << pszLine << "\n";
        CScopedMessageRecorder messages;
        SBarcodeFileDevice s(strFile);
        ASSERT_EQ(s.Take(), 1);
        EXPECT_DOUBLE_EQ(s.d->GetInWork(), 6.0); // 2 pieces at the configured 3
        s.d->TransferStep(1.0f, 0, nullptr);
        ASSERT_EQ(s.out.m_WorkList.size(), 3u);
        EXPECT_FLOAT_EQ(s.out.m_WorkList[0]->m_fLength, 0.3f);
        EXPECT_TRUE(messages.Contains(" Data Format Error. File [" + strFile + "] Data [P1]"));
    }
    std::filesystem::remove_all(dir);
}

// The barcode file is written as the system writes its data files, in CP932, or in UTF-8 after a
// byte-order mark: a barcode and a destination in Japanese match and reach the containers as
// the model's own texts.
TEST(CGLIntelligentDevice2, BarcodeFilesInCp932OrMarkedUtf8MatchTheModelsTexts)
{
    RegisterAllClasses();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qoremu_ipd_cp_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string strLine = "製品A,0.5,0.4,0.3,1,0,0,0,出荷口,8,2,1,10\n";
    std::string strCp932;
    ASSERT_TRUE(Utf8ToCp932(strLine, strCp932));
    const struct
    {
        const char* pszFile;
        std::string strBytes;
    } aFiles[] = {{"cp932.dat", strCp932}, {"utf8.dat", "\xEF\xBB\xBF" + strLine}};
    for (const auto& f : aFiles)
    {
        SCOPED_TRACE(f.pszFile);
        const std::string strFile = (dir / f.pszFile).string();
        std::ofstream(strFile, std::ios::binary) << f.strBytes;
        CTestDocServices doc;
        auto d = Device("D", D::TYPE_FLOW, 10.0);
        d->m_pDocument = &doc;
        d->m_strBarcodeFileName = strFile;
        d->m_bUseBarcodeFile = 1;
        d->ResetForRun();
        CTaker source("SRC"), out("OUT");
        Link(&source, d.get());
        Link(d.get(), &out);
        CGLBoxOfCarton carton;
        carton.SetQuantity(1);
        carton.m_strBarCode = "製品A";
        carton.SetParentLink(&source);
        ASSERT_EQ(d->AddBox(&carton), 1);
        EXPECT_DOUBLE_EQ(d->GetInWork(), 2.0); // the row's input factor
        d->TransferStep(1.0f, 0, nullptr);
        ASSERT_EQ(out.m_WorkList.size(), 2u);
        EXPECT_EQ(out.m_WorkList[0]->m_strDestination, "出荷口");
        EXPECT_FLOAT_EQ(out.m_WorkList[0]->m_fLength, 0.5f);
        EXPECT_TRUE(doc.m_Trace.empty());
        DeleteMadeContainers(doc);
    }
    std::filesystem::remove_all(dir);
}

// What flows through a device carries the smallest real barcode among what it takes in: the
// previous devices that offer something and the sources with amounts arrived. Empty codes and
// "UNKNOWN" are no barcode; with none left the device's own configured barcode serves. A device
// that offers counts into its "Sum" what is taken from it, while its "Sum_flag" is on.
TEST(CGLIntelligentDevice2, TheFlowTakesTheSmallestRealBarcodeOfferedAndGiversCountWhatIsTaken)
{
    const struct
    {
        const char* pszA;
        bool bAOffers;
        const char* pszB;
        const char* pszArrival; // the barcode of a load arrived, or null for none
        const char* pszFlow;
    } cases[] = {
        {"P1", false, "P2", "P3", "P2"}, // P1 is not offered now
        {"C", true, "B", "A", "A"},      // the arrival's is the smallest
        {"UNKNOWN", true, "", "", "PROP"}, {"UNKNOWN", true, "Z", nullptr, "Z"},
        {"Q", false, "", nullptr, "PROP"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszFlow);
        auto d = Device("D", D::TYPE_FLOW, 10.0);
        auto a = Device("A", D::TYPE_FLOW, 1.0);
        auto b = Device("B", D::TYPE_FLOW, 2.0);
        CTaker source("SRC");
        Link(a.get(), d.get());
        Link(b.get(), d.get());
        Link(&source, d.get());
        d->SetPropBarCode("PROP");
        d->SetOutFlag(0);
        a->SetBarCodeText(c.pszA);
        b->SetBarCodeText(c.pszB);
        b->SetSumFlag(0);
        for (D* p : {a.get(), b.get()})
        {
            p->SetInFlag(0);
            p->m_dWaitingOut = p == a.get() && !c.bAOffers ? 0.0 : 5.0;
            p->TransferStep(1.0f, 0, nullptr);
        }
        CGLBoxOfCarton box;
        box.SetQuantity(1);
        if (c.pszArrival != nullptr)
        {
            box.m_strBarCode = c.pszArrival;
            box.SetParentLink(&source);
            ASSERT_EQ(d->AddBox(&box), 1);
        }
        d->TransferStep(1.0f, 0, nullptr);
        EXPECT_EQ(d->GetBarCodeText(), c.pszFlow);
        // Room for all of it: every offer is taken whole.
        const double dFromA = c.bAOffers ? 1.0 : 0.0;
        EXPECT_NEAR(d->m_dWaitingOut, dFromA + 2.0 + (c.pszArrival ? 1.0 : 0.0), 1e-9);
        EXPECT_EQ(Offer(*a, *d), 0.0);
        EXPECT_NEAR(a->GetSum(), dFromA, 1e-9);
        EXPECT_EQ(b->GetSum(), 0.0);
    }
}

// A device whose power is off does nothing in its step but count its changeover time down: it
// answers 0, offers nothing and keeps what it holds. Powered again, it offers as before.
TEST(CGLIntelligentDevice2, AnUnpoweredDeviceOnlyCountsItsChangeoverDown)
{
    auto d = Device("D", D::TYPE_FLOW, 2.0);
    auto n = Device("N", D::TYPE_FLOW, 10.0);
    Link(d.get(), n.get());
    d->SetInFlag(0);
    d->m_dWaitingOut = 5.0;
    d->m_dCountdown = 2.0;
    d->SetPowerValue(0);
    EXPECT_EQ(d->TransferStep(0.5f, 0, nullptr), 0);
    EXPECT_DOUBLE_EQ(d->m_dCountdown, 1.5);
    EXPECT_EQ(Offer(*d, *n), 0.0);
    EXPECT_EQ(d->GetOut(), 0.0);
    EXPECT_EQ(d->m_dWaitingOut, 5.0);
    d->SetPowerValue(1);
    EXPECT_EQ(d->TransferStep(0.5f, 0, nullptr), 1);
    EXPECT_DOUBLE_EQ(d->m_dCountdown, 1.0);
    EXPECT_NEAR(Offer(*d, *n), 1.0, 1e-9);
}

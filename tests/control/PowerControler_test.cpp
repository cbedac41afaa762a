#include "control/GLPowerControler.h"
#include "data/PLCDeviceInterface.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestDocServices.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// An element that counts how often it was told of a power change.
class CNotedElement : public CGLElement
{
public:
    void UpdateLoads() override { ++m_nUpdates; }
    int m_nUpdates = 0;
};

// A controller holding three elements E1..E3 on channel 2 and E4 on channel 3, every element
// starting with the given power.
struct CPowerSetup
{
    explicit CPowerSetup(int nPower)
    {
        controller.m_strName = "PC";
        controller.SetDocument(&doc);
        for (int i = 0; i < 4; ++i)
        {
            auto p = std::make_unique<CNotedElement>();
            p->m_strName = "E" + std::to_string(i + 1);
            p->SetPowerValue(nPower);
            AddNamedConnectionPair(ControlConnectName(i < 3 ? 2 : 3), &controller, p.get());
            elements.push_back(std::move(p));
        }
    }
    ~CPowerSetup() { Detach(); }
    void Detach()
    {
        for (auto& p : elements)
            RemoveNamedConnectionPair(ControlConnectName(2), &controller, p.get());
        RemoveNamedConnectionPair(ControlConnectName(3), &controller, elements[3].get());
    }
    // How often each element was told of a power change.
    std::string Updates() const
    {
        std::string s;
        for (const auto& p : elements)
            s += std::to_string(p->m_nUpdates);
        return s;
    }
    std::string Powers() const
    {
        std::string s;
        for (const auto& p : elements)
            s += p->GetPower() ? '1' : '0';
        return s;
    }
    CGLElement& E(int n) { return *elements[static_cast<std::size_t>(n - 1)]; }

    CTestDocServices doc;
    CGLPowerControler controller;
    std::vector<std::unique_ptr<CNotedElement>> elements;
};
} // namespace

TEST(CGLPowerControler, ModesDecideWhetherARequestSwitchesTheWholeChannel)
{
    {
        SCOPED_TRACE("on mode 0: at once, the requester recorded");
        CPowerSetup s(0);
        s.E(2).SetPower(1);
        EXPECT_EQ(s.Powers(), "1110");
        EXPECT_EQ(s.controller.GetSwitchedOnBy(2), std::vector<std::string>{"E2"});
        ASSERT_EQ(s.doc.m_Trace.size(), 1u);
        EXPECT_EQ(s.doc.m_Trace[0].m_strText, "Control Num = 2, All Device Power = On.");
        EXPECT_EQ(s.doc.m_Trace[0].m_nKind, 14);
    }
    {
        SCOPED_TRACE("on mode 1: when every off element asked");
        CPowerSetup s(0);
        s.controller.SetOnMode(1);
        s.E(1).SetPower(1);
        s.E(2).SetPower(1);
        EXPECT_EQ(s.Powers(), "0000");
        EXPECT_EQ(s.controller.GetOnRequests(2).size(), 2u);
        s.E(3).SetPower(1);
        EXPECT_EQ(s.Powers(), "1110");
        EXPECT_TRUE(s.controller.GetOnRequests(2).empty());
    }
    {
        SCOPED_TRACE("off mode 2: only the element that switched the channel on");
        CPowerSetup s(0);
        s.controller.SetOffMode(2);
        s.E(1).SetPower(1);
        EXPECT_EQ(s.Powers(), "1110");
        s.E(3).SetPower(0); // it did not switch the channel on
        EXPECT_EQ(s.Powers(), "1110");
        s.E(1).SetPower(0);
        EXPECT_EQ(s.Powers(), "0000");
    }
    {
        SCOPED_TRACE("on mode 2: only the element that switched the channel off");
        CPowerSetup s(1);
        s.controller.SetOnMode(2);
        s.E(2).SetPower(0);
        EXPECT_EQ(s.Powers(), "0001");
        s.E(1).SetPower(1);
        EXPECT_EQ(s.Powers(), "0001");
        s.E(2).SetPower(1);
        EXPECT_EQ(s.Powers(), "1111");
    }
}

// A unanimous switch records its last requester every time, even one already recorded; a switch
// at once records it only once.
TEST(CGLPowerControler, AUnanimousSwitchAppendsItsRequesterEachTime)
{
    for (int nPower : {0, 1})
    {
        SCOPED_TRACE(nPower);
        CPowerSetup s(nPower);
        const int nWanted = nPower ? 0 : 1;
        if (nWanted)
            s.controller.SetOnMode(1);
        else
            s.controller.SetOffMode(1);
        auto switchedBy = [&]
        { return nWanted ? s.controller.GetSwitchedOnBy(2) : s.controller.GetSwitchedOffBy(2); };
        for (int nRound = 1; nRound <= 2; ++nRound)
        {
            for (int n = 1; n <= 3; ++n)
                s.E(n).SetPower(nWanted);
            EXPECT_EQ(s.Powers().substr(0, 3), nWanted ? "111" : "000");
            EXPECT_EQ(switchedBy(),
                      std::vector<std::string>(static_cast<std::size_t>(nRound), "E3"));
            // Back as before, by the other direction's mode 0 (at once).
            s.E(3).SetPower(nPower);
            EXPECT_EQ(s.Powers().substr(0, 3), nWanted ? "000" : "111");
        }
        // The mode-0 direction recorded its requester once over both rounds.
        EXPECT_EQ(nWanted ? s.controller.GetSwitchedOffBy(2) : s.controller.GetSwitchedOnBy(2),
                  std::vector<std::string>{"E3"});
    }
}

TEST(CGLPowerControler, UnchangedUnpoweredAndUncontrolledRequests)
{
    CPowerSetup s(1);
    s.E(1).SetPower(1); // the power it has: nothing, not even a trace
    EXPECT_TRUE(s.doc.m_Trace.empty());
    EXPECT_TRUE(s.controller.GetSwitchedOnBy(2).empty());

    s.controller.SetPowerValue(0); // an unpowered controller takes no request
    s.E(1).SetPower(0);
    EXPECT_EQ(s.Powers(), "0111");

    CGLElement loose;
    loose.SetPower(0);
    EXPECT_EQ(loose.GetPower(), 0);
}

TEST(CGLPowerControler, RunResetSwitchesAllChannelsThenForgetsTheRequests)
{
    CPowerSetup s(1);
    s.E(1).SetPower(0);
    EXPECT_FALSE(s.controller.GetSwitchedOffBy(2).empty());
    s.controller.SetResetMode(2);
    s.E(1).SetPowerValue(1);
    EXPECT_EQ(s.controller.ResetForRun(), 1);
    EXPECT_EQ(s.Powers(), "0000");
    EXPECT_TRUE(s.controller.GetSwitchedOffBy(2).empty());
    s.controller.SetResetMode(1);
    s.controller.ResetForRun();
    EXPECT_EQ(s.Powers(), "1111");
}

TEST(CGLPowerControler, PlcSignalSwitchesEveryChannelWithoutTheModes)
{
    CPowerSetup s(0);
    s.controller.SetOnMode(1); // not asked on this path
    struct
    {
        int nId, nValue, nAnswer;
        const char* pszPowers;
    } const aCases[] = {
        {1000003, 1, 1, "1111"},
        {1000003, 0, 0, "0000"},
        {1000004, 1, -1, "0000"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nValue);
        EXPECT_EQ(s.controller.ReadPLCPoint(c.nId, c.nValue), c.nAnswer);
        EXPECT_EQ(s.Powers(), c.pszPowers);
    }
    EXPECT_TRUE(s.controller.GetSwitchedOnBy(2).empty());
    ASSERT_EQ(s.doc.m_Trace.size(), 4u); // channels 2 and 3, twice
    EXPECT_EQ(s.doc.m_Trace[1].m_strText, "Control Num = 3, All Device Power = On.");
    EXPECT_EQ(s.doc.m_Trace[2].m_strText, "Control Num = 2, All Device Power = Off.");
    EXPECT_EQ(s.doc.m_Trace[2].m_nKind, 14);

    // A link that set the point to 0: a signal equal to it switches on and answers the point's
    // value, any other switches off and answers 1.
    s.controller.WritePLCPoint("1000003,パワー駆動,", 0);
    std::vector<std::string> points;
    ASSERT_EQ(s.controller.GetPLCPoints(points), 1);
    EXPECT_EQ(points[0], "1000003,1,パワー駆動,,0");
    EXPECT_EQ(s.controller.ReadPLCPoint(1000003, 0), 0);
    EXPECT_EQ(s.Powers(), "1111");
    EXPECT_EQ(s.controller.ReadPLCPoint(1000003, 1), 1);
    EXPECT_EQ(s.Powers(), "0000");
}

TEST(CGLPowerControler, RecordsOfBothVersionsAndNamesOffTheChannelDropped)
{
    CPowerSetup s(0);
    s.controller.SetOnMode(1);
    s.controller.SetOffMode(2);
    s.controller.SetResetMode(1);
    s.E(1).SetPower(1);
    ASSERT_EQ(s.controller.GetOnRequests(2).size(), 1u);
    s.Detach(); // E1 leaves the channel: its recorded name is dropped on reading
    CArchive out;
    s.controller.Serialize(out);

    CGLPowerControler copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetOnMode(), 1);
    EXPECT_EQ(copy.GetOffMode(), 2);
    EXPECT_EQ(copy.GetResetMode(), 1);
    EXPECT_TRUE(copy.GetOnRequests(2).empty());

    for (int nVersion : {1, 3})
    {
        CArchive ar;
        CGLElement plain;
        plain.Serialize(ar);
        ar << static_cast<std::int32_t>(nVersion);
        for (int n = 0; n < 8; ++n)
            for (int k = 0; k < 5; ++k)
                ar.WriteCount(0);
        ar << static_cast<std::int32_t>(2) << static_cast<std::int32_t>(0)
           << static_cast<std::int32_t>(2);
        CGLPowerControler old;
        CArchive read(ar.GetBuffer());
        if (nVersion == 3)
        {
            EXPECT_THROW(old.Serialize(read), CArchiveException);
            continue;
        }
        old.Serialize(read);
        EXPECT_EQ(read.GetBytesLeft(), 0u);
        EXPECT_EQ(old.GetOnMode(), 2);
        EXPECT_EQ(old.GetResetMode(), 2);
        std::vector<std::string> points;
        EXPECT_EQ(old.GetPLCPoints(points), 1); // the new element's point stays
    }
}

// A switched channel tells each of its elements of the change (conveyors then hold their loads
// for the step); the PLC path switches without telling.
TEST(CGLPowerControler, SwitchedElementsAreToldOfTheChangeExceptOnThePlcPath)
{
    CPowerSetup s(0);
    s.E(2).SetPower(1);
    EXPECT_EQ(s.Updates(), "1110");
    s.controller.SetResetMode(2);
    s.controller.ResetForRun();
    EXPECT_EQ(s.Updates(), "2221");
    s.controller.ReadPLCPoint(1000003, 1);
    EXPECT_EQ(s.Powers(), "1111");
    EXPECT_EQ(s.Updates(), "2221");
}

// Its height is its own position plus half its height as it is now, never through what holds it
// or what it is attached to.
TEST(CGLPowerControler, AnswersItsHeightFromItsOwnPositionAndHalfItsHeight)
{
    CGLPowerControler pc;
    CGLElement base;
    base.SetPositionZ(5.0f);
    base.SetRotationX(90.0f);
    pc.SetPositionZ(2.0f);
    pc.SetHeight(1.2f); // after its set-up: its stored offset still says half of 0.6
    for (int bAttached : {0, 1})
    {
        SCOPED_TRACE(bAttached);
        pc.SetAttached(bAttached);
        pc.SetAttachedTo(bAttached ? &base : nullptr);
        pc.SetParentDevice(bAttached ? &base : nullptr);
        EXPECT_FLOAT_EQ(pc.GetPlacedPositionZ(), 2.6f);
        EXPECT_FLOAT_EQ(pc.GetWorldPositionZ(), 2.6f);
    }
    pc.SetAttached(0);
    pc.SetAttachedTo(nullptr);
    pc.SetParentDevice(nullptr);
}

// Its property list is the standard one without the third colour, speed, bar code and form, its
// dimensions only length and height; its Power entry goes through the channels it is on.
TEST(CGLPowerControler, ListsItsPropertiesAndTakesItsTypeDefaults)
{
    CPowerSetup s(0);
    CPropertyList list; // as the parameter file asks for it
    s.controller.GetStandardProperties(list);
    std::vector<std::string> names;
    for (CGLElementParamProperty* p : list)
        names.push_back(p->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Dimention", "Position", "Rotate", "Color1",
                                               "Color2", "Power", "Lock", "Visible", "Layer",
                                               "Floor", "Translucent"}));
    const int nDim = list.Find("Dimention");
    ASSERT_GE(nDim, 0);
    std::vector<std::string> dims;
    for (CGLElementParamProperty* p :
         static_cast<CGLElementParamPropertyGroup*>(list.GetAt(nDim))->GetChildren())
        dims.push_back(p->GetName());
    EXPECT_EQ(dims, (std::vector<std::string>{"Length", "Height"}));
    // The element's own Power entry, set by name as a command sets it.
    CGLElementParamProperty* pPower = FindPropertyByName(&s.E(2), "Power");
    ASSERT_NE(pPower, nullptr);
    pPower->FromString(&s.E(2), "1", "");
    EXPECT_EQ(s.Powers(), "1110");

    // The section "Power Controller": length, height and the first two colours.
    const std::string strFile =
        (std::filesystem::temp_directory_path() / "qoremu_power_profile.ini").string();
    std::filesystem::remove(strFile);
    const std::string strOld = GetProfileFileName();
    SetProfileFileName(strFile);
    CGLPowerControler first; // a missing file is made with the current values
    EXPECT_FLOAT_EQ(first.GetLength(), 0.2f);
    WriteProfileFloat("Power Controller", strFile, "Length", 0.4);
    WriteProfileFloat("Power Controller", strFile, "Height", 1.5);
    WriteProfileFloat("Power Controller", strFile, "Width", 0.9);
    WriteProfileColorComponent("Power Controller", strFile, "Color_1_Blue", 1.0f);
    WriteProfileColorComponent("Power Controller", strFile, "Color_2_Green", 0.2f);
    CGLPowerControler second;
    EXPECT_FLOAT_EQ(second.GetLength(), 0.4f);
    EXPECT_FLOAT_EQ(second.GetHeight(), 1.5f);
    EXPECT_FLOAT_EQ(second.GetWidth(), 0.2f); // not a key of its section
    EXPECT_NEAR(second.GetColor1B(), 1.0f, 0.01f);
    EXPECT_NEAR(second.GetColor1R(), 0.5f, 0.01f); // written as 127 of 255
    EXPECT_NEAR(second.GetColor2G(), 0.2f, 0.01f);
    EXPECT_NEAR(second.GetColor2R(), 0.6f, 0.01f);
    SetProfileFileName(strOld);
    std::filesystem::remove(strFile);
}

// What a controller recorded in a run goes into the saved model: the reopened controller still
// knows which element switched its channel on, so only that one switches it off again.
TEST(CGLPowerControler, ARunsRecordsComeBackWithTheSavedModel)
{
    // The channel's elements come first in the model, so that their records are being read
    // when the controller's is.
    CQoremuDoc doc;
    std::vector<CGLElement*> members;
    for (const char* pszName : {"EA", "EB"})
    {
        auto* p = new CGLElement;
        p->m_strName = pszName;
        p->SetDocument(&doc);
        p->SetPowerValue(0);
        doc.AddElement(p, true);
        members.push_back(p);
    }
    ASSERT_TRUE(doc.OnCreationCommand(33797));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 3u);
    auto* pController = dynamic_cast<CGLPowerControler*>(doc.GetElements().back());
    ASSERT_NE(pController, nullptr);
    pController->SetOffMode(2); // as a stored model sets it
    for (CGLElement* p : members)
        AddNamedConnectionPair(ControlConnectName(1), pController, p);
    members[0]->SetPower(1);
    ASSERT_EQ(members[1]->GetPower(), 1);
    ASSERT_EQ(pController->GetSwitchedOnBy(1), std::vector<std::string>{"EA"});

    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
    auto* pRead =
        dynamic_cast<CGLPowerControler*>(opened.FindElementByName(pController->m_strName));
    CGLElement* pA = opened.FindElementByName("EA");
    CGLElement* pB = opened.FindElementByName("EB");
    ASSERT_NE(pRead, nullptr);
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(pRead->GetSwitchedOnBy(1), std::vector<std::string>{"EA"});
    pB->SetPower(0); // it did not switch the channel on
    EXPECT_EQ(pA->GetPower() * 10 + pB->GetPower(), 11);
    pA->SetPower(0);
    EXPECT_EQ(pA->GetPower() * 10 + pB->GetPower(), 0);
}

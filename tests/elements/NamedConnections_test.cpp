/*
 * Checks the named records that link elements, each held as outgoing on the source and as incoming
 * on the target. Tests build links with AddNamedConnectionPair and then walk, remove or copy them,
 * or let requests for jobs, power and dimension lengths travel along them. Direction matters,
 * since some lookups start at the source and others at the target. Small manager and controller
 * classes record what reaches them, and the runtime class given to CTestElement lets a test
 * element pass as another kind.
 */
#include "../support/TestElements.h"
#include "data/JobRecords.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "elements/GL3DDimension.h"
#include "elements/LinkInfo.h"
#include "elements/NamedConnections.h"
#include "platform/Archive.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace
{
class CTestJobManager : public CTestElement, public CJobRequestReceiver
{
public:
    explicit CTestJobManager(const std::string& strName)
        : CTestElement(strName, 0, &testclasses::kJobManager)
    {
    }
    using CTestElement::RequestJob;
    // Ownership of pJob passes to this object. The using declaration above keeps the inherited
    // RequestJob overloads visible, which this override would otherwise hide.
    void RequestJob(CJobInfo* pJob, bool bAtHead) override
    {
        m_Jobs.emplace_back(pJob);
        EXPECT_FALSE(bAtHead);
    }
    std::vector<std::unique_ptr<CJobInfo>> m_Jobs;
};

class CTestPowerController : public CTestElement, public CPowerRequestReceiver
{
public:
    CTestPowerController() : CTestElement("PC", 0, &testclasses::kPowerController) {}
    // Records the request and leaves the element's power alone, so a test can see whether the
    // device left the decision to the controller.
    void RequestPower(CGLElement* pElement, int nValue, int nConnection) override
    {
        m_pAsked = pElement;
        m_nValue = nValue;
        m_nConnection = nConnection;
    }
    CGLElement* m_pAsked = nullptr;
    int m_nValue = -1, m_nConnection = 0;
};
} // namespace

TEST(NamedConnections, IterationVisitsTargetsOfOneNameInOrder)
{
    CTestElement h("H"), x1("X1"), y("Y"), x2("X2"), c("C");
    AddNamedConnectionPair("X", &h, &x1);
    AddNamedConnectionPair("Y", &h, &y);
    AddNamedConnectionPair("X", &h, &x2);
    AddNamedConnectionPair("ControlConnect1", &h, &c);

    CConnectionPos pos = FindConnection(&h, "X");
    EXPECT_EQ(GetNextConnection("X", pos), &x1);
    ASSERT_TRUE(pos);
    // The records are X1, Y, X2 and C at 0 to 3. A call returns the current match and already
    // moves on to the next one, past Y, so after X1 the position is 2 and after X2 it is empty.
    EXPECT_EQ(pos.m_nIndex, 2u); // moved to the third record
    EXPECT_EQ(GetNextConnection("X", pos), &x2);
    EXPECT_FALSE(pos);
    EXPECT_EQ(GetNextConnection("X", pos), nullptr);

    EXPECT_FALSE(FindConnection(&h, "ControlConnect")); // names compare whole
    EXPECT_EQ(CountConnections(&h, "X"), 2);
    EXPECT_TRUE(IsConnectedAs(&h, &x2, "X"));
    EXPECT_FALSE(IsConnectedAs(&h, &y, "X"));
    AddNamedConnectionPair("X", &h, &x1); // a record that exists changes nothing
    EXPECT_EQ(CountConnections(&h, "X"), 2);
}

TEST(NamedConnections, RemovalsKeepBothSidesInStep)
{
    CTestElement h("H"), other("O"), t1("T1"), t2("T2");
    AddNamedConnectionPair("HelpConnect", &h, &t1);
    AddNamedConnectionPair("HelpConnect", &h, &t2);
    AddNamedConnectionPair("HelpConnect", &other, &t1);
    AddNamedConnectionPair("DimensionConnect", &h, &t1);

    DetachConnectionsNamed(&h, "HelpConnect");
    EXPECT_EQ(CountConnections(&h, "HelpConnect"), 0);
    // Every incoming "HelpConnect" of the targets goes, also the one another element holds.
    EXPECT_FALSE(FindIncomingConnection(&t1, "HelpConnect"));
    EXPECT_TRUE(FindIncomingConnection(&t1, "DimensionConnect"));

    h.RemoveConnectionsNamed(""); // every outgoing record, each target told
    EXPECT_TRUE(h.m_ConnectionList.empty());
    EXPECT_TRUE(t1.m_IncomingConnectionList.empty());

    AddNamedConnectionPair("ControlConnect1", &h, &t2);
    // Started from the target's side, the removal must still take the record out of the source's
    // list.
    t2.RemoveIncomingConnectionsNamed("ControlConnect1");
    EXPECT_TRUE(h.m_ConnectionList.empty());

    // A connection held to the element itself goes from both of its lists.
    AddNamedConnectionPair("HelpConnect", &h, &h);
    // With h at both ends, the two halves of the link sit in two lists of one object, so the
    // removal changes both while it works on h. The second round starts from the incoming side.
    h.RemoveConnectionsNamed("HelpConnect");
    EXPECT_TRUE(h.m_IncomingConnectionList.empty());
    AddNamedConnectionPair("HelpConnect", &h, &h);
    h.RemoveIncomingConnectionsNamed("HelpConnect");
    EXPECT_TRUE(h.m_ConnectionList.empty());
}

TEST(NamedConnections, ShadowEntries)
{
    // Name or kind alone is enough: named is given no kind, and kind has an ordinary name.
    CLinkInfo plain("ControlConnect1", nullptr), named("ShadowLink", nullptr),
        kind("X", nullptr, 1);
    EXPECT_FALSE(IsShadowEntry(&plain));
    EXPECT_TRUE(IsShadowEntry(&named));
    EXPECT_TRUE(IsShadowEntry(&kind));
}

// A record of the first schema holds the name and the element alone: it reads with kind word 0,
// so only the name "ShadowLink" makes it a shadow entry.
TEST(NamedConnections, FirstSchemaRecordsReadWithKindWordZero)
{
    for (const char* pszName : {"ControlConnect1", "ShadowLink"})
    {
        SCOPED_TRACE(pszName);
        // Stored with kind 1 on purpose: reading 0 back then proves that the value is the old
        // schema's default and did not come from the buffer.
        CLinkInfo stored(pszName, nullptr, 1);
        CArchive out;
        out.WriteObject(&stored);
        std::vector<std::uint8_t> a = out.GetBuffer();
        const std::string strClass = "CLinkInfo";
        const auto it = std::search(a.begin(), a.end(), strClass.begin(), strClass.end());
        ASSERT_NE(it, a.end());
        // Kept as an offset from the front, which stays right after the tail is cut off below.
        const auto nClassEnd = static_cast<std::size_t>(it - a.begin()) + strClass.size();
        // Two bytes of schema and two of name length precede the name, so minus 4 is the low byte
        // of the schema. Only this byte is set; the high one must already be 0.
        a[nClassEnd - strClass.size() - 4] = 1; // the schema word, before the name length
        a.resize(a.size() - 4);                 // no kind word at the end
        a.erase(a.begin() + static_cast<long>(nClassEnd),
                a.begin() + static_cast<long>(nClassEnd) + 4); // no version word
        CArchive in(a);
        std::unique_ptr<CLinkInfo> p(
            static_cast<CLinkInfo*>(in.ReadObject(RUNTIME_CLASS(CLinkInfo))));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_strName, pszName);
        EXPECT_EQ(p->m_nKind, 0);
        EXPECT_EQ(IsShadowEntry(p.get()), std::string(pszName) == "ShadowLink");
        // Nothing left over shows that the reader consumed exactly the shortened record, without
        // looking for a version or kind word.
        EXPECT_EQ(in.GetBytesLeft(), 0u);
    }
}

TEST(NamedConnections, JobRequestsReachJobManagersOnly)
{
    CQoremuDoc doc;
    auto* pRequester = new CTestElement("REQ", 1);
    auto* pOther = new CTestElement("OTHER", 2);
    auto* pFirst = new CTestJobManager("JM1");
    auto* pSecond = new CTestJobManager("JM2");
    auto* pLoad = new CTestElement("LOAD", 3);
    for (CGLElement* p : {static_cast<CGLElement*>(pRequester), static_cast<CGLElement*>(pOther),
                          static_cast<CGLElement*>(pFirst), static_cast<CGLElement*>(pSecond),
                          static_cast<CGLElement*>(pLoad)})
        doc.AddElement(p, true);
    // OTHER comes first and is no manager, so a request that simply took the first target would be
    // lost.
    for (CGLElement* p : {static_cast<CGLElement*>(pOther), static_cast<CGLElement*>(pFirst),
                          static_cast<CGLElement*>(pSecond)})
        AddNamedConnectionPair("JobRequestConnect1", pRequester, p);

    // With false as the last argument the request stops at the first manager, JM1; with true, as
    // in the next call, it goes to both.
    SendJobRequest("JobRequestConnect1", pRequester, pLoad, 0, "MOVE", false);
    ASSERT_EQ(pFirst->m_Jobs.size(), 1u);
    EXPECT_TRUE(pSecond->m_Jobs.empty());
    EXPECT_EQ(pFirst->m_Jobs[0]->m_strRequesterName, "REQ");
    EXPECT_EQ(pFirst->m_Jobs[0]->m_strLoadName, "LOAD");
    EXPECT_EQ(pFirst->m_Jobs[0]->m_strJobRequestGroup, "MOVE");

    SendJobRequest("JobRequestConnect1", pRequester, nullptr, 0, "ALL", true);
    // JM1 now holds the MOVE job and the ALL job, JM2 only ALL; the null load gives an empty load
    // name.
    EXPECT_EQ(pFirst->m_Jobs.size(), 2u);
    EXPECT_EQ(pSecond->m_Jobs.size(), 1u);
    EXPECT_EQ(pSecond->m_Jobs[0]->m_strLoadName, "");
    EXPECT_EQ(FindJobManager(pRequester, "JobRequestConnect1"), pFirst);
}

// The request carries the load's batch and the caller's number; with no manager among the
// targets nothing is sent and nothing is made.
TEST(NamedConnections, JobRequestCarriesTheBatchOfItsLoad)
{
    CTestElement requester("REQ"), plain("PLAIN");
    CTestJobManager manager("JM");
    CBASEWork load;
    load.m_strName = "LOAD";
    load.SetBatchID("BATCH7");
    AddNamedConnectionPair("JobRequestConnect2", &requester, &plain);
    // The name has a target but no manager yet, and the call must return without making a job.
    SendJobRequest("JobRequestConnect2", &requester, &load, 0, "T", true);
    AddNamedConnectionPair("JobRequestConnect2", &requester, &manager);
    // The manager is connected by now, but under JobRequestConnect2, so the number at the end of
    // the name has to count in the comparison.
    SendJobRequest("JobRequestConnect1", &requester, &load, 0, "T", true); // other name
    EXPECT_TRUE(manager.m_Jobs.empty());
    SendJobRequest("JobRequestConnect2", &requester, &load, 3, "T", true);
    ASSERT_EQ(manager.m_Jobs.size(), 1u);
    EXPECT_EQ(manager.m_Jobs[0]->m_strBatchID, "BATCH7");
    EXPECT_EQ(manager.m_Jobs[0]->m_nPriority, 3);
    EXPECT_EQ(manager.m_Jobs[0]->m_strLoadName, "LOAD");
}

TEST(NamedConnections, IncomingWalksAndCopies)
{
    CTestElement measured("M"), other("O"), c1("C1"), c2("C2");
    // Dimensions showing a length: those measuring M follow its new length, one linked to it
    // by another name keeps its own.
    CGL3DDimension line1, line2, unrelated;
    for (CGL3DDimension* p : {&line1, &line2, &unrelated})
    {
        p->SetValueKind(1);
        p->SetLength(1.0f);
    }
    measured.SetLength(1.0f);
    other.SetLength(1.0f);
    AddNamedConnectionPair("DimensionConnect", &line1, &measured);
    AddNamedConnectionPair("HelpConnect", &unrelated, &measured);
    AddNamedConnectionPair("DimensionConnect", &line2, &measured);
    // line1 measures O too, whose length stays 1; it must take 4.5 from the element handed to
    // UpdateDimensionLines, not from its other target.
    AddNamedConnectionPair("DimensionConnect", &line1, &other);
    measured.SetLength(4.5f);
    UpdateDimensionLines(&measured);
    EXPECT_FLOAT_EQ(line1.GetLength(), 4.5f);
    EXPECT_FLOAT_EQ(line2.GetLength(), 4.5f);
    EXPECT_FLOAT_EQ(unrelated.GetLength(), 1.0f);

    CConnectionPos pos;
    EXPECT_FALSE(HasIncomingConnectionFromClass(&measured, &testclasses::kBox, "HelpConnect", pos));
    static const CRuntimeClass kLine = {"CGL3DDimension", 1, nullptr, RUNTIME_CLASS(CGLElement)};
    CTestElement classed("CLASSED", 0, &kLine);
    AddNamedConnectionPair("DimensionConnect", &classed, &measured);
    EXPECT_TRUE(HasIncomingConnectionFromClass(&measured, &kLine, "DimensionConnect", pos));
    // CLASSED has the class but is linked by the other name; class and name must match on the same
    // record.
    EXPECT_FALSE(HasIncomingConnectionFromClass(&measured, &kLine, "HelpConnect", pos));

    // Two targets of one name in the order they were connected.
    CTestElement controller("CTRL");
    AddNamedConnectionPair("ControlConnect1", &controller, &c2);
    AddNamedConnectionPair("ControlConnect1", &controller, &c1);
    CElementList targets;
    CollectConnectionTargets(&controller, "ControlConnect1", targets);
    EXPECT_EQ(targets, (CElementList{&c2, &c1}));
    EXPECT_EQ(FindFirstConnection(&controller, "ControlConnect", pos), nullptr);

    // A copy has the names and elements in order but not the kind word; the destination's
    // records are let go, not deleted (an undo state still owns them).
    CLinkInfoList source = {new CLinkInfo("ShadowLink", &c1, 1), new CLinkInfo("X", &c2, 1)};
    auto* pHeldElsewhere = new CLinkInfo("OLD", &c1);
    CLinkInfoList destination = {pHeldElsewhere};
    // destination gets new records, so the loop at the end can delete both lists; shared pointers
    // would be freed twice there. The old record drops out of the list but stays alive, which is
    // why the test deletes it separately.
    CopyConnectionList(source, destination);
    ASSERT_EQ(destination.size(), 2u);
    EXPECT_EQ(destination[0]->m_strName, "ShadowLink");
    EXPECT_EQ(destination[0]->m_pElement, &c1);
    EXPECT_EQ(destination[1]->m_strName, "X");
    // The kind falls from 1 to 0 in the copy, so X stops being a shadow entry, while the first
    // record stays one through its name.
    EXPECT_EQ(destination[1]->m_nKind, 0);
    EXPECT_FALSE(IsShadowEntry(destination[1]));
    EXPECT_EQ(pHeldElsewhere->m_strName, "OLD");
    delete pHeldElsewhere;
    for (CLinkInfoList* pList : {&source, &destination})
        for (CLinkInfo* p : *pList)
            delete p;
}

TEST(NamedConnections, PowerGoesToAPoweredControllerElseIsStored)
{
    CTestElement device("DEV");
    CTestPowerController controller;
    // The controller is the source, so the device has to find it among its incoming records; the 3
    // that ends the name becomes the connection number.
    AddNamedConnectionPair("ControlConnect3", &controller, &device); // channel 3 holds it
    device.SetPower(0);
    EXPECT_EQ(controller.m_pAsked, &device);
    EXPECT_EQ(controller.m_nConnection, 3);
    // The device keeps its power of 1: a controller that is asked has to make the change itself,
    // and this one only records.
    EXPECT_EQ(device.GetPower(), 1); // the controller decides

    controller.SetPowerValue(0); // an unpowered controller decides nothing
    device.SetPower(0);
    EXPECT_EQ(device.GetPower(), 0);
}

TEST(NamedConnections, MapTargetDeviceVariable)
{
    // 8 is still mapped and 9 lies just past the range. Without the leading @@ a name is not
    // recognised, and the job request name maps without a digit.
    struct
    {
        const char* pszVariable;
        bool bResult;
        const char* pszConnection;
    } const aCases[] = {
        {"@@TargetDeviceName1", true, "TargetDeviceConnect1"},
        {"@@TargetDeviceName8", true, "TargetDeviceConnect8"},
        {"@@TargetDeviceName9", false, "unchanged"},
        {"@@JobRequestDeviceName", true, "JobRequestConnect"},
        {"TargetDeviceName1", false, "unchanged"},
    };
    for (const auto& c : aCases)
    {
        // Preset so that a refused name can be seen to leave the output as it was.
        std::string s = "unchanged";
        EXPECT_EQ(MapTargetDeviceVariable(c.pszVariable, s), c.bResult) << c.pszVariable;
        EXPECT_EQ(s, c.pszConnection);
    }
}

namespace
{
// This descriptor lets a plain CTestElement pass as a router, since the search goes by runtime
// class and not by C++ type.
const CRuntimeClass kRouter = {"CGLJobRequestRouter", 1, nullptr, RUNTIME_CLASS(CGLElement)};

class CGroupJobManager : public CTestElement
{
public:
    CGroupJobManager(const std::string& strName, const std::string& strGroup)
        : CTestElement(strName, 0, &testclasses::kJobManager), m_strGroup(strGroup)
    {
    }
    const std::string& GetJobRequestGroup() override { return m_strGroup; }
    std::string m_strGroup;
};
} // namespace

TEST(CGLElement, FindJobManagerForGroupTakesTheFirstManagerOfTheGroupOrARouter)
{
    // In the pattern cases ^ ties LINE to the start of the asked group: LINE_7 matches, A_LINE has
    // it in the wrong place. The roles cannot be swapped, as the pattern is the manager's group.
    struct
    {
        const char* pszManagerGroup;
        const char* pszAsked;
        bool bFound;
    } const aCases[] = {
        {"", "G1", true}, // a manager without a group serves every group
        {"G1", "", true}, // a request without a group goes to any manager
        {"G1", "G1", true},         {"G1", "G2", false},
        {"^LINE", "LINE_7", true}, // the manager's group is a pattern searched in the asked one
        {"^LINE", "A_LINE", false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszManagerGroup) + " / " + c.pszAsked);
        CTestElement h("H"), other("OTHER");
        CGroupJobManager manager("JM", c.pszManagerGroup);
        AddNamedConnectionPair("JOB", &h, &other); // not a manager: skipped
        AddNamedConnectionPair("JOB", &h, &manager);
        AddNamedConnectionPair("ELSE", &h, &manager);
        EXPECT_EQ(h.FindJobManagerForGroup("JOB", c.pszAsked), c.bFound ? &manager : nullptr);
    }
    // A router is answered at once, whatever the group; without managers there is none.
    CTestElement h("H"), router("R", 0, &kRouter), plain("P");
    // The answers follow the list as it grows: no record, then a record without a manager, then a
    // router behind the plain element, which is skipped.
    EXPECT_EQ(h.FindJobManagerForGroup("JOB", "G"), nullptr);
    AddNamedConnectionPair("JOB", &h, &plain);
    EXPECT_EQ(h.FindJobManagerForGroup("JOB", "G"), nullptr);
    AddNamedConnectionPair("JOB", &h, &router);
    EXPECT_EQ(h.FindJobManagerForGroup("JOB", "G"), &router);
}

/*
 * Checks the texts of the labels that name an element's connections, and the windows that carry
 * them. The texts come straight from the static builder and are compared with expected strings.
 * The window tests link elements by named connections, then call ShowFor with two callables: one
 * gives the point for an element, the other makes a label window. The windows are test doubles
 * that write into a list owned by the test, from which the number, order and text of the labels
 * are read.
 */
#include "../support/TestElements.h"
#include "elements/ConnectionLabels.h"
#include "elements/NameLabel.h"
#include "elements/NamedConnections.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// An element given one of these descriptors passes for that class, so the one test element type
// can play holders whose class changes the label text.
const CRuntimeClass kBatchOperator = {"CGLBatchOperator", 1, nullptr, RUNTIME_CLASS(CGLElement)};
const CRuntimeClass kQuvController = {"CGLQUVSorterController", 1, nullptr,
                                      RUNTIME_CLASS(CGLElement)};
const CRuntimeClass kQuvTerminal = {"CGLQUVTerminal", 1, nullptr, RUNTIME_CLASS(CGLElement)};

// What the labels asked of their windows.
struct SShown
{
    int x, y;
    std::string strText;
};

class CLabelWindow : public CNameLabel
{
public:
    explicit CLabelWindow(std::vector<SShown>& shown) : m_Shown(shown) {}
    bool Show(int x, int y, const std::string& strText) override
    {
        m_Shown.push_back({x, y, strText});
        // The result matters to the caller: a label whose Show returns false does not count
        // towards IsShown.
        return !strText.empty();
    }
    bool Hide() override { return true; }
    bool IsActive() const override { return false; }
    void SetDisplay(bool, float) override {}

private:
    // Held by reference, so the list must outlive the window. The tests declare the list before
    // the labels object, which is therefore destroyed first.
    std::vector<SShown>& m_Shown;
};

std::string Label(CGLElement& e, const std::string& strName, bool bOut, CGLElement& p)
{
    return CConnectionLabels::BuildConnectionLabel(&e, strName, bOut, &p);
}
} // namespace

TEST(ConnectionLabels, TextsByConnectionKindSideAndPartnerClass)
{
    CTestElement e("E"), p("P"), batch("B", 0, &kBatchOperator), quv("Q", 0, &kQuvController);
    CTestElement terminal("T", 0, &kQuvTerminal);
    // bOut tells whether pE holds the connection or receives it, and received ones carry the extra
    // word 连接源. The class that alters a text is the holder's: pE's when bOut is true, pP's when it
    // is false. So ControlConnect2 held by quv names a role instead of the number 2, and
    // ControlConnect5 received from quv does likewise. A name of no labelled kind, such as
    // WorkerLink, gives an empty text.
    struct
    {
        CGLElement* pE;
        const char* pszName;
        bool bOut;
        CGLElement* pP;
        const char* pszExpected;
    } const aCases[] = {
        {&e, "TargetDeviceConnect3", true, &p, "目标3:P"},
        {&e, "TargetDeviceConnect3", false, &p, "目标3连接源:P"},
        {&batch, "TargetDeviceConnect1", true, &p, "批量操作(自动仓库模拟器):P"},
        {&e, "ReserveTargetConnect1", false, &p, "预约对象连接源:P"},
        {&e, "JobRequestConnect2", true, &p, "作业要求2:P"},
        {&e, "ControlConnect4", true, &p, "控制4:P"},
        {&batch, "ControlConnect1", true, &p, "批量操作(タスクマスター):P"},
        {&batch, "ControlConnect2", true, &p, "批量操作(生成器):P"},
        {&e, "ControlConnect5", false, &quv, "QUV控制(开捆タスクマスター)连接源:Q"},
        {&quv, "ControlConnect2", true, &p, "QUV控制(滑梯口):P"},
        {&e, "ControlConnect1", false, &terminal, "连接源:T"},
        {&e, "ControlConnect2", false, &terminal, "(捆包场所)连接源:T"},
        {&e, "TakeJobConnect", false, &p, "取得作业连接源:P"},
        {&e, "HelpConnect", true, &p, "连接支援者:P"},
        {&e, "WorkerLink", true, &p, ""},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(CConnectionLabels::BuildConnectionLabel(c.pE, c.pszName, c.bOut, c.pP),
                  c.pszExpected)
            << c.pszName;

    // Captions take the place of the generated texts.
    CTestElement partner("C");
    // This caption is keyed without the connection's number and read from the partner. It is put
    // in brackets, whereas a target-device caption is keyed with the number and replaces the whole
    // text before the colon.
    partner.SetAttribute("JobRequestConnect", "出库");
    EXPECT_EQ(Label(e, "JobRequestConnect1", true, partner), "作业要求连接对象(出库):C");
    e.SetAttribute("TargetDeviceConnect2", "入口");
    EXPECT_EQ(Label(e, "TargetDeviceConnect2", true, p), "入口:P");
    // Without a caption of the holder the partner's is taken, on both sides.
    partner.SetAttribute("TargetDeviceConnect4", "出口");
    EXPECT_EQ(Label(e, "TargetDeviceConnect4", true, partner), "出口:C");
    EXPECT_EQ(Label(e, "TargetDeviceConnect4", false, partner), "出口连接源:C");
    // Both ends now have a caption for this name, as e still has the one set above; the holder's
    // wins.
    partner.SetAttribute("TargetDeviceConnect2", "别的");
    EXPECT_EQ(Label(e, "TargetDeviceConnect2", true, partner), "入口:C");
}

TEST(ConnectionLabels, OneWindowPerNamedPartnerAtItsProjectedPoint)
{
    CTestElement holder("H"), c("C"), d("D");
    std::vector<SShown> shown;
    CConnectionLabels labels;
    // The x is the first letter of the element's name, which shows whose point was asked for: 'C'
    // means the partner, not the holder 'H'.
    const auto Project = [](CGLElement* p, int& x, int& y)
    {
        x = static_cast<int>(p->GetName()[0]);
        y = 7;
        return true;
    };
    const auto Create = [&shown] { return std::make_unique<CLabelWindow>(shown); };

    labels.ShowFor(&holder, Project, Create);
    EXPECT_FALSE(labels.IsShown()) << "no named connections, no labels";
    EXPECT_TRUE(shown.empty());

    AddNamedConnectionPair("TargetDeviceConnect3", &holder, &c);
    // This kind has no text, so three connections lead to only two recorded labels.
    AddNamedConnectionPair("WorkerLink", &holder, &d);
    AddNamedConnectionPair("HelpConnect", &d, &holder);
    labels.ShowFor(&holder, Project, Create);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].strText, "目标3:C");
    EXPECT_EQ(shown[0].x, 'C');
    EXPECT_EQ(shown[1].strText, "连接支援者连接源:D");
    EXPECT_TRUE(labels.IsShown());

    // Hiding does not empty the list, so it is cleared here to count the labels of c alone. Seen
    // from c, the same connection reads as received.
    shown.clear();
    labels.HideAll();
    EXPECT_FALSE(labels.IsShown());
    labels.ShowFor(&c, Project, Create);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].strText, "目标3连接源:H");
}

// The labels come in the order of the connection kinds: the held target, job-request and control
// connections, then the same received, then the reservation received before held, then the
// take-job and help connections held before received; within one name, partner by partner.
TEST(ConnectionLabels, LabelsFollowTheOrderOfTheConnectionKinds)
{
    CTestElement holder("H"), a("A"), b("B");
    // Made in another order than the labels come in.
    AddNamedConnectionPair("HelpConnect", &b, &holder);
    AddNamedConnectionPair("HelpConnect", &holder, &a);
    AddNamedConnectionPair("TakeJobConnect", &b, &holder);
    AddNamedConnectionPair("TakeJobConnect", &holder, &a);
    AddNamedConnectionPair("ReserveTargetConnect1", &holder, &a);
    AddNamedConnectionPair("ReserveTargetConnect1", &b, &holder);
    AddNamedConnectionPair("ControlConnect1", &b, &holder);
    AddNamedConnectionPair("JobRequestConnect2", &b, &holder);
    AddNamedConnectionPair("TargetDeviceConnect1", &b, &holder);
    AddNamedConnectionPair("ControlConnect3", &holder, &a);
    AddNamedConnectionPair("JobRequestConnect1", &holder, &a);
    // B is linked before A under the same name, so the expected order B, A shows that partners
    // keep the order of linking and are not sorted by name.
    AddNamedConnectionPair("TargetDeviceConnect2", &holder, &b);
    AddNamedConnectionPair("TargetDeviceConnect2", &holder, &a);
    const char* const apszExpected[] = {
        "目标2:B",           "目标2:A",       "作业要求1:A",        "控制3:A",    "目标1连接源:B",
        "作业要求2连接源:B", "控制1连接源:B", "预约对象连接源:B",   "预约对象:A", "取得作业:A",
        "取得作业连接源:B",  "连接支援者:A",  "连接支援者连接源:B",
    };
    std::vector<SShown> shown;
    CConnectionLabels labels;
    labels.ShowFor(
        &holder,
        [](CGLElement*, int& x, int& y)
        {
            x = y = 0;
            return true;
        },
        [&shown] { return std::make_unique<CLabelWindow>(shown); });
    // Stops the test on a wrong count, as the loop below would read past the expected texts if
    // more labels had been shown.
    ASSERT_EQ(shown.size(), std::size(apszExpected));
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].strText, apszExpected[i]) << i;
}

namespace
{
// A label window the shell could not make: it shows nothing.
class CRefusedConnectionLabel : public CNameLabel
{
public:
    bool Show(int, int, const std::string&) override { return false; }
    bool Hide() override { return true; }
    bool IsActive() const override { return false; }
    void SetDisplay(bool, float) override {}
};
} // namespace

// A label whose window cannot be made does not count as shown, and the labels after it are still
// made.
TEST(ConnectionLabels, AWindowThatCannotBeMadeLeavesTheOthers)
{
    CTestElement holder("H"), a("A"), b("B");
    AddNamedConnectionPair("TargetDeviceConnect1", &holder, &a);
    AddNamedConnectionPair("TargetDeviceConnect2", &holder, &b);
    const auto Project = [](CGLElement*, int& x, int& y)
    {
        x = y = 0;
        return true;
    };
    for (const int nRefused : {1, 2})
    {
        SCOPED_TRACE(nRefused);
        std::vector<SShown> shown;
        int nMade = 0;
        CConnectionLabels labels;
        // The return type is spelled out because the two branches return pointers to different
        // classes, from which none could be deduced.
        labels.ShowFor(&holder, Project,
                       [&]() -> std::unique_ptr<CNameLabel>
                       {
                           // Counts every window asked for and refuses the first nRefused. With 1,
                           // the first call compares 0 < 1 and refuses, the second 1 < 1 and gives
                           // a recording window.
                           if (nMade++ < nRefused)
                               return std::make_unique<CRefusedConnectionLabel>();
                           return std::make_unique<CLabelWindow>(shown);
                       });
        EXPECT_EQ(nMade, 2);
        // One refusal leaves the second label shown; two leave none, though both windows were
        // still asked for.
        EXPECT_EQ(labels.IsShown(), nRefused < 2);
        if (nRefused == 1)
        {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].strText, "目标2:B");
        }
    }
}

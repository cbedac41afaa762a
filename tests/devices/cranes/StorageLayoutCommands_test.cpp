/*
 * Sends numeric command ids to a document and checks what reaches the crane's job queue, its
 * cells, a worker's home pose or the recorded popup menus. The commands act on the current
 * selection, so the fixture starts with a pallet stored in a crane and selected. Fixed ids go
 * through OnCreationCommand; the ids from 40000 go through OnCmdMsg, where the layer option
 * decides their meaning. No test steps the simulation, so queued jobs stay in the queue and can be
 * counted across a whole test.
 */
#include "control/GLIOSection2.h"
#include "devices/cranes/GLCrane.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "kernel/Message.h"
#include "platform/Messages.h"
#include "workers/GLInstructionListMan.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A document with a crane holding one pallet at bank 2, bay 5, level 3, the pallet selected.
class StorageLayoutCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pCrane = new CGLCrane;
        int nId = 0;
        m_pCrane->m_strName = m_doc.NewElementName("CRANE_", &nId);
        m_pCrane->m_nId = nId;
        m_pCrane->SetDocument(&m_doc);
        m_doc.AddElement(m_pCrane, true);
        m_pPallet = m_doc.CreatePallet();
        ASSERT_TRUE(m_pCrane->AddRackPallet(m_pPallet, 2, 5, 3));
        m_doc.SelectElement(m_pPallet);
    }
    // The job the last command queued: one more than before, last among equal priorities.
    const CMessage* NewJob()
    {
        // Call this exactly once after each command that should queue a job: it raises the
        // expected count itself. A skipped or doubled call makes the next size check fail. On a
        // mismatch it returns null, so callers assert the pointer before reading parameters.
        const auto& queue = m_pCrane->GetJobQueue();
        EXPECT_EQ(queue.size(), ++m_nJobs);
        return queue.size() == m_nJobs ? queue.back() : nullptr;
    }
    // Jobs expected in the queue so far. Tests also compare it with the queue size directly to
    // show that a command sent nothing.
    std::size_t m_nJobs = 0;
    // Adds a crane station of the direction (1 output, 0 input) named as given.
    void AddStation(int nDirection, const std::string& strName)
    {
        // The order of calls matters to the tests: outputs are later numbered in the order they
        // were attached to the crane. A failed assertion here leaves only this helper, not the
        // calling test.
        auto* p = new CGLIOSection2;
        p->m_strName = strName;
        p->SetDocument(&m_doc);
        p->SetMode(nDirection);
        p->SetDirection(nDirection);
        ASSERT_EQ(m_pCrane->AttachIOSection(p), 1);
        m_doc.AddNewElement(p);
    }
    CQoremuDoc m_doc;
    CGLCrane* m_pCrane = nullptr;
    CGLElement* m_pPallet = nullptr;
};
} // namespace

TEST_F(StorageLayoutCommandsTest, RetrievalsQueueOneJobWithTheCommandsOwnParameters)
{
    struct
    {
        unsigned nCommand;
        int nType;
        int nExit; // 0: no exit number
        // Total parameters in the job. Bank, bay, level, type and priority make 5; an exit number
        // or a pallet name makes 6. Command 32834 has the exit number and two destination strings
        // on top, 5 + 1 + 2 = 8.
        int nParams;
    } const aCases[] = {
        {33164, 4, 3, 6}, {33163, 4, 1, 6}, {33166, 4, 7, 6}, {33167, 4, 2, 6},
        {33170, 4, 8, 6}, {32834, 4, 3, 8}, {32844, 1, 0, 6},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nCommand);
        ASSERT_TRUE(m_doc.OnCreationCommand(c.nCommand));
        const CMessage* p = NewJob();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetIntParam("m_nCraneBankDestination"), 2);
        EXPECT_EQ(p->GetIntParam("m_nCraneBayDestination"), 5);
        EXPECT_EQ(p->GetIntParam("m_nCraneLevelDestination"), 3);
        EXPECT_EQ(p->GetIntParam("m_nMessageType"), c.nType);
        // Checks presence as well as value, so a job without an exit must lack the parameter
        // altogether rather than carry a 0.
        EXPECT_EQ(p->FindParam("m_nCraneExitNO") != nullptr, c.nExit != 0);
        if (c.nExit != 0)
        {
            EXPECT_EQ(p->GetIntParam("m_nCraneExitNO"), c.nExit);
        }
        EXPECT_EQ(p->GetIntParam("m_nPriority"), 0);
        EXPECT_EQ(p->GetParamCount(), c.nParams);
        if (c.nCommand == 32844)
        {
            EXPECT_EQ(p->GetStringParam("m_strPalletName"), m_pPallet->m_strName);
        }
        if (c.nCommand == 32834)
        {
            EXPECT_EQ(p->GetStringParam("m_strPalletDestination"), "00");
            EXPECT_EQ(p->GetStringParam("m_strPalletReturnDestination"), "1");
        }
    }
    // Nothing selected, or a pallet standing on its own: nothing is sent, nothing breaks.
    m_doc.ClearSelection();
    // The command still reports itself handled; only the unchanged queue size at the end shows
    // that no job was made.
    EXPECT_TRUE(m_doc.OnCreationCommand(33164));
    CGLElement* pLoose = m_doc.CreatePallet();
    m_doc.SelectElement(pLoose);
    EXPECT_TRUE(m_doc.OnCreationCommand(32844));
    EXPECT_EQ(m_pCrane->GetJobQueue().size(), m_nJobs);
}

// The id's offset from 40000 counts the crane's output stations from 0 and skips inputs. With
// OUT_A, IN_A, OUT_B and OUT_C attached, 40002 is offset 2 and names OUT_C, although that station
// was attached fourth.
TEST_F(StorageLayoutCommandsTest, DynamicIdsRetrieveToTheHoldersNthOutputInModeOne)
{
    AddStation(1, "OUT_A");
    AddStation(0, "IN_A");
    AddStation(1, "OUT_B");
    AddStation(1, "OUT_C");
    bool bEnabled = false;
    for (int nMode : {0, 1})
    {
        m_doc.SetLayerOption(nMode);
        // Cleared on each pass, so a true left by the first mode cannot satisfy the check for the
        // second.
        bEnabled = false;
        EXPECT_TRUE(m_doc.OnCmdMsg(40000, -1, &bEnabled, nullptr));
        EXPECT_TRUE(bEnabled);
    }
    EXPECT_FALSE(m_doc.OnCmdMsg(41000, 0, nullptr, nullptr)); // outside the block
    int nInfo = 0;
    // A call that passes a handler information pointer is declined and must queue nothing. The
    // NewJob call below would otherwise find one job too many.
    EXPECT_FALSE(m_doc.OnCmdMsg(40002, 0, nullptr, &nInfo)); // with handler information

    m_doc.SetLayerOption(1);
    EXPECT_TRUE(m_doc.OnCmdMsg(40002, 0, nullptr, nullptr));
    const CMessage* p = NewJob();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetIntParam("m_nMessageType"), 6);
    EXPECT_EQ(p->GetStringParam("m_strIOSecitionName"), "OUT_C");
    EXPECT_EQ(p->GetIntParam("m_nNyuSyukoMode"), 3);
    EXPECT_EQ(p->GetIntParam("m_nCraneBayDestination"), 5);

    // Past the crane's outputs the name is empty.
    EXPECT_TRUE(m_doc.OnCmdMsg(40007, 0, nullptr, nullptr));
    p = NewJob();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetStringParam("m_strIOSecitionName"), "");

    // Another mode picks a file entry and sends nothing.
    m_doc.SetLayerOption(0);
    m_doc.GetFileEntries() = {"dir\\", "a.txt", "b.txt"};
    // Offset 1 gives the entry at index 2, one past the offset. Offset 9 lies beyond the list and
    // is held to the last entry.
    EXPECT_EQ(m_doc.GetFileEntryOfDynamicId(1), "b.txt");
    EXPECT_EQ(m_doc.GetFileEntryOfDynamicId(9), "b.txt");
    EXPECT_TRUE(m_doc.OnCmdMsg(40001, 0, nullptr, nullptr));
    EXPECT_EQ(m_pCrane->GetJobQueue().size(), m_nJobs);
    m_doc.GetFileEntries().clear();
    EXPECT_EQ(m_doc.GetFileEntryOfDynamicId(0), "");
}

namespace
{
// A holder that is no crane and keeps the jobs it is sent.
class CNoCraneHolder : public CGLElement
{
public:
    ~CNoCraneHolder() override
    {
        for (CMessage* p : m_Jobs)
            delete p;
    }
    // Takes ownership of the message; the destructor deletes whatever was collected.
    void ReceiveTransportInstruction(CMessage* pMessage) override { m_Jobs.push_back(pMessage); }
    std::vector<CMessage*> m_Jobs;
};
} // namespace

// A pallet whose holder is no crane is sent the retrieval with an empty section name.
TEST(StorageLayoutCommands, ADynamicRetrievalFromAHolderThatIsNoCraneNamesNoSection)
{
    CQoremuDoc doc;
    auto* pHolder = new CNoCraneHolder;
    pHolder->SetDocument(&doc);
    doc.AddElement(pHolder, true);
    CGLElement* pPallet = doc.CreatePallet();
    pPallet->SetParentDevice(pHolder);
    doc.SelectElement(pPallet);
    doc.SetLayerOption(1);
    EXPECT_TRUE(doc.OnCmdMsg(40002, 0, nullptr, nullptr));
    ASSERT_EQ(pHolder->m_Jobs.size(), 1u);
    const CMessage* p = pHolder->m_Jobs.front();
    EXPECT_EQ(p->GetIntParam("m_nMessageType"), 6);
    // Presence is asserted on its own, so a job that lacks the parameter fails here instead of
    // being judged by its value.
    ASSERT_NE(p->FindParam("m_strIOSecitionName"), nullptr);
    EXPECT_EQ(p->GetStringParam("m_strIOSecitionName"), "");
    EXPECT_EQ(p->GetIntParam("m_nPriority"), 0);
    EXPECT_EQ(p->GetIntParam("m_nNyuSyukoMode"), 3);
    // Unlinks the pallet so that it no longer points at the holder when the document is destroyed
    // at the end of the test.
    pPallet->SetParentDevice(nullptr);
}

TEST_F(StorageLayoutCommandsTest, CraneLocationBoxesToggleAndPalletsClear)
{
    // Replaces the fixture's pallet selection, because both commands below are meant for the crane
    // itself.
    m_doc.SelectElement(m_pCrane);
    ASSERT_TRUE(m_doc.OnCreationCommand(33593));
    EXPECT_NE(m_pCrane->GetShowEditBoxes(), 0);
    ASSERT_TRUE(m_doc.OnCreationCommand(33593));
    EXPECT_EQ(m_pCrane->GetShowEditBoxes(), 0);

    EXPECT_EQ(m_pCrane->GetCell(2, 5, 3), m_pPallet);
    ASSERT_TRUE(m_doc.OnCreationCommand(33242));
    EXPECT_EQ(m_pCrane->GetCell(2, 5, 3), nullptr);
}

TEST(StorageLayoutCommands, StartPoseOfAWorkerIsItsCurrentPose)
{
    CQoremuDoc doc;
    auto* pWorker = new CGLInstructionListMan;
    pWorker->m_strName = "WORKER_1";
    pWorker->SetDocument(&doc);
    doc.AddElement(pWorker, true);
    pWorker->SetPosition(3.0f, 0.0f, 4.0f);
    pWorker->SetRotationZ(90.0f);
    doc.SelectElement(pWorker);
    ASSERT_TRUE(doc.OnCreationCommand(33152));
    float x = 0, z = 0, y = 0, rx = 0, rz = 0, ry = 0;
    int nFloor = -1;
    // The results come back in the order x, z, y, so the 4.0 given third to SetPosition is read
    // from y. The variables start at 0, so the expected values can only come from this call.
    pWorker->GetHomePosition(x, z, y, rx, rz, ry, nFloor);
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_FLOAT_EQ(y, 4.0f);
    EXPECT_FLOAT_EQ(rz, 90.0f);
}

TEST_F(StorageLayoutCommandsTest, APalletOnTheCraneListsTheOutputSectionsInItsPopup)
{
    AddStation(1, "OUT_A");
    AddStation(0, "IN_B");
    AddStation(1, "OUT_C");
    // Must exist before the first ShowContextMenu, since it records the menus shown. Its list
    // grows with each popup, hence the sizes 1, 2 and 3 and the matching indices below.
    CScopedMenuRecorder menus;
    m_pPallet->ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    CMemoryMenu& menu = *menus.GetTracked()[0].m_pMenu;
    ASSERT_GE(menu.GetItemCount(), 2) << "the popup goes in after the first item";
    EXPECT_EQ(menu.GetItemText(1), LoadResourceString(879));
    CPopupMenu* pSections = menu.GetSubMenu(1);
    ASSERT_NE(pSections, nullptr);
    ASSERT_EQ(pSections->GetItemCount(), 2);
    EXPECT_EQ(pSections->GetItemId(0), 40000u);
    EXPECT_EQ(pSections->GetItemText(0), "OUT_A");
    // Ids follow the position among outputs, not among all stations: IN_B takes no id, so OUT_C
    // gets 40001. This is the same numbering OnCmdMsg uses to find the section.
    EXPECT_EQ(pSections->GetItemId(1), 40001u);
    EXPECT_EQ(pSections->GetItemText(1), "OUT_C");

    // A section without a name is listed all the same, and those after it too.
    AddStation(1, "");
    AddStation(1, "OUT_D");
    m_pPallet->ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 2u);
    CPopupMenu* pMore = menus.GetTracked()[1].m_pMenu->GetSubMenu(1);
    ASSERT_NE(pMore, nullptr);
    ASSERT_EQ(pMore->GetItemCount(), 4);
    EXPECT_EQ(pMore->GetItemText(2), "");
    // Four outputs take the ids 40000 to 40003, so the unnamed one still uses up 40002 and the ids
    // after it stay in step with the stations.
    EXPECT_EQ(pMore->GetItemId(3), 40003u);
    EXPECT_EQ(pMore->GetItemText(3), "OUT_D");

    // Off the crane the pallet shows its other popup, without the list.
    CGLElement* pLoose = m_doc.CreatePallet();
    pLoose->ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 3u);
    const CMemoryMenu& other = *menus.GetTracked()[2].m_pMenu;
    // Searches the whole menu, so the list's caption may not appear at any position, not just at
    // index 1.
    for (int i = 0; i < other.GetItemCount(); ++i)
        EXPECT_NE(other.GetItemText(i), LoadResourceString(879));
}

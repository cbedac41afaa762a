/*
 * Runs the set-up manager through a document and on its own: a refused copy, a record round trip,
 * its context menu, a saved and reopened model, and placement by command. Elements handed to a
 * document are created with new and reached through plain pointers, and each document is closed at
 * the end of its test. Messages and menus are caught by scoped recorders, which have to exist
 * before the call they observe.
 */
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "tests/support/NameLists.h"
#include "workers/walking/GLWorkerSetupManager.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

TEST(GLWorkerSetupManager, CopyingShowsItsMessageAndChangesNothing)
{
    CQoremuDoc doc;
    auto* pManager = new CGLWorkerSetupManager;
    doc.AddElement(pManager, false);
    // Cleared after the element is added, so that the check at the end reflects the copy attempt
    // alone.
    doc.SetModifiedFlag(false);
    {
        CScopedMessageRecorder messages;
        doc.ReplaceByCopy(pManager);
        ASSERT_EQ(messages.GetCount(), 1u);
        EXPECT_EQ(messages.GetMessages()[0].m_strText,
                  "CGLWorkerSetupManager::Create() not implemented!");
    }
    EXPECT_EQ(doc.GetElementCount(), 1u);
    EXPECT_FALSE(doc.IsModified());
    doc.CloseDocument();
}

TEST(GLWorkerSetupManager, RecordKeepsTheDataFilePattern)
{
    CGLWorkerSetupManager manager;
    EXPECT_EQ(manager.GetDataFilePattern(), "*.dat");
    EXPECT_FLOAT_EQ(manager.GetLength(), 0.8f);
    manager.SetDataFilePattern("crew_*.dat");
    CArchive out;
    manager.Serialize(out);
    CGLWorkerSetupManager copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    EXPECT_EQ(copy.GetDataFilePattern(), "crew_*.dat");
    // Nothing left over means that reading consumed exactly the bytes that writing produced.
    EXPECT_EQ(in.GetBytesLeft(), 0u);
}

TEST(GLWorkerSetupManager, ContextMenuIsPopupThreeOfItsMenu)
{
    CScopedMenuRecorder menus;
    CGLWorkerSetupManager manager;
    manager.ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nMenuId, 443u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nPosition, 3);
}

// Saved as the player's own model file and opened again as the user opens one, the set-up
// manager keeps its place and the data file pattern it was given.
TEST(GLWorkerSetupManager, ASavedModelKeepsAChangedDataFilePattern)
{
    // The process id keeps test processes running at the same time from sharing one file.
    const std::string strPath =
        ::testing::TempDir() + "qoremu_setup_" + std::to_string(::getpid()) + ".emu";
    {
        // The inner block destroys the stream, which flushes and closes the file before it is
        // opened again below.
        CQoremuDoc doc;
        auto* pManager = new CGLWorkerSetupManager;
        pManager->m_strName = "WORKER_SETUP_MANAGER_00001";
        // The third argument is the floor's Y: the 3.0 given here is read back from m_fPositionY.
        pManager->SetPosition(2.0f, 0.0f, 3.0f);
        pManager->SetDataFilePattern("crew_*.dat");
        doc.AddElement(pManager, false);
        CArchive out;
        out.SetFilePath(qpath::GetProgramFolder() + "/qoremu.emu");
        doc.WriteModel(out);
        std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.GetBuffer().data()),
                   static_cast<std::streamsize>(out.GetBuffer().size()));
        ASSERT_TRUE(file.good());
        doc.CloseDocument();
    }
    CQoremuDoc again;
    again.SetBatchRun(1);
    ASSERT_TRUE(again.OnOpenDocument(strPath));
    auto* pManager =
        dynamic_cast<CGLWorkerSetupManager*>(again.FindElementByName("WORKER_SETUP_MANAGER_00001"));
    // The cast gives null both for a missing name and for an element of another type, so this
    // covers either case.
    ASSERT_NE(pManager, nullptr);
    EXPECT_EQ(pManager->GetDataFilePattern(), "crew_*.dat");
    EXPECT_FLOAT_EQ(pManager->GetLocalX(), 2.0f);
    EXPECT_FLOAT_EQ(pManager->m_fPositionY, 3.0f);
    again.CloseDocument();
    std::remove(strPath.c_str());
}

// Placed by the document's element tool, a set-up manager is named by its prefix and takes its
// own sizes and colour; its properties are the element's set without the third colour.
TEST(GLWorkerSetupManager, ThePlacedManagerTakesItsDefaultsAndTheElementsPropertiesLessColourThree)
{
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33207));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pManager = dynamic_cast<CGLWorkerSetupManager*>(doc.GetElements().front());
    ASSERT_NE(pManager, nullptr);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // name has the prefix, whatever follows it.
    EXPECT_EQ(pManager->m_strName.rfind("WORKER_SETUP_MANAGER_", 0), 0u) << pManager->m_strName;
    EXPECT_FLOAT_EQ(pManager->GetLength(), 0.8f);
    EXPECT_FLOAT_EQ(pManager->GetWidth(), 1.0f);
    EXPECT_FLOAT_EQ(pManager->GetHeight(), 0.6f);
    EXPECT_FLOAT_EQ(pManager->m_fColor1R, 0.3f);
    EXPECT_FLOAT_EQ(pManager->m_fColor1G, 0.3f);
    EXPECT_FLOAT_EQ(pManager->m_fColor1B, 0.8f);
    EXPECT_EQ(pManager->GetDataFilePattern(), "*.dat");

    // The expected names come from a plain element at run time, so a property added to every
    // element needs no change here. Joining them as lines makes their order count too.
    CGLElement plain;
    std::vector<std::string> expected;
    for (const std::string& s : PropertyNames(plain))
        if (s.rfind("Color3", 0) != 0)
            expected.push_back(s);
    // Without a Color3 name the filter would drop nothing, and the comparison would no longer show
    // that the manager leaves one out.
    ASSERT_LT(expected.size(), PropertyNames(plain).size()) << "the element has a third colour";
    EXPECT_EQ(JoinLines(PropertyNames(*pManager)), JoinLines(expected));
    doc.CloseDocument();
}

#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "workers/walking/GLWorkerSetupManager.h"

#include <gtest/gtest.h>

TEST(GLWorkerSetupManager, CopyingShowsItsMessageAndChangesNothing)
{
    CQoremuDoc doc;
    auto* pManager = new CGLWorkerSetupManager;
    doc.AddElement(pManager, false);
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

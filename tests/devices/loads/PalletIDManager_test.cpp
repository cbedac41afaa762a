#include "devices/loads/PalletIDManager.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "kernel/MessageParam.h"
#include "platform/Messages.h"
#include "tests/devices/loads/LoadsTestUtil.h"

#include <gtest/gtest.h>
#include <memory>

TEST(CGLPalletIDManager, IssuesSixDigitIdsAndWraps)
{
    struct
    {
        const char* pszLast;
        int bPrefix;
        const char* pszNext;
    } const aCases[] = {
        {"0", 0, "000001"},       {"000001", 0, "000002"},  {"0", 1, "ID000001"},
        {"999999", 0, "000001"},  {"1500000", 0, "500002"}, {"junk", 0, "000001"},
        {"2500000", 0, "500002"}, // one wrap, then the last six digits
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszLast);
        CGLPalletIDManager manager;
        manager.SetLastPalletID(c.pszLast);
        manager.SetUsePrefix(c.bPrefix);
        std::string strId;
        manager.NextPalletID(strId);
        EXPECT_EQ(strId, c.pszNext);
    }
}

TEST(CGLPalletIDManager, PropertyRaiseResetAndConnections)
{
    CQoremuDoc doc;
    auto* pSource = AddTo<CRoomElement>(doc, "SOURCE_");
    auto* pManager = AddTo<CGLPalletIDManager>(doc, "ID_MANAGER_");
    std::string strId = "keep";
    EXPECT_FALSE(GetNextPalletID(pSource, strId));
    EXPECT_EQ(strId, "keep");
    AddNamedConnectionPair("IDManagerConnect", pSource, pManager);
    EXPECT_EQ(FindPalletIDManager(pSource), pManager);

    CMessageParam param;
    param.SetString("000100");
    ASSERT_TRUE(SetClassPropertyValue(pManager, "MaxPalletIDNumber", param));
    EXPECT_TRUE(RaisePalletID(pSource, "000120"));
    EXPECT_EQ(pManager->GetLastPalletID(), "000120");
    EXPECT_TRUE(RaisePalletID(pSource, "000090"));
    EXPECT_EQ(pManager->GetLastPalletID(), "000120");

    pManager->ResetForRun();
    ASSERT_TRUE(GetNextPalletID(pSource, strId));
    EXPECT_EQ(strId, "000001");
}

TEST(CGLPalletIDManager, NoDuplicatesAndArchive)
{
    CMessageRecorder recorder;
    IMessageHost* pOld = SetMessageHost(&recorder);
    CGLPalletIDManager manager;
    EXPECT_EQ(manager.Create(), nullptr);
    EXPECT_TRUE(recorder.Contains("CGLPalletIDManager::Create() not implemented!"));
    SetMessageHost(pOld);

    manager.SetLastPalletID("000042");
    manager.SetPrefix("PL");
    manager.SetUsePrefix(1);
    std::unique_ptr<CGLPalletIDManager> pCopy(RoundTrip<CGLPalletIDManager>(&manager));
    EXPECT_EQ(pCopy->GetLastPalletID(), "000042");
    EXPECT_EQ(pCopy->GetPrefix(), "PL");
    EXPECT_EQ(pCopy->GetUsePrefix(), 1);
}

/*
 * Checks how CGLNewManager elements linked by ControlConnect2 agree on one work-process name, and
 * how such an element is stored, placed by command and given its defaults. The chain and record
 * tests start from SChain, which builds three unlinked managers; each test then adds the links it
 * needs, since the order and direction of the links decide what the walk finds. The record test
 * writes a manager to a CArchive, reads it back and then looks at the raw bytes. The command tests
 * go through CQoremuDoc::OnCreationCommand. The last test changes the profile file name and the
 * Ctrl key provider, which outlive a single test, so it sets them back at its end.
 */
#include "JobManagerTestKit.h"
#include "control/jobs/GLNewManager.h"
#include "control/jobs/GLTaskMaster.h"
#include "devices/RegisterAllClasses.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"
#include "platform/KeyState.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Only A is given a name; B and C keep the built-in one. A test can therefore tell by the text
// alone whether an answer came from the head of the chain or from the manager asked.
struct SChain
{
    CQoremuDoc doc;
    CGLNewManager* pA = nullptr;
    CGLNewManager* pB = nullptr;
    CGLNewManager* pC = nullptr;
    SChain()
    {
        RegisterNewManagerClasses(CRuntimeRegistry::Global());
        pA = AddNamedElement<CGLNewManager>(doc, "A");
        pB = AddNamedElement<CGLNewManager>(doc, "B");
        pC = AddNamedElement<CGLNewManager>(doc, "C");
        pA->SetWorkProcessName("receiving");
    }
};
} // namespace

TEST(CGLNewManager, AChainCarriesTheNameOfItsFirstManager)
{
    SChain chain;
    EXPECT_EQ(chain.pC->GetChainWorkProcessName(), "未定義作業プロセス") << "alone, its own";
    AddNamedConnectionPair("ControlConnect2", chain.pA, chain.pB);
    AddNamedConnectionPair("ControlConnect2", chain.pB, chain.pC);
    EXPECT_EQ(chain.pC->GetChainWorkProcessName(), "receiving");
    // The set is made at the tail on purpose: the name must travel back through B to A as well,
    // not just onward from the manager called.
    chain.pC->SetChainWorkProcessName("picking");
    for (CGLNewManager* p : {chain.pA, chain.pB, chain.pC})
        EXPECT_EQ(p->GetWorkProcessName(), "picking");
}

TEST(CGLNewManager, ALoopIsReportedAndChangesNothing)
{
    CScopedMessageRecorder recorder;
    SChain chain;
    AddNamedConnectionPair("ControlConnect2", chain.pA, chain.pB);
    // This second link closes the ring A to B to A, so walking back from A returns to A and no
    // manager qualifies as the first.
    AddNamedConnectionPair("ControlConnect2", chain.pB, chain.pA);
    chain.pA->SetChainWorkProcessName("x");
    EXPECT_EQ(chain.pA->GetWorkProcessName(), "receiving");
    // The chain name is empty in a ring, while A's own name, read without a walk, is still
    // "receiving".
    EXPECT_EQ(chain.pA->GetChainWorkProcessName(), "");
    // The set and the get together leave two messages, so the get in the line above has to come
    // before this count.
    ASSERT_EQ(recorder.GetCount(), 2u);
    EXPECT_TRUE(recorder.Contains("JobManager[B]"));
}

// A ring that the walk meets without coming back to where it started ends the walk all the
// same: behind A the links run round B and C, so A's chain has no first manager; ahead of a
// first manager a ring is walked once.
TEST(CGLNewManager, ARingBehindOrAheadOfTheManagerEndsTheWalk)
{
    {
        CScopedMessageRecorder recorder;
        SChain chain;
        AddNamedConnectionPair("ControlConnect2", chain.pB, chain.pC);
        AddNamedConnectionPair("ControlConnect2", chain.pC, chain.pB);
        // A is fed by C, and C and B feed each other. Walking back from A gives C, B, C and so on
        // without meeting A again, so a check against the starting manager alone would not end.
        AddNamedConnectionPair("ControlConnect2", chain.pC, chain.pA);
        EXPECT_EQ(chain.pA->GetChainWorkProcessName(), "");
        chain.pA->SetChainWorkProcessName("x");
        EXPECT_EQ(chain.pA->GetWorkProcessName(), "receiving");
        EXPECT_EQ(chain.pB->GetWorkProcessName(), "未定義作業プロセス");
        EXPECT_EQ(chain.pC->GetWorkProcessName(), "未定義作業プロセス");
        ASSERT_EQ(recorder.GetCount(), 2u);
        // Message 0 belongs to the get, which runs before the set. It names B, a manager inside
        // the ring, not A where the walk began.
        EXPECT_EQ(recorder.GetMessages()[0].m_strText, "JobManager[B]的连接处于循环状态。");
    }
    {
        CScopedMessageRecorder recorder;
        SChain chain;
        AddNamedConnectionPair("ControlConnect2", chain.pA, chain.pB);
        AddNamedConnectionPair("ControlConnect2", chain.pB, chain.pC);
        // B now has two incoming links, from A and from C. The walk back from C must still arrive
        // at A, and the walk onward from A meets B a second time and has to stop there.
        AddNamedConnectionPair("ControlConnect2", chain.pC, chain.pB);
        EXPECT_EQ(chain.pC->GetChainWorkProcessName(), "receiving");
        chain.pC->SetChainWorkProcessName("picking");
        for (CGLNewManager* p : {chain.pA, chain.pB, chain.pC})
            EXPECT_EQ(p->GetWorkProcessName(), "picking") << p->GetName();
        // A ring ahead of a first manager is not reported, unlike the one in the block above.
        EXPECT_EQ(recorder.GetCount(), 0u);
    }
}

TEST(CGLNewManager, DefaultsAndRecord)
{
    SChain chain;
    EXPECT_FLOAT_EQ(chain.pA->GetHeight(), 1.2f);
    EXPECT_FLOAT_EQ(chain.pA->GetColor1G(), 0.8f);
    chain.pA->SetProcessValue(4);
    chain.pA->SetThirdValue(9);
    CArchive out;
    out.WriteObject(chain.pA);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CGLNewManager> pCopy(
        dynamic_cast<CGLNewManager*>(in.ReadObject(RUNTIME_CLASS(CGLNewManager))));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetWorkProcessName(), "receiving");
    EXPECT_EQ(pCopy->GetProcessValue(), 4);
    EXPECT_EQ(pCopy->GetThirdValue(), 9);
    // Nothing left over means that reading consumes exactly what writing produced; a field added
    // to one side only would show here.
    EXPECT_EQ(in.GetBytesLeft(), 0u);

    // The version word before the work-process name is read over, whatever it holds.
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    const std::string strName = "receiving";
    const auto it = std::search(bytes.begin(), bytes.end(), strName.begin(), strName.end());
    ASSERT_NE(it, bytes.end());
    // The name is preceded by one length byte, and that by the four-byte version word. With the
    // name at offset n, the length is at n - 1 and the version starts at n - 5, lowest byte first.
    const auto nVersionAt = static_cast<std::size_t>(it - bytes.begin()) - 1 - 4;
    ASSERT_EQ(bytes[nVersionAt], 1u);
    bytes[nVersionAt] = 7;
    CArchive later(bytes);
    std::unique_ptr<CGLNewManager> pLater(
        dynamic_cast<CGLNewManager*>(later.ReadObject(RUNTIME_CLASS(CGLNewManager))));
    ASSERT_NE(pLater, nullptr);
    EXPECT_EQ(pLater->GetWorkProcessName(), "receiving");
    // The value stored last still reads as 9, so the changed version did not shift or skip the
    // fields behind it.
    EXPECT_EQ(pLater->GetThirdValue(), 9);

    // After the name come the second and third texts (empty here), then the second, first and
    // third values, in that order, as stored files hold them.
    chain.pA->SetSecondValue(5);
    CArchive fields;
    fields.WriteObject(chain.pA);
    const std::vector<std::uint8_t>& stored = fields.GetBuffer();
    const auto itName = std::search(stored.begin(), stored.end(), strName.begin(), strName.end());
    ASSERT_NE(itName, stored.end());
    const auto nAfter = static_cast<std::size_t>(itName - stored.begin()) + strName.size();
    // Fourteen bytes are two empty texts of one length byte each plus three four-byte values: 2 +
    // 12. The check also keeps the iterators below inside the buffer.
    ASSERT_GE(stored.size(), nAfter + 14);
    // The values 5, 4 and 9 all differ, so a swapped order cannot pass: 0, 0 are the texts, then
    // come second, first and third, each lowest byte first.
    EXPECT_EQ(std::vector<std::uint8_t>(stored.begin() + static_cast<std::ptrdiff_t>(nAfter),
                                        stored.begin() + static_cast<std::ptrdiff_t>(nAfter + 14)),
              (std::vector<std::uint8_t>{0, 0, 5, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0}));
}

// Placed by its command, a work-process manager is named JOB_MGR_ and carries its own defaults.
TEST(CGLNewManager, PlacedByItsCommandItCarriesItsDefaults)
{
    RegisterNewManagerClasses(CRuntimeRegistry::Global());
    SetProfileFileName("");
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33636));
    // The command alone does not finish the job here; the element is counted after this placement
    // step.
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* p = dynamic_cast<CGLNewManager*>(doc.GetElements().front());
    ASSERT_NE(p, nullptr);
    // rfind with start position 0 can match only at the front, so a result of 0 means the name
    // begins with the prefix.
    EXPECT_EQ(p->GetName().rfind("JOB_MGR_", 0), 0u) << p->GetName();
    EXPECT_EQ(p->GetWorkProcessName(), "未定義作業プロセス");
    EXPECT_EQ(std::vector<float>({p->GetLength(), p->GetWidth(), p->GetHeight(), p->GetColor1R(),
                                  p->GetColor1G(), p->GetColor1B()}),
              (std::vector<float>{0.3f, 0.3f, 1.2f, 0.2f, 0.8f, 0.2f}));
    EXPECT_EQ(std::vector<int>({p->GetProcessValue(), p->GetSecondValue(), p->GetThirdValue()}),
              (std::vector<int>{0, 0, 0}));
}

TEST(CGLNewManager, TheAddWorkerCommandPlacesATaskMasterUnderIt)
{
    RegisterNewManagerClasses(CRuntimeRegistry::Global());
    RegisterBypassPickingClasses(CRuntimeRegistry::Global());
    RegisterTaskMasterClasses(CRuntimeRegistry::Global());
    CQoremuDoc doc;
    auto* pProcess = AddNamedElement<CGLNewManager>(doc, "JOB_MGR_1");
    // Different numbers on the two axes let the offset checks below tell them apart; the third
    // argument, 20, is the one compared with m_fPositionY.
    pProcess->SetPosition(10.0f, 0.0f, 20.0f);
    doc.SelectElement(pProcess);
    const std::size_t nElements = doc.GetElementCount();
    ASSERT_TRUE(doc.OnCreationCommand(33142));
    // Unlike the command that places a manager, this one adds its element at once, with no
    // ExecutePlacement call.
    ASSERT_EQ(doc.GetElementCount(), nElements + 1);
    CGLTaskMaster* pMaster = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* q = dynamic_cast<CGLTaskMaster*>(p))
            pMaster = q;
    ASSERT_NE(pMaster, nullptr);
    EXPECT_EQ(pMaster->GetName().rfind("TM_", 0), 0u);
    EXPECT_TRUE(IsConnectedAs(pProcess, pMaster, "ControlConnect1"));
    EXPECT_GT(pMaster->GetLocalX(), 10.0f);
    // The same offset both ways; the session's offset is whatever earlier commands left, and
    // 10 + d and 20 + d round differently.
    EXPECT_NEAR(pMaster->GetLocalX() - 10.0f, pMaster->m_fPositionY - 20.0f, 1e-5f);
    EXPECT_TRUE(doc.CanUndo());
    // One undo takes the added element out again. pMaster is not used after this point.
    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(doc.GetElementCount(), nElements);
}

// A new manager takes its size and colour from the "JobManager" section, and fills a new
// profile file from its built-in values; with Ctrl held it keeps them.
TEST(CGLNewManager, TypeDefaultsComeFromTheJobManagerSection)
{
    RegisterNewManagerClasses(CRuntimeRegistry::Global());
    // The process id in the folder name keeps test processes running side by side from sharing a
    // profile file.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("qoremu_new_manager_profile_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string strFile = (dir / "types.ini").string();
    // A file left by an earlier process with the same id would supply its own values and hide the
    // filling of a new one.
    std::filesystem::remove(strFile);
    FlushProfileCache();
    SetProfileFileName(strFile);
    {
        CGLNewManager fresh;
        EXPECT_EQ(GetProfileString(strFile, "JobManager", "Length", ""), "0.300000");
        EXPECT_EQ(GetProfileString(strFile, "JobManager", "Height", ""), "1.200000");
        // Colours are stored on a 0 to 255 scale: 0.8 * 255 = 204.
        EXPECT_EQ(GetProfileString(strFile, "JobManager", "Color_1_Green", ""), "204");
    }
    WriteProfileString(strFile, "JobManager", "Length", "2.5");
    // A negative height is not accepted: the manager below keeps 1.2, and the entry in the file is
    // replaced by that value.
    WriteProfileString(strFile, "JobManager", "Height", "-1");
    WriteProfileString(strFile, "JobManager", "Color_1_Red", "255");
    {
        CGLNewManager manager;
        EXPECT_FLOAT_EQ(manager.GetLength(), 2.5f);
        EXPECT_FLOAT_EQ(manager.GetHeight(), 1.2f);
        EXPECT_FLOAT_EQ(manager.GetColor1R(), 1.0f);
        EXPECT_EQ(GetProfileString(strFile, "JobManager", "Height", ""), "1.200000");
    }
    // The file still holds 2.5 for Length and 255 for Color_1_Red, so 0.3 and 0.2 below can only
    // be the built-in values.
    const auto previous = SetCtrlKeyStateProvider([] { return true; });
    {
        CGLNewManager manager;
        EXPECT_FLOAT_EQ(manager.GetLength(), 0.3f);
        EXPECT_FLOAT_EQ(manager.GetWidth(), 0.3f);
        EXPECT_FLOAT_EQ(manager.GetHeight(), 1.2f);
        EXPECT_FLOAT_EQ(manager.GetColor1R(), 0.2f);
        EXPECT_FLOAT_EQ(manager.GetColor1G(), 0.8f);
        EXPECT_FLOAT_EQ(manager.GetColor1B(), 0.2f);
    }
    // The checks in this test are all EXPECT, so a failed one still reaches this cleanup. An
    // ASSERT would return early and leave Ctrl reported as held for later tests in the process.
    SetCtrlKeyStateProvider(previous);
    SetProfileFileName({});
    FlushProfileCache();
    std::filesystem::remove_all(dir);
}

#include "control/Denpyou.h"
#include "control/service/GLDenpyouKanriMgr.h"
#include "data/JobRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLStock.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/ManagerNotices.h"
#include "elements/NamedConnections.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/support/TestElements.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A job manager that keeps what it is sent: "requester location note" per request, the rest of
// each request as "kind priority [load][group] head|tail", and its own name in a log that the
// job managers of one model may share (the order in which they were asked).
class CJobSink : public CGLElement, public CJobRequestReceiver
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return &testclasses::kJobManager; }
    using CGLElement::RequestJob;
    void RequestJob(CJobInfo* pJob, bool bAtHead) override
    {
        m_aJobs.push_back(pJob->m_strRequesterName + " " + pJob->m_strLocation + " " +
                          pJob->m_strNote);
        m_aDetails.push_back(std::to_string(pJob->m_nJobKind) + " " +
                             std::to_string(pJob->m_nPriority) + " [" + pJob->m_strLoadName + "][" +
                             pJob->m_strJobRequestGroup + "] " + (bAtHead ? "head" : "tail"));
        if (m_pSharedLog != nullptr)
            m_pSharedLog->push_back(m_strName);
        delete pJob;
    }
    std::vector<std::string> m_aJobs;
    std::vector<std::string> m_aDetails;
    std::vector<std::string>* m_pSharedLog = nullptr;
};

CDenpyou* Slip(const std::string& strKey, std::vector<std::pair<std::string, int>> aItems)
{
    auto* p = new CDenpyou;
    p->SetKey(strKey);
    for (const auto& [strItem, n] : aItems)
        p->AddCount(strItem, n);
    return p;
}

// A slip manager controlling a stock and a pallet-building device, two job managers.
struct CSlipModel
{
    CSlipModel()
    {
        m_pManager = Add(new CGLDenpyouKanriMgr, "MGR");
        std::string strName;
        const int nId = m_doc.NewElementName("STOCK_", strName);
        m_pStock = new CGLStock(0.0f, 0.0f, 0.0f, strName, nId, &m_doc);
        m_pStock->SetRackBayCount(4);
        m_pStock->SetRackSpanCount(1);
        m_pStock->SetRackSpanCellCount(4);
        m_doc.AddElement(m_pStock, true);
        AddRackToStock(m_pStock);
        m_pDevice = Add(new CGLElement, "PALLETIZER");
        m_pSource = Add(new CGLElement, "SOURCE");
        AddNamedConnectionPair("ControlConnect1", m_pManager, m_pStock);
        AddNamedConnectionPair("ControlConnect1", m_pManager, m_pDevice);
        AddNamedConnectionPair("ControlConnect2", m_pManager, m_pSource);
        m_pItemJobs = Add(new CJobSink, "JM1");
        m_pSlipJobs = Add(new CJobSink, "JM2");
        AddNamedConnectionPair("JobRequestConnect1", m_pManager, m_pItemJobs);
        AddNamedConnectionPair("JobRequestConnect2", m_pManager, m_pSlipJobs);
        m_pItemJobs->m_pSharedLog = &m_aAskedJobManagers;
        m_pSlipJobs->m_pSharedLog = &m_aAskedJobManagers;
    }
    template <class T> T* Add(T* p, const std::string& strName)
    {
        p->m_strName = strName;
        p->SetDocument(&m_doc);
        m_doc.AddElement(p, true);
        return p;
    }
    void Store(const std::string& strCode, const std::string& strBatch, int nBay, int nLevel)
    {
        auto* p = Add(new CGLPalletOfBara, "PB_" + strCode + std::to_string(nBay));
        p->SetBarCode("PB" + std::to_string(nBay) + std::to_string(nLevel));
        p->SetLoadText2(strCode); // the item code a completed item is looked up by
        p->SetBatchID(strBatch);
        int bMerged = 0;
        ASSERT_TRUE(m_pStock->AddBoxToLocation(p, 1, nBay, nLevel, &bMerged));
    }
    // A carton of the item with its pieces, put on the pallet that the device holds: the
    // pallet tells the device's slip managers.
    void Arrive(const std::string& strItem, const std::string& strBatch, int nPieces)
    {
        if (m_pPallet == nullptr)
        {
            m_pPallet = Add(new CGLPallet, "PALLET");
            m_pPallet->SetParentLink(m_pDevice);
        }
        auto* p = Add(new CGLBoxOfCarton, "C" + std::to_string(++m_nLoads));
        p->SetProductCode("PRD"); // the slip's items are the cartons' groups, not products
        p->SetQuantity(nPieces);
        p->SetLoadText2(strItem);
        p->SetBatchID(strBatch);
        p->SetSize(0.1f, 0.1f, 0.1f);
        ASSERT_TRUE(m_pPallet->AddBox(p));
    }

    CQoremuDoc m_doc;
    CGLDenpyouKanriMgr* m_pManager = nullptr;
    CGLStock* m_pStock = nullptr;
    CGLElement* m_pDevice = nullptr;
    CGLElement* m_pSource = nullptr;
    CJobSink* m_pItemJobs = nullptr;
    CJobSink* m_pSlipJobs = nullptr;
    CGLPallet* m_pPallet = nullptr;
    int m_nLoads = 0;
    std::vector<std::string> m_aAskedJobManagers; // both job managers, in the order asked
};
} // namespace

TEST(CGLDenpyouKanriMgr, CompletedItemsAndSlipsAskForTheirLocations)
{
    CScopedMessageRecorder messages;
    CSlipModel m;
    m.Store("ITEM-A", "B1", 1, 1);
    m.Store("ITEM-A", "B1", 2, 1);
    m.Store("ITEM-B", "B1", 3, 2);
    m.Store("ITEM-A", "B2", 4, 1); // another slip's pallet of the item
    m.m_pManager->SetItemKeyMode(1);
    EXPECT_EQ(GetSlipGroupingMode(m.m_pSource), 1);
    EXPECT_EQ(GetSlipGroupingMode(m.m_pDevice), 0);
    HandSlipToManager(m.m_pSource, Slip("B1", {{"ITEM-A", 5}, {"ITEM-B", 2}}));
    ASSERT_NE(m.m_pManager->FindSlip("B1"), nullptr);

    const std::string strStock = m.m_pStock->GetName();
    m.Arrive("ITEM-A", "B1", 3);
    EXPECT_TRUE(m.m_pItemJobs->m_aJobs.empty());
    m.Arrive("ITEM-A", "B1", 2); // the item reaches its plan exactly: every pallet of the item
    EXPECT_EQ(m.m_pItemJobs->m_aJobs,
              (std::vector<std::string>{strStock + " 01-01-01 B1", strStock + " 01-02-01 B1",
                                        strStock + " 01-04-01 B1"}));
    EXPECT_TRUE(m.m_pSlipJobs->m_aJobs.empty());
    m.m_aAskedJobManagers.clear();
    m.Arrive("ITEM-B", "B1", 2); // the slip is complete too
    EXPECT_EQ(m.m_pSlipJobs->m_aJobs,
              (std::vector<std::string>{strStock + " 01-01-01 B1", strStock + " 01-02-01 B1",
                                        strStock + " 01-03-02 B1"}));
    EXPECT_EQ(m.m_pItemJobs->m_aJobs.size(), 4u);
    EXPECT_EQ(m.m_pItemJobs->m_aJobs.back(), strStock + " 01-03-02 B1");
    // The slip's requests go out before those of the item that completed it.
    EXPECT_EQ(m.m_aAskedJobManagers, (std::vector<std::string>{"JM2", "JM2", "JM2", "JM1"}));
    // Every request is one of kind 1 for no load, priority 0, no group, queued at the tail.
    for (const CJobSink* pSink : {m.m_pItemJobs, m.m_pSlipJobs})
        for (const std::string& strDetails : pSink->m_aDetails)
            EXPECT_EQ(strDetails, "1 0 [][] tail");
    EXPECT_EQ(messages.GetCount(), 0u);
    // The stock it controls leaves retrievals to it.
    EXPECT_TRUE(IsControlledBySlipManager(m.m_pStock));
    EXPECT_FALSE(IsControlledBySlipManager(m.m_pSource));

    // Without stocks on ControlConnect1 nothing is sent.
    RemoveNamedConnectionPair("ControlConnect1", m.m_pManager, m.m_pStock);
    HandSlipToManager(m.m_pSource, Slip("B3", {{"ITEM-A", 1}}));
    m.Arrive("ITEM-A", "B3", 1);
    EXPECT_EQ(m.m_pItemJobs->m_aJobs.size(), 4u);
    EXPECT_EQ(m.m_pSlipJobs->m_aJobs.size(), 3u);
    // The run reset drops the slips.
    m.m_pManager->ResetForRun();
    EXPECT_EQ(m.m_pManager->GetSlipCount(), 0u);
}

TEST(CGLDenpyouKanriMgr, RefusalsAreShown)
{
    struct
    {
        const char* pszCase;
        const char* pszBatch; // of the load, or null to register the slip "K" again
        const char* pszKey;   // of the slip registered, or null for an arriving load
        const char* pszBox;
    } const aCases[] = {
        {"unknown batch", "NOPE", nullptr, "没有登记货单或者没有货单。"},
        {"no batch", "", nullptr, "没有登记货单或者没有货单。"},
        {"the same key again", nullptr, "K", "重复登记货单或者货单不存在。"},
        {"an empty key", nullptr, "", "重复登记货单或者货单不存在。"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CScopedMessageRecorder messages;
        CSlipModel m;
        std::unique_ptr<CDenpyou> pFirst(Slip("K", {{"ITEM-A", 1}}));
        ASSERT_TRUE(m.m_pManager->RegisterSlip(pFirst.get()));
        pFirst.release();
        EXPECT_EQ(messages.GetCount(), 0u);
        if (c.pszKey != nullptr)
        {
            std::unique_ptr<CDenpyou> pAgain(Slip(c.pszKey, {{"ITEM-A", 1}}));
            EXPECT_FALSE(m.m_pManager->RegisterSlip(pAgain.get()));
        }
        else
            m.Arrive("ITEM-A", c.pszBatch, 1);
        EXPECT_TRUE(messages.Contains(c.pszBox));
        EXPECT_EQ(m.m_pManager->GetSlipCount(), 1u);
        EXPECT_TRUE(m.m_pItemJobs->m_aJobs.empty());
    }
    // A slip no manager takes is deleted by the handing function (none here names the element).
    CScopedMessageRecorder messages;
    CSlipModel m;
    HandSlipToManager(m.m_pDevice, Slip("L", {{"ITEM-A", 1}}));
    HandSlipToManager(m.m_pSource, Slip("", {{"ITEM-A", 1}}));
    EXPECT_EQ(m.m_pManager->GetSlipCount(), 0u);
}

TEST(CGLDenpyouKanriMgr, Records)
{
    CScopedMessageRecorder messages;
    CGLDenpyouKanriMgr manager;
    manager.SetItemKeyMode(1);
    std::unique_ptr<CDenpyou> pSlip(Slip("S1", {{"A", 2}, {"B", 1}}));
    ASSERT_TRUE(manager.RegisterSlip(pSlip.get()));
    pSlip.release();
    CArchive out;
    manager.Serialize(out);
    CGLDenpyouKanriMgr copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetItemKeyMode(), 1);
    ASSERT_NE(copy.FindSlip("S1"), nullptr);
    EXPECT_EQ(copy.FindSlip("S1")->m_Items.GetCount(), 2u);

    CGLElement plain;
    CArchive base;
    plain.Serialize(base);
    const std::size_t nBase = base.GetBuffer().size();
    // Version 1 has no item-key mode; a newer version is refused.
    std::vector<std::uint8_t> v1(out.GetBuffer().begin(), out.GetBuffer().end() - 4);
    v1[nBase] = 1;
    CGLDenpyouKanriMgr old;
    CArchive oldIn(v1);
    old.Serialize(oldIn);
    EXPECT_EQ(oldIn.GetBytesLeft(), 0u);
    EXPECT_EQ(old.GetItemKeyMode(), 0);
    EXPECT_NE(old.FindSlip("S1"), nullptr);
    std::vector<std::uint8_t> newer = out.GetBuffer();
    newer[nBase] = 3;
    CArchive newerIn(newer);
    EXPECT_THROW(copy.Serialize(newerIn), CArchiveException);
    // A map holding something other than a slip is refused; the manager keeps its slips.
    CArchive wrong;
    plain.Serialize(wrong);
    wrong << std::int32_t{2};
    CMapStringToOb map;
    auto* pNotSlip = new CStringArray;
    map.SetAt("S9", pNotSlip);
    map.Serialize(wrong);
    map.RemoveAll();
    delete pNotSlip;
    wrong << std::int32_t{0};
    CArchive wrongIn(wrong.GetBuffer());
    EXPECT_THROW(copy.Serialize(wrongIn), CArchiveException);
    EXPECT_NE(copy.FindSlip("S1"), nullptr);
}

// A new manager's marker. A manager saved with a slip part way counted and read back goes on
// counting from there: the loads still missing complete the item and the slip in the copy as
// they do in the manager left as it was.
TEST(CGLDenpyouKanriMgr, DefaultsAndASlipSavedPartWayCountsOnFromThere)
{
    CScopedMessageRecorder messages;
    CGLDenpyouKanriMgr manager;
    EXPECT_EQ((std::vector<float>{manager.GetLength(), manager.GetWidth(), manager.GetHeight(),
                                  manager.m_fColor1R, manager.m_fColor1G, manager.m_fColor1B}),
              (std::vector<float>{0.5f, 0.5f, 0.5f, 0.7f, 0.1f, 0.1f}));
    EXPECT_EQ(manager.GetItemKeyMode(), 0);
    std::unique_ptr<CDenpyou> pSlip(Slip("S1", {{"A", 5}, {"B", 1}}));
    ASSERT_TRUE(manager.RegisterSlip(pSlip.get()));
    pSlip.release();
    auto carton = [](const char* pszItem, int nPieces)
    {
        auto p = std::make_unique<CGLBoxOfCarton>();
        p->SetProductCode(pszItem);
        p->SetLoadText2(pszItem);
        p->SetQuantity(nPieces);
        p->SetBatchID("S1");
        return p;
    };
    manager.CountLoad(carton("A", 3).get());
    manager.CountLoad(carton("B", 1).get());
    CArchive out;
    manager.Serialize(out);
    CGLDenpyouKanriMgr copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    for (CGLDenpyouKanriMgr* p : {&manager, &copy})
    {
        SCOPED_TRACE(p == &copy ? "read back" : "left as it was");
        ASSERT_NE(p->FindSlip("S1"), nullptr);
        EXPECT_FALSE(p->FindSlip("S1")->IsComplete(1));
        p->CountLoad(carton("A", 2).get());
        EXPECT_TRUE(p->FindSlip("S1")->IsComplete(1));
    }
    EXPECT_EQ(messages.GetCount(), 0u);
}

TEST(CGLDenpyouKanriMgr, ContextMenuOffersTheConnections)
{
    CScopedMenuRecorder menus;
    CGLDenpyouKanriMgr manager;
    manager.ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    const CMemoryMenu& popup = *menus.GetTracked()[0].m_pMenu;
    EXPECT_EQ(popup.GetSource().m_nMenuId, 441u);
    EXPECT_EQ(popup.GetSource().m_nPosition, 3);
    bool bConnections = false;
    for (int i = 0; i < popup.GetItemCount(); ++i)
        bConnections = bConnections || popup.GetItemId(i) == 33709u;
    EXPECT_TRUE(bConnections);
}

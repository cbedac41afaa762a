/*
 * Checks that adding a box to a sink or a pallet notifies the managers linked through
 * "ControlConnect1". Each test links a recording manager, adds a box and compares the recorded
 * pointers with its own. The sink tells managers linked to itself, the pallet those linked to its
 * parent device, so links and parent must be in place before the box goes in.
 */
#include "devices/loads/Box.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PartSink.h"
#include "document/QoremuDoc.h"
#include "elements/ManagerNotices.h"
#include "elements/NamedConnections.h"
#include "tests/devices/loads/LoadsTestUtil.h"

#include <gtest/gtest.h>

namespace
{
// A manager of both kinds that records what it is told.
class CWatcher : public CGLElement, public CShippingNoticeReceiver, public CSlipNoticeReceiver
{
public:
    void ReleaseShipmentStation(CGLElement* pSink, CGLElement* pLoad) override
    {
        // Sink first, load second: the test below reads the pair in this order.
        m_Released.push_back({pSink, pLoad});
    }
    void CountLoad(CGLElement* pLoad) override { m_Counted.push_back(pLoad); }
    std::vector<std::pair<CGLElement*, CGLElement*>> m_Released;
    CElementList m_Counted;
};
} // namespace

TEST(ManagerNotices, TheSinkTellsTheShippingManagersThatWatchIt)
{
    CQoremuDoc doc;
    auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_");
    auto* pWatcher = AddTo<CWatcher>(doc, "SHIPPING_MGR_");
    auto* pOther = AddTo<CWatcher>(doc, "SHIPPING_MGR_");
    auto* pBox = AddTo<CGLBox>(doc, "BOX_");
    EXPECT_EQ(pSink->AddBox(pBox), 1); // nobody watches: nothing happens
    AddNamedConnectionPair("ControlConnect1", pWatcher, pSink);
    AddNamedConnectionPair("ControlConnect2", pOther, pSink); // another connection: not told
    auto* pSecond = AddTo<CGLBox>(doc, "BOX_");
    EXPECT_EQ(pSink->AddBox(pSecond), 1);
    // One entry, not two: the box added before the link existed is not reported afterwards.
    ASSERT_EQ(pWatcher->m_Released.size(), 1u);
    EXPECT_EQ(pWatcher->m_Released[0].first, pSink);
    EXPECT_EQ(pWatcher->m_Released[0].second, pSecond);
    EXPECT_TRUE(pOther->m_Released.empty());
}

TEST(ManagerNotices, APalletTellsTheSlipManagersOfItsHolder)
{
    CQoremuDoc doc;
    auto* pHolder = AddTo<CRoomElement>(doc, "STATION_");
    auto* pWatcher = AddTo<CWatcher>(doc, "IN_OUT_COUNT_MGR");
    AddNamedConnectionPair("ControlConnect1", pWatcher, pHolder);
    auto* pPallet = AddTo<CGLPallet>(doc, "PALLET_");
    // The watcher is linked to the holder, not the pallet, so this parent is what leads the
    // pallet's notice to it.
    pPallet->SetParentDevice(pHolder);
    auto* pBox = AddTo<CGLBox>(doc, "BOX_");
    pBox->SetSize(0.2f, 0.2f, 0.2f);
    ASSERT_EQ(pPallet->AddBox(pBox), 1);
    EXPECT_EQ(pWatcher->m_Counted, (CElementList{pBox}));
    NotifyDeliverySlipManagers(nullptr, pBox); // no device: nobody
    // Still the single entry from AddBox above; 2 would mean the null device had reached the
    // watcher.
    EXPECT_EQ(pWatcher->m_Counted.size(), 1u);
}

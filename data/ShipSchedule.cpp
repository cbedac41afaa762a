// The ship schedule: which truck leaves when, from which berth, on which route, with what.
#include "control/Denpyou.h"
#include "control/jobs/GLJobManager.h"
#include "data/DataRecords.h"
#include "devices/storage/GLKarioki.h"
#include "document/QoremuDoc.h"
#include "platform/DateTimeText.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "platform/XmlDocument.h"

#include <algorithm>
#include <memory>

#include "platform/Safeguards.h"

namespace
{
constexpr unsigned IDS_SHIP_FILE_FORMAT = 584;
constexpr unsigned IDS_SHIP_FILE_UNREADABLE = 585;
constexpr unsigned IDS_NO_SHIP_DATA = 586;

// A slip counts in unsigned 16 bits: a larger planned quantity would wrap.
constexpr int MAX_SLIP_QUANTITY = 65535;

// One bit of m_nFlags: it is set with |= and tested with &, so the field's other bits survive a
// dispatch.
constexpr std::int32_t SCHEDULE_DISPATCHED = 1;

// The texts of every element of that tag below the parent, in document order.
std::vector<std::string> TextsOf(const CXmlElement& parent, const char* pszTag)
{
    std::vector<std::string> aTexts;
    for (const CXmlElement& element : parent.GetElementsByTagName(pszTag))
        aTexts.push_back(element.GetText());
    return aTexts;
}

// The slip of the route, made on first use.
CDenpyou& SlipOf(CTrackScheduleData& schedule)
{
    // The key is the record's own route, so m_strRoute has to be set before the first product is
    // booked. Products of later ShipmentInfo elements then find the slip the first one made.
    if (CObject* const* pp = schedule.m_Slips.Find(schedule.m_strRoute))
        return *static_cast<CDenpyou*>(*pp);
    auto* pSlip = new CDenpyou;
    pSlip->SetKey(schedule.m_strRoute);
    schedule.m_Slips.SetAt(schedule.m_strRoute, pSlip);
    return *pSlip;
}

// Answers 0 for a product that is not on the slip yet, so its first quantity may use the whole
// range up to MAX_SLIP_QUANTITY. The planned count is the first value of the product's pair; an
// entry of another type or without values also counts as 0.
int PlannedCount(const CDenpyou& slip, const std::string& strProduct)
{
    CObject* const* pp = slip.m_Items.Find(strProduct);
    const auto* pPair = pp != nullptr ? dynamic_cast<const CWordArray*>(*pp) : nullptr;
    return pPair != nullptr && !pPair->m_aValues.empty() ? pPair->m_aValues[0] : 0;
}

// One ShipData element into a new record; null after the message of a missing part.
std::unique_ptr<CTrackScheduleData> ReadShipData(const CXmlElement& shipData,
                                                 const CDateTime& defaultShipTime)
{
    // Held by a unique_ptr so that each early return below frees the half-filled record.
    auto pSchedule = std::make_unique<CTrackScheduleData>();
    if (!GetXmlAttribute(shipData, "ID", pSchedule->m_strId))
        return ReportMissingXmlAttribute("ID"), nullptr;

    // The default stands unless every ShipTime text gives a valid time; the last one then wins.
    // With two elements of which the second is unreadable, the truck keeps the default although
    // the first could be read.
    pSchedule->m_ShipTime = defaultShipTime;
    const std::vector<std::string> aTimes = TextsOf(shipData, "ShipTime");
    CDateTime parsed;
    bool bAll = !aTimes.empty();
    for (const std::string& strTime : aTimes)
        bAll = bAll && ReadFixedDateTime(qtext::Trimmed(strTime), parsed) &&
               parsed.GetStatus() == CDateTime::valid;
    if (bAll)
        pSchedule->m_ShipTime = parsed;

    // A route is required because it is the key of the slip; the last of several wins. A berth is
    // optional: a truck without one gets a free berth when it is dispatched.
    const std::vector<std::string> aRoutes = TextsOf(shipData, "Route");
    if (aRoutes.empty())
        return ReportMissingXmlElement("Route"), nullptr;
    pSchedule->m_strRoute = aRoutes.back();
    if (const std::vector<std::string> aBerths = TextsOf(shipData, "Berth"); !aBerths.empty())
        pSchedule->m_strBerth = aBerths.back();
    pSchedule->m_OrderFileIds = TextsOf(shipData, "OrderFileInfoID");

    for (const CXmlElement& info : shipData.GetElementsByTagName("ShipmentInfo"))
    {
        const std::vector<CXmlElement> aProducts = info.GetElementsByTagName("ProductData");
        if (aProducts.empty())
            return ReportMissingXmlElement("ProductData"), nullptr;
        for (const CXmlElement& product : aProducts)
        {
            std::string strProduct, strQuantity;
            if (!GetXmlAttribute(product, "ProductID", strProduct))
                return ReportMissingXmlAttribute("ProductID"), nullptr;
            // A missing Quantity becomes 0 and is refused by the range check below with the same
            // message as a bad one.
            const int nQuantity =
                GetXmlAttribute(product, "Quantity", strQuantity) ? qtext::Atoi(strQuantity) : 0;
            CDenpyou& slip = SlipOf(*pSchedule);
            // The room left is subtracted rather than the sum built, so a huge number cannot
            // overflow the int. With 60000 already planned, 65535 - 60000 leaves 5535: a further
            // 5535 is taken, 5536 is refused.
            if (nQuantity < 1 || nQuantity > MAX_SLIP_QUANTITY - PlannedCount(slip, strProduct))
                return ReportMissingXmlAttribute("Quantity"), nullptr;
            slip.AddCount(strProduct, nQuantity);
        }
    }
    return pSchedule;
}

// Adds each truck as soon as it is read, so the trucks ahead of a faulty ShipData element are
// already in the list when this answers false.
bool ReadShipSchedule(const CXmlElement& root, const CDateTime& defaultShipTime, CTrackInfoDB& db)
{
    if (!CheckXmlElementName(root, "ShipSchedule"))
        return false;
    const std::vector<CXmlElement> aShipData = root.GetElementsByTagName("ShipData");
    if (aShipData.empty())
    {
        ShowMessageBox(IDS_NO_SHIP_DATA);
        return false;
    }
    for (const CXmlElement& shipData : aShipData)
    {
        std::unique_ptr<CTrackScheduleData> pSchedule = ReadShipData(shipData, defaultShipTime);
        if (!pSchedule)
            return false;
        // release() hands the record over to the schedule list, which keeps plain pointers.
        db.AddSchedule(pSchedule.release());
    }
    return true;
}

} // namespace

bool CTrackInfoDB::ReadShipScheduleFile(const std::string& strPath,
                                        const CDateTime& defaultShipTime)
{
    CXmlDocument document;
    if (!LoadXmlDocument(strPath, document))
    {
        ShowMessageBox(IDS_SHIP_FILE_UNREADABLE);
        return false;
    }
    return ReadShipScheduleDocument(document, defaultShipTime);
}

bool CTrackInfoDB::ReadShipScheduleDocument(const CXmlDocument& document,
                                            const CDateTime& defaultShipTime)
{
    if (ReadShipSchedule(document.GetRoot(), defaultShipTime, *this))
        return true;
    ShowMessageBox(IDS_SHIP_FILE_FORMAT);
    ShowMessageBox(IDS_SHIP_FILE_UNREADABLE);
    return false;
}

// Keeps m_Schedules in ship-time order, which HasDueSchedule and DispatchDueSchedules rely on to
// stop early.
void CTrackInfoDB::AddSchedule(CTrackScheduleData* pSchedule)
{
    if (pSchedule == nullptr)
        return;
    // Searched from the back with a strict comparison, so trucks of equal time stay in the order
    // they were added. A new 8:00 truck in a list of 8:00 and 9:00 goes between the two.
    auto it = m_Schedules.end();
    while (it != m_Schedules.begin() && pSchedule->m_ShipTime < (*std::prev(it))->m_ShipTime)
        --it;
    m_Schedules.insert(it, pSchedule);
    // The insertion may have moved the first open truck or put an open one ahead of it, so the
    // index is counted anew from 0.
    FindFirstOpen();
}

void CTrackInfoDB::FindFirstOpen()
{
    // An index equal to the list's size means that no truck is open; the readers of m_nFirstOpen
    // test for that before they use it.
    m_nFirstOpen = 0;
    while (m_nFirstOpen < m_Schedules.size() &&
           (m_Schedules[m_nFirstOpen] == nullptr ||
            (m_Schedules[m_nFirstOpen]->m_nFlags & SCHEDULE_DISPATCHED) != 0))
        ++m_nFirstOpen;
}

bool CTrackInfoDB::HasDueSchedule() const
{
    // The list is in ship-time order, so the first open truck is the earliest one.
    if (m_pDocument == nullptr || m_nFirstOpen >= m_Schedules.size())
        return false;
    // Written as "not earlier" so that a truck is due at exactly its ship time.
    return !(m_pDocument->GetSimulationTime() < m_Schedules[m_nFirstOpen]->m_ShipTime);
}

// Gives due trucks the berths named in aFree and takes each berth given out of the caller's list.
// A truck whose own berth is taken does not block later ones: with just B free, a due truck for A
// waits while the next due truck without a berth takes B.
void CTrackInfoDB::DispatchDueSchedules(std::vector<const std::string*>& aFree)
{
    if (m_pDocument == nullptr)
        return;
    // Read once, so all trucks of this call are measured against the same time.
    const CDateTime now = m_pDocument->GetSimulationTime();
    // In ship-time order from the earliest open truck: the walk ends at the first one not yet
    // due, so a truck waiting for its own berth costs no walk over the whole schedule per step.
    for (std::size_t i = m_nFirstOpen; i < m_Schedules.size() && !aFree.empty(); ++i)
    {
        CTrackScheduleData* pSchedule = m_Schedules[i];
        if (pSchedule == nullptr || (pSchedule->m_nFlags & SCHEDULE_DISPATCHED) != 0)
            continue;
        if (now < pSchedule->m_ShipTime)
            break;
        // The first free berth is written into the record, so GetBerthOfRoute and
        // BookShippedProduct answer it from now on. A truck with its own berth goes on only if
        // that name is in the list.
        if (pSchedule->m_strBerth.empty())
            pSchedule->m_strBerth = *aFree.front();
        else if (std::find_if(aFree.begin(), aFree.end(),
                              [pSchedule](const std::string* pName)
                              { return *pName == pSchedule->m_strBerth; }) == aFree.end())
            continue; // its own berth is taken: it stays due
        // The berth leaves the list with every repeat of its name.
        aFree.erase(std::remove_if(aFree.begin(), aFree.end(),
                                   [pSchedule](const std::string* pName)
                                   { return *pName == pSchedule->m_strBerth; }),
                    aFree.end());
        // Set before the station and the job managers are told; from here on the walk and the
        // first-open index pass this truck over.
        pSchedule->m_nFlags |= SCHEDULE_DISPATCHED;
        if (auto* pStation =
                dynamic_cast<CGLKarioki*>(m_pDocument->FindElement(pSchedule->m_strBerth)))
            pStation->SetIndicatorText(pSchedule->m_strRoute);
        // The truck is dispatched either way, so its order files are let through even when the
        // berth names no station; held back, they would never be released.
        for (CGLElement* pElement : m_pDocument->GetElements())
            if (auto* pManager = dynamic_cast<CGLJobManager*>(pElement))
                for (const std::string& strID : pSchedule->m_OrderFileIds)
                    pManager->AddJobRequestFilter(2, strID);
    }
    // Dispatching only closes trucks: the first open one lies at or after the old one.
    while (m_nFirstOpen < m_Schedules.size() &&
           (m_Schedules[m_nFirstOpen] == nullptr ||
            (m_Schedules[m_nFirstOpen]->m_nFlags & SCHEDULE_DISPATCHED) != 0))
        ++m_nFirstOpen;
}

bool CTrackInfoDB::BookShippedLoad(CGLElement* pLoad, std::string& strBerth)
{
    if (pLoad == nullptr)
        return false;
    std::vector<std::string> aRoutes; // a pallet answers its cartons' routes
    pLoad->CollectTexts(aRoutes);
    if (aRoutes.empty())
        return false;
    // The maps serve to list the load's products; the quantity booked comes from CountItems, not
    // from the map's value.
    CTextCountMap products, categories;
    pLoad->FillDataMaps(products, categories, 1);
    bool bResult = false;
    for (const auto& [strProduct, nUnused] : products)
        bResult = BookShippedProduct(aRoutes.front(), strProduct, pLoad->CountItems(strProduct, ""),
                                     strBerth);
    return bResult;
}

bool CTrackInfoDB::BookShippedProduct(const std::string& strRoute, const std::string& strProduct,
                                      int nQuantity, std::string& strBerth)
{
    // The route is used twice: to find the truck and then as the key of its slip, the same key
    // SlipOf stored it under.
    CTrackScheduleData* pSchedule = FindScheduleByRoute(strRoute);
    CObject* const* ppSlip = pSchedule != nullptr ? pSchedule->m_Slips.Find(strRoute) : nullptr;
    bool bItemComplete = false;
    // The slip decides through CountDone whether the quantity is booked. An unknown route, a
    // missing slip or a refused count all end in false with strBerth emptied, so no earlier berth
    // is left in it. Whether the item is now complete is not passed on.
    if (ppSlip != nullptr && *ppSlip != nullptr && (*ppSlip)->IsKindOf(RUNTIME_CLASS(CDenpyou)) &&
        static_cast<CDenpyou*>(*ppSlip)->CountDone(strProduct, nQuantity, bItemComplete))
    {
        strBerth = pSchedule->m_strBerth;
        return true;
    }
    strBerth.clear();
    return false;
}

CTrackScheduleData* CTrackInfoDB::FindScheduleByRoute(const std::string& strRoute) const
{
    // The list is in ship-time order, so a route that several trucks share is answered by the
    // earliest of them, dispatched or not.
    for (CTrackScheduleData* pSchedule : m_Schedules)
        if (pSchedule != nullptr && pSchedule->m_strRoute == strRoute)
            return pSchedule;
    return nullptr;
}

std::string CTrackInfoDB::GetBerthOfRoute(const std::string& strRoute) const
{
    const CTrackScheduleData* pSchedule = FindScheduleByRoute(strRoute);
    // Empty for an unknown route and also for a truck that has not been given a berth yet; a
    // caller cannot tell the two apart.
    return pSchedule != nullptr ? pSchedule->m_strBerth : std::string();
}

// The shipping manager: due shipments to free temporary-placement stations, stations freed as
// shipments complete at its sinks; its record and type defaults.
#include "control/jobs/GLShippingMgr.h"

#include "data/DataRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/storage/GLKarioki.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"
#include "platform/Text.h"

#include <algorithm>

#include "platform/Safeguards.h"

// Gives free temporary-placement stations to due shipments and frees them again as shipments
// complete. A step asks the document's schedule whether anything is due, refreshes the kept
// station list and hands over the names of the stations without indicator text. A load arriving at
// a sink comes in through ReleaseShipmentStation, which books it and clears the indicator of the
// station the schedule names, so a later step can offer that station again. The kept list holds
// plain pointers, so it relies on the connection counter and on OnElementDeleted to stay valid.
IMPLEMENT_SERIAL(CGLShippingMgr, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
const char* const SHIPPING_MGR_SECTION = "Shipping Mgr";

CTrackInfoDB* ShipScheduleOf(CGLElement* pElement)
{
    return DocumentRecordOf<CTrackInfoDB>(pElement, &CDocumentRecord::m_pTrackInfoDB);
}
} // namespace

void RegisterShippingMgrClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLShippingMgr>();
}

CGLShippingMgr::CGLShippingMgr()
{
    // Virtual dispatch in a constructor stops at this class, so an override in a derived class is
    // not reached from here.
    CGLShippingMgr::InitializeElement();
}

void CGLShippingMgr::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nVersion = SHIPPING_MGR_VERSION;
    SetSize(0.5f, 0.5f, 0.5f);
    SetColor1(0.7f, 0.1f, 0.1f);
    LoadTypeDefaults(this);
}

int CGLShippingMgr::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    CTrackInfoDB* pSchedule = ShipScheduleOf(this);
    // Asked before the stations are looked at, so a step with nothing due costs no walk over them.
    if (pSchedule == nullptr || !pSchedule->HasDueSchedule())
        return 1;
    KeepStations();
    // The list holds pointers to the stations' own names, so it is rebuilt for each dispatch. With
    // three stations of which the second shows a text, it ends up with the first and third names.
    m_FreeStations.clear();
    // A name linked twice is left in: the schedule counts each name once as it gives it out.
    for (CGLKarioki* pStation : m_Stations)
        if (!pStation->HasIndicatorText())
            m_FreeStations.push_back(&pStation->m_strName);
    if (!m_FreeStations.empty())
        pSchedule->DispatchDueSchedules(m_FreeStations);
    return 1;
}

void CGLShippingMgr::KeepStations()
{
    // The flag is needed beside the counter: m_nStationLinks starts at 0, so a counter still at 0
    // would otherwise pass for a list already built.
    if (m_bStationsKnown && m_nStationLinks == GetConnectionChanges())
        return;
    m_bStationsKnown = true;
    m_nStationLinks = GetConnectionChanges();
    m_Stations.clear();
    const std::string& strConnect = ControlConnectName(2);
    for (CConnectionPos pos = FindConnection(this, strConnect); pos;)
        if (auto* pStation = CachedCast<CGLKarioki>(GetNextConnection(strConnect, pos)))
            m_Stations.push_back(pStation);
}

void CGLShippingMgr::OnElementDeleted(CGLElement* pGone)
{
    // The pointer is only compared, not followed. The whole list is dropped, and the next due step
    // collects it again even if the connection counter has not moved.
    if (std::find(m_Stations.begin(), m_Stations.end(), pGone) != m_Stations.end())
    {
        m_bStationsKnown = false;
        m_Stations.clear();
    }
    CGLElement::OnElementDeleted(pGone);
}

void CGLShippingMgr::ReleaseShipmentStation(CGLElement* /*pSink*/, CGLElement* pLoad)
{
    // The sink tells the first manager watching it, which books the load on its shipment: the
    // schedule is the document's, so a second watcher would book the same products again.
    CTrackInfoDB* pSchedule = ShipScheduleOf(this);
    // BookShippedLoad changes the schedule from inside the condition, so the null tests must stand
    // before it. A name left empty means there is no station to free.
    std::string strStation;
    if (pSchedule == nullptr || pLoad == nullptr ||
        !pSchedule->BookShippedLoad(pLoad, strStation) || strStation.empty() ||
        m_pDocument == nullptr)
        return;
    // The station is looked up by name; a name that no longer belongs to a station is passed over.
    if (auto* pStation = dynamic_cast<CGLKarioki*>(m_pDocument->FindElementByName(strStation)))
        pStation->ClearIndicator();
}

std::string CGLShippingMgr::GetBerthOfRoute(const std::string& strRoute)
{
    const CTrackInfoDB* pSchedule = ShipScheduleOf(this);
    return pSchedule != nullptr ? pSchedule->GetBerthOfRoute(strRoute) : std::string();
}

// ---- Record, properties, type defaults, menu ----

void CGLShippingMgr::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // Loading passes the newest version this class can read, storing the one chosen through
    // SetRecordVersion.
    ar.SerializeVersion(ar.IsLoading() ? SHIPPING_MGR_VERSION : m_nRecordVersion, "CGLShippingMgr");
    m_nVersion = SHIPPING_MGR_VERSION;
}

void CGLShippingMgr::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Visible", "Speed", "BarCode", "Form", "Color1", "Color2", "Color3"})
        RemovePropertyByName(list, psz);
}

std::string CGLShippingMgr::FormatFloat(float fValue)
{
    // For example, 0.5 gives "0.500000".
    return qtext::Format("%-f", static_cast<double>(fValue));
}

void CGLShippingMgr::WriteProfileDefaults(const std::string& strSection, const std::string& strFile)
{
    // The keys must match those in SyncProfileDefaults, or a written size is not found again.
    WriteProfileFloat(strSection, strFile, "Length", m_fLength);
    WriteProfileFloat(strSection, strFile, "Height", m_fHeight);
    WriteProfileFloat(strSection, strFile, "Width", m_fWidth);
}

void CGLShippingMgr::SyncProfileDefaults(const std::string& strSection, const std::string& strFile)
{
    using E = CGLElement;
    auto* p = static_cast<E*>(this);
    SyncProfileFloat(strSection, strFile, "Length", p, &E::GetLength, &E::SetLength);
    SyncProfileFloat(strSection, strFile, "Height", p, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(strSection, strFile, "Width", p, &E::GetWidth, &E::SetWidth);
}

void CGLShippingMgr::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, SHIPPING_MGR_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfileDefaults(s, f); },
        [this](const std::string& s, const std::string& f) { SyncProfileDefaults(s, f); });
}

void CGLShippingMgr::ShowContextMenu()
{
    TrackElementMenu(7, 432, this);
}

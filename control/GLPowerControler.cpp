// The power controller: channel requests by mode, run-reset switching, the PLC signal, its
// archive record, type defaults and drawing.
#include "control/GLPowerControler.h"

#include "data/PLCDeviceInterface.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdio>

#include "platform/Safeguards.h"

// Switches whole channels of connected elements on or off, driven by element requests, a run reset
// or a PLC signal. RequestPower filters a request and passes it to the on or off handler, whose
// mode decides whether SwitchChannel runs. The handlers share a record per channel: a snapshot of
// power states, the pending requests, and the names that caused the last switches. Those records
// are keyed by element name, not by pointer, so they can be archived, and ValidateChannels prunes
// them after loading. The reset and PLC paths call SwitchChannel directly and bypass the modes.
IMPLEMENT_SERIAL(CGLPowerControler, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    POWER_V1 = 1,
    POWER_V2_PLC = 2, // + the PLC point table
    POWER_VERSION = POWER_V2_PLC,
};
const char* const POWER_CONTROLER_SECTION = "Power Controller";
constexpr std::uint32_t kPowerPoint = 1000003;

bool Contains(const std::vector<std::string>& list, const std::string& str)
{
    return std::find(list.begin(), list.end(), str) != list.end();
}

// Keeps a name from being listed twice when the same element asks repeatedly; the order of first
// requests is preserved.
void AddOnce(std::vector<std::string>& list, const std::string& str)
{
    if (!Contains(list, str))
        list.push_back(str);
}

} // namespace

CGLPowerControler::CGLPowerControler()
{
    CGLPowerControler::InitializeElement();
}

CGLPowerControler::~CGLPowerControler()
{
    ClearChannels();
}

void CGLPowerControler::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nVersion = POWER_VERSION;
    m_fLength = 0.2f;
    m_fWidth = 0.2f;
    m_fHeight = 0.6f;
    SetColor1(0.5f, 0.5f, 0.1f);
    SetColor2(0.6f, 0.0f, 0.0f);
    m_fOriginX = 0.0f;
    // The origin sits at half the height, 0.6 / 2 = 0.3 with the size set above, so the height
    // must be assigned first.
    m_fOriginZ = m_fHeight / 2.0f;
    m_fOriginY = 0.0f;
    m_nOnMode = 0;
    m_nOffMode = 0;
    m_nResetMode = 0;
    ClearChannels();
    // Made before any archive load, because Serialize uses the interface without a null check. A
    // version 1 record carries no point table, so after loading one the point added here stays in
    // force.
    m_pPlcInterface = std::make_unique<CPLCDeviceInterface>();
    m_pPlcInterface->AddPLCPoint(kPowerPoint, 1, "パワー駆動", "", 1);
    // Comes last, so that the built-in values above cannot overwrite what the type defaults
    // supply.
    LoadTypeDefaults(this);
}

// ---- Archive ----

void CGLPowerControler::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // A newer record is refused: what it adds after the point table would be read as the next
    // element's.
    const int nVer = ar.SerializeVersion(POWER_VERSION, "CGLPowerControler");
    for (CChannel& c : m_Channels)
    {
        SerializeTextMap(ar, c.mapPowerStates);
        for (auto* pList : {&c.aOnRequests, &c.aOffRequests, &c.aSwitchedOnBy, &c.aSwitchedOffBy})
        {
            if (ar.IsLoading())
                pList->clear();
            ar.StringList(*pList);
        }
    }
    // Pruning waits until the base record and all the channels have been read, since it compares
    // the recorded names with the element's connections.
    if (ar.IsLoading())
        ValidateChannels();
    ar.Field(m_nOnMode);
    ar.Field(m_nOffMode);
    ar.Field(m_nResetMode);
    if (nVer >= POWER_V2_PLC)
        m_pPlcInterface->Serialize(ar);
    m_nVersion = POWER_VERSION;
}

void CGLPowerControler::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Color3", "Speed", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
    // Width is removed because Draw takes only length and height. The group is matched by the
    // spelling "Dimention", which must stay equal to the name the group bears. Only the group's
    // child list is altered, so the loop over the outer list remains valid.
    for (CGLElementParamProperty* p : list)
        if (p->IsPropertyGroup() && p->GetName() == "Dimention")
            RemovePropertyByName(static_cast<CGLElementParamPropertyGroup*>(p)->GetChildren(),
                                 "Width");
}

void CGLPowerControler::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, POWER_CONTROLER_SECTION,
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileFloat(s, f, "Length", m_fLength);
            WriteProfileFloat(s, f, "Height", m_fHeight);
            WriteProfileColor1(s, f, this);
            WriteProfileColor2(s, f, this);
        },
        [this](const std::string& s, const std::string& f)
        {
            using E = CGLElement;
            SyncProfileFloat(s, f, "Length", static_cast<E*>(this), &E::GetLength, &E::SetLength);
            SyncProfileFloat(s, f, "Height", static_cast<E*>(this), &E::GetHeight, &E::SetHeight);
            SyncProfileColor1(s, f, this);
            SyncProfileColor2(s, f, this);
        });
}

// ---- Requests ----

void CGLPowerControler::RequestPower(CGLElement* pElement, int nWanted, int nChannel)
{
    if (pElement == nullptr || nChannel < 1 || nChannel > CHANNELS)
        return;
    // An element that already has the wanted power makes no request, so it is neither recorded nor
    // able to trigger a switch.
    if (pElement->GetPower() == nWanted)
        return;
    if (nWanted)
        HandlePowerOnRequest(pElement, nChannel);
    else
        HandlePowerOffRequest(pElement, nChannel);
}

void CGLPowerControler::HandlePowerOnRequest(CGLElement* pElement, int n)
{
    CChannel& c = Channel(n);
    const std::string& strName = pElement->m_strName;
    switch (m_nOnMode)
    {
    case 0:
        // In mode 0 one request is enough: the whole channel follows and the requester is noted,
        // which is what off mode 2 later checks.
        SwitchChannel(n, 1);
        AddOnce(c.aSwitchedOnBy, strName);
        break;
    case 1:
        // The snapshot is refreshed before the vote, so elements switched by other means since the
        // last request count with their present power.
        TakeSnapshot(n);
        AddOnce(c.aOnRequests, strName);
        if (IsRequestUnanimous(n, 1))
        {
            SwitchChannel(n, 1);
            // Appended as it stands: each unanimous switch records its last requester.
            c.aSwitchedOnBy.push_back(strName);
            // The pending requests are used up by the switch; the next unanimous switch has to
            // gather them afresh.
            c.aOnRequests.clear();
        }
        break;
    case 2:
        // Only an element recorded as having switched the channel off may switch it on again. With
        // nothing recorded, as after ResetForRun, the request has no effect.
        if (Contains(c.aSwitchedOffBy, strName))
        {
            c.aSwitchedOffBy.clear();
            c.aSwitchedOnBy.clear();
            SwitchChannel(n, 1);
        }
        break;
    default:
        break;
    }
}

void CGLPowerControler::HandlePowerOffRequest(CGLElement* pElement, int n)
{
    CChannel& c = Channel(n);
    const std::string& strName = pElement->m_strName;
    switch (m_nOffMode)
    {
    case 0:
        SwitchChannel(n, 0);
        AddOnce(c.aSwitchedOffBy, strName);
        break;
    case 1:
        TakeSnapshot(n);
        AddOnce(c.aOffRequests, strName);
        // The mirror of the on vote: every element noted as on must have asked for off, while
        // those already off have no say.
        if (IsRequestUnanimous(n, 0))
        {
            SwitchChannel(n, 0);
            c.aSwitchedOffBy.push_back(strName);
            c.aOffRequests.clear();
        }
        break;
    case 2:
        // The requester must be among the names recorded for switching on. Clearing them means
        // that a further off request in this mode needs a new recorded switch-on first.
        if (Contains(c.aSwitchedOnBy, strName))
        {
            c.aSwitchedOnBy.clear();
            SwitchChannel(n, 0);
        }
        break;
    default:
        break;
    }
}

void CGLPowerControler::TakeSnapshot(int n)
{
    const std::string& strConnection = ControlConnectName(n);
    CChannel& c = Channel(n);
    for (CConnectionPos pos = FindConnection(this, strConnection); pos;)
        if (CGLElement* p = GetNextConnection(strConnection, pos))
            c.mapPowerStates[p->m_strName] = std::string(1, p->GetPower() ? '1' : '0');
}

// Looks for one element that still stands against the wanted power and has not asked. With A on
// and B and C off, a request for on by B alone fails because of C; once C asks too, the result is
// true. A needs no request, and an empty snapshot counts as unanimous.
bool CGLPowerControler::IsRequestUnanimous(int n, int nWanted) const
{
    const CChannel& c = m_Channels[static_cast<std::size_t>(n - 1)];
    for (const auto& [strName, strState] : c.mapPowerStates)
    {
        if (nWanted && strState == "0" && !Contains(c.aOnRequests, strName))
            return false;
        if (!nWanted && strState == "1" && !Contains(c.aOffRequests, strName))
            return false;
    }
    return true;
}

void CGLPowerControler::SwitchChannel(int n, int nPower, bool bNotify)
{
    const std::string& strConnection = ControlConnectName(n);
    CConnectionPos pos = FindConnection(this, strConnection);
    // A channel without connections returns before the trace, so empty channels leave no entry in
    // the event log.
    if (!pos)
        return;
    if (m_pDocument)
    {
        m_pDocument->TraceEvent(LogTextControlPower(nPower, n), 0, 14, this);
    }
    while (pos)
        if (CGLElement* p = GetNextConnection(strConnection, pos))
        {
            // Sets the power word directly instead of through SetPower, which would bring the
            // change back here as a new request.
            p->SetPowerValue(nPower);
            if (bNotify)
                p->UpdateLoads();
        }
}

void CGLPowerControler::ClearChannels()
{
    // Assigning a fresh record empties the snapshot and all four name lists together. The modes
    // and the elements' actual power are not touched.
    for (CChannel& c : m_Channels)
        c = CChannel{};
}

bool CGLPowerControler::IsOnChannel(int n, const std::string& strName) const
{
    const std::string& strConnection = ControlConnectName(n);
    for (CConnectionPos pos = FindConnection(this, strConnection); pos;)
        if (CGLElement* p = GetNextConnection(strConnection, pos); p && p->m_strName == strName)
            return true;
    return false;
}

// A stale name does harm in the vote: a snapshot entry "0" for an element no longer connected
// could never be matched by a request and would block the switch-on.
void CGLPowerControler::ValidateChannels()
{
    for (int n = 1; n <= CHANNELS; ++n)
    {
        CChannel& c = Channel(n);
        std::erase_if(c.mapPowerStates, [&](const auto& e) { return !IsOnChannel(n, e.first); });
        for (auto* pList : {&c.aOnRequests, &c.aOffRequests, &c.aSwitchedOnBy, &c.aSwitchedOffBy})
            std::erase_if(*pList, [&](const std::string& s) { return !IsOnChannel(n, s); });
    }
}

// ---- Run and PLC ----

int CGLPowerControler::ResetForRun()
{
    if (m_nResetMode == 1 || m_nResetMode == 2)
        for (int n = 1; n <= CHANNELS; ++n)
            SwitchChannel(n, m_nResetMode == 1 ? 1 : 0);
    // Clears the records in every reset mode, including 0, so that requests and switchers of one
    // run do not carry over into the next.
    ClearChannels();
    return 1;
}

int CGLPowerControler::GetPLCPoints(std::vector<std::string>& points)
{
    return m_pPlcInterface->GetPointTexts(points);
}

int CGLPowerControler::WritePLCPoint(const std::string& strPoint, int nValue)
{
    m_pPlcInterface->SetPointFromText(strPoint, static_cast<std::uint32_t>(nValue));
    return 1;
}

int CGLPowerControler::ReadPLCPoint(int nId, int nLevel)
{
    if (nId != static_cast<int>(kPowerPoint))
        return -1;
    const auto nPoint = static_cast<int>(m_pPlcInterface->GetPLCValue(kPowerPoint));
    // The point's value is the level that means on. With value 1, level 1 switches on and returns
    // 1, and level 0 switches off and returns 0. With value 0 it is inverted: level 0 switches on
    // and returns 0, any other level switches off and returns 1. An unknown id returns -1 and
    // switches nothing.
    const int nPower = nLevel == nPoint ? 1 : 0;
    for (int n = 1; n <= CHANNELS; ++n)
        SwitchChannel(n, nPower, false);
    return nPower ? nPoint : (nPoint == 0 ? 1 : 0);
}

// ---- Placement and drawing ----

float CGLPowerControler::GetPlacedPositionZ()
{
    // The centre height, for example 1.0 + 0.6 / 2 = 1.3 for a controller of height 0.6 standing
    // at 1.0.
    return m_fPositionZ + m_fHeight / 2.0f;
}

// Kept answering as the placed height: the view centres a held or attached controller on it.
float CGLPowerControler::GetWorldPositionZ(int /*nIndex*/)
{
    return CGLPowerControler::GetPlacedPositionZ();
}

void CGLPowerControler::ShowContextMenu()
{
    TrackElementMenu(7, 436, this);
}

void CGLPowerControler::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        const double h = m_fHeight / 3.0;
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawTube(m_fLength, h, 12, 1);
        // The inner push and pop confine the ball's shift, so the upper tube's shift counts from
        // the base: with height 0.6 it starts at 0.6, not at 0.4 + 0.6 = 1.0.
        glPushMatrix();
        glTranslated(0.0, 2.0 * h, 0.0);
        SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        ApplyStateColor(m_fColor2R, m_fColor2G, m_fColor2B);
        DrawQuadricSphere(h, 24, 10, 1); // the smooth ball: 24 slices, 10 stacks
        glPopMatrix();
        glTranslated(0.0, m_fHeight, 0.0);
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawTube(m_fLength, h, 12, 1);
    }
    glPopMatrix();
}

// The round-robin delivery device: choosing outputs in turn per group, its archive record,
// properties, type defaults and drawing.
#include "control/service/GLRoundRobinDeliveryDevice.h"

#include "control/service/OutputTurns.h"
#include "devices/conveyors/GLConveyer.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/SizeColorDefaults.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

// Picks which connected output a load should go to, taking the outputs in turn for each group
// number asked about. SelectOutput is the entry point: it gathers the connected outputs afresh,
// finds or creates the group's entry, walks the list from the entry's start until an output has
// room, then moves that start on. Entries outlive a question while the output list is rebuilt for
// each one, so a start is kept as a pointer and turned back into an index every time. The rest
// supplies the archive record, property lists, type defaults and drawing.
IMPLEMENT_SERIAL(CGLRoundRobinDeliveryDevice, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
constexpr int ROUND_ROBIN_VERSION = 1;
const char* const ROUND_ROBIN_DELIVERY_DEVICE_SECTION = "RoundRobin Delivery";
const std::string OUTPUTS = "DeliveryDeviceConnect1";
} // namespace

CGLRoundRobinDeliveryDevice::CGLRoundRobinDeliveryDevice()
{
    CGLRoundRobinDeliveryDevice::InitializeElement();
}

void CGLRoundRobinDeliveryDevice::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nVersion = ROUND_ROBIN_VERSION;
    m_strBarCode = "barcode001";
    SetSize(1.0f, 1.0f, 1.0f);
    SetColor1(0.2f, 0.2f, 0.6f);
    // Comes after the built-in size and colour, so that these cannot overwrite what it loads.
    LoadTypeDefaults(this);
}

void CGLRoundRobinDeliveryDevice::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // The stored version word is read and not used: every version holds this layout.
    ar.SerializeVersion(ROUND_ROBIN_VERSION, CArchive::EVERY_VERSION,
                        "CGLRoundRobinDeliveryDevice");
    // The same calls read and write, so their order is the record's layout: height, length, width,
    // then blue, green, red. Reordering them would make existing records load into the wrong
    // members.
    ar.Field(m_fHeight);
    ar.Field(m_fLength);
    ar.Field(m_fWidth);
    ar.Field(m_fColor1B);
    ar.Field(m_fColor1G);
    ar.Field(m_fColor1R);
    if (ar.IsLoading() && ar.m_pElementDocument)
        m_pDocument = ar.m_pElementDocument;
    m_nVersion = ROUND_ROBIN_VERSION;
}

void CGLRoundRobinDeliveryDevice::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    for (const char* psz :
         {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B", "Form"})
        RemovePropertyByName(list, psz);
    AddStringProperty(list, "BarCode", &CGLElement::GetBarCode, &CGLElement::SetBarCode);
    AddStringProperty(list, "Destination", &CGLElement::GetDestination,
                      &CGLElement::SetDestination);
}

void CGLRoundRobinDeliveryDevice::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    // Here a colour goes by one name, whereas AddClassProperties removes it channel by channel.
    for (const char* psz : {"Color2", "Color3", "Speed", "Form"})
        RemovePropertyByName(list, psz);
}

void CGLRoundRobinDeliveryDevice::ExchangeProfileDefaults(int bWrite)
{
    ExchangeSizeAndColorDefaults(bWrite, ROUND_ROBIN_DELIVERY_DEVICE_SECTION, this, 1);
}

// ---- Choosing ----

void CGLRoundRobinDeliveryDevice::CollectOutputs()
{
    m_Outputs.clear();
    CollectConnectionTargets(this, OUTPUTS, m_Outputs);
}

bool CGLRoundRobinDeliveryDevice::Belongs(CGLElement* pOutput, int nGroup)
{
    if (nGroup == 0)
        return true;
    // The cast gives null for anything but a conveyor, so other elements pass for every group. A
    // null entry passes too, which is why SelectOutput tests the pointer itself.
    auto* pConveyor = dynamic_cast<CGLConveyer*>(pOutput);
    return pConveyor == nullptr || pConveyor->GetGroupNo() == nGroup;
}

int CGLRoundRobinDeliveryDevice::IndexOf(const CGLElement* pOutput) const
{
    return PositionInList(m_Outputs, pOutput);
}

// Searches the list as the last SelectOutput gathered it and does not refresh it; after a deletion
// the list is empty until the next question.
int CGLRoundRobinDeliveryDevice::FindFirstOutput(int nGroup)
{
    return FindInTurn(m_Outputs, 0, [nGroup](CGLElement* p) { return Belongs(p, nGroup); });
}

int CGLRoundRobinDeliveryDevice::FindNextOutput(int nGroup, int nPosition)
{
    if (nPosition < 0 || m_Outputs.empty())
        return -1;
    // The entries after the position first, the position itself last.
    return FindInTurn(m_Outputs, static_cast<std::size_t>(nPosition) + 1,
                      [nGroup](CGLElement* p) { return Belongs(p, nGroup); });
}

int CGLRoundRobinDeliveryDevice::SelectOutput(CGLElement* pLoad, std::string& strName, int nGroup)
{
    if (pLoad == nullptr)
        return 0;
    CollectOutputs();
    SGroupEntry* pEntry = nullptr;
    // Group 0 takes the first entry, whatever its group, and so shares and moves that group's
    // turn. The start may then lie outside the entry's group; the group test in the walk below
    // skips it.
    for (SGroupEntry& entry : m_Entries)
        if (nGroup == 0 || entry.nGroup == nGroup)
        {
            pEntry = &entry;
            break;
        }
    if (pEntry == nullptr)
    {
        const int nFirst = FindFirstOutput(nGroup);
        if (nFirst < 0)
            return 0;
        m_Entries.push_back({nGroup, m_Outputs[static_cast<std::size_t>(nFirst)]});
        // Taken after push_back, which may move the entries; nothing is added while the pointer is
        // in use.
        pEntry = &m_Entries.back();
    }
    int nStart = IndexOf(pEntry->pStart);
    if (nStart < 0)
        nStart = FindFirstOutput(pEntry->nGroup);
    if (nStart < 0)
        return 0;
    const int n = static_cast<int>(m_Outputs.size());
    int i = nStart;
    // Counting the steps ends the walk even if it never returns to nStart, as when wrapping leads
    // to a first output that lies behind it.
    for (int nTaken = 0; nTaken < n; ++nTaken)
    {
        CGLElement* pOutput = m_Outputs[static_cast<std::size_t>(i)];
        auto* pConveyor = dynamic_cast<CGLConveyer*>(pOutput);
        // Needed because a plain step to i + 1 lands on outputs of any group; only the wrap at the
        // list's end filters by group.
        const bool bOtherGroup =
            nGroup != 0 && pConveyor != nullptr && pConveyor->GetGroupNo() != pEntry->nGroup;
        // A load exactly as long as the free room still fits.
        if (pOutput != nullptr && !bOtherGroup &&
            !(pLoad->GetLength() > pOutput->GetFreeRoom(this, pOutput)))
        {
            strName = pOutput->GetName();
            // The turn moves on from where the search started, not from the output chosen. With A
            // and C in group 1, B in group 2 and the start at A, a choice for group 1 moves the
            // start to index 2, C, even if A was full and C took the load.
            const int nNext = FindNextOutput(nGroup, nStart);
            pEntry->pStart = nNext < 0 ? nullptr : m_Outputs[static_cast<std::size_t>(nNext)];
            return 1;
        }
        i = i + 1 < n ? i + 1 : FindFirstOutput(pEntry->nGroup);
        if (i < 0)
            return 0; // no further output: the name stays
        if (i == nStart)
            break;
    }
    strName.clear();
    return 0;
}

void CGLRoundRobinDeliveryDevice::OnElementDeleted(CGLElement* pGone)
{
    // An entry never keeps a deleted output: its next search starts at the group's first.
    for (SGroupEntry& entry : m_Entries)
        if (entry.pStart == pGone)
            entry.pStart = nullptr;
    // The list holds plain pointers, so it is dropped whole; SelectOutput fills it again.
    m_Outputs.clear();
    CGLElement::OnElementDeleted(pGone);
}

// ---- Drawing ----

void CGLRoundRobinDeliveryDevice::ShowContextMenu()
{
    TrackElementMenu(1, 458, nullptr); // shown as it is, not adapted by the device
}

void CGLRoundRobinDeliveryDevice::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        // No screen position is stored: drawing leaves the device as it is.
        glLoadName(static_cast<GLuint>(m_nId));
        const float L = m_fLength, H = m_fHeight, W = m_fWidth;
        if (m_nForm == 1)
        {
            SetGLColor(0.4f, 0.2f, m_fColor1B);
            ApplyStateColor(0.4f, 0.2f, m_fColor1B);
            // Plate and body together give the full height: for H = 2 the plate is 0.1 high and
            // the body 1.9.
            DrawSolidBox(W, L, H * 0.05f, 1);
            // The body stands on the plate, moved by a twentieth along every axis.
            glTranslatef(L * 0.05f, H * 0.05f, W * 0.05f);
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
            ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
            DrawSolidBox(W * 0.9f, L * 0.9f, H * 0.95f, 1);
        }
        else
        {
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
            ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
            DrawSolidBox(W, L, H, 1);
        }
    }
    glPopMatrix();
}

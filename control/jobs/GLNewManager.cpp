// The work-process manager: its chain of work-process names, record, type defaults and drawing.
#include "control/jobs/GLNewManager.h"

#include "control/jobs/GLJobManager.h"
#include "devices/RegisterAllClasses.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <set>
#include <utility>

#include "platform/Safeguards.h"

// Holds a work-process name that managers linked through "ControlConnect2" can share as a chain.
// Reading the name climbs from holder to holder to the head and takes the head's name, while
// setting it starts at the head and writes the name into each manager on the way down. Both
// directions remember the managers they have visited, so a ring of links cannot trap them. The
// class also stores its record, exchanges size and colour defaults with the profile, and draws a
// cone, with lines to its partners while selected.
IMPLEMENT_SERIAL(CGLNewManager, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
const char* const NEW_MANAGER_SECTION = "JobManager";
const char* const kUndefinedProcess = "未定義作業プロセス";

// The first element holding pElement on "ControlConnect2", or none.
CGLElement* FirstHolder(CGLElement* pElement)
{
    // Only the first incoming connection is followed, so with several holders the link order
    // decides which chain an element belongs to.
    const std::string& strName = ControlConnectName(2);
    CConnectionPos pos = FindIncomingConnection(pElement, strName);
    return pos ? GetNextConnection(strName, pos) : nullptr;
}
} // namespace

void RegisterNewManagerClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLNewManager>();
}

bool IsJobManagerElement(const CObject* pObject)
{
    return dynamic_cast<const CGLJobManager*>(pObject) != nullptr;
}

const std::pair<const char*, const char*>* CGLNewManager::WorkProcessTable(int& nCount)
{
    // The entries pair a display text with its code and are not sorted by code: "51" comes before
    // "32". A search has to go through the whole table.
    static const std::pair<const char*, const char*> aTable[] = {
        {"未定義作業(00)", "00"},
        {"入荷作業(11)", "11"},
        {"入荷検品(12)", "12"},
        {"入庫作業(13)", "13"},
        {"入庫荷揃え作業(14)", "14"},
        {"出庫作業(21)", "21"},
        {"分岐作業(22)", "22"},
        {"荷揃作業(23)", "23"},
        {"梱包作業(24)", "24"},
        {"出荷仮置作業(25)", "25"},
        {"出荷前ピッキング作業(26)", "26"},
        {"出荷検品作業(27)", "27"},
        {"出荷搬送作業(28)", "28"},
        {"出荷搬送作業(ケース自動倉庫/回転棚）(29)", "29"},
        {"積込作業(31)", "31"},
        {"出荷前仕分け作業(33)", "33"},
        {"仕分け作業(34)", "34"},
        {"仕分け作業（ピースソータ）(35)", "35"},
        {"補充作業(51)", "51"},
        {"棚卸し作業(32)", "32"},
    };
    // The count comes from the array itself, so adding a row needs no other change here.
    nCount = static_cast<int>(std::size(aTable));
    return aTable;
}

CGLNewManager::CGLNewManager()
{
    CGLNewManager::InitializeElement();
}

void CGLNewManager::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nVersion = NEW_MANAGER_VERSION;
    SetSize(0.3f, 0.3f, 1.2f); // length, width, height
    SetColor1(0.2f, 0.8f, 0.2f);
    m_strWorkProcessName = kUndefinedProcess;
    m_nFirstValue = m_nSecondValue = m_nThirdValue = 0;
    // The defaults are loaded after the built-in size and colour, which would otherwise replace
    // them.
    LoadTypeDefaults(this);
}

// ---- Chain ----

CGLNewManager* CGLNewManager::FindChainHead()
{
    // Climbs one holder at a time. If A holds B and B holds C, a call on C goes to B and then
    // returns A. A manager that nobody holds is its own head.
    CGLNewManager* pCurrent = this;
    std::set<const CGLElement*> visited{this};
    for (;;)
    {
        CGLElement* pHolder = FirstHolder(pCurrent);
        if (pHolder == nullptr)
            return pCurrent;
        auto* pManager = dynamic_cast<CGLNewManager*>(pHolder);
        // A holder of another class ends the chain, and the manager below it is the head.
        if (pManager == nullptr)
            return pCurrent;
        // A ring that does not pass this manager would walk forever: any repeat is a loop.
        if (!visited.insert(pManager).second)
        {
            ShowMessageBox(
                qtext::Format(LoadResourceString(475).c_str(), pCurrent->m_strName.c_str()));
            // After the message, null tells the callers that a ring has no head.
            return nullptr;
        }
        if (FirstHolder(pManager) == nullptr)
            return pManager;
        pCurrent = pManager;
    }
}

CGLNewManager* CGLNewManager::NextInChain()
{
    const std::string& strName = ControlConnectName(2);
    CConnectionPos pos = FindConnection(this, strName);
    // Follows the first outgoing link only, and a partner of another class ends the chain with
    // null.
    return pos ? dynamic_cast<CGLNewManager*>(GetNextConnection(strName, pos)) : nullptr;
}

std::string CGLNewManager::GetChainWorkProcessName()
{
    CGLNewManager* pHead = FindChainHead();
    // A ring gives an empty name, although the managers in it have names of their own.
    return pHead != nullptr ? pHead->m_strWorkProcessName : std::string();
}

void CGLNewManager::SetChainWorkProcessName(const std::string& strName)
{
    std::set<const CGLNewManager*> visited;
    // With a ring above, the head is null and no name is changed. The visited set is still needed
    // on the way down, because links below a valid head can lead back to a manager already passed.
    for (CGLNewManager* p = FindChainHead(); p != nullptr && visited.insert(p).second;
         p = p->NextInChain())
        p->SetWorkProcessName(strName);
}

// ---- Record and type defaults ----

void CGLNewManager::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // The version word is written and read over: every version holds the same fields.
    ar.SerializeVersion(NEW_MANAGER_VERSION, CArchive::EVERY_VERSION, "CGLNewManager");
    // The order of these calls is the record's layout, with the second value before the first.
    // Sorting them would swap the two values in stored models.
    ar.Field(m_strWorkProcessName);
    ar.Field(m_strSecondText);
    ar.Field(m_strThirdText);
    ar.Field(m_nSecondValue);
    ar.Field(m_nFirstValue);
    ar.Field(m_nThirdValue);
    m_LocalFrame.Serialize(ar);
    m_nVersion = NEW_MANAGER_VERSION;
}

std::string CGLNewManager::FormatFloat(float fValue)
{
    // The format prints six decimals, so 0.5 becomes "0.500000".
    return qtext::Format("%-f", static_cast<double>(fValue));
}

void CGLNewManager::WriteProfileDefaults(const std::string& s, const std::string& f)
{
    WriteProfileFloat(s, f, "Length", m_fLength);
    WriteProfileFloat(s, f, "Height", m_fHeight);
    WriteProfileFloat(s, f, "Width", m_fWidth);
    WriteProfileColor1(s, f, this);
}

// Covers the same keys as WriteProfileDefaults. A default added to one has to be added to the
// other, or it would be written and never read back, or the reverse.
void CGLNewManager::SyncProfileDefaults(const std::string& s, const std::string& f)
{
    using E = CGLElement;
    auto* p = static_cast<E*>(this);
    SyncProfileFloat(s, f, "Length", p, &E::GetLength, &E::SetLength);
    SyncProfileFloat(s, f, "Height", p, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(s, f, "Width", p, &E::GetWidth, &E::SetWidth);
    SyncProfileColor1(s, f, this);
}

void CGLNewManager::ExchangeProfileDefaults(int bWrite)
{
    // Passes both directions as functions, leaving ExchangeProfileSection to work with the one
    // that bWrite asks for.
    ExchangeProfileSection(
        bWrite, NEW_MANAGER_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfileDefaults(s, f); },
        [this](const std::string& s, const std::string& f) { SyncProfileDefaults(s, f); });
}

// ---- Drawing ----

void CGLNewManager::ShowContextMenu()
{
    TrackElementMenu(3, 440, this);
}

void CGLNewManager::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // Held by another element, it is drawn by that one: hidden, only when hidden elements show.
    const bool bDrawn = bShape && (IsVisible() || IsShowingHiddenElements(pView));
    if (bDrawn)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        // Selected, it shows the selection colour as every element does.
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawCone(m_fLength, m_fHeight, 8, 1);
    }
    glPopMatrix();
    // The element's own placement has been popped by now, so the lines below can use world
    // coordinates. They appear only for a manager that is both drawn and selected.
    if (!bDrawn || !IsSelected())
        return;
    // Lines to the partners, in the world frame. They are drawn from the world positions
    // themselves, so the stored frame block is not recaptured here: drawing only reads the model.
    auto line = [this](CGLElement* pOther, float r, float g, float b)
    {
        SetGLColor(r, g, b);
        glLineWidth(1.0f);
        glBegin(GL_LINES);
        // The height goes into the second coordinate, since y points up in the drawing. The line
        // starts at half the manager's height: at position 0 with the default height of 1.2, that
        // is 0.6.
        glVertex3f(GetLocalX(), m_fPositionZ + m_fHeight * 0.5f, m_fPositionY);
        glVertex3f(pOther->GetPositionX(), pOther->GetPositionZ(), pOther->GetPositionY());
        glEnd();
    };
    // One row for each connection number and direction. In both pairs the incoming links get the
    // darker shade of the outgoing colour.
    struct
    {
        int nConnect;
        bool bIncoming;
        float r, g, b;
    } const aLinks[] = {{1, false, 0.5f, 0.9f, 0.5f},
                        {1, true, 0.3f, 0.6f, 0.3f},
                        {2, false, 0.8f, 0.8f, 0.0f},
                        {2, true, 0.6f, 0.5f, 0.1f}};
    for (const auto& l : aLinks)
    {
        const std::string& strName = ControlConnectName(l.nConnect);
        for (CConnectionPos pos = l.bIncoming ? FindIncomingConnection(this, strName)
                                              : FindConnection(this, strName);
             pos;)
            if (CGLElement* p = GetNextConnection(strName, pos))
                line(p, l.r, l.g, l.b);
    }
}

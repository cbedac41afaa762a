/*
 * Shows a label window beside each partner of an element's named connections. ShowFor walks a
 * fixed set of connection names in both directions, BuildConnectionLabel words each hit, and the
 * caller's two callbacks supply the screen position and the window. The created windows are owned
 * here and pile up over repeated ShowFor calls until HideAll drops them. The texts come from
 * string resources unless an element carries a caption of its own for the connection.
 */
#include "elements/ConnectionLabels.h"

#include "elements/ElementRegistryServices.h"
#include "elements/GLElement.h"
#include "elements/NameLabel.h"
#include "elements/NamedConnections.h"
#include "platform/Messages.h"

#include <cstdlib>
#include <cstring>

namespace
{
const char kTaskMaster[] = "タスクマスター";

// On a match strRest receives what follows the prefix: "ControlConnect3" with "ControlConnect"
// gives "3", and a name equal to the prefix gives an empty rest. Without a match strRest stays
// untouched, so the chain of tests in BuildConnectionLabel can share one variable.
bool StartsWith(const std::string& s, const char* pszPrefix, std::string& strRest)
{
    const std::size_t n = std::strlen(pszPrefix);
    if (s.compare(0, n, pszPrefix) != 0)
        return false;
    strRest = s.substr(n);
    return true;
}

bool Caption(CGLElement* p, const std::string& strName, std::string& strOut)
{
    return p != nullptr && p->GetAttribute(strName, strOut) != 0;
}

bool IsBatchOperator(CGLElement* p)
{
    return p != nullptr && IsKindOfClassName(p, "CGLBatchOperator");
}

bool IsQuvController(CGLElement* p)
{
    return p != nullptr && IsKindOfClassName(p, "CGLQUVSorterController");
}

std::string S(unsigned nId)
{
    return LoadResourceString(nId);
}

// The control-connection text of a batch operator or a QUV controller X; empty for others.
std::string ControllerText(CGLElement* x, const std::string& strNumber)
{
    // A rest that is no number becomes 0, misses the special cases and ends in the plain text with
    // the rest appended.
    const int n = std::atoi(strNumber.c_str());
    if (IsBatchOperator(x))
    {
        if (n == 1)
            return S(706) + "(" + kTaskMaster + ")";
        if (n == 2)
            return S(706) + "(" + S(709) + ")";
        return S(706) + strNumber;
    }
    // The resources 711 to 716 follow the numbers 1 to 6, so their order matters: number 5 takes
    // text 715 and, being above 3, adds the task master.
    if (n >= 1 && n <= 3)
        return S(710) + "(" + S(710 + n) + ")";
    if (n >= 4 && n <= 6)
        return S(710) + "(" + S(710 + n) + kTaskMaster + ")";
    if (n == 7)
        return S(710) + "(" + S(717) + ")";
    return S(710) + strNumber;
}

std::string ControlText(CGLElement* e, bool bOutgoing, CGLElement* p, const std::string& strNumber)
{
    // The element's own controller role goes before the partner's. The partner's role counts only
    // for an incoming connection, where the partner is the holder.
    if (IsBatchOperator(e) || IsQuvController(e))
        return ControllerText(e, strNumber);
    if (!bOutgoing && (IsBatchOperator(p) || IsQuvController(p)))
        return ControllerText(p, strNumber);
    // Number 1 of a terminal has no text of its own; its label is left with the incoming mark and
    // the partner's name.
    if (!bOutgoing && p != nullptr && IsKindOfClassName(p, "CGLQUVTerminal"))
        return strNumber == "1" ? std::string() : "(" + S(718) + ")";
    return S(719) + strNumber;
}
} // namespace

CConnectionLabels::CConnectionLabels() = default;

CConnectionLabels::~CConnectionLabels()
{
    HideAll();
}

void CConnectionLabels::HideAll()
{
    for (const std::unique_ptr<CNameLabel>& pWindow : m_Windows)
        pWindow->Hide();
    m_Windows.clear();
    m_bShown = false;
}

// The values are also kept for windows that ShowFor creates later; HideAll does not reset them.
void CConnectionLabels::SetDisplay(bool bKeepShown, float fSeconds)
{
    m_bKeepShown = bKeepShown;
    m_fDisplayTime = fSeconds;
    for (const std::unique_ptr<CNameLabel>& pWindow : m_Windows)
        pWindow->SetDisplay(bKeepShown, fSeconds);
}

void CConnectionLabels::ShowFor(CGLElement* pElement, const Projector& project,
                                const LabelFactory& create)
{
    if (pElement == nullptr)
        return;
    const auto Visit = [&](const std::string& strName, bool bOutgoing)
    {
        CConnectionPos pos = bOutgoing ? FindConnection(pElement, strName)
                                       : FindIncomingConnection(pElement, strName);
        // GetNextConnection moves pos on, so it has to run before any of the continues, or the
        // loop would not end.
        while (pos)
        {
            CGLElement* pPartner = GetNextConnection(strName, pos);
            if (pPartner == nullptr)
                continue;
            const std::string strText =
                BuildConnectionLabel(pElement, strName, bOutgoing, pPartner);
            // Text and position are settled before a window is requested, so a partner without
            // either costs no window.
            int x = 0, y = 0;
            if (strText.empty() || !project(pPartner, x, y))
                continue;
            std::unique_ptr<CNameLabel> pWindow = create();
            if (pWindow == nullptr)
                continue;
            pWindow->SetDisplay(m_bKeepShown, m_fDisplayTime);
            // The window is kept even when Show fails; GetCount can therefore be above zero while
            // IsShown is still false.
            if (pWindow->Show(x, y, strText))
                m_bShown = true;
            m_Windows.push_back(std::move(pWindow));
        }
    };
    const auto VisitNumbered = [&](const char* pszPrefix, int nCount, bool bOutgoing)
    {
        for (int i = 1; i <= nCount; ++i)
            Visit(pszPrefix + std::to_string(i), bOutgoing);
    };
    // The numbered names make 22 lookups per direction. A partner joined by several connections
    // gets a window for each of them.
    for (const bool bOutgoing : {true, false})
    {
        VisitNumbered("TargetDeviceConnect", 8, bOutgoing);
        VisitNumbered("JobRequestConnect", 6, bOutgoing);
        VisitNumbered("ControlConnect", 8, bOutgoing);
    }
    Visit("ReserveTargetConnect1", false);
    Visit("ReserveTargetConnect1", true);
    for (const char* pszName : {"TakeJobConnect", "HelpConnect"})
    {
        Visit(pszName, true);
        Visit(pszName, false);
    }
}

// The partner must not be null, since its name ends every label. A name outside the five known
// families returns an empty text, which ShowFor skips.
std::string CConnectionLabels::BuildConnectionLabel(CGLElement* e, const std::string& strName,
                                                    bool bOutgoing, CGLElement* p)
{
    const std::string strIncoming = bOutgoing ? std::string() : S(12270);
    std::string strNumber, strCaption, strText;
    if (StartsWith(strName, "TargetDeviceConnect", strNumber))
    {
        // The holder's own caption first; the partner's serves both sides.
        if ((bOutgoing && Caption(e, strName, strCaption)) || Caption(p, strName, strCaption))
            strText = strCaption;
        else if (IsBatchOperator(e) || (!bOutgoing && IsBatchOperator(p)))
            strText = S(706) + "(" + S(705) + ")";
        else
            strText = S(707) + strNumber;
        // Here the incoming mark follows a caption too; in the other families it is added only to
        // the resource texts.
        strText += strIncoming;
    }
    else if (StartsWith(strName, "ReserveTargetConnect", strNumber))
        strText = Caption(p, strName, strCaption) ? strCaption : S(708) + strIncoming;
    else if (StartsWith(strName, "JobRequestConnect", strNumber))
    {
        // The caption is looked up without the number, so all job request connections of an
        // element share one. The receiving side's caption is preferred: the partner's when
        // outgoing, the element's own when incoming.
        if (bOutgoing && Caption(p, "JobRequestConnect", strCaption))
            strText = S(722) + strCaption + ")";
        else if (Caption(e, "JobRequestConnect", strCaption))
            strText = strCaption;
        else
            strText = S(721) + strNumber + strIncoming;
    }
    else if (StartsWith(strName, "ControlConnect", strNumber))
        strText = Caption(p, strName, strCaption)
                      ? strCaption
                      : ControlText(e, bOutgoing, p, strNumber) + strIncoming;
    else if (strName == "TakeJobConnect")
        strText = S(720) + strIncoming;
    else if (strName == "HelpConnect")
        strText = S(12271) + strIncoming;
    else
        return {};
    return strText + ":" + p->GetName();
}

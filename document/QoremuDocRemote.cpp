// One-line layout commands from an outside planning system (the TCP command server hands them
// over): start and stop the run, create, delete, move and turn elements, add racks to a stock.
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "platform/Object.h"
#include "platform/Text.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/Safeguards.h"

namespace
{
enum : unsigned
{
    ID_PLACE_STRAIGHT_CONVEYER = 32780,
    ID_PLACE_STOCK = 33124,
    ID_ADD_RACK = 33171,
};

const char kParseError[] = "Parse Error";

// Reads as the C library's strtod would in the "C" locale, whatever the user's decimal separator
// is (a peer sends "1.5"): leading blanks and a sign, an exponent, "inf" and "nan". A text that
// is no number reads as 0; one beyond a double as infinite, one below its least as 0.
double Number(const std::string& str)
{
    std::string_view s = str;
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    if (s.size() > 1 && s.front() == '+' && s[1] != '-')
        s.remove_prefix(1);
    double d = 0.0;
    const auto [pEnd, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (ec == std::errc::result_out_of_range)
    {
        const std::string_view strNumber = s.substr(0, static_cast<std::size_t>(pEnd - s.data()));
        if (strNumber.find("e-") != std::string_view::npos ||
            strNumber.find("E-") != std::string_view::npos)
            return 0.0;
        return s.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return ec == std::errc() ? d : 0.0;
}
} // namespace

CGLElement* CQoremuDoc::GetLastElement() const
{
    for (std::size_t i = m_ElementList.SlotCount(); i-- > 0;)
        if (CGLElement* p = m_ElementList.Slot(i))
            return p;
    return nullptr;
}

bool CQoremuDoc::IsRemotePointFinite(const std::vector<std::string>& aFields)
{
    // "nan", "inf" and numbers beyond a float would put the element nowhere.
    for (std::size_t i = 2; i <= 4; ++i)
        if (!std::isfinite(static_cast<float>(Number(aFields[i]))))
            return false;
    return true;
}

void CQoremuDoc::SetRemotePoint(const std::vector<std::string>& aFields)
{
    // Plan position first and height last on the line; the model's point order is
    // (X, height, Y).
    if (m_arrFixedPlacePoint.size() < 3)
        m_arrFixedPlacePoint.resize(3, 0.0);
    m_arrFixedPlacePoint[0] = Number(aFields[2]);
    m_arrFixedPlacePoint[1] = Number(aFields[4]);
    m_arrFixedPlacePoint[2] = Number(aFields[3]);
}

void CQoremuDoc::ExecuteRemoteCommand(const std::string& strLine, std::string& strReply)
{
    std::vector<std::string> aFields = qtext::Split(strLine, ',');
    for (std::string& str : aFields)
        qtext::Trim(str);
    const std::string& strWord = aFields[0];
    const std::size_t nFields = aFields.size();

    if (strWord == "START")
    {
        StartSimulation();
        strReply = "START Simulation";
    }
    else if (strWord == "STOP")
    {
        StopSimulation(1, 0);
        strReply = "STOP Simulation";
    }
    else if (strWord == "CREATE")
    {
        if (nFields < 5)
        {
            strReply = kParseError;
            return;
        }
        unsigned nCommand = 0;
        if (aFields[1] == "CONVEYER")
            nCommand = ID_PLACE_STRAIGHT_CONVEYER;
        else if (aFields[1] == "STOCK2")
            nCommand = ID_PLACE_STOCK;
        else
            return; // a kind not made remotely: no reply, whatever its numbers
        if (!IsRemotePointFinite(aFields))
        {
            strReply = kParseError;
            return;
        }
        CGLElement* pLastBefore = GetLastElement();
        m_bUseFixedPlacePoint = 1;
        SetRemotePoint(aFields);
        OnCreationCommand(nCommand);
        ExecutePlacement();
        m_bUseFixedPlacePoint = 0;
        // Only a creation that happened names an element: a failed one must not answer with
        // whatever element happens to be last.
        CGLElement* pLast = GetLastElement();
        if (pLast != nullptr && pLast != pLastBefore)
            strReply = pLast->GetName();
    }
    else if (strWord == "DELETE")
    {
        CGLElement* p = nFields < 2 ? nullptr : FindElement(aFields[1]);
        if (p == nullptr)
        {
            strReply = kParseError;
            return;
        }
        // The removal may delete the element: its name is taken first. It is the user's delete
        // of the element alone: the loads it holds and what hangs on it go along, a locked
        // element stays, it is one undo step, and while the model runs the element leaves at
        // the end of the step. The user's selection is kept around it.
        const std::string strName = p->GetName();
        CElementList kept;
        for (CGLElement* q : m_SelectionList)
            if (q != p)
                kept.push_back(q);
        ClearSelection();
        SelectElement(p);
        OnDelete();
        const bool bGone = !IsInElementList(p) || m_RemovalQueue.Contains(p);
        ClearSelection();
        for (CGLElement* q : kept)
            if (IsInElementList(q))
                SelectElement(q);
        strReply = bGone ? strName : kParseError;
    }
    else if (strWord == "ADD_RACK")
    {
        CGLElement* p = nFields < 2 ? nullptr : FindElement(aFields[1]);
        const CRuntimeClass* pStock = CRuntimeRegistry::Global().Find("CGLStock");
        if (p == nullptr || pStock == nullptr || !p->IsKindOf(pStock))
        {
            strReply = kParseError;
            return;
        }
        // The stock becomes the selected element (first in the list) without its own selected
        // mark, as the add-rack command wants it; it stays selected afterwards. One the user had
        // selected already moves to the front: twice in the list, a delete of the selection
        // would remove it twice.
        if (m_SelectionList.empty() || m_SelectionList.front() != p)
        {
            std::erase(m_SelectionList, p);
            m_SelectionList.insert(m_SelectionList.begin(), p);
        }
        // A stock in a group whose leader the user picked is still the element the add-rack
        // command acts on: the leader stands for the group only while members are not asked.
        const int nMembersMode = m_nGroupMembersMode;
        m_nGroupMembersMode = 1;
        OnCreationCommand(ID_ADD_RACK);
        m_nGroupMembersMode = nMembersMode;
        ExecutePlacement();
        if (CGLElement* pLast = GetLastElement())
            strReply = pLast->GetName();
    }
    else if (strWord == "MOVE" || strWord == "ROTATE")
    {
        CGLElement* p = nFields < 5 ? nullptr : FindElement(aFields[1]);
        if (p == nullptr || !IsRemotePointFinite(aFields))
        {
            strReply = kParseError;
            return;
        }
        SetRemotePoint(aFields);
        const auto a = static_cast<float>(m_arrFixedPlacePoint[0]);
        const auto b = static_cast<float>(m_arrFixedPlacePoint[1]);
        const auto c = static_cast<float>(m_arrFixedPlacePoint[2]);
        const auto pose = [p]
        {
            return std::array<float, 6>{p->GetPositionX(), p->GetPositionZ(), p->GetPositionY(),
                                        p->GetRotationX(), p->GetRotationZ(), p->GetRotationY()};
        };
        const std::array<float, 6> before = pose();
        if (strWord == "MOVE")
            p->MoveBy(a, b, c);
        else
            p->RotateBy(a, b, c);
        // The views show a changed layout as they show a creation.
        if (pose() != before && (!IsRunning() || m_bAnimation == 0))
            RedrawAllViews();
        strReply = strWord;
    }
}

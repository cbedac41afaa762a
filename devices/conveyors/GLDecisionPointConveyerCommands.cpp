// The decision point's text commands and FinishBranch report, its named values, properties, type
// defaults and small answers (kind code, connection counts, dimension limits).
#include "devices/conveyors/BranchingParts.h"
#include "devices/conveyors/ConveyerMessaging.h"
#include "devices/conveyors/ConveyerPorts.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/MergeProfileKeys.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/Safeguards.h"

namespace
{
// The refusal in ExecuteCommand and the report in ReportFinishBranch both get their messaging
// object here, so the two kinds of answer go out under the same settings.
CConveyerMessaging DecisionPointConveyerCommandsMessaging(CGLElement& element)
{
    return CConveyerMessaging(element, CConveyerMessaging::EArrivalReports::First);
}
} // namespace

// ---- Commands and the FinishBranch report ----

void CGLDecisionPointConveyer::ExecuteCommand(CMessage* pRaw)
{
    // Taking ownership at once means that every early return frees the message; the one path that
    // keeps it must release it explicitly.
    std::unique_ptr<CMessage> pMessage(pRaw); // ours from here on
    if (!pMessage || pMessage->GetCommand() != "SetReportEvent")
        return; // no other command: the message is freed
    if (pMessage->GetEventName() == "FinishBranch")
    {
        // The queue holds raw pointers, so release() hands the request over to it. Nothing is
        // answered now: the request waits until ReportFinishBranch finds it by its event name.
        m_MessageQueue.push_back(pMessage.release());
        return;
    }
    char sz[96];
    // The precision bounds the text: 6 characters of "Error(", at most 80 of the command, the
    // bracket and the terminator make 88, which fits the 96. Here the result is
    // "Error(SetReportEvent)", as no other command gets this far.
    std::snprintf(sz, sizeof sz, "Error(%.80s)", pMessage->GetCommand().c_str());
    pMessage->SetCommand(sz);
    pMessage->SetStringParam("ErrorInfo", "Unknown Report Event");
    // The refused request itself becomes the answer, so its sender has to be copied before the
    // next line overwrites it with this element's name; Text3 then carries the old sender.
    const std::string strSender = pMessage->GetSenderName();
    pMessage->SetSenderName(m_strName);
    pMessage->SetText3(strSender);
    // Copied out first because the message is moved away in the call below, and the destination
    // must not depend on a message that has already changed hands.
    const std::string strOrigin = pMessage->GetOriginName();
    DecisionPointConveyerCommandsMessaging(*this).Deliver(strOrigin, std::move(pMessage));
}

// Answers 1 when a report was delivered, and 0 for a null argument, another event, or when no
// FinishBranch request is queued.
int CGLDecisionPointConveyer::ReportFinishBranch(const char* pszEvent, CGLElement* pLoad)
{
    // The null test has to come first: building a string_view from a null pointer is undefined.
    if (pszEvent == nullptr || pLoad == nullptr || std::string_view(pszEvent) != "FinishBranch")
        return 0;
    // The first matching request in the queue is the one answered. It is not taken out, so the
    // same request serves each later load too.
    auto it = std::find_if(m_MessageQueue.begin(), m_MessageQueue.end(),
                           [](const CMessage* p) { return p->GetEventName() == "FinishBranch"; });
    if (it == m_MessageQueue.end())
        return 0;
    auto pReport = std::make_unique<CMessage>();
    // The report starts as a copy of the request and the fields that differ are set afterwards.
    // The queued original stays unchanged for the next report.
    pReport->CopyFrom(**it);
    pReport->SetCommand("ReportEvent");
    pReport->SetSenderName(m_strName);
    const int nBranchStatus = pLoad->GetBranchStatus();
    const int nPartType = pLoad->GetPartType();
    pReport->SetIntParam("PartType", nPartType);
    pReport->SetIntParam("BranchStatus", nBranchStatus);
    // The part type picks the source of the ID: type 1 takes LoadInfo1, any other value LoadInfo2.
    pReport->SetStringParam("PartID",
                            nPartType == 1 ? pLoad->GetLoadInfo1() : pLoad->GetLoadInfo2());
    // The origin is read from the queued request and not from the report, which is moved in this
    // same call; the order in which arguments are evaluated is not fixed.
    DecisionPointConveyerCommandsMessaging(*this).Deliver((*it)->GetOriginName(),
                                                          std::move(pReport));
    // The trace line is extra: without a document the report has still been delivered and the
    // answer is still 1.
    if (m_pDocument)
    {
        m_pDocument->TraceEvent(LogTextReportEventFinish(nBranchStatus, pLoad->GetName()), 0, 1,
                                this);
    }
    return 1;
}

// ---- Values ----

void CGLDecisionPointConveyer::GetValueList(std::vector<std::string>& list)
{
    // Each entry is a name and its type joined by a comma. The assignment replaces whatever the
    // caller's list held. A name added here also needs an answer in GetValue.
    list = {"Speed,FLOAT", "EntrySpace,FLOAT", "Power,BOOL", "ChildCount,INTEGER"};
}

void CGLDecisionPointConveyer::GetSetValueList(std::vector<std::string>& list)
{
    list = {"Speed,FLOAT", "Power,BOOL"};
}

int CGLDecisionPointConveyer::GetValue(const std::string& strName, CMessageParam& param)
{
    // Class properties are asked first, so a property of the same name would hide the computed
    // values below. Speed and Power have no case here and rely on this call.
    if (GetClassPropertyValue(this, strName, param))
        return 1;
    // These two are worked out on request and have no setter. ChildCount is the size of m_WorkList
    // alone; loads in the branch lists are not in it.
    if (strName == "EntrySpace")
        param.SetFloat(GetFreeRoom(nullptr, nullptr));
    else if (strName == "ChildCount")
        param.SetInt(static_cast<int>(m_WorkList.size()));
    else
        return 0;
    return 1;
}

int CGLDecisionPointConveyer::SetValue(const std::string& strName, CMessageParam& param)
{
    // The name goes straight to the class properties; it is not compared with the names
    // GetSetValueList gives.
    return SetClassPropertyValue(this, strName, param) ? 1 : 0;
}

// ---- Small answers ----

int CGLDecisionPointConveyer::GetShapeKind()
{
    // ShowContextMenu and GetStandardProperties switch on these codes, so a changed or added code
    // must be followed there. They do not run in the order of the sides: the cross is 9 and the T
    // is 8.
    switch (m_nRightLeft)
    {
    case SIDE_RIGHT:
        return 6;
    case SIDE_LEFT:
        return 7;
    case SIDE_CROSS:
        return 9;
    case SIDE_T:
        return 8;
    default:
        return 0;
    }
}

void CGLDecisionPointConveyer::ShowConnectionMenu(const std::vector<std::string>& names)
{
    TrackStringMenu(IsCross() ? 9 : 4, names, 433);
}

void CGLDecisionPointConveyer::ShowContextMenu()
{
    // The cross (9) has no case of its own and shares the default with the unknown form (0).
    switch (GetShapeKind())
    {
    case 6:
        TrackElementMenu(10, 396, this);
        break;
    case 7:
        TrackElementMenu(11, 396, this);
        break;
    case 8:
        TrackElementMenu(4, 433, this);
        break;
    default:
        TrackElementMenu(9, 433, this);
        break;
    }
}

// An attached stopper or sensor is found in its own list, so that an undone deletion puts it back
// there and it is drawn with the element again.
int CGLDecisionPointConveyer::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    // The attached list is searched first, and the lanes only if the child is not there. The kind
    // and index reported are what InsertChildAt takes to put the child back.
    if (FindAttachedPlace(m_TargetList, pChild, pKind, pIndex))
        return 1;
    // Branch 2 answers the own-lane kind, not 1: kind 1 is the element base's second work list.
    return FindPlaceWithLane(*this, m_BranchList2, pChild, pKind, pIndex);
}

int CGLDecisionPointConveyer::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    // Any kind but PLACE_ATTACHED belongs to a lane, and the same branch 2 list is passed as in
    // FindChildPlace, so that both agree on what a kind means.
    if (nKind != PLACE_ATTACHED)
        return InsertAtPlaceWithLane(*this, m_BranchList2, pChild, nKind, nIndex);
    // This looks through the lanes as well as the attached list; the place itself is not wanted,
    // hence the null pointers.
    if (FindChildPlace(pChild, nullptr, nullptr))
        return 0; // already held: a swap back must not hold it twice
    return InsertAttachedAt(m_TargetList, pChild, nIndex);
}

void CGLDecisionPointConveyer::TakeBackReadPart(CGLElement* pPart)
{
    ::TakeBackReadPart(*this, m_TargetList, pPart);
}

bool CGLDecisionPointConveyer::GetConnectionCounts(int* pInlets, int* pOutlets)
{
    // Either pointer may be null when the caller wants only the other count.
    if (pInlets)
        *pInlets = 0;
    // By form, not class: a point made a cross through Right_Left routes to branch 2, so it can
    // be wired to it too.
    if (pOutlets)
        *pOutlets = IsCross() ? 2 : 1;
    return true;
}

float CGLDecisionPointConveyer::GetDimensionOffset(int nKind, int bUpper)
{
    // An empty result means the kind is not one of the branching dimensions, and the element base
    // answers instead.
    const std::optional<float> f =
        BranchingParts::DimensionLimit(*this, nKind, bUpper, true, 10.0f, 90.0f);
    return f ? *f : CGLElement::GetDimensionOffset(nKind, bUpper);
}

float CGLDecisionPointConveyer::GetDimensionOffset2(int bWrite, int nKind, float fValue)
{
    // The handle kind is turned into the address of the member it edits, so reading and writing
    // share one mapping. Null means the handle belongs to the base class.
    float* pField =
        BranchingParts::DimensionHandleField(nKind, &m_fBranchPosition, &m_fBranchPosition2,
                                             &m_fBranchLength, &m_fKakudo, &m_fBranchLength2);
    if (pField == nullptr)
        return CGLElement::GetDimensionOffset2(bWrite, nKind, fValue);
    if (!bWrite)
        return *pField;
    // Stored as given (an undo puts back what it read); the angle through its own setter.
    if (pField == &m_fKakudo)
        SetKakudo(fValue);
    else
        *pField = fValue;
    return 0.0f;
}

// Dragging, the property rows and the profile all come through here. A refused value leaves the
// old angle: 180 changes nothing, while 179.5 is stored, although the drawing clamps it to 179.
// NaN fails both comparisons and is refused too.
void CGLDecisionPointConveyer::SetKakudo(float f)
{
    // Refused only at 0 or 180 and beyond: there the branch runs along the main line, and the
    // geometry divides by the angle's sine. The handles' limits bound a drag, not the value.
    if (f > 0.0f && f < 180.0f)
        m_fKakudo = f;
}

// ---- Properties ----

void CGLDecisionPointConveyer::AddClassProperties(CPropertyList& list)
{
    using D = CGLDecisionPointConveyer;
    CGLElement::AddClassProperties(list);
    BranchingParts::AddLegsArrowSpeedRows<D>(list);
    AddFloatProperty(list, "BranchLength", &D::GetBranchLength, &D::SetBranchLength);
    AddFloatProperty(list, "Kakudo", &D::GetKakudo, &D::SetKakudo);
    AddIntProperty(list, "Right_Left", &D::GetRightLeft2, &D::SetRightLeft2);
    // Has to follow the calls that add the common rows, since it can only take out what is already
    // in the list.
    RemoveColor3Properties(list);
    AddBoolProperty(list, "RotateBranchElementBox", &D::GetRotateBranchElementBox,
                    &D::SetRotateBranchElementBox);
    AddIntProperty(list, "StationNumber", &D::GetStationNumber, &D::SetStationNumber);
    AddFloatProperty(list, "BranchSetupTime", &D::GetBranchSetupTime, &D::SetBranchSetupTime);
    AddBoolProperty(list, "InputRotation", &D::GetInputRotation, &D::SetInputRotation);
    AddFloatProperty(list, "InputRotationAngle", &D::GetInputRotationAngle,
                     &D::SetInputRotationAngle);
    AddBoolProperty(list, "BranchFlag", &D::GetBranchFlag, &D::SetBranchFlag);
    AddIntProperty(list, "BunkiKan", &D::GetBunkiKan, &D::SetBunkiKan);
    AddBoolProperty(list, "LogChildElementCount", &D::GetLogChildElementCount,
                    &D::SetLogChildElementCount);
}

void CGLDecisionPointConveyer::GetStandardProperties(CPropertyList& list)
{
    using D = CGLDecisionPointConveyer;
    using E = CGLElement;
    BuildStandardProperties(list);
    // The standard "Dimention" group is dropped so that the one built next, with rows chosen by
    // the form, takes its place.
    for (const char* psz : {"Dimention", "BarCode", "Color3"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "Start_Length", &D::GetBranchPosition, &D::SetBranchPosition);
    // The same member appears under different names by form. m_fBranchPosition2 is End_Length on
    // the right, left and cross forms, but in the T it is the length of the left arm, as DrawDecks
    // uses it.
    switch (GetShapeKind())
    {
    case 6:
    case 7:
        AddLengthProperty(dim, "End_Length", &D::GetBranchPosition2, &D::SetBranchPosition2);
        AddLengthProperty(dim, GetShapeKind() == 6 ? "RBranch_Length" : "LBranch_Length",
                          &D::GetBranchLength, &D::SetBranchLength);
        break;
    case 8:
        AddLengthProperty(dim, "LBranch_Length", &D::GetBranchPosition2, &D::SetBranchPosition2);
        AddLengthProperty(dim, "RBranch_Length", &D::GetBranchLength, &D::SetBranchLength);
        break;
    case 9:
        AddLengthProperty(dim, "LBranch_Length", &D::GetBranchLength, &D::SetBranchLength);
        AddLengthProperty(dim, "RBranch_Length", &D::GetBranchLength2, &D::SetBranchLength2);
        AddLengthProperty(dim, "End_Length", &D::GetBranchPosition2, &D::SetBranchPosition2);
        break;
    default:
        break;
    }
    AddLengthProperty(dim, "Height", &E::GetHeight, &E::SetHeight);
    AddLengthProperty(dim, "Width", &E::GetWidth, &E::SetWidth);
    AddFloatProperty(dim, "Angle", &D::GetKakudo, &D::SetKakudo);
    // "Form2" stands in both of these rows, as the name of the first and as the last argument of
    // the second, so take care when searching for it or renaming it.
    AddIntProperty(list, "Form2", &D::GetForm2, &D::SetForm2, "Form");
    AddIntProperty(list, "Form3", &D::GetForm3, &D::SetForm3, "Form2");
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "Legs", &D::GetLegs, &D::SetLegs);
}

// ---- Type defaults ----

void CGLDecisionPointConveyer::ExchangeProfileDefaults(int bWrite)
{
    // Each form has its own section, so defaults saved from a T do not reach a cross. Any side
    // value other than T, cross or left uses the R section.
    const char* pszSection = m_nRightLeft == SIDE_T       ? "T_DecisionPointConveyer"
                             : m_nRightLeft == SIDE_CROSS ? "Cross_DecisionPointConveyer"
                             : m_nRightLeft == SIDE_LEFT  ? "L_DecisionPointConveyer"
                                                          : "R_DecisionPointConveyer";
    // The writing function is passed before the reading one. Both run ExchangeProfileKeys, which
    // keeps the keys of the two directions in one place.
    ExchangeProfileSection(
        bWrite, pszSection,
        [this](const std::string& s, const std::string& f) { ExchangeProfileKeys(s, f, true); },
        [this](const std::string& s, const std::string& f) { ExchangeProfileKeys(s, f, false); });
}

void CGLDecisionPointConveyer::ExchangeProfileKeys(const std::string& strSection,
                                                   const std::string& strFile, bool bWrite)
{
    CMergeProfileKeys keys(strSection, strFile, bWrite);
    // The weights are written as whole numbers, the text cut before the first ".".
    auto weight = [&](const char* pszKey, float& f)
    {
        // A key that cannot be read falls through to the write, so even a reading pass fills it in
        // with the current weight. A weight of 2.7 is written as 2 and comes back as 2.
        std::string strText;
        double d = 0.0;
        if (!bWrite && ReadProfileValue(strSection, strFile, pszKey, strText, d))
            f = static_cast<float>(d);
        else
            WriteProfileWhole(strSection, strFile, pszKey, f);
    };
    keys.Speed("Speed", m_fSpeed);
    keys.Bool("Ratio", m_bRandomBranch);
    keys.Sizes(*this, m_fBranchPosition, m_fBranchPosition2, m_fBranchLength);
    // A file's angle goes through the setter, as a typed one does.
    float fAngle = m_fKakudo;
    // The local copy lets a bad angle from the file be refused with the old one kept; when
    // writing, the setter merely gets the current angle back.
    keys.Float("BranchAngle", fAngle);
    SetKakudo(fAngle);
    weight("MainLine", m_fMainRatio);
    weight("SubLine", m_fBranchRatio);
    if (IsCross())
        weight("SubLine2", m_fBranchRatio2);
    // Written for other readers; the element does not take it back.
    if (bWrite)
        WriteProfileBool(strSection, strFile, "BranchRotation", m_bTurnOnBranch != 0);
    keys.Colors(*this, false);
    keys.FormsArrowAndLegs(*this);
}

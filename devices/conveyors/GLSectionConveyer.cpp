// The section conveyor's data model: construction, forms and settings, side-inlet links, the
// archive record, properties and type defaults.
#include "devices/conveyors/GLSectionConveyer.h"

#include "devices/conveyors/ConveyerMessaging.h"
#include "devices/conveyors/MergeProfileKeys.h"
#include "document/QoremuDoc.h"
#include "elements/ElementChildList.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementListFind.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementUndoState.h"
#include "elements/FlowLinks.h"
#include "platform/Archive.h"

#include <algorithm>
#include <array>

#include "platform/Safeguards.h"

// Keeps a conveyor section's settings, feeder links and stored record consistent with its form
// number. ApplyForm derives the connection counts and the active form object from that number, so
// code that changes the form ends by calling it. Two side-inlet lists hold the devices that feed
// the section from the side; those devices own the links, so the lists must shrink whenever a link
// is cut, a device becomes a previous device or an element is deleted. ValidateSettings then
// brings the remaining settings within what the form offers, while undo and the archive carry the
// same lists along.
IMPLEMENT_SERIAL(CGLSectionConveyer, CGLElement, 1)

namespace
{
// Versions of the section record: what each added (older records keep the initial value).
enum : int
{
    SECTION_V2_COLORS = 2,
    SECTION_V3_CENTRED = 3, // up to 2 the position was the side edge
    SECTION_V4_HOLD_TIMER = 4,
    SECTION_V6_ENTRY_BLOCK = 6,
    SECTION_V7_PRIORITY_MODE = 7,
    SECTION_V8_PRIORITY_TIMER = 8,
    SECTION_V9_PRIORITY_X = 9,
    SECTION_V10_REQUESTERS = 10,
    // The number written on saving. A new field needs a new constant, this alias moved to it, and
    // a version test in Serialize, or older records would be read out of step. There is no
    // constant for 5: such a record is read exactly like one of version 4.
    SECTION_VERSION = SECTION_V10_REQUESTERS,
};

// Side inlets and branch exits of each form.
constexpr std::array<std::array<int, 2>, CGLSectionConveyer::FORM_COUNT> kConnectionCounts = {{
    {1, 1},
    {1, 1},
    {1, 0},
    {1, 0},
    {1, 0},
    {2, 0},
    {0, 1},
    {0, 1},
    {0, 1},
}};
// Indexed by form like the table above, so the two must keep the same order: form 0 answers 14 and
// form 5, the one with two side inlets, answers 13.
constexpr std::array<int, CGLSectionConveyer::FORM_COUNT> kFormCodes = {14, 15, 10, 11, 12,
                                                                        13, 7,  6,  8};

// Builds a new helper around the element on each call. Freeing, command handling and the archive
// all come through here, so they share the same arrival-report setting.
CConveyerMessaging SectionConveyerMessaging(CGLElement& element)
{
    return CConveyerMessaging(element, CConveyerMessaging::EArrivalReports::Every);
}

// An element's undo record with the section's two side-inlet lists.
class CSectionConveyerUndoState : public CElementUndoState
{
public:
    void Clear() override
    {
        CElementUndoState::Clear();
        m_SideInlets1.clear();
        m_SideInlets2.clear();
    }
    // A deleted element must leave the record too, or a later undo would put a dangling pointer
    // back into the section's side lists.
    void OnElementDeleted(CGLElement* p) override
    {
        CElementUndoState::OnElementDeleted(p);
        ListErase(m_SideInlets1, p);
        ListErase(m_SideInlets2, p);
    }
    // Adds the side feeders to the references the base collects, skipping null entries and
    // elements already in the list.
    bool CollectReferences(CElementList& list) const override
    {
        CElementUndoState::CollectReferences(list);
        for (const CElementList* pList : {&m_SideInlets1, &m_SideInlets2})
            for (CGLElement* p : *pList)
                if (p && !ListContains(list, p))
                    list.push_back(p);
        // True when the list holds anything at all, including what the caller had put in it
        // beforehand.
        return !list.empty();
    }
    // Plain pointers to feeders; the record does not own them.
    CElementList m_SideInlets1, m_SideInlets2;
};

} // namespace

// ---- Construction ----

CGLSectionConveyer::CGLSectionConveyer()
{
    // The form objects live inside the section and are bound before initialisation, because
    // InitializeElement ends by making one of them current.
    for (int n = 0; n < FORM_COUNT; ++n)
        m_FormObjects[n].Bind(this, n);
    CGLSectionConveyer::InitializeElement();
}

CGLSectionConveyer::~CGLSectionConveyer()
{
    // Comes before the test for a closing document, so the messaging part is freed in that case as
    // well.
    SectionConveyerMessaging(*this).Free();
    // With no document, or one that is closing, the neighbours are left untouched: feeders, loads
    // and parent are not reached through their pointers.
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // Clearing a feeder's link takes it out of its side list: walk copies.
    for (const CElementList& feeders :
         {CElementList(m_SideInletList1), CElementList(m_SideInletList2)})
        for (CGLElement* p : feeders)
            if (p)
            {
                p->ClearNextLinkTo(this);
                p->SetHighlight(0);
            }
    ClearRequesters();
    RemoveLoadsOfLists(this, {&m_WorkList}, true);
    // The parent holds this section as a child and has to drop its pointer before the memory goes.
    if (m_pAttachedTo)
        m_pAttachedTo->OnElementDeleted(this);
}

// The order matters: built-in values first, then the user's type defaults over them, then the
// form. The defaults may change the form number; a default of 5, for example, must end with two
// side inlets and no branch exit.
void CGLSectionConveyer::InitializeElement()
{
    CGLElement::InitializeElement();
    InitializeSectionValues();
    LoadTypeDefaults(this); // unless Ctrl is held
    ApplyForm();
}

void CGLSectionConveyer::InitializeSectionValues()
{
    m_fSpeed = 0.8f;
    m_fHeight = 0.7f;
    m_fLength = 1.0f;
    m_fWidth = 0.4f;
    SetColor1(0.8f, 0.6f, 0.3f);
    SetColor2(0.4f, 0.4f, 0.9f);
    SetColor3(0.4f, 0.9f, 0.4f);
    m_fCycleTime = 1.0f;
    m_nForm = 0;
    m_bLegs = 1;
    m_fPriorityTimeout = 1.0f;
    m_nSectionVersion = SECTION_VERSION;
    m_nBranchMode = 0;
    for (int i = 0; i < RULE_COUNT; ++i)
    {
        // The same position in its two countings: the bit is zero-based and the entry one-based,
        // so 98 goes with 99. ValidateSettings derives the first from the second and relies on the
        // pair agreeing.
        m_nBranchBit[i] = 98;
        m_nBranchBitEntry[i] = 99;
        m_strBarcodeRule[i] = "barcode001";
        m_nBarcodeRuleMode[i] = 0;
        m_strDestRule[i].clear();
        m_nDestRuleMode[i] = 0;
    }
    // Valid for form 0, which is set above; ValidateSettings moves it to 2 if the section becomes
    // form 1.
    m_nDefaultExit = 1;
}

// Null while the section has no document, so callers test the result.
CTimerManager* CGLSectionConveyer::Timers() const
{
    CElementDocServices* pDoc = m_pDocument;
    return pDoc ? pDoc->GetTimerManager() : nullptr;
}

// Adds a new timer on each call and overwrites the kept id, so a section should come here once: on
// creation, or on loading a record too old to hold the timer. The limit is taken from
// m_fPriorityTimeout as it stands at that moment.
void CGLSectionConveyer::AllocatePriorityTimer(int nFlags)
{
    CTimerManager* pTimers = Timers();
    if (pTimers == nullptr)
        return;
    m_nPriorityTimerId = pTimers->AddTimer(this, nFlags);
    pTimers->SetTimerLimit(this, m_nPriorityTimerId, m_fPriorityTimeout);
}

// Adds no names. The call is used as the point in creation at which the priority timer is
// allocated, which needs a document and so is not done by the constructor.
void CGLSectionConveyer::GetCreatedNames(std::vector<std::string>& /*names*/)
{
    AllocatePriorityTimer(CTimer::FLAG_OWNER_POWER | CTimer::FLAG_PARENT_POWER);
    ApplyForm();
}

// ---- Forms and settings ----

void CGLSectionConveyer::ApplyForm()
{
    if (m_nForm < 0 || m_nForm >= FORM_COUNT)
        return; // the previous form stays in use
    m_nSideInletCount = kConnectionCounts[m_nForm][0];
    m_nBranchExitCount = kConnectionCounts[m_nForm][1];
    // Points into the section's own array, so it is not to be deleted. The counts and this pointer
    // change together, which keeps them describing the same form.
    m_pFormObject = &m_FormObjects[m_nForm];
}

void CGLSectionConveyer::SetForm(int nValue)
{
    // The base takes the number first, since ApplyForm works from the stored form and not from
    // nValue.
    CGLElement::SetForm(nValue);
    ApplyForm();
}

int CGLSectionConveyer::GetShapeKind()
{
    return m_nForm >= 0 && m_nForm < FORM_COUNT ? kFormCodes[m_nForm] : 0;
}

// Either pointer may be null when the caller wants just one of the counts.
bool CGLSectionConveyer::GetConnectionCounts(int* pInlets, int* pOutlets)
{
    if (pInlets)
        *pInlets = m_nSideInletCount;
    if (pOutlets)
        *pOutlets = m_nBranchExitCount;
    return true;
}

// Edits and the document's refresh both come here: the settings are normalised as an edit needs,
// which leaves a section already in order as it is.
void CGLSectionConveyer::OnParametersChanged()
{
    // Validation tests the form number itself and not the derived counts, so it can run before
    // ApplyForm refreshes them.
    ValidateSettings();
    ApplyForm();
}

void CGLSectionConveyer::ValidateSettings()
{
    for (int i = 0; i < RULE_COUNT; ++i)
    {
        // Turns the entered one-based position into a zero-based bit: 1 gives bit 0 and 99 gives
        // bit 98. Anything outside 1 to 99, such as 0 or 120, falls back to bit 98, while the
        // entered number stays as typed.
        const int n = m_nBranchBitEntry[i];
        m_nBranchBit[i] = n >= 1 && n <= 99 ? n - 1 : 98;
    }
    // Options above 2 are kept in form 5 alone: with any other form an option of 3 goes back to 0,
    // while 0 to 2 survive the change.
    if (m_nForm != 5 && m_nForm5Option > 2)
        m_nForm5Option = 0;
    // A section is never left shorter than it is wide: 0.3 long and 0.4 wide becomes 0.4 by 0.4.
    // GetDimensionOffset gives limits that keep the same relation.
    if (m_fLength < m_fWidth)
        m_fLength = m_fWidth;
    // Entry codes the form has: the back end always, and its side inlets.
    auto hasEntry = [this](int nEntry)
    {
        switch (m_nForm)
        {
        case 0:
        case 2:
            return nEntry == SECTION_END_BACK || nEntry == SECTION_END_PLUS_Z;
        case 1:
        case 4:
            return nEntry == SECTION_END_BACK || nEntry == SECTION_END_FRONT;
        case 3:
            return nEntry == SECTION_END_BACK || nEntry == SECTION_END_MINUS_Z;
        case 5:
            return nEntry == SECTION_END_BACK || nEntry == SECTION_END_PLUS_Z ||
                   nEntry == SECTION_END_MINUS_Z;
        // Forms 6 to 8 have no side inlet, so the back end is their one entry.
        default:
            return nEntry == SECTION_END_BACK;
        }
    };
    // An entry the new form lacks falls back to the back end, as when a section entered from the
    // +Z side changes from form 0 to form 1.
    if (!hasEntry(m_nEntrySide))
        m_nEntrySide = SECTION_END_BACK;
    // Both exits follow the same rules except in form 4, where the exit side becomes +Z but the
    // default exit becomes 1.
    for (int* pExit : {&m_nExitSide, &m_nDefaultExit})
    {
        // Form 1 accepts exits 2 and 3, while form 0 and forms 6 to 8 accept 1 and 3. An exit of 1
        // therefore becomes 2 on a change to form 1 and returns to 1 on a change back to form 0,
        // whereas 3 survives both changes.
        if (m_nForm == 1)
            *pExit = *pExit == 2 || *pExit == 3 ? *pExit : 2;
        else if (m_nForm == 4 && pExit == &m_nExitSide)
            // Form 4's one exit is the +Z side (code 2): a load riding here keeps the exit it
            // was given on arrival, and with it its turn at the centre.
            *pExit = SECTION_END_PLUS_Z;
        else if (m_nForm >= 2 && m_nForm <= 5)
            *pExit = 1;
        else
            *pExit = *pExit == 1 || *pExit == 3 ? *pExit : 1;
    }
    if (m_nForm >= 0 && m_nForm <= 4)
    {
        // No second side inlet: its feeders lose their link here. One that no longer links here
        // is no feeder at all, so the list is emptied with them rather than kept for a later
        // form 5.
        const CElementList feeders = m_SideInletList2;
        // Walks a copy, because cutting a feeder's link can lead back here and take it out of the
        // list being walked.
        for (CGLElement* p : feeders)
        {
            if (p == nullptr)
                continue;
            // A feeder may reach this section by its main link or by either branch link, so all
            // three are tested separately. Links that lead elsewhere are left alone.
            if (p->m_pNextDevice == this)
                p->ClearNextLinkTo(this);
            if (p->m_pBranchNextDevice == this)
                p->ClearBranchNextLinkTo(this);
            if (p->m_pBranchNextDevice2 == this)
                p->ClearBranchNext2LinkTo(this);
            p->SetHighlight(0);
        }
        m_SideInletList2.clear();
    }
    // Forms 0 and 1 have a single branch exit, so the second branch link is cut and the first
    // stays. Forms 2 to 5 have none and lose both.
    if (m_nForm == 0 || m_nForm == 1)
    {
        if (m_pBranchNextDevice2)
            ClearBranchNext2LinkTo(m_pBranchNextDevice2);
    }
    else if (m_nForm >= 2 && m_nForm <= 5)
    {
        if (m_pBranchNextDevice)
            ClearBranchNextLinkTo(m_pBranchNextDevice);
        if (m_pBranchNextDevice2)
            ClearBranchNext2LinkTo(m_pBranchNextDevice2);
    }
}

float CGLSectionConveyer::GetDimensionOffset(int nKind, int bUpper)
{
    switch (nKind)
    {
    case 1:
        return bUpper ? 50.0f : m_fWidth;
    case 2:
        return bUpper ? m_fLength : 0.1f;
    case 3:
        return bUpper ? 10.0f : 0.1f;
    default:
        return CGLElement::GetDimensionOffset(nKind, bUpper);
    }
}

// ---- Side inlets ----

void CGLSectionConveyer::AddFeeder(CGLElement* pFeeder, int nKind, int nSide)
{
    if (pFeeder == nullptr)
        return;
    // Side 1 selects the first list and any other value the second. A feeder already in the chosen
    // list is not added twice.
    CElementList& list = nSide == 1 ? m_SideInletList1 : m_SideInletList2;
    if (!ListContains(list, pFeeder))
        list.push_back(pFeeder);
    // The feeder now counts as a side inlet, so its entry as a previous device is cleared; nKind
    // tells which of its links leads here. The calls name the base class on purpose: this class's
    // own overrides also call RemoveSideInlet and would take out the feeder that was just added.
    if (nKind == 0)
        CGLElement::ClearPreviousLinksTo(pFeeder);
    else if (nKind == 1)
        CGLElement::ClearPreviousBranchLinkTo(pFeeder);
    else if (nKind == 2)
        CGLElement::ClearPreviousBranch2LinkTo(pFeeder);
}

// Answers the number of the side inlet the element feeds, or 0 if it feeds none. A device that is
// just the previous one behind the section also gets 0.
int CGLSectionConveyer::IsInputOf(CGLElement* pElement)
{
    if (pElement == nullptr)
        return 0;
    if (m_nForm >= 0 && m_nForm <= 4)
        return ListContains(m_SideInletList1, pElement) ? 1 : 0;
    // Form 5 alone consults the second list. An element found in both lists counts as inlet 1.
    if (m_nForm == 5)
        return ListContains(m_SideInletList1, pElement)   ? 1
               : ListContains(m_SideInletList2, pElement) ? 2
                                                          : 0;
    return 0;
}

bool CGLSectionConveyer::RemoveSideInlet(CGLElement* pElement)
{
    // The two results are kept apart so that both lists are searched; joining the calls with ||
    // would skip the second list after a hit in the first.
    const bool b1 = ListErase(m_SideInletList1, pElement);
    const bool b2 = ListErase(m_SideInletList2, pElement);
    // A device that no longer feeds the section must not stay among its requesters. This removal
    // does not affect the answer, which speaks of the side lists alone.
    RemoveRequester(pElement);
    return b1 || b2;
}

int CGLSectionConveyer::RemoveInletLink(CGLElement* pElement)
{
    return RemoveSideInlet(pElement) ? 1 : 0;
}

// A device feeds the section either from behind or from the side. Becoming a previous device
// therefore takes it out of the side lists, the reverse of what AddFeeder does; the other
// previous-device setters keep the same rule.
void CGLSectionConveyer::SetPreviousDevice(CGLElement* pValue)
{
    CGLElement::SetPreviousDevice(pValue);
    RemoveSideInlet(pValue);
}

void CGLSectionConveyer::SetPreviousDevice2(CGLElement* pValue)
{
    CGLElement::SetPreviousDevice2(pValue);
    RemoveSideInlet(pValue);
}

void CGLSectionConveyer::SetPreviousDevice3(CGLElement* pValue)
{
    CGLElement::SetPreviousDevice3(pValue);
    RemoveSideInlet(pValue);
}

void CGLSectionConveyer::SetPreviousDevice4(CGLElement* pValue)
{
    CGLElement::SetPreviousDevice4(pValue);
    RemoveSideInlet(pValue);
}

void CGLSectionConveyer::SetPreviousBranchDevice(CGLElement* pValue)
{
    CGLElement::SetPreviousBranchDevice(pValue);
    RemoveSideInlet(pValue);
}

void CGLSectionConveyer::SetPreviousBranchDevice2(CGLElement* pValue)
{
    CGLElement::SetPreviousBranchDevice2(pValue);
    RemoveSideInlet(pValue);
}

// The side feeders link here by their own links only: leaving the model (or letting go of all
// inlets) cuts those too, as the previous links are cut.
bool CGLSectionConveyer::DisconnectPrevious(CGLElement* pElement)
{
    const bool bBase = CGLElement::DisconnectPrevious(pElement);
    bool bHandled = false;
    // Clearing a feeder's links takes it out of its side list: walk copies.
    for (const CElementList& feeders :
         {CElementList(m_SideInletList1), CElementList(m_SideInletList2)})
        for (CGLElement* p : feeders)
        {
            // A null argument means all side feeders; otherwise the others are passed over.
            if (pElement != nullptr && p != pElement)
                continue;
            bHandled = true;
            CGLElement* pFeeder = p;
            // The check is given a separate pointer, so p still names the list entry afterwards. A
            // feeder that fails the check is not touched, but its entry is removed below all the
            // same.
            if (ValidateElementLink(m_pDocument, "m_SideInletList", m_strName, pFeeder) && pFeeder)
            {
                pFeeder->SetHighlight(0);
                pFeeder->ClearNextLinkTo(this);
                pFeeder->ClearBranchNextLinkTo(this);
                pFeeder->ClearBranchNext2LinkTo(this);
            }
            RemoveSideInlet(p);
        }
    // True if either the base or the side lists had something to disconnect.
    return bHandled || bBase;
}

// Also clears the side lists, unlike the base version that AddFeeder calls. The answer is true
// whether or not the element was linked; the two branch variants below behave alike.
bool CGLSectionConveyer::ClearPreviousLinksTo(CGLElement* pElement)
{
    CGLElement::ClearPreviousLinksTo(pElement);
    RemoveSideInlet(pElement);
    return true;
}

bool CGLSectionConveyer::ClearPreviousBranchLinkTo(CGLElement* pElement)
{
    CGLElement::ClearPreviousBranchLinkTo(pElement);
    RemoveSideInlet(pElement);
    return true;
}

bool CGLSectionConveyer::ClearPreviousBranch2LinkTo(CGLElement* pElement)
{
    CGLElement::ClearPreviousBranch2LinkTo(pElement);
    RemoveSideInlet(pElement);
    return true;
}

void CGLSectionConveyer::HighlightLinks(int bOn)
{
    CGLElement::HighlightLinks(bOn);
    for (CElementList* pList : {&m_SideInletList1, &m_SideInletList2})
        for (CGLElement* p : *pList)
            if (p)
                p->SetHighlight(bOn ? 3 : 0);
}

// The section keeps no pointer to the new record: it belongs to the caller.
CElementUndoState* CGLSectionConveyer::CreateUndoState()
{
    auto* p = new CSectionConveyerUndoState;
    p->Clear();
    return p;
}

void CGLSectionConveyer::SaveUndoState(CElementUndoState& state)
{
    CGLElement::SaveUndoState(state);
    // A record of the plain base type still receives the base part; the side lists are saved only
    // if it has room for them.
    if (auto* p = dynamic_cast<CSectionConveyerUndoState*>(&state))
    {
        p->m_SideInlets1 = m_SideInletList1;
        p->m_SideInlets2 = m_SideInletList2;
    }
}

// Exchanges the section's state with the record's: the present state is saved first, the record
// applied, and the saved state put into the record. Calling it again with the same record thus
// reverses the step, which serves both undo and redo.
void CGLSectionConveyer::RestoreUndoState(CElementUndoState& state)
{
    CSectionConveyerUndoState now;
    now.Clear();
    SaveUndoState(now);
    ApplyUndoState(state);
    auto* p = dynamic_cast<CSectionConveyerUndoState*>(&state);
    if (p)
    {
        // Must be read before the record is overwritten below, or the section would get its own
        // present lists back.
        m_SideInletList1 = p->m_SideInlets1;
        m_SideInletList2 = p->m_SideInlets2;
    }
    state.CopyFrom(now);
    // The side lists are handed over explicitly, so the record ends with the feeders the section
    // had before the call.
    if (p)
    {
        p->m_SideInlets1 = now.m_SideInlets1;
        p->m_SideInlets2 = now.m_SideInlets2;
    }
}

void CGLSectionConveyer::UpdateChildList(const CElementList& elements)
{
    CGLElement::UpdateChildList(elements);
    // The numbers 0, 1 and 2 identify the lists and must match those given to ListToWrite in
    // Serialize.
    m_pUndoSubstitute->KeepCopied(0, m_SideInletList1, elements);
    m_pUndoSubstitute->KeepCopied(1, m_SideInletList2, elements);
    m_pUndoSubstitute->KeepCopied(2, m_RequesterList, elements);
}

void CGLSectionConveyer::RemoveFromLists(CGLElement* pElement)
{
    CGLElement::RemoveFromLists(pElement);
    if (pElement == nullptr)
        return;
    ListErase(m_SideInletList1, pElement);
    ListErase(m_SideInletList2, pElement);
    RemoveRequester(pElement);
}

void CGLSectionConveyer::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    // Only a load that was riding here has a request downstream to withdraw; for other elements
    // this step is skipped.
    if (ListErase(m_WorkList, pGone))
    {
        WithdrawRequestDownstream(this, pGone);
        // Its wait at the centre goes with it (a delete or the run reset mid-hold): the next
        // load that turns here waits the whole hold time.
        m_fHoldTime = 0.0f;
    }
    RemoveRequester(pGone);
    // Nor does a deleted priority load or side feeder stay behind in a list of this section.
    if (m_pPriorityLoad == pGone)
        m_pPriorityLoad = nullptr;
    ListErase(m_SideInletList1, pGone);
    ListErase(m_SideInletList2, pGone);
    CGLElement::OnElementDeleted(pGone);
}

void CGLSectionConveyer::FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal)
{
    CGLElement::FindChildPlaceState(pChild, pWord, pReal);
    // The hold time belongs to the load at the front of the work list, so it is reported for that
    // load alone; pReal must then be valid. For other children the base's answer stands.
    if (pChild != nullptr && !m_WorkList.empty() && m_WorkList.front() == pChild)
        *pReal = m_fHoldTime;
}

void CGLSectionConveyer::RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal)
{
    CGLElement::RestoreChildPlaceState(pChild, nWord, fReal);
    // The load must already be back at the front of the work list when this is called, otherwise
    // its hold time is not restored.
    if (pChild != nullptr && !m_WorkList.empty() && m_WorkList.front() == pChild)
        m_fHoldTime = fReal;
}

void CGLSectionConveyer::ExecuteCommand(CMessage* pMessage)
{
    SectionConveyerMessaging(*this).Execute(pMessage);
}

void CGLSectionConveyer::ShowContextMenu()
{
    // The current form object answers, so the menu follows the form. After an out-of-range form
    // number it is still the object of the last valid form.
    m_pFormObject->ShowContextMenu();
}

// The section commands sit in submenus 2 (merges) and 3 (branches) of menu 433.
void CGLSectionConveyer::ShowContextMenuBranch()
{
    TrackElementMenu(3, 433, this);
}

void CGLSectionConveyer::ShowContextMenuMerge()
{
    TrackElementMenu(2, 433, this);
}

// ---- Archive ----

void CGLSectionConveyer::Serialize(CArchive& ar)
{
    // Reading and writing share this one sequence, so the order of the calls is the file format.
    // Moving, removing or inserting an untested field would shift everything that follows it in
    // existing records.
    CGLElement::Serialize(ar);
    // A record newer than version 10 is refused: its added fields would be misread.
    const int nVer = ar.SerializeVersion(SECTION_VERSION, "CGLSectionConveyer");
    const bool bStore = ar.IsStoring();
    SectionConveyerMessaging(*this).Serialize(ar);
    ar.Field(m_bLegs);
    ar.Field(m_nForm2);
    ar.Field(m_nForm3);
    ar.Field(m_bHoldAtCentre);
    ar.Field(m_fHoldTime);
    ar.Field(m_fLoadGap);
    for (std::int32_t& n : m_aStored)
        ar.Field(n);
    ar.Field(m_bBranchRotation);
    ar.Field(m_nStored7);
    ar.Field(m_nForm5Option);
    ar.Field(m_nStored8);
    ar.Field(m_nBranchMode);
    for (int& n : m_nBranchBit)
        ar.Field(n);
    // Texts and modes alternate, rule by rule, unlike the branch bits above, which are stored in
    // one run.
    for (int i = 0; i < RULE_COUNT; ++i)
    {
        ar.Field(m_strBarcodeRule[i]);
        ar.Field(m_nBarcodeRuleMode[i]);
    }
    for (int i = 0; i < RULE_COUNT; ++i)
    {
        ar.Field(m_strDestRule[i]);
        ar.Field(m_nDestRuleMode[i]);
    }
    ar.Field(m_nDefaultExit);
    // On loading, these lists come back from the record itself and are not rebuilt through
    // AddFeeder.
    ar.ObjectList(ListToWrite(*this, 0, m_SideInletList1));
    ar.ObjectList(ListToWrite(*this, 1, m_SideInletList2));
    for (float* pColor : {m_Color4, m_Color5})
        for (int c = 0; c < 3; ++c)
            ar.Field(nVer, SECTION_V2_COLORS, pColor[c]);
    if (nVer >= SECTION_V4_HOLD_TIMER)
        m_HoldTimer.Serialize(ar);
    if (nVer >= SECTION_V6_ENTRY_BLOCK)
    {
        ar.Field(m_nLastPointKind);
        ar.Field(m_bEntryBlock);
        ar.Field(m_fEntryBlockTime);
        m_EntryBlockTimer.Serialize(ar);
    }
    ar.Field(nVer, SECTION_V7_PRIORITY_MODE, m_nPriorityMode);
    if (nVer >= SECTION_V8_PRIORITY_TIMER)
    {
        ar.Field(m_nPriorityTimerId);
        ar.Field(m_fPriorityTimeout);
        // The document is taken from the archive, since the section's own pointer need not be set
        // yet while loading.
        CElementDocServices* pDoc = ar.m_pElementDocument;
        CTimerManager* pTimers = pDoc ? pDoc->GetTimerManager() : nullptr;
        CTimerManager scratch; // without a document the timer record is read and dropped
        (pTimers ? *pTimers : scratch).SerializeElementTimers(ar, this);
    }
    ar.Field(nVer, SECTION_V9_PRIORITY_X, m_dPriorityLoadX);
    if (nVer >= SECTION_V10_REQUESTERS)
    {
        ar.ObjectList(ListToWrite(*this, 2, m_RequesterList));
        ar.Field(m_nEntrySide);
        ar.Field(m_nExitSide);
        ar.Field(m_bTurned);
    }
    if (!bStore)
    {
        // Moves the position from the side edge to the centre line: an old section 0.4 wide stored
        // at 1.0 comes to stand at 1.2.
        if (nVer < SECTION_V3_CENTRED)
            m_fPositionY += m_fWidth / 2.0f;
        if (nVer < SECTION_V8_PRIORITY_TIMER && ar.m_pElementDocument)
        {
            // Set before the allocation, because Timers() finds the timer manager through
            // m_pDocument.
            m_pDocument = ar.m_pElementDocument;
            AllocatePriorityTimer(0);
            CTimerManager* pTimers = Timers();
            // With priority mode 1 the new timer is started at once, as the old record holds no
            // timer state to continue from.
            if (pTimers && m_nPriorityMode == 1)
            {
                pTimers->ResetTimer(this, m_nPriorityTimerId);
                pTimers->StartTimer(this, m_nPriorityTimerId, 0.0, 0);
            }
        }
        // The entered positions are not stored: they follow the stored ones, so that the next
        // validation after an edit keeps the rules' bits instead of resetting them.
        for (int i = 0; i < RULE_COUNT; ++i)
            m_nBranchBitEntry[i] = m_nBranchBit[i] + 1;
        m_pPriorityLoad = RemoveLinkPair(kPriorityLinkKey); // answers the linked element
        m_nSectionVersion = SECTION_VERSION;
    }
    // The counts and the form object are not stored, so they are derived again from the form
    // number just loaded. After saving, the call just derives the same values again.
    ApplyForm();
}

// ---- Properties and type defaults ----

void CGLSectionConveyer::GetStandardProperties(CPropertyList& list)
{
    using S = CGLSectionConveyer;
    using E = CGLElement;
    BuildStandardProperties(list);
    RemovePropertyByName(list, "BarCode");
    // The last argument names a neighbouring entry. Color5 refers to Color4 and Form3 to Form2, so
    // the entry referred to is added first.
    CPropertyList& c4 = AddPropertyGroup(list, "Color4", "Color3")->GetChildren();
    AddFloatProperty(c4, "R", &S::GetColor4R, &S::SetColor4R);
    AddFloatProperty(c4, "G", &S::GetColor4G, &S::SetColor4G);
    AddFloatProperty(c4, "B", &S::GetColor4B, &S::SetColor4B);
    CPropertyList& c5 = AddPropertyGroup(list, "Color5", "Color4")->GetChildren();
    AddFloatProperty(c5, "R", &S::GetColor5R, &S::SetColor5R);
    AddFloatProperty(c5, "G", &S::GetColor5G, &S::SetColor5G);
    AddFloatProperty(c5, "B", &S::GetColor5B, &S::SetColor5B);
    AddIntProperty(list, "Form2", &S::GetForm2, &S::SetForm2, "Form");
    AddIntProperty(list, "Form3", &S::GetForm3, &S::SetForm3, "Form2");
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "Legs", &S::GetLegs, &S::SetLegs);
}

void CGLSectionConveyer::AddClassProperties(CPropertyList& list)
{
    using S = CGLSectionConveyer;
    using E = CGLElement;
    CGLElement::AddClassProperties(list);
    AddSpeedProperty(list, "Speed", &E::GetConveyerSpeed, &E::SetConveyerSpeed);
    AddIntProperty(list, "Form2", &S::GetForm2, &S::SetForm2);
    AddIntProperty(list, "Form3", &S::GetForm3, &S::SetForm3);
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "Legs", &S::GetLegs, &S::SetLegs);
    AddBoolProperty(list, "BranchRotation", &S::GetBranchRotation, &S::SetBranchRotation);
}

void CGLSectionConveyer::ExchangeProfileDefaults(int bWrite)
{
    // Two callbacks, one that writes and one that reads, run the same key routine, so a key added
    // there is both saved and loaded.
    ExchangeProfileSection(
        bWrite, "SectionConveyer",
        [this](const std::string& s, const std::string& f) { ExchangeProfileKeys(s, f, true); },
        [this](const std::string& s, const std::string& f) { ExchangeProfileKeys(s, f, false); });
}

void CGLSectionConveyer::ExchangeProfileKeys(const std::string& strSection,
                                             const std::string& strFile, bool bWrite)
{
    CMergeProfileKeys keys(strSection, strFile, bWrite);
    ExchangeSizeKeys(keys);
    keys.Bool("BranchRotation", m_bBranchRotation);
    ExchangeLookKeys(keys);
}

void CGLSectionConveyer::ExchangeSizeKeys(CMergeProfileKeys& keys)
{
    keys.Speed("Speed", m_fSpeed);
    keys.Float("Length", m_fLength);
    keys.Float("Height", m_fHeight);
    keys.Float("Width", m_fWidth);
}

void CGLSectionConveyer::ExchangeLookKeys(CMergeProfileKeys& keys)
{
    keys.Color(1, m_fColor1R, m_fColor1G, m_fColor1B);
    keys.Color(2, m_fColor2R, m_fColor2G, m_fColor2B);
    keys.Color(3, m_fColor3R, m_fColor3G, m_fColor3B);
    keys.Color(4, m_Color4[0], m_Color4[1], m_Color4[2]);
    keys.Color(5, m_Color5[0], m_Color5[1], m_Color5[2]);
    keys.Form("Form_1", m_nForm);
    keys.Form("Form_2", m_nForm2);
    keys.Form("Form_3", m_nForm3);
    keys.Bool("Arrow", m_nShowMark1);
    keys.Bool("Legs", m_bLegs);
    // Reading may have changed the form number through Form_1, so the counts and the form object
    // are brought into line here. When writing, the form is unchanged.
    ApplyForm();
}

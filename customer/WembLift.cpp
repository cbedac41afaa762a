// The inbound side of the shuttle storage system: the bank's buffer lift, its input section and
// the transfer car of each level.
#include "customer/WembSystem.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"
#include "kernel/AccelMotion.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLWembReserver, CGLTraverser2, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGLWembReserverInput, CGLIOSection2, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGLWembReserverOutput, CGLTraverser2, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    LIFT_V1_BATCH = 1,
    LIFT_V2_ARM = 2,
};

// Does not return, so the checks in the Serialize methods need no error path after it. The message
// is the class name and the refused value, such as "CGLWembReserver: batch size -1".
[[noreturn]] void Damaged(const char* pszClass, const std::string& strWhat)
{
    throw CArchiveException(CArchiveException::badSchema, std::string(pszClass) + ": " + strWhat);
}

void SetDrawColor(float r, float g, float b)
{
    // OpenGL takes the glColor value while lighting is off and the material while it is on, so
    // both are set to the same colour.
    const GLfloat af[4] = {r, g, b, 1.0f};
    glColor3f(r, g, b);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
}

// Code 1 adds 90 degrees, 2 takes 90 off, 0 leaves the load as it came and any other code sets the
// rotation to zero. fmod keeps the sign of its first argument: 300 + 90 gives 30, but 0 - 90 stays
// -90, so a result may be negative.
void TurnArrivingLoad(CGLElement* pLoad, int nTurn)
{
    if (nTurn == 1)
        pLoad->SetLocalRotationZ(std::fmod(pLoad->GetLocalRotationZ() + 90.0f, 360.0f));
    else if (nTurn == 2)
        pLoad->SetLocalRotationZ(std::fmod(pLoad->GetLocalRotationZ() - 90.0f, 360.0f));
    else if (nTurn != 0)
        pLoad->SetLocalRotationZ(0.0f);
}

void DrawLoadsAbove(CElementList& loads, float fHeight, CQoremuView* pView)
{
    for (CGLElement* p : loads)
    {
        glPushMatrix();
        glTranslatef(0.0f, fHeight, 0.0f);
        p->Draw(pView);
        glPopMatrix();
    }
}
} // namespace

// ================================ Buffer lift ================================

CGLWembReserver::CGLWembReserver()
{
    CGLWembReserver::InitializeElement();
}

CGLElement* CGLWembReserver::Create()
{
    const int n = NextCopyNumber();
    auto* p = new CGLWembReserver;
    p->m_strName = NumberedName("WEMB_LIFT_", n);
    p->m_nId = n;
    return p;
}

void CGLWembReserver::InitializeElement()
{
    m_nForm = 1;
    m_nTripForm = 1;
    SetCapacity(CGLWemb::ORDER_SIZE);
    m_fTraverserLength = 2.68f;
    m_fRotationZ = 90.0f;
    m_fTraverserBarDiameter = 0.4f;
    m_fTraverserPlatformHeight = 0.25f;
    m_fTraverserWidth = 1.2f;
    m_nLiftVersion = CLASS_VERSION;
    // With a batch size of 0 AcceptLoad refuses every load until TransferStep has taken an order
    // and set the size from the capacity.
    m_nBatchSize = 0;
    m_nNextLevel = 1;
    m_nArmState = ARM_IDLE;
    m_fArmPosition = 0.0f;
    m_fArmSpeed = 0.5f;
    m_pTargetCar = nullptr;
    m_WorkList.reserve(CGLWemb::ORDER_SIZE);
}

bool CGLWembReserver::IsKnownState(int n) const
{
    return n == STATE_IDLE || n == STATE_TO_INPUT || n == STATE_TO_LEVEL ||
           n == STATE_CHOOSE_LEVEL || n == STATE_BACK;
}

CGLWemb* CGLWembReserver::GetRack() const
{
    return dynamic_cast<CGLWemb*>(m_pParentDevice);
}

// The lift gets its waiting height and its arm's reach from this section: the first attached one
// of the input type, or failing that the first of another kind. It is null when nothing is
// attached, and callers have to allow for that.
CGLElement* CGLWembReserver::GetInputSection() const
{
    for (CGLElement* p : m_WorkList2)
        if (dynamic_cast<CGLWembReserverInput*>(p) != nullptr)
            return p;
    return m_WorkList2.empty() ? nullptr : m_WorkList2.front();
}

int CGLWembReserver::AttachIOSection(CGLElement* pSection)
{
    if (pSection == nullptr || pSection == this ||
        std::find(m_WorkList2.begin(), m_WorkList2.end(), pSection) != m_WorkList2.end())
        return 0;
    m_WorkList2.push_back(pSection);
    pSection->SetParentLink(this);
    return 1;
}

// Slots run from the plus end of the platform to the minus end, measured from its centre, with
// 0.02 left free at both ends. For a length of 2.68 and four slots the pitch is 2.64 / 4 = 0.66,
// so slot 0 lies at 1.34 - 0.02 - 0.33 = 0.99 and slot 3 at -0.99. The capacity must not be zero.
float CGLWembReserver::SlotX(int nSlot) const
{
    const float p = (m_fTraverserLength - 0.04f) / static_cast<float>(m_nCapacity);
    return m_fTraverserLength / 2.0f - 0.02f - p / 2.0f - p * static_cast<float>(nSlot);
}

int CGLWembReserver::AcceptLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr || static_cast<int>(m_WorkList.size()) >= m_nBatchSize)
        return 0;
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    pLoad->SetLocalPosition(SlotX(static_cast<int>(m_WorkList.size())), 0.0f, 0.0f);
    m_WorkList.push_back(pLoad);
    return 1;
}

// The input section calls this once the batch is complete. The state is set before ChooseLevel
// because that method replaces it with STATE_TO_LEVEL when it finds a car; otherwise TransferStep
// repeats the search in its next steps.
void CGLWembReserver::StartDelivery()
{
    m_nTraverserState = STATE_CHOOSE_LEVEL;
    // The arm that reached into the input section comes back before the lift moves.
    if (m_nArmState != ARM_IDLE)
        m_nArmState = ARM_RETRACT;
    ChooseLevel();
}

void CGLWembReserver::ChooseLevel()
{
    CGLWemb* pRack = GetRack();
    const int nLevels = std::max(m_nLevel, 0);
    CGLWembReserverOutput* pFound = nullptr;
    int nFound = 0;
    if (pRack != nullptr && nLevels > 0)
    {
        const int nStart = std::clamp(m_nNextLevel, 1, nLevels);
        for (int i = 0; i < nLevels && pFound == nullptr; ++i)
        {
            // Levels count from 1 and the search wraps round. With four levels and a start of 3, i
            // = 0 to 3 gives 3, 4, 1, 2, so no level is tried twice.
            const int a = (nStart - 1 + i) % nLevels + 1;
            CGLWembReserverOutput* pCar = pRack->FindTransferCar(m_nBank, a);
            if (pCar != nullptr && pCar->m_WorkList.empty())
            {
                pFound = pCar;
                nFound = a;
            }
        }
    }
    if (pFound == nullptr)
    {
        // Without a destination the lift no longer matches a named input section in
        // IsCarAtSection, although m_nExtraFlag may still be set. The section therefore offers no
        // further loads while the lift waits for a free car.
        m_strDestination.clear();
        m_pTargetCar = nullptr;
        return; // stays choosing
    }
    for (CGLElement* p : m_WorkList)
    {
        p->m_strDestination = pFound->m_strName;
        p->m_nBank = m_nBank;
        p->m_nBay = 0;
        p->m_nLevel = nFound;
    }
    m_nNextLevel = nFound >= nLevels ? 1 : nFound + 1;
    if (!m_WorkList.empty())
        m_strDestination = m_WorkList.back()->m_strDestination;
    m_pTargetCar = pFound;
    // In STATE_TO_LEVEL a set flag means that the hand-over to the car may begin. Left over from
    // the input section, it would start that hand-over before the lift had moved.
    m_nExtraFlag = 0;
    m_nTraverserState = STATE_TO_LEVEL;
    m_motion.StartMove(pFound->m_fPositionZ + pFound->GetHeight() + LEVEL_GAP);
}

void CGLWembReserver::GoBackToInput()
{
    CGLElement* pInput = GetInputSection();
    if (pInput != nullptr)
    {
        m_strDestination = pInput->m_strName;
        m_motion.StartMove(pInput->m_fPositionZ + pInput->GetHeight());
    }
    m_nExtraFlag = 0;
    m_nArmState = ARM_RETRACT;
    m_nTraverserState = STATE_BACK;
}

// A step has a fixed order: take an order, move the arm, move the lift if the arm is in, then act
// on the state. The usual cycle is STATE_IDLE, STATE_TO_INPUT, STATE_CHOOSE_LEVEL, STATE_TO_LEVEL,
// STATE_BACK and idle again. The way out of STATE_TO_INPUT is not taken here: the input section
// calls StartDelivery. m_nExtraFlag is set when the arm is fully out and tells both sides that
// loads may change hands.
int CGLWembReserver::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || !std::isfinite(fDt) || fDt < 0.0f)
        return 0;
    // 1. An instruction sends the idle lift to its input section (only under the rack).
    if (m_nTraverserState == STATE_IDLE && !m_listRequests.empty() && GetRack() != nullptr)
    {
        // Erasing the list entry leaves the message itself alive, so from here this step owns it.
        // Its parameters are read first and the delete comes last.
        CMessage* pOrder = m_listRequests.front();
        m_listRequests.erase(m_listRequests.begin());
        m_nBatchSize = m_nCapacity;
        m_nTraverserState = STATE_TO_INPUT;
        m_fAux1 = static_cast<float>(pOrder->GetFloatParam("m_fXDestination"));
        m_strDestination = pOrder->GetStringParam("m_strDestinationElementName");
        m_motion.StartMove(pOrder->GetFloatParam("m_fYDestination"));
        m_nExtraFlag = 0;
        delete pOrder;
    }
    // 2. The arm.
    float fBudget = fDt;
    if (m_nArmState == ARM_EXTEND)
    {
        CGLElement* pInput = GetInputSection();
        // The same reach serves at the input section and at the cars of the levels. Without a
        // section the target is 0.
        const float fReach = pInput != nullptr ? pInput->m_fPositionY : 0.0f;
        if (MoveTowardWithTime(&fBudget, m_fArmSpeed, fReach, &m_fArmPosition))
        {
            m_nExtraFlag = 1;
            m_nArmState = ARM_EXTENDED;
        }
    }
    else if (m_nArmState == ARM_RETRACT)
    {
        if (MoveTowardWithTime(&fBudget, m_fArmSpeed, 0.0, &m_fArmPosition))
            m_nArmState = ARM_IDLE;
    }
    // The lift moves only with its arm in.
    bool bMotionArrived = false;
    // The flag is tested as well because a loaded lift may have its arm back in before a level is
    // found. It then stays where it is until ChooseLevel clears the flag.
    if (m_nArmState == ARM_IDLE && !m_nExtraFlag)
    {
        float fMove = fDt;
        bMotionArrived = m_motion.Advance(&fMove) != 0;
        m_fCarPosition = static_cast<float>(m_motion.m_dPosition);
    }
    switch (m_nTraverserState)
    {
    case STATE_CHOOSE_LEVEL: // 3.
        ChooseLevel();
        break;
    case STATE_BACK: // 4.
        if (bMotionArrived)
            m_nTraverserState = STATE_IDLE;
        break;
    case STATE_TO_INPUT: // 5.
        if (bMotionArrived)
        {
            CGLElement* pInput = GetInputSection();
            // The arm goes out only to a full section, so that the lift can collect the whole
            // batch in one visit.
            if (pInput != nullptr && pInput->GetWorkCount() >= pInput->GetCapacityCount())
                m_nArmState = ARM_EXTEND;
        }
        break;
    case STATE_TO_LEVEL:
        if (bMotionArrived) // 6.
        {
            // The chosen car is empty but may still be running back to its start. GetFreeRoom
            // gives 0 until it is idle, and the arm stays in.
            if (m_pTargetCar != nullptr && m_pTargetCar->GetFreeRoom(this, nullptr) > 0.0f)
                m_nArmState = ARM_EXTEND;
        }
        else if (m_nExtraFlag && m_pTargetCar != nullptr) // 7.
        {
            CGLWembReserverOutput* pCar = m_pTargetCar;
            while (!m_WorkList.empty())
            {
                CGLElement* pLoad = m_WorkList.front();
                // Leaving here keeps the flag, the target car and the remaining loads as they are,
                // so the next step resumes with the same front load.
                if (!(pCar->GetFreeRoom(this, pLoad) > 0.0f))
                    return 1; // the hand-over goes on in the next step
                const float fOnLift = pLoad->m_fPositionX;
                if (!pCar->AddBox(pLoad))
                    return 1;
                m_WorkList.erase(m_WorkList.begin());
                // The place is mirrored, and changes from the lift's frame, measured from the
                // platform's centre, to the car's, measured from the start of its run. With the
                // car at 1.44 and 2.88 long, a load at 0.99 comes to 1.44 + 1.44 - 0.99 = 1.89,
                // and one at -0.99 to 3.87.
                pLoad->m_fPositionX =
                    pCar->GetCarPosition() + pCar->GetTraverserLength() / 2.0f - fOnLift;
            }
            m_nArmState = ARM_RETRACT;
            m_nExtraFlag = 0;
            m_pTargetCar = nullptr;
            // With an order waiting the lift goes idle at once, and its next step takes that order
            // instead of first finishing a trip back.
            if (!m_listRequests.empty())
                m_nTraverserState = STATE_IDLE;
            else
                GoBackToInput();
        }
        break;
    default:
        break;
    }
    return 1;
}

int CGLWembReserver::ResetForRun()
{
    CGLTraverser2::ResetForRun();
    m_nNextLevel = 1;
    m_nArmState = ARM_IDLE;
    m_fArmPosition = 0.0f;
    m_nBatchSize = 0;
    m_pTargetCar = nullptr;
    // The lift waits at its input section.
    if (CGLElement* pInput = GetInputSection())
    {
        m_motion.m_dPosition = pInput->m_fPositionZ + pInput->GetHeight();
        m_motion.StartMove(m_motion.m_dPosition);
        m_fCarPosition = static_cast<float>(m_motion.m_dPosition);
        m_strDestination = pInput->m_strName;
    }
    return 1;
}

void CGLWembReserver::OnElementDeleted(CGLElement* pGone)
{
    // The target is a bare pointer held over many steps. Clearing it here keeps TransferStep from
    // calling into a deleted car.
    if (pGone != nullptr && pGone == m_pTargetCar)
        m_pTargetCar = nullptr;
    CGLTraverser2::OnElementDeleted(pGone);
}

void CGLWembReserver::Serialize(CArchive& ar)
{
    CGLTraverser2::Serialize(ar);
    const int nVer = ar.SerializeVersion(CLASS_VERSION, "CGLWembReserver");
    if (nVer >= LIFT_V1_BATCH)
    {
        ar.Field(m_nBatchSize);
        ar.Field(m_nNextLevel);
    }
    // Fields are read in the order in which they were written, so a new one belongs at the end
    // under a new version. A record older than this version leaves the arm's members as they were
    // before loading.
    if (nVer >= LIFT_V2_ARM)
    {
        ar.Field(m_nArmState);
        ar.Field(m_fArmPosition);
        ar.Field(m_fArmSpeed);
    }
    if (ar.IsStoring())
        return;
    if (m_nBatchSize < 0 || m_nBatchSize > MAX_CAPACITY)
        Damaged("CGLWembReserver", "batch size " + std::to_string(m_nBatchSize));
    if (m_nArmState < ARM_IDLE || m_nArmState > ARM_EXTENDED)
        Damaged("CGLWembReserver", "arm state " + std::to_string(m_nArmState));
    // The negated comparison also refuses a speed that is not a number, which a test for zero or
    // less would let through.
    if (!std::isfinite(m_fArmPosition) || !(m_fArmSpeed > 0.0f) || !std::isfinite(m_fArmSpeed))
        Damaged("CGLWembReserver", "arm position or speed");
    m_nNextLevel = std::max(m_nNextLevel, 1);
    m_nLiftVersion = CLASS_VERSION;
    // The car a loaded lift goes to is found again from its loads.
    m_pTargetCar = nullptr;
    // The target pointer is not part of the record, so a loaded lift on its way chooses afresh.
    // The search starts at the stored next level and may end at another level than the one it was
    // heading for.
    if (!m_WorkList.empty() && m_nTraverserState == STATE_TO_LEVEL)
        m_nTraverserState = STATE_CHOOSE_LEVEL;
}

void CGLWembReserver::Draw(CQoremuView* pView)
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    if (bLoads)
        for (CGLElement* p : m_WorkList2)
            p->Draw(pView);
    if (bBody)
    {
        SetDrawColor(m_fColor2R, m_fColor2G, m_fColor2B);
        for (float fSide : {-1.0f, 1.0f})
        {
            glPushMatrix();
            glTranslatef(fSide * (m_fTraverserLength / 2.0f + m_fDrawSizes[3]), 0.0f, 0.0f);
            DrawBoxOnBase(m_fDrawSizes[3], m_fCarPosition + m_fDrawSizes[2], m_fDrawSizes[3], 1);
            glPopMatrix();
        }
    }
    // From here on drawing follows the platform, up by the lift's height and out with the arm. The
    // posts and the attached sections come before this shift and so do not move with it.
    glTranslatef(0.0f, m_fCarPosition, m_fArmPosition);
    if (bBody)
    {
        SetDrawColor(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBoxOnBase(m_fTraverserLength, m_fTraverserPlatformHeight, m_fTraverserWidth, 1);
    }
    if (bLoads)
        DrawLoadsAbove(m_WorkList, m_fTraverserPlatformHeight, pView);
    glPopMatrix();
}

// =============================== Input section ===============================

CGLWembReserverInput::CGLWembReserverInput()
{
    CGLWembReserverInput::InitializeElement();
}

CGLElement* CGLWembReserverInput::Create()
{
    const int n = NextCopyNumber();
    auto* p = new CGLWembReserverInput;
    p->m_strName = NumberedName("WEMB_INPUT_", n);
    p->m_nId = n;
    return p;
}

void CGLWembReserverInput::InitializeElement()
{
    CGLIOSection2::InitializeElement();
    m_nForm = 3;
    UpdateKindFromForm();
    SetCapacity(5);
    m_fLength = 2.68f;
    m_fWidth = 0.75f;
    m_fHeight = 0.7f;
    SetMode(0);
    m_fLoadGap = 0.2f;
    SetTimeoutTimer(20.0f);
    SetColor1(0.15f, 0.1f, 0.3f);
    SetColor2(0.1f, 0.3f, 0.3f);
    m_nInputVersion = CLASS_VERSION;
    m_bCarRequested = 0;
    m_fCycleClock = 0.0f;
    m_WorkList.reserve(8);
}

bool CGLWembReserverInput::IsCarAtSection() const
{
    // Heading here is not enough: a lift back from a level keeps this section as its
    // destination while it idles, and must still be asked for the next batch.
    return m_pParentDevice != nullptr && m_pParentDevice->m_nExtraFlag &&
           m_pParentDevice->m_strDestination == m_strName;
}

int CGLWembReserverInput::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || static_cast<int>(m_WorkList.size()) >= m_nCapacity)
        return 0;
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    TurnArrivingLoad(pLoad, m_nInputRotateFrom);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    // Loads enter at 0 and travel towards m_fLength. They join at the back of the list, so its
    // front is the load furthest ahead, an order that Convey and HandOver both depend on.
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    m_WorkList.push_back(pLoad);
    Fire(10);
    return 1;
}

float CGLWembReserverInput::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* /*pLoad*/)
{
    // While the lift's arm is out the section reports no room, so no load joins a batch that is
    // being handed over. With a shuttle as parent this rule does not apply.
    if (dynamic_cast<CGLWembReserver*>(m_pParentDevice) != nullptr && IsCarAtSection())
        return 0.0f;
    // A full batch takes no sixth load.
    if (static_cast<int>(m_WorkList.size()) >= m_nCapacity)
        return 0.0f;
    if (m_WorkList.empty())
        return m_fLength;
    const CGLElement* pLast = m_WorkList.back();
    // The room ends at the rear of the last load: a centre at 1.0 and a length of 0.6 leave 0.7. A
    // load just put in at 0 has its rear at -0.3, which is raised to 0.
    return std::max(pLast->m_fPositionX - pLast->m_fLength / 2.0f, 0.0f);
}

// Works from the front load back, because each stop depends on the place the load ahead has just
// reached. If a load used more than 0.001 of the step's time, the result is the smallest time left
// over among the loads; otherwise the section counts as standing and the result is 0.
float CGLWembReserverInput::Convey(float fDt)
{
    float fLeast = fDt;
    float fAheadRear = 0.0f;
    for (std::size_t n = 0; n < m_WorkList.size(); ++n)
    {
        CGLElement* p = m_WorkList[n];
        const float fHalf = p->m_fLength / 2.0f;
        // With the rear of the load ahead at 2.0, a gap of 0.2 and a load 0.4 long, the centre
        // stops at 2.0 - 0.2 - 0.2 = 1.6.
        const float fStop =
            n == 0 ? m_fLength - END_MARGIN - fHalf : fAheadRear - m_fLoadGap - fHalf;
        float fLeft = fDt;
        const float fDistance = fStop - p->m_fPositionX;
        if (fDistance > 0.0f)
        {
            // A speed of zero must not be divided by. The time is then set longer than the step,
            // which leads to the branch that moves the load by speed times time, here by nothing.
            const float fNeeded = m_fSpeed > 0.0f ? fDistance / m_fSpeed : fDt + 1.0f;
            if (fNeeded <= fDt)
            {
                p->m_fPositionX = fStop;
                fLeft = fDt - fNeeded;
            }
            else
            {
                p->m_fPositionX += m_fSpeed * fDt;
                fLeft = 0.0f;
            }
        }
        fLeast = std::min(fLeast, fLeft);
        fAheadRear = p->m_fPositionX - fHalf;
    }
    if (std::fabs(fLeast - fDt) > 0.001f)
        return fLeast;
    // Every load stands at its stop.
    if (static_cast<int>(m_WorkList.size()) >= m_nCapacity)
    {
        if (!IsCarAtSection() && !m_bCarRequested)
        {
            // The flag limits a batch to one successful request. After a failed one it stays 0,
            // and the next standing step asks again.
            m_bCarRequested = RequestTransport() ? 1 : 0;
        }
        Fire(9);
    }
    return 0.0f;
}

// Passes loads, front first, to the parent, which may be a lift or a shuttle, and sets it going
// once it is full. A load leaves the section only after the carrier has taken it, so whatever is
// refused stays and is offered again in a later step.
void CGLWembReserverInput::HandOver()
{
    if (m_WorkList.empty())
    {
        m_bCarRequested = 0;
        CheckLoadsPresent();
        return;
    }
    if (!IsCarAtSection())
        return;
    auto* pLift = dynamic_cast<CGLWembReserver*>(m_pParentDevice);
    auto* pShuttle = dynamic_cast<CGLWembDory*>(m_pParentDevice);
    while (!m_WorkList.empty())
    {
        CGLElement* pLoad = m_WorkList.front();
        const int bTaken = pLift != nullptr     ? pLift->AcceptLoad(pLoad)
                           : pShuttle != nullptr ? pShuttle->AddBoxFrom(pLoad, this)
                                                 : 0;
        if (!bTaken)
            break;
        m_WorkList.erase(m_WorkList.begin());
        m_fCycleClock = 0.0f;
    }
    // Loads must be present as well, since an empty lift with a batch size of 0 would also satisfy
    // the comparison of the two counts.
    if (pLift != nullptr && pLift->GetWorkCount() > 0 &&
        pLift->GetLoadsOnCar().size() == static_cast<std::size_t>(pLift->GetBatchSize()))
    {
        pLift->StartDelivery();
        m_bCarRequested = 0;
        Fire(27);
    }
    else if (pShuttle != nullptr &&
             static_cast<int>(pShuttle->GetLoadsOnCar().size()) == pShuttle->GetCapacity())
    {
        pShuttle->PlanStorage();
        m_bCarRequested = 0;
        Fire(27);
    }
}

int CGLWembReserverInput::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || !std::isfinite(fDt) || fDt < 0.0f)
        return 0;
    Convey(fDt);
    HandOver();
    if (!m_WorkList.empty())
    {
        // HandOver sets this clock to 0 with each load taken, so it measures how long the
        // remaining loads have waited since then.
        m_fCycleClock += fDt;
        Fire(10);
    }
    else
        m_fCycleClock = 0.0f;
    return 1;
}

int CGLWembReserverInput::ResetForRun()
{
    CGLIOSection2::ResetForRun();
    m_bCarRequested = 0;
    m_fCycleClock = 0.0f;
    return 1;
}

void CGLWembReserverInput::Serialize(CArchive& ar)
{
    CGLIOSection2::Serialize(ar);
    const int nVer = ar.SerializeVersion(CLASS_VERSION, "CGLWembReserverInput");
    ar.Field(nVer, 1, m_fLoadGap);
    if (!ar.IsStoring() && !(m_fLoadGap >= 0.0f && m_fLoadGap <= 100.0f))
        Damaged("CGLWembReserverInput", "load gap " + std::to_string(m_fLoadGap));
    m_nInputVersion = CLASS_VERSION;
    m_bCarRequested = 0;
}

void CGLWembReserverInput::Draw(CQoremuView* pView)
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    if (bBody)
    {
        SetDrawColor(m_fColor1R, m_fColor1G, m_fColor1B);
        glPushMatrix();
        glTranslatef(m_fLength / 2.0f, 0.0f, 0.0f);
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
        glPopMatrix();
    }
    if (bLoads)
        DrawLoadsAbove(m_WorkList, m_fHeight, pView);
    glPopMatrix();
}

// =============================== Transfer car ===============================

CGLWembReserverOutput::CGLWembReserverOutput()
{
    CGLWembReserverOutput::InitializeElement();
}

CGLElement* CGLWembReserverOutput::Create()
{
    const int n = NextCopyNumber();
    auto* p = new CGLWembReserverOutput;
    p->m_strName = NumberedName("WEMB_CAR_", n);
    p->m_nId = n;
    return p;
}

void CGLWembReserverOutput::InitializeElement()
{
    SetCapacity(CGLWemb::ORDER_SIZE);
    m_fTraverserHeight = 0.05f;
    m_fTraverserLength = 2.88f;
    m_fTraverserWidth = 0.75f;
    m_fTraverserPlatformHeight = 0.01f;
    m_fTraverserPlatformLength = 6.81f;
    m_fTraverserPlatformWidth = 0.75f - 2.0f * m_fTraverserBarDiameter;
    // The car's room reaches along its whole run.
    m_fLength = m_fTraverserPlatformLength;
    SetColor1(0.15f, 0.1f, 0.3f);
    SetColor2(0.1f, 0.3f, 0.3f);
    m_fCarPosition = m_fTraverserLength / 2.0f;
    m_motion.m_dPosition = m_fCarPosition;
    m_motion.StartMove(m_fCarPosition);
    // On the car this flag means that it stands at its target, not that an arm is out as on the
    // lift. GetFreeRoom asks for it together with STATE_IDLE before it offers room.
    m_nExtraFlag = 1;
    m_nTraverserState = STATE_IDLE;
    m_WorkList.reserve(CGLWemb::ORDER_SIZE);
}

bool CGLWembReserverOutput::IsKnownState(int n) const
{
    return n == STATE_IDLE || n == STATE_RETURNING || n == STATE_DELIVERING;
}

// Looked up anew at each call, and null without a rack as parent or a shuttle for this bank and
// level. A full car then still makes its run, but holds its loads at the end until a shuttle is
// found.
CGLWembDory* CGLWembReserverOutput::GetShuttle() const
{
    auto* pRack = dynamic_cast<CGLWemb*>(m_pParentDevice);
    return pRack != nullptr ? pRack->FindShuttle(m_nBank, m_nLevel) : nullptr;
}

float CGLWembReserverOutput::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* /*pLoad*/)
{
    if (m_nTraverserState != STATE_IDLE || !m_nExtraFlag)
        return 0.0f;
    if (m_WorkList.empty())
        return m_fLength;
    const CGLElement* pFirst = m_WorkList.front();
    return m_fLength - pFirst->m_fPositionX - pFirst->m_fLength / 2.0f;
}

int CGLWembReserverOutput::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || static_cast<int>(m_WorkList.size()) >= m_nCapacity)
        return 0;
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    m_WorkList.push_back(pLoad);
    if (static_cast<int>(m_WorkList.size()) < m_nCapacity)
        return 1;
    // Only the load that fills the car sets it off. With the default sizes the target is 6.81 -
    // 1.44 = 5.37, where the car's front reaches the end of the run. The cleared flag lets
    // TransferStep advance the motion.
    m_nTraverserState = STATE_DELIVERING;
    m_nExtraFlag = 0;
    m_motion.StartMove(m_fTraverserPlatformLength - m_fTraverserLength / 2.0f);
    if (CGLWembDory* pShuttle = GetShuttle())
    {
        // The order goes out as the car starts, so the shuttle can approach during the run. The
        // message is passed on by pointer and is not deleted here.
        auto* pOrder = new CMessage;
        pOrder->SetFloatParam("m_fXDestination",
                              CGLWembReserverOutput::SHUTTLE_MEETING_POINT -
                                  m_fTraverserLength / 2.0f);
        pOrder->SetIntParam("m_nMessageType", CGLWemb::MESSAGE_STORE);
        pOrder->SetStringParam("m_strDestinationElementName", m_strName);
        pShuttle->ReceiveTransportInstruction(pOrder);
    }
    return 1;
}

void CGLWembReserverOutput::ReturnToStart()
{
    m_nTraverserState = STATE_RETURNING;
    m_nExtraFlag = 0;
    m_motion.StartMove(m_fTraverserLength / 2.0f);
}

int CGLWembReserverOutput::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || !std::isfinite(fDt) || fDt < 0.0f)
        return 0;
    if (!m_nExtraFlag)
    {
        float fBudget = fDt;
        if (m_motion.Advance(&fBudget))
            m_nExtraFlag = 1;
        m_fCarPosition = static_cast<float>(m_motion.m_dPosition);
    }
    if (m_nTraverserState == STATE_RETURNING && m_nExtraFlag)
        m_nTraverserState = STATE_IDLE;
    else if (m_nTraverserState == STATE_DELIVERING && m_nExtraFlag && !m_WorkList.empty())
    {
        CGLWembDory* pShuttle = GetShuttle();
        // The car keeps its loads until the shuttle waits for a batch. All of them go over before
        // PlanStorage, so that the plan covers the whole batch. The list is walked during the
        // transfer and cleared after it, so AddBoxFrom must not change it.
        if (pShuttle != nullptr && pShuttle->GetTraverserState() == CGLWembDory::STATE_WAIT_BATCH)
        {
            for (CGLElement* p : m_WorkList)
                pShuttle->AddBoxFrom(p, this);
            m_WorkList.clear();
            pShuttle->PlanStorage();
            ReturnToStart();
        }
    }
    return 1;
}

int CGLWembReserverOutput::ResetForRun()
{
    CGLTraverser2::ResetForRun();
    m_fCarPosition = m_fTraverserLength / 2.0f;
    m_motion.m_dPosition = m_fCarPosition;
    // The car already stands at its start, but it is idle only after TransferStep has seen this
    // move end. Until then GetFreeRoom gives 0.
    ReturnToStart();
    return 1;
}

void CGLWembReserverOutput::Serialize(CArchive& ar)
{
    CGLTraverser2::Serialize(ar);
    // The class version is written and read but nothing depends on it.
    ar.SerializeVersion(CLASS_VERSION, "CGLWembReserverOutput");
    if (!ar.IsStoring() && m_WorkList.size() > static_cast<std::size_t>(m_nCapacity))
        Damaged("CGLWembReserverOutput", "load count " + std::to_string(m_WorkList.size()));
}

void CGLWembReserverOutput::Draw(CQoremuView* pView)
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    if (bBody)
    {
        SetDrawColor(m_fColor2R, m_fColor2G, m_fColor2B);
        glPushMatrix();
        glTranslatef(m_fTraverserPlatformLength / 2.0f, 0.0f, 0.0f);
        DrawBoxOnBase(m_fTraverserPlatformLength, m_fTraverserPlatformHeight,
                      m_fTraverserPlatformWidth, 1);
        glPopMatrix();
        SetDrawColor(m_fColor1R, m_fColor1G, m_fColor1B);
        glPushMatrix();
        glTranslatef(m_fCarPosition, m_fTraverserPlatformHeight, 0.0f);
        DrawBoxOnBase(m_fTraverserLength, m_fTraverserHeight, m_fTraverserWidth, 1);
        glPopMatrix();
    }
    if (bLoads)
        DrawLoadsAbove(m_WorkList, GetHeight(), pView);
    glPopMatrix();
}

// The worker's settings: construction and defaults, the settings it derives, its properties and
// form table, the loads it is handed and its hand, fork and arm motions.
#include "control/jobs/GLJobManager.h"
#include "data/JobRecords.h"
#include "data/PickingRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/PickingCart.h"
#include "document/QoremuDoc.h"
#include "elements/BlockProperty.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/GL3DSGraphic.h"
#include "elements/LinkInfo.h"
#include "geometry/Dib.h"
#include "geometry/FigureGeometry.h"
#include "geometry/LocalMatrixCalculator.h"
#include "geometry/Vect3f.h"
#include "geometry/VehiclePanels.h"
#include "kernel/AccelMotion.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "workers/GLInstructionListMan.h"
#include "workers/LocationRouteMaker.h"
#include "workers/walking/ClimbAction.h"
#include "workers/walking/GotoAction.h"
#include "workers/walking/ManFloorMoveManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Safeguards.h"

// Sets up a worker and keeps the values that depend on its settings in step with them.
// Construction ends in InitializeElement, which writes the defaults; ApplySettings later derives
// form, pictures, meshes, walking speeds and arm rates from the stored values and passes the
// worker's style to its linked job managers. The form is held both as a number, m_nForm, and as a
// table index, m_nFigureIndex, and code that changes one has to update the other. Loads end up in
// the hand, m_pHeldObject1, in the work list, or inside the load already in the hand. The motion
// functions take the remaining time by reference, so one step can hand its unused time to the
// next.
IMPLEMENT_SERIAL(CGLInstructionListMan, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CWorkerResearchParam, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{
// The forms a worker can take, in the order the "Form" property counts them. Their display names
// are not kept: "Form" is a plain number in the property list and nothing shows the names.
constexpr int g_aFormTable[] = {0, 20, 21, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 101, 102, 103, 104};
// There are 17 entries, so valid indices run from 0 to 16. Index and form number agree only at 0:
// index 1 is form 20, index 3 is form 1, index 12 is form 100. Inserting an entry in the middle
// would change the form that an existing index stands for.
constexpr int FORM_TABLE_SIZE = static_cast<int>(std::size(g_aFormTable));

// Gives twice the average rate, so the distance is covered in half the duration: from 10 to 40
// over 3 s gives 2 * 30 / 3 = 20 units per second. The sign follows the direction. A duration of 0
// or less gives the largest float, which amounts to an immediate move and avoids the division.
float RateOver(float fFrom, float fTo, float fDuration)
{
    return fDuration > 0.0f ? 2.0f * (fTo - fFrom) / fDuration : std::numeric_limits<float>::max();
}

// The kernel's motion toward a target within the time left (units per second).
bool MoveToward(float& fValue, float fTarget, float fRate, float& fTime)
{
    // Only the size of the rate is passed on, so a negative rate, as RateOver gives for a falling
    // value, works like a positive one.
    return MoveTowardWithTime(&fTime, std::fabs(fRate), fTarget, &fValue) != 0;
}

// These three kinds get the extra half turn in TurnCarriedLoad; other loads keep their heading
// there.
bool IsTurnedWhenTaken(CGLElement* pLoad)
{
    return CachedCast<CGLPickingCart>(pLoad) || CachedCast<CGLPalletOfBara>(pLoad) ||
           CachedCast<CGLPallet>(pLoad);
}
} // namespace

// ---- Saved move request ----

CWorkerResearchParam::~CWorkerResearchParam()
{
    // The request owns its line. Code that shares the line with another owner has to call
    // ReleaseLine before this runs.
    delete m_pLine;
}

// Takes ownership of pLine and clears the rest of the request. The device and the load are only
// referred to, so their pointers are dropped without deleting anything.
void CWorkerResearchParam::Reset(CMessage* pLine)
{
    // Passing the line already held keeps it; without this test it would be deleted and then
    // stored again as a dangling pointer.
    if (pLine != m_pLine)
    {
        delete m_pLine;
        m_pLine = pLine;
    }
    m_nMoveMode = m_nPickSide = m_nBank = m_nBay = m_nLevel = 0;
    m_strSide.clear();
    m_strViaPoint.clear();
    m_pDevice = nullptr;
    m_pLoad = nullptr;
}

// Ownership passes to the caller, and the destructor or a later Reset no longer deletes the line.
// The other fields keep their values.
CMessage* CWorkerResearchParam::ReleaseLine()
{
    CMessage* p = m_pLine;
    m_pLine = nullptr;
    return p;
}

// Both directions must keep the same order: the reserved value, the line, the numbers, the texts,
// then the references.
void CWorkerResearchParam::Serialize(CArchive& ar)
{
    ar.Field(m_nReserved);
    // The position in each list is the saved format, matched by the indices used when reading. A
    // new value belongs at the end of its list, with the matching resize count raised.
    std::vector<std::int32_t> aInts = {m_nMoveMode, m_nPickSide, m_nBank, m_nBay, m_nLevel};
    std::vector<std::string> aTexts = {m_strSide, m_strViaPoint};
    std::vector<CGLElement*> aRefs = {m_pDevice, m_pLoad};
    if (ar.IsStoring())
    {
        ar.WriteObject(m_pLine);
        ar.WriteValueArray(aInts);
        ar.WriteStringList(aTexts);
        ar.WriteObjectList(aRefs);
        return;
    }
    CMessage* pLine = nullptr;
    ar >> pLine;
    ar.ClaimOwnership(pLine);
    // Reset zeroes the other fields, so it has to come before they are filled from the lists
    // below.
    Reset(pLine);
    ar.ReadValueArray(aInts);
    aTexts.clear();
    ar.ReadStringList(aTexts);
    aRefs.clear();
    ar.ReadObjectList(aRefs);
    // Lists that come back shorter are padded with 0, empty text or null, and longer ones are cut,
    // so the fixed indices below stay in range.
    aInts.resize(5, 0);
    aTexts.resize(2);
    aRefs.resize(2, nullptr);
    m_nMoveMode = aInts[0];
    m_nPickSide = aInts[1];
    m_nBank = aInts[2];
    m_nBay = aInts[3];
    m_nLevel = aInts[4];
    m_strSide = aTexts[0];
    m_strViaPoint = aTexts[1];
    m_pDevice = aRefs[0];
    m_pLoad = aRefs[1];
}

// ---- Construction and defaults ----

CGLInstructionListMan::CGLInstructionListMan()
    : m_pFloorMoves(new CManFloorMoveManager), m_pDrawingMatrix(new CLocalMatrixCalculator),
      m_pRouteMaker(new CLocationRouteMaker), m_pResearch(new CWorkerResearchParam),
      m_pGoto(new CGotoAction), m_pClimb(new CPointListClimbAction)
{
    // The class name is spelled out because a virtual call inside a constructor would not reach a
    // derived class anyway. The helper objects made in the initializer list already exist here, so
    // InitializeElement can set up the walking action.
    CGLInstructionListMan::InitializeElement();
    m_fRoomLength = m_fWidth; // made by class name too, as a worker placed by a job manager
}

// Delegates first, so all defaults are in place before the given position, number and name replace
// them. The other way round InitializeElement would run over the given values.
CGLInstructionListMan::CGLInstructionListMan(float x, float z, float y, const std::string& strName,
                                             int nNumber, CElementDocServices* pDocument)
    : CGLInstructionListMan()
{
    SetPosition(x, z, y);
    m_nId = nNumber;
    m_strName = strName;
    m_pDocument = pDocument;
    m_Variables.SetDocument(DocumentOf(pDocument));
    // InitializeElement has already set the walking action to the default position. After
    // SetPosition it is set again, with the same point given twice, so that it starts out standing
    // at the new place.
    m_pGoto->GotoDirect(m_fRotationZ, GetLocalX(), m_fPositionY, GetLocalX(), m_fPositionY);
}

// Works in two parts: first the worker lets go of other elements, which is done only while the
// document lives, then it deletes what it owns in every case.
CGLInstructionListMan::~CGLInstructionListMan()
{
    // Without a document, or while it closes, the elements the worker refers to may already be
    // gone, so the steps that touch them are skipped.
    const bool bDocumentLives = m_pDocument != nullptr && !m_pDocument->IsClosing();
    if (bDocumentLives)
    {
        // A device whose access the worker holds is freed, or it would stay locked.
        ReleaseDeviceAccess();
        RemoveCarriedLoads();
        ReleaseHeldLoad();
        LeaveCurrentArea();
        m_pClimb->OnElementRemoved(this); // a climb in progress gives its stairway back
    }
    m_PendingLines.clear();
    // The saved request can hold the very line the worker is carrying out. It gives up its pointer
    // first, so the line is deleted once; a different line stays with the request and is deleted
    // by its Reset below.
    if (m_pResearch->m_pLine == m_pCurrentLine)
        m_pResearch->ReleaseLine();
    delete m_pCurrentLine;
    m_pResearch->Reset(nullptr);
    delete m_pModel;
    delete m_pPickingPattern;
    if (m_bOwnsXmlRecord)
        delete m_pXmlRecord;
    ClearOwnedQueue();
    ClearBlockProperties();
    m_Variables.RemoveAll();
}

// Takes over the record. The previous one is deleted only if the worker owned it, since
// m_pXmlRecord can also point to a record owned elsewhere. A null record leaves the worker with
// none and clears the ownership flag.
void CGLInstructionListMan::SetOrderRecord(std::unique_ptr<CObject> pRecord)
{
    if (m_bOwnsXmlRecord)
        delete m_pXmlRecord;
    m_pXmlRecord = pRecord.release();
    m_bOwnsXmlRecord = m_pXmlRecord != nullptr;
}

// Writes the defaults, both for a new worker and for one reset after use. That is why it also
// frees the model, the picking pattern, the pictures and the personal job queue instead of only
// clearing the pointers.
void CGLInstructionListMan::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nRecordVersion = RECORD_VERSION;
    // Resizing fills only entries that did not exist yet. When the array already has its full size
    // this line changes nothing, so the home position in entries 9 to 11 and 28 to 30 is not
    // cleared here.
    m_aFloatSettings.resize(FLOAT_SETTING_COUNT, 0.0f);
    for (std::string& str : m_aStatusTexts)
        str.clear();
    // The loop above has emptied every status text, so the manager's name is put back from
    // m_strHomeManager.
    m_aStatusTexts[TEXT_MANAGER] = m_strHomeManager;
    m_fHeight = 0.3f;
    m_fLength = 1.3f;
    m_fWidth = 1.2f;
    m_fCycleTime = 4.0f;
    m_nForm = 0;
    // No form in the table is -1, so the first ApplySettings sees a changed form and calls
    // SetFormColours.
    m_nLastAppliedForm = -1;
    m_nWorkState = ILM_STATE_IDLE;
    m_fScale = 1.0f;
    m_fXScale = m_fYScale = m_fZScale = 1.0f;
    std::fill(std::begin(m_afFigureOffset), std::end(m_afFigureOffset), 0.0f);
    m_fSpeed = 1.1f;
    m_fTurnTime = 1.0f;
    m_fColor1R = 0.5f, m_fColor1G = 0.9f, m_fColor1B = 1.0f;
    m_fColor2R = 0.7f, m_fColor2G = 0.5f, m_fColor2B = 0.5f;
    m_fColor3R = 0.2f, m_fColor3G = 0.3f, m_fColor3B = 0.3f;
    m_fStackHeight = 0.0f;
    std::fill(std::begin(m_afFacePoint), std::end(m_afFacePoint), 0.0f);
    m_fPickTime = m_fDeliverTime = 1.0f;
    ResetPose(); // after the pick and deliver times, which set the arms' speeds
    m_fForkSpeed = 1.3f;
    m_fForkPalletTransferSpeed = 1.1f;
    m_fForkTransfer = 0.0f;
    m_afForkLateral[0] = 0.0f;
    if (m_nForm != 7)
        m_afForkLateral[1] = 0.0f;
    m_fForkHeight = 2.0f;
    m_fHandHeight = 0.0f;
    m_afStoredFork[0] = m_afStoredFork[1] = 0.0f;
    if (m_pGoto)
    {
        m_pGoto->SetMover(this);
        m_pGoto->GetTurn().SetHeadingOffset(0.0f);
        m_pGoto->GotoDirect(m_fRotationZ, GetLocalX(), m_fPositionY, GetLocalX(), m_fPositionY);
    }
    m_strViaPoint.clear();
    m_pDeviceInWork = nullptr;
    if (m_pGoto && m_pClimb)
        ResetStepState(2); // the walking action also takes the worker's speeds
    m_nPickingCapacity = 1;
    m_pTargetDevice = nullptr;
    m_pNamedDevice = nullptr;
    m_nStepFlags = 3;
    m_nTimerKinds = 0;
    m_aStatusTexts[TEXT_LOAD_STYLE] = "PALLET";
    m_nPassageStage = 0;
    m_bErrorMarker = false;
    ClearOwnedQueue();
    m_nResumed = 0;
    DropCurrentLine();
    FreeWorkContexts();
    m_nWalkMode = 0;
    m_nPathPlanning = 1;
    m_afColourTriple[0] = 0.9f, m_afColourTriple[1] = 0.2f, m_afColourTriple[2] = 0.2f;
    m_nStyleDrawing = 0;
    m_nForkSide = 0;
    m_nTurnStep = 0;
    // The piece size (6 to 8) starts at 0.2 m a side, so the volume rules of the case work
    // never divide by a piece volume of 0; then the path values of the walks and the footprint
    // radius.
    m_aFloatSettings[6] = m_aFloatSettings[7] = m_aFloatSettings[8] = 0.2f;
    m_aFloatSettings[12] = 0.64f;
    m_aFloatSettings[13] = 1.2f;
    m_aFloatSettings[14] = 0.64f;
    m_fIntervalCountdown = 0.0f;
    m_strIntervalText.clear();
    m_nIntervalInt = 0;
    m_strModelFile = "man.3ds";
    // This delete, and the one for the picking pattern below, also run during construction, so
    // both pointers must already be null when the constructor body starts.
    delete m_pModel;
    m_pModel = nullptr;
    std::fill(std::begin(m_afModelRotation), std::end(m_afModelRotation), 0.0f);
    std::fill(std::begin(m_afModelOffset), std::end(m_afModelOffset), 0.0f);
    m_nUseModel = 0;
    m_nCoordinate = 0;
    m_nLocationCommandInt = 0;
    delete m_pPickingPattern;
    m_pPickingPattern = nullptr;
    // With the picking pattern gone, the table becomes the identity, each column standing for
    // itself. SetPickingPattern replaces it when a pattern arrives.
    m_aIndexTable.resize(INDEX_TABLE_SIZE);
    for (int i = 0; i < INDEX_TABLE_SIZE; ++i)
        m_aIndexTable[i] = i;
    m_nStyleInt = 0;
    m_nInWork = 0;
    m_nDevicePath = 1;
    // Clears bit 0x200 alone and leaves the other work flags as they were.
    m_nWorkFlags &= ~0x200u;
    // The pictures of the textured forms go with the form they were made for.
    m_pTexture1.reset();
    m_pTexture2.reset();
    for (auto* aMaps : {m_afMap1, m_afMap2})
        for (int i = 0; i < 3; ++i)
            aMaps[i].fill(0.0f);
    m_nCarryingMarker = 0;
    m_nFigureIndex = IndexOfForm(m_nForm);
    m_Variables.RemoveAll();
    std::fill(std::begin(m_adWalk), std::end(m_adWalk), 0.0);
    m_nWalkInt = 1;
    m_pMovableStock = nullptr;
    m_pPostponedLine = nullptr;
    m_nAreaTracking = 0;
    m_pVariablesWindow.reset();
    m_nConditionFlags = 0;
    m_nHomeFloor = 0;
    m_nDisplayFlags = 0;
    m_afRouteColour[0] = 0.8f, m_afRouteColour[1] = 0.8f, m_afRouteColour[2] = 0.4f;
    m_aNames1.assign(NAME_ARRAY_SIZE, std::string());
    m_aNames2.assign(NAME_ARRAY_SIZE, std::string());
}

// ---- Derived settings ----

int CGLInstructionListMan::FormFromIndex(int nIndex)
{
    // An index outside the table gives form 0 instead of reading past its end.
    return nIndex >= 0 && nIndex < FORM_TABLE_SIZE ? g_aFormTable[nIndex] : 0;
}

// A form set by a line or another element's command takes effect at once: the three-way
// forklift's fork direction is set up (other forms clear it, as a new worker has it, so no
// turret head shifts their load) and the figure's pictures and meshes are those of the new form
// (the form itself is kept even when the table lacks it).
void CGLInstructionListMan::SetForm(int nValue)
{
    CGLElement::SetForm(nValue);
    // ApplyForm rebuilds m_nForm from this index, so without the update the next ApplySettings
    // would bring the previous form back.
    m_nFigureIndex = IndexOfForm(nValue);
    if (nValue == 7)
        SetForkDirection();
    else
    {
        m_nForkDirection = 0;
        m_fForkTurnAngle = m_afForkLateral[1] = m_fForkSideShift = 0.0f;
    }
    LoadFormTextures();
    LoadFigureMeshes();
    ApplyMeshColours();
}

// The reverse of FormFromIndex: form 7 gives index 9. A form that is not in the table gives 0,
// which a caller cannot tell from form 0 itself.
int CGLInstructionListMan::IndexOfForm(int nForm)
{
    for (int i = 0; i < FORM_TABLE_SIZE; ++i)
        if (g_aFormTable[i] == nForm)
            return i;
    return 0;
}

// The pose holds the two arms' start angles in entries 0 and 1, the picking targets in 2 and 3 and
// the delivery targets in 4 and 5. Rates 0 and 1 are for picking, 2 and 3 for delivering. An arm
// going from 0 to 60 with a pick time of 1.5 s gets 2 * 60 / 1.5 = 80. The rates are stored
// results, so this has to run again after a pose or time changes.
void CGLInstructionListMan::ComputeArmRates()
{
    m_afArmRates[0] = RateOver(m_afArmPose[0], m_afArmPose[2], m_fPickTime);
    m_afArmRates[1] = RateOver(m_afArmPose[1], m_afArmPose[3], m_fPickTime);
    m_afArmRates[2] = RateOver(m_afArmPose[0], m_afArmPose[4], m_fDeliverTime);
    m_afArmRates[3] = RateOver(m_afArmPose[1], m_afArmPose[5], m_fDeliverTime);
}

// The time is stored before GetTurnSpeed is asked, and the speed goes straight to the walking
// action's turn, so a new time counts without waiting for ApplySettings.
void CGLInstructionListMan::SetTurnTime(float fSeconds)
{
    m_fTurnTime = fSeconds;
    m_pGoto->GetTurn().SetSpeed(GetTurnSpeed());
}

// The walking action keeps a speed of its own. Setting only the element's value would leave the
// walk at the old speed until the next ApplySettings.
void CGLInstructionListMan::SetSpeed(float fValue)
{
    CGLElement::SetSpeed(fValue);
    m_pGoto->SetSpeed(fValue);
}

// Overwrites all three colours, including any the user chose, so callers run it only when the form
// has really changed. Forms outside 100 to 104 have no colours of their own and keep the current
// ones.
void CGLInstructionListMan::SetFormColours()
{
    if (m_nForm < 100 || m_nForm > 104)
        return;
    if (m_nForm == 104)
        m_fColor1R = 128.0f / 255.0f, m_fColor1G = 1.0f, m_fColor1B = 1.0f;
    else
        m_fColor1R = 217.0f / 255.0f, m_fColor1G = 215.0f / 255.0f, m_fColor1B = 219.0f / 255.0f;
    m_fColor2R = 160.0f / 255.0f, m_fColor2G = 7.0f / 255.0f, m_fColor2B = 22.0f / 255.0f;
    m_fColor3R = 68.0f / 255.0f, m_fColor3G = 65.0f / 255.0f, m_fColor3B = 80.0f / 255.0f;
}

// Here the index decides and the form number follows, the opposite of SetForm. Colours from
// SetFormColours are left to the callers, which know whether the form changed.
void CGLInstructionListMan::ApplyForm()
{
    m_nForm = FormFromIndex(m_nFigureIndex);
    LoadFormTextures();
    LoadFigureMeshes();
    ApplyMeshColours();
}

// Chooses up to two picture resources for the form. The first picture is always replaced, or
// dropped when its number is 0; the second is left untouched only for form 100. Forms outside 100
// to 104 end up with neither.
void CGLInstructionListMan::LoadFormTextures()
{
    int nFirst = 0, nSecond = 0; // 0: none; -1: the second picture stays as it is
    switch (m_nForm)
    {
    case 100:
        nFirst = 357, nSecond = -1;
        break;
    case 101:
        nFirst = 358, nSecond = 360;
        break;
    case 102:
        nFirst = 359, nSecond = 360;
        break;
    case 103:
        nFirst = 356, nSecond = 360;
        break;
    case 104:
        nFirst = 356, nSecond = 357;
        break;
    default:
        break;
    }
    auto load = [](int nId, std::unique_ptr<CDib>& pDib, std::array<float, 256>* aMaps)
    {
        // The old picture goes before the new one is loaded, so a load that fails leaves null and
        // not the picture of the previous form.
        pDib.reset();
        if (nId > 0)
        {
            pDib = std::make_unique<CDib>(nId);
            if (pDib->IsEmpty())
                pDib.reset();
        }
        // Colour maps are built only for 8-bit pictures, whose pixels are palette indices. In all
        // other cases the maps keep their former contents.
        if (pDib != nullptr && pDib->GetBitCount() == 8)
            BuildPictureColourMaps(*pDib, aMaps[0].data(), aMaps[1].data(), aMaps[2].data());
    };
    load(nFirst, m_pTexture1, m_afMap1);
    // The second picture gets the colour maps of its own palette: drawn through the first's it
    // would show another bitmap's colours.
    if (nSecond >= 0)
        load(nSecond, m_pTexture2, m_afMap2);
}

// Matters only for the mesh figures, forms 20 and 21: part 0 takes the first colour, parts 1 and 2
// the second. It has to follow LoadFigureMeshes so that the colours reach the parts just loaded; a
// part that is null is passed over.
void CGLInstructionListMan::ApplyMeshColours()
{
    if (m_nForm != 20 && m_nForm != 21)
        return;
    if (m_MeshParts[0])
        m_MeshParts[0]->SetMaterialColor(0, 2, m_fColor1R, m_fColor1G, m_fColor1B);
    for (int i : {1, 2})
        if (m_MeshParts[static_cast<std::size_t>(i)])
            m_MeshParts[static_cast<std::size_t>(i)]->SetMaterialColor(1, 2, m_fColor2R, m_fColor2G,
                                                                       m_fColor2B);
}

// Works out where a carried load sits, as an offset from the worker. fHeight is both input and
// output: on entry it holds a height that some forms subtract, on return the height of the point.
// The form gives a place in the worker's own frame, scales and offsets are applied, and
// FinishCarryPoint adds the load's half length and turns the result.
void CGLInstructionListMan::GetCarryPoint(float& fX, float& fHeight, float& fDepth)
{
    const float fGiven = fHeight;
    const bool bSideways = (m_nStepFlags & 0x4) != 0;
    double x = 0.0, h = 0.0, z = 0.0, d = 0.0;
    if (m_pModel != nullptr && m_nUseModel != 0)
    {
        // The model from the job manager places the load, as its drawing does: the
        // "BoxPosition" offsets, unscaled.
        x = m_afFigureOffset[0];
        h = m_afFigureOffset[1] - fGiven;
        z = m_afFigureOffset[2];
        FinishCarryPoint(x, h, z, fX, fHeight, fDepth);
        return;
    }
    // Each vehicle form's load place, as its drawing carries the load (the routine's height is
    // replaced by the form's lift height, except on the hand trucks and the wagon). The truck
    // values: hand height L, ForkHeight H, head turn T, head shift S, reach while not sideways.
    const float L = m_fHandHeight, H = m_fForkHeight, T = m_fForkTurnAngle;
    const float S = m_afForkLateral[1];
    const unsigned char F = bSideways ? 0 : 1;
    switch (m_nForm)
    {
    case 1:
        GetForm1HoldPosition(&x, &h, &z, 0.9f, L, H);
        d = 0.05;
        break;
    case 2:
        GetForm2HoldPosition(&x, &h, &z, 0.5f, L, H);
        d = 0.05;
        break;
    case 3:
        // Moving sideways, this form uses no forward reach and a head turned by -90 degrees;
        // otherwise the reach is 0.9 and the head is straight.
        GetForm3HoldPosition(&x, &h, &z, bSideways ? 0.0f : 0.9f, L, H, bSideways ? -90.0f : 0.0f,
                             S, F);
        d = 0.05;
        break;
    case 4:
        GetForm4HoldPosition(&x, &h, &z, 0.9f, L, H);
        d = 0.05;
        break;
    case 5:
        GetForm5HoldPosition(&x, &h, &z, 1.2f, 0.7f, 0.6f);
        d = h;
        break;
    case 6:
        GetForm6HoldPosition(&x, &h, &z, 1.2f, 0.5f, 0.6f);
        d = h;
        break;
    case 7:
        GetForm7HoldPosition(&x, &h, &z, 0.9f, L, H, T, S, F);
        d = 0.02;
        break;
    case 8:
        GetForm8HoldPosition(&x, &h, &z, 0.9f, L, H);
        d = 0.02;
        break;
    case 9:
        GetForm9HoldPosition(&x, &h, &z, m_fLength, m_fHeight, m_fWidth);
        d = h;
        break;
    case 100:
        GetForm100HoldPosition(&x, &h, &z, 0.9f, L, H);
        d = 0.023;
        break;
    case 101:
        // Its head counts as turned only while the worker turns it, as the drawing shows it.
        GetForm101HoldPosition(&x, &h, &z, 0.9f, L, H, bSideways ? T : 0.0f, S, F);
        d = 0.023;
        break;
    case 102:
        GetForm102HoldPosition(&x, &h, &z, 0.9f, L, H);
        d = 0.022;
        break;
    case 103:
        GetForm103HoldPosition(&x, &h, &z, 0.9f, L, H);
        d = 0.026;
        break;
    case 104:
        GetForm104HoldPosition(&x, &h, &z, 0.9f, L, H);
        d = 0.021;
        break;
    default:
        // Forms 0, 20 and 21 come here, as does any unlisted number. With a load in the hand the
        // depth is m_fHandDepth plus 0.52, so 0.1 gives 0.62, and the height starts at 0. With no
        // load in the hand the point comes from the arm pose, whose two angles depend on step flag
        // 0x40.
        if (m_pHeldObject1 != nullptr)
            z = m_fHandDepth + 0.52, d = 0.0;
        else
        {
            const bool bCarrying = (m_nStepFlags & 0x40) != 0;
            GetWorkerHandPosition(&x, &h, &z, bCarrying ? 130.0f : 150.0f,
                                  bCarrying ? -50.0f : -70.0f);
            d = h;
        }
        break;
    }
    x *= m_fXScale;
    // The height written by the hold routine is dropped in favour of d. Cases that need the
    // routine's height copied it into d beforehand. Height takes the Z scale and depth the Y
    // scale, so d = 0.05 with a Z scale of 2 gives 0.1.
    h = d * m_fZScale;
    z *= m_fYScale;
    const bool bPerson = m_nForm == 0 || m_nForm == 20 || m_nForm == 21;
    if (bPerson)
    {
        x += m_afFigureOffset[0];
        h += m_afFigureOffset[1];
        z += m_afFigureOffset[2];
    }
    // People, the hand trucks and the wagon subtract the height passed in: 0.7 with 0.3 given
    // leaves 0.4. The lifting forms ignore it.
    if (bPerson || m_nForm == 5 || m_nForm == 6 || m_nForm == 9)
        h -= fGiven;
    FinishCarryPoint(x, h, z, fX, fHeight, fDepth);
}

// Last step for both ways through GetCarryPoint. Height passes through unchanged; x and z are
// moved forward for the load and then turned out of the worker's frame.
void CGLInstructionListMan::FinishCarryPoint(double x, double h, double z, float& fX,
                                             float& fHeight, float& fDepth)
{
    // The load in the hand counts first, then the first one in the work list. With neither, the
    // point stays at the holding place.
    CGLElement* pLoad = m_pHeldObject1 != nullptr ? m_pHeldObject1
                        : !GetWorkList().empty()  ? GetWorkList().front()
                                                  : nullptr;
    // Moves the point from the load's near edge to its middle: a load 1.2 long adds 0.6. It comes
    // after scaling, so the worker's scale does not stretch the load's length. Form 9 takes the
    // point as it is.
    if (pLoad != nullptr && m_nForm != 9)
        z += 0.5 * pLoad->GetLength();
    fHeight = static_cast<float>(h);
    // Riding a carrier, the point turns with the carrier.
    if (CGLElement* pCarrier = IsAttached() != 0 ? GetAttachedTo() : nullptr)
    {
        // The origin is transformed along with the point and then subtracted. That cancels the
        // carrier's position and leaves only the effect of its rotation, so the result is still an
        // offset.
        CVect3f point(x, 0.0, z), origin(0.0, 0.0, 0.0);
        pCarrier->LocalToWorld(point);
        pCarrier->LocalToWorld(origin);
        fX = static_cast<float>(point.x - origin.x);
        fDepth = static_cast<float>(point.z - origin.z);
        return;
    }
    // The factor turns degrees into radians. At a heading of 90 the point x = 0.2, z = 1 becomes
    // fX = 1 and fDepth = -0.2.
    const double a = m_fRotationZ * 0.017453292522222223;
    fX = static_cast<float>(std::sin(a) * z + std::cos(a) * x);
    fDepth = static_cast<float>(std::sin(-a) * x + std::cos(a) * z);
}

// Takes ownership of pObject whatever its type. An object that is not a mesh graphic is deleted,
// and SetModel then gets null, which also removes the model the worker had while still storing the
// file name, switch and placement.
void CGLInstructionListMan::SetJobTemplate(const std::string& strText, CObject* pObject,
                                           int nSwitch, const std::array<float, 6>& afPlacement)
{
    auto* pModel = dynamic_cast<CGL3DSGraphic*>(pObject);
    if (pModel == nullptr)
        delete pObject;
    SetModel(pModel, strText, nSwitch, afPlacement);
}

// Gives a viewpoint relative to the worker; its position and heading are not added. At scale 1,
// form 7 gives x = -0.11, height 1.935, y = -0.945 and a turn of -90. Forms 4 and 103 look the
// opposite way, at 90. Each output pointer may be null if the caller does not need that value.
void CGLInstructionListMan::GetDefaultCameraPose(float* pX, float* pZ, float* pY, float* pRotX,
                                                 float* pRotZ, float* pRotY)
{
    const float xs = m_fXScale, ys = m_fYScale, zs = m_fZScale;
    float x = 0.0f, h = 1.885f * ys, y = 0.0f, fTurn = -90.0f;
    switch (m_nForm)
    {
    case 1:
        h = 2.155f * ys, y = -0.2f;
        break;
    case 2:
    case 3:
        x = -0.13f * xs, h = 2.0f * ys, y = -0.95f;
        break;
    case 4:
        h = 2.06f * ys, fTurn = 90.0f;
        break;
    case 5:
        y = -0.5f * zs;
        break;
    case 6:
        y = -0.6f * ys;
        break;
    case 7:
        x = -0.11f * xs, h = 1.935f * ys, y = -0.945f * zs;
        break;
    case 8:
        h = 2.0f, y = -0.5f * zs;
        break;
    case 9:
        h = 1.3f * ys, y = -0.7f * zs;
        break;
    case 100:
        x = -0.25f * xs, h = 2.305f * ys, y = -1.3f * zs;
        break;
    case 101:
        x = -0.25f * xs, h = 2.36f * ys, y = -1.405f * zs;
        break;
    case 102:
        h = 2.135f * ys, y = -0.1f * zs;
        break;
    case 103:
        h = 2.155f * ys, y = 0.1f * zs, fTurn = 90.0f;
        break;
    case 104:
        h = 2.57f * ys, y = -0.7f * zs;
        break;
    default:
        break;
    }
    if (pX)
        *pX = x;
    if (pZ)
        *pZ = h;
    if (pY)
        *pY = y;
    if (pRotX)
        *pRotX = 0.0f;
    if (pRotZ)
        *pRotZ = fTurn;
    if (pRotY)
        *pRotY = 0.0f;
}

// ApplySettings comes through here on every pass, so meshes are loaded only when the form differs
// from the one they were loaded for. That form is recorded before loading, so a load that yields
// no parts is not tried again until the form changes.
void CGLInstructionListMan::LoadFigureMeshes()
{
    if (m_nForm == m_nMeshForm)
        return;
    m_nMeshForm = m_nForm;
    LoadMeshWorkerParts(this, m_nForm, m_MeshParts); // other forms keep none
}

int CGLInstructionListMan::CountMeshParts() const
{
    int n = 0;
    for (const auto& p : m_MeshParts)
        n += p != nullptr ? 1 : 0;
    return n;
}

// Brings everything derived from the settings up to date. ApplyForm comes first because the
// colours, the form passed to the base class and the managers' copies depend on the form it sets.
// It can be run repeatedly.
int CGLInstructionListMan::ApplySettings()
{
    ApplyForm();
    // Form colours are applied only when the form differs from the last one applied; otherwise
    // each pass would wipe out the user's colours. Running this after ApplyForm is fine for the
    // meshes, since SetFormColours changes only forms 100 to 104 and ApplyMeshColours only serves
    // 20 and 21.
    if (m_nForm != m_nLastAppliedForm)
    {
        SetFormColours();
        m_nLastAppliedForm = m_nForm;
    }
    // No setting turns the picture-colour flag on (none is stored or offered), so there is no
    // colour-image bit to follow: the figure is drawn with the view's flags as given.
    m_pGoto->GetTurn().SetSpeed(GetTurnSpeed());
    // In walk mode 1 the worker does not turn while walking; every other mode allows it.
    m_pGoto->SetTurnWhileWalking(m_nWalkMode == 1 ? 0 : 1);
    m_pGoto->SetEnabled(m_nPathPlanning);
    m_pGoto->SetSpeed(m_fSpeed);
    ComputeArmRates();
    // Calls the base version on purpose. The worker's own SetForm would load the figure again and
    // reset or set up the fork direction on every pass.
    CGLElement::SetForm(m_nForm);
    if (m_pModel != nullptr)
    {
        m_pModel->SetPosition(m_afModelOffset[0], m_afModelOffset[1], m_afModelOffset[2]);
        m_pModel->SetRotation(m_afModelRotation[0], m_afModelRotation[1], m_afModelRotation[2]);
        // ScaleZ, ScaleY, ScaleX on the drawing axes, as the figure drawn without a model.
        m_pModel->SetMeshScale(m_fXScale * 0.001f, m_fZScale * 0.001f, m_fYScale * 0.001f);
    }
    // The job managers that have this worker among their workers take its style. They are
    // linked to it by "WorkerLink" both ways, so the worker's own connection lists name them.
    CElementList managers;
    // Managers are collected first and called afterwards, so neither connection list is being
    // walked while a manager runs its code. The same manager can stand in both lists, so
    // duplicates are left out. FindWorkerByName must return this very worker, so a manager that
    // finds another one under the name is not given this style.
    for (const CLinkInfoList* pList : {&m_ConnectionList, &m_IncomingConnectionList})
        for (const CLinkInfo* pInfo : *pList)
        {
            auto* pManager = pInfo != nullptr && pInfo->m_strName == "WorkerLink"
                                 ? dynamic_cast<CGLJobManager*>(pInfo->m_pElement)
                                 : nullptr;
            if (pManager != nullptr &&
                std::find(managers.begin(), managers.end(), pManager) == managers.end() &&
                pManager->FindWorkerByName(m_strName) == this)
                managers.push_back(pManager);
        }
    for (CGLElement* p : managers)
        static_cast<CGLJobManager*>(p)->CopyWorkerSettingsFrom(this);
    return 1;
}

// The position uses float settings 9 to 11 and the rotation 28 to 30, while the floor has a field
// of its own. GetHomePosition reads the same places, so the two must change together.
void CGLInstructionListMan::SetHomePosition(float x, float z, float y, float rx, float rz, float ry,
                                            int nFloor)
{
    m_aFloatSettings[9] = x;
    m_aFloatSettings[10] = z;
    m_aFloatSettings[11] = y;
    m_aFloatSettings[28] = rx;
    m_aFloatSettings[29] = rz;
    m_aFloatSettings[30] = ry;
    m_nHomeFloor = nFloor;
}

void CGLInstructionListMan::GetHomePosition(float& x, float& z, float& y, float& rx, float& rz,
                                            float& ry, int& nFloor) const
{
    x = m_aFloatSettings[9];
    z = m_aFloatSettings[10];
    y = m_aFloatSettings[11];
    rx = m_aFloatSettings[28];
    rz = m_aFloatSettings[29];
    ry = m_aFloatSettings[30];
    nFloor = m_nHomeFloor;
}

void CGLInstructionListMan::SetFigureOffsets(float a, float b, float c)
{
    m_afFigureOffset[0] = a;
    m_afFigureOffset[1] = b;
    m_afFigureOffset[2] = c;
}

// Takes ownership of pModel, which may be null. The previous model is deleted unless the same
// pointer is passed again. Placement entries 0 to 2 are the offset and 3 to 5 the rotation; they
// are only stored here and reach the model in ApplySettings.
void CGLInstructionListMan::SetModel(CGL3DSGraphic* pModel, const std::string& strFile, int nUse,
                                     const std::array<float, 6>& afPlacement)
{
    if (pModel != m_pModel)
        delete m_pModel;
    m_pModel = pModel;
    m_strModelFile = strFile;
    m_nUseModel = nUse;
    for (int i = 0; i < 3; ++i)
    {
        m_afModelOffset[i] = afPlacement[static_cast<std::size_t>(i)];
        m_afModelRotation[i] = afPlacement[static_cast<std::size_t>(i + 3)];
    }
}

std::array<float, 6> CGLInstructionListMan::GetModelPlacement() const
{
    return {m_afModelOffset[0],   m_afModelOffset[1],   m_afModelOffset[2],
            m_afModelRotation[0], m_afModelRotation[1], m_afModelRotation[2]};
}

// The file is read into a separate mesh, and SetModel takes it over only after LoadFromFile
// returns 0. A count other than 1 is answered with the count less one, so 3 gives 2. With a count
// of 1 the answer is 0 whether or not the file could be read.
int CGLInstructionListMan::ReadDataFile(int nCount, const std::vector<std::string>& names)
{
    if (nCount != 1 || names.empty())
        return nCount - 1;
    auto pMesh = std::make_unique<CGL3DSGraphic>(0.0f, 0.0f, 0.0f, m_strName, m_nId, m_pDocument);
    // The mesh tells the user about a file it cannot read; the figure the worker had stays.
    if (pMesh->LoadFromFile(names.front()) != 0)
        return 0;
    pMesh->m_pParentDevice = this;
    pMesh->SetMeshScale(GetWidth() * 0.001f, GetHeight() * 0.001f, GetLength() * 0.001f);
    // Drawn inside the worker's own placement: at its position with no offset of its own.
    SetModel(pMesh.release(), names.front(), 1, {});
    return 0;
}

// The caller becomes the owner. The file name, the switch and the placement stay set, which is why
// GetCarryPoint tests the pointer as well as the switch.
CGL3DSGraphic* CGLInstructionListMan::ReleaseModel()
{
    CGL3DSGraphic* p = m_pModel;
    m_pModel = nullptr;
    return p;
}

void CGLInstructionListMan::SetColourTriple(float r, float g, float b)
{
    m_afColourTriple[0] = r;
    m_afColourTriple[1] = g;
    m_afColourTriple[2] = b;
}

// ---- Properties ----

void CGLInstructionListMan::AddClassProperties(CPropertyList& list)
{
    using C = CGLInstructionListMan;
    CGLElement::AddClassProperties(list);
    // Has to follow the base call, because it removes entries that call has just put into the
    // list.
    RemoveSizeProperties(list);
    // Uses the worker's own SetSpeed and not the base setter, so a speed entered here also reaches
    // the walking action.
    AddSpeedProperty(list, "Speed", &CGLElement::GetSpeed, &C::SetSpeed);
    AddFloatProperty(list, "ScaleZ", &C::GetScaleZ, &C::SetScaleZ);
    AddFloatProperty(list, "ScaleX", &C::GetScaleX, &C::SetScaleX);
    AddFloatProperty(list, "ScaleY", &C::GetScaleY, &C::SetScaleY);
    AddLengthProperty(list, "PathLength", &C::GetPathLength, &C::SetPathLength);
    AddLengthProperty(list, "ForkHeight", &C::GetForkHeight, &C::SetForkHeight);
    AddTimeProperty(list, "PickTime", &C::GetPickTime, &C::SetPickTime);
    AddTimeProperty(list, "DeliverTime", &C::GetDeliverTime, &C::SetDeliverTime);
    AddSpeedProperty(list, "ForkSpeed", &C::GetForkSpeed, &C::SetForkSpeed);
    AddSpeedProperty(list, "ForkPalletTransferSpeed", &C::GetForkPalletTransferSpeed,
                     &C::SetForkPalletTransferSpeed);
    AddStringProperty2(list, "EmployeeCode", &C::GetEmployeeCode, &C::SetEmployeeCode);
    AddStringProperty2(list, "JobArea", &C::GetJobArea, &C::SetJobArea);
    AddStringProperty2(list, "JobType", &C::GetJobType, &C::SetJobType);
    AddStringProperty2(list, "JobProcess", &C::GetJobProcess, &C::SetJobProcess);
    AddIntProperty(list, "PickingCapacity", &C::GetPickingCapacity, &C::SetPickingCapacity);
}

void CGLInstructionListMan::GetStandardProperties(CPropertyList& list)
{
    using C = CGLInstructionListMan;
    BuildStandardProperties(list);
    // "Dimention" and "Form" are removed so that the worker's own versions can be added below
    // without appearing twice. Names are matched as text, so the spelling has to stay as it is.
    for (const char* psz : {"Dimention", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
    AddTimeProperty(list, "RotationTime", &C::GetTurnTime, &C::SetTurnTime);
    AddStringProperty2(list, "EmployeeCode", &C::GetEmployeeCode, &C::SetEmployeeCode);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "ForkHeight", &C::GetForkHeight, &C::SetForkHeight);
    CPropertyList& scale = AddPropertyGroup(list, "Scale")->GetChildren();
    AddScaleProperty(scale, "X", &C::GetElementScaleX, &C::SetElementScaleX);
    AddScaleProperty(scale, "Z", &C::GetElementScaleZ, &C::SetElementScaleZ);
    AddScaleProperty(scale, "Y", &C::GetElementScaleY, &C::SetElementScaleY);
    CPropertyList& box = AddPropertyGroup(list, "BoxPosition")->GetChildren();
    AddLengthProperty(box, "X", &C::GetBoxPositionX, &C::SetBoxPositionX);
    AddLengthProperty(box, "Z", &C::GetBoxPositionZ, &C::SetBoxPositionZ);
    AddLengthProperty(box, "Y", &C::GetBoxPositionY, &C::SetBoxPositionY);
    AddLengthProperty(list, "AvoidanceLength", &C::GetAvoidanceLength, &C::SetAvoidanceLength);
    CPropertyList& colour = AddPropertyGroup(list, "Color4", "Color3")->GetChildren();
    AddFloatProperty(colour, "R", &C::GetColour4R, &C::SetColour4R);
    AddFloatProperty(colour, "G", &C::GetColour4G, &C::SetColour4G);
    AddFloatProperty(colour, "B", &C::GetColour4B, &C::SetColour4B);
    AddBoolProperty(list, "HasHT", &C::GetHasHT, &C::SetHasHT);
    // Shows the position in the form table, not the form number: 3 stands for form 1.
    AddIntProperty(list, "Form", &C::GetFigureIndexProperty, &C::SetFigureIndexProperty, "Visible");
}

// The chosen form is applied here, not only by the settings pass: no such pass follows a change
// on the property page, so the figure would keep its old form until the model is read again.
void CGLInstructionListMan::SetFigureIndexProperty(int nIndex)
{
    const int nOldForm = m_nForm;
    // An index outside the table becomes 0, so the property always shows a value that has an
    // entry.
    m_nFigureIndex = nIndex >= 0 && nIndex < FORM_TABLE_SIZE ? nIndex : 0;
    ApplyForm();
    // A new form takes its own colours at once; the form chosen again keeps those the user gave.
    if (m_nForm != nOldForm)
    {
        SetFormColours();
        // Records that this form has had its colours. Otherwise the next ApplySettings would see a
        // change and overwrite colours the user chose after the form.
        m_nLastAppliedForm = m_nForm;
    }
}

void CGLInstructionListMan::GetSetValueList(std::vector<std::string>& list)
{
    // A flat list of pairs, each name followed by its type; an entry added without its type would
    // shift all that follow.
    for (const char* psz : {"Speed", "FLOAT", "Power", "BOOL", "PickTime", "FLOAT", "DeliverTime",
                            "FLOAT", "ForkSpeed", "FLOAT", "ForkPalletTransferSpeed", "FLOAT"})
        list.emplace_back(psz);
}

int CGLInstructionListMan::GetValue(const std::string& strName, CMessageParam& param)
{
    // The class's own properties are asked first, so they win over a value of the same name in the
    // base class.
    if (GetClassPropertyValue(this, strName, param))
        return 1;
    return CGLElement::GetValue(strName, param);
}

void CGLInstructionListMan::ShowContextMenu()
{
    TrackElementMenu(0, 458, this);
}

// ---- Personal job queue, zone speeds ----

void CGLInstructionListMan::PushJob(CJobInfo* pJob)
{
    // From here the queue owns the job until PopJob hands it out or ClearOwnedQueue deletes it.
    // Null is ignored.
    if (pJob != nullptr)
        m_Jobs.push_back(pJob);
}

// The name index points at the same jobs without owning them, so it has to be emptied together
// with the queue.
void CGLInstructionListMan::ClearOwnedQueue()
{
    for (CJobInfo* p : m_Jobs)
        delete p;
    m_Jobs.clear();
    m_NameIndex.clear();
}

// The stored list is cleared before the given one is read, so the argument must not be m_aNameList
// itself.
void CGLInstructionListMan::SetNameListExcept(const std::vector<std::string>& list,
                                              const std::string& strExcept)
{
    m_aNameList.clear();
    for (const std::string& strName : list)
        if (strName != strExcept)
            m_aNameList.push_back(strName);
}

// Hands out the oldest job, which the caller then owns, or null when the queue is empty. The index
// is rebuilt so that it no longer names a job the caller may delete.
CJobInfo* CGLInstructionListMan::PopJob()
{
    if (m_Jobs.empty())
        return nullptr;
    CJobInfo* p = m_Jobs.front();
    m_Jobs.erase(m_Jobs.begin());
    RebuildNameIndex();
    return p;
}

void CGLInstructionListMan::RebuildNameIndex()
{
    m_NameIndex.clear();
    for (CJobInfo* p : m_Jobs)
        m_NameIndex.emplace(p->m_strTag, p);
}

// Copies the records, so the caller keeps its own. They are added to those already stored; to
// replace them, ClearBlockProperties has to be called first. Null entries are skipped, and the map
// is rebuilt once at the end.
void CGLInstructionListMan::SetBlockProperties(int nMode,
                                               const std::vector<CBlockProperty*>& records)
{
    m_nZoneSpeedMode = nMode;
    for (const CBlockProperty* p : records)
        if (p != nullptr)
            m_ZoneSpeeds.push_back(new CBlockProperty(*p));
    RebuildBlockMap();
}

// The map is rebuilt last, from the emptied list, so that it does not keep referring to deleted
// records.
void CGLInstructionListMan::ClearBlockProperties()
{
    for (CBlockProperty* p : m_ZoneSpeeds)
        delete p;
    m_ZoneSpeeds.clear();
    m_nZoneSpeedMode = 0;
    RebuildBlockMap();
}

// ---- Loads ----

void CGLInstructionListMan::TurnCarriedLoad(CGLElement* pLoad)
{
    if (IsTurnedWhenTaken(pLoad))
        pLoad->SetLocalRotationZ(pLoad->GetLocalRotationZ() + 180.0f);
}

void CGLInstructionListMan::RecordCarriedReference(CGLElement* pLoad)
{
    double x = 0.0, z = 0.0, y = 0.0;
    // Only reads the load's inlet point, with no source element named, and keeps it in float
    // settings 15 to 17; the load itself is not moved.
    pLoad->GetInletPointFor(nullptr, &x, &z, &y);
    m_aFloatSettings[15] = static_cast<float>(x);
    m_aFloatSettings[16] = static_cast<float>(z);
    m_aFloatSettings[17] = static_cast<float>(y);
}

// Refuses a null load or a second one while the hand is full, before anything has changed, so the
// giver still has the load as it was.
bool CGLInstructionListMan::TakeInHand(CGLElement* pLoad)
{
    if (m_pHeldObject1 != nullptr || pLoad == nullptr)
        return false;
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(LogTextLoaded(pLoad->GetName()), 0, 12, this);
    TurnCarriedLoad(pLoad);
    if (m_nCarryingMarker != 0)
        RecordCarriedReference(pLoad);
    else
    {
        pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
        // Carts and pallets have already been turned by TurnCarriedLoad, so here they come full
        // circle: a heading of 90 becomes 270 and then 450, which is 90 again. Any other load
        // makes just this half turn, from 90 to 270. When m_nCarryingMarker is set, this second
        // turn and the move to the origin are left out.
        pLoad->SetLocalRotationZ(pLoad->GetLocalRotationZ() + 180.0f);
    }
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    m_pHeldObject1 = pLoad;
    return true;
}

// Returns 1 if the load was taken and 0 if it was refused, in which case neither the count nor the
// work state changes. A keyword beginning with LOAD puts it in the hand; otherwise it goes into
// whatever the hand already holds, such as a pallet, and with an empty hand onto the stack in the
// work list.
int CGLInstructionListMan::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || GetPower() == 0)
        return 0;
    const float fLoadHeight = pLoad->GetHeight();
    if (m_aStatusTexts[TEXT_KEYWORD].starts_with("LOAD"))
    {
        if (!TakeInHand(pLoad))
            return 0;
    }
    else if (m_pHeldObject1 != nullptr)
    {
        if (m_pHeldObject1->AddBox(pLoad) == 0)
            return 0;
    }
    else
    {
        TurnCarriedLoad(pLoad);
        if (m_nCarryingMarker != 0)
            RecordCarriedReference(pLoad);
        else
        {
            // Each load is placed on top of those before it: with heights 0.3 and 0.2 the first
            // sits at 0, the second at 0.3, and the stack height ends at 0.5.
            pLoad->SetLocalPosition(0.0f, m_fStackHeight, 0.0f);
            pLoad->SetLocalRotationZ(pLoad->GetLocalRotationZ() + 180.0f);
        }
        m_fStackHeight += fLoadHeight;
        pLoad->SetParentDevice(this);
        pLoad->SetPlacedDevice(0);
        GetWorkList().push_back(pLoad);
    }
    ApplyLoadTakingSettings(pLoad);
    ++m_nReceivedCount;
    // Counts loads from all three routes. With 3 expected, the third sends the worker on its way;
    // with 0 expected, the first one does.
    if (m_nReceivedCount >= m_nExpectedCount)
    {
        TraceArrival();
        m_nWorkState = ILM_STATE_LEAVE;
    }
    return 1;
}

// No taking settings here: the commands hand loads back and forth through it (a refused load
// back into the hand), and those that take a new load apply the settings themselves.
int CGLInstructionListMan::GiveLoad(CGLElement* pLoad, int nMode)
{
    // Replaces whatever the hand held without unlinking it, so the caller must have dealt with the
    // earlier load. A null load simply empties the hand.
    m_pHeldObject1 = pLoad;
    if (pLoad == nullptr)
        return 1;
    pLoad->SetParentDevice(this);
    // Mode 0 sets the load's local x to -1, mode 1 puts it at the worker's origin, and any other
    // mode, such as the 2 used by KeepLoad, leaves it where it is.
    if (nMode == 0)
        pLoad->SetLocalX(-1.0f);
    else if (nMode == 1)
        pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    return 1;
}

// Makes sure a load has a holder: the hand if it is free, otherwise the work list, where it is
// entered only once. Neither the received count nor the stack height changes, as this is not a new
// arrival.
void CGLInstructionListMan::KeepLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return;
    if (m_pHeldObject1 == nullptr)
    {
        GiveLoad(pLoad, 2);
        return;
    }
    if (m_pHeldObject1 == pLoad)
        return;
    pLoad->SetParentDevice(this);
    if (std::find(m_WorkList.begin(), m_WorkList.end(), pLoad) == m_WorkList.end())
        m_WorkList.push_back(pLoad);
}

// Offers the load to the container, and the worker keeps it if there is none or it refuses. The
// worker is never asked through its own AddBox, which would count the load as newly received and
// could set the leave state.
void CGLInstructionListMan::ReturnLoadTo(CGLElement* pContainer, CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return;
    if (pContainer != nullptr && pContainer != this && pContainer->AddBox(pLoad) != 0)
        return;
    KeepLoad(pLoad);
}

// The part shared by GetFreeRoom and PeekFreeRoom. If it sets pHolder, the caller has to ask that
// load for the room and ignore the returned value. The 10 is a fixed answer meaning there is room,
// not a measured length. Picking up may add to a load in the hand, while loading needs an empty
// hand; both need the worker to have arrived.
float CGLInstructionListMan::RoomOrHolder(const CGLElement* pFrom, CGLElement*& pHolder) const
{
    pHolder = nullptr;
    if (m_bPower == 0 || pFrom == nullptr)
        return 0.0f;
    const std::string& strKeyword = m_aStatusTexts[TEXT_KEYWORD];
    if (strKeyword == "PICKUP" || strKeyword == "PICKUP_WITH_TIME_LOG" ||
        strKeyword == "PICKUP_BERTH")
    {
        if (m_nWorkState != ILM_STATE_ARRIVED)
            return 0.0f;
        pHolder = m_pHeldObject1;
        return 10.0f;
    }
    if (strKeyword == "LOAD" || strKeyword == "LOAD_WITH_TIME_LOG")
        return m_nWorkState == ILM_STATE_ARRIVED && m_pHeldObject1 == nullptr ? 10.0f : 0.0f;
    return 0.0f; // picking from a pallet, too, answers no room
}

// Unlike PeekFreeRoom, this can leave a mark on the worker, m_nPalletEndFlag, so it is not for
// mere queries.
float CGLInstructionListMan::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    CGLElement* pHolder = nullptr;
    const float fRoom = RoomOrHolder(pFrom, pHolder);
    if (pHolder != nullptr)
        return pHolder->GetFreeRoom(pFrom, pLoad);
    // Picking from a pallet, a load asked about at the conveyor's end marks the pallet's end.
    if (pLoad != nullptr && GetPower() != 0 && m_aStatusTexts[TEXT_KEYWORD] == "PICKUP_FROM_PALLET")
        if (auto* pConveyor = CachedCast<CGLConveyer>(pFrom))
        {
            const float L = pLoad->GetLength();
            // Half the load's length plus a tenth of it must reach the conveyor's end, within
            // 0.001. On a conveyor 5 long, a load 1 long sets the flag once its local x is 4.399
            // or more.
            if (pLoad->GetLocalX() + 0.5f * L + 0.1f * L >= pConveyor->GetLength() - 0.001f)
                m_nPalletEndFlag = 1;
        }
    return fRoom;
}

// Gives the room without marking the pallet's end, and asks the held load through its own
// PeekFreeRoom for the same reason.
float CGLInstructionListMan::PeekFreeRoom(const CGLElement* pFrom) const
{
    CGLElement* pHolder = nullptr;
    const float fRoom = RoomOrHolder(pFrom, pHolder);
    return pHolder != nullptr ? pHolder->PeekFreeRoom(pFrom) : fRoom;
}

// The hand lets go; a load that another holder has taken meanwhile stays linked to that one.
void CGLInstructionListMan::ReleaseHeldLoad()
{
    if (m_pHeldObject1 == nullptr)
        return;
    if (m_pHeldObject1->GetParentDevice() == this)
        m_pHeldObject1->SetParentLink(nullptr);
    m_pHeldObject1 = nullptr;
}

// The hand height is kept before scaling, so both the target and the speed are divided by the
// vertical scale; the drawn hand then moves at m_fForkSpeed at any scale. Lowering always aims at
// 0.
bool CGLInstructionListMan::MoveHandHeight(bool bRaise, float& fTime)
{
    // A scale of 0 counts as 1, which keeps the divisions below defined.
    const float fScale = m_fZScale != 0.0f ? m_fZScale : 1.0f;
    float fTarget = 0.0f;
    if (bRaise)
    {
        float a = 0.0666667f, b = 0.05f;
        switch (m_nForm)
        {
        case 100:
            a = 0.276f, b = 0.0f;
            break;
        case 101:
            a = 0.0368f, b = 0.0f;
            break;
        case 102:
            a = 0.022f, b = 0.0f;
            break;
        case 103:
            a = 0.026f, b = 0.0f;
            break;
        case 104:
            a = 0.084f, b = 0.0f;
            break;
        default:
            break;
        }
        // The face point is the model's; a worker riding a carrier stands in the carrier's frame.
        float fBase = m_fPositionZ;
        if (CGLElement* pCarrier = IsAttached() != 0 ? GetAttachedTo() : nullptr)
        {
            // The vector holds x, height and depth in that order, so y is the worker's height in
            // the model after the transform.
            CVect3f at(GetLocalX(), m_fPositionZ, m_fPositionY);
            pCarrier->LocalToWorld(at);
            fBase = static_cast<float>(at.y);
        }
        // With the face point at 1.5, the worker at 0 and scale 1, form 100 aims at 1.224. A form
        // without its own case aims at about 1.433 with a load and 1.383 with an empty hand, as
        // only those forms have a second deduction.
        fTarget = (m_afFacePoint[1] - fBase) / fScale - a;
        if (m_pHeldObject1 == nullptr)
            fTarget -= b;
    }
    return MoveToward(m_fHandHeight, fTarget, m_fForkSpeed / fScale, fTime);
}

bool CGLInstructionListMan::MoveForkTransfer(bool bExtend, float& fTime)
{
    // The fork moves between 0 and 0.9, the latter being the reach GetCarryPoint gives most truck
    // forms. No scale is applied, unlike the hand height.
    return MoveToward(m_fForkTransfer, bExtend ? 0.9f : 0.0f, m_fForkPalletTransferSpeed, fTime);
}

bool CGLInstructionListMan::MoveArms(float fTargetA, float fTargetB, float& fTime)
{
    // An arm speed of 0 (never set by a device side, as for a fresh worker's GOTO_POS_AND_TURN,
    // or a start value already at its target) takes no time: the arm is put on its target at
    // once instead of holding the worker at the device for ever.
    if (m_afArmSpeed[0] == 0.0f)
        m_afArmAngle[0] = fTargetA;
    if (m_afArmSpeed[1] == 0.0f)
        m_afArmAngle[1] = fTargetB;
    // The arms move at the same time, so each works on its own copy of the time and the slower one
    // decides what is left. With 1.0 s given, arms needing 0.3 and 0.8 leave 0.2. Sharing one
    // variable would make them move one after the other.
    float fTimeA = fTime, fTimeB = fTime;
    const bool bA = MoveToward(m_afArmAngle[0], fTargetA, m_afArmSpeed[0], fTimeA);
    const bool bB = MoveToward(m_afArmAngle[1], fTargetB, m_afArmSpeed[1], fTimeB);
    fTime = std::min(fTimeA, fTimeB);
    return bA && bB;
}

// Dashes from the third on are dropped, so "A-01-02-03-04" gives the head "A-01-02" and the tail
// "0304". With fewer than three dashes everything goes to the head. The text is appended, so the
// caller should pass empty strings.
void CGLInstructionListMan::SplitAtThirdDash(const std::string& strText, std::string& strHead,
                                             std::string& strTail)
{
    int nDashes = 0;
    for (const char c : strText)
    {
        if (c == '-')
        {
            if (++nDashes < 3)
                strHead += c;
            continue;
        }
        (nDashes < 3 ? strHead : strTail) += c;
    }
}

// Takes ownership of the pattern and deletes the old one unless it is the same object. The column
// table is rebuilt even then, so passing a pattern again after changing it brings the table up to
// date.
void CGLInstructionListMan::SetPickingPattern(CPickingPatternInfo* pPattern)
{
    if (pPattern != m_pPickingPattern)
    {
        delete m_pPickingPattern;
        m_pPickingPattern = pPattern;
    }
    // The rows the worker writes for its requests follow the pattern's columns (the identity
    // without one), as the manager that reads them with the pattern expects.
    const auto table = BuildPickingColumnMap(m_pPickingPattern);
    m_aIndexTable.assign(table.begin(), table.end());
}

// The controller family's base: shared file names, instruction messages, the least busy worker,
// record, properties and marker.
#include "control/controllers/TobrelController.h"

#include "control/controllers/GLCageStation.h"
#include "control/controllers/GLMasterBatchController.h"
#include "control/controllers/GLShootShiwake.h"
#include "control/controllers/TobrelFamily.h"
#include "customer/TobrelWorkers.h"
#include "devices/RegisterAllClasses.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "geometry/GLSolids.h"
#include "geometry/Vect3f.h"
#include "instructions/CommandSignatures.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

// The Send methods each put a command word and parameters into a message and pass it on: device
// and asking commands go through two private builders, and a position command fills its own
// message. Deliver is the common end: it logs the command line, hands the message to the target
// and then traces the sending. The file names and the ready flag are static, so a setter, a
// property edit or a record loaded through one controller changes them for the whole program.
// Drawing and the constructor defaults work on the single controller and leave the shared values
// alone.
IMPLEMENT_SERIAL(CTobrelController, CGLElement, VERSIONABLE_SCHEMA | 1)

std::string CTobrelController::s_aFiles[CTobrelController::FILE_COUNT];
// Unlike the names, the flag is not written by Serialize, so loading a model leaves it as it was.
int CTobrelController::s_bReadyEmulation = 0;

namespace
{
// Versions of the family's shared part of the record.
enum : int
{
    // Version 1 needs no name here. By the table below, a version 1 record holds 10 texts, version
    // 2 holds 11, version 3 holds 13, version 4 holds 16 and version 5 all 17.
    CONTROLLER_V2_STOCK_LOC = 2,
    CONTROLLER_V3_WAREHOUSE = 3, // WHZaiko, WHSyuko
    CONTROLLER_V4_BATCH = 4,     // BatchData, NyukoKubun, SyukoKubun
    CONTROLLER_V5_RESERVED = 5,  // the reserved text
    // A further text needs a new version above, this alias moved to it, and an entry at the same
    // position in EFile and in the table below. The table is indexed by EFile, and an entry left
    // out at its end would silently become 0.
    CONTROLLER_VERSION = CONTROLLER_V5_RESERVED,
};

// The version from which each shared text is in the record.
constexpr int kSince[CTobrelController::FILE_COUNT] = {1,
                                                       CONTROLLER_V2_STOCK_LOC,
                                                       1,
                                                       1,
                                                       1,
                                                       1,
                                                       1,
                                                       1,
                                                       1,
                                                       1,
                                                       1,
                                                       CONTROLLER_V3_WAREHOUSE,
                                                       CONTROLLER_V3_WAREHOUSE,
                                                       CONTROLLER_V4_BATCH,
                                                       CONTROLLER_V4_BATCH,
                                                       CONTROLLER_V4_BATCH,
                                                       CONTROLLER_V5_RESERVED};

} // namespace

CTobrelController::CTobrelController()
{
    InitializeController();
}

CTobrelController::~CTobrelController()
{
    // Stands before the early return, so the products are cleared even without a document or while
    // the document is closing.
    TobrelDummyMaker().ClearProducts();
    // While the document closes, neither the held object nor the parent device is touched from
    // here.
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    if (m_pHeldObject1 != nullptr)
    {
        // Cut loose first, so that its removal does not call back into this controller.
        CGLElement* pHeld = m_pHeldObject1;
        m_pHeldObject1 = nullptr;
        // The link is cut only if it still points here; an object that meanwhile has another
        // parent keeps it.
        if (pHeld->GetParentDevice() == this)
            pHeld->SetParentLink(nullptr);
        m_pDocument->RemoveElement(pHeld, 1);
    }
    // The parent is told last, when the held object is gone. The derived part of the controller is
    // already destroyed by now, so virtual calls the parent makes on it end in this class, not in
    // an override.
    if (m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
}

// Acts on every living controller at once, because the values are static; sizes, colours and the
// last command line stay.
void CTobrelController::ResetSharedSettings()
{
    for (std::string& str : s_aFiles)
        str.clear();
    s_bReadyEmulation = 0;
}

void CTobrelController::InitializeElement()
{
    // The base goes first so that the family's values are the ones that remain.
    CGLElement::InitializeElement();
    InitializeController();
}

// Not virtual, so the constructor can use it as well as InitializeElement. It also zeroes the
// rotations: called on a controller already turned in the model, it loses that orientation. The
// shared names must not be reset here, or adding one controller would empty them for the others.
void CTobrelController::InitializeController()
{
    SetColor1(0.8f, 0.8f, 0.0f);
    SetColor2(0.2f, 0.2f, 0.2f);
    m_fLength = 0.6f;
    m_fWidth = 0.6f;
    m_fHeight = 0.3f;
    m_fRotationX = m_fRotationZ = m_fRotationY = 0.0f;
    m_fCycleTime = 4.0f;
    m_nClassVersion = CONTROLLER_VERSION;
}

// ---- Record and properties ----

void CTobrelController::Serialize(CArchive& ar)
{
    // The base part comes first in the record; loading and storing share this one path, so
    // changing the order breaks existing records.
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(CONTROLLER_VERSION, "CTobrelController");
    // The names are shared: the record read last decides them for the whole model.
    for (int i = 0; i < FILE_COUNT; ++i)
        ar.Field(nVer, kSince[i], s_aFiles[i]);
    // Whatever version was read, the object counts as current from here on.
    m_nClassVersion = CONTROLLER_VERSION;
    // A loaded controller takes the archive's document; without one, its destructor skips the
    // removals and Deliver writes no trace.
    if (ar.IsLoading() && ar.m_pElementDocument)
        m_pDocument = ar.m_pElementDocument;
}

void CTobrelController::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    // These follow the base call because they take out entries from the list that it has filled.
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    using C = CTobrelController;
    // The accessors reach static values, so an edit on one controller shows on the others too. The
    // reserved text is archived but gets no entry here.
    AddStringProperty2(list, "SeihinMaster", &C::GetSeihinMaster, &C::SetSeihinMaster);
    AddStringProperty2(list, "StockLoc", &C::GetStockLoc, &C::SetStockLoc);
    AddStringProperty2(list, "HiraLoc", &C::GetHiraLoc, &C::SetHiraLoc);
    AddStringProperty2(list, "DPLoc", &C::GetDPLoc, &C::SetDPLoc);
    AddStringProperty2(list, "StockZaiko", &C::GetStockZaiko, &C::SetStockZaiko);
    AddStringProperty2(list, "HiraZaiko", &C::GetHiraZaiko, &C::SetHiraZaiko);
    AddStringProperty2(list, "DPZaiko", &C::GetDPZaiko, &C::SetDPZaiko);
    AddStringProperty2(list, "KojyoNyuko", &C::GetKojyoNyuko, &C::SetKojyoNyuko);
    AddStringProperty2(list, "HotenNyuko", &C::GetHotenNyuko, &C::SetHotenNyuko);
    AddStringProperty2(list, "HotenSyuko", &C::GetHotenSyuko, &C::SetHotenSyuko);
    AddStringProperty2(list, "KyakusakiSyuko", &C::GetKyakusakiSyuko, &C::SetKyakusakiSyuko);
    AddStringProperty2(list, "WHZaiko", &C::GetWHZaiko, &C::SetWHZaiko);
    AddStringProperty2(list, "WHSyuko", &C::GetWHSyuko, &C::SetWHSyuko);
    AddStringProperty2(list, "BatchData", &C::GetBatchData, &C::SetBatchData);
    AddStringProperty2(list, "NyukoKubun", &C::GetNyukoKubun, &C::SetNyukoKubun);
    AddStringProperty2(list, "SyukoKubun", &C::GetSyukoKubun, &C::SetSyukoKubun);
    AddBoolProperty(list, "ReadyEmulation", &C::GetReadyEmulation, &C::SetReadyEmulation);
}

// ---- Editing ----

void CTobrelController::OnDoubleClick()
{
    if (m_pDocument != nullptr)
        m_pDocument->StartConnectionInActiveView("ReferenceConnect");
}

void CTobrelController::ShowContextMenu()
{
    TrackElementMenu(2, 460, nullptr);
}

// Callers have to cope with the null answer.
CGLElement* CTobrelController::Create()
{
    ShowMessageBox("Create() not implemented!", MB_OK);
    return nullptr;
}

float CTobrelController::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* /*pLoad*/)
{
    return 0.0f;
}

int CTobrelController::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    // The base step stands on the left so that it runs even when the power is off; with the
    // operands swapped, a switched-off controller would skip it. The answer is 1 only if that step
    // succeeded and the power is on.
    return CGLElement::TransferStep(fDt, nFlag, pOrigin) != 0 && !IsPowerOff() ? 1 : 0;
}

// ---- Instructions ----

CMessage* CTobrelController::CreateCommandMessage(const std::string& strCommand)
{
    // The callers test for this null and then send nothing: no log line, no trace.
    if (strCommand.empty())
        return nullptr;
    // The message belongs to the caller until Deliver takes it over.
    auto* pMessage = new CMessage;
    pMessage->SetCommand(strCommand);
    pMessage->SetSenderName(m_strName);
    return pMessage;
}

// For a controller C1 sending to R2 with the comment "x", the line is "C1,D,R2,x," followed by the
// declared command text. Without a target the third field is empty. The comment is read from the
// message, so it has to be set before Deliver is called.
std::string CTobrelController::LogCommand(CGLElement* pTarget, const std::string& /*strIgnored*/,
                                          const CMessage& message)
{
    // The line the document's command log takes (it keeps none in this program); the message's
    // command is written as its declared command text, empty for an undeclared word.
    m_strLastCommandLine = m_strName + ",D," + (pTarget != nullptr ? pTarget->GetName() : "") +
                           "," + message.GetStringParam("Comment") + "," +
                           CommandTextFromMessage(message);
    return m_strLastCommandLine;
}

// Takes over the message in every case; a caller must not use it afterwards.
void CTobrelController::Deliver(CGLElement* pTarget, CMessage* pMessage, TraceTextBuilder pTrace)
{
    // Copied now because the trace is written after the hand-over and then needs nothing from the
    // target.
    const std::string strTarget = pTarget != nullptr ? pTarget->GetName() : std::string();
    // Written before the hand-over: the target may delete the message at once.
    LogCommand(pTarget, {}, *pMessage);
    if (pTarget != nullptr)
        pTarget->ReceiveTransportInstruction(pMessage);
    else
        delete pMessage; // nobody to own it
    // Comes after the hand-over, so whatever the target traces while receiving stands before this
    // line. It is written without a target too, with an empty name.
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(pTrace(strTarget), 3, 12, this);
}

void CTobrelController::SendDeviceCommand(CGLElement* pTarget, const char* pszCommand,
                                          const std::string& strDevice, const int* pCount,
                                          const std::string& strComment, TraceTextBuilder pTrace)
{
    CMessage* p = CreateCommandMessage(pszCommand);
    if (p == nullptr)
        return;
    p->SetStringParam("Device", strDevice);
    // The pointer separates "no count" from a count of zero: LOAD passes null and carries no
    // Count, while a pickup of 0 carries Count 0.
    if (pCount != nullptr)
        p->SetIntParam("Count", *pCount);
    p->SetStringParam("Comment", strComment);
    Deliver(pTarget, p, pTrace);
}

void CTobrelController::SendAskCommand(CGLElement* pTarget, const char* pszCommand,
                                       const std::string& strServer, const std::string* pCode,
                                       int nCount, const std::string& strComment, int bReverse,
                                       TraceTextBuilder pTrace)
{
    CMessage* p = CreateCommandMessage(pszCommand);
    if (p == nullptr)
        return;
    p->SetStringParam("Server", strServer);
    // Code and Count go together. ASK_UNLOAD passes null, so its 0 is never sent, whereas an empty
    // code given by ASK_LOAD is still sent.
    if (pCode != nullptr)
    {
        p->SetStringParam("Code", *pCode);
        p->SetIntParam("Count", nCount);
    }
    p->SetStringParam("Comment", strComment);
    p->SetBoolParam("Reverse", bReverse);
    Deliver(pTarget, p, pTrace);
}

void CTobrelController::SendLoadCommand(CGLElement* pTarget, const std::string& strDevice,
                                        const std::string& strComment)
{
    SendDeviceCommand(pTarget, "LOAD", strDevice, nullptr, strComment, &LogTextAddLoadMessageTo);
}

void CTobrelController::SendUnloadCommand(CGLElement* pTarget, const std::string& strDevice,
                                          const std::string& strComment)
{
    SendDeviceCommand(pTarget, "UNLOAD", strDevice, nullptr, strComment,
                      &LogTextAddUnloadMessageTo);
}

void CTobrelController::SendDeliverCommand(CGLElement* pTarget, const std::string& strDevice,
                                           const std::string& strComment)
{
    SendDeviceCommand(pTarget, "DELIVER", strDevice, nullptr, strComment,
                      &LogTextAddDeliverMessageTo);
}

void CTobrelController::SendPickupFromPalletCommand(CGLElement* pTarget,
                                                    const std::string& strDevice, int nCount,
                                                    const std::string& /*strNote*/,
                                                    const std::string& strComment)
{
    // The note is accepted but not put into the message; the same holds for SendAskPickupCommand.
    SendDeviceCommand(pTarget, "PICKUP_FROM_PALLET", strDevice, &nCount, strComment,
                      &LogTextAddPickupMessageTo);
}

void CTobrelController::SendAskPickupCommand(CGLElement* pTarget, const std::string& strServer,
                                             const std::string& strCode, int nCount,
                                             const std::string& /*strNote*/,
                                             const std::string& strComment, int bReverse)
{
    SendAskCommand(pTarget, "ASK_PICKUP", strServer, &strCode, nCount, strComment, bReverse,
                   &LogTextAddAskPickupMessageTo);
}

void CTobrelController::SendAskLoadCommand(CGLElement* pTarget, const std::string& strServer,
                                           const std::string& strCode, int nCount,
                                           const std::string& strComment, int bReverse)
{
    SendAskCommand(pTarget, "ASK_LOAD", strServer, &strCode, nCount, strComment, bReverse,
                   &LogTextAddAskLoadMessageTo);
}

void CTobrelController::SendAskUnloadCommand(CGLElement* pTarget, const std::string& strServer,
                                             const std::string& strComment, int bReverse)
{
    SendAskCommand(pTarget, "ASK_UNLOAD", strServer, nullptr, 0, strComment, bReverse,
                   &LogTextAddAskUnloadMessageTo);
}

void CTobrelController::SendPositionCommand(CGLElement* pTarget, const std::string& strCommand,
                                            float x, float y, float z,
                                            const std::string& strComment)
{
    // Into the model's frame from the controller's placement, as its drawing frame would give
    // it: what is sent must not depend on whether a view has drawn the controller yet.
    CVect3f point(x, y, z);
    // Converts the point in place; the parameters below must be taken from it, not from x, y and
    // z.
    LocalToWorld(point);
    CMessage* p = CreateCommandMessage(strCommand);
    // Here the word comes from the caller, so an empty one can occur, unlike with the literal
    // words of the other commands.
    if (p == nullptr)
        return;
    p->SetFloatParam("XPos", point.x);
    p->SetFloatParam("YPos", point.y);
    p->SetFloatParam("ZPos", point.z);
    p->SetStringParam("Comment", strComment);
    Deliver(pTarget, p, &LogTextAddCommandPosMessageTo);
}

CTobrelMan* CTobrelController::FindLeastBusyWorker(int& nIndex)
{
    // Only counts below this start value can win.
    int nBest = 999999, nCounter = 0;
    CTobrelMan* pBest = nullptr;
    for (const auto& [strName, pElement] : GetNeighbourMap2())
    {
        if (pElement == nullptr || !pElement->IsKindOf(RUNTIME_CLASS(CTobrelMan)))
            continue;
        auto* pMan = static_cast<CTobrelMan*>(pElement);
        // Counted before the power check, so a switched-off worker still takes a place, while null
        // entries and other elements do not. With workers holding 0 (switched off), 3, 1 and 1
        // objects, the third wins and nIndex becomes 3; the fourth ties and the strict comparison
        // keeps the earlier one.
        ++nCounter;
        const int nCount = pMan->GetObjectCount();
        if (!pMan->IsPowerOff() && nCount < nBest)
        {
            pBest = pMan;
            nBest = nCount;
            nIndex = nCounter;
        }
    }
    return pBest;
}

// ---- Drawing ----

void CTobrelController::DrawMarker(int bThird) const
{
    // Names the shapes that follow with the element's id for OpenGL selection; outside selection
    // mode the call has no effect.
    glLoadName(static_cast<GLuint>(m_nId));
    const GLfloat af[4] = {m_fColor1R, m_fColor1G, m_fColor1B, 1.0f};
    SetGLColorV(af);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
    // The colour is applied too, so a selected controller shows its state colour.
    ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
    DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
    // The shifts add up and are not undone here, so the caller has to save and restore the matrix.
    // With the default height of 0.3 the half box stands at 0.3 and is 0.15 high, the third box
    // starts at 0.45 and the marker ends at 0.75.
    glTranslatef(0.0f, m_fHeight, 0.0f);
    DrawBoxOnBase(m_fLength / 2.0, m_fHeight / 2.0, m_fWidth / 2.0, 1);
    if (!bThird)
        return;
    glTranslatef(0.0f, m_fHeight / 2.0f, 0.0f);
    DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
}

void CTobrelController::Draw(CQoremuView* /*pView*/) const
{
    // Keeps the placement and the marker's shifts from reaching the elements drawn next.
    glPushMatrix();
    ApplyElementPlacement(this);
    DrawMarker(1);
    glPopMatrix();
}

// ---- Registration ----

void RegisterControllerClasses(CRuntimeRegistry& reg)
{
    // The base is registered as a class of its own, in line with IsConcreteClass answering 1.
    reg.Add<CTobrelController>();
    reg.Add<CGLMasterBatchController>();
    reg.Add<CGLShootShiwake>();
    reg.Add<CGLCageStation>();
    RegisterTobrelControllerClasses(reg);
}

// The job manager while a model is edited: undo records and copies that carry the three worker
// lists, worker settings taken back from a worker, the worker model, the worker settings as
// type defaults, the reset-file command, order marks of queued jobs and workers added by hand.
#include "control/jobs/GLJobManager.h"
#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "elements/ElementChildList.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementUndoState.h"
#include "elements/GL3DSGraphic.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/Safeguards.h"

namespace
{
const char* const kWorkerLink = "WorkerLink";

// The undo record of a job manager: the element's record and the three worker lists.
class CJobManagerUndoState : public CElementUndoState
{
public:
    void OnElementDeleted(CGLElement* pElement) override
    {
        CElementUndoState::OnElementDeleted(pElement);
        for (CElementList* pList : {&m_Arriving, &m_Waiting, &m_Busy})
            std::erase(*pList, pElement);
    }
    bool CollectReferences(CElementList& list) const override
    {
        CElementUndoState::CollectReferences(list);
        for (const CElementList* pList : {&m_Arriving, &m_Waiting, &m_Busy})
            for (CGLElement* p : *pList)
                if (p != nullptr && std::find(list.begin(), list.end(), p) == list.end())
                    list.push_back(p);
        return !list.empty();
    }
    CElementList m_Arriving, m_Waiting, m_Busy;
};

// Settings of the type defaults kept in a block of the manager, read or written by reference.
bool ReadKey(const std::string& s, const std::string& f, const char* pszKey, std::string& strText,
             double& d)
{
    return ReadProfileValue(s, f, pszKey, strText, d);
}

void SyncBool(const std::string& s, const std::string& f, const char* pszKey, int& bValue)
{
    std::string strText;
    double d = 0.0;
    if (ReadKey(s, f, pszKey, strText, d))
        bValue = ProfileTextToBool(strText) ? 1 : 0;
    else
        WriteProfileBool(s, f, pszKey, bValue != 0);
}

void SyncFloat(const std::string& s, const std::string& f, const char* pszKey, float& fValue)
{
    std::string strText;
    double d = 0.0;
    if (ReadKey(s, f, pszKey, strText, d))
        fValue = static_cast<float>(d);
    else
        WriteProfileFloat(s, f, pszKey, static_cast<double>(fValue));
}

void SyncSpeed(const std::string& s, const std::string& f, const char* pszKey, float& fValue)
{
    std::string strText;
    double d = 0.0;
    if (ReadKey(s, f, pszKey, strText, d))
        fValue = ProfileSpeedToModel(d);
    else
        WriteProfileSpeed(s, f, pszKey, fValue);
}

void SyncInt(const std::string& s, const std::string& f, const char* pszKey, int& nValue)
{
    std::string strText;
    double d = 0.0;
    if (ReadKey(s, f, pszKey, strText, d))
        nValue = ProfileNumberToInt(d);
    else
        WriteProfileWhole(s, f, pszKey, static_cast<double>(nValue));
}

void SyncColor(const std::string& s, const std::string& f, const char* pszKey, float& fValue)
{
    std::string strText;
    double d = 0.0;
    if (ReadKey(s, f, pszKey, strText, d))
        fValue = ProfileColorToModel(d);
    else
        WriteProfileColorComponent(s, f, pszKey, fValue);
}

const char* const kColorKeys[12] = {
    "WorkerColor_1_Red",   "WorkerColor_1_Green", "WorkerColor_1_Blue",  "WorkerColor_2_Red",
    "WorkerColor_2_Green", "WorkerColor_2_Blue",  "WorkerColor_3_Red",   "WorkerColor_3_Green",
    "WorkerColor_3_Blue",  "WorkerColor_4_Red",   "WorkerColor_4_Green", "WorkerColor_4_Blue",
};

// A copy of a model through its record, so that the copy shares nothing with the original.
CGL3DSGraphic* CopyModel(CGL3DSGraphic& model, CElementDocServices* pDocument)
{
    // Written without its holder, which would otherwise be written along with it.
    CGLElement* pParent = model.GetParentDevice();
    model.SetParentLink(nullptr);
    CArchive out;
    out.m_pElementDocument = pDocument;
    out.WriteObject(&model);
    model.SetParentLink(pParent);
    CArchive in(out.GetBuffer());
    in.m_pElementDocument = pDocument;
    return dynamic_cast<CGL3DSGraphic*>(in.ReadObject(RUNTIME_CLASS(CGL3DSGraphic)));
}

// 33142 on a job manager: a worker placed diagonally away from it, linked both ways. The
// offset runs 0.9, 1.4 ... 3.9, then starts again at 0.7, for the whole session.
void AddWorkerToSelectedManager(CQoremuDoc& doc)
{
    static float s_fOffset = 0.9f;
    CGLElement* pSelected = doc.GetSelectedElement();
    if (pSelected == nullptr)
        return;
    const float d = s_fOffset;
    s_fOffset += 0.5f;
    if (s_fOffset > 4.0f)
        s_fOffset = 0.7f;
    auto* pManager = dynamic_cast<CGLJobManager*>(pSelected);
    if (pManager == nullptr)
        return;
    std::string strName;
    const int nId = doc.NewElementName("INSTRUCTION_LIST_MAN_", strName);
    if (pManager->IsWorkerCountReached())
    {
        ShowMessageBox(469, MB_OK);
        return;
    }
    auto* pWorker = new CGLInstructionListMan(pManager->m_fPositionX + d, pManager->m_fPositionZ,
                                              pManager->m_fPositionY + d, strName, nId, &doc);
    pManager->AddConnection(kWorkerLink, pWorker);
    pWorker->AddIncomingConnection(kWorkerLink, pManager);
    pManager->AddWorker(pWorker);
    doc.AddNewElement(pWorker);
    doc.RecordCreate(pWorker);
    doc.SetModifiedFlag(true);
}

// 33906: the connection blocks of every job manager into a text file the user names.
void SaveConnectionInfo(CQoremuDoc& doc)
{
    std::string strPath;
    if (!doc.ChooseSaveFile("txt", "ConnectInfo.txt",
                            "txt file (*.txt)|*.txt|All Files (*.*)|*.*||", strPath))
        return;
    const std::string strText = ConnectionInfoText(doc.GetElements());
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(strText.data(), static_cast<std::streamsize>(strText.size()));
    file.close();
    if (file.fail())
        ShowMessageBox(qtext::Format("The file %s cannot be written.", strPath.c_str()));
}
} // namespace

std::string ConnectionInfoText(const CElementList& elements)
{
    std::string strText;
    bool bFirst = true;
    for (CGLElement* p : elements)
        if (auto* pManager = dynamic_cast<CGLJobManager*>(p))
        {
            if (!bFirst)
                strText += "\n";
            bFirst = false;
            pManager->WriteConnectionInfo(strText);
        }
    return strText;
}

void RegisterJobManagerEditingCommands()
{
    RegisterSelectionCommand(33142, &AddWorkerToSelectedManager);
    RegisterSelectionCommand(33906, &SaveConnectionInfo);
}

// ---- Undo and copies ----

CElementUndoState* CGLJobManager::CreateUndoState()
{
    auto* p = new CJobManagerUndoState;
    p->Clear();
    return p;
}

void CGLJobManager::SaveUndoState(CElementUndoState& state)
{
    CGLElement::SaveUndoState(state);
    if (auto* p = dynamic_cast<CJobManagerUndoState*>(&state))
    {
        p->m_Arriving = m_ArrivingWorkerList;
        p->m_Waiting = m_WaitingWorkerList;
        p->m_Busy = m_BusyWorkerList;
    }
}

void CGLJobManager::RestoreWorkerLists(CElementUndoState& state)
{
    ApplyUndoState(state);
    if (auto* p = dynamic_cast<CJobManagerUndoState*>(&state))
    {
        m_ArrivingWorkerList = p->m_Arriving;
        m_WaitingWorkerList = p->m_Waiting;
        m_BusyWorkerList = p->m_Busy;
    }
}

void CGLJobManager::RestoreUndoState(CElementUndoState& state)
{
    // The record takes the present state in exchange, so that the same record undoes and redoes.
    CJobManagerUndoState now;
    now.Clear();
    SaveUndoState(now);
    RestoreWorkerLists(state);
    state.CopyFrom(now);
    if (auto* p = dynamic_cast<CJobManagerUndoState*>(&state))
    {
        p->m_Arriving = std::move(now.m_Arriving);
        p->m_Waiting = std::move(now.m_Waiting);
        p->m_Busy = std::move(now.m_Busy);
    }
}

void CGLJobManager::UpdateChildList(const CElementList& elements)
{
    CGLElement::UpdateChildList(elements);
    m_pUndoSubstitute->KeepCopied(0, m_ArrivingWorkerList, elements);
    m_pUndoSubstitute->KeepCopied(1, m_WaitingWorkerList, elements);
    m_pUndoSubstitute->KeepCopied(2, m_BusyWorkerList, elements);
}

// ---- Worker settings taken back and the worker model ----

int CGLJobManager::CopyWorkerSettingsFrom(CGLInstructionListMan* pW)
{
    if (pW == nullptr)
        return m_nManForm;
    SWorkerStyle& s = m_WorkerStyle;
    s.fTurnTime = pW->GetTurnTime();
    s.fAvoidanceLength = pW->GetAvoidanceLength();
    m_bWorkerHT = pW->GetHasHT();
    s.nCapacity = pW->GetPickingCapacity();
    s.fPickUpTime = pW->GetPickTime();
    s.fDeliverTime = pW->GetDeliverTime();
    s.fSpeed = pW->GetSpeed();
    s.fForkHeight = pW->GetForkHeight();
    s.fForkSpeed = pW->GetForkSpeed();
    s.fForkPalletTransferSpeed = pW->GetForkPalletTransferSpeed();
    s.fXScale = pW->GetElementScaleX();
    s.fYScale = pW->GetElementScaleY();
    s.fZScale = pW->GetElementScaleZ();
    m_fWorkerColor = {pW->GetColor1R(), pW->GetColor1G(),  pW->GetColor1B(),  pW->GetColor2R(),
                      pW->GetColor2G(), pW->GetColor2B(),  pW->GetColor3R(),  pW->GetColor3G(),
                      pW->GetColor3B(), pW->GetColour4R(), pW->GetColour4G(), pW->GetColour4B()};
    m_strWorkerModelFile = pW->GetModelFileName();
    m_bWorkerModel = pW->GetUseModel();
    m_fWorkerModelOffset = pW->GetModelPlacement();
    if (CGL3DSGraphic* pModel = pW->GetModel())
    {
        delete m_pWorkerModel;
        m_pWorkerModel = CopyModel(*pModel, m_pDocument);
        if (m_pWorkerModel != nullptr)
            m_pWorkerModel->m_pDocument = nullptr;
    }
    m_nManForm = pW->GetForm();
    return m_nManForm;
}

void CGLJobManager::LoadWorkerModel(const std::string& strFile)
{
    delete m_pWorkerModel;
    m_pWorkerModel = new CGL3DSGraphic(m_fWorkerModelOffset[0], m_fWorkerModelOffset[1],
                                       m_fWorkerModelOffset[2], m_strName, m_nId, m_pDocument);
    m_pWorkerModel->LoadFromFile(strFile);
    m_pWorkerModel->SetMeshScale(m_WorkerStyle.fXScale * 0.001f, m_WorkerStyle.fYScale * 0.001f,
                                 m_WorkerStyle.fZScale * 0.001f);
    m_pWorkerModel->SetRotation(m_fWorkerModelOffset[3], m_fWorkerModelOffset[4],
                                m_fWorkerModelOffset[5]);
    // Kept detached: the manager holds it only to hand copies to its workers.
    m_pWorkerModel->m_pDocument = nullptr;
    m_strWorkerModelFile = strFile;
}

CGL3DSGraphic* CGLJobManager::CopyWorkerModel() const
{
    if (m_pWorkerModel == nullptr)
        return nullptr;
    CGL3DSGraphic* p = CopyModel(*m_pWorkerModel, m_pDocument);
    if (p != nullptr)
        p->m_pDocument = m_pDocument;
    return p;
}

// ---- Type defaults of the worker settings ----

std::string CGLJobManager::FormatFloat(float fValue)
{
    return FormatProfileNumber(static_cast<double>(fValue));
}

void CGLJobManager::WriteProfile(const std::string& s, const std::string& f)
{
    const SWorkerStyle& w = m_WorkerStyle;
    WriteProfileBool(s, f, "ManAutoGen", m_bManAutoGen != 0);
    WriteProfileBool(s, f, "ManAutoDel", m_bManAutoDel != 0);
    WriteProfileBool(s, f, "WorkerHT", m_bWorkerHT != 0);
    WriteProfileSpeed(s, f, "WorkerSpeed", w.fSpeed);
    WriteProfileText(s, f, "Worker90RotationTime", FormatFloat(w.fTurnTime));
    WriteProfileWhole(s, f, "WorkerCapacity", static_cast<double>(w.nCapacity));
    WriteProfileSpeed(s, f, "WorkerForkPalletTransferSpeed", w.fForkPalletTransferSpeed);
    WriteProfileBool(s, f, "WorkerSmoothing", w.bSmoothing != 0);
    const std::pair<const char*, float> aFloats1[] = {
        {"WorkerSmoothingLength", w.fSmoothingLength},
        {"WorkerPickUpTime", w.fPickUpTime},
        {"WorkerDeliverTime", w.fDeliverTime},
    };
    for (const auto& [pszKey, fValue] : aFloats1)
        WriteProfileText(s, f, pszKey, FormatFloat(fValue));
    WriteProfileSpeed(s, f, "WorkerForkSpeed", w.fForkSpeed);
    WriteProfileBool(s, f, "WorkerRunningTurn", w.bRunningTurn != 0);
    WriteProfileBool(s, f, "WorkerUsePenaltyTime", w.bUsePenaltyTime != 0);
    WriteProfileBool(s, f, "WorkerEnableStreetGroup", m_bWorkerEnableStreetGroup != 0);
    const std::pair<const char*, float> aFloats2[] = {
        {"WorkerForkHeight", w.fForkHeight}, {"WorkerXScale", w.fXScale},
        {"WorkerYScale", w.fYScale},         {"WorkerZScale", w.fZScale},
        {"WorkerXLength", w.fXLength},       {"WorkerZLength", w.fZLength},
        {"WorkerYLength", w.fYLength},       {"WorkerAvoidanceLength", w.fAvoidanceLength},
    };
    for (const auto& [pszKey, fValue] : aFloats2)
        WriteProfileText(s, f, pszKey, FormatFloat(fValue));
    for (std::size_t i = 0; i < 12; ++i)
        WriteProfileColorComponent(s, f, kColorKeys[i], m_fWorkerColor[i]);
}

void CGLJobManager::ReadProfile(const std::string& s, const std::string& f)
{
    SWorkerStyle& w = m_WorkerStyle;
    SyncBool(s, f, "ManAutoGen", m_bManAutoGen);
    SyncBool(s, f, "ManAutoDel", m_bManAutoDel);
    SyncBool(s, f, "WorkerHT", m_bWorkerHT);
    SyncBool(s, f, "WorkerSmoothing", w.bSmoothing);
    SyncFloat(s, f, "WorkerSmoothingLength", w.fSmoothingLength);
    SyncFloat(s, f, "WorkerPickUpTime", w.fPickUpTime);
    SyncFloat(s, f, "WorkerDeliverTime", w.fDeliverTime);
    SyncSpeed(s, f, "WorkerForkSpeed", w.fForkSpeed);
    SyncSpeed(s, f, "WorkerSpeed", w.fSpeed);
    SyncFloat(s, f, "Worker90RotationTime", w.fTurnTime);
    SyncInt(s, f, "WorkerCapacity", w.nCapacity);
    SyncSpeed(s, f, "WorkerForkPalletTransferSpeed", w.fForkPalletTransferSpeed);
    SyncBool(s, f, "WorkerRunningTurn", w.bRunningTurn);
    SyncBool(s, f, "WorkerUsePenaltyTime", w.bUsePenaltyTime);
    SyncBool(s, f, "WorkerEnableStreetGroup", m_bWorkerEnableStreetGroup);
    SyncFloat(s, f, "WorkerForkHeight", w.fForkHeight);
    SyncFloat(s, f, "WorkerXScale", w.fXScale);
    SyncFloat(s, f, "WorkerYScale", w.fYScale);
    SyncFloat(s, f, "WorkerZScale", w.fZScale);
    SyncFloat(s, f, "WorkerXLength", w.fXLength);
    SyncFloat(s, f, "WorkerZLength", w.fZLength);
    SyncFloat(s, f, "WorkerYLength", w.fYLength);
    SyncFloat(s, f, "WorkerAvoidanceLength", w.fAvoidanceLength);
    for (std::size_t i = 0; i < 12; ++i)
        SyncColor(s, f, kColorKeys[i], m_fWorkerColor[i]);
}

// ---- Reset-file command ----

void CGLJobManager::LoadRunData()
{
    for (int n = 1; n <= 4; ++n)
    {
        const auto u = static_cast<std::size_t>(n - 1);
        const std::string& strFile = m_strJobFileName[u];
        std::error_code ec;
        if (strFile.empty() || !std::filesystem::is_regular_file(strFile, ec))
        {
            // The list stays as it is: a missing file loses nothing.
            if (!strFile.empty())
                TraceText(strFile + " is not found; command list " + std::to_string(n) +
                              " is kept.",
                          1, 5);
            continue;
        }
        ClearParameterRows(n);
        ClearListParameterRows(n);
        RemoveListConnectionNames(n);
        m_CommandList[u].clear();
        m_CommandExtraLines[u].clear();
        m_strCommandText[u].clear();
        ReadCommandFileInto(n);
    }
    RebuildConnectionNameMap();
}

// ---- Order marks of queued jobs ----

bool CGLJobManager::MarkQueuedJobsStatus(const std::string& strTag, const std::string& strValue,
                                         bool bSet, bool& bAny)
{
    bAny = false;
    auto* pOrders = DocumentRecordOf<COrderFileDB>(this, &CDocumentRecord::m_pOrderFileDB);
    if (pOrders == nullptr)
        return m_JobQueue.empty();
    bool bOk = true;
    for (const JobPtr& pJob : m_JobQueue)
    {
        int nAny = 0;
        if (!pOrders->SetOrderStatusByField(pJob->m_strBatchID, pJob->m_strListNo, bSet, strTag,
                                            strValue, nAny))
            bOk = false;
        if (nAny != 0)
            bAny = true;
    }
    return bOk;
}

// ---- Workers added by hand ----

void CGLJobManager::AddWorker(CGLInstructionListMan* pWorker)
{
    if (pWorker == nullptr || Contains(m_WaitingWorkerList, pWorker))
        return;
    JoinWorker(pWorker);
}

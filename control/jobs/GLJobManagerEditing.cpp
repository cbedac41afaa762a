// The job manager while a model is edited: undo records and copies that carry the three worker
// lists, worker settings taken back from a worker, the worker model, the reset-file command, order
// marks of queued jobs and workers added by hand.
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLNewManager.h"
#include "control/jobs/GLTaskMaster.h"
#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "elements/ElementChildList.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementUndoState.h"
#include "elements/GL3DSGraphic.h"
#include "elements/SharedFunctions.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <filesystem>

#include "platform/Safeguards.h"

namespace
{
const char* const kWorkerLink = "WorkerLink";
const char* const kControlConnect1 = "ControlConnect1";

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

// 33142 on a job manager: a worker placed diagonally away from it, linked both ways; on a
// work-process manager: a task master placed the same way. The offset runs 0.9, 1.4 ... 3.9, then
// starts again at 0.7, for the whole session.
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
    if (auto* pProcess = dynamic_cast<CGLNewManager*>(pSelected))
    {
        // A work-process manager gets a task master of its own, named by ControlConnect1.
        std::string strMaster;
        const int nMasterId = doc.NewElementName("TM_", strMaster);
        CGLElement* pMaster = CreateElementByClassName(
            RUNTIME_CLASS(CGLTaskMaster), pSelected->GetLocalX() + d, pSelected->m_fPositionZ,
            pSelected->m_fPositionY + d, strMaster, nMasterId, &doc);
        if (pMaster == nullptr)
            return;
        if (!IsJobManagerElement(pMaster))
        {
            delete pMaster; // never in the model
            return;
        }
        // The manager knows its task masters by these links alone: they are its registration.
        pProcess->AddConnection(kControlConnect1, pMaster);
        pMaster->AddIncomingConnection(kControlConnect1, pProcess);
        doc.AddNewElement(pMaster);
        doc.RecordCreate(pMaster);
        doc.SetModifiedFlag(true);
        return;
    }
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
    auto* pWorker = new CGLInstructionListMan(pManager->GetLocalX() + d, pManager->m_fPositionZ,
                                              pManager->m_fPositionY + d, strName, nId, &doc);
    pManager->AddConnection(kWorkerLink, pWorker);
    pWorker->AddIncomingConnection(kWorkerLink, pManager);
    pManager->AddWorker(pWorker);
    doc.AddNewElement(pWorker);
    doc.RecordCreate(pWorker);
    doc.SetModifiedFlag(true);
}

} // namespace

std::string ConnectionInfoText(const CElementList& elements)
{
    // Every block is followed by an empty line unless its manager is the last element of the
    // list, so other elements after the last manager leave one at the end of the text.
    std::string strText;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (auto* pManager = dynamic_cast<CGLJobManager*>(elements[i]))
        {
            pManager->WriteConnectionInfo(strText);
            if (i + 1 < elements.size())
                strText += "\n";
        }
    return strText;
}

void RegisterJobManagerEditingCommands()
{
    RegisterSelectionCommand(33142, &AddWorkerToSelectedManager);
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
    s.bRunningTurn = pW->GetRunningTurn();
    s.bUsePenaltyTime = pW->GetUsePenaltyTime();
    m_bWorkerEnableStreetGroup = pW->GetEnableStreetGroup();
    s.fAvoidanceLength = pW->GetAvoidanceLength();
    m_bWorkerHT = pW->GetHasHT();
    s.bSmoothing = pW->GetSmoothing();
    s.fSmoothingLength = pW->GetSmoothingLength();
    s.nCapacity = pW->GetPickingCapacity();
    s.fPickUpTime = pW->GetPickTime();
    s.fDeliverTime = pW->GetDeliverTime();
    s.fSpeed = pW->GetSpeed();
    s.fForkHeight = pW->GetForkHeight();
    s.fForkSpeed = pW->GetForkSpeed();
    s.fForkPalletTransferSpeed = pW->GetForkPalletTransferSpeed();
    s.fXLength = pW->GetFigureLength(0);
    s.fYLength = pW->GetFigureLength(1);
    s.fZLength = pW->GetFigureLength(2);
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
    // On the drawing axes across, up, along the depth: ZScale is the height.
    m_pWorkerModel->SetMeshScale(m_WorkerStyle.fXScale * 0.001f, m_WorkerStyle.fZScale * 0.001f,
                                 m_WorkerStyle.fYScale * 0.001f);
    m_pWorkerModel->SetRotation(m_fWorkerModelOffset[3], m_fWorkerModelOffset[4],
                                m_fWorkerModelOffset[5]);
    // Kept detached: the manager holds it only to hand copies to its workers.
    m_pWorkerModel->m_pDocument = nullptr;
    // The file name goes with the model, so the workers handed it name the file they draw.
    m_strWorkerModelFile = strFile;
}

// Each copy is read from a record of the model written at that moment, not from a stored one: the
// model changes only when loaded or taken from a worker, and a copy is made only when a worker
// joins or is dressed, so no store needs to be kept in step with it.
CGL3DSGraphic* CGLJobManager::CopyWorkerModel() const
{
    if (m_pWorkerModel == nullptr)
        return nullptr;
    CGL3DSGraphic* p = CopyModel(*m_pWorkerModel, m_pDocument);
    if (p != nullptr)
        p->m_pDocument = m_pDocument;
    return p;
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
    for (const JobPtr& pJob : m_JobQueue)
    {
        int nAny = 0;
        const bool bOk = pOrders->SetOrderStatusByField(pJob->m_strBatchID, pJob->m_strListNo, bSet,
                                                        strTag, strValue, nAny);
        if (nAny != 0)
            bAny = true;
        if (!bOk)
            return false; // the jobs behind the failed one stay unmarked
    }
    return true;
}

// ---- Workers added by hand ----

void CGLJobManager::AddWorker(CGLInstructionListMan* pWorker)
{
    if (pWorker == nullptr || Contains(m_WaitingWorkerList, pWorker))
        return;
    JoinWorker(pWorker);
}

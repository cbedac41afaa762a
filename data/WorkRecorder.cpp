#include "data/WorkRecorder.h"

#include "devices/storage/GLKarioki.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "elements/DummyBox.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRecord.h"
#include "elements/LinkInfo.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/RunContext.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLWorkRecorder, CGLElement, 1)
IMPLEMENT_SERIAL(WorkProcRecord, CObject, 1)

void RegisterWorkRecorderClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLWorkRecorder>();
    reg.Add<WorkProcRecord>();
}

namespace
{
// The version word the recorder writes; it is read past, whatever it holds.
constexpr std::int32_t WORK_RECORDER_VERSION = 1;

const char* const SECTION = "Work Recorder";
// Made once: a replay step that waits for its target looks it up without building the name.
const std::string TARGET_CONNECT = "RecorderTargetDeviceConnect";
const char* const ADD_BOX = "ADD_BOX";
const char* const UPDATE_BOX = "UPDATE_BOX";
// The links of a load that point out of it: none of them is written with a record, so a record
// holds the load and what it carries, never the line it travelled on.
constexpr unsigned int kOutsideLinks = WRITE_MASK_NEXT | (0xFu * WRITE_MASK_PREVIOUS) |
                                       WRITE_MASK_PREVIOUS_BRANCH | WRITE_MASK_PREVIOUS_BRANCH2 |
                                       WRITE_MASK_BRANCH_NEXT | WRITE_MASK_BRANCH_NEXT2 |
                                       WRITE_MASK_PARENT;
// Bounds of what a replay reads from outside files.
constexpr std::uintmax_t kMaxDataFileBytes = 512u * 1024u * 1024u;
constexpr std::size_t kFirstWindow = 4096; // bytes offered to the archive of one record
constexpr std::size_t kMaxLine = 1024;     // characters of a time-log line
constexpr int kMaxNameSuffix = 1000;       // recording pairs of one minute

// The load, its two held sub-elements and the loads of its two child lists, recursively, each
// once (a damaged or odd graph cannot loop).
void CollectLoadTree(CGLElement* pLoad, std::vector<CGLElement*>& out)
{
    std::unordered_set<CGLElement*> seen;
    std::vector<CGLElement*> stack{pLoad};
    while (!stack.empty())
    {
        CGLElement* p = stack.back();
        stack.pop_back();
        if (p == nullptr || !seen.insert(p).second)
            continue;
        out.push_back(p);
        stack.push_back(p->m_pHeldObject1);
        stack.push_back(p->m_pHeldObject2);
        for (CGLElement* pChild : p->m_WorkList)
            stack.push_back(pChild);
        for (CGLElement* pChild : p->m_WorkList2)
            stack.push_back(pChild);
    }
}

int SecondOfDay(const CDateTime& t)
{
    return t.GetHour() * 3600 + t.GetMinute() * 60 + t.GetSecond();
}

// "hh:mm:ss" (fields of any width, as atoi reads them); -1 when it is no time.
int ParseTimeOfDay(const std::string& strText)
{
    int h = 0, m = 0, s = 0;
    char c1 = 0, c2 = 0;
    if (std::sscanf(strText.c_str(), "%d%c%d%c%d", &h, &c1, &m, &c2, &s) != 5 || c1 != ':' ||
        c2 != ':' || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return -1;
    return h * 3600 + m * 60 + s;
}

// Every element an archive made is unlinked from the others and deleted; other records it made
// go with their owners or, owned by none, are deleted after them.
void DiscardRead(CArchive& ar)
{
    std::vector<CGLElement*> aElements;
    std::vector<CObject*> aOthers;
    for (CObject* p : ar.GetLoadedObjects())
    {
        if (p->IsKindOf(RUNTIME_CLASS(CGLElement)))
            aElements.push_back(static_cast<CGLElement*>(p));
        else if (!ar.IsClaimed(p))
            aOthers.push_back(p);
    }
    for (CGLElement* p : aElements)
    {
        for (CGLElement** pp :
             {&p->m_pAttachedTo, &p->m_pHeldObject1, &p->m_pHeldObject2, &p->m_pParentDevice,
              &p->m_pBranchNextDevice, &p->m_pNextDevice, &p->m_pPreviousDevice,
              &p->m_pPreviousDevice2, &p->m_pPreviousDevice3, &p->m_pPreviousDevice4,
              &p->m_pPreviousBranchDevice, &p->m_pBranchNextDevice2, &p->m_pPreviousBranchDevice2})
            *pp = nullptr;
        for (CElementList* pList :
             {&p->m_WorkList, &p->m_WorkList2, &p->m_ChildList, &p->m_TargetList})
            pList->clear();
        if (p->m_pRarities != nullptr)
            p->m_pRarities->sources.clear();
        if (p->m_pSlotArray != nullptr)
            p->m_pSlotArray->clear();
        p->m_p3DSGraphic = nullptr; // deleted as one of the elements read
        for (CLinkInfoList* pList : {&p->m_ConnectionList, &p->m_IncomingConnectionList})
        {
            for (CLinkInfo* pInfo : *pList)
                delete pInfo;
            pList->clear();
        }
        p->m_pDocument = nullptr;
    }
    for (CGLElement* p : aElements)
        delete p;
    for (CObject* p : aOthers)
        delete p;
}
} // namespace

CGLWorkRecorder::CGLWorkRecorder()
{
    CGLWorkRecorder::InitializeElement();
}

CGLWorkRecorder::~CGLWorkRecorder()
{
    if (m_nMode == MODE_RECORD)
        CloseRecording();
    else if (m_nMode == MODE_REPLAY)
        CloseReplay();
    m_nMode = MODE_OFF;
    DropPendingLoad();
}

void CGLWorkRecorder::InitializeElement()
{
    m_fLength = 0.9f;
    m_fWidth = 0.6f;
    m_fHeight = 0.2f;
    SetColor1(0.3f, 0.7f, 0.3f);
    SetColor2(0.4f, 0.4f, 0.7f);
    SetColor3(0.1f, 0.1f, 0.1f);
    LoadTypeDefaults(this);
}

// ---- Files ----

std::string CGLWorkRecorder::GetModelPath() const
{
    const std::string strModel = m_pDocument != nullptr ? m_pDocument->GetPathName() : "";
    return strModel.empty() ? m_strReadPath : strModel;
}

void CGLWorkRecorder::UpdateFileNames()
{
    const std::string strModel = GetModelPath();
    // The element's name never takes the files out of the model's folder.
    m_strBaseName = strModel + "_" + qpath::MakeSafeFileName(m_strName);
    m_strDataFileName = m_strBaseName + "_000000.wrk";
    m_strTimeLogName = m_strBaseName + "_000000.dat";
}

std::string CGLWorkRecorder::RecordingStamp() const
{
    const CDateTime now = CDateTime::GetCurrentTime();
    return qtext::Format("_%02d%02d%02d", now.GetDay(), now.GetHour(), now.GetMinute());
}

bool CGLWorkRecorder::OpenRecording()
{
    // The files sit beside the model: a model that is no file has no place for them.
    if (GetModelPath().empty())
        return false;
    UpdateFileNames();
    const std::string strStem = m_strBaseName + RecordingStamp();
    // A second pair within the same minute takes a sequence number rather than failing.
    for (int n = 0; n < kMaxNameSuffix; ++n)
    {
        const std::string strName = n == 0 ? strStem : strStem + "_" + std::to_string(n);
        std::FILE* pData = std::fopen((strName + ".wrk").c_str(), "wbx");
        if (pData == nullptr)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }
        std::FILE* pLog = std::fopen((strName + ".dat").c_str(), "wx");
        if (pLog == nullptr)
        {
            std::fclose(pData);
            std::remove((strName + ".wrk").c_str());
            if (errno == EEXIST)
                continue;
            return false;
        }
        m_pDataFile = pData;
        m_pTimeLog = pLog;
        m_strRecordData = strName + ".wrk";
        m_strRecordTimeLog = strName + ".dat";
        return true;
    }
    return false;
}

void CGLWorkRecorder::CloseRecording()
{
    if (m_pDataFile != nullptr)
    {
        CArchive ar;
        ar << std::int32_t(-1);
        std::fwrite(ar.GetBuffer().data(), 1, ar.GetBuffer().size(), m_pDataFile);
        std::fclose(m_pDataFile);
    }
    if (m_pTimeLog != nullptr)
    {
        std::fputs("-1\n", m_pTimeLog);
        std::fclose(m_pTimeLog);
    }
    m_pDataFile = nullptr;
    m_pTimeLog = nullptr;
}

bool CGLWorkRecorder::OpenReplay()
{
    if (GetModelPath().empty())
        return false;
    UpdateFileNames();
    // Only regular files within the limit are read: a pipe in place of either would never open.
    if (!qpath::ReadWholeFile(m_strDataFileName, m_aData, nullptr, kMaxDataFileBytes))
        return false;
    m_pTimeLog = qpath::OpenRegularFile(m_strTimeLogName, kMaxDataFileBytes);
    if (m_pTimeLog == nullptr)
    {
        m_aData.clear();
        return false;
    }
    m_nDataPos = 0;
    m_LastNames.clear();
    m_NewNames.clear();
    return ReadNextRecord();
}

void CGLWorkRecorder::CloseReplay()
{
    if (m_pTimeLog != nullptr)
        std::fclose(m_pTimeLog);
    m_pTimeLog = nullptr;
    m_aData.clear();
    m_aData.shrink_to_fit();
    m_nDataPos = 0;
    DropPendingLoad();
}

bool CGLWorkRecorder::SetMode(int nMode)
{
    if (nMode < MODE_OFF || nMode > MODE_REPLAY)
        return false;
    if (m_nMode == MODE_RECORD)
        CloseRecording();
    else if (m_nMode == MODE_REPLAY)
        CloseReplay();
    m_nMode = MODE_OFF;
    m_pRefusedLoad = nullptr;
    bool bOpened = true;
    if (nMode == MODE_RECORD)
        bOpened = OpenRecording();
    else if (nMode == MODE_REPLAY)
        bOpened = OpenReplay();
    if (!bOpened)
    {
        if (nMode == MODE_REPLAY)
            CloseReplay();
        return false;
    }
    m_nMode = nMode;
    return true;
}

// ---- Recording ----

bool CGLWorkRecorder::WriteRecord(CGLElement* pLoad, bool bUpdate)
{
    if (pLoad == nullptr || m_pDataFile == nullptr || m_pTimeLog == nullptr)
        return false;
    ++m_nRecordCounter;
    const CDateTime now = m_pDocument != nullptr ? m_pDocument->GetSimulationTime() : CDateTime();
    std::fprintf(m_pTimeLog, "%d,%s,%s,%s\n", m_nRecordCounter, now.Format("%H:%M:%S").c_str(),
                 pLoad->GetName().c_str(), bUpdate ? UPDATE_BOX : ADD_BOX);
    std::fflush(m_pTimeLog);

    // One archive per record, so each record reads back on its own.
    std::vector<CGLElement*> tree;
    CollectLoadTree(pLoad, tree);
    std::vector<unsigned int> aMasks;
    for (CGLElement* p : tree)
    {
        aMasks.push_back(p->m_nWriteMask);
        p->m_nWriteMask |= kOutsideLinks;
    }
    CArchive ar;
    try
    {
        ar << std::int32_t(m_nRecordCounter);
        ar.WriteObject(pLoad);
    }
    catch (const CArchiveException&)
    {
        for (std::size_t i = 0; i < tree.size(); ++i)
            tree[i]->m_nWriteMask = aMasks[i];
        return false;
    }
    for (std::size_t i = 0; i < tree.size(); ++i)
        tree[i]->m_nWriteMask = aMasks[i];
    std::fwrite(ar.GetBuffer().data(), 1, ar.GetBuffer().size(), m_pDataFile);
    std::fflush(m_pDataFile);
    return true;
}

bool CGLWorkRecorder::RecordLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr || !IsPowered() || m_nMode != MODE_RECORD)
        return false;
    if (pLoad == m_pHandingOver)
        return true; // the target reports the load this recorder is handing it
    // A load the next device refused stays with its sender, which offers it again: it is
    // recorded once, not once per offer.
    if (pLoad != m_pRefusedLoad)
        WriteRecord(pLoad, false);
    const bool bTaken = PassOn(pLoad);
    m_pRefusedLoad = bTaken ? nullptr : pLoad;
    return bTaken;
}

bool CGLWorkRecorder::PassOn(CGLElement* pLoad)
{
    CConnectionPos pos;
    if (CGLElement* pTarget = FindFirstConnection(this, TARGET_CONNECT, pos))
    {
        // A target that reports its own arrivals (a placement station) is placing the load
        // already. A load that came along the line to the recorder goes on to the target, so it
        // is neither lost nor left with the recorder.
        CGLElement* pFrom = pLoad->GetParentDevice();
        if (pFrom != nullptr && pFrom->m_pNextDevice == this)
        {
            m_pHandingOver = pLoad;
            const int nTaken = pTarget->AddBox(pLoad);
            m_pHandingOver = nullptr;
            if (nTaken == 0 && m_pNextDevice != nullptr)
                return m_pNextDevice->AddBox(pLoad) != 0;
            return nTaken != 0;
        }
        return true;
    }
    // A refusal is answered as one, so the sender keeps the load rather than losing it.
    if (m_pNextDevice != nullptr)
        return m_pNextDevice->AddBox(pLoad) != 0;
    if (m_pDocument != nullptr)
        m_pDocument->RemoveElementLater(pLoad);
    return true;
}

bool CGLWorkRecorder::RecordUpdate(CGLElement* pLoad)
{
    if (pLoad == nullptr || !IsPowered() || m_nMode != MODE_RECORD)
        return false;
    return WriteRecord(pLoad, true);
}

// ---- Replay ----

CGLElement* CGLWorkRecorder::ReadRecordObject(int nWanted, bool& bEnd)
{
    bEnd = false;
    while (m_nDataPos < m_aData.size())
    {
        // The archive of one record is offered a window of the file, widened while the record
        // runs past its end: a record is read alone, as it was written.
        std::size_t nWindow = kFirstWindow;
        for (;;)
        {
            const std::size_t nLeft = m_aData.size() - m_nDataPos;
            const std::size_t nTake = std::min(nWindow, nLeft);
            const auto itBegin = m_aData.begin() + static_cast<std::ptrdiff_t>(m_nDataPos);
            CArchive ar(
                std::vector<std::uint8_t>(itBegin, itBegin + static_cast<std::ptrdiff_t>(nTake)));
            ar.SetReaderOwnedClass(RUNTIME_CLASS(CGLElement));
            try
            {
                std::int32_t nNumber = 0;
                ar >> nNumber;
                if (nNumber == -1)
                {
                    bEnd = true;
                    return nullptr;
                }
                CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CBASEWork));
                auto* pLoad = static_cast<CGLElement*>(pObject);
                std::vector<CGLElement*> tree;
                CollectLoadTree(pLoad, tree);
                std::unordered_set<const CObject*> setTree(tree.begin(), tree.end());
                for (CGLElement* p : tree)
                    if (p->m_p3DSGraphic != nullptr)
                        setTree.insert(AsObject(p->m_p3DSGraphic));
                for (CObject* p : ar.GetLoadedObjects())
                {
                    // Only the load and what it carries come in from the file.
                    if (!p->IsKindOf(RUNTIME_CLASS(CGLElement)))
                        continue;
                    if (setTree.count(p) == 0)
                        throw CArchiveException(CArchiveException::badClass,
                                                "A record holds an element that is no load.");
                    ar.ClaimAsReader(p);
                }
                m_nDataPos += ar.GetPosition();
                if (pLoad != nullptr && nNumber == nWanted)
                {
                    // Records the file names that nothing in the load owns stay with the model
                    // (as the model reader keeps them), so a load never points at a freed one.
                    for (CObject* p : ar.GetLoadedObjects())
                    {
                        if (p->IsKindOf(RUNTIME_CLASS(CGLElement)) || ar.IsClaimed(p))
                            continue;
                        ar.ClaimAsReader(p);
                        CQoremuDoc* pDoc = DocumentOf(m_pDocument);
                        if (pDoc != nullptr)
                            pDoc->GetRecord().m_UnownedRecords.emplace_back(p);
                        else
                            m_UnownedRecords.emplace_back(p);
                    }
                    for (CGLElement* p : tree)
                    {
                        // Nothing outside the load was written; what it carries hangs from it.
                        p->m_pAttachedTo = nullptr;
                        p->m_ChildList.clear();
                        p->m_TargetList.clear();
                        if (p->m_pRarities != nullptr)
                            p->m_pRarities->sources.clear();
                        for (CElementList* pList : {&p->m_WorkList, &p->m_WorkList2})
                            for (CGLElement* pChild : *pList)
                                if (pChild != nullptr) // a damaged record can leave a gap
                                    pChild->m_pParentDevice = p;
                    }
                    return pLoad;
                }
                DiscardRead(ar); // a record of another number is passed over
                break;
            }
            catch (const CArchiveException& e)
            {
                DiscardRead(ar);
                if (e.m_cause == CArchiveException::endOfFile && nTake < nLeft)
                {
                    nWindow *= 4;
                    continue;
                }
                bEnd = true;
                return nullptr;
            }
        }
    }
    bEnd = true;
    return nullptr;
}

bool CGLWorkRecorder::ReadNextRecord()
{
    auto end = [this]
    {
        CloseReplay();
        m_nMode = MODE_OFF;
        return false;
    };
    if (m_pTimeLog == nullptr)
        return end();
    char szLine[kMaxLine + 2];
    if (std::fgets(szLine, sizeof szLine, m_pTimeLog) == nullptr)
        return end(); // also a log without its last line
    std::string strLine(szLine);
    while (!strLine.empty() && (strLine.back() == '\n' || strLine.back() == '\r'))
        strLine.pop_back();
    const std::size_t nComma = strLine.find(',');
    if (nComma == std::string::npos)
        return end();
    const int nNumber = std::atoi(strLine.substr(0, nComma).c_str());
    if (nNumber == -1)
        return end();

    bool bEnd = false;
    CGLElement* pLoad = ReadRecordObject(nNumber, bEnd);
    if (pLoad == nullptr)
        return end();

    // time, name and command
    std::vector<std::string> fields;
    std::size_t nStart = nComma + 1;
    for (int i = 0; i < 3; ++i)
    {
        const std::size_t nNext = strLine.find(',', nStart);
        fields.push_back(strLine.substr(nStart, nNext == std::string::npos ? std::string::npos
                                                                           : nNext - nStart));
        if (nNext == std::string::npos)
            break;
        nStart = nNext + 1;
    }
    const int nSecond = ParseTimeOfDay(fields[0]);
    m_nRecordSecond = nSecond < 0 ? 0 : nSecond;
    m_strPendingName = fields.size() > 1 ? fields[1] : std::string();
    m_bPendingUpdate = fields.size() > 2 && fields[2] == UPDATE_BOX;

    if (pLoad->GetName() != m_strPendingName)
    {
        m_strLastWarning = "[CGLWorkRecorder:" + m_strName + "]  Device Data File (" +
                           m_strDataFileName + ") and  Time Log File (" + m_strTimeLogName +
                           ") ... inconsistent??";
        if (m_pDocument != nullptr)
            if (CRunContext* pRun = m_pDocument->GetRunContext())
                pRun->RecordDeviceMessage(m_strLastWarning);
    }
    const std::string strOld = m_strPendingName;
    AttachLoad(pLoad);
    m_pPendingLoad = pLoad;
    const std::string strNew = pLoad->GetName();
    if (strOld != strNew)
    {
        const auto it = m_NewNames.find(strOld);
        m_LastNames[strOld] = it != m_NewNames.end() ? it->second : strNew;
        m_NewNames[strOld] = strNew;
    }
    return true;
}

void CGLWorkRecorder::AttachLoad(CGLElement* pLoad)
{
    std::vector<CGLElement*> tree;
    CollectLoadTree(pLoad, tree);
    for (CGLElement* p : tree)
    {
        if (m_pDocument == nullptr || p->IsKindOf(RUNTIME_CLASS(CDummyBox)) ||
            (p->m_pDocument == m_pDocument && m_pDocument->IsInElementList(p)))
            continue;
        p->SetDocument(m_pDocument);
        m_pDocument->AddElement(p);
        int nNumber = 0;
        m_pDocument->NewElementName("dummy_", &nNumber);
        p->SetNameNumber(nNumber);
    }
    pLoad->m_pParentDevice = this;
}

std::string CGLWorkRecorder::GetReplayedName(const std::string& strRecorded) const
{
    const auto it = m_LastNames.find(strRecorded);
    return it != m_LastNames.end() ? it->second : std::string();
}

bool CGLWorkRecorder::Deliver()
{
    CGLElement* pTarget = m_pNextDevice;
    if (pTarget == nullptr)
    {
        CConnectionPos pos;
        pTarget = FindFirstConnection(this, TARGET_CONNECT, pos);
    }
    if (pTarget == nullptr || m_pPendingLoad == nullptr)
        return false;
    CGLElement* pLoad = m_pPendingLoad;
    if (!m_bPendingUpdate)
        return pTarget->AddBox(pLoad) != 0;

    auto* pStation = dynamic_cast<CGLKarioki*>(pTarget);
    if (pStation == nullptr)
        return false;
    const auto it = m_LastNames.find(m_strPendingName);
    const std::string& strKey = it != m_LastNames.end() ? it->second : m_strPendingName;
    // The new state of the load takes the old one's place in the station, which lets the old
    // one go after the step.
    if (pStation->ReplaceLoad(strKey, pLoad) != 0)
        return true;
    return pStation->AddBox(pLoad) != 0;
}

void CGLWorkRecorder::DropPendingLoad()
{
    CGLElement* pLoad = m_pPendingLoad;
    m_pPendingLoad = nullptr;
    if (pLoad == nullptr)
        return;
    if (pLoad->m_pParentDevice == this)
        pLoad->m_pParentDevice = nullptr;
    if (m_pDocument != nullptr && !m_pDocument->IsClosing() && m_pDocument->IsInElementList(pLoad))
        m_pDocument->RemoveElementLater(pLoad);
    else if (m_pDocument == nullptr || !m_pDocument->IsInElementList(pLoad))
    {
        std::vector<CGLElement*> tree;
        CollectLoadTree(pLoad, tree);
        for (CGLElement* p : tree)
        {
            p->m_WorkList.clear();
            p->m_WorkList2.clear();
            p->m_pHeldObject1 = p->m_pHeldObject2 = nullptr;
            p->m_pParentDevice = nullptr;
            p->m_pDocument = nullptr;
        }
        for (CGLElement* p : tree)
            delete p;
    }
}

// ---- Simulation ----

float CGLWorkRecorder::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    if (m_pNextDevice != nullptr)
        return m_pNextDevice->GetFreeRoom(this, pLoad);
    return CGLElement::GetFreeRoom(pFrom, pLoad);
}

float CGLWorkRecorder::PeekFreeRoom(const CGLElement* pFrom) const
{
    if (m_pNextDevice != nullptr)
        return m_pNextDevice->PeekFreeRoom(this);
    return CGLElement::PeekFreeRoom(pFrom);
}

int CGLWorkRecorder::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || !IsPowered())
        return 0;
    if (m_bResetFlag && m_nMode == MODE_REPLAY && m_bReplayAfterReset)
        SetMode(MODE_REPLAY); // from the first record again
    m_bReplayAfterReset = false;
    if (m_nMode == MODE_REPLAY && m_pPendingLoad != nullptr && m_pDocument != nullptr)
    {
        const int nNow = SecondOfDay(m_pDocument->GetSimulationTime());
        if (m_nRecordSecond <= nNow && Deliver())
        {
            m_pPendingLoad = nullptr;
            ReadNextRecord();
        }
    }
    m_bResetFlag = false;
    return 1;
}

int CGLWorkRecorder::ResetForRun()
{
    CGLElement::ResetForRun();
    m_pRefusedLoad = nullptr;
    if (m_nMode == MODE_RECORD)
    {
        CloseRecording();
        if (!OpenRecording())
            m_nMode = MODE_OFF;
    }
    else if (m_nMode == MODE_REPLAY)
    {
        // The mode stays: the model saved or drawn before the next step is still replaying.
        CloseReplay();
        m_bReplayAfterReset = true;
    }
    m_bResetFlag = true;
    return 1;
}

void CGLWorkRecorder::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr && pGone == m_pPendingLoad)
        m_pPendingLoad = nullptr;
    if (pGone != nullptr && pGone == m_pRefusedLoad)
        m_pRefusedLoad = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

// ---- Drawing ----

void CGLWorkRecorder::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    glLoadName(static_cast<GLuint>(m_nId));
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        const double L = m_fLength, H = m_fHeight, W = m_fWidth;
        glColor3f(m_fColor1R, m_fColor1G, m_fColor1B);
        glPushMatrix();
        glTranslated(L / 2.0, 0.0, W / 2.0);
        DrawBoxOnBase(L, H / 2.0, W, 1);
        for (int nSide : {-1, 1})
        {
            glPushMatrix();
            glTranslated(nSide * L / 4.0, H / 2.0, 0.0);
            glColor3f(m_fColor2R, m_fColor2G, m_fColor2B);
            DrawTube(L * 3.0 / 16.0, H / 4.0, 8, 1);
            if (m_nMode != MODE_OFF)
            {
                // The inner disc tells the mode: eight sides recording, three replaying.
                glColor3f(m_fColor3R, m_fColor3G, m_fColor3B);
                glTranslated(0.0, H / 4.0, 0.0);
                DrawTube(L * 3.0 / 32.0, H / 40.0, m_nMode == MODE_RECORD ? 8 : 3, 1);
            }
            glPopMatrix();
        }
        glColor3f(m_fColor1R, m_fColor1G, m_fColor1B);
        glTranslated(0.0, H * 3.0 / 4.0, 0.0);
        DrawBoxOnBase(L / 2.0, H / 40.0, W / 4.0, 1);
        glPopMatrix();
    }
    glPopMatrix();
}

void CGLWorkRecorder::ShowContextMenu()
{
    TrackElementMenu(9, 446, this);
}

// ---- Archive, properties and type defaults ----

void CGLWorkRecorder::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    std::int32_t nVersion = WORK_RECORDER_VERSION;
    std::int32_t nMode = m_nMode;
    ar.Field(nVersion); // any value is read
    ar.Field(nMode);
    ar.Field(m_strDataFileName);
    ar.Field(m_strTimeLogName);
    ar.Field(m_strBaseName);
    if (ar.IsLoading())
    {
        if (ar.m_pElementDocument != nullptr)
            m_pDocument = ar.m_pElementDocument;
        m_strReadPath = ar.GetFilePath();
        // The mode opens its files; an unusable mode or files leave the recorder off.
        SetMode(nMode);
    }
}

void CGLWorkRecorder::AddClassProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Speed", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
}

void CGLWorkRecorder::GetStandardProperties(CPropertyList& list)
{
    AddClassProperties(list);
}

void CGLWorkRecorder::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, SECTION,
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileFloat(s, f, "Length", m_fLength);
            WriteProfileFloat(s, f, "Height", m_fHeight);
            WriteProfileFloat(s, f, "Width", m_fWidth);
            WriteProfileColor1(s, f, this);
            WriteProfileColor2(s, f, this);
            WriteProfileColor3(s, f, this);
        },
        [this](const std::string& s, const std::string& f)
        {
            using E = CGLElement;
            SyncProfileFloat(s, f, "Length", this, &E::GetLength, &E::SetLength);
            SyncProfileFloat(s, f, "Height", this, &E::GetHeight, &E::SetHeight);
            SyncProfileFloat(s, f, "Width", this, &E::GetWidth, &E::SetWidth);
            SyncProfileColor1(s, f, this);
            SyncProfileColor2(s, f, this);
            SyncProfileColor3(s, f, this);
        });
}

// ---- Work process record ----

void WorkProcRecord::Serialize(CArchive& ar)
{
    ar.Field(m_Time);
    ar.Field(m_strText);
    ar.Field(m_nValue);
}

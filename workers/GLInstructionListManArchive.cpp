// The worker's record in the model archive: written in the latest form, read from every form
// models were saved in. Texts that older forms kept loose now live in the text slots.
#include "data/JobRecords.h"
#include "data/PickingRecords.h"
#include "document/QoremuDoc.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementRecord.h"
#include "elements/GL3DSGraphic.h"
#include "geometry/LocalMatrixCalculator.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "workers/GLInstructionListMan.h"
#include "workers/LocationRouteMaker.h"
#include "workers/walking/ClimbAction.h"
#include "workers/walking/GotoAction.h"
#include "workers/walking/ManFloorMoveManager.h"

#include <algorithm>
#include <cmath>

#include "platform/Safeguards.h"

namespace
{
// A value older forms held and this program no longer keeps: read and dropped; an older form
// written for a test gets a zero in its place.
template <class T> void Discarded(CArchive& ar)
{
    T value{};
    ar.Field(value);
}

// A bit of the work-flags word stored as its own int by older forms.
void SerializeFlagBit(CArchive& ar, unsigned& nFlags, unsigned nBit)
{
    std::int32_t n = (nFlags & nBit) != 0 ? 1 : 0;
    ar.Field(n);
    nFlags = n != 0 ? nFlags | nBit : nFlags & ~nBit;
}

void CheckFinite(std::initializer_list<float> values)
{
    for (const float f : values)
        if (!std::isfinite(f))
            throw CArchiveException(CArchiveException::generic,
                                    "worker: a setting is not a number");
}
} // namespace

void CGLInstructionListMan::SerializeLegacyTexts(CArchive& ar, int /*v*/,
                                                 std::initializer_list<int> slots)
{
    for (const int i : slots)
        ar.Field(m_aStatusTexts[i]);
}

void CGLInstructionListMan::SerializeNameArrays(CArchive& ar, int v)
{
    if (v > 64)
    {
        if (ar.IsStoring())
        {
            ar.WriteStringList(m_aNames1);
            ar.WriteStringList(m_aNames2);
            return;
        }
        m_aNames1.clear();
        m_aNames2.clear();
        ar.ReadStringList(m_aNames1);
        ar.ReadStringList(m_aNames2);
        return;
    }
    // Forms 58 to 64 hold 20 texts of each array, without counts.
    m_aNames1.resize(NAME_ARRAY_SIZE);
    m_aNames2.resize(NAME_ARRAY_SIZE);
    for (int i = 0; i < 20; ++i)
        ar.Field(m_aNames1[i]);
    for (int i = 0; i < 20; ++i)
        ar.Field(m_aNames2[i]);
}

// The WRITE_MEMORY queues: count, then each key and its texts as a string-array object.
void CGLInstructionListMan::SerializeMemoryQueues(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(m_MemoryQueues.size()));
        for (const auto& [strKey, queue] : m_MemoryQueues)
        {
            CStringArray texts;
            texts.m_aTexts.assign(queue.begin(), queue.end());
            ar << strKey;
            ar.WriteTransientObject(texts);
        }
        return;
    }
    m_MemoryQueues.clear();
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 3);
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        std::string strKey;
        ar >> strKey;
        CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CStringArray));
        if (pObject == nullptr)
        {
            m_MemoryQueues[strKey];
            continue;
        }
        ar.ClaimOwnership(pObject);
        const auto& texts = static_cast<CStringArray*>(pObject)->m_aTexts;
        m_MemoryQueues[strKey].assign(texts.begin(), texts.end());
        ar.ForgetLoadedObject(pObject);
        delete pObject;
    }
}

void CGLInstructionListMan::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const bool bLoading = ar.IsLoading();
    int v = m_nRecordVersion;
    ar.Field(v);
    if (bLoading)
    {
        CArchive::CheckVersion(v, RECORD_VERSION, "CGLInstructionListMan");
        if (v < 1)
            throw CArchiveException(CArchiveException::generic, "worker: record version below 1");
    }
    // 1-22
    std::int32_t nLegacyForm = !bLoading && v < 9 ? m_nForm : m_nLegacyForm;
    ar.Field(nLegacyForm);
    m_nLegacyForm = nLegacyForm;
    ar.Field(m_nWorkState);
    ar.Field(m_fScale);
    for (float& f : m_afFacePoint)
        ar.Field(f);
    if (v < 51)
        Discarded<std::int32_t>(ar);
    ar.Field(m_fStackHeight);
    if (v < 62)
        Discarded<std::string>(ar);
    ar.Field(m_fPickTime);
    ar.Field(m_fDeliverTime);
    for (float& f : m_afArmRates)
        ar.Field(f);
    if (v < 62)
        SerializeLegacyTexts(ar, v, {47, 43, 44, 45});
    ar.Field(m_nExpectedCount);
    ar.Field(m_nReceivedCount);
    for (float& f : m_afArmTarget)
        ar.Field(f);
    for (float& f : m_afArmSpeed)
        ar.Field(f);
    ar.Field(m_fWaitLength);
    ar.Field(m_fWaitElapsed);
    // 23-36
    if (v >= 2)
    {
        ar.Field(m_fForkHeight);
        ar.Field(m_fForkSpeed);
        ar.Field(m_fHandHeight);
        ar.Field(m_fForkPalletTransferSpeed);
        ar.Field(m_fForkTransfer);
        if (v < 62)
            SerializeLegacyTexts(ar, v, {46});
    }
    if (v >= 4)
    {
        ar.Field(m_strViaPoint);
        m_pGoto->Serialize(ar);
    }
    if (v >= 5)
    {
        ar.Field(m_strEmployeeCode);
        ar.Field(m_strJobArea);
        ar.Field(m_strJobType);
        ar.Field(m_strJobProcess);
        if (v < 51)
            for (int i : {9, 10, 11})
                ar.Field(m_aFloatSettings[i]);
        ar.Field(m_nConditionFlags);
    }
    if (v >= 6)
        m_Variables.Serialize(ar);
    ar.Field(v, 7, m_nPickingCapacity);
    // 37-54
    if (v > 9 && v <= 43)
        Discarded<std::int32_t>(ar);
    ar.Field(v, 8, m_strHomeManager);
    ar.Field(v, 10, m_nStepFlags);
    if (v >= 11)
    {
        if (v < 62)
            SerializeLegacyTexts(ar, v, {50});
        ar.Field(m_nDeliveredCount);
        if (v < 62)
            SerializeLegacyTexts(ar, v, {51});
    }
    if (v >= 12)
    {
        ar.Field(m_nPassageStage);
        ar.Field(m_strPassageNumber);
    }
    if (v >= 13)
    {
        ar.Field(m_nPassageCount);
        ar.Field(m_strPassageElement);
        if (v > 13 && v < 62)
            SerializeLegacyTexts(ar, v, {49});
    }
    ar.Field(v, 15, m_afStoredFork[0]);
    ar.Field(v, 16, m_afStoredFork[1]);
    if (v >= 17)
    {
        ar.Field(m_afForkLateral[0]);
        ar.Field(m_afForkLateral[1]);
    }
    if (v >= 18)
    {
        ar.Field(m_fForkTurnAngle);
        ar.Field(m_nCarryPose);
        if (v > 18 && v < 31)
        {
            ar.Field(m_fXScale); // ScaleZ, ScaleX, ScaleY
            ar.Field(m_fYScale);
            ar.Field(m_fZScale);
        }
        if (v > 19 && v < 62)
            SerializeLegacyTexts(ar, v, {60});
    }
    if (v >= 21)
    {
        ar.Field(m_nChildLevel);
        if (v < 51)
            for (int i : {0, 1, 2})
                ar.Field(m_aFloatSettings[i]);
        if (v < 62)
            SerializeLegacyTexts(ar, v, {56});
        if (v < 51)
            for (int i : {6, 7, 8})
                ar.Field(m_aFloatSettings[i]);
        if (v < 60)
            SerializeLegacyTexts(ar, v, {6, 7, 8, 9, 10, 11});
    }
    if (v >= 22)
    {
        if (v < 62)
            SerializeLegacyTexts(ar, v, {57});
        ar.Field(m_nOuterCount);
        if (v < 62)
            SerializeLegacyTexts(ar, v, {58, 59});
    }
    if (v >= 23)
    {
        m_pFloorMoves->Serialize(ar);
        m_pClimb->Serialize(ar);
        ar.Field(m_nClimbTargetFloor);
    }
    if (bLoading && v < 24)
        m_aStatusTexts[TEXT_MANAGER] = m_strHomeManager;
    else if (v > 23 && v < 62)
        SerializeLegacyTexts(ar, v, {63});
    // 55-71
    if (v >= 25)
    {
        ar.Field(m_nWalkMode);
        ar.Field(m_nPathPlanning);
        ar.Field(m_fTurnTime);
    }
    if (v >= 26)
        for (float& f : m_afColourTriple)
            ar.Field(f);
    if (v >= 27)
    {
        SerializeTextMap(ar, m_Memo);
        if (v < 51)
            for (int i : {3, 4, 5})
                ar.Field(m_aFloatSettings[i]);
    }
    if (v >= 29)
    {
        ar.Field(m_nStyleDrawing);
        if (v >= 30)
        {
            if (v < 60)
                SerializeLegacyTexts(ar, v, {12, 13});
            if (v < 54)
            {
                SerializeFlagBit(ar, m_nWorkFlags, 8);
                Discarded<std::int32_t>(ar);
            }
            if (v < 60)
                SerializeLegacyTexts(ar, v, {14, 15, 16});
        }
    }
    if (v >= 32)
    {
        ar.Field(m_nFigureDrawing);
        ar.Field(m_nStoredInt);
    }
    if (v >= 33)
    {
        ar.Field(m_nBaraCounter2);
        ar.Field(m_nToChildLevel);
    }
    if (v >= 34)
    {
        ar.Field(m_nBaraCounter1);
        if (v > 34 && v < 62)
            SerializeLegacyTexts(ar, v, {54, 55});
    }
    ar.Field(v, 36, m_nTurnStep);
    if (v >= 37)
    {
        for (float& f : m_afFigureOffset)
            ar.Field(f);
        if (v > 37 && v < 54)
        {
            SerializeFlagBit(ar, m_nWorkFlags, 4);
            if (v < 39)
            {
                if (bLoading)
                    m_aFloatSettings[12] = m_fZScale * 0.8f;
                std::vector<std::string> aDropped;
                ar.StringList(aDropped);
            }
            if (v > 38 && v < 51)
            {
                ar.Field(m_aFloatSettings[12]);
                ar.Field(m_aFloatSettings[13]);
            }
        }
    }
    // 72-101
    if (v >= 40)
    {
        ar.Field(m_strIntervalText);
        ar.Field(m_fIntervalCountdown);
        ar.Field(m_nIntervalInt);
    }
    if (v >= 41)
    {
        ar.Field(m_strModelFile);
        if (v < 64)
        {
            if (!bLoading)
                ar.WriteObject(m_pModel);
            else
            {
                delete m_pModel;
                m_pModel = nullptr;
                m_pModel = static_cast<CGL3DSGraphic*>(ReadOwnedObject(ar, "CGL3DSGraphic"));
            }
        }
        for (float& f : m_afModelRotation)
            ar.Field(f);
        for (float& f : m_afModelOffset)
            ar.Field(f);
        ar.Field(m_nUseModel);
    }
    ar.Field(v, 42, m_nLocationCommandInt);
    if (v >= 43)
    {
        std::int32_t nPattern = m_pPickingPattern != nullptr ? 1 : 0;
        ar.Field(nPattern);
        if (nPattern != 0)
        {
            if (m_pPickingPattern == nullptr)
                m_pPickingPattern = new CPickingPatternInfo;
            m_pPickingPattern->Serialize(ar);
        }
    }
    ar.Field(v, 45, m_nStyleInt);
    ar.Field(v, 46, m_nDevicePath);
    ar.Field(v, 47, m_nLastAppliedForm);
    ar.Field(v, 50, m_nHomeFloor);
    if (v >= 51)
    {
        ar.ValueArray(m_aFloatSettings);
        m_pDrawingMatrix->Serialize(ar);
        ar.Field(m_nDisplayFlags);
    }
    if (bLoading)
        m_aFloatSettings.resize(FLOAT_SETTING_COUNT, 0.0f);
    if (v >= 52)
    {
        for (float& f : m_afRouteColour)
            ar.Field(f);
        m_pRouteMaker->Serialize(ar);
    }
    if (v >= 53)
    {
        for (double& d : m_adWalk)
            ar.Field(d);
        ar.Field(m_nWalkInt);
    }
    // 102-120
    if (v >= 54)
    {
        ar.Field(m_nForkSide);
        if (v < 62)
            SerializeLegacyTexts(ar, v, {62});
        if (v < 60)
            SerializeLegacyTexts(ar, v, {18});
        if (v < 62)
            SerializeLegacyTexts(ar, v, {52, 53});
        for (int& n : m_anCellInWork)
            ar.Field(n);
        for (int& n : m_anLastCell)
            ar.Field(n);
        ar.Field(m_nInWork);
        ar.Field(m_nLocationPickInt);
    }
    if (v >= 55)
    {
        CMessage* pPrevious = const_cast<CMessage*>(m_pPostponedLine);
        ar.Field(pPrevious);
        m_pPostponedLine = pPrevious;
    }
    if (v >= 56)
    {
        ar.Field(m_pChosen);
        ar.Field(m_pTargetDevice);
        ar.Field(m_pDeviceInWork);
        ar.Field(m_pPathElement);
        ar.Field(m_pMovableStock);
        if (v < 62)
            SerializeLegacyTexts(ar, v, {48});
        m_pResearch->Serialize(ar);
        if (!bLoading)
            ar.WriteObject(m_pXmlRecord);
        else
        {
            if (m_bOwnsXmlRecord)
                delete m_pXmlRecord;
            m_pXmlRecord = nullptr;
            m_bOwnsXmlRecord = false;
            m_pXmlRecord = ar.ReadObject(RUNTIME_CLASS(CObject));
            // A record of its own belongs to the worker; an element to the document.
            if (m_pXmlRecord != nullptr && dynamic_cast<CGLElement*>(m_pXmlRecord) == nullptr)
            {
                ar.ClaimOwnership(m_pXmlRecord);
                m_bOwnsXmlRecord = true;
            }
        }
    }
    if (v >= 57)
    {
        ar.Field(m_nAreaTracking);
        if (bLoading)
            m_Areas.clear();
        ar.ObjectList(m_Areas);
    }
    // 121-158
    if (v >= 58)
    {
        SerializeNameArrays(ar, v);
        ar.Field(m_nLoadSettings);
        ar.Field(m_nLoadMask);
        std::int32_t nFixed = m_bFixedPosition ? 1 : 0;
        ar.Field(nFixed);
        m_bFixedPosition = nFixed != 0;
        ar.Field(m_nTimerKind);
        if (v < 62)
            SerializeLegacyTexts(ar, v, {38});
        ar.Field(m_nStairwayInserted);
        m_aIndexTable.resize(INDEX_TABLE_SIZE);
        for (std::int32_t& n : m_aIndexTable)
            ar.Field(n);
        ar.Field(m_fLineTimeLeft);
        ar.Field(m_fSubStepTime);
        ar.Field(m_nTimerKinds);
        ar.Field(m_dInsertDistance);
        if (bLoading)
            m_aNameList.clear();
        ar.StringList(m_aNameList);
        ar.Field(m_fForkSideShift);
        std::vector<std::string> aAnswerNames(m_AnswerNames.begin(), m_AnswerNames.end());
        if (bLoading)
            aAnswerNames.clear();
        ar.StringList(aAnswerNames);
        m_AnswerNames.assign(aAnswerNames.begin(), aAnswerNames.end());
        ar.Field(m_nResumed);
        ar.Field(m_fResumeDelay);
        if (!bLoading)
            ar.WriteObject(m_pCurrentLine);
        else
        {
            if (m_pCurrentLine != m_pResearch->m_pLine)
                delete m_pCurrentLine;
            m_pCurrentLine = nullptr;
            m_pCurrentLine = static_cast<CMessage*>(ar.ReadObject(RUNTIME_CLASS(CMessage)));
            // The saved move request may hold the running line itself.
            if (m_pCurrentLine != nullptr && m_pCurrentLine != m_pResearch->m_pLine)
                ar.ClaimOwnership(m_pCurrentLine);
        }
        if (v < 62)
            SerializeLegacyTexts(ar, v, {61});
        SerializeTextMap(ar, m_KeptNames);
        ar.Field(m_nArrivalInt);
        if (v < 60)
            SerializeLegacyTexts(ar, v, {17});
        if (v < 62)
            SerializeLegacyTexts(ar, v,
                                 {34, 35, 36, 37, 25, 26, 27, 28, 31, 32, 29, 30, 33, 41, 42});
        if (v < 60)
            SerializeLegacyTexts(ar, v, {21, 22, 23, 24, 19});
        ar.Field(m_fItemStep2Time);
        if (v < 60)
            SerializeLegacyTexts(ar, v, {20});
        ar.Field(m_fItemStep1Time);
        ar.Field(m_dItemFactor);
        ar.Field(m_nItemInt1);
        ar.Field(m_dItemDouble);
        if (v < 62)
            SerializeLegacyTexts(ar, v, {64});
        for (int& n : m_anItemInts)
            ar.Field(n);
        if (v < 62)
            SerializeLegacyTexts(ar, v, {40, 39});
        for (int& n : m_anItemCounters)
            ar.Field(n);
        ar.Field(m_nStockPickCount);
        ar.Field(m_strWalkStartKeyword);
        for (double& d : m_adStandOff)
            ar.Field(d);
        ar.Field(m_nWorkFlags);
    }
    if (v >= 59)
        for (float& f : m_afArmAngle)
            ar.Field(f);
    // 159-162
    if (v >= 60)
    {
        std::vector<std::string> aSlots(m_aStatusTexts.begin(), m_aStatusTexts.end());
        if (bLoading)
            aSlots.clear();
        ar.StringList(aSlots);
        aSlots.resize(STATUS_TEXT_COUNT);
        std::copy(aSlots.begin(), aSlots.end(), m_aStatusTexts.begin());
    }
    if (v >= 61)
    {
        if (!bLoading)
            ar.WriteObjectList(m_Jobs);
        else
        {
            for (CJobInfo* p : m_Jobs)
                delete p;
            m_Jobs.clear();
            ar.ReadOwnedObjectList(m_Jobs);
            std::erase(m_Jobs, nullptr);
        }
    }
    if (v >= 63)
        SerializeMemoryQueues(ar);
    if (!bLoading)
    {
        std::vector<CMessage*> aLines;
        for (const auto& p : m_PendingLines)
            aLines.push_back(p.get());
        ar.WriteObjectList(aLines);
    }
    else
    {
        m_PendingLines.clear();
        std::vector<CMessage*> aLines;
        try
        {
            ar.ReadOwnedObjectList(aLines);
        }
        catch (...)
        {
            for (CMessage* p : aLines) // claimed, so nobody else frees them
                delete p;
            throw;
        }
        for (CMessage* p : aLines)
            if (p != nullptr)
                m_PendingLines.emplace_back(p);
        AfterRead(ar, v);
    }
    m_nFigureIndex = IndexOfForm(m_nForm);
}

void CGLInstructionListMan::AfterRead(CArchive& ar, int v)
{
    CheckFinite({m_fSpeed, m_fTurnTime, m_fPickTime, m_fDeliverTime, m_fXScale, m_fYScale,
                 m_fZScale, m_fForkHeight, m_fForkSpeed, m_fForkPalletTransferSpeed});
    for (const float f : m_aFloatSettings)
        CheckFinite({f});
    // The engine's kinds and arrival handler of the command read back, as when its line
    // started.
    m_nLineKind = static_cast<unsigned>(LineKindsOf(m_aStatusTexts[TEXT_KEYWORD]));
    m_nWalkStartKind = m_nLineKind;
    m_pfnArrival = FindArrivalHandler(m_aStatusTexts[TEXT_KEYWORD]);
    // The previous line points into the lines the worker keeps; any other is not kept.
    if (m_pPostponedLine != nullptr)
    {
        const bool bKept =
            m_pPostponedLine == m_pCurrentLine || m_pPostponedLine == m_pResearch->m_pLine ||
            std::any_of(m_PendingLines.begin(), m_PendingLines.end(),
                        [this](const auto& p) { return p.get() == m_pPostponedLine; });
        if (!bKept)
        {
            auto* pStray = const_cast<CMessage*>(m_pPostponedLine);
            if (!ar.IsClaimed(pStray))
            {
                ar.ForgetLoadedObject(pStray);
                delete pStray;
            }
            m_pPostponedLine = nullptr;
        }
    }
    std::erase(m_Areas, nullptr);
    if (v < 9)
        m_nForm = m_nLegacyForm;
    if (v < 39)
        m_nPathPlanning = m_nPathPlanning == 0 ? 1 : 0;
    const bool bModelInUse = m_nUseModel != 0 && m_pModel != nullptr;
    if (v < 48 && !bModelInUse)
        std::swap(m_afFigureOffset[1], m_afFigureOffset[2]);
    if (v < 49 && !bModelInUse)
    {
        m_afFigureOffset[0] *= m_fXScale; // ScaleZ
        m_afFigureOffset[1] *= m_fZScale; // ScaleY
        m_afFigureOffset[2] *= m_fYScale; // ScaleX
    }
    if (v < 50)
        m_nHomeFloor = m_nFloor;
    m_nPalletEndFlag = 0;
    LoadFigureMeshes();
    m_pGoto->SetMover(this);
    m_Variables.SetDocument(dynamic_cast<CQoremuDoc*>(m_pDocument));
    RebuildNameIndex();
    RebuildBlockMap();
    // The textured forms were drawn 1.25 times smaller before their meshes were rescaled.
    if (v <= 64 && m_nForm >= 100 && m_nForm <= 104)
    {
        m_fXScale *= 1.25f;
        m_fYScale *= 1.25f;
        m_fZScale *= 1.25f;
    }
    m_nRecordVersion = RECORD_VERSION;
}

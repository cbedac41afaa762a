#include "workers/GLInstructionListMan.h"

#include "control/DepalRule.h"
#include "data/LabelRecords.h"
#include "data/PickingRecords.h"
#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "kernel/VarnameToTypeAndValue.h"
#include "platform/ObList.h"

#include <algorithm>
#include <memory>

#include "platform/Safeguards.h"

namespace
{
bool NamesVariable(std::string_view strText)
{
    return !strText.empty() && (strText.front() == '@' || strText.front() == '%');
}

// A new object list that owns copies of the records of type T in the given list.
template <class T> CObList* CopyRecords(const CObList& records)
{
    auto* pCopy = new CObList;
    for (std::size_t i = 0; i < records.GetCount(); ++i)
        if (const auto* pRecord = dynamic_cast<const T*>(records.GetAt(i)))
            pCopy->AddTail(new T(*pRecord));
    return pCopy;
}
} // namespace

CGLInstructionListMan::CGLInstructionListMan() = default;
CGLInstructionListMan::~CGLInstructionListMan() = default;

// The worker's states and step come with its instruction lists; until then there is nothing
// to end or wake.
int CGLInstructionListMan::ReturnToIdle()
{
    return 1;
}

int CGLInstructionListMan::ResumeFromReport(const std::string& /*strReport*/)
{
    return 1;
}

CGLElement* CGLInstructionListMan::GetCurrentWork()
{
    if (!GetWorkList().empty())
        return GetWorkList().front();
    return GetWorkList2().empty() ? nullptr : GetWorkList2().front();
}

CParametersOfILM& CGLInstructionListMan::GetVariables()
{
    m_Variables.SetDocument(dynamic_cast<CQoremuDoc*>(m_pDocument));
    return m_Variables;
}

std::string CGLInstructionListMan::GetDottedPart(std::string_view strText, int nPart)
{
    for (int i = 0; i < nPart; ++i)
    {
        const std::size_t nDot = strText.find('.');
        if (nDot == std::string_view::npos)
            return std::string();
        strText.remove_prefix(nDot + 1);
    }
    return std::string(strText.substr(0, strText.find('.')));
}

std::string CGLInstructionListMan::GetArgString(const CMessage& line, std::string_view strName,
                                                int nPart)
{
    std::string strText = line.GetStringParam(strName);
    const std::string strPart = nPart >= 0 ? GetDottedPart(strText, nPart) : strText;
    if (strPart.empty())
        return std::string();
    return NamesVariable(strPart) ? GetVariables().GetString(strPart) : strText;
}

int CGLInstructionListMan::GetArgInt(const CMessage& line, std::string_view strName, int nPart)
{
    const std::string strPart = GetDottedPart(line.GetStringParam(strName), std::max(nPart, 0));
    if (strPart.empty())
        return 0;
    return NamesVariable(strPart) ? GetVariables().GetInt(strPart) : line.GetIntParam(strName);
}

bool CGLInstructionListMan::GetArgBool(const CMessage& line, std::string_view strName, int nPart)
{
    const std::string strPart = GetDottedPart(line.GetStringParam(strName), std::max(nPart, 0));
    if (strPart.empty())
        return false;
    return NamesVariable(strPart) ? GetVariables().GetBool(strPart)
                                  : line.GetBoolParam(strName) != 0;
}

float CGLInstructionListMan::GetArgFloat(const CMessage& line, std::string_view strName, int nPart)
{
    const std::string strPart = GetDottedPart(line.GetStringParam(strName), std::max(nPart, 0));
    if (strPart.empty())
        return 0.0f;
    return NamesVariable(strPart) ? GetVariables().GetFloat(strPart)
                                  : static_cast<float>(line.GetFloatParam(strName));
}

bool CGLInstructionListMan::GetVariableArgName(const CMessage& line, std::string_view strName,
                                               std::string& strOut, int nPart)
{
    std::string strPart = line.GetStringParam(strName);
    if (nPart >= 0)
        strPart = GetDottedPart(strPart, nPart);
    if (!NamesVariable(strPart))
        return false;
    strOut = std::move(strPart);
    return true;
}

void CGLInstructionListMan::ResolveValueText(std::string_view strText, std::string& strOut)
{
    strOut = NamesVariable(strText) ? GetVariables().GetString(strText) : std::string(strText);
}

void CGLInstructionListMan::SetStringVariable(const CMessage& line, std::string_view strName,
                                              std::string_view strValue)
{
    std::string strVariable;
    if (GetVariableArgName(line, strName, strVariable))
        GetVariables().SetValue(strVariable, strValue, CVarnameToTypeAndValue::TYPE_STRING);
}

void CGLInstructionListMan::SetIntVariable(const CMessage& line, std::string_view strName,
                                           int nValue)
{
    std::string strVariable;
    if (GetVariableArgName(line, strName, strVariable))
        GetVariables().SetInt(strVariable, nValue);
}

void CGLInstructionListMan::SetFloatVariable(const CMessage& line, std::string_view strName,
                                             float fValue)
{
    std::string strVariable;
    if (GetVariableArgName(line, strName, strVariable))
        GetVariables().SetFloat(strVariable, fValue);
}

void CGLInstructionListMan::SetBoolVariable(const CMessage& line, std::string_view strName,
                                            bool bValue)
{
    std::string strVariable;
    if (GetVariableArgName(line, strName, strVariable))
        GetVariables().SetBool(strVariable, bValue);
}

int CGLInstructionListMan::SetListVariable(std::string_view strVarName, CObject* pObject)
{
    GetVariables().SetList(strVarName, pObject);
    return 1;
}

void CGLInstructionListMan::SetConditionResult(bool bResult)
{
    if (m_nConditionFlags & CONDITION_NOT)
        bResult = !bResult;
    m_nConditionFlags = bResult ? CONDITION_RESULT : 0;
}

// ---- Answers ----

void CGLInstructionListMan::QueueAnswerNames(const std::string& strQueried,
                                             const std::vector<std::string>& names)
{
    m_strAnswerSource = strQueried;
    m_AnswerNames.insert(m_AnswerNames.end(), names.begin(), names.end());
}

bool CGLInstructionListMan::AcceptsAnswerFrom(CGLElement* pFrom)
{
    return pFrom && !m_strAnswerSource.empty() && pFrom->GetName() == m_strAnswerSource;
}

bool CGLInstructionListMan::TakeAnswerName(std::string& strName)
{
    if (m_AnswerNames.empty())
        return false;
    strName = std::move(m_AnswerNames.front());
    m_AnswerNames.pop_front();
    return true;
}

void CGLInstructionListMan::AnswerText(const std::string& strText)
{
    std::string strName;
    if (TakeAnswerName(strName))
        GetVariables().SetString(strName, strText);
}

void CGLInstructionListMan::AnswerBool(bool b)
{
    std::string strName;
    if (TakeAnswerName(strName))
        GetVariables().SetBool(strName, b);
}

void CGLInstructionListMan::AnswerObject(CObject* pObject)
{
    std::string strName;
    if (TakeAnswerName(strName))
        GetVariables().SetList(strName, pObject);
    else
        CParametersOfILM::DeleteListObject(pObject);
}

bool CGLInstructionListMan::AnswerLocation(const std::string& strCode, const char* pszKind)
{
    AnswerText(strCode);
    std::string strDevice;
    std::string strLocation;
    const auto* pDocument = dynamic_cast<const CQoremuDoc*>(m_pDocument);
    if (pDocument && pDocument->ConvertLocationCode(strCode, pszKind, strDevice, strLocation))
    {
        AnswerText(strDevice);
        AnswerText(strLocation);
        return true;
    }
    std::string strDropped;
    TakeAnswerName(strDropped);
    TakeAnswerName(strDropped);
    return false;
}

bool CGLInstructionListMan::FinishAnswer(bool bResult)
{
    ReturnToIdle();
    return bResult;
}

bool CGLInstructionListMan::ReceiveEntryLocation(CGLElement* pFrom, const std::string& strCode)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    return FinishAnswer(AnswerLocation(strCode, "ENTRY"));
}

bool CGLInstructionListMan::ReceiveEntryLocation2(CGLElement* pFrom, const std::string& strCode)
{
    return ReceiveEntryLocation(pFrom, strCode);
}

bool CGLInstructionListMan::ReceivePickingLocation(CGLElement* pFrom, const std::string& strCode,
                                                   const CObject& pickingInfo, bool bFlag)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    const bool bConverted = AnswerLocation(strCode, "PICKING");
    if (const auto* pInfo = dynamic_cast<const CPickingInfo*>(&pickingInfo))
        AnswerObject(new CPickingInfo(*pInfo));
    AnswerBool(bFlag);
    return FinishAnswer(bConverted);
}

bool CGLInstructionListMan::ReceiveShippingLocation(CGLElement* pFrom, const std::string& strCode,
                                                    bool bFlag)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    const bool bConverted = AnswerLocation(strCode, "SHIPPING");
    AnswerBool(bFlag);
    return FinishAnswer(bConverted);
}

bool CGLInstructionListMan::ReceivePickingLocationList(CGLElement* pFrom,
                                                       const std::string& strCode,
                                                       const CObList& pickingInfos, bool bFlag)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    const bool bConverted = AnswerLocation(strCode, "PICKING");
    AnswerObject(CopyRecords<CPickingInfo>(pickingInfos));
    AnswerBool(bFlag);
    return FinishAnswer(bConverted);
}

bool CGLInstructionListMan::ReceivePickingList(CGLElement* pFrom, const CObList& pickingInfos,
                                               int nCount)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    AnswerObject(CopyRecords<CPickingInfo>(pickingInfos));
    std::string strName;
    if (TakeAnswerName(strName))
        GetVariables().SetInt(strName, nCount);
    return FinishAnswer(true);
}

bool CGLInstructionListMan::ReceivePickingList2(CGLElement* pFrom, const CObList& pickingInfos)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    AnswerObject(CopyRecords<CPickingInfo>(pickingInfos));
    return FinishAnswer(true);
}

bool CGLInstructionListMan::ReceiveDeliveryList(CGLElement* pFrom, const CObList& deliveryInfos,
                                                bool bFlag)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    AnswerObject(CopyRecords<CDeliveryInfo>(deliveryInfos));
    AnswerBool(bFlag);
    return FinishAnswer(true);
}

bool CGLInstructionListMan::ReceiveLabelList(CGLElement* pFrom, const CObList& labels)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    std::string strName;
    if (TakeAnswerName(strName))
        if (auto* pProduct = dynamic_cast<CLabelInfoOfOneProduct*>(GetVariables().GetList(strName)))
            for (std::size_t i = 0; i < labels.GetCount(); ++i)
                if (const auto* pLabel = dynamic_cast<const CLabelInfoOfOneLabel*>(labels.GetAt(i)))
                    pProduct->m_Labels.AddTail(new CLabelInfoOfOneLabel(*pLabel));
    return FinishAnswer(true);
}

bool CGLInstructionListMan::ReceiveTextAndPickingList(CGLElement* pFrom, const std::string& strText,
                                                      const CObList& pickingInfos)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    AnswerText(strText);
    AnswerObject(CopyRecords<CPickingInfo>(pickingInfos));
    AnswerBool(true);
    return FinishAnswer(true);
}

bool CGLInstructionListMan::ReceiveText(CGLElement* pFrom, const std::string& strText)
{
    if (!AcceptsAnswerFrom(pFrom))
        return false;
    AnswerText(strText);
    return FinishAnswer(true);
}

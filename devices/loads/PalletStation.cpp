#include "devices/loads/PalletStation.h"

#include "elements/ElementDocServices.h"
#include "kernel/MessageParam.h"

#include <cmath>
#include <numbers>

#include "platform/Safeguards.h"

IMPLEMENT_DYNAMIC(CGLPalletStation, CGLElement)

void CGLPalletStation::RemoveDeckAndSections()
{
    while (!m_WorkList.empty())
    {
        CGLElement* p = m_WorkList.back();
        m_WorkList.pop_back();
        if (p == nullptr)
            continue;
        p->SetLock(0);
        if (p->GetParentDevice() == this)
            p->SetParentLink(nullptr);
        m_pDocument->RemoveElement(p, 0);
    }
    for (CGLElement** pp : {&m_pInputSection, &m_pOutputSection})
        if (CGLElement* p = *pp)
        {
            *pp = nullptr;
            p->SetLock(0);
            if (p->GetParentDevice() == this)
                p->SetParentLink(nullptr);
            m_pDocument->RemoveElement(p, 0);
        }
}

double CGLPalletStation::ArrowHeadingToDeck(double x, double y)
{
    constexpr double kPi = std::numbers::pi;
    double a = x == 0.0 ? -kPi / 2.0 : std::atan(y > 0.0 ? -y / x : y / -x);
    if (a <= 0.0)
        a += kPi;
    if (y > 0.0)
        a += kPi;
    return a * 180.0 / kPi;
}

void CGLPalletStation::OnElementDeleted(CGLElement* pGone)
{
    std::erase(m_WorkList, pGone);
    if (pGone == m_pInputSection)
        m_pInputSection = nullptr;
    if (pGone == m_pOutputSection)
        m_pOutputSection = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

// ---- Sections ----

int CGLPalletStation::AttachInputSection(CGLElement* pSection)
{
    if (pSection == nullptr || m_pInputSection != nullptr)
        return 0;
    m_pInputSection = pSection;
    return 1;
}

int CGLPalletStation::AttachOutputSection(CGLElement* pSection)
{
    if (pSection == nullptr || m_pOutputSection != nullptr)
        return 0;
    m_pOutputSection = pSection;
    return 1;
}

CGLElement* CGLPalletStation::GetControlConnectText(const std::string& strName)
{
    if (m_pInputSection != nullptr)
        return m_pInputSection->GetName() == strName ? m_pInputSection : nullptr;
    if (m_pOutputSection != nullptr && m_pOutputSection->GetName() == strName)
        return m_pOutputSection;
    return nullptr;
}

int CGLPalletStation::GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    if (pX)
        *pX = 0.0f;
    if (pZ)
        *pZ = m_fHeight;
    if (pY)
        *pY = 0.0f;
    if (pTurn)
    {
        pTurn[0] = pTurn[1] = pTurn[3] = 0.0f;
        pTurn[2] = 180.0f;
    }
    return 1;
}

int CGLPalletStation::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    if (pX)
        *pX = m_fLength;
    if (pZ)
        *pZ = m_fHeight;
    if (pY)
        *pY = 0.0f;
    if (pTurn)
        pTurn[0] = pTurn[1] = pTurn[2] = pTurn[3] = 0.0f;
    return 1;
}

// ---- Values ----

int CGLPalletStation::GetValue(const std::string& strName, CMessageParam& param)
{
    if (CGLElement::GetValue(strName, param))
        return 1;
    if (strName == "EntrySpace")
        param.SetFloat(GetFreeRoom(nullptr, nullptr));
    else if (strName == "ChildCount")
        param.SetInt(static_cast<int>(m_WorkList.size()));
    else if (strName == "Power")
        param.SetBool(m_bPower != 0);
    else if (strName == "Speed")
        param.SetFloat(m_fSpeed);
    else
        return 0;
    return 1;
}

int CGLPalletStation::SetValue(const std::string& strName, CMessageParam& param)
{
    if (strName == "Speed")
        SetConveyerSpeed(static_cast<float>(param.GetDouble()));
    else if (strName == "Power")
        m_bPower = param.GetBool() ? 1 : 0;
    else
        return 0;
    return 1;
}

void CGLPalletStation::GetValueList(std::vector<std::string>& list)
{
    list = {"Speed", "FLOAT", "EntrySpace", "FLOAT", "Power", "BOOL", "ChildCount", "INTEGER"};
}

void CGLPalletStation::GetSetValueList(std::vector<std::string>& list)
{
    list = {"Speed", "FLOAT", "Power", "BOOL"};
}

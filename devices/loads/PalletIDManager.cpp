#include "devices/loads/PalletIDManager.h"

#include "devices/loads/LoadShapes.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <algorithm>
#include <climits>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLPalletIDManager, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    IDMGR_V1 = 1,        // size and colour, last ID
    IDMGR_V2_PREFIX = 2, // + prefix and its switch
    IDMGR_V3 = 3,        // size and colour left to the element record
    IDMGR_VERSION = IDMGR_V3,
};
const char* const PALLET_ID_MANAGER_SECTION = "PalletIDManager";
} // namespace

CGLPalletIDManager::CGLPalletIDManager()
{
    CGLPalletIDManager::InitializeElement();
}

CGLPalletIDManager::~CGLPalletIDManager()
{
    if (m_pDocument != nullptr && !m_pDocument->IsClosing() && m_pParentDevice != nullptr)
    {
        CGLElement* pParent = m_pParentDevice;
        m_pParentDevice = nullptr;
        pParent->OnElementDeleted(this);
    }
}

void CGLPalletIDManager::InitializeElement()
{
    m_bUsePrefix = 0;
    m_strPrefix = "ID";
    m_nVersion = IDMGR_VERSION;
    m_strLastID = "0";
    m_strBarCode = "barcode001";
    m_fLength = m_fWidth = m_fHeight = 1.0f;
    SetColor1(0.2f, 0.6f, 0.2f);
    LoadTypeDefaults(this);
}

int CGLPalletIDManager::ResetForRun()
{
    m_strLastID = "0"; // every run numbers from 000001 again
    return 1;
}

CGLElement* CGLPalletIDManager::Create()
{
    ShowMessageBox("CGLPalletIDManager::Create() not implemented!", MB_OK);
    return nullptr;
}

void CGLPalletIDManager::NextPalletID(std::string& strOut)
{
    // A counter text past the long range reads as the largest long: counting on from it stays
    // in range.
    long long n = std::min(qtext::Atoll(m_strLastID), LLONG_MAX - 2) + 1;
    if (n >= 1000000)
    {
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent("PalletID is over 1000000", 1, 12, this);
        n -= 999999;
    }
    // A counter raised far beyond the six digits still gives six: the last six digits stand. One
    // set below zero gives six digits too, not a shorter text.
    std::string strDigits = std::to_string(n + 1000000);
    if (strDigits.size() < 6)
        strDigits.insert(0, 6 - strDigits.size(), '0');
    m_strLastID = strDigits.substr(strDigits.size() - 6);
    strOut = m_bUsePrefix == 1 ? m_strPrefix + m_strLastID : m_strLastID;
}

void CGLPalletIDManager::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(IDMGR_VERSION, "CGLPalletIDManager");
    // Records before version 3 repeat the size and first colour here; this later copy stands.
    if (nVer < IDMGR_V3)
        for (float* pf : {&m_fHeight, &m_fLength, &m_fWidth, &m_fColor1B, &m_fColor1G, &m_fColor1R})
            ar.Field(*pf);
    ar.Field(m_strLastID);
    ar.Field(nVer, IDMGR_V2_PREFIX, m_strPrefix);
    ar.Field(nVer, IDMGR_V2_PREFIX, m_bUsePrefix);
}

void CGLPalletIDManager::AddClassProperties(CPropertyList& list)
{
    BuildCommonProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    using M = CGLPalletIDManager;
    AddStringProperty(list, "BarCode", &M::GetBarCode, &M::SetBarCode);
    AddStringProperty(list, "MaxPalletIDNumber", &M::GetLastPalletID, &M::SetLastPalletID);
}

void CGLPalletIDManager::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Speed", "BarCode", "Form", "Color2", "Color3"})
        RemovePropertyByName(list, psz);
}

void CGLPalletIDManager::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileFloat(strSection, strFile, "Length", m_fLength);
    WriteProfileFloat(strSection, strFile, "Height", m_fHeight);
    WriteProfileFloat(strSection, strFile, "Width", m_fWidth);
    WriteProfileColor1(strSection, strFile, this);
}

void CGLPalletIDManager::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using E = CGLElement;
    SyncProfileFloat(strSection, strFile, "Length", this, &E::GetLength, &E::SetLength);
    SyncProfileFloat(strSection, strFile, "Height", this, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(strSection, strFile, "Width", this, &E::GetWidth, &E::SetWidth);
    SyncProfileColor1(strSection, strFile, this);
}

void CGLPalletIDManager::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, PALLET_ID_MANAGER_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}

void CGLPalletIDManager::Draw(CQoremuView* pView) const
{
    // A hidden manager draws nothing at all, not even its highlight, unless the view shows the
    // hidden elements.
    if (!IsVisible() && !IsShowingHiddenElements(pView))
        return;
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // Its world position is not captured here: drawing only reads the model.
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        ApplyElementColor(this, m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
    }
    glPopMatrix();
}

// ---- Shared functions of the sources ----

CGLPalletIDManager* FindPalletIDManager(const CGLElement* pElement)
{
    // Asked for every load a source makes: most sources have no connection at all, and the
    // name is made once, not for each question.
    if (pElement == nullptr || pElement->m_ConnectionList.empty())
        return nullptr;
    static const std::string kConnection = "IDManagerConnect";
    for (CConnectionPos pos = FindConnection(pElement, kConnection); pos;)
    {
        CGLElement* p = GetNextConnection(kConnection, pos);
        if (p != nullptr && p->IsKindOf(RUNTIME_CLASS(CGLPalletIDManager)))
            return static_cast<CGLPalletIDManager*>(p);
    }
    return nullptr;
}

bool GetNextPalletID(const CGLElement* pElement, std::string& strOut)
{
    CGLPalletIDManager* pManager = FindPalletIDManager(pElement);
    if (pManager == nullptr)
        return false;
    pManager->NextPalletID(strOut);
    return true;
}

bool AssignPalletID(const CGLElement* pElement, CGLElement* pLoad)
{
    // Asked for every load a source makes: most sources have no connection, so no manager.
    if (pLoad == nullptr || pElement == nullptr || pElement->m_ConnectionList.empty())
        return false;
    std::string strID;
    if (!GetNextPalletID(pElement, strID))
        return false;
    pLoad->SetBarCode(strID);
    return true;
}

bool RaisePalletID(const CGLElement* pElement, const std::string& strText)
{
    CGLPalletIDManager* pManager = FindPalletIDManager(pElement);
    if (pManager == nullptr)
        return false;
    if (qtext::Atoll(strText) > qtext::Atoll(pManager->GetLastPalletID()))
        pManager->SetLastPalletID(strText);
    return true;
}

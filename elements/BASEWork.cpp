#include "elements/BASEWork.h"

#include "elements/ArchiveFunctions.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRecord.h"
#include "elements/GL3DSGraphic.h"
#include "elements/MemoMap.h"
#include "geometry/MatrixStack.h"
#include "geometry/Vect3f.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <iterator>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CBASEWork, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    LOAD_V1 = 1,              // texts, memo, flags, saved drawing, group, trace codes
    LOAD_V2_DEPALLETIZE = 2,  // + depalletize count
    LOAD_V3_SHAPE = 3,        // + shape
    LOAD_V4_ONE_LOCATION = 4, // + the current location alone (this version only)
    LOAD_V5_LOCATIONS = 5,    // + both locations as a text array
    LOAD_V6_PARAMS = 6,       // + typed named parameters
    LOAD_VERSION = LOAD_V6_PARAMS,
};

// Last names of deleted elements that loads may still name as their location, by address; kept
// while any load lives. Never destroyed: elements may outlive static destruction.
std::unordered_map<const CGLElement*, std::string>& GoneHolderNames()
{
    static auto* const s_pNames = new std::unordered_map<const CGLElement*, std::string>;
    return *s_pNames;
}
std::size_t g_nLiveLoads = 0;
CBASEWork* g_pFirstLiveLoad = nullptr;
const CGLElement* g_pLoadGoing = nullptr; // a load whose element part is being destroyed
} // namespace

// Flattened, as the element base's: every load made runs it.
[[gnu::flatten]] CBASEWork::CBASEWork()
{
    // The fields' initialisers are the values InitializeElement sets: a new load is not set up
    // twice.
    ++g_nLiveLoads;
    m_pNextLive = g_pFirstLiveLoad;
    if (g_pFirstLiveLoad != nullptr)
        g_pFirstLiveLoad->m_pPrevLive = this;
    g_pFirstLiveLoad = this;
}

// Flattened, as the constructor: every load absorbed runs it, and its few tests of what a load
// mostly never had cost less than the calls that made them.
[[gnu::flatten]] CBASEWork::~CBASEWork()
{
    // A borrowed drawing belongs to another element: the load's own pair is put back before the
    // element part deletes what it holds. With nothing borrowed there is nothing to put back.
    RestoreDrawingData();
    // A pair read as another element's (a record that stored none of its own) stays with it.
    if (IsLentDrawing(AsObject(m_pDXFData)))
        m_pDXFData = nullptr;
    if (IsLentDrawing(AsObject(m_pDXFFile)))
        m_pDXFFile = nullptr;
    delete AsObject(m_pSavedDXFFile); // a saved file without its data is not put back
    delete m_pShape;
    m_pShape = nullptr;
    for (const auto& [strName, pParam] : m_NamedParams)
        delete pParam;
    m_NamedParams.RemoveAll();
    if (m_pPrevLive != nullptr)
        m_pPrevLive->m_pNextLive = m_pNextLive;
    else
        g_pFirstLiveLoad = m_pNextLive;
    if (m_pNextLive != nullptr)
        m_pNextLive->m_pPrevLive = m_pPrevLive;
    // Cleared only where it names any: clearing an empty table still wipes all its buckets, and a
    // model whose one load comes and goes would wipe them for every load.
    if (--g_nLiveLoads == 0)
        if (auto& gone = GoneHolderNames(); !gone.empty())
            gone.clear();
    g_pLoadGoing = this; // a load is never a holder: its element part keeps no name
}

int CBASEWork::ReadDataFile(int nCount, const std::vector<std::string>& names)
{
    if (nCount != 1 || names.empty())
        return nCount - 1;
    delete m_pShape;
    m_pShape = new CGL3DSGraphic(m_fShapeX, m_fShapeZ, m_fShapeY, m_strName, m_nId, m_pDocument);
    m_pShape->m_pParentDevice = this;
    // The shape element tells the user about a file it cannot read.
    if (m_pShape->LoadFromFile(names.front()) != 0)
        m_bShapeLoadFailed = 1;
    m_pShape->SetMeshScale(m_fShapeScaleX * 0.001f, m_fShapeScaleZ * 0.001f,
                           m_fShapeScaleY * 0.001f);
    m_pShape->SetRotation(m_fShapeRotX, m_fShapeRotZ, m_fShapeRotY);
    return 0;
}

void CBASEWork::InitializeElement()
{
    m_dVolume = 0.0;
    m_nRecordVersion = LOAD_VERSION;
    m_strBatchID.clear();
    m_strSeqID.clear();
    m_strDestBarCode.clear();
    m_strRoute.clear();
    m_strBranchCode.clear();
    m_strAssortCode.clear();
    m_Memo.RemoveAll();
    m_nRunFlags = m_nPurpose = m_nMaxCount = m_nAuxNumber = m_nDepalletizeCount = 0;
    m_pSavedDXFData = nullptr;
    m_pSavedDXFFile = nullptr;
    m_nBank = m_nBay = m_nLevel = 0;
    m_strShapeFile = "object.3ds";
    m_pShape = nullptr;
    m_fShapeX = m_fShapeZ = m_fShapeY = 0.0f;
    m_fShapeRotX = m_fShapeRotZ = m_fShapeRotY = 0.0f;
    m_fShapeScaleX = m_fShapeScaleZ = m_fShapeScaleY = 1.0f;
    m_bShapeLoadFailed = 0;
    m_dBaseHeight = 0.0;
    m_LaterLocations.clear();
}

void CBASEWork::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    SerializeLoadRecord(ar);
}

void CBASEWork::WriteLoadRecord(CArchive& ar)
{
    // Reading the element record alone would leave the load record in the stream.
    assert(ar.IsStoring());
    if (!ar.IsStoring())
        throw CArchiveException(CArchiveException::readOnly,
                                "A load record is read through the load's own reader.");
    CGLElement::Serialize(ar);
    SerializeLoadRecord(ar);
}

void CBASEWork::SerializeLoadRecord(CArchive& ar)
{
    const bool bStoring = ar.IsStoring();
    // A newer record is refused with a message rather than read as this one: its added fields
    // would be taken for the ones that follow and misread the rest of the model.
    const int nVer = ar.SerializeVersion(LOAD_VERSION, "CBASEWork");
    ar.Field(m_dVolume);
    for (std::string* pText : {&m_strBatchID, &m_strSeqID, &m_strDestBarCode, &m_strRoute,
                               &m_strBranchCode, &m_strAssortCode})
        ar.Field(*pText);
    SerializeTextMap(ar, m_Memo);
    ar.Field<std::int32_t>(m_nRunFlags);
    ar.Field<std::int32_t>(m_nPurpose);
    ar.Field<std::int32_t>(m_nMaxCount);
    if (bStoring)
    {
        ar.WriteObject(AsObject(m_pSavedDXFFile));
        ar.WriteObject(AsObject(m_pSavedDXFData));
    }
    else
    {
        m_pSavedDXFFile = reinterpret_cast<CDXFFileEntry*>(ReadOwnedObject(ar, "CDXFFileEntry"));
        m_pSavedDXFData = reinterpret_cast<CDXFDataEntry*>(ReadOwnedObject(ar, "CDXFDataEntry"));
        if (m_pSavedDXFData != nullptr)
        {
            // The pair in use is borrowed from the element that lent it, which owns it (it claims
            // it when its record comes later); the load keeps showing it.
            for (CObject* p : {AsObject(m_pDXFData), AsObject(m_pDXFFile)})
                if (!IsLentDrawing(p))
                    ar.ReleaseOwnership(p);
            m_apLentDrawing[0] = m_apLentDrawing[1] = nullptr;
        }
        else
        {
            if (m_pSavedDXFFile != nullptr)
            {
                delete AsObject(m_pSavedDXFFile);
                m_pSavedDXFFile = nullptr;
            }
            // Nothing borrowed, yet the pair in use is another element's: two records own it.
            const bool bDataLent = IsLentDrawing(AsObject(m_pDXFData));
            const bool bFileLent = IsLentDrawing(AsObject(m_pDXFFile));
            if (bDataLent || bFileLent)
            {
                CObject* pShared = bDataLent ? AsObject(m_pDXFData) : AsObject(m_pDXFFile);
                if (bDataLent)
                    m_pDXFData = nullptr;
                if (bFileLent)
                    m_pDXFFile = nullptr;
                m_apLentDrawing[0] = m_apLentDrawing[1] = nullptr;
                ar.ClaimOwnership(pShared); // refused: the model file is damaged
            }
        }
    }
    ar.Field<std::int32_t>(m_nAuxNumber);
    ar.Field(m_strGroup);
    SerializeTextMap(ar, m_TraceCodes);
    ar.Field<std::int32_t>(nVer, LOAD_V2_DEPALLETIZE, m_nDepalletizeCount);
    if (nVer >= LOAD_V3_SHAPE)
    {
        ar.Field<std::int32_t>(m_bShapeLoadFailed);
        if (bStoring)
            ar.WriteObject(m_pShape);
        else
        {
            delete m_pShape;
            m_pShape = nullptr;
            m_pShape = static_cast<CGL3DSGraphic*>(ReadOwnedObject(ar, "CGL3DSGraphic"));
        }
        for (float* pf : {&m_fShapeX, &m_fShapeZ, &m_fShapeY, &m_fShapeRotX, &m_fShapeRotZ,
                          &m_fShapeRotY, &m_fShapeScaleX, &m_fShapeScaleZ, &m_fShapeScaleY})
            ar.Field(*pf);
    }
    if (!bStoring)
        m_apLocationHolder[0] = m_apLocationHolder[1] = nullptr;
    ar.FieldIn(nVer, LOAD_V4_ONE_LOCATION, LOAD_V5_LOCATIONS, m_Locations[0]);
    if (nVer >= LOAD_V5_LOCATIONS)
    {
        if (bStoring)
        {
            std::vector<std::string> texts{LocationText(0), LocationText(1)};
            texts.insert(texts.end(), m_LaterLocations.begin(), m_LaterLocations.end());
            ar.WriteStringList(texts);
        }
        else
        {
            std::vector<std::string> texts;
            ar.ReadStringList(texts);
            // Entries 0 and 1 are always there (current and previous location).
            if (texts.size() < 2)
                texts.resize(2);
            m_Locations[0] = std::move(texts[0]);
            m_Locations[1] = std::move(texts[1]);
            m_LaterLocations.assign(std::make_move_iterator(texts.begin() + 2),
                                    std::make_move_iterator(texts.end()));
        }
    }
    if (bStoring)
    {
        ar << static_cast<std::int32_t>(m_NamedParams.GetCount());
        for (const auto& [strName, pParam] : m_NamedParams)
        {
            ar << strName;
            pParam->Serialize(ar);
        }
    }
    else if (nVer >= LOAD_V6_PARAMS)
    {
        std::int32_t nCount;
        ar >> nCount;
        if (nCount < 0)
            throw CArchiveException(
                CArchiveException::endOfFile,
                "The model file is damaged: a load holds a negative parameter count.");
        ar.CheckCount(static_cast<std::uint32_t>(nCount), 2);
        for (std::int32_t i = 0; i < nCount; ++i)
        {
            std::string strName;
            ar >> strName;
            auto* pParam = new CMessageParam;
            CMessageParam** ppOld = const_cast<CMessageParam**>(m_NamedParams.Find(strName));
            if (ppOld != nullptr)
                delete *ppOld;
            m_NamedParams.SetAt(strName, pParam); // owned from here, also if its record fails
            pParam->Serialize(ar);
        }
    }
}

void CBASEWork::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    using W = CBASEWork;
    AddStringProperty2(list, "BatchID", &W::GetBatchID, &W::SetBatchID);
    AddStringProperty2(list, "Route", &W::GetRoute, &W::SetRoute);
    AddStringProperty2(list, "BranchCode", &W::GetBranchCode, &W::SetBranchCode);
    AddStringProperty2(list, "AssortCode", &W::GetAssortCode, &W::SetAssortCode);
}

void CBASEWork::ShowContextMenu()
{
    if (m_pParentDevice != nullptr && m_pParentDevice->ContainsLoad(this) == 1)
        return;
    TrackElementMenu(0, 462, nullptr);
}

CGLElement* CBASEWork::GetWorkObject()
{
    return m_pParentDevice != nullptr ? m_pParentDevice->GetWorkObject() : nullptr;
}

void CBASEWork::CollectTexts(std::vector<std::string>& texts)
{
    if (m_strRoute.empty())
        return;
    for (const std::string& str : texts)
    {
        if (str == m_strRoute)
            return;
    }
    texts.push_back(m_strRoute);
}

std::string CBASEWork::GetAttributesText()
{
    std::string str;
    for (const auto& [strKey, strValue] : m_TraceCodes)
        str += strKey + ";";
    return str;
}

void CBASEWork::SetAttributeText(const std::string& strText)
{
    if (m_TraceCodes.Find(strText) == nullptr)
        m_TraceCodes.SetAt(strText, std::string());
}

int CBASEWork::ResetForRun()
{
    m_Memo.RemoveAll();
    for (std::string& str : m_Locations)
        str.clear();
    for (std::string& str : m_LaterLocations)
        str.clear();
    m_apLocationHolder[0] = m_apLocationHolder[1] = nullptr;
    return 1;
}

int CBASEWork::IsMarkSet(int nIndex)
{
    return nIndex >= 0 && nIndex < static_cast<int>(m_strBranchCode.size()) &&
           m_strBranchCode[static_cast<std::size_t>(nIndex)] == '1';
}

int CBASEWork::SetMark(int nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_strBranchCode.size()))
        return 0;
    m_strBranchCode[static_cast<std::size_t>(nIndex)] = '0';
    return 1;
}

bool CBASEWork::AreMarksComplete(int nFrom, int nTo)
{
    // Branch rules ask this in the step: the range is searched where it stands, not copied.
    const std::size_t nLength = m_strBranchCode.size();
    std::size_t nBegin = 0, nEnd = nLength;
    if (nFrom >= 1 && nTo >= 1 && nFrom <= nTo)
    {
        nBegin = std::min(static_cast<std::size_t>(nFrom - 1), nLength);
        nEnd = std::min(static_cast<std::size_t>(nTo), nLength);
    }
    return std::find(m_strBranchCode.begin() + static_cast<std::ptrdiff_t>(nBegin),
                     m_strBranchCode.begin() + static_cast<std::ptrdiff_t>(nEnd),
                     '1') == m_strBranchCode.begin() + static_cast<std::ptrdiff_t>(nEnd);
}

void CBASEWork::SetParentDevice(CGLElement* pParent)
{
    CGLElement* pWork = pParent != nullptr ? pParent->GetWorkObject() : nullptr;
    // A location written by a hand-over is its holder: a hand-over along a line compares no text.
    const CGLElement* pHolder = m_apLocationHolder[0];
    // Another element is another location unless it has the location's name (one made in the
    // place of a holder deleted or taken out of the model).
    const bool bMoved = pWork != nullptr && pWork != pHolder &&
                        (pHolder != nullptr ? !HolderIsNamed(pHolder, pWork->m_strName)
                                            : pWork->m_strName != m_Locations[0]);
    if (bMoved)
    {
        // The location left is normally the holder being left: a load handed over along a line
        // finds it without a look-up by name.
        CGLElement* pPrevious = nullptr;
        if (m_pDocument != nullptr)
        {
            CGLElement* pLeft = m_pParentDevice ? m_pParentDevice->GetWorkObject() : nullptr;
            const bool bLeftIsLocation =
                pLeft != nullptr &&
                (pLeft == pHolder || (pHolder == nullptr && pLeft->m_strName == m_Locations[0]));
            // A load made just now has no location yet: an empty name names no element.
            if (bLeftIsLocation)
                pPrevious = pLeft;
            else if (pHolder != nullptr || !m_Locations[0].empty())
                pPrevious = m_pDocument->FindElementByName(LocationText(0));
        }
        // Looked up once: a program without the stock pallet manager class must not look for it
        // by name on every hand-over; whether the holder left is one is kept for the last classes
        // asked (mostly a conveyor, handing over along a line).
        static const CRuntimeClass* const s_pManager =
            CRuntimeRegistry::Global().Find("CGLStockPalletManager");
        if (pPrevious != nullptr &&
            !(s_pManager != nullptr &&
              AnswerForClass(&typeid(*pPrevious),
                             [pPrevious] { return pPrevious->IsKindOf(s_pManager); })) &&
            pPrevious->AddControlConnection(1) != 0)
            SetLocationHolder(1, pPrevious);
        // SetLocationHolder, whose walk of what the load carries is out of line: mostly a load
        // that carries none.
        if (m_WorkList.empty() && m_WorkList2.empty())
            m_apLocationHolder[0] = pWork;
        else
            SetLocationHolder(0, pWork);
    }
    // The element base's, in line: the place comes back from a holder that keeps it, then the
    // link and the changed mark are written.
    SetParentLink(pParent);
    SetChanged(true);
}

void CBASEWork::SetLocationHolder(int n, const CGLElement* pHolder)
{
    m_apLocationHolder[n] = pHolder;
    if (m_WorkList.empty() && m_WorkList2.empty()) // mostly: a load that carries none
        return;
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
            if (p != nullptr && p != this && p->IsKindOf(RUNTIME_CLASS(CBASEWork)))
                static_cast<CBASEWork*>(p)->SetLocationHolder(n, pHolder);
}

std::string CBASEWork::HolderName(const CGLElement* pHolder)
{
    const auto& gone = GoneHolderNames();
    if (!gone.empty())
        if (auto it = gone.find(pHolder); it != gone.end())
            return it->second;
    return pHolder->m_strName;
}

bool CBASEWork::HolderIsNamed(const CGLElement* pHolder, const std::string& strName)
{
    const auto& gone = GoneHolderNames();
    if (!gone.empty())
        if (auto it = gone.find(pHolder); it != gone.end())
            return it->second == strName;
    return pHolder->m_strName == strName;
}

std::string CBASEWork::LocationText(int n) const
{
    const CGLElement* pHolder = m_apLocationHolder[n];
    return pHolder != nullptr ? HolderName(pHolder) : m_Locations[static_cast<std::size_t>(n)];
}

void CBASEWork::OnElementMade(const CGLElement* pElement)
{
    auto& gone = GoneHolderNames();
    if (gone.empty())
        return;
    auto it = gone.find(pElement);
    if (it == gone.end())
        return;
    // Made where a deleted holder stood: the loads located there take its last name as their
    // text before the address names the new element.
    LocateByName(pElement, it->second);
    gone.erase(it);
}

void CBASEWork::OnElementGone(const CGLElement* pElement)
{
    if (pElement != g_pLoadGoing && g_nLiveLoads > 0)
        GoneHolderNames()[pElement] = pElement->m_strName;
}

void CBASEWork::OnHolderRenamed(const CGLElement* pElement, const std::string& strOldName)
{
    // A load is never a holder (it answers its own holder's work object): renaming loads, as
    // a replay does for every load it takes in, walks nothing.
    if (g_pFirstLiveLoad == nullptr || pElement->IsKindOf(RUNTIME_CLASS(CBASEWork)))
        return;
    LocateByName(pElement, strOldName);
}

void CBASEWork::LocateByName(const CGLElement* pHolder, const std::string& strName)
{
    for (CBASEWork* p = g_pFirstLiveLoad; p != nullptr; p = p->m_pNextLive)
        for (std::size_t n = 0; n < 2; ++n)
            if (p->m_apLocationHolder[n] == pHolder)
            {
                p->m_Locations[n] = strName;
                p->m_apLocationHolder[n] = nullptr;
            }
}

void CBASEWork::SetCurrentLocation(const std::string& strName)
{
    m_Locations[0] = strName;
    m_apLocationHolder[0] = nullptr;
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
            if (p != nullptr && p != this && p->IsKindOf(RUNTIME_CLASS(CBASEWork)))
                static_cast<CBASEWork*>(p)->SetCurrentLocation(strName);
}

void CBASEWork::SetPreviousLocation(const std::string& strName)
{
    m_Locations[1] = strName;
    m_apLocationHolder[1] = nullptr;
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
            if (p != nullptr && p != this && p->IsKindOf(RUNTIME_CLASS(CBASEWork)))
                static_cast<CBASEWork*>(p)->SetPreviousLocation(strName);
}

void CBASEWork::CopyLocations(const std::vector<std::string>& locations)
{
    for (std::size_t i = 0; i < locations.size() && i < 2 + m_LaterLocations.size(); ++i)
    {
        if (i < 2)
        {
            m_Locations[i] = locations[i];
            m_apLocationHolder[i] = nullptr;
        }
        else
            m_LaterLocations[i - 2] = locations[i];
    }
}

void CBASEWork::SetCurrentLocationFrom(CGLElement* pElement)
{
    if (pElement != nullptr)
        SetCurrentLocation(pElement->m_strName);
}

CMessageParam* CBASEWork::FindParam(const std::string& strName) const
{
    CMessageParam* const* pp = m_NamedParams.Find(strName);
    return pp != nullptr ? *pp : nullptr;
}

CMessageParam& CBASEWork::ParamFor(const std::string& strName)
{
    CMessageParam* p = FindParam(strName);
    if (p == nullptr)
    {
        p = new CMessageParam;
        m_NamedParams.SetAt(strName, p);
    }
    return *p;
}

bool CBASEWork::GetParamBool(const std::string& strName, int& nOut)
{
    const CMessageParam* p = FindParam(strName);
    nOut = p != nullptr ? p->GetBool() : 0;
    return p != nullptr;
}

bool CBASEWork::GetParamString(const std::string& strName, std::string& strOut)
{
    const CMessageParam* p = FindParam(strName);
    strOut = p != nullptr ? p->GetString() : std::string();
    return p != nullptr;
}

bool CBASEWork::GetParamInt(const std::string& strName, int& nOut)
{
    const CMessageParam* p = FindParam(strName);
    nOut = p != nullptr ? p->GetInt() : 0;
    return p != nullptr;
}

bool CBASEWork::GetParamFloat(const std::string& strName, float& fOut)
{
    const CMessageParam* p = FindParam(strName);
    fOut = p != nullptr ? static_cast<float>(p->GetDouble()) : 0.0f;
    return p != nullptr;
}

bool CBASEWork::GetParamDouble(const std::string& strName, double& dOut)
{
    const CMessageParam* p = FindParam(strName);
    dOut = p != nullptr ? p->GetDouble() : 0.0;
    return p != nullptr;
}

void CBASEWork::SetParamBool(const std::string& strName, int bValue)
{
    ParamFor(strName).SetBool(bValue);
}

void CBASEWork::SetParamString(const std::string& strName, const std::string& strValue)
{
    ParamFor(strName).SetString(strValue);
}

void CBASEWork::SetParamInt(const std::string& strName, int nValue)
{
    ParamFor(strName).SetInt(nValue);
}

void CBASEWork::SetParamFloat(const std::string& strName, float fValue)
{
    ParamFor(strName).SetFloat(fValue);
}

void CBASEWork::SetParamDouble(const std::string& strName, double dValue)
{
    ParamFor(strName).SetDouble(dValue);
}

bool CBASEWork::RemoveParam(const std::string& strName)
{
    CMessageParam* p = FindParam(strName);
    if (p == nullptr)
        return false;
    m_NamedParams.RemoveKey(strName);
    delete p;
    return true;
}

bool AccessMemoMap(CInsertionOrderedMap<std::string>& memo, int nMode, const std::string& strKey,
                   std::string& strValue)
{
    switch (nMode)
    {
    case 0:
        if (const std::string* p = memo.Find(strKey))
        {
            strValue = *p;
            return true;
        }
        return false;
    case 1:
        if (!strKey.empty())
            memo.SetAt(strKey, strValue);
        return true;
    case 2:
        if (strKey.empty())
            memo.RemoveAll();
        else
            memo.RemoveKey(strKey);
        return true;
    default:
        return true;
    }
}

bool CBASEWork::GetAttributeValue(int nMode, const std::string& strKey, std::string& strValue)
{
    return AccessMemoMap(m_Memo, nMode, strKey, strValue);
}

void CBASEWork::ReadOldDrawingPair(CArchive& ar, bool bAsObjects)
{
    const auto read = bAsObjects ? ReadOwnedObject : ReadRecordInPlace;
    CObject* pFile = read(ar, "CDXFFileEntry");
    CObject* pData = nullptr;
    try
    {
        pData = read(ar, "CDXFDataEntry");
    }
    catch (...)
    {
        delete pFile;
        throw;
    }
    if (pFile == nullptr && pData == nullptr)
        return;
    delete AsObject(m_pSavedDXFFile);
    delete AsObject(m_pSavedDXFData);
    m_pSavedDXFFile = reinterpret_cast<CDXFFileEntry*>(pFile);
    m_pSavedDXFData = reinterpret_cast<CDXFDataEntry*>(pData);
}

void CBASEWork::SwapDrawingData(CDXFFileEntry* pFile, CDXFDataEntry* pData)
{
    // Without an own drawing entry the borrowed one could never be told apart and given back.
    if (m_pSavedDXFData != nullptr || m_pDXFData == nullptr || !DrawingDataHoldsData(pData))
        return;
    m_pSavedDXFData = m_pDXFData;
    m_pSavedDXFFile = m_pDXFFile;
    m_pDXFData = pData;
    m_pDXFFile = pFile;
}

void CBASEWork::RestoreDrawingData()
{
    if (m_pSavedDXFData == nullptr)
        return;
    m_pDXFData = m_pSavedDXFData;
    m_pDXFFile = m_pSavedDXFFile;
    m_pSavedDXFData = nullptr;
    m_pSavedDXFFile = nullptr;
}

void CBASEWork::CopyLoadTexts(CBASEWork* pTarget) const
{
    pTarget->m_strBatchID = m_strBatchID;
    pTarget->m_strSeqID = m_strSeqID;
    pTarget->m_strDestBarCode = m_strDestBarCode;
    pTarget->m_strRoute = m_strRoute;
    pTarget->m_strBranchCode = m_strBranchCode;
    pTarget->m_strAssortCode = m_strAssortCode;
}

void CBASEWork::CopyTo(CBASEWork* pTarget)
{
    if (pTarget == nullptr)
        return;
    Copy(pTarget);
    pTarget->m_dVolume = m_dVolume;
    CopyLoadTexts(pTarget);
    for (const auto& [strKey, strValue] : m_Memo)
        pTarget->m_Memo.SetAt(strKey, strValue);
    pTarget->m_nRunFlags = m_nRunFlags;
    pTarget->m_nPurpose = m_nPurpose;
    pTarget->m_nMaxCount = m_nMaxCount;
    pTarget->m_nAuxNumber = m_nAuxNumber;
    pTarget->m_nBank = m_nBank;
    pTarget->m_nBay = m_nBay;
    pTarget->m_nLevel = m_nLevel;
    pTarget->m_strShapeFile = m_strShapeFile;
    pTarget->m_fShapeRotX = m_fShapeRotX;
    pTarget->m_fShapeRotZ = m_fShapeRotZ;
    pTarget->m_fShapeRotY = m_fShapeRotY;
    pTarget->m_fShapeX = m_fShapeX;
    pTarget->m_fShapeZ = m_fShapeZ;
    pTarget->m_fShapeY = m_fShapeY;
    pTarget->m_fShapeScaleX = m_fShapeScaleX;
    pTarget->m_fShapeScaleZ = m_fShapeScaleZ;
    pTarget->m_fShapeScaleY = m_fShapeScaleY;
    pTarget->m_bShapeLoadFailed = m_bShapeLoadFailed;
    pTarget->m_nDepalletizeCount = m_nDepalletizeCount;
    pTarget->m_Locations = m_Locations;
    pTarget->m_LaterLocations = m_LaterLocations;
    pTarget->m_apLocationHolder[0] = m_apLocationHolder[0];
    pTarget->m_apLocationHolder[1] = m_apLocationHolder[1];
}

// ---- Trace codes ----

void CBASEWork::CopyAttributesTo(const CInsertionOrderedMap<std::string>& codes)
{
    for (const auto& [strKey, strValue] : codes)
        if (m_TraceCodes.Find(strKey) == nullptr)
            m_TraceCodes.SetAt(strKey, strValue);
}

void CBASEWork::CopyAttributesFrom(CInsertionOrderedMap<std::string>& codes)
{
    for (const auto& [strKey, strValue] : m_TraceCodes)
        if (codes.Find(strKey) == nullptr)
            codes.SetAt(strKey, strValue);
}

// ---- Positions through the holder ----

void CBASEWork::GetOwnPosition(double& x, double& z, double& y)
{
    x = m_RecordedWorldPosition[0];
    z = m_RecordedWorldPosition[1];
    y = m_RecordedWorldPosition[2];
}

void CBASEWork::HolderPoint(HolderQuery pfnQuery, float* pX, float* pZ, float* pY)
{
    double x = 0.0, z = 0.0, y = 0.0;
    // The holders' point queries always answer: a held load takes the holder's point.
    if (m_pParentDevice)
        (m_pParentDevice->*pfnQuery)(this, &x, &z, &y);
    else
        GetOwnPosition(x, z, y);
    if (pX)
        *pX = static_cast<float>(x);
    if (pZ)
        *pZ = static_cast<float>(z);
    if (pY)
        *pY = static_cast<float>(y);
}

void CBASEWork::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    HolderPoint(&CGLElement::GetPositionAsDouble, pX, pZ, pY);
}

void CBASEWork::GetBoxMax(float* pX, float* pZ, float* pY)
{
    HolderPoint(&CGLElement::GetInletPointFor, pX, pZ, pY);
}

void CBASEWork::GetBoxMin(float* pX, float* pZ, float* pY)
{
    HolderPoint(&CGLElement::GetOutletPointFor, pX, pZ, pY);
}

void CBASEWork::UpdateWorldPoints(CGLElement* pFrameSource)
{
    CGLElement* pHolder = pFrameSource != nullptr ? pFrameSource : m_pParentDevice;
    // A point of the load's frame (X, height, Y) into the holder's frame by the load's own
    // placement, then on through the holder, which knows where it carries its loads.
    CMatrixStack stack;
    stack.Translate(GetLocalX(), m_fPositionZ, m_fPositionY);
    stack.Rotate(m_fRotationZ, 0.0, 1.0, 0.0);
    stack.Rotate(m_fRotationX, 1.0, 0.0, 0.0);
    stack.Rotate(m_fRotationY, 0.0, 0.0, 1.0);
    auto toWorld = [&](double x, double z, double y, float* pOut)
    {
        CVect3f p;
        stack.TransformPoint(x, z, y, p.x, p.y, p.z);
        if (pHolder)
            pHolder->LocalToWorldFrom(p, this);
        pOut[0] = static_cast<float>(p.x);
        pOut[1] = static_cast<float>(p.y);
        pOut[2] = static_cast<float>(p.z);
    };
    toWorld(0.0, 0.0, m_fWidth * 0.5, m_fBoxMin);
    toWorld(m_fLength * 0.5, 0.0, 0.0, m_fBoxMax);
    toWorld(0.0, 0.0, 0.0, m_RecordedWorldPosition);
    m_dBaseHeight = m_RecordedWorldPosition[1];
    const double aCorner[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
    for (int i = 0; i < 4; ++i)
    {
        float af[3];
        toWorld(aCorner[i][0] * m_fLength, 0.0, aCorner[i][1] * m_fWidth, af);
        m_Footprint[i][0] = af[0];
        m_Footprint[i][1] = af[2];
    }
}

namespace
{
CBASEWork::HolderSectionNameSource g_pfnHolderSectionName = nullptr;
} // namespace

void CBASEWork::SetHolderSectionNameSource(HolderSectionNameSource pfn)
{
    g_pfnHolderSectionName = pfn;
}

std::optional<std::string> CBASEWork::GetHolderCraneIOSectionName(int n)
{
    CGLElement* pHolder = GetParentDevice();
    if (pHolder == nullptr || g_pfnHolderSectionName == nullptr)
        return std::nullopt;
    return g_pfnHolderSectionName(pHolder, n);
}

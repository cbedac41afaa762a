#include "elements/ElementRecord.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "elements/BASEWork.h"
#include "elements/DeviceParm.h"
#include "elements/DummyBox.h"
#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "elements/LinkInfo.h"
#include "elements/TEVRADeviceInfo.h"
#include "platform/Archive.h"
#include "platform/ObList.h"

#include "platform/Safeguards.h"

// The drawing records (dxf/) and the mesh (geometry's mesh element) are classes of higher layers
// with CObject as their only, first base, so an object pointer and a pointer to the class have
// the same address. Elements pass them on as objects; the registry checks their class by name.
CObject* AsObject(CDXFDataEntry* pData)
{
    return reinterpret_cast<CObject*>(pData);
}

CObject* AsObject(CDXFFileEntry* pFile)
{
    return reinterpret_cast<CObject*>(pFile);
}

CObject* AsObject(CGL3DSGraphic* pGraphic)
{
    return reinterpret_cast<CObject*>(pGraphic);
}

namespace
{
[[noreturn]] void ThrowWrongClass(const CObject* pObject, const char* pszExpected)
{
    throw CArchiveException(CArchiveException::badClass,
                            std::string("The model file holds an object of class \"")
                                + pObject->GetRuntimeClass()->m_lpszClassName + "\" where \"" + pszExpected
                                + "\" is expected.");
}

const CRuntimeClass* FindClass(const char* pszClassName)
{
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(pszClassName);
    if (pClass == nullptr)
        throw CArchiveException(CArchiveException::badClass,
                                std::string("The class \"") + pszClassName + "\" is not known to this program.");
    return pClass;
}

// A record of a registered class read in place, without an object header (old element records).
CObject* ReadRecordInPlace(CArchive& ar, const char* pszClassName)
{
    CObject* pObject = FindClass(pszClassName)->CreateObject();
    if (pObject == nullptr)
        throw CArchiveException(CArchiveException::badClass,
                                std::string("An object of class \"") + pszClassName + "\" cannot be created.");
    try
    {
        pObject->Serialize(ar);
    }
    catch (...)
    {
        delete pObject;
        throw;
    }
    return pObject;
}
} // namespace

CObject* ReadOwnedObject(CArchive& ar, const char* pszClassName)
{
    CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CObject));
    if (pObject == nullptr)
        return nullptr;
    if (!pObject->IsKindOf(FindClass(pszClassName)))
        ThrowWrongClass(pObject, pszClassName);
    ar.ClaimOwnership(pObject);
    return pObject;
}

void SerializeDrawingData(CArchive& ar, CDXFDataEntry*& pData)
{
    if (ar.IsStoring())
    {
        ar.WriteObject(AsObject(pData));
        return;
    }
    delete AsObject(pData);
    pData = nullptr;
    pData = reinterpret_cast<CDXFDataEntry*>(ReadOwnedObject(ar, "CDXFDataEntry"));
}

void SerializeDrawingFile(CArchive& ar, CDXFFileEntry*& pFile)
{
    if (ar.IsStoring())
    {
        ar.WriteObject(AsObject(pFile));
        return;
    }
    delete AsObject(pFile);
    pFile = nullptr;
    pFile = reinterpret_cast<CDXFFileEntry*>(ReadOwnedObject(ar, "CDXFFileEntry"));
}

void DeleteElementRecords(CGLElement& element)
{
    delete AsObject(element.m_pDXFData);
    element.m_pDXFData = nullptr;
    delete AsObject(element.m_pDXFFile);
    element.m_pDXFFile = nullptr;
    delete AsObject(element.m_p3DSGraphic);
    element.m_p3DSGraphic = nullptr;
    delete element.m_pExtraObject;
    element.m_pExtraObject = nullptr;
}

// ---- Named connection ---------------------------------------------------------------------------

enum : int
{
    LINKINFO_SCHEMA_KIND = 2,   // schema 2 adds a version word before and the kind word after
};

void CLinkInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << static_cast<std::int32_t>(m_nVersion) << m_strName;
        ar.WriteObject(m_pElement);
        ar << static_cast<std::int32_t>(m_nKind);
        return;
    }
    const unsigned int nSchema = ar.GetObjectSchema();
    const bool bWithKind = nSchema >= LINKINFO_SCHEMA_KIND;
    if (bWithKind)
        ar.SerializeVersion(m_nVersion, "CLinkInfo");   // every older version has these fields
    ar >> m_strName >> m_pElement;
    m_nKind = 0;
    if (bWithKind)
    {
        std::int32_t nKind;
        ar >> nKind;
        m_nKind = nKind;
    }
}

// ---- Element record -----------------------------------------------------------------------------

namespace
{
// Storing writes the value as a 4-byte word; loading reads it.
template <class T>
void RecWord(CArchive& ar, T& value)
{
    if (ar.IsStoring())
        ar << static_cast<std::int32_t>(value);
    else
    {
        std::int32_t n;
        ar >> n;
        value = static_cast<T>(n);
    }
}

void RecFloat(CArchive& ar, float& f)
{
    if (ar.IsStoring())
        ar << f;
    else
        ar >> f;
}

void RecText(CArchive& ar, std::string& str)
{
    if (ar.IsStoring())
        ar << str;
    else
        ar >> str;
}

[[gnu::noinline]] void RecSkipText(CArchive& ar)
{
    std::string str;
    ar >> str;
}

void RecSkipWord(CArchive& ar)
{
    std::int32_t n;
    ar >> n;
}

// The two flag words as a DWORD array: count, then the words. A stored array of another length
// keeps its first two words (missing ones are 0).
void SerializeFlagWords(CArchive& ar, unsigned int (&aFlags)[2])
{
    if (ar.IsStoring())
    {
        ar.WriteCount(2);
        ar << static_cast<std::uint32_t>(aFlags[0]) << static_cast<std::uint32_t>(aFlags[1]);
        return;
    }
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 4);
    aFlags[0] = aFlags[1] = 0u;
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        std::uint32_t dw;
        ar >> dw;
        if (i < 2)
            aFlags[i] = dw;
    }
}

// A link item: a masked link is stored as no object.
void RecLink(CArchive& ar, CGLElement*& pLink, unsigned int nMask, unsigned int nBit)
{
    if (ar.IsStoring())
        ar.WriteObject((nMask & nBit) != 0 ? nullptr : pLink);
    else
        ar >> pLink;
}

void RecLinkInfoList(CArchive& ar, CLinkInfoList& list)
{
    if (ar.IsStoring())
        ar.WriteObjectList(list);
    else
    {
        ar.ReadOwnedObjectList(list);
        // The lists hold records only; an empty reference carries nothing.
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    }
}

void RecElementList(CArchive& ar, CElementList& list)
{
    if (ar.IsStoring())
        ar.WriteObjectList(list);
    else
        ar.ReadObjectList(list);
}

void RecAttributes(CArchive& ar, std::map<std::string, std::string>*& pAttributes)
{
    if (ar.IsStoring())
    {
        if (pAttributes == nullptr)
        {
            ar.WriteObject(nullptr);
            return;
        }
        CMapStringToString map;
        for (const auto& [strKey, strValue] : *pAttributes)
            map.SetAt(strKey, strValue);
        ar.WriteTransientObject(map);
        return;
    }
    delete pAttributes;
    pAttributes = nullptr;
    CMapStringToString* pMap;
    ar >> pMap;
    if (pMap == nullptr)
        return;
    ar.ClaimOwnership(pMap);
    ar.ForgetLoadedObject(pMap);
    pAttributes = new std::map<std::string, std::string>;
    for (const auto& [strKey, strValue] : *pMap)
        (*pAttributes)[strKey] = strValue;
    delete pMap;
}

void RecAccessPoints(CArchive& ar, std::map<std::string, CAccessEntry*>& map)
{
    if (ar.IsStoring())
    {
        ar << static_cast<std::uint32_t>(map.size());
        for (const auto& [strKey, pEntry] : map)
        {
            ar << strKey << static_cast<std::int32_t>(pEntry->m_nHolders)
               << static_cast<std::int32_t>(pEntry->m_nExclusiveHolders);
            ar.WriteObjectList(pEntry->m_Holders);
            ar.WriteValueArray(reinterpret_cast<const std::vector<std::int32_t>&>(pEntry->m_HolderPriorities));
            ar.WriteObjectList(pEntry->m_Waiters);
            ar.WriteValueArray(reinterpret_cast<const std::vector<std::int32_t>&>(pEntry->m_WaiterPriorities));
        }
        return;
    }
    for (auto& [strKey, pEntry] : map)
        delete pEntry;
    map.clear();
    std::uint32_t nCount;
    ar >> nCount;
    ar.CheckCount(nCount, 13);   // key, two words, two empty lists, two empty arrays
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        std::string strKey;
        ar >> strKey;
        auto* pEntry = new CAccessEntry;
        CAccessEntry*& pSlot = map[strKey];
        delete pSlot;   // a key stored twice: the later entry stands
        pSlot = pEntry;
        std::int32_t nHolders, nExclusive;
        ar >> nHolders >> nExclusive;
        pEntry->m_nHolders = nHolders;
        pEntry->m_nExclusiveHolders = nExclusive;
        ar.ReadObjectList(pEntry->m_Holders);
        ar.ReadValueArray(reinterpret_cast<std::vector<std::int32_t>&>(pEntry->m_HolderPriorities));
        ar.ReadObjectList(pEntry->m_Waiters);
        ar.ReadValueArray(reinterpret_cast<std::vector<std::int32_t>&>(pEntry->m_WaiterPriorities));
    }
}

// Layer sets of records before version 9: a value above 255 keeps its low byte, a layer number
// 0..7 becomes its bit, anything else stays.
unsigned int ConvertOldLayers(unsigned int nStored)
{
    if (nStored > 255)
        return nStored & 0xFFu;
    if (nStored <= 7)
        return 1u << nStored;
    return nStored;
}

// Items from the bounding box on (version 2 and later), in file order.
[[gnu::noinline]] void SerializeElementTail(CArchive& ar, CGLElement& e, int nVer, unsigned int nMask)
{
    const bool bStoring = ar.IsStoring();
    auto present = [&](int nSince) { return bStoring || nVer >= nSince; };
    if (present(ELEMENT_V2_BOX))
    {
        for (float& f : e.m_fBoxMin)
            RecFloat(ar, f);
        for (float& f : e.m_fBoxMax)
            RecFloat(ar, f);
        for (int nColumn = 0; nColumn < 2; ++nColumn)
            for (auto& aRow : e.m_nPairTable)
                RecWord(ar, aRow[nColumn]);
    }
    if (present(ELEMENT_V3_SAVED_FLOATS))
        for (float& f : e.m_fSavedFloats)
            RecFloat(ar, f);
    if (present(ELEMENT_V4_CONNECTIONS))
    {
        // The undo substitute's lists (mask bit 9) belong to the undo state, which stores the
        // element's own lists until it exists.
        RecLinkInfoList(ar, e.m_ConnectionList);
        RecLinkInfoList(ar, e.m_IncomingConnectionList);
    }
    if (present(ELEMENT_V5_EXTRA_TEXT))
        RecText(ar, e.m_strExtraText);
    if (present(ELEMENT_V6_MAX_ACCESS))
        RecWord(ar, e.m_nMaxOfAccess);
    if (present(ELEMENT_V7_SCALE))
        RecFloat(ar, e.m_fScale);
    if (present(ELEMENT_V8_DRAWING))
    {
        if (bStoring)
            ar << e.GetDXFPositionX() << e.GetDXFPositionY() << e.GetDXFPositionZ();
        else
        {
            float x, y, z;
            ar >> x >> y >> z;
            e.SetDXFPositionX(x);
            e.SetDXFPositionY(y);
            e.SetDXFPositionZ(z);
        }
        if (present(ELEMENT_V20_DRAWING_OBJECTS))
        {
            SerializeDrawingData(ar, e.m_pDXFData);
            SerializeDrawingFile(ar, e.m_pDXFFile);
        }
        else
        {
            delete AsObject(e.m_pDXFData);
            e.m_pDXFData = nullptr;
            e.m_pDXFData = reinterpret_cast<CDXFDataEntry*>(ReadRecordInPlace(ar, "CDXFDataEntry"));
            delete AsObject(e.m_pDXFFile);
            e.m_pDXFFile = nullptr;
            e.m_pDXFFile = reinterpret_cast<CDXFFileEntry*>(ReadRecordInPlace(ar, "CDXFFileEntry"));
        }
    }
    if (present(ELEMENT_V10_XYZ_SCALE))
    {
        RecFloat(ar, e.m_fXScale);
        RecFloat(ar, e.m_fYScale);
        RecFloat(ar, e.m_fZScale);
    }
    else
        e.m_fXScale = e.m_fYScale = e.m_fZScale = e.m_fScale;
    if (present(ELEMENT_V11_BRANCH2))
    {
        RecLink(ar, e.m_pBranchNextDevice2, nMask, WRITE_MASK_BRANCH_NEXT2);
        RecLink(ar, e.m_pPreviousBranchDevice2, nMask, WRITE_MASK_PREVIOUS_BRANCH2);
    }
    if (present(ELEMENT_V12_ATTRIBUTES))
        RecAttributes(ar, e.m_pAttributes);
    if (present(ELEMENT_V13_MESH))
    {
        if (bStoring)
            ar.WriteObject(AsObject(e.m_p3DSGraphic));
        else
        {
            delete AsObject(e.m_p3DSGraphic);
            e.m_p3DSGraphic = nullptr;
            e.m_p3DSGraphic = reinterpret_cast<CGL3DSGraphic*>(ReadOwnedObject(ar, "CGL3DSGraphic"));
        }
    }
    if (present(ELEMENT_V15_COORDINATE))
        RecWord(ar, e.m_nCoordinate);
    if (!bStoring && nVer >= ELEMENT_V17_FLAG_WORD && nVer < ELEMENT_V29_FLAGS_AT_END)
        RecWord(ar, e.m_Flags[0]);
    if (present(ELEMENT_V19_DRAWING_PLACE))
    {
        RecFloat(ar, e.m_fDXFOffsetX);
        RecFloat(ar, e.m_fDXFOffsetY);
        RecFloat(ar, e.m_fDXFOffsetZ);
        RecFloat(ar, e.m_fDXFRotationX);
        RecFloat(ar, e.m_fDXFRotationY);
        RecFloat(ar, e.m_fDXFRotationZ);
    }
    if (present(ELEMENT_V21_ALPHA))
        RecFloat(ar, e.m_fAlphaValue);
    // Slots and device information are present exactly when their flag bit is set, on both
    // sides, so an array or record without its flag (or a flag without it) cannot shift the
    // rest of the record.
    if (present(ELEMENT_V22_SLOTS) && (e.m_Flags[0] & ELEMENT_FLAG_SLOTS) != 0)
    {
        if (bStoring)
            ar.WriteObjectList(e.m_pSlotArray != nullptr ? *e.m_pSlotArray : CElementList());
        else
        {
            delete e.m_pSlotArray;
            e.m_pSlotArray = nullptr;
            e.m_pSlotArray = new CElementList;
            ar.ReadObjectList(*e.m_pSlotArray);
        }
    }
    if (present(ELEMENT_V23_DEVICE_INFO) && (e.m_Flags[0] & ELEMENT_FLAG_EXTRA_OBJECT) != 0)
    {
        if (bStoring)
            ar.WriteObject(e.m_pExtraObject);
        else
        {
            delete e.m_pExtraObject;
            e.m_pExtraObject = nullptr;
            ar >> e.m_pExtraObject;
            ar.ClaimOwnership(e.m_pExtraObject);
        }
    }
    if (present(ELEMENT_V28_ACCESS))
        RecAccessPoints(ar, e.m_AccessMap);
    if (present(ELEMENT_V26_EXTRA2))
        RecWord(ar, e.m_nExtra2);
    if (present(ELEMENT_V27_EXTRA1))
        RecWord(ar, e.m_nExtra1);
    if (!bStoring)
    {
        // A drawing that is there is compiled again at its next draw.
        if (e.m_pDXFData != nullptr)
            e.SetDisplayListDirty(1);
        if (nVer == ELEMENT_V29_FLAGS_AT_END)
            SerializeFlagWords(ar, e.m_Flags);
    }
    RecElementList(ar, e.m_WorkList);
    RecElementList(ar, e.m_WorkList2);
    RecElementList(ar, e.m_ChildList);
    RecElementList(ar, e.m_TargetList);
    RecElementList(ar, e.m_SourceList);
    if (!bStoring)
    {
        // A flow link to the element itself would make every walk along the line endless.
        for (CGLElement** ppLink : {&e.m_pBranchNextDevice, &e.m_pNextDevice, &e.m_pPreviousBranchDevice,
                                    &e.m_pPreviousDevice, &e.m_pPreviousDevice2, &e.m_pPreviousDevice3,
                                    &e.m_pPreviousDevice4, &e.m_pBranchNextDevice2, &e.m_pPreviousBranchDevice2})
        {
            if (*ppLink == &e)
                *ppLink = nullptr;
        }
        e.m_nLoadIndex = -1;
    }
}
} // namespace

static_assert(sizeof(int) == sizeof(std::int32_t), "priorities are stored as 4-byte integers");

// The record is written and read item by item in file order. Reading and writing recurse here
// once per element of a chain of links (a link's first reference stores the linked element's
// whole record in place), so this frame stays small: no local strings or containers.
void CGLElement::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    const bool bStoring = ar.IsStoring();
    const unsigned int nMask = bStoring ? m_nWriteMask : 0u;
    if (!bStoring && ar.m_pElementDocument != nullptr)
        m_pDocument = ar.m_pElementDocument;
    const int nVer = ar.SerializeVersion(ELEMENT_VERSION, "CGLElement");
    if (!bStoring)
        m_nStoredVersion = nVer;

    if (nVer >= ELEMENT_V30_FLAGS_FIRST)
        SerializeFlagWords(ar, m_Flags);
    RecText(ar, m_strBarCode);
    RecWord(ar, m_nLinkWord);
    RecWord(ar, m_bLock);
    RecWord(ar, m_nSavedWord2);
    RecWord(ar, m_bAttached);
    RecWord(ar, m_nDoubleMode);
    if (!bStoring && nVer < ELEMENT_V24_NO_OBSOLETE)
        RecSkipWord(ar);
    RecWord(ar, m_bVisible);
    RecWord(ar, m_nShowMark1);
    RecWord(ar, m_nShowMark2);
    RecWord(ar, m_nShowMark3);
    RecFloat(ar, m_fColor1B);
    RecFloat(ar, m_fFloorValue);
    RecText(ar, m_strName);
    RecFloat(ar, m_fRoomLength);
    RecWord(ar, m_nExtraFlag);
    RecFloat(ar, m_fColor2B);
    RecFloat(ar, m_fColor3B);
    RecFloat(ar, m_fColor2G);
    RecFloat(ar, m_fColor3G);
    RecFloat(ar, m_fColor2R);
    RecFloat(ar, m_fColor3R);
    RecFloat(ar, m_fSpeed);
    RecFloat(ar, m_fCycleTime);
    RecFloat(ar, m_fSavedFloat);
    RecFloat(ar, m_fAux1);
    RecFloat(ar, m_fAux2);
    RecFloat(ar, m_fAux3);
    RecFloat(ar, m_fOriginX);
    RecFloat(ar, m_fOriginZ);
    RecFloat(ar, m_fOriginY);
    RecWord(ar, m_nId);
    RecWord(ar, m_nPreviousId);
    RecFloat(ar, m_fColor1G);
    RecFloat(ar, m_fHeight);
    RecFloat(ar, m_fLength);
    RecWord(ar, m_nBank);
    RecWord(ar, m_nBay);
    RecWord(ar, m_nLevel);
    RecWord(ar, m_nSavedWord3);
    RecWord(ar, m_nForm);
    RecWord(ar, m_nFloor);
    RecWord(ar, m_nLayers);
    if (!bStoring && nVer < ELEMENT_V9_LAYER_BITS)
        m_nLayers = ConvertOldLayers(m_nLayers);
    RecLink(ar, m_pBranchNextDevice, nMask, WRITE_MASK_BRANCH_NEXT);
    RecLink(ar, m_pHeldObject1, 0u, 0u);
    RecLink(ar, m_pHeldObject2, 0u, 0u);
    RecLink(ar, m_pNextDevice, nMask, WRITE_MASK_NEXT);
    RecWord(ar, m_bPower);
    RecLink(ar, m_pParentDevice, nMask, WRITE_MASK_PARENT);
    RecLink(ar, m_pPreviousBranchDevice, nMask, WRITE_MASK_PREVIOUS_BRANCH);
    RecLink(ar, m_pPreviousDevice, nMask, WRITE_MASK_PREVIOUS);
    RecLink(ar, m_pPreviousDevice2, nMask, WRITE_MASK_PREVIOUS << 1);
    RecLink(ar, m_pPreviousDevice3, nMask, WRITE_MASK_PREVIOUS << 2);
    RecLink(ar, m_pPreviousDevice4, nMask, WRITE_MASK_PREVIOUS << 3);
    RecLink(ar, m_pAttachedTo, 0u, 0u);
    if (!bStoring && nVer < ELEMENT_V24_NO_OBSOLETE)
        ar.ReadObject(RUNTIME_CLASS(CObject));   // an obsolete object, read and dropped
    RecFloat(ar, m_fColor1R);
    RecWord(ar, m_bPlacedDevice);
    RecWord(ar, m_bSelected);
    RecWord(ar, m_nSavedWord);
    RecText(ar, m_strDestination);
    RecText(ar, m_strName);   // the second copy; on reading the later one stands
    RecText(ar, m_strPreviousName);
    if (!bStoring && nVer < ELEMENT_V24_NO_OBSOLETE)
        RecSkipText(ar);
    RecFloat(ar, m_fWidth);
    RecFloat(ar, m_fPositionX);
    RecFloat(ar, m_fRotationX);
    RecFloat(ar, m_fPositionZ);
    RecFloat(ar, m_fRotationZ);
    RecFloat(ar, m_fPositionY);
    RecFloat(ar, m_fRotationY);
    RecWord(ar, m_bSelected);
    SerializeElementTail(ar, *this, nVer, nMask);
}

void RegisterElementRecordClasses(CRuntimeRegistry& reg)
{
    reg.Add<CBASEWork>();
    reg.Add<CTEVRADeviceInfo>();
    reg.Add<CDeviceParm>();
    reg.Add<CConveyerParm>();
    reg.Add<CStockParm>();
    reg.Add<CAreaDevice>();
    reg.Add<CDefaultDevice>();
    reg.Add<CDefaultDevicesList>();
    reg.Add<CDummyBox>();
    reg.Add<CGLDummyElement>();
}

#include "elements/ElementRecord.h"

#include "elements/BASEWork.h"
#include "elements/BlockProperty.h"
#include "elements/DeviceParm.h"
#include "elements/DummyBox.h"
#include "elements/ElementChildList.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementLists.h"
#include "elements/GL3DSGraphic.h"
#include "elements/GLElement.h"
#include "elements/LinkInfo.h"
#include "elements/TEVRADeviceInfo.h"
#include "platform/Archive.h"
#include "platform/ObList.h"

#include <algorithm>
#include <cstdint>
#include <string>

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
                            std::string("The model file holds an object of class \"") +
                                pObject->GetRuntimeClass()->m_lpszClassName + "\" where \"" +
                                pszExpected + "\" is expected.");
}

const CRuntimeClass* FindClass(const char* pszClassName)
{
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(pszClassName);
    if (pClass == nullptr)
        throw CArchiveException(CArchiveException::badClass,
                                std::string("The class \"") + pszClassName +
                                    "\" is not known to this program.");
    return pClass;
}

// A record of a registered class read in place, without an object header (old element records).
CObject* ReadElementRecordInPlace(CArchive& ar, const char* pszClassName)
{
    CObject* pObject = FindClass(pszClassName)->CreateObject();
    if (pObject == nullptr)
        throw CArchiveException(CArchiveException::badClass, std::string("An object of class \"") +
                                                                 pszClassName +
                                                                 "\" cannot be created.");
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

namespace
{
// A load's drawing in use may be lent by another element (a translater) that its record came
// after: such an object is the lender's, and the load does not claim it.
CObject* ReadLoadDrawingObject(CArchive& ar, const char* pszClassName, const CObject*& pLent)
{
    CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CObject));
    pLent = nullptr;
    if (pObject == nullptr)
        return nullptr;
    if (!pObject->IsKindOf(FindClass(pszClassName)))
        ThrowWrongClass(pObject, pszClassName);
    if (ar.IsClaimed(pObject))
        pLent = pObject;
    else
        ar.ClaimOwnership(pObject);
    return pObject;
}
} // namespace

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
    LINKINFO_SCHEMA_KIND = 2, // schema 2 adds a version word before and the kind word after
};

void CLinkInfo::Serialize(CArchive& ar)
{
    // Records of schema 1 hold the name and the element alone.
    const bool bWithKind = ar.IsStoring() || ar.GetObjectSchema() >= LINKINFO_SCHEMA_KIND;
    if (bWithKind)
        // Every stored version holds these fields: the version word is read and set aside.
        ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CLinkInfo");
    ar.Field(m_strName);
    if (ar.IsStoring())
        ar.WriteObject(m_pElement);
    else
        ar >> m_pElement;
    if (bWithKind)
        ar.Field<std::int32_t>(m_nKind);
    else
        m_nKind = 0;
}

// ---- Element record -----------------------------------------------------------------------------

namespace
{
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

void RecAccessPoints(CArchive& ar, CGLElement& e)
{
    if (ar.IsStoring())
    {
        const std::map<std::string, CAccessEntry*>& map = e.GetAccessMap();
        ar << static_cast<std::uint32_t>(map.size());
        for (const auto& [strKey, pEntry] : map)
        {
            ar << strKey << static_cast<std::int32_t>(pEntry->m_nHolders)
               << static_cast<std::int32_t>(pEntry->m_nExclusiveHolders);
            ar.WriteObjectList(pEntry->m_Holders);
            ar.WriteValueArray(
                reinterpret_cast<const std::vector<std::int32_t>&>(pEntry->m_HolderPriorities));
            ar.WriteObjectList(pEntry->m_Waiters);
            ar.WriteValueArray(
                reinterpret_cast<const std::vector<std::int32_t>&>(pEntry->m_WaiterPriorities));
        }
        return;
    }
    e.CGLElement::ResetAttributes();
    std::uint32_t nCount;
    ar >> nCount;
    ar.CheckCount(nCount, 13); // key, two words, two empty lists, two empty arrays
    // Only an element that has entries makes the record that keeps them.
    std::map<std::string, CAccessEntry*>* pMap = nCount > 0 ? &e.AccessMap() : nullptr;
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        std::string strKey;
        ar >> strKey;
        auto* pEntry = new CAccessEntry;
        CAccessEntry*& pSlot = (*pMap)[strKey];
        delete pSlot; // a key stored twice: the later entry stands
        pSlot = pEntry;
        std::int32_t nHolders, nExclusive;
        ar >> nHolders >> nExclusive;
        pEntry->m_nHolders = nHolders;
        pEntry->m_nExclusiveHolders = nExclusive;
        ar.ReadObjectList(pEntry->m_Holders);
        ar.ReadValueArray(reinterpret_cast<std::vector<std::int32_t>&>(pEntry->m_HolderPriorities));
        ar.ReadObjectList(pEntry->m_Waiters);
        ar.ReadValueArray(reinterpret_cast<std::vector<std::int32_t>&>(pEntry->m_WaiterPriorities));
        // Every holder and waiter has its priority beside it: a damaged record's missing ones
        // read as 0 and surplus ones are dropped.
        pEntry->m_HolderPriorities.resize(pEntry->m_Holders.size(), 0);
        pEntry->m_WaiterPriorities.resize(pEntry->m_Waiters.size(), 0);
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

// Whether p is the element or holds it in its numbered places, at any depth. Not inlined: the
// reader recurses through SerializeElementTail, whose frame stays small.
[[gnu::noinline]] bool SlotsLeadBackTo(CGLElement* p, const CGLElement* pElement)
{
    return LeadsBackTo(p, pElement, [](CGLElement* q) { return q->GetSlotArray(); });
}

// Items from the bounding box on (version 2 and later), in file order.
[[gnu::noinline]] void SerializeElementTail(CArchive& ar, CGLElement& e, int nVer,
                                            unsigned int nMask)
{
    const bool bStoring = ar.IsStoring();
    for (float& f : e.m_fBoxMin)
        ar.Field(nVer, ELEMENT_V2_BOX, f);
    for (float& f : e.m_fBoxMax)
        ar.Field(nVer, ELEMENT_V2_BOX, f);
    for (int nColumn = 0; nColumn < 2; ++nColumn)
        for (auto& aRow : e.m_nPairTable)
            ar.Field<std::int32_t>(nVer, ELEMENT_V2_BOX, aRow[nColumn]);
    for (float& f : e.m_RecordedWorldPosition)
        ar.Field(nVer, ELEMENT_V3_SAVED_FLOATS, f);
    if (nVer >= ELEMENT_V4_CONNECTIONS)
    {
        CElementChildList* pCopy = bStoring ? GetActiveChildList(e) : nullptr;
        RecLinkInfoList(ar, pCopy ? pCopy->m_Connections : e.m_ConnectionList);
        if (!bStoring)
            e.NoteConnectionChange();
        RecLinkInfoList(ar, pCopy ? pCopy->m_IncomingConnections : e.m_IncomingConnectionList);
    }
    std::string strExtraText = e.ExtraText();
    ar.Field(nVer, ELEMENT_V5_EXTRA_TEXT, strExtraText);
    if (!bStoring)
        e.KeepExtraText(strExtraText);
    ar.Field<std::int32_t>(nVer, ELEMENT_V6_MAX_ACCESS, e.m_nMaxOfAccess);
    ar.Field(nVer, ELEMENT_V7_SCALE, e.m_fScale);
    if (nVer >= ELEMENT_V8_DRAWING)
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
        if (nVer >= ELEMENT_V20_DRAWING_OBJECTS && !bStoring &&
            e.IsKindOf(RUNTIME_CLASS(CBASEWork)))
        {
            auto& load = static_cast<CBASEWork&>(e);
            load.RestoreDrawingData(); // a borrowed pair is its lender's to delete
            delete AsObject(e.m_pDXFData);
            e.m_pDXFData = nullptr;
            e.m_pDXFData = reinterpret_cast<CDXFDataEntry*>(
                ReadLoadDrawingObject(ar, "CDXFDataEntry", load.m_apLentDrawing[0]));
            delete AsObject(e.m_pDXFFile);
            e.m_pDXFFile = nullptr;
            e.m_pDXFFile = reinterpret_cast<CDXFFileEntry*>(
                ReadLoadDrawingObject(ar, "CDXFFileEntry", load.m_apLentDrawing[1]));
        }
        else if (nVer >= ELEMENT_V20_DRAWING_OBJECTS)
        {
            SerializeDrawingData(ar, e.m_pDXFData);
            SerializeDrawingFile(ar, e.m_pDXFFile);
        }
        else
        {
            // Older records hold both drawing records in place, without an object header.
            delete AsObject(e.m_pDXFData);
            e.m_pDXFData = nullptr;
            e.m_pDXFData =
                reinterpret_cast<CDXFDataEntry*>(ReadElementRecordInPlace(ar, "CDXFDataEntry"));
            delete AsObject(e.m_pDXFFile);
            e.m_pDXFFile = nullptr;
            e.m_pDXFFile =
                reinterpret_cast<CDXFFileEntry*>(ReadElementRecordInPlace(ar, "CDXFFileEntry"));
        }
    }
    // Before the scale per axis, the one scale held for all three.
    ar.Field(nVer, ELEMENT_V10_XYZ_SCALE, e.m_fXScale, e.m_fScale);
    ar.Field(nVer, ELEMENT_V10_XYZ_SCALE, e.m_fYScale, e.m_fScale);
    ar.Field(nVer, ELEMENT_V10_XYZ_SCALE, e.m_fZScale, e.m_fScale);
    if (nVer >= ELEMENT_V11_BRANCH2)
    {
        RecLink(ar, e.m_pBranchNextDevice2, nMask, WRITE_MASK_BRANCH_NEXT2);
        RecLink(ar, e.m_pPreviousBranchDevice2, nMask, WRITE_MASK_PREVIOUS_BRANCH2);
    }
    if (nVer >= ELEMENT_V12_ATTRIBUTES)
        RecAttributes(ar, e.m_pAttributes);
    if (nVer >= ELEMENT_V13_MESH)
    {
        if (bStoring)
            ar.WriteObject(AsObject(e.m_p3DSGraphic));
        else
        {
            delete AsObject(e.m_p3DSGraphic);
            e.m_p3DSGraphic = nullptr;
            e.m_p3DSGraphic =
                reinterpret_cast<CGL3DSGraphic*>(ReadOwnedObject(ar, "CGL3DSGraphic"));
        }
    }
    ar.Field<std::int32_t>(nVer, ELEMENT_V15_COORDINATE, e.m_nCoordinate);
    ar.FieldIn<std::int32_t>(nVer, ELEMENT_V17_FLAG_WORD, ELEMENT_V29_FLAGS_AT_END, e.m_Flags[0]);
    ar.Field(nVer, ELEMENT_V19_DRAWING_PLACE, e.m_fDXFOffsetX);
    ar.Field(nVer, ELEMENT_V19_DRAWING_PLACE, e.m_fDXFOffsetY);
    ar.Field(nVer, ELEMENT_V19_DRAWING_PLACE, e.m_fDXFOffsetZ);
    ar.Field(nVer, ELEMENT_V19_DRAWING_PLACE, e.m_fDXFRotationX);
    ar.Field(nVer, ELEMENT_V19_DRAWING_PLACE, e.m_fDXFRotationY);
    ar.Field(nVer, ELEMENT_V19_DRAWING_PLACE, e.m_fDXFRotationZ);
    ar.Field(nVer, ELEMENT_V21_ALPHA, e.m_fAlphaValue);
    // Slots and device information are present exactly when their flag bit is set, on both
    // sides, so an array or record without its flag (or a flag without it) cannot shift the
    // rest of the record.
    if (nVer >= ELEMENT_V22_SLOTS && (e.m_Flags[0] & ELEMENT_FLAG_SLOTS) != 0)
    {
        if (bStoring)
            ar.WriteObjectList(e.m_pSlotArray != nullptr ? *e.m_pSlotArray : CElementList());
        else
        {
            delete e.m_pSlotArray;
            e.m_pSlotArray = nullptr;
            e.m_pSlotArray = new CElementList;
            ar.ReadObjectList(*e.m_pSlotArray);
            // A damaged model can hold the element in its own places, itself or through what
            // they hold: its deletion would delete it a second time. That place is left empty.
            bool bEmptied = false;
            for (CGLElement*& p : *e.m_pSlotArray)
                if (p != nullptr && SlotsLeadBackTo(p, &e))
                {
                    p = nullptr;
                    bEmptied = true;
                }
            if (bEmptied)
                e.CompactSlots();
        }
    }
    if (nVer >= ELEMENT_V23_DEVICE_INFO && (e.m_Flags[0] & ELEMENT_FLAG_EXTRA_OBJECT) != 0)
    {
        // Gated by the flag on both sides: an element that has the flag but no record (one read
        // from an older file) writes a null reference, which its reader expects.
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
    if (nVer >= ELEMENT_V28_ACCESS)
        RecAccessPoints(ar, e);
    ar.Field<std::int32_t>(nVer, ELEMENT_V26_EXTRA2, e.m_nExtra2);
    ar.Field<std::int32_t>(nVer, ELEMENT_V27_EXTRA1, e.m_nExtra1);
    // A drawing that is there is compiled again at its next draw.
    if (!bStoring && DrawingDataHoldsData(e.m_pDXFData))
        e.SetDisplayListDirty(1);
    if (nVer == ELEMENT_V29_FLAGS_AT_END) // one version only: they moved to the front at 30
        SerializeFlagWords(ar, e.m_Flags);
    RecElementList(ar, e.m_WorkList);
    RecElementList(ar, e.m_WorkList2);
    RecElementList(ar, e.m_ChildList);
    CElementChildList* pCopy = bStoring ? GetActiveChildList(e) : nullptr;
    RecElementList(ar, pCopy ? pCopy->m_Targets : e.m_TargetList);
    // Read into the element's record only where the list holds any; a read that fails part way
    // leaves the element what it read, as a read into the list itself did.
    CElementList sources = pCopy ? pCopy->m_Sources : e.GetSourceList();
    const auto keepSources = [&e, &sources, bStoring]
    {
        if (!bStoring && (e.m_pRarities || !sources.empty()))
            e.SourceList() = std::move(sources);
    };
    try
    {
        RecElementList(ar, sources);
    }
    catch (...)
    {
        keepSources();
        throw;
    }
    keepSources();
    if (!bStoring)
    {
        // A flow link to the element itself would make every walk along the line endless.
        for (CGLElement** ppLink :
             {&e.m_pBranchNextDevice, &e.m_pNextDevice, &e.m_pPreviousBranchDevice,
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
    // Whether the element counts as moved in the coming sub-step: its mark against the
    // document's parity (read before the elements). A load handed on in that sub-step is then
    // carried on, or not, as in the document saved.
    const CElementDocServices* pDoc = bStoring ? m_pDocument : ar.m_pElementDocument;
    const int nParity = pDoc != nullptr ? pDoc->GetStepParity() : 0;
    std::int32_t bMoved = bStoring && GetStepMark() != nParity ? 1 : 0;
    const int nVer = ar.SerializeVersion(bMoved != 0 ? ELEMENT_V31_STEP_MARK : ELEMENT_VERSION,
                                         ELEMENT_V31_STEP_MARK, "CGLElement");
    if (!bStoring)
    {
        m_nStoredVersion = nVer;
        ReleaseKeptPlace(); // read over: the holder keeps the place no more
    }
    else if (m_pParentDevice != nullptr)
        m_pParentDevice->WriteBackHeldLoadState(this);

    if (nVer >= ELEMENT_V30_FLAGS_FIRST)
        SerializeFlagWords(ar, m_Flags);
    ar.Field(m_strBarCode);
    ar.Field<std::int32_t>(m_nLinkWord);
    ar.Field<std::int32_t>(m_bLock);
    ar.Field<std::int32_t>(m_nSavedWord2);
    ar.Field<std::int32_t>(m_bAttached);
    ar.Field<std::int32_t>(m_nDoubleMode);
    ar.Dropped<std::int32_t>(nVer, ELEMENT_V24_NO_OBSOLETE);
    ar.Field<std::int32_t>(m_bVisible);
    ar.Field<std::int32_t>(m_nShowMark1);
    ar.Field<std::int32_t>(m_nShowMark2);
    ar.Field<std::int32_t>(m_nShowMark3);
    ar.Field(m_fColor1B);
    ar.Field(m_fFloorValue);
    ar.Field(m_strName);
    ar.Field(m_fRoomLength);
    ar.Field<std::int32_t>(m_nExtraFlag);
    ar.Field(m_fColor2B);
    ar.Field(m_fColor3B);
    ar.Field(m_fColor2G);
    ar.Field(m_fColor3G);
    ar.Field(m_fColor2R);
    ar.Field(m_fColor3R);
    ar.Field(m_fSpeed);
    ar.Field(m_fCycleTime);
    ar.Field(m_fSavedFloat);
    ar.Field(m_fAux1);
    ar.Field(m_fAux2);
    ar.Field(m_fAux3);
    ar.Field(m_fOriginX);
    ar.Field(m_fOriginZ);
    ar.Field(m_fOriginY);
    ar.Field<std::int32_t>(m_nId);
    ar.Field<std::int32_t>(m_nPreviousId);
    ar.Field(m_fColor1G);
    ar.Field(m_fHeight);
    ar.Field(m_fLength);
    ar.Field<std::int32_t>(m_nBank);
    ar.Field<std::int32_t>(m_nBay);
    ar.Field<std::int32_t>(m_nLevel);
    ar.Field<std::int32_t>(m_nSavedWord3);
    ar.Field<std::int32_t>(m_nForm);
    ar.Field<std::int32_t>(m_nFloor);
    ar.Field<std::int32_t>(m_nLayers);
    if (!bStoring && nVer < ELEMENT_V9_LAYER_BITS) // older records hold a layer number
        m_nLayers = ConvertOldLayers(m_nLayers);
    RecLink(ar, m_pBranchNextDevice, nMask, WRITE_MASK_BRANCH_NEXT);
    RecLink(ar, m_pHeldObject1, 0u, 0u);
    RecLink(ar, m_pHeldObject2, 0u, 0u);
    RecLink(ar, m_pNextDevice, nMask, WRITE_MASK_NEXT);
    ar.Field<std::int32_t>(m_bPower);
    RecLink(ar, m_pParentDevice, nMask, WRITE_MASK_PARENT);
    RecLink(ar, m_pPreviousBranchDevice, nMask, WRITE_MASK_PREVIOUS_BRANCH);
    RecLink(ar, m_pPreviousDevice, nMask, WRITE_MASK_PREVIOUS);
    RecLink(ar, m_pPreviousDevice2, nMask, WRITE_MASK_PREVIOUS << 1);
    RecLink(ar, m_pPreviousDevice3, nMask, WRITE_MASK_PREVIOUS << 2);
    RecLink(ar, m_pPreviousDevice4, nMask, WRITE_MASK_PREVIOUS << 3);
    RecLink(ar, m_pAttachedTo, 0u, 0u);
    if (nVer < ELEMENT_V24_NO_OBSOLETE)
        ar.ReadObject(RUNTIME_CLASS(CObject)); // an obsolete object, read and dropped
    ar.Field(m_fColor1R);
    ar.Field<std::int32_t>(m_bPlacedDevice);
    ar.Field<std::int32_t>(m_bSelected);
    ar.Field<std::int32_t>(m_nSavedWord);
    ar.Field(m_strDestination);
    ar.Field(m_strName); // the second copy; on reading the later one stands
    ar.Field(m_strPreviousName);
    ar.Dropped<std::string>(nVer, ELEMENT_V24_NO_OBSOLETE);
    ar.Field(m_fWidth);
    float fX = GetLocalX(); // a place kept by the holder is stored too
    ar.Field(fX);
    SetLocalX(fX);
    ar.Field(m_fRotationX);
    ar.Field(m_fPositionZ);
    ar.Field(m_fRotationZ);
    ar.Field(m_fPositionY);
    ar.Field(m_fRotationY);
    ar.Field<std::int32_t>(m_bSelected);
    SerializeElementTail(ar, *this, nVer, nMask);
    ar.Field(nVer, ELEMENT_V31_STEP_MARK, bMoved);
    if (!bStoring)
        m_nStepMark = static_cast<std::int16_t>(bMoved != 0 ? nParity ^ 1 : nParity);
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
    reg.Add<CGL3DSGraphic>();
    // Zone speeds of workers and job managers
    reg.Add<CBlockProperty>();
}

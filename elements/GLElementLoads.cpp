// Loads of the element base: load rules, cartons and packs, boxes added and taken, load texts
// and marks, volumes and counts.
#include "elements/BASEWork.h"
#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"

#include "platform/Safeguards.h"

// Gives the base's answers about loads: it accepts no box, holds no contents and has no load
// texts. The AddBox variants drop their additional argument and end in AddBox or AddLoad, which
// both refuse with 0. Sizes and volume come from the element's own length, width and height.
// SplitOffCarton does real work: it passes the request down through m_WorkList and gathers the
// parts into one result.
CGLElement* CGLElement::GetWorkObject()
{
    return this;
}

float CGLElement::GetWorkMargin()
{
    return 0.0f;
}

bool CGLElement::MatchesLoadRule(CBranchLogic* /*pRules*/, const std::vector<std::string>& /*row*/,
                                 int /*bPattern*/)
{
    return false;
}

int CGLElement::GetLoadRuleTexts(int /*nRow*/, std::vector<std::string>& /*texts*/)
{
    return 0;
}

std::string CGLElement::GetCartonText()
{
    return {};
}

void CGLElement::SetPackCount(int /*nCount*/)
{
}

int CGLElement::GetPackCount()
{
    return 0;
}

void CGLElement::ForgetHeldObject(CGLElement* /*pObject*/)
{
}

void CGLElement::ArrangeLoads()
{
}

bool CGLElement::HasLoadArrangement()
{
    return false;
}

void CGLElement::DecrementCounter()
{
}

float CGLElement::GetVolume()
{
    return m_fLength * m_fWidth * m_fHeight;
}

void CGLElement::SetCarrierPoint(double /*dVolume*/)
{
}

int CGLElement::GetPickingPatternInfo(const std::string& /*strKey*/,
                                      std::vector<std::string>& /*out*/)
{
    return 0;
}

void CGLElement::SetLoadMark1(int /*bOn*/)
{
}

int CGLElement::IsLoadMark1()
{
    return 0;
}

float CGLElement::GetContentVolume()
{
    return 0.0f;
}

// The base counts as room for one, not for none; GetPieceCapacity answers the same.
int CGLElement::GetCapacityCount()
{
    return 1;
}

int CGLElement::GetCarrierRef()
{
    return 0;
}

void CGLElement::SetCarrierRef(int /*nValue*/)
{
}

float CGLElement::GetLoadLength()
{
    return m_fLength;
}

float CGLElement::GetLoadWidth()
{
    return m_fWidth;
}

float CGLElement::GetLoadHeight()
{
    return m_fHeight;
}

int CGLElement::IsFull()
{
    return 0;
}

int CGLElement::IsComplete()
{
    return 0;
}

int CGLElement::CountPieces()
{
    return 0;
}

void CGLElement::GetPackingKind(int* /*pKind*/)
{
}

int CGLElement::GetUnitCount()
{
    return 0;
}

void CGLElement::SetLoadText2(const std::string& /*strText*/)
{
}

std::string CGLElement::GetLoadText2()
{
    return {};
}

void CGLElement::SetSequenceNo(int /*nNo*/)
{
}

int CGLElement::GetSequenceNo()
{
    return 0;
}

// Finds nothing, but is not a mere query: it also resets m_bLighten, so calling it changes the
// element.
CGLElement* CGLElement::FindLayoutEntry()
{
    m_bLighten = 0;
    return nullptr;
}

int CGLElement::IsLoadMark2()
{
    return 0;
}

void CGLElement::SetLoadMark2(int /*bOn*/)
{
}

// The key is dropped and the load goes to AddBox, whose result is passed on. AddBoxAt,
// AddBoxFromPrevious and AddBoxToPrevious take the same way.
int CGLElement::AddBoxWithKey(CGLElement* pLoad, const std::string& /*strKey*/)
{
    return AddBox(pLoad);
}

std::string CGLElement::GetLoadText1()
{
    return {};
}

void CGLElement::OnLoadAssigned(CGLElement* /*pLoad*/)
{
}

int CGLElement::QueryLoadState()
{
    return 0;
}

// The count is set to 0 when a pointer for it is given, so it agrees with the null result.
CGLElement* CGLElement::FindLoadForJob(const std::string& /*strKey*/, int* pCount)
{
    if (pCount)
        *pCount = 0;
    return nullptr;
}

int CGLElement::TakePieceFromLoad(const std::string& /*strKey*/, int /*nCount*/)
{
    return 0;
}

CGLElement* CGLElement::FindLoadByCriteria(const std::string& /*strKey*/, int /*nKind*/)
{
    return nullptr;
}

// Forwards to FindWorkByBarCode with an empty bar code, as TakeFirstWork2 does; ppOut and the
// result are handled there.
int CGLElement::TakeFirstWork(CGLElement** ppOut)
{
    return FindWorkByBarCode(ppOut, std::string());
}

int CGLElement::TakeFirstWork2(CGLElement** ppOut)
{
    return FindWorkByBarCode(ppOut, std::string());
}

int CGLElement::GetPieceCapacity()
{
    return 1;
}

void CGLElement::SetCarriedObject(CGLElement* /*pObject*/)
{
}

int CGLElement::ContainsLoad(CGLElement* /*pLoad*/)
{
    return 0;
}

int CGLElement::AddLoad(CGLElement* /*pLoad*/)
{
    return 0;
}

// Goes through AddLoad, unlike the other AddBox variants, which go through AddBox. The sender is
// not used.
int CGLElement::AddBoxFrom(CGLElement* pLoad, CGLElement* /*pSender*/)
{
    return AddLoad(pLoad);
}

int CGLElement::SetLoadFilter(const std::string& /*strName*/)
{
    return 0;
}

// 0 means the load was not taken. The base does nothing with the pointer, so the load stays the
// caller's concern.
int CGLElement::AddBox(CGLElement* /*pLoad*/)
{
    return 0;
}

int CGLElement::AddBoxFromPrevious(CGLElement* pLoad)
{
    return AddBox(pLoad);
}

int CGLElement::AddBoxToPrevious(CGLElement* pLoad)
{
    return AddBox(pLoad);
}

int CGLElement::AddBoxAt(CGLElement* pLoad, const std::string& /*strKey*/)
{
    return AddBox(pLoad);
}

// Stores the pointer alone: the object held before is neither deleted nor told, and no parent is
// set. FindChildPlace reports this object as kind 2.
void CGLElement::SetHeldObject1(CGLElement* pValue)
{
    m_pHeldObject1 = pValue;
}

CGLElement* CGLElement::GetHeldObject1() const
{
    return m_pHeldObject1;
}

CGLElement* CGLElement::GetHeldObject2() const
{
    return m_pHeldObject2;
}

void CGLElement::SetLoadInfo1(const std::string& /*strText*/)
{
}

void CGLElement::SetLoadInfo2(const std::string& /*strText*/)
{
}

void CGLElement::SetLoadInfo3(const std::string& /*strText*/)
{
}

void CGLElement::SetLoadInfo4(const std::string& /*strText*/)
{
}

void CGLElement::SetBatchID(const std::string& /*strBatchID*/)
{
}

// The result is a reference, so it needs a string that outlives the call; the static one is shared
// by all elements that give this answer.
const std::string& CGLElement::GetBatchID()
{
    static const std::string s_strNone;
    return s_strNone;
}

void CGLElement::SetLoadInfo5(const std::string& /*strText*/)
{
}

CGLElement* CGLElement::GetProductSource(const std::string& /*strProduct*/)
{
    return nullptr;
}

int CGLElement::GetPartType()
{
    return 0;
}

int CGLElement::GetBranchStatus()
{
    return 0;
}

std::string CGLElement::GetLoadInfo1()
{
    return {};
}

std::string CGLElement::GetLoadInfo2()
{
    return {};
}

std::string CGLElement::GetLoadInfo4()
{
    return {};
}

std::string CGLElement::GetLoadInfo3()
{
    return {};
}

int CGLElement::CountContents(const std::string& /*strKey*/)
{
    return 0;
}

int CGLElement::IsInnerPack()
{
    return 0;
}

int CGLElement::CountUnits(const std::string& /*strKey*/)
{
    return 0;
}

int CGLElement::GetBatchNo(const std::string& /*strText*/)
{
    return 0;
}

int CGLElement::GetLoadOffset()
{
    return 0;
}

float CGLElement::GetLoadSpacing()
{
    return 0.0f;
}

int CGLElement::AddBoxAtPosition(CGLElement* /*pLoad*/, double /*x*/)
{
    return 0;
}

bool CGLElement::IsCaseReserved()
{
    return false;
}

bool CGLElement::HasMissingItems()
{
    return false;
}

CGLElement* CGLElement::TakeCartonOfProduct(const std::string& /*strProduct*/, int /*nCount*/)
{
    return nullptr;
}

// Collects up to n units of a product from the elements in m_WorkList and returns them as one
// part, or null when nothing was found. nTaken receives the number really collected, which may be
// less than n. An entry in m_WorkList may not be null, since each is called without a test.
CGLElement* CGLElement::SplitOffCarton(const std::string& strProduct, const std::string& strExt,
                                       int nUnitIndex, int n, int& nTaken)
{
    // Set before the loop because the loop condition reads it, and so that an empty list also
    // reports 0.
    nTaken = 0;
    CGLElement* pFirst = nullptr;
    for (std::size_t i = 0; i < m_WorkList.size() && nTaken < n; ++i)
    {
        int nFrom = 0;
        // Each entry is asked just for what is still open. For n = 10, a first entry that gives 4
        // leaves 6 to ask of the second; once 10 are reached the loop stops and later entries stay
        // untouched.
        CGLElement* pPart =
            m_WorkList[i]->SplitOffCarton(strProduct, strExt, nUnitIndex, n - nTaken, nFrom);
        // An entry that gives no part is passed over, and its nFrom is not counted.
        if (pPart == nullptr)
            continue;
        nTaken += nFrom;
        // The first part stands for the whole amount. Later parts are counted in nTaken and then
        // removed from the document, or the same units would exist twice.
        if (pFirst == nullptr)
            pFirst = pPart;
        else if (m_pDocument != nullptr)
            m_pDocument->RemoveElement(pPart, 0);
    }
    // The first part gets the total, not its own share: 4 and 6 make a picked count of 10. The
    // cast gives null both for no part and for a part of another class, so neither case needs a
    // test of its own.
    if (auto* pWork = dynamic_cast<CBASEWork*>(pFirst))
        pWork->SetPickedCount(nTaken);
    return pFirst;
}

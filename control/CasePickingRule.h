#pragma once

#include "elements/GLElement.h"
#include "platform/Object.h"

#include <string>

class CPickingReturnInfo;
class CQoremuDoc;

// Chooses the cases (folding containers) an instruction-list worker takes from an in/out section
// for one pick: whole complete cases for the ordered number of cases, or cases chosen smallest
// first for the ordered number of loose pieces. Built for one selection and then discarded.
class CCasePickingRule : public CObject
{
public:
    virtual void Init(CQoremuDoc* pDocument, CGLElement* pWorker);
    // Appends the chosen cases to the result list in the order taken. Picking types:
    // "FULL_CASE_ONLY", "HASUU_CASE", "HASUU_CASE_WITH_RETURN", "BARA_INTO_CASE"; a from-child
    // level above 0 means the cases stand on pallets on the section. The return record is filled
    // only when the last case brings more pieces than ordered.
    virtual void SelectCases(CElementList& result, CGLElement* pSection,
                             const std::string& strPickingType, int nFromChildLevel,
                             const std::string& strProduct, int nOuterCount, int nLooseCount,
                             int& nOutCases, int& nOutPieces, CPickingReturnInfo* pReturn);
    // Removes the load at the position of the device's load list and answers it (none when the
    // position is outside the list).
    virtual CGLElement* TakeLoadAt(CGLElement* pDevice, int nPosition);

private:
    void TakeFullCasesFromCarriers(CElementList& result, const std::string& strProduct,
                                   int nOuterCount, int& nOutCases, int& nOutPieces);
    void TakeFullCasesFromSection(CElementList& result, CGLElement* pSection,
                                  const std::string& strProduct, int nOuterCount, int& nOutCases,
                                  int& nOutPieces);
    void TakePieces(CElementList& result, CGLElement* pSection, bool bFromCarriers, bool bSplit,
                    const std::string& strProduct, int nLooseCount, int& nOutPieces,
                    CPickingReturnInfo* pReturn);

    CQoremuDoc* m_pDocument = nullptr;
    CGLElement* m_pWorker = nullptr;
    CElementList* m_pSourceList = nullptr;
};

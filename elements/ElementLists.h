#pragma once

#include "elements/GLElement.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

class CElementDocServices;
class CMessage;
class CObject;

// ---- Removal of elements and loads ----
void SelectForDeletion(CElementDocServices* pDocument, CGLElement* pElement);
void SelectListForDeletion(CElementDocServices* pDocument, const CElementList& list);
void DeleteSelection(CElementDocServices* pDocument);
void RemoveElementsOfList(CElementDocServices* pDocument, CElementList& list, bool bNow);
// Takes the loads of pOwner's lists out of the document, each list emptied first so that no
// removal calls back into it; with bCutLoose a load still parented to pOwner is cut loose first.
void RemoveLoadsOfLists(CGLElement* pOwner, std::initializer_list<CElementList*> lists,
                        bool bCutLoose);
void ReleaseElement(CElementDocServices* pDocument, CGLElement*& pReference);
bool CheckElementInDocument(CElementDocServices* pDocument, CGLElement* pElement);
void RemoveDummyBoxes(CElementList& list, CElementDocServices* pDocument);
CGLElement* TakeDummyBoxAt(CElementList& list, float x);
int CountRealLoads(const CElementList& list);
void DeleteMessages(CGLElement* pElement, std::vector<CMessage*>& list, bool bTrace);
void RecordElementsCommand(CElementDocServices* pDocument, const CElementList& list, int nKind);

// Whether pTarget is pStart or is reached from it through the lists children(p) gives (null for
// an element that holds none). Each element is looked into once, so a damaged model's cycle
// elsewhere ends the walk as well.
template <class FChildren>
bool LeadsBackTo(CGLElement* pStart, const CGLElement* pTarget, FChildren children)
{
    CElementList seen, todo{pStart};
    while (!todo.empty())
    {
        CGLElement* q = todo.back();
        todo.pop_back();
        if (q == pTarget)
            return true;
        const CElementList* pChildren = q != nullptr ? children(q) : nullptr;
        if (pChildren == nullptr || std::find(seen.begin(), seen.end(), q) != seen.end())
            continue;
        seen.push_back(q);
        todo.insert(todo.end(), pChildren->begin(), pChildren->end());
    }
    return false;
}

// ---- List functions ----
CGLElement* RemoveHeadObject(CElementList& list);
CGLElement* FindElementByName(const CElementList& list, const std::string& strName);
bool IndexOfObject(const CElementList& list, const CGLElement* pObject, int& nIndex);
void InsertObjectAt(CElementList& list, CGLElement* pObject, int n);
void CopyPtrListToObList(const CElementList& source, CElementList& destination);
void AppendUnique(CElementList& list, const CElementList& source);
void RemoveDuplicates(CElementList& list);
void SortByTextKey(CElementList& list,
                   int nKey); // 1 destination, 2 sorting code, 3 barcode, 4 route, 8 name
void SortByPositionKey(CElementList& list, int nAxis); // 5 X, 6 height, 7 Y
void SortStringList(std::vector<std::string>& list);
float GetTotalWorkLength(CGLElement* pElement, float fGap, const CElementList* pList);

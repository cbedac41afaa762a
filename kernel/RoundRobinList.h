#pragma once

#include "platform/Object.h"

class CArchive;
class CObList;

// Hands out the objects of a list held elsewhere in turn, wrapping around at the end.
class CRoundRobinList : public CObject
{
    DECLARE_SERIAL(CRoundRobinList)
public:
    CRoundRobinList();
    void Init();
    void Serialize(CArchive& ar) override; // the list is not stored; the owner attaches it

    void SetList(CObList* pList); // not owned; index 0
    CObList* GetList() const { return m_pList; }
    void Reset() { m_nIndex = 0; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; } // a position stored elsewhere
    int SaveIndex();
    // The next object of the class (any object for null), or null when none matches.
    CObject* GetNextOfKind(const CRuntimeClass* pClass);
    // The object at a caller-held index; the index becomes -1 once it comes full circle back
    // to the saved index.
    CObject* GetNextAt(int& nIndex);

    int GetIndex() const { return m_nIndex; }
    int GetSavedIndex() const { return m_nSavedIndex; }

private:
    CObList* m_pList = nullptr;
    int m_nVersion = 2;
    int m_nIndex = -1;
    int m_nSavedIndex = -1;
};

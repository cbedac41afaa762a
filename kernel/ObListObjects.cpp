#include "kernel/ObListObjects.h"

#include "platform/ObList.h"

#include "platform/Safeguards.h"

void DeleteObListObjects(CObList& list)
{
    for (CObject* pObject : list.m_aObjects)
        delete pObject;
    list.m_aObjects.clear();
}

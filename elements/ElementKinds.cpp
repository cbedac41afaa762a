/*
 * Tells whether an object belongs to a named class or one derived from it, comparing names up the
 * runtime class chain.
 */
#include "elements/ElementRegistryServices.h"

#include <cstring>

#include "platform/Safeguards.h"

bool IsKindOfClassName(const CObject* pObject, const char* pszClassName)
{
    if (pObject == nullptr || pszClassName == nullptr)
        return false;
    for (const CRuntimeClass* p = pObject->GetRuntimeClass(); p; p = p->m_pBaseClass)
        if (std::strcmp(p->m_lpszClassName, pszClassName) == 0)
            return true;
    return false;
}

/*
 * Opens a library in the constructor, looks names up through the kept handle and closes it in the
 * destructor. A pointer from FindEntry must not be called once the object is gone.
 */
#include "platform/SystemLibrary.h"

#include <dlfcn.h>

#include "platform/Safeguards.h"

CSystemLibrary::CSystemLibrary(const char* pszFileName)
{
    // dlopen with a null name would return a handle for the program itself.
    if (pszFileName != nullptr && *pszFileName != '\0')
        m_hLibrary = dlopen(pszFileName, RTLD_NOW | RTLD_LOCAL);
}

CSystemLibrary::~CSystemLibrary()
{
    if (m_hLibrary != nullptr)
        dlclose(m_hLibrary);
}

CSystemLibrary::PFN_ENTRY CSystemLibrary::FindEntry(const char* pszName) const
{
    if (m_hLibrary == nullptr || pszName == nullptr)
        return nullptr;
    // An exported function's address, as the system hands it out.
    return reinterpret_cast<PFN_ENTRY>(dlsym(m_hLibrary, pszName));
}

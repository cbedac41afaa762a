#pragma once

// A system library loaded by its file name for as long as the object lives, and the entry
// points it exports. A name without a folder is looked up as the system's loader looks up
// libraries (its library folders, not the working folder).
class CSystemLibrary
{
public:
    explicit CSystemLibrary(const char* pszFileName);
    ~CSystemLibrary();
    CSystemLibrary(const CSystemLibrary&) = delete;
    CSystemLibrary& operator=(const CSystemLibrary&) = delete;

    // The exported entry point of that name; null when the library is not loaded or has none.
    // The caller casts it to the entry point's own type.
    using PFN_ENTRY = void (*)();
    PFN_ENTRY FindEntry(const char* pszName) const;

private:
    void* m_hLibrary = nullptr;
};

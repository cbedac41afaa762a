#pragma once

// An element of class T that sets a flag when it is destroyed, so that a test sees whether the
// model, the history or a holder deleted it, without a sanitizer.
template <class T> class CWatched : public T
{
public:
    // Only remembers the flag to set; the element itself is made as T makes it.
    explicit CWatched(bool* pGone) : m_pGone(pGone) {}
    ~CWatched() override { *m_pGone = true; }

private:
    bool* m_pGone;
};

#pragma once

#include "document/QoremuDoc.h"

// The documents write their trace texts while this lives and go back to what they did before
// after it, however the test ends.
class CScopedTraceTexts
{
public:
    CScopedTraceTexts() : m_bWas(CQoremuDoc::s_bTraceTexts) { CQoremuDoc::s_bTraceTexts = true; }
    ~CScopedTraceTexts() { CQoremuDoc::s_bTraceTexts = m_bWas; }
    CScopedTraceTexts(const CScopedTraceTexts&) = delete;
    CScopedTraceTexts& operator=(const CScopedTraceTexts&) = delete;

private:
    bool m_bWas;
};

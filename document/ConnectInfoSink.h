#pragma once

#include <string>

class CGLElement;
class CQoremuDoc;

// What the connection-information window of a document hears of while it is open: elements
// added and about to be removed, links made and broken. At most one window per document.
class CConnectInfoSink
{
public:
    virtual ~CConnectInfoSink() = default;
    virtual void AddElement(CGLElement* pElement) = 0;
    virtual void RemoveElement(CGLElement* pElement) = 0;
    virtual void AddConnection(CGLElement* pHolder, CGLElement* pTarget,
                               const std::string& strName) = 0;
    virtual void RemoveConnection(CGLElement* pFirst, CGLElement* pSecond) = 0;
};

// The window of a document (null: none is open). Editing calls these, never the step.
void SetConnectInfoSink(const CQoremuDoc* pDoc, CConnectInfoSink* pSink);
CConnectInfoSink* GetConnectInfoSink(const CQoremuDoc* pDoc);

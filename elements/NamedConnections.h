#pragma once

#include "elements/GLElement.h"

#include <cstddef>
#include <string>

struct CRuntimeClass;

// A position in an element's outgoing or incoming connection list; null when it points nowhere.
// Positions stay valid while the list is not changed.
struct CConnectionPos
{
    const CLinkInfoList* m_pList = nullptr;
    std::size_t m_nIndex = 0;

    bool IsNull() const { return m_pList == nullptr; }
    explicit operator bool() const { return m_pList != nullptr; }
};

class CJobInfo;

// Makes the job request that SendJobRequest hands on. The job records live in a higher layer and
// install their maker when they are registered; until then no request is sent.
using PFN_NEW_JOB_REQUEST = CJobInfo* (*)(CGLElement* pRequester, CGLElement* pLoad, int nPriority,
                                          const std::string& strGroup);
void SetJobRequestMaker(PFN_NEW_JOB_REQUEST pfnMake);

// Job managers and job-request routers implement it (they live in a higher layer). The
// receiver owns the request from the call on.
class CJobRequestReceiver
{
public:
    virtual ~CJobRequestReceiver() = default;
    virtual void RequestJob(CJobInfo* pJob, bool bAtHead) = 0;
};

// Flow controllers and dimension lines answer the connection signals through it.
class CConnectionSignalReceiver
{
public:
    virtual ~CConnectionSignalReceiver() = default;
    virtual void AddFlow(int /*nDelta*/) {}              // flow controllers
    virtual void UpdateFor(CGLElement* /*pMeasured*/) {} // dimension lines
};

// Power controllers decide the power of the elements they control.
class CPowerRequestReceiver
{
public:
    virtual ~CPowerRequestReceiver() = default;
    virtual void RequestPower(CGLElement* pElement, int nValue, int nConnection) = 0;
};

// ---- Look-ups on one element's lists ----
CConnectionPos FindConnection(const CGLElement* pElement, const std::string& strName);
CConnectionPos FindIncomingConnection(const CGLElement* pElement, const std::string& strName);
// The element at the position, then the position moves to the next record of the same name
// (null when there is none).
CGLElement* GetNextConnection(const std::string& strName, CConnectionPos& pos);
int CountConnections(const CGLElement* pElement, const std::string& strName);
bool HasNoConnectionNamed(const CGLElement* pElement, const std::string& strName);
CGLElement* FindJobManager(const CGLElement* pElement, const std::string& strName);
bool IsJobManagerOrRouter(const CGLElement* pElement);

// ---- Free functions ----
CGLElement* FindFirstConnection(const CGLElement* pElement, const std::string& strName,
                                CConnectionPos& pos);
void CollectConnectionTargets(const CGLElement* pElement, const std::string& strName,
                              CElementList& list);
// The first element of kind T among the targets of pElement's connection strName (with bIncoming,
// among the elements whose connection strName leads to pElement); null when there is none.
template <class T>
T* FindConnectionOfKind(const CGLElement* pElement, const std::string& strName,
                        bool bIncoming = false)
{
    for (CConnectionPos pos = bIncoming ? FindIncomingConnection(pElement, strName)
                                        : FindConnection(pElement, strName);
         pos;)
        if (auto* p = dynamic_cast<T*>(GetNextConnection(strName, pos)))
            return p;
    return nullptr;
}
bool IsConnectedAs(const CGLElement* pElement, const CGLElement* pTarget,
                   const std::string& strName);
bool HasIncomingConnectionFromClass(const CGLElement* pElement, const CRuntimeClass* pClass,
                                    const std::string& strName, CConnectionPos& pos);
void AddNamedConnectionPair(const std::string& strName, CGLElement* pHolder, CGLElement* pTarget);
void RemoveNamedConnectionPair(const std::string& strName, CGLElement* pHolder,
                               CGLElement* pTarget);
void RemoveLinkRecords(CLinkInfoList& list, const CGLElement* pElement, const std::string& strName);
void RemoveShadowLinkPair(CGLElement* pHolder, CGLElement* pTarget);
bool IsShadowEntry(const CLinkInfo* pRecord);
void DetachConnectionsNamed(CGLElement* pElement, const std::string& strName);
void CopyConnectionList(const CLinkInfoList& source, CLinkInfoList& destination);
void SendJobRequest(const std::string& strName, CGLElement* pRequester, CGLElement* pLoad,
                    int nNumber, const std::string& strJobText, bool bToAll);
// "ControlConnect<n>" for n 1..8, made once.
const std::string& ControlConnectName(int n);
void SignalFlowControllers1(CGLElement* pElement);
void SignalFlowControllers2(CGLElement* pElement);
void UpdateDimensionLines(CGLElement* pElement);
bool MapTargetDeviceVariable(const std::string& strVariable, std::string& strConnection);

#pragma once

#include "platform/ObList.h"
#include "platform/Object.h"

#include <array>
#include <cstdint>
#include <string>

class CGLElement;
class CPickingPatternInfo;

// A job request on its way from a requesting element through routers and job managers to the
// worker that does the job: who asks, where, for which load, with which priority and group,
// and the picking rows that go with it. Whoever holds the request owns it and what it carries.
class CJobInfo;
// A job request that a device hands to a job manager or router: the requester and the load with
// their names and codes, job kind 1, the priority, the job-request group and the load's batch ID.
// The caller owns it. Registering the job records makes it the maker of the requests that named
// connections send.
CJobInfo* NewJobRequest(CGLElement* pRequester, CGLElement* pLoad, int nPriority,
                        const std::string& strGroup);

class CJobInfo : public CObject
{
    DECLARE_SERIAL(CJobInfo)
public:
    CJobInfo() { Reset(nullptr, nullptr); }
    // Requester name and load texts come from the two elements (empty for a null one).
    CJobInfo(CGLElement* pRequester, CGLElement* pLoad) { Reset(pRequester, pLoad); }
    // The requester and load names come from the two elements, so no name texts are taken.
    CJobInfo(CGLElement* pRequester, CGLElement* pLoad, const std::string& strLocation,
             int nJobKind, int nPriority, const std::string& strJobRequestGroup);
    CJobInfo(const CJobInfo& other);
    CJobInfo& operator=(const CJobInfo&) = delete;
    ~CJobInfo() override;

    void Serialize(CArchive& ar) override;

    void SetRecordData(CStringArray* pRow); // takes the row; deletes the one held
    void CopyRecordData(const CStringArray& row);
    void SetPickingInfoList(const CObList& list); // copies of the CPickingInfo records
    void SetRecordListCopy(const CObList& list);  // copies of the rows
    void ShareRecordList(const CObList& list);    // the rows themselves, owned from now on
    void AddRecordRowCopy(const CStringArray& row);
    void AddRecordRow(CStringArray* pRow); // takes the row
    void FreePickingInfoList();
    void FreeRecordList();
    // Writes requester name, location, load name and reserve device into the columns that
    // logical columns 18 to 21 of the table name, where the record row has them.
    virtual void FillRecordRow(const std::array<int, 28>& anColumns);

    std::string m_strTag;
    std::int32_t m_nVersion = 15;
    std::string m_strRequesterName;
    std::string m_strLocation;
    std::int32_t m_nJobKind = 1;
    std::int32_t m_nWorkValue = 0; // not stored
    std::string m_strBatchID, m_strListNo, m_strNote;
    CObList m_listItems; // owned
    std::int32_t m_nPriority = 0;
    std::string m_strLoadName, m_strReserveDeviceName, m_strExtraText;
    std::string m_strTargetDeviceName[8];
    std::string m_strJobRequestGroup;
    std::int32_t m_nQuantity = 0;
    std::int32_t m_nDetailType = 0;
    CObList* m_pPickingInfoList = nullptr;            // owned CPickingInfo records, or none
    CStringArray* m_pRecordData = nullptr;            // owned, or none
    CObList* m_pRecordList = nullptr;                 // owned CStringArray rows, or none
    CPickingPatternInfo* m_pPickingPattern = nullptr; // owned, or none
    std::int32_t m_bHasRecordList = 0;
    std::string m_strParentBarCode, m_strDestination, m_strShiwakeCode, m_strBarCode;
    // The element a job manager last found under m_strRequesterName, with the name and the
    // document's count of changes that could alter the answer (not stored; a copy starts
    // without it).
    struct SFoundRequester
    {
        const void* pDocument = nullptr;
        std::string strName;
        CGLElement* pElement = nullptr;
        std::uint64_t nChanges = 0;
    };
    SFoundRequester m_FoundRequester;

private:
    void Reset(CGLElement* pRequester, CGLElement* pLoad);
};

void RegisterJobRecordClasses(CRuntimeRegistry& reg);

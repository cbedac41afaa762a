#pragma once

#include <string>
#include <vector>

class CObject;
class CObList;

// An element that stands for the warehouse host: workers ask it where pallets go, what to pick
// and ship and which labels to print, and report finished work to it. Each operation takes the
// asking worker's name first; the answer comes back later through the worker's answer operations.
// An element that is no partner ignores queries and reports, and the worker keeps waiting.
class CCommunicationPartner
{
public:
    virtual ~CCommunicationPartner() = default;

    // ---- Queries ----
    virtual int CommQueryDeliveryInfo(const std::string& strWorker,
                                      const std::string& strPallet) = 0;
    virtual int CommQueryNextDeliveryInfo(const std::string& strWorker) = 0;
    virtual int CommQueryEntryLocation(const std::string& strWorker, const std::string& strPallet,
                                       const std::string& strMode) = 0;
    virtual int CommQueryReentryLocation(const std::string& strWorker, const std::string& strPallet,
                                         const std::string& strMode) = 0;
    virtual int CommQueryShippingLocation(const std::string& strWorker) = 0;
    virtual int CommQueryPickingInfo(const std::string& strWorker) = 0;
    virtual int CommQueryPickingInfo2(const std::string& strWorker,
                                      const std::string& strLabelNo) = 0;
    virtual int CommQueryPickingInfo3(const std::string& strWorker,
                                      const std::string& strPickingListNo) = 0;
    virtual int CommQueryPalletPickingInfo(const std::string& strWorker,
                                           const std::string& strPallet) = 0;
    virtual int CommQueryPalletPickingInfo2(const std::string& strWorker,
                                            const std::string& strPallet) = 0;
    virtual int CommQueryLabelInfo(const std::string& strWorker, const std::string& strHomeNo,
                                   const std::string& strProductInfo, int nShippingCount) = 0;
    virtual int CommRequestLabelInfo(const std::string& strWorker, CObject* pResults) = 0;

    // ---- Reports ----
    virtual int CommReportDeliverComplete(const std::string& strWorker, CObject* pInfo) = 0;
    virtual int CommReportEntryComplete(const std::string& strWorker,
                                        const std::string& strLocation) = 0;
    virtual int CommReportReentryComplete(const std::string& strWorker,
                                          const std::string& strLocation) = 0;
    virtual int CommReportRealEntry(const std::string& strWorker, const std::string& strLocation,
                                    CObList& products) = 0;
    virtual int CommReportRealPicking(const std::string& strWorker, CObject* pResults) = 0;
    virtual int CommReportPalletProductsLink(const std::string& strWorker,
                                             const std::string& strPallet,
                                             const std::string& strText2, CObList& products) = 0;
    virtual int CommReportJobEnd(const std::string& strWorker) = 0;
    // Kinds 1 to 3 of the picking-complete report.
    virtual int CommReportPickingComplete(const std::string& strWorker, int nKind) = 0;
    virtual int CommReportTantou(const std::string& strWorker, const std::string& strEmployee,
                                 const std::string& strJobArea, const std::string& strJobType,
                                 const std::string& strJobProcess) = 0;
};

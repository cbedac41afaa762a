#pragma once

#include "data/PickingRecords.h"
#include "elements/PackRuleWorker.h"

#include <string>
#include <vector>

class CGLElement;
class CGLOricon;
class CGLPalletOfBara;
class CObList;
class CQoremuDoc;

// Counts the pieces of a load in hand off the worker's list of missing pieces.
class CMissingPackRule
{
public:
    virtual ~CMissingPackRule() = default;
    void Init(CQoremuDoc* pDoc, CGLElement* pWorker);

    // Serves the rows of the product with the pieces available (-1: an unlimited carton): 1 when
    // they are used up (a row reduced or removed on the last piece), 0 when pieces remain or the
    // mode is not served.
    static int ConsumeMissing(const std::string& strMode, const std::string& strProduct,
                              int nAvailable, CObList& missing,
                              const CPickingPatternInfo::ColumnTable& columns);
    // Places the load (a carrier of loose goods or a single carton) into the receiver by the
    // pack mode once its pieces are counted off the worker's missing list; 1 when placed.
    virtual int Run(const std::string& strMode, CGLElement* pReceiver, CGLElement* pLoad,
                    const CPickingPatternInfo::ColumnTable& columns);
    // The same with the worker as the receiver.
    int Run(const std::string& strMode, CGLElement* pLoad,
            const CPickingPatternInfo::ColumnTable& columns)
    {
        return Run(strMode, m_pWorker, pLoad, columns);
    }

private:
    int CountOff(const std::string& strMode, CGLElement* pCarton,
                 const CPickingPatternInfo::ColumnTable& columns);
    int HandCartonsToWorker(const std::string& strMode, CGLPalletOfBara* pPallet,
                            const CPickingPatternInfo::ColumnTable& columns);
    int CountOffAndPutBack(const std::string& strMode, CGLPalletOfBara* pPallet,
                           const CPickingPatternInfo::ColumnTable& columns);
    int HandOverCarrier(CGLPalletOfBara* pPallet, int nMode);

    CQoremuDoc* m_pDoc = nullptr;
    CGLElement* m_pWorker = nullptr;
    CPackRuleWorker* m_pRules = nullptr;
    CGLElement* m_pReceiver = nullptr; // of the running procedure
};

// Repacks the pieces that picking records name from the load the worker carries into new
// folding containers, which go onto a target device.
class CKowakePackRule
{
public:
    virtual ~CKowakePackRule() = default;
    void Init(CQoremuDoc* pDoc, CGLElement* pWorker);

    // With fewer available than required the source is used up; else what is left over.
    static void SplitQuantity(int nRequired, int nAvailable, int& nLeft, int& nStillRequired);

    struct CRequest
    {
        std::string strMode; // "ALL_IN_ONE": one container for every record
        std::string strCode, strDestination, strSecondDestination;
        const CObList* pPickings = nullptr; // CPickingInfo records
        float fLength = 0.6f, fWidth = 0.4f, fHeight = 0.3f;
        bool bReturn = false;
        const CObList* pReturns = nullptr; // CPickingReturnInfo records
    };
    // Answers 1 when containers went onto the target; bLeftOver tells that some sources with
    // pieces left went with them.
    virtual int Run(CGLElement* pTarget, const CRequest& request, int& bLeftOver);

private:
    CGLOricon* NewContainer(const CRequest& request);
    void TakeInto(CGLOricon* pNew, const std::string& strProduct, int nRequired,
                  std::vector<CGLElement*>& sources);

    CQoremuDoc* m_pDoc = nullptr;
    CGLElement* m_pWorker = nullptr;
    CPackRuleWorker* m_pRules = nullptr;
};

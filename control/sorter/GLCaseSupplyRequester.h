#pragma once

#include "elements/GLElement.h"
#include "platform/ObList.h"

#include <cstdint>
#include <string>
#include <vector>

class CJobInfo;
class CMessage;

// Asks for empty cases to be brought to the pack stations of a chute sorter when a batch
// starts: for every linked pack station whose chute takes part in the batch it reserves a place
// and sends a job request, tells the sorter controller which chutes it requested and, step by
// step, which of them are supplied again.
class CGLCaseSupplyRequester : public CGLElement
{
    DECLARE_SERIAL(CGLCaseSupplyRequester)
public:
    static constexpr int CLASS_VERSION = 4;

    CGLCaseSupplyRequester();
    ~CGLCaseSupplyRequester() override;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    bool TakesSteps() override { return true; }
    int IsConcreteClass() override { return 1; }
    std::string GetWorkArea() override { return m_strWorkingArea; }
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    int ResetForRun() override;
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    virtual void RequestForBatch(const std::vector<CMessage*>& rows, const std::string& strBatch);
    // The sorter controller's entry: 1 with the number of requested chutes in nCount when the
    // plan's entry code matches the requester's area and type, else 0.
    virtual int StartBatch(const std::vector<CMessage*>& rows, int& nCount,
                           const std::string& strBatch, const std::string& strPlanKey,
                           const std::string& strPick);
    virtual void SetWorkingArea(const std::string& s) { m_strWorkingArea = s; }
    std::string GetWorkingArea() { return m_strWorkingArea; }
    virtual std::string GetWorkType() { return m_strWorkType; }
    virtual void SetWorkType(const std::string& s) { m_strWorkType = s; }

    std::int32_t m_nVersion = CLASS_VERSION;
    std::string m_strWorkType;
    std::string m_strWorkingArea;
    std::int32_t m_nOutstanding = 0;
    CMapStringToString m_RequestedChutes;
    std::vector<CJobInfo*> m_PendingRequests; // owned

private:
    CGLElement* FindController();
    void RetryPending();
    void DeletePending();
};

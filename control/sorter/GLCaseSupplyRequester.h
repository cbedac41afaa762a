#pragma once

#include "elements/CachedConnection.h"
#include "elements/GLElement.h"
#include "platform/ObList.h"

#include <cstdint>
#include <string>
#include <vector>

class CJobInfo;
class CMessage;
class CGLQUVPackStation;
class CGLQUVTerminal;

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
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }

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
    // A pack station on ControlConnect1 with its terminal, kept between steps: the terminal is
    // sought again once the station's connections have changed.
    struct SStation
    {
        CGLQUVPackStation* pStation = nullptr;
        CGLQUVTerminal* pTerminal = nullptr;
        std::uint32_t nStationChanges = 0;
        bool bTerminalKnown = false;
    };
    // The station a pending request was made for, kept with it: one read from a file is found
    // by name once, at its first retry.
    struct SPendingStation
    {
        CGLElement* pElement = nullptr; // the element of the request's name when it was found
        SStation station;               // its pack station and terminal, where it is one
        bool bKnown = false;
    };

    CGLElement* FindController();
    CGLElement* FindManager();
    void KeepStations();
    CGLQUVTerminal* TerminalOf(SStation& station);
    void RetryPending();
    void DeletePending();

    CCachedConnection m_Controller; // the first sorter controller on incoming ControlConnect7
    CCachedConnection m_Manager;    // the job manager found on JobRequestConnect1
    std::vector<SStation> m_Stations;
    std::uint32_t m_nStationLinks = 0;
    bool m_bStationsKnown = false;
    std::vector<SPendingStation> m_PendingStations; // by m_PendingRequests' index
};

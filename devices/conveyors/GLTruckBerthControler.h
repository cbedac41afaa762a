#pragma once

#include "devices/conveyors/GLConveyer.h"

#include <string>
#include <vector>

class CGLTruckBerthPalDepalSectionConveyer;

// Decides to which truck berth each pallet arriving on a way-in conveyor goes. Its berths are
// its "TruckBerthList1" targets (berths with a palletizing or depalletizing form, matched to a
// pallet by bar code or sorting code) and its "TruckBerthList2" targets (plain berths, taken in
// turn from a start position); "ConnectWayIn" and "ConnectWayOut" name its way conveyors. A
// matched pallet gets the route code that the berth's branch rule follows, and the berth is
// reserved for it. A pallet parked in a plain berth is sent on to a list-1 berth once one fits.
class CGLTruckBerthControler : public CGLElement
{
    DECLARE_SERIAL(CGLTruckBerthControler)
public:
    CGLTruckBerthControler();
    ~CGLTruckBerthControler() override;

    void Serialize(CArchive& ar) override;
    void UpdateChildList(const CElementList& elements) override;
    void InitializeElement() override;
    int ResetForRun() override;
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    bool TakesSteps() override { return true; }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void AddConnection(const std::string& strName, CGLElement* pElement) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;

    // A pallet arrived on a way-in conveyor: it waits there, the conveyor stopped, for a berth.
    void AddWaitingLoad(CGLElement* pPallet);
    // A pallet arrived on a way-out conveyor: it is no longer the controller's concern.
    void RemoveWaitingLoad(CGLElement* pPallet);
    // Links every berth of the given elements (the model's) again, each list sorted by number.
    void LinkAllBerths(const CElementList& elements);

    // The decisions, one pallet at a time (also used by the step).
    bool ReleaseToList1();
    bool AssignToList1Berth(CGLElement* pPallet);
    bool AssignToList2Berth(CGLElement* pPallet);
    void AssignLoadToBerth(CGLTruckBerthPalDepalSectionConveyer* pBerth, CGLElement* pPallet);

    const CElementList& GetWaitingList() const { return m_WaitingList; }
    std::string GetLoadedDestination() { return m_strLoadedDestination; }
    void SetLoadedDestination(std::string str) { m_strLoadedDestination = std::move(str); }
    std::string GetEmptyDestination() { return m_strEmptyDestination; }
    void SetEmptyDestination(std::string str) { m_strEmptyDestination = std::move(str); }
    int GetLoadedStart() { return m_nLoadedStart; }
    void SetLoadedStart(int n) { m_nLoadedStart = n; }
    int GetEmptyStart() { return m_nEmptyStart; }
    void SetEmptyStart(int n) { m_nEmptyStart = n; }

    static const std::string& List1Name();
    static const std::string& List2Name();
    static const std::string& WayInName();
    static const std::string& WayOutName();

private:
    // The berths of both lists in link order, resolved when the links change (not by name in
    // the step).
    void RefreshBerthLists();
    void RefreshBerthListsIfChanged();
    void KeepRoutedPalletsMoving();

    int m_nClassVersion = 2;
    CElementList m_WaitingList; // not owned, in order of arrival
    std::string m_strLoadedDestination;
    std::string m_strEmptyDestination;
    int m_nLoadedStart = 0;
    int m_nEmptyStart = 0;
    std::vector<CGLTruckBerthPalDepalSectionConveyer*> m_List1; // not owned
    std::vector<CGLTruckBerthPalDepalSectionConveyer*> m_List2;
    std::uint32_t m_nLinkChangesSeen = 0;
    bool m_bListsKnown = false;
    std::string m_strRouteCode; // reused
};

// A way-in or way-out conveyor of a berth controller: it tells the controller when a pallet
// arrives on it.
class CGLTruckBerthConveyer : public CGLConveyer
{
    DECLARE_SERIAL(CGLTruckBerthConveyer)
public:
    CGLTruckBerthConveyer();
    ~CGLTruckBerthConveyer() override;

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    int AddBox(CGLElement* pLoad) override;

    // A controller names this conveyor its way in (known from the controller's links, read
    // again when they change or the model is read, and from the last load that arrived; the
    // step reads it instead of the links).
    bool IsWayIn() const { return m_bWayIn; }
    void MarkWayIn() { m_bWayIn = true; }

private:
    int m_nWayVersion = 1;
    bool m_bWayIn = false; // not saved
};

bool IsTruckBerthConveyer(const CGLElement* pElement);
// Command 33900: the selected controller links every berth of the model again.
void RegisterTruckBerthCommands();

#pragma once

#include "control/Denpyou.h"
#include "elements/GLElement.h"
#include "elements/ManagerNotices.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// Keeps the slips of the installation and turns their progress into job requests. Part sources
// register the slips they make; each load put on a pallet of a watched device counts against
// the slip its batch ID names; an item that reaches its plan, and a slip whose items all have,
// ask the controlled stocks for the locations of the matching loads and send one job request
// per location to a job manager.
class CGLDenpyouKanriMgr : public CGLElement, public CSlipNoticeReceiver
{
    DECLARE_SERIAL(CGLDenpyouKanriMgr)
public:
    static constexpr int SLIP_MANAGER_VERSION = 2;

    CGLDenpyouKanriMgr();
    ~CGLDenpyouKanriMgr() override;
    CGLDenpyouKanriMgr(const CGLDenpyouKanriMgr&) = delete;
    CGLDenpyouKanriMgr& operator=(const CGLDenpyouKanriMgr&) = delete;

    void InitializeElement() override;
    int ResetForRun() override; // the slips go
    void OnDocumentClose() override;
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    void Serialize(CArchive& ar) override;

    // Takes the slip under its key; refused (box 450, the caller keeps it) when the key is
    // empty or registered already.
    bool RegisterSlip(CDenpyou* pSlip);
    // Counts the load against the slip its batch ID names and sends the job requests of what
    // it completed; box 120 for a load of no registered slip.
    void CountLoad(CGLElement* pLoad) override;
    // One job request per location of a matching load in each controlled stock (mode 0: the
    // load's item code, 1: its batch ID), to the first job manager on the connection.
    void SendJobs(const std::string& strKey, int nMode, const std::string& strConnection,
                  const std::string& strJobText);

    int GetItemKeyMode() const { return m_nItemKeyMode; }
    void SetItemKeyMode(int n) { m_nItemKeyMode = n; }
    const CDenpyou* FindSlip(const std::string& strKey) const;
    std::size_t GetSlipCount() const { return m_Slips.size(); }

private:
    void DeleteSlips() { m_Slips.clear(); }

    std::int32_t m_nVersion = SLIP_MANAGER_VERSION;
    std::int32_t m_nItemKeyMode = 0;
    std::map<std::string, std::unique_ptr<CDenpyou>> m_Slips; // owned, by key
};

// The services part sources and stocks ask of the slip managers that name them.
// The item-key mode of the first slip manager naming the element under ControlConnect2; 0.
int GetSlipGroupingMode(CGLElement* pElement);
// Registers the slip with the first slip manager naming the element under ControlConnect2; a
// slip that no manager takes is deleted.
void HandSlipToManager(CGLElement* pElement, CDenpyou* pSlip);
// Whether a slip manager names the element under ControlConnect1.
bool IsControlledBySlipManager(CGLElement* pElement);

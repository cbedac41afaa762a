#pragma once

#include "elements/GLElement.h"

#include <string>
#include <vector>

// Chooses in turn the output ("DeliveryDeviceConnect1") a load is delivered to. A conveyor output
// belongs to the group of its GroupNo, any other output to every group. Per group number asked
// about it keeps the output the next search starts at, one output of the group further after
// each choice; an output is chosen only when its room takes the load's length. It holds and
// moves no loads itself.
class CGLRoundRobinDeliveryDevice : public CGLElement
{
    DECLARE_SERIAL(CGLRoundRobinDeliveryDevice)
public:
    CGLRoundRobinDeliveryDevice();

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    int ResetForRun() override { return 1; } // the turns go on over runs
    int AddBox(CGLElement* /*pLoad*/) override { return 0; }
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    // 1 with the chosen output's name in strName; 0 when none has room (name emptied) or the
    // group has no output (name left as it was).
    int SelectOutput(CGLElement* pLoad, std::string& strName, int nGroup);
    // Indexes into the current outputs; -1 for none.
    int FindFirstOutput(int nGroup);
    int FindNextOutput(int nGroup, int nPosition);
    int GetGroupEntryCount() const { return static_cast<int>(m_Entries.size()); }

private:
    struct SGroupEntry
    {
        int nGroup = 0;
        // The output the next search starts at, found again in the current outputs; when it is
        // no longer an output the search starts at the group's first.
        CGLElement* pStart = nullptr;
    };
    void CollectOutputs();
    static bool Belongs(CGLElement* pOutput, int nGroup);
    int IndexOf(const CGLElement* pOutput) const;

    int m_nVersion = 1;
    std::vector<SGroupEntry> m_Entries; // in the order of the first question; not stored
    CElementList m_Outputs;             // filled per question
};

#pragma once

#include "elements/GLElement.h"

#include <string>

// Tells a worker where to pick up next: of its delivery elements ("DeliveryDeviceConnect1"), in
// turn, the next one that holds a load. It moves no loads itself.
class CGLPickupCheckDevice : public CGLElement
{
    DECLARE_SERIAL(CGLPickupCheckDevice)
public:
    CGLPickupCheckDevice();
    ~CGLPickupCheckDevice() override;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    CGLElement* Create() override;
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    // 1 with the name of the next delivery element after the one named last that holds a load;
    // 0, the name unchanged, when none does.
    int FindNextDeliveryDevice(std::string& strName);

private:
    int m_nVersion = 1;
    // The element named last: the next search starts after it where it now stands in the list;
    // none, or no longer in the list, starts at the first entry.
    CGLElement* m_pLastNamed = nullptr;
    CElementList m_Deliveries; // collected at each search (kept for its room)
};

#pragma once

#include "devices/storage/GLKarioki.h"

#include <cstdint>
#include <string>

// The place beside a sorter chute where the container being packed stands. The chute's
// terminal drops its loads into the container; when a box is complete the station asks for a
// worker to take the container away and counts as closed until a load leaves it.
class CGLQUVPackStation : public CGLKarioki
{
    DECLARE_SERIAL(CGLQUVPackStation)
public:
    static constexpr int PACK_VERSION = 2;

    CGLQUVPackStation();
    CGLQUVPackStation(float x, float fHeight, float y, const std::string& strName, int nNumber,
                      CElementDocServices* pDocument);

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int IsConcreteClass() override { return 1; }
    void GetStandardProperties(CPropertyList& list) override;
    int HasPendingWork() override; // a reservation with a count
    bool HoldsAnything() override; // a real load
    bool IsCaseReserved() override { return HasPendingWork() != 0; }
    int FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode) override;
    int TakeNextLoad(CGLElement** ppOut) override;
    int ResetForRun() override;
    void ShowContextMenu() override;
    int GetToolCategory() override { return 4; } // the connections submenu of menu 442
    int AddBox(CGLElement* pLoad) override;
    void Draw(CQoremuView* pView) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void ExchangeProfileDefaults(int bWrite) override;
    // Reference points from the placement frame: the top, the output side and the input side
    // (by the station's output and input directions).
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;
    void GetLabelPosition2(float* pX, float* pZ, float* pY) override;
    void GetEndPointA(float* pX, float* pZ, float* pY) override;
    // The world position of the station's origin, from the placement frame.
    float GetWorldPositionX(int nIndex = 0) override;
    float GetWorldPositionZ(int nIndex = 0) override;
    float GetWorldPositionY(int nIndex = 0) override;

    // The first element that holds the station on its ControlConnect1 and is a terminal.
    virtual CGLElement* GetTerminal();
    // Closed while a take-away request is open and a container still stands here.
    virtual int IsClosed();
    // Asks the job manager to take the container away; the manager's answer, or 0.
    using CGLElement::RequestJob;
    virtual int RequestJob();
    // The first real load (not a reservation placeholder), or null.
    virtual CGLElement* GetContainer();

    std::int32_t m_nPackVersion = PACK_VERSION;
    std::int32_t m_bContainerJobRequested = 0;
};

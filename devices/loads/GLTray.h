#pragma once

#include "elements/GLElement.h"

#include <string>

// One tray of a compact sorter: a small carrier that rides the sorter's ring of sections, holds
// at most one load (the first holder) and puts it off sideways at the output section that the
// load's destination names. The sorter moves the trays, copies its rotations into them for the
// drawing and stops or releases them together through the stop flag, which swallows exactly one
// move of the tray.
class CGLTray : public CGLElement
{
    DECLARE_SERIAL(CGLTray)
public:
    CGLTray();
    CGLTray(float x, float z, float y, const std::string& strName, int nNumber,
            CElementDocServices* pDocument, CGLElement* pParent);
    ~CGLTray() override;

    // Simulation
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override
    {
        return m_pHeldObject1 != nullptr ? 0.0f : 1.0f;
    }
    float GetSpeed() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    // The element's move answers nothing here: no caller asks whether a move was swallowed.
    void MoveBy(float dx, float dz, float dy) override;
    void SetPositionXY(float x, float y) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    int ResetForRun() override;
    bool TakesSteps() override { return true; }
    // Applying settings has nothing to rebuild on a tray: it answers done, as loads do.
    int InitializeDeviceLink() override { return 1; }

    // Drawing: the body tilted by the carrier's slope, its mat and the held load on top.
    void Draw(CQoremuView* pView) const override;

    // Archive and properties
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;

    int IsStopped() const { return m_bStopped; }
    void SetStopped() { m_bStopped = 1; }
    void ClearStopped() { m_bStopped = 0; }
    int TestAndSetStopped();
    float GetCarrierRotationX() const { return m_fCarrierRotationX; }
    float GetCarrierRotationZ() const { return m_fCarrierRotationZ; }
    float GetCarrierRotationY() const { return m_fCarrierRotationY; }
    float SetCarrierRotationX(float f);
    float SetCarrierRotationZ(float f);
    float SetCarrierRotationY(float f);
    float GetPuttingSpeed() const { return m_fPuttingSpeed; }
    void SetPuttingSpeed(float f) { m_fPuttingSpeed = f; }

private:
    void DrawWing(float fSign) const;

    float m_fCarrierRotationX = 0.0f; // degrees, the carrier's turns copied for drawing
    float m_fCarrierRotationZ = 0.0f;
    float m_fCarrierRotationY = 0.0f; // with the slope of a curved or vertical section
    int m_bStopped = 0;               // the next move is dropped
    float m_fPuttingSpeed = 0.58f;    // m/s, sideways put-off of the load
    int m_nVersion = 2;
};

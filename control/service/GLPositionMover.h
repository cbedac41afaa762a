#pragma once

#include "elements/CountInput.h"
#include "elements/GLElement.h"

#include <string>
#include <vector>

// Moves other elements without carrying them. At every run reset it lays the elements linked to
// it by reference evenly out along a fixed oval track centred on itself; during the run it
// shifts and turns every element of its target list at constant rates per second.
class CGLPositionMover : public CGLElement, public CCountInput
{
    DECLARE_SERIAL(CGLPositionMover)
public:
    // The oval: two runs of 24 m, 0.6 m apart, joined by half circles of 0.3 m.
    static constexpr float TRACK_RUN = 24.0f;
    static constexpr float TRACK_RADIUS = 0.3f;
    static constexpr float TRACK_LENGTH = 49.884956f;

    CGLPositionMover();

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    int GetValue(const std::string& strName, CMessageParam& param) override;
    int SetValue(const std::string& strName, CMessageParam& param) override;

    bool TakesSteps() override { return true; }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    void SetCountInput(int nValue) override { m_nInputValue = nValue; } // kept, not used
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    // The place on the track at arc position d (0..TRACK_LENGTH), relative to the mover: x
    // along its length, y across, and the turn about the height axis in degrees.
    static void PlaceOnTrack(float d, float& x, float& y, float& fRotation);

    float GetXIncrement() { return m_afRates[0]; }
    void SetXIncrement(float f) { m_afRates[0] = f; }
    float GetYIncrement() { return m_afRates[1]; }
    void SetYIncrement(float f) { m_afRates[1] = f; }
    float GetZIncrement() { return m_afRates[2]; }
    void SetZIncrement(float f) { m_afRates[2] = f; }
    float GetXRotIncrement() { return m_afRates[3]; }
    void SetXRotIncrement(float f) { m_afRates[3] = f; }
    float GetYRotIncrement() { return m_afRates[4]; }
    void SetYRotIncrement(float f) { m_afRates[4] = f; }
    float GetZRotIncrement() { return m_afRates[5]; }
    void SetZRotIncrement(float f) { m_afRates[5] = f; }
    int GetInputValue() const { return m_nInputValue; }
    float GetTrackOffset() const { return m_fTrackOffset; }

private:
    float m_fTrackOffset = 0.2f; // m; arc position of the first neighbour
    int m_nVersion = 1;
    // m/s along X, the height and Y; degrees/s about X, the height axis and Y.
    float m_afRates[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    int m_nInputValue = 0; // stored only
};

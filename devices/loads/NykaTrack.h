#pragma once

#include "elements/GLElement.h"

#include <string>

// The receiving truck: a drawn truck body at a receiving bay. It takes no steps and holds no
// loads; a special part source that names it under "ControlConnect1" shows it while its
// delivery is being unloaded. Length, Height and Width hold the size of one body unit of the
// drawing; the user sees and sets the overall size (the display size) derived from them.
class CGLNykaTrack : public CGLElement
{
    DECLARE_SERIAL(CGLNykaTrack)
public:
    CGLNykaTrack();
    CGLNykaTrack(float x, float fHeight, float y, const std::string& strName, int nId,
                 CElementDocServices* pDocument);

    // Drawing
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    // Archive, properties, profile
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);
    // Settings were changed from outside: the spare value is raised to 1.0; the sizes stay.
    int InitializeDeviceLink() override;

    // ---- Display size (metres overall at Scale 1) ----
    virtual void SetTruckHeight(float f) { m_fHeight = f * (1.0f / 22.0f); }
    virtual void SetTruckLength(float f) { m_fLength = f * (1.0f / 2.68f); }
    virtual void SetTruckWidth(float f) { m_fWidth = f * (1.0f / 1.75f); }
    virtual float GetTruckHeight() { return m_fHeight * 22.0f; }
    virtual float GetTruckLength() { return m_fLength * 2.68f; }
    virtual float GetTruckWidth() { return m_fWidth * 1.75f; }
    float GetSpareValue() const { return m_fSpareValue; }
    void SetSpareValue(float f) { m_fSpareValue = f; }

private:
    void DrawWheel() const;
    void DrawHubCap() const;

    int m_nClassVersion = 3;
    float m_fSpareValue = 1.0f;
};

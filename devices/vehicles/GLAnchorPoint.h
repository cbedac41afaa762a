#pragma once

#include "elements/GLElement.h"

#include <array>
#include <string>
#include <vector>

class CAnchorTable;

// A routing node of the floor plan: given a key text it answers which element comes next, the
// target of the first rule whose key matches, else its default next element. ControlConnect1
// links the default (at most one), ControlConnect2 the rule targets. It holds no loads.
class CGLAnchorPoint : public CGLElement
{
    DECLARE_SERIAL(CGLAnchorPoint)
public:
    CGLAnchorPoint();
    ~CGLAnchorPoint() override;

    // Routing
    // The next element for the key, marked lit with NextLight on; null for none.
    CGLElement* GetNextByKey(const std::string& strKey);
    // Sets the anchor's own lit mark while NextLight is on.
    void SetLit(int bLit);
    int ResetForRun() override;
    // A new default next element replaces the old one.
    void AddConnection(const std::string& strName, CGLElement* pElement) override;
    // Opening the anchor puts the active view into linking its default next element.
    void OnDoubleClick() override;

    // The frame is recaptured when the anchor moved or turned since it was captured.
    CLocalMatrixCalculator* GetLocalFrame() override;

    // Drawing: reads state only
    void Draw(CQoremuView* pView) const override;

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void GetStandardProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    int GetNextLight() { return m_bNextLight; }
    void SetNextLight(int bOn) { m_bNextLight = bOn ? 1 : 0; }
    void SetPatternMode(int nMode) { m_nPatternMode = nMode; }
    void SetUseDefault(int bUse) { m_bUseDefault = bUse; }
    // Appends a rule: key, target name, blocking flag.
    void AddRule(const std::string& strKey, const std::string& strTarget, int bBlocking);
    std::size_t GetRuleCount() const { return m_Rules.size(); }

private:
    void DeleteRules();
    void WriteProfile(const std::string& strSection, const std::string& strFile);
    void ReadProfile(const std::string& strSection, const std::string& strFile);

    int m_bNextLight = 1;
    int m_nPatternMode = 0; // nonzero: rule keys are name patterns
    int m_bUseDefault = 1;
    int m_nClassVersion = 3;
    std::vector<CAnchorTable*> m_Rules;        // owned, in table order
    std::array<float, 6> m_afFramePlacement{}; // position and rotation at the frame's capture
};

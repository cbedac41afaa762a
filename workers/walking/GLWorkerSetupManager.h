#pragma once

#include "elements/GLElement.h"

#include <string>

// Marks the place of a model's worker set-up: a box that keeps the name pattern of the set-up
// data files and is saved with the model. It takes no steps and reads no file; it cannot be
// copied (the copy command says so and leaves the model as it was).
class CGLWorkerSetupManager : public CGLElement
{
    DECLARE_SERIAL(CGLWorkerSetupManager)
public:
    CGLWorkerSetupManager();
    ~CGLWorkerSetupManager() override;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    CGLElement* Create() override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    const std::string& GetDataFilePattern() const { return m_strDataFilePattern; }
    void SetDataFilePattern(const std::string& str) { m_strDataFilePattern = str; }

private:
    int m_nModeWord = 1;
    std::string m_strDataFilePattern = "*.dat";
};

#pragma once

#include "workers/GLInstructionListMan.h"

#include <QDialog>

class QListWidget;

// The variables window of one worker (template 220): the global and the worker's variables in
// a sorted list (control 1454), a refresh button (1151) and OK (1), which closes the window.
// The worker owns it and reuses it for every showing.
class CParametersOfILMDlg : public QDialog, public CGLInstructionListMan::IVariablesWindow
{
public:
    explicit CParametersOfILMDlg(CGLInstructionListMan& worker);

    void ShowAndRefresh() override;
    void OnRefresh();
    QListWidget* GetList() const { return m_pList; }

    // Makes the program's workers show this window.
    static void Install();

private:
    CGLInstructionListMan& m_Worker;
    QListWidget* m_pList;
};

#pragma once

#include "shell/TimingDialogBar.h"

class CQoremuDoc;
class QListWidget;

// The viewpoint list bar: the names of the active document's saved view sets; picking one
// brings the document's views to that set.
class CViewPointBar : public CInitDialogBar
{
    Q_OBJECT
public:
    explicit CViewPointBar(QWidget* pParent = nullptr);

    bool OnInitDialogBar() override { return true; }
    // The document that became active; nothing when it is the one shown already.
    void SetDocument(CQoremuDoc* pDoc);
    CQoremuDoc* GetDocument() const { return m_pDoc; }
    QListWidget* GetList() const { return m_pList; } // control 2343
    int GetHorizontalExtent() const { return m_nHorizontalExtent; }
    // Applies the selected set to the document's views; a name the document no longer has is
    // passed over.
    void OnSelectViewPointSet();

protected:
    void CreateControls() override;

private:
    // The list scrolls sideways as far as its widest name, plus 5 pixels.
    void FitHorizontalExtent();

    CQoremuDoc* m_pDoc = nullptr;
    QListWidget* m_pList = nullptr;
    int m_nHorizontalExtent = 0; // pixels
};

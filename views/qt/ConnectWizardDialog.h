#pragma once

#include "devices/conveyors/ConveyerConnector.h"

#include <QDialog>

#include <map>

class CGLElement;
class QAbstractButton;
class QLabel;
class QPushButton;
class QRadioButton;

// Asks how two picked conveyors are joined: page 1 the kind of connection (straight, turns or
// curves), page 2 the line of each element for elements with branch lines. Finishing checks the
// choice with the connection builder; a refusal shows its reason and keeps the wizard open.
class CConnectWizardDialog : public QDialog
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_STRAIGHT = 2076,
        IDC_KIND_FRAME = 2077,
        IDC_TURN = 2078,
        IDC_CURVE = 2079,
        IDC_KIND_PICTURE = 2080,
        IDC_FIRST_PICTURE = 2081,
        IDC_FIRST_LINE = 2082, // .. 2084
        IDC_SECOND_PICTURE = 2085,
        IDC_SECOND_LINE = 2086, // .. 2088
        IDC_BACK = 2089,
        IDC_NEXT = 2090,
        IDC_FIRST_LABEL = 2091,
        IDC_SECOND_LABEL = 2092,
        IDC_KIND_TEXT = 2093,
    };

    CConnectWizardDialog(CGLElement* pFirst, CGLElement* pSecond, QWidget* pParent = nullptr);

    const SConnectChoice& GetChoice() const { return m_Choice; }
    int GetPage() const { return m_nPage; }
    QWidget* GetControl(int nId) const;
    // The picture a box shows: the bitmap id of the chosen kind (2080) or of an element and its
    // chosen line (2081, 2085); 0 when the box shows none.
    int GetPictureId(int nBox) const;
    // The bitmap ids of the pictures: the kind of connection, and an element kind with a line as
    // the first element (its exits) or as the second (its inlets); 0 for none.
    static int KindPictureId(int nKind);
    static int ElementPictureId(bool bFirst, int nKind, int nLine);

private:
    QRadioButton* AddRadio(int nId, int x, int y, int w, const QString& strText);
    QLabel* AddPicture(int nId, int x, int y, int w, int h);
    void OnKind(int nKind);
    void OnLine(bool bFirst, int nLine);
    void OnNext();
    void OnBack();
    void ShowPage(int nPage);
    void UpdatePictures();
    void ShowPicture(int nBox, int nPictureId);
    // How many lines page 2 offers for the element (0: no line buttons).
    static int FirstLineCount(int nKind);
    static int SecondLineCount(int nKind);

    CGLElement* m_pFirst;
    CGLElement* m_pSecond;
    SConnectChoice m_Choice;
    int m_nPage = 1;
    std::map<int, QWidget*> m_Controls;
    std::map<int, int> m_PictureIds; // box id -> bitmap id shown
};

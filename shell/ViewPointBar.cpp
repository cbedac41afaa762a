#include "shell/ViewPointBar.h"

#include "document/QoremuDoc.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

CViewPointBar::CViewPointBar(QWidget* pParent) : CInitDialogBar(pParent)
{
    setObjectName("ViewPointBar");
}

void CViewPointBar::CreateControls()
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(4, 4, 4, 4);
    pLayout->addWidget(new QLabel(QString::fromUtf8("登录视点一览表"), this));
    m_pList = new QListWidget(this);
    m_pList->setObjectName("2343");
    m_pList->setSortingEnabled(true);
    m_pList->setMinimumWidth(126);
    m_pList->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    pLayout->addWidget(m_pList, 1);
    connect(m_pList, &QListWidget::itemSelectionChanged, this,
            &CViewPointBar::OnSelectViewPointSet);
}

void CViewPointBar::SetDocument(CQoremuDoc* pDoc)
{
    if (pDoc == m_pDoc)
        return;
    m_pDoc = pDoc;
    const QSignalBlocker block(m_pList);
    m_pList->clear();
    if (pDoc != nullptr)
        for (const std::string& strName : pDoc->GetViewSetNames())
            m_pList->addItem(QString::fromStdString(strName));
    FitHorizontalExtent();
}

void CViewPointBar::FitHorizontalExtent()
{
    int nWidest = 0;
    const QFontMetrics metrics(m_pList->font());
    for (int i = 0; i < m_pList->count(); ++i)
        nWidest = std::max(nWidest, metrics.horizontalAdvance(m_pList->item(i)->text()));
    m_nHorizontalExtent = m_pList->count() > 0 ? nWidest + 5 : 0;
    // Every row as wide as the extent: the list scrolls sideways over exactly that width.
    for (int i = 0; i < m_pList->count(); ++i)
        m_pList->item(i)->setSizeHint(QSize(m_nHorizontalExtent, metrics.height() + 2));
}

void CViewPointBar::OnSelectViewPointSet()
{
    const QList<QListWidgetItem*> selected = m_pList->selectedItems();
    if (selected.isEmpty() || m_pDoc == nullptr)
        return;
    m_pDoc->ApplyViewSet(selected.front()->text().toStdString());
}

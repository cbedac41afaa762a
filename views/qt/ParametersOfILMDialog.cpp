/*
 * Shows the variable lines that a worker describes in a non-modal list window. Install registers a
 * factory with the worker class; a window made by it keeps a reference to its worker and reads the
 * lines anew at each showing and each press of Refresh.
 */
#include "views/qt/ParametersOfILMDialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Safeguards.h"

CParametersOfILMDlg::CParametersOfILMDlg(CGLInstructionListMan& worker)
    : m_Worker(worker), m_pList(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Parameters of InstructionListMan"));
    setModal(false);
    m_pList->setObjectName(QStringLiteral("1454"));
    auto* pRefresh = new QPushButton(QStringLiteral("Refresh"), this);
    pRefresh->setObjectName(QStringLiteral("1151"));
    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    pOk->setObjectName(QStringLiteral("1"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pList);
    pLayout->addWidget(pRefresh);
    pLayout->addWidget(pOk);
    connect(pRefresh, &QPushButton::clicked, this, [this] { OnRefresh(); });
    // Hiding leaves the object alive, so a later ShowAndRefresh can bring the same window back.
    connect(pOk, &QPushButton::clicked, this, &QDialog::hide);
    resize(360, 420);
}

void CParametersOfILMDlg::ShowAndRefresh()
{
    show();
    raise();
    OnRefresh();
}

void CParametersOfILMDlg::OnRefresh()
{
    // The old lines go first, or each refresh would append a second copy of the list.
    m_pList->clear();
    for (const std::string& strLine : m_Worker.DescribeVariables())
        m_pList->addItem(QString::fromStdString(strLine));
}

void CParametersOfILMDlg::Install()
{
    CGLInstructionListMan::SetVariablesWindowFactory(
        [](CGLInstructionListMan& worker)
            -> std::unique_ptr<CGLInstructionListMan::IVariablesWindow>
        { return std::make_unique<CParametersOfILMDlg>(worker); });
}

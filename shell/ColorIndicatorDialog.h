#pragma once

#include "control/service/GLRecipeManager.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <map>

class QDoubleSpinBox;
class QSpinBox;
class QWidget;

// The colour indicator of a recipe manager: a modeless window that paints the manager's colour
// scale from the low limit (blue) to the high limit (red), with the colours below and above it
// at the ends. OK writes the limits and the six colour parts back into the manager; the window
// stays open until the manager closes its indicator.
class CColorIndicatorDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CColorIndicatorDialog(CGLRecipeManager& manager, QWidget* pParent = nullptr);

    QSpinBox* GetLowLimitBox() const { return m_pLow; }
    QSpinBox* GetHighLimitBox() const { return m_pHigh; }
    // 0-2: the high colour's parts, 3-5 the low colour's.
    QDoubleSpinBox* GetColourBox(int n) const { return m_aColour[static_cast<std::size_t>(n)]; }
    QWidget* GetScale() const { return m_pScale; }
    void accept() override;

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    CGLRecipeManager& m_Manager;
    QSpinBox* m_pLow = nullptr;
    QSpinBox* m_pHigh = nullptr;
    std::array<QDoubleSpinBox*, 6> m_aColour{};
    QWidget* m_pScale = nullptr;
};

// Opens and closes the indicators of the recipe managers for the program (one window each).
class CQtRecipeIndicatorHost : public CRecipeIndicatorHost
{
public:
    explicit CQtRecipeIndicatorHost(QWidget* pParent = nullptr) : m_pParent(pParent) {}
    ~CQtRecipeIndicatorHost() override;
    CQtRecipeIndicatorHost(const CQtRecipeIndicatorHost&) = delete;
    CQtRecipeIndicatorHost& operator=(const CQtRecipeIndicatorHost&) = delete;

    void OpenIndicator(CGLRecipeManager& manager) override;
    void CloseIndicator(CGLRecipeManager& manager) override;
    bool GetWorkArea(std::array<std::int32_t, 4>& area) override;
    CColorIndicatorDialog* FindIndicator(const CGLRecipeManager& manager) const;

private:
    QWidget* m_pParent;
    std::map<const CGLRecipeManager*, QPointer<CColorIndicatorDialog>> m_Windows;
};

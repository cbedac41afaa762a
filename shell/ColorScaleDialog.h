#pragma once

#include "control/service/GLRecipeManager.h"

#include <QDialog>
#include <QPointer>
#include <QRect>

#include <array>
#include <map>

class CColorSwatch;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

// The colour scale of a recipe manager's indicator: the lower and upper value, the colour of
// each end (swatches: left the second colour, right the first) and the hue band from blue to
// red. A small modeless window, resizable only by its right and bottom edges within 260..1000 x
// 89..129; Apply (button 1) writes the values back and the window stays open.
class CColorScaleDialog : public QDialog
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_APPLY = 1,
        IDC_SWATCH_B = 2184, // left
        IDC_SWATCH_A = 2185, // right
        IDC_BAND = 2186,
        IDC_LOWER = 2187,
        IDC_UPPER = 2188,
        IDC_UPPER_SPIN = 1388,
        IDC_LOWER_SPIN = 1389,
    };
    static constexpr int kMinWidth = 260, kMaxWidth = 1000, kMinHeight = 89, kMaxHeight = 129;

    explicit CColorScaleDialog(CGLRecipeManager& manager, QWidget* pParent = nullptr);

    QLineEdit* GetLowerEdit() const { return m_pLower; }
    QLineEdit* GetUpperEdit() const { return m_pUpper; }
    QSpinBox* GetLowerSpin() const { return m_pLowerSpin; }
    QSpinBox* GetUpperSpin() const { return m_pUpperSpin; }
    CColorSwatch* GetSwatchA() const { return m_pSwatchA; }
    CColorSwatch* GetSwatchB() const { return m_pSwatchB; }
    QWidget* GetBand() const { return m_pBand; }
    QPushButton* GetApplyButton() const { return m_pApply; }
    QRect GetInitialRect() const { return m_InitialRect; }
    // Reads the edits; the manager takes the values and both colours.
    void Apply();
    void accept() override; // Enter applies too; the window stays
    void reject() override; // Esc closes the window as its close box does

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void moveEvent(QMoveEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void StoreRect();

    CGLRecipeManager& m_Manager;
    QLineEdit* m_pLower = nullptr;
    QLineEdit* m_pUpper = nullptr;
    QSpinBox* m_pLowerSpin = nullptr;
    QSpinBox* m_pUpperSpin = nullptr;
    CColorSwatch* m_pSwatchA = nullptr;
    CColorSwatch* m_pSwatchB = nullptr;
    QWidget* m_pBand = nullptr;
    QPushButton* m_pApply = nullptr;
    QRect m_InitialRect;  // the window's own first rectangle, before the manager's place
    QRect m_LastGeometry; // the rectangle seen before the latest change
    bool m_bRestoring = false;
};

// Opens and closes the colour scale windows of the recipe managers (one window each).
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
    CColorScaleDialog* FindIndicator(const CGLRecipeManager& manager) const;

private:
    QWidget* m_pParent;
    std::map<const CGLRecipeManager*, QPointer<CColorScaleDialog>> m_Windows;
};

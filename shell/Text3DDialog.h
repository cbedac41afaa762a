#pragma once

#include <QDialog>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CGL3DText;
class QAbstractButton;
class QPlainTextEdit;

// Edits a text board: its lines, their alignment, whether the board shows, whether the text
// turns to face the viewer, and its two colours. OK keeps the values for ApplyTo; Cancel
// leaves them unused.
class CText3DDialog : public QDialog
{
    Q_OBJECT
public:
    // Control ids of the dialog's template
    enum : int
    {
        IDC_LINES = 1054,
        IDC_LEFT = 1004,
        IDC_CENTRE = 1005,
        IDC_RIGHT = 1006,
        IDC_BOARD = 117,
        IDC_FIXED = 1007,
        IDC_FACING = 1008,
        IDC_COLOR1 = 2400,
        IDC_COLOR2 = 2401,
    };

    explicit CText3DDialog(CGL3DText& text, QWidget* pParent = nullptr);

    // Colour values: red | green << 8 | blue << 16, each component 0-255
    static std::uint32_t ToColorValue(float r, float g, float b);
    static void FromColorValue(std::uint32_t nValue, float& r, float& g, float& b);

    QAbstractButton* GetButton(int nId) const;
    QPlainTextEdit* GetLinesEdit() const { return m_pLines; }
    const std::vector<std::string>& GetLines() const { return m_Lines; }
    std::uint32_t GetColorValue(int nWhich) const { return nWhich == 1 ? m_nColor1 : m_nColor2; }

    // Writes the values taken at OK into the board: form, board, lines and alignment, colours.
    void ApplyTo(CGL3DText& text) const;
    void accept() override;

private:
    void ChooseColor(std::uint32_t& nValue, QAbstractButton* pSwatch);
    static void ShowSwatch(QAbstractButton* pSwatch, std::uint32_t nValue);

    QPlainTextEdit* m_pLines = nullptr;
    std::map<int, QAbstractButton*> m_Buttons;
    std::vector<std::string> m_Lines;
    int m_nAlignment = 1;
    int m_bBoardVisible = 1;
    int m_nForm = 1;
    std::uint32_t m_nColor1 = 0, m_nColor2 = 0;
    float m_afColor1[3] = {}, m_afColor2[3] = {};
};

#pragma once

#include "elements/GLElement.h"

#include <string>
#include <vector>

// A text board: lines of solid outline text, optionally in front of a coloured board. The text
// can be fixed lines, a number or truth value written by other elements, the computer's clock
// ("hh:mm", "DateTime(%H:%M)", ...) or the simulated date and time ("DateTimeSim(...)"). Double
// clicked, it can open a file with the desktop's program.
class CGL3DText : public CGLElement
{
    DECLARE_SERIAL(CGL3DText)
public:
    // What the board shows
    enum : int
    {
        SHOW_LINES = 0,
        SHOW_CLOCK = 1,
        SHOW_SIMULATED_TIME = 2,
    };

    CGL3DText() { CGL3DText::InitializeElement(); }

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void OnDoubleClick() override; // opens the execute file
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    float GetDimensionOffset(int nKind, int bUpper) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    // The lines joined by the two characters backslash and n, or the clock text.
    virtual std::string GetText() const;
    // Replaces the lines by the text split at each backslash-n; what the board shows stays.
    virtual void SetText(const std::string& strText);
    virtual int GetAlignment() { return m_nAlignment; }
    virtual void SetAlignment(int nAlignment) { m_nAlignment = nAlignment; }
    virtual double TextToFloat(const std::string& strText);
    virtual std::string FormatFloat(double dValue);
    virtual void WriteProfileDefaults(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfileDefaults(const std::string& strSection, const std::string& strFile);
    virtual int GetFontChoice() { return m_nFontChoice; }
    virtual void SetFontChoice(int nChoice) { m_nFontChoice = nChoice; }
    virtual int IsBoardVisible() { return m_bBoardVisible; }
    virtual void SetBoardVisible(int bVisible) { m_bBoardVisible = bVisible; }
    virtual int IsAutoBoardWidth() { return m_bAutoBoardWidth; }
    virtual void SetAutoBoardWidth(int bAuto) { m_bAutoBoardWidth = bAuto; }

    const std::vector<std::string>& GetLines() const { return m_Lines; }
    // Takes the lines and the alignment and derives again what the board shows.
    void SetLines(const std::vector<std::string>& lines, int nAlignment);
    int GetDisplayKind() const { return m_nDisplayKind; }
    const std::string& GetFontName() const { return m_strFontName; }
    void SetFontName(const std::string& strName) { m_strFontName = strName; }
    float GetBoardWidth() const { return m_fBoardWidth; }
    const std::string& GetExecutePath() const { return m_strExecutePath; }
    void SetExecuteFile(const std::string& strPath, int bExecute)
    {
        m_strExecutePath = strPath;
        m_bExecute = bExecute;
    }

    // The value properties
    float GetFloatText();
    void SetFloatText(float fValue);
    int GetIntText();
    void SetIntText(int nValue);
    int GetBoolText();
    void SetBoolText(int bValue);

    void ParseValueKind();
    void SplitLines(int nSplitMode, const std::string& strText);
    void ApplyFontChoice();
    // Measures and draws the lines, the last lowest; the outs are the widest advance and the sum
    // of the heights.
    void DrawLines(CQoremuView* pView, float* pWidth, float* pHeight) const;

private:
    bool IsVertical() const { return !m_strFontName.empty() && m_strFontName[0] == '@'; }
    void TurnToViewer(CQoremuView* pView) const;

    int m_nAlignment = 1; // 0 left, 1 centred, 2 right
    int m_bExecute = 0;
    std::string m_strExecutePath;
    int m_nVersion = 8;
    std::vector<std::string> m_Lines;
    int m_nFontChoice = 0; // 0 the labels' face, else "System"
    int m_bBoardVisible = 1;
    int m_bAutoBoardWidth = 1;
    // Drawing caches: the text's measured width and lines, as the last frame laid them out.
    mutable float m_fLastWidth = 0.0f;
    mutable float m_fBoardWidth = 0.0f;
    mutable int m_nLineCount = 0;
    int m_nDisplayKind = SHOW_LINES;
    std::string m_strClockFormat;
    std::string m_strFontName;
};

// Registers the text board and the dimension line.
void RegisterTextClasses(CRuntimeRegistry& reg);

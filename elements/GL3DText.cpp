/*
 * Draws a text board in 3D and keeps the lines, font and board settings behind it. ParseValueKind
 * decides from the stored lines whether the board shows them as they are, the computer's clock or
 * the simulated time, and GetText and Draw follow that decision. SplitLines turns joined text into
 * lines and GetText joins them again, so properties and old archives can treat the board as one
 * string. Drawing leaves the measured text width behind in mutable fields, and the next frame
 * sizes the board from it. The font name must be known before text is split, because a name
 * starting with '@' makes the board vertical and reverses the line order.
 */
#include "elements/GL3DText.h"

#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementViewServices.h"
#include "elements/GL3DDimension.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"
#include "platform/DateTime.h"
#include "platform/DesktopOpen.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <cerrno>
#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGL3DText, CGLElement, VERSIONABLE_SCHEMA | 1)

void RegisterTextClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGL3DText>();
    reg.Add<CGL3DDimension>();
}

namespace
{
// Each name marks the record version at which a field came or went, and Serialize compares against
// it. A new field needs the next number, a place at the end of the record and TEXT_VERSION moved
// along, or older models would be read out of step.
enum : int
{
    TEXT_V2_AUTO_WIDTH = 2,
    TEXT_V3_SPLIT_MODE = 3,
    TEXT_V4_EXECUTE_PATH = 4,
    TEXT_V5_EXECUTE_FLAG = 5,
    TEXT_V6_NO_SPARES = 6,
    TEXT_V7_LINE_LIST = 7,
    TEXT_V8_ALIGNMENT = 8,
    TEXT_VERSION = TEXT_V8_ALIGNMENT,
};

enum : unsigned
{
    IDS_TEXT_FONT = 669,    // the labels' face
    IDS_DEFAULT_TEXT = 738, // the text of a new board
    IDM_ELEMENT_MENUS = 436,
};

constexpr char kSeparator[] = "\\n"; // backslash and n, not a line break

// Gives the part between a head and a closing bracket. With "DateTime(%H:%M)" the text has 15
// characters and the head 9, so 15 - 9 - 1 = 5 remain: "%H:%M". The result is a view into the
// caller's string and must be copied before that string goes.
bool StartsEnds(std::string_view str, std::string_view strHead, std::string_view& strInner)
{
    if (str.size() < strHead.size() + 1 || str.substr(0, strHead.size()) != strHead ||
        str.back() != ')')
        return false;
    strInner = str.substr(strHead.size(), str.size() - strHead.size() - 1);
    return true;
}
} // namespace

void CGL3DText::InitializeElement()
{
    CGLElement::InitializeElement();
    m_fLength = 0.1f;
    m_fWidth = 3.0f;
    m_fHeight = 1.0f;
    SetColor1(0.1f, 0.8f, 0.5f);
    SetColor2(0.1f, 0.1f, 0.8f);
    m_nForm = 1;
    m_nFontChoice = 0;
    m_Lines.assign(1, LoadResourceString(IDS_DEFAULT_TEXT));
    // The board is drawn before its text is measured, so the first frame needs some width: it gets
    // 0.1, and the end of Draw replaces it by the measured one.
    m_fBoardWidth = m_fLength;
    m_bBoardVisible = 1;
    m_bAutoBoardWidth = 1;
    m_nDisplayKind = SHOW_LINES;
    m_bExecute = 0;
    m_strExecutePath = "execute file path";
    m_nAlignment = 1;
    m_nVersion = TEXT_VERSION;
    // The type defaults come after the built-in values so that they can override them. The font
    // name follows last, because it is derived from the font choice, which is one of those
    // defaults.
    LoadTypeDefaults(this);
    ApplyFontChoice();
}

void CGL3DText::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // A newer record is refused: what it adds would be read as the next record's fields.
    const int nVer = ar.SerializeVersion(TEXT_VERSION, "CGL3DText");
    const bool bStore = ar.IsStoring();
    std::string strOldText;
    // Before version 7 the text was one string at the head of the record. It is held back here,
    // since the split mode and the font choice needed to divide it come later.
    if (!bStore && nVer < TEXT_V7_LINE_LIST)
        ar >> strOldText;
    ar.Field<std::int32_t>(m_nFontChoice);
    // These records store no font name. It has to be set before SplitLines below, which asks
    // IsVertical for the order of the lines.
    if (!bStore && nVer < TEXT_V7_LINE_LIST)
        ApplyFontChoice();
    for (int i = 0; i < 3; ++i)
        ar.Dropped<std::int32_t>(nVer, TEXT_V6_NO_SPARES);
    ar.Field<std::int32_t>(m_bBoardVisible);
    ar.Field<std::int32_t>(nVer, TEXT_V2_AUTO_WIDTH, m_bAutoBoardWidth);
    // Records of versions 1 and 2 know no split mode, so their text stays one line even if it
    // contains the separator. Versions 3 to 6 carry the mode and are split by it.
    if (!bStore && nVer < TEXT_V3_SPLIT_MODE)
        m_Lines.assign(1, strOldText);
    else if (!bStore && nVer < TEXT_V7_LINE_LIST)
    {
        std::int32_t nSplitMode = 0;
        ar >> nSplitMode;
        SplitLines(nSplitMode, strOldText);
    }
    if (nVer >= TEXT_V4_EXECUTE_PATH)
    {
        if (bStore)
            WritePathToArchive(ar, m_strExecutePath);
        else
            m_strExecutePath = ReadPathFromArchive(ar);
    }
    ar.Field<std::int32_t>(nVer, TEXT_V5_EXECUTE_FLAG, m_bExecute);
    if (nVer >= TEXT_V7_LINE_LIST)
    {
        if (bStore)
            ar.WriteStringList(m_Lines);
        else
        {
            m_Lines.clear();
            ar.ReadStringList(m_Lines);
        }
        ar.Field(m_strFontName);
        if (!bStore && m_strFontName.empty())
            ApplyFontChoice();
    }
    ar.Field<std::int32_t>(nVer, TEXT_V8_ALIGNMENT, m_nAlignment);
    // The display kind and the clock format are not archived; they are derived again from the
    // lines just read.
    if (!bStore)
        ParseValueKind();
}

// ---- Text ----

std::string CGL3DText::GetText() const
{
    if (m_nDisplayKind == SHOW_CLOCK)
        return CDateTime::GetCurrentTime().Format(m_strClockFormat.c_str());
    // The step advance is in seconds and the span counts days: 43200 / 86400 adds half a day. An
    // element without a document has no simulated time and falls through to its plain lines, which
    // hold the "DateTimeSim(...)" text itself.
    if (m_nDisplayKind == SHOW_SIMULATED_TIME && m_pDocument != nullptr)
        return (m_pDocument->GetSimulationTime() +
                CDateTimeSpan(m_pDocument->GetStepAdvance() / 86400.0))
            .Format(m_strClockFormat.c_str());
    std::string strText;
    for (std::size_t i = 0; i < m_Lines.size(); ++i)
    {
        if (i > 0)
            strText += kSeparator;
        strText += m_Lines[i];
    }
    return strText;
}

// ParseValueKind is not run here: on a board showing lines, "hh:mm" set this way appears as those
// five characters, while the same text given to SetLines becomes a clock.
void CGL3DText::SetText(const std::string& strText)
{
    SplitLines(1, strText);
}

void CGL3DText::SetLines(const std::vector<std::string>& lines, int nAlignment)
{
    m_Lines = lines;
    m_nAlignment = nAlignment;
    ParseValueKind();
}

// A mode of 0 or less keeps the text whole. Otherwise "A\nB\nC", with two-character separators at
// 1 and 4, gives A, B and C. Empty text gives one empty line, and a separator at the end adds an
// empty last line, so the list never ends up empty.
void CGL3DText::SplitLines(int nSplitMode, const std::string& strText)
{
    m_Lines.clear();
    if (nSplitMode <= 0)
    {
        m_Lines.push_back(strText);
        return;
    }
    const bool bVertical = IsVertical();
    auto Add = [&](std::string strLine)
    {
        // DrawLines begins with the last stored line, and on a vertical board each further line
        // lands to the right of the one before. Storing them in reverse puts the first written
        // line leftmost.
        if (bVertical)
            m_Lines.insert(m_Lines.begin(), std::move(strLine));
        else
            m_Lines.push_back(std::move(strLine));
    };
    std::size_t nStart = 0;
    for (std::size_t n = strText.find(kSeparator); n != std::string::npos;
         n = strText.find(kSeparator, nStart))
    {
        Add(strText.substr(nStart, n - nStart));
        nStart = n + 2;
    }
    Add(strText.substr(nStart));
}

void CGL3DText::ApplyFontChoice()
{
    m_strFontName = m_nFontChoice != 0 ? std::string("System") : LoadResourceString(IDS_TEXT_FONT);
}

void CGL3DText::ParseValueKind()
{
    // This must come first: GetText answers by the display kind, and with a clock kind still set
    // it would return the formatted time instead of the lines to be examined.
    m_nDisplayKind = SHOW_LINES;
    const std::string strText = GetText();
    // The whole joined text has to match, so a clock word beside a second line stays plain text.
    // At five past nine "hh:mm" shows 09:05 and "h:mm" shows 9:05.
    static const struct
    {
        const char* pszText;
        const char* pszFormat;
    } aClocks[] = {
        {"hh:mm", "%H:%M"}, {"hh:mm:ss", "%H:%M:%S"}, {"h:mm", "%#H:%M"}, {"h:mm:ss", "%#H:%M:%S"}};
    for (const auto& clock : aClocks)
        if (strText == clock.pszText)
        {
            m_nDisplayKind = SHOW_CLOCK;
            m_strClockFormat = clock.pszFormat;
            return;
        }
    std::string_view strInner;
    if (StartsEnds(strText, "DateTime(", strInner))
    {
        m_nDisplayKind = SHOW_CLOCK;
        m_strClockFormat = strInner;
    }
    else if (StartsEnds(strText, "DateTimeSim(", strInner))
    {
        m_nDisplayKind = SHOW_SIMULATED_TIME;
        m_strClockFormat = strInner;
    }
}

// ---- Value properties ----

double CGL3DText::TextToFloat(const std::string& strText)
{
    return qtext::Atof(strText);
}

std::string CGL3DText::FormatFloat(double dValue)
{
    return qtext::Format("%-f", dValue);
}

float CGL3DText::GetFloatText()
{
    return static_cast<float>(TextToFloat(GetText()));
}

// The number replaces all lines and ends any clock display, so that GetText returns the value just
// written. 2.5 is stored as "2.500000".
void CGL3DText::SetFloatText(float fValue)
{
    m_Lines.assign(1, qtext::Format("%f", static_cast<double>(fValue)));
    m_nDisplayKind = SHOW_LINES;
}

int CGL3DText::GetIntText()
{
    return qtext::Atoi(GetText());
}

void CGL3DText::SetIntText(int nValue)
{
    m_Lines.assign(1, qtext::Format("%d", nValue));
    m_nDisplayKind = SHOW_LINES;
}

// True is the exact word "TRUE" or text that starts with a non-zero whole number, blanks around it
// ignored. "1" gives 1; "true", "0.5" and empty text give 0.
int CGL3DText::GetBoolText()
{
    const std::string strText = qtext::Trimmed(GetText());
    return strText == "TRUE" || qtext::Atoi(strText) != 0 ? 1 : 0;
}

void CGL3DText::SetBoolText(int bValue)
{
    m_Lines.assign(1, bValue ? "TRUE" : "FALSE");
    m_nDisplayKind = SHOW_LINES;
}

void CGL3DText::AddClassProperties(CPropertyList& list)
{
    using T = CGL3DText;
    AddStringProperty2(list, "Text", &T::GetText, &T::SetText);
    AddFloatProperty(list, "FloatText", &T::GetFloatText, &T::SetFloatText);
    AddIntProperty(list, "IntText", &T::GetIntText, &T::SetIntText);
    AddBoolProperty(list, "BoolText", &T::GetBoolText, &T::SetBoolText);
    // The base adds its properties first; the removals after it would otherwise find nothing to
    // take out.
    CGLElement::AddClassProperties(list);
    RemoveColor3Properties(list);
    RemovePowerProperty(list);
}

void CGL3DText::GetStandardProperties(CPropertyList& list)
{
    using T = CGL3DText;
    using E = CGLElement;
    BuildStandardProperties(list);
    // The standard size group is taken out and made again below with the width alone. Removal goes
    // by name, so the spelling here has to match the one the list was built with.
    for (const char* pszName : {"Dimention", "Power", "Speed", "BarCode", "Color3"})
        RemovePropertyByName(list, pszName);
    CPropertyList& size = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(size, "Width", &E::GetWidth, &E::SetWidth);
    CPropertyList& scale = AddPropertyGroup(list, "Scale")->GetChildren();
    AddScaleProperty(scale, "X", &E::GetXScale, &E::SetXScale);
    AddScaleProperty(scale, "Z", &E::GetZScale, &E::SetZScale);
    AddScaleProperty(scale, "Y", &E::GetYScale, &E::SetYScale);
    AddIntProperty(list, "Form2", &T::GetFontChoice, &T::SetFontChoice, "Form");
    CPropertyList& board = AddPropertyGroup(list, "Boad")->GetChildren();
    AddBoolProperty(board, "Visible", &T::IsBoardVisible, &T::SetBoardVisible);
    AddBoolProperty(board, "AutoWidthSize", &T::IsAutoBoardWidth, &T::SetAutoBoardWidth);
    AddStringProperty2(list, "Text", &T::GetText, &T::SetText);
}

// Kinds 4 to 6 are bounded by 0.1 and 10; the other kinds keep the base's bounds.
float CGL3DText::GetDimensionOffset(int nKind, int bUpper)
{
    if (nKind >= 4 && nKind <= 6)
        return bUpper ? 10.0f : 0.1f;
    return CGLElement::GetDimensionOffset(nKind, bUpper);
}

// ---- Type defaults: section "3DText" ----

void CGL3DText::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, "3DText",
        [this](const std::string& s, const std::string& f) { WriteProfileDefaults(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfileDefaults(s, f); });
}

// The key names are the contract with ReadProfileDefaults and with profiles already stored: a key
// changed in one place only would no longer find its value.
void CGL3DText::WriteProfileDefaults(const std::string& strSection, const std::string& strFile)
{
    WriteProfileFloat(strSection, strFile, "XScale", m_fXScale);
    WriteProfileFloat(strSection, strFile, "ZScale", m_fZScale);
    WriteProfileFloat(strSection, strFile, "YScale", m_fYScale);
    WriteProfileFloat(strSection, strFile, "Width", m_fWidth);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
    WriteProfileForm(strSection, strFile, "Form_1", m_nForm);
    WriteProfileForm(strSection, strFile, "Form_2", m_nFontChoice);
    WriteProfileBool(strSection, strFile, "BoadVisible", m_bBoardVisible != 0);
    WriteProfileBool(strSection, strFile, "AutoBoadWidth", m_bAutoBoardWidth != 0);
}

void CGL3DText::ReadProfileDefaults(const std::string& strSection, const std::string& strFile)
{
    using T = CGL3DText;
    using E = CGLElement;
    E* pBase = this;
    SyncProfileFloat(strSection, strFile, "XScale", pBase, &E::GetXScale, &E::SetXScale);
    SyncProfileFloat(strSection, strFile, "ZScale", pBase, &E::GetZScale, &E::SetZScale);
    SyncProfileFloat(strSection, strFile, "YScale", pBase, &E::GetYScale, &E::SetYScale);
    SyncProfileFloat(strSection, strFile, "Width", pBase, &E::GetWidth, &E::SetWidth);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
    SyncProfileForm(strSection, strFile, "Form_1", pBase, &E::GetForm, &E::SetForm);
    SyncProfileForm(strSection, strFile, "Form_2", this, &T::GetFontChoice, &T::SetFontChoice);
    SyncProfileBool(strSection, strFile, "BoadVisible", this, &T::SetBoardVisible,
                    m_bBoardVisible != 0);
    SyncProfileBool(strSection, strFile, "AutoBoadWidth", this, &T::SetAutoBoardWidth,
                    m_bAutoBoardWidth != 0);
}

// ---- Menu and file ----

void CGL3DText::ShowContextMenu()
{
    TrackElementMenu(3, IDM_ELEMENT_MENUS, nullptr);
}

void CGL3DText::OnDoubleClick()
{
    if (m_bExecute == 0)
        return;
    // A relative path is taken from the model's folder; the path is handed to the desktop's
    // opener as one argument.
    std::string strPath = qpath::ToNativePath(m_strExecutePath);
    const std::string strModel = m_pDocument ? m_pDocument->GetPathName() : std::string();
    if (!strModel.empty())
        qpath::MakeAbsolute(strPath, strModel, strPath);
    const char* pszFailure = nullptr;
    struct stat st
    {
    };
    if (stat(strPath.c_str(), &st) != 0)
    {
        struct stat folder
        {
        };
        const std::string strFolder = qpath::SplitPath(strPath).m_strDir;
        // The message depends on the folder: with "/data/a.pdf" missing, an existing "/data" means
        // the file was not found, otherwise the path was not. A bare file name has no folder to
        // test and counts as a missing file.
        pszFailure = strFolder.empty() || stat(strFolder.c_str(), &folder) == 0
                         ? "The specified file was not found."
                         : "The specified path was not found.";
    }
    else
    {
        // A program, or anything that is not a plain file, is opened only when the user agrees.
        if (!S_ISREG(st.st_mode) || access(strPath.c_str(), X_OK) == 0)
        {
            const std::string strAsk = qtext::Format("Open this file?\n%s", strPath.c_str());
            if (ShowMessageBox(strAsk, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
        }
        // The desktop's opener takes any file and starts no program itself, so it never
        // answers that a program is invalid; only a lack of memory comes back.
        if (OpenWithDesktop(strPath) == ENOMEM)
            pszFailure = "Out of memory!";
    }
    if (pszFailure != nullptr && m_pDocument != nullptr)
        m_pDocument->TraceEvent(pszFailure, 1, 15, this);
}

// ---- Drawing ----

void CGL3DText::TurnToViewer(CQoremuView* pView) const
{
    if (m_nForm == 1)
    {
        if (CElementViewServices* pServices = GetElementViewServices(pView))
        {
            glRotatef(pServices->GetCameraAzimuth(), 0.0f, 1.0f, 0.0f);
            glRotatef(-pServices->GetCameraElevation(), 1.0f, 0.0f, 0.0f);
        }
        glRotatef(m_fRotationX, 1.0f, 0.0f, 0.0f);
        glRotatef(m_fRotationZ, 0.0f, 1.0f, 0.0f);
        glRotatef(m_fRotationY, 0.0f, 0.0f, 1.0f);
    }
    glScalef(m_fXScale, m_fYScale, m_fZScale);
}

void CGL3DText::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    // The model's Z is the height, which is the second axis in drawing; X and Z are therefore
    // followed by Y as the depth.
    glTranslatef(GetLocalX(), m_fPositionZ, m_fPositionY);
    if (m_nForm == 1)
    {
        // The groups' turns are undone, so that the text can face the viewer.
        const CGLElement* p = this;
        // Starts at the nearest group and goes outwards, each with negated angles in the order Y,
        // Z, X, the exact reverse of how turns are applied; any other order would leave a
        // remaining turn. The limit of 1000 ends the walk should the attachments form a ring.
        for (int nDepth = 0; nDepth < 1000 && IsElementGroupMember(p); ++nDepth)
        {
            p = p->GetAttachedTo();
            glRotatef(-p->m_fRotationY, 0.0f, 0.0f, 1.0f);
            glRotatef(-p->m_fRotationZ, 0.0f, 1.0f, 0.0f);
            glRotatef(-p->m_fRotationX, 1.0f, 0.0f, 0.0f);
        }
    }
    else
    {
        glRotatef(m_fRotationX, 1.0f, 0.0f, 0.0f);
        glRotatef(m_fRotationZ, 0.0f, 1.0f, 0.0f);
        glRotatef(m_fRotationY, 0.0f, 0.0f, 1.0f);
    }
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (!bDrawShape)
    {
        glPopMatrix();
        return;
    }
    // In selection mode, hits on the board and the text are reported under this id.
    glLoadName(static_cast<GLuint>(m_nId));
    m_nLineCount = static_cast<int>(m_Lines.size());
    SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
    ApplyStateColor(m_fColor2R, m_fColor2G, m_fColor2B);
    const bool bVertical = IsVertical();
    // The board and the text are drawn scaled: their normals are brought back to unit length,
    // or a board scaled by 2 would be lit at half strength (and one scaled by 0.5 washed out).
    const bool bNormalize = m_fXScale != 1.0f || m_fYScale != 1.0f || m_fZScale != 1.0f;
    if (bNormalize)
        glEnable(GL_NORMALIZE);
    if (m_bBoardVisible)
    {
        glPushMatrix();
        TurnToViewer(pView);
        // An automatic board uses the width measured at the end of the previous frame, so it fits
        // a changed text one frame later. A fixed width has to be set anew each time, because that
        // measurement overwrites it.
        if (!m_bAutoBoardWidth)
            m_fBoardWidth = m_fWidth;
        // The quarter turn makes the width run downwards. Lifted by half its width first, a board
        // 3 wide reaches from 3 down to 0 and stands on the element's position.
        if (bVertical)
        {
            glTranslatef(0.0f, m_fBoardWidth / 2.0f, 0.0f);
            glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
        }
        // Centres the board and pushes it back by its depth, so its front lies at 0 and the text,
        // drawn at 0.1, stays in front of it.
        glTranslatef(-m_fBoardWidth / 2.0f, 0.0f, -m_fLength);
        // A board without lines still gets the height of one. Three lines of height 1 give a board
        // 3 high.
        m_nLineCount = std::max(m_nLineCount, 1);
        DrawCornerBox(m_fBoardWidth, m_nLineCount * static_cast<double>(m_fHeight), m_fLength, 1);
        glPopMatrix();
    }
    SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
    ApplyColor();
    glPushMatrix();
    TurnToViewer(pView);
    if (bVertical)
    {
        // The lift is needed before this frame's text is measured, so an automatic width is again
        // the last frame's.
        m_fBoardWidth = m_bAutoBoardWidth ? m_fLastWidth : m_fWidth;
        glTranslatef(0.0f, m_fBoardWidth / 2.0f, 0.0f);
        glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
    }
    glTranslatef(0.0f, 0.15f, 0.1f);
    float fWidth = 0.0f, fHeight = 0.0f;
    if (m_nDisplayKind == SHOW_CLOCK || m_nDisplayKind == SHOW_SIMULATED_TIME)
    {
        if (CElementViewServices* pServices = GetElementViewServices(pView))
            pServices->DrawGLText(m_strFontName, GetText(), &fWidth, &fHeight, 0.0, 0);
    }
    else
        DrawLines(pView, &fWidth, &fHeight);
    // Kept for the next frame's board. Without view services nothing is measured and the width
    // becomes 0.
    m_fBoardWidth = fWidth;
    m_fLastWidth = m_fBoardWidth;
    if (bNormalize)
        glDisable(GL_NORMALIZE);
    glPopMatrix();
    glPopMatrix();
}

void CGL3DText::DrawLines(CQoremuView* pView, float* pWidth, float* pHeight) const
{
    *pWidth = 0.0f;
    *pHeight = 0.0f;
    CElementViewServices* pServices = GetElementViewServices(pView);
    if (pServices == nullptr)
        return;
    // All lines are measured before one is drawn, since aligning a line needs the width of the
    // widest.
    for (auto it = m_Lines.rbegin(); it != m_Lines.rend(); ++it)
    {
        float w = 0.0f, h = 0.0f;
        pServices->MeasureGLText(m_strFontName, 0, *it, &w, &h);
        *pWidth = std::max(*pWidth, w);
        *pHeight += h;
    }
    // Goes from the bottom up: with a height of 1 the last of three lines stands at 0, the middle
    // at 1, the first at 2. The step is the element's height, not the measured one, to agree with
    // the board's height. The shifts stay in the current matrix, and the caller's glPopMatrix
    // takes them back.
    for (auto it = m_Lines.rbegin(); it != m_Lines.rend(); ++it)
    {
        float w = 0.0f, h = 0.0f;
        // The stored alignment 0, 1, 2 (left, centred, right) is passed on as -1, 0, 1.
        pServices->DrawGLText(m_strFontName, *it, &w, &h, *pWidth, m_nAlignment - 1);
        glTranslatef(0.0f, m_fHeight, 0.0f);
    }
}

// The crane-aisle layout dialog: three steps, the spacing and sign checks, the list rows and the
// layout file.
#include "shell/AutoWareHouseDialog.h"

#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "shell/DocumentShell.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <type_traits>

#include "platform/Safeguards.h"

namespace
{
// CheckSpacing takes three of these allowances plus 0.2 as the room gained and two junction widths
// as the room lost.
constexpr float kSpacingAllowance = 1.1f; // single precision, as the check was always made
constexpr float kJunctionX = 1.3f;

// Tells ParseValue whether a decimal point and an exponent are allowed, and picks the wording of
// the message in TakeOverValues.
enum class EKind
{
    integer,
    number,
};

// One row of the range table: the edit's id, how its text is parsed, and the two limits, both of
// which are themselves accepted.
struct SBound
{
    int m_nId;
    EKind m_kind;
    double m_dMin, m_dMax;
};

QString Text(const char* psz)
{
    return QString::fromUtf8(psz);
}

// GetEdit gives null for an id that is unknown or belongs to another kind of control. That reads
// as an empty text here, which ParseValue refuses.
std::string EditText(QLineEdit* p)
{
    return p != nullptr ? p->text().toStdString() : std::string();
}

// A whole number in the edit's text (white space around it allowed); a decimal one may carry an
// exponent ("2.5e-1"), as every dialog's number fields take it.
bool ParseValue(const std::string& str, EKind kind, double& dValue)
{
    // The text is checked character by character before it is converted, so trailing letters are
    // refused and not silently dropped. dValue is written just on success; on false the caller's
    // value is untouched.
    std::string s = str;
    qtext::Trim(s);
    if (s.empty())
        return false;
    // Moves i past a run of digits and returns how many there were, so the caller can tell an
    // empty run from a number.
    const auto digits = [&s](std::size_t& i)
    {
        std::size_t n = 0;
        for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
            ++n;
        return n;
    };
    // One leading sign is skipped here; a second one is no digit and fails the count below.
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    std::size_t nDigits = digits(i);
    if (kind == EKind::number && i < s.size() && s[i] == '.')
        nDigits += digits(++i);
    // Digits before and after the point are counted together: "5." and ".5" pass, while "." and
    // "-" fail.
    if (nDigits == 0)
        return false;
    // An exponent needs at least one digit of its own, so "2e" and "2e+" are refused.
    if (kind == EKind::number && i < s.size() && (s[i] == 'e' || s[i] == 'E'))
    {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (digits(i) == 0)
            return false;
    }
    // The whole text must have been used up. As an integer, "2.5" stops at the point and is
    // refused here.
    if (i != s.size())
        return false;
    dValue = kind == EKind::integer ? static_cast<double>(qtext::Atoll(s)) : qtext::Atof(s);
    return true;
}

// The ranges, in the order the data exchange checks them.
const SBound kBounds[] = {
    {CAutoWareHouseDialog::IDC_CRANE_NUM, EKind::integer, 1, 22000},
    {2132, EKind::integer, 1, 22000},
    {2133, EKind::integer, 1, 22000},
    {1398, EKind::integer, 1, 22000},
    {CAutoWareHouseDialog::IDC_BAY_COUNT, EKind::integer, 1, 22000},
    {CAutoWareHouseDialog::IDC_BRANCH_LENGTH, EKind::number, 0, 2200},
    {CAutoWareHouseDialog::IDC_CONVEYER_DISTANCE, EKind::number, 0, 2200},
    {CAutoWareHouseDialog::IDC_BRANCH_NUM, EKind::integer, 1, 2200},
    {1399, EKind::integer, 1, 22000},
    {1400, EKind::integer, 1, 22000},
    {2134, EKind::integer, 1, 22000},
    {CAutoWareHouseDialog::IDC_CRANE_SPACE, EKind::number, 0, 22000},
    {CAutoWareHouseDialog::IDC_IO_LENGTH, EKind::number, 0, 22000},
    {CAutoWareHouseDialog::IDC_IO_SECTION_NUM, EKind::integer, 1, 22000},
    {CAutoWareHouseDialog::IDC_IO_WIDTH, EKind::number, 0, 22000},
    {CAutoWareHouseDialog::IDC_LEVEL_COUNT, EKind::integer, 1, 22000},
    {2127, EKind::number, 0, 22000},
    {2128, EKind::number, 0, 22000},
    {1392, EKind::number, 0, 22000},
};

// A count typed into an edit, as the lists may be sized by it.
int ListSize(int nCount)
{
    // A negative count gives 0 and a large one MAX_AISLE_COUNT, so a typed number cannot make the
    // lists grow without limit.
    return std::clamp(nCount, 0, MAX_AISLE_COUNT);
}
} // namespace

// Creates the controls of all three steps at once and registers them in m_Controls by id; Show
// then decides by m_nStep which are visible. Typed text stays in the edits until a later stage
// reads it into m_Values: the spacing check, entering step 3, scrolling, saving or finishing. The
// caller's values are copied, so cancelling leaves them as they were.
CAutoWareHouseDialog::CAutoWareHouseDialog(const SCraneAisleParameters& values, QWidget* pParent)
    : QDialog(pParent), m_Values(values)
{
    setWindowTitle(Text("自动仓库布局"));
    auto* pLayout = new QGridLayout(this);
    m_pPicture = new QLabel(this);
    m_pPicture->setObjectName(QString::number(IDC_PICTURE));
    m_pPicture->setMinimumSize(300, 120);
    m_pPicture->setAlignment(Qt::AlignCenter);
    m_Controls[IDC_PICTURE] = m_pPicture;
    pLayout->addWidget(m_pPicture, 0, 0, 1, 4);
    int nRow = 1;
    // nRow is captured by reference, so the edits stack downwards from row 1 in the order of the
    // calls below. Parenting to the dialog lets Qt delete the widgets with it.
    auto addEdit = [&](int nId, const char* pszLabel, const QString& strValue)
    {
        auto* pLabel = new QLabel(Text(pszLabel), this);
        auto* pEdit = new QLineEdit(strValue, this);
        pEdit->setObjectName(QString::number(nId));
        m_Controls[nId] = pEdit;
        m_Controls[-nId] = pLabel; // an edit's label goes with it
        pLayout->addWidget(pLabel, nRow, 0);
        pLayout->addWidget(pEdit, nRow, 1);
        ++nRow;
    };
    // "%g" shows six significant digits: 12.34567 appears as 12.3457. RefreshEdits uses a longer
    // format.
    const auto d = [](double v) { return QString::fromStdString(qtext::Format("%g", v)); };
    addEdit(IDC_BAY_COUNT, "连数", QString::number(values.m_nBayCount));
    addEdit(IDC_LEVEL_COUNT, "层数", QString::number(values.m_nLevelCount));
    addEdit(IDC_IO_SECTION_NUM, "出入库层数", QString::number(values.m_nIOSectionNum));
    addEdit(IDC_CRANE_NUM, "起重机数", QString::number(values.m_nCraneNum));
    addEdit(IDC_CRANE_SPACE, "起重机间隔 [m]", d(values.m_dCraneSpace));
    addEdit(IDC_IO_LENGTH, "IO部件长度 [m]", d(values.m_dIOLength));
    addEdit(IDC_IO_WIDTH, "IO部件宽度 [m]", d(values.m_dIOWidth));
    addEdit(IDC_BRANCH_NUM, "支线数", QString::number(values.m_nBranchNum));
    addEdit(IDC_BRANCH_LENGTH, "支线长度 [m]", d(values.m_dBranchLength));
    addEdit(IDC_CONVEYER_DISTANCE, "传送带间距离 [m]", d(values.m_dConveyerDistance));
    auto* pForward = new QRadioButton(Text("正转"), this);
    auto* pReverse = new QRadioButton(Text("反转"), this);
    pForward->setObjectName(QString::number(IDC_TURN_FORWARD));
    pReverse->setObjectName(QString::number(IDC_TURN_REVERSE));
    m_Controls[IDC_TURN_FORWARD] = pForward;
    m_Controls[IDC_TURN_REVERSE] = pReverse;
    pLayout->addWidget(pForward, nRow, 0);
    pLayout->addWidget(pReverse, nRow++, 1);
    // clicked is sent for the user's clicks and not for setChecked, so SetTurn can set the buttons
    // without being called again.
    connect(pForward, &QRadioButton::clicked, this, [this] { SetTurn(1); });
    connect(pReverse, &QRadioButton::clicked, this, [this] { SetTurn(0); });

    // The list rows: edits with their own defaults, labels numbered by entry.
    for (int i = 0; i < 3; ++i)
    {
        // These labels stay empty until ShowRows numbers them.
        m_apCraneNoLabel[i] = new QLabel(this);
        m_apBankStartLabel[i] = new QLabel(this);
        m_apHeightLabel[i] = new QLabel(this);
        auto add = [&](int nId, QLabel* pLabel, const QString& strValue, int nColumn)
        {
            // nRow is not advanced inside the loop; i picks the line, and nColumn puts the three
            // label and edit pairs side by side.
            auto* pEdit = new QLineEdit(strValue, this);
            pEdit->setObjectName(QString::number(nId));
            m_Controls[nId] = pEdit;
            m_Controls[-nId] = pLabel;
            pLayout->addWidget(pLabel, nRow + i, nColumn);
            pLayout->addWidget(pEdit, nRow + i, nColumn + 1);
        };
        // m_RowValues holds a value for a row's edit apart from the lists: at first 1, 2, 3 for
        // the crane and bank rows and 0.5, 1.0, 1.5 for the heights. TakeOverValues updates it and
        // RefreshEdits shows it again.
        m_RowValues[kCraneNoRows[i]] = m_RowValues[kBankStartRows[i]] = i + 1;
        m_RowValues[kHeightRows[i]] = 0.5 * (i + 1);
        add(kCraneNoRows[i], m_apCraneNoLabel[i], QString::number(i + 1), 0);
        add(kBankStartRows[i], m_apBankStartLabel[i], QString::number(i + 1), 2);
        add(kHeightRows[i], m_apHeightLabel[i], d(0.5 * (i + 1)), 4);
    }
    nRow += 3;
    auto addButton = [&](int nId, const char* pszText, int nColumn, auto fn)
    {
        auto* p = new QPushButton(Text(pszText), this);
        p->setObjectName(QString::number(nId));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit
        // would then press one of them.
        p->setAutoDefault(false);
        m_Controls[nId] = p;
        pLayout->addWidget(p, nRow, nColumn);
        connect(p, &QPushButton::clicked, this, fn);
    };
    // The arrows move a window of three rows over a longer list, -1 towards its start and 1
    // towards its end. Cranes and heights scroll separately.
    addButton(IDC_CRANE_UP, "▲", 0, [this] { ScrollCranes(-1); });
    addButton(IDC_CRANE_DOWN, "▼", 1, [this] { ScrollCranes(1); });
    addButton(IDC_HEIGHT_UP, "▲", 4, [this] { ScrollHeights(-1); });
    addButton(IDC_HEIGHT_DOWN, "▼", 5, [this] { ScrollHeights(1); });
    ++nRow;
    addButton(IDC_LOAD, "读取", 0, [this] { OnLoad(); });
    addButton(IDC_SAVE, "保存", 1, [this] { OnSave(); });
    addButton(IDC_BACK, "< 上一步", 2, [this] { Back(); });
    addButton(IDC_NEXT, "下一步 >", 3, [this] { Next(); });
    addButton(IDC_FINISH, "完成", 4, [this] { Finish(); });
    // Cancel is not registered in m_Controls, so Show never hides it and it can be used in all
    // three steps.
    auto* pCancel = new QPushButton(Text("取消"), this);
    pCancel->setAutoDefault(false);
    pLayout->addWidget(pCancel, nRow, 5);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Opening: step 1, forward loops.
    m_nStep = 1;
    // The step has to be set before this call, because SetTurn calls Show, which reads it. The
    // radio buttons must exist by now too.
    SetTurn(1);
    Show();
}

// Looks up with find, so asking for an unknown id gives null and adds no empty entry to the map.
// An edit's label is found under the negated id.
QWidget* CAutoWareHouseDialog::GetControl(int nId) const
{
    const auto it = m_Controls.find(nId);
    return it != m_Controls.end() ? it->second : nullptr;
}

// Gives null when the id is unknown or its control is a label or a button.
QLineEdit* CAutoWareHouseDialog::GetEdit(int nId) const
{
    return qobject_cast<QLineEdit*>(GetControl(nId));
}

// Keeps the value and the two buttons in step: any value but 0 counts as forward. The casts are
// unchecked, so both buttons must have been registered before the first call.
void CAutoWareHouseDialog::SetTurn(int nTurn)
{
    m_Values.m_nTurn = nTurn;
    static_cast<QRadioButton*>(GetControl(IDC_TURN_FORWARD))->setChecked(nTurn != 0);
    static_cast<QRadioButton*>(GetControl(IDC_TURN_REVERSE))->setChecked(nTurn == 0);
    Show(); // the preview follows the direction
}

// Makes the visible controls match m_nStep and, in step 3, the lengths of the lists. It changes no
// values, so it can be called after any change of step, lists or direction.
void CAutoWareHouseDialog::Show()
{
    static const int kStep1[] = {IDC_PICTURE,   IDC_NEXT,        IDC_LOAD,
                                 IDC_BAY_COUNT, IDC_LEVEL_COUNT, IDC_IO_SECTION_NUM};
    static const int kStep2[] = {IDC_PICTURE,      IDC_NEXT,          IDC_BACK,
                                 IDC_TURN_FORWARD, IDC_TURN_REVERSE,  IDC_CRANE_NUM,
                                 IDC_CRANE_SPACE,  IDC_IO_LENGTH,     IDC_IO_WIDTH,
                                 IDC_BRANCH_NUM,   IDC_BRANCH_LENGTH, IDC_CONVEYER_DISTANCE};
    static const int kStep3[] = {IDC_FINISH,     IDC_BACK,      IDC_SAVE,       IDC_CRANE_UP,
                                 IDC_CRANE_DOWN, IDC_HEIGHT_UP, IDC_HEIGHT_DOWN};
    // Everything registered is hidden first; what the present step does not name then stays
    // hidden, including unused list rows.
    for (auto& [nId, p] : m_Controls)
        p->setVisible(false);
    auto show = [this](std::span<const int> ids)
    {
        for (int nId : ids)
        {
            // An id in the step tables must have been registered by the constructor, since the
            // pointer is used without a test. Just the edits have a label under the negated id,
            // hence the test below.
            m_Controls[nId]->setVisible(true);
            if (QWidget* pLabel = GetControl(-nId))
                pLabel->setVisible(true);
        }
    };
    if (m_nStep == 1)
        show(kStep1);
    else if (m_nStep == 2)
        show(kStep2);
    else
    {
        show(kStep3);
        // A short list shows fewer rows: with two cranes the third crane and bank row stays
        // hidden.
        const int nCranes = std::min(static_cast<int>(m_Values.m_CraneNo.size()), 3);
        const int nHeights = std::min(static_cast<int>(m_Values.m_Heights.size()), 3);
        for (int i = 0; i < nCranes; ++i)
            show(std::array{kCraneNoRows[i], kBankStartRows[i]});
        for (int i = 0; i < nHeights; ++i)
            show(std::array{kHeightRows[i]});
    }
    // The preview pictures are not part of this program: the picture area names what it shows.
    m_pPicture->setText(m_nStep == 1       ? Text("货架")
                        : m_Values.m_nTurn ? Text("起重机与传送带（正转）")
                                           : Text("起重机与传送带（反转）"));
    update();
}

// Copies the visible part of the lists into the row edits and numbers their labels. ReadRowsBack
// is the way back, so typed rows must be read before this overwrites them. A row beyond the end of
// its list keeps its old text.
void CAutoWareHouseDialog::ShowRows()
{
    for (int i = 0; i < 3; ++i)
    {
        // The top is counted from 1 and the lists from 0. With a top of 4, the three rows show
        // indexes 3, 4 and 5, labelled 4, 5 and 6.
        const int nCrane = m_nCraneTop - 1 + i;
        if (nCrane < static_cast<int>(m_Values.m_CraneNo.size()))
        {
            // The test above looks at m_CraneNo alone, so m_BankStart must be at least as long.
            const auto n = static_cast<std::size_t>(nCrane);
            GetEdit(kCraneNoRows[i])->setText(QString::number(m_Values.m_CraneNo[n]));
            GetEdit(kBankStartRows[i])->setText(QString::number(m_Values.m_BankStart[n]));
            // The resource text serves as the format and must take one integer, the entry's number
            // counted from 1.
            m_apCraneNoLabel[i]->setText(
                QString::fromStdString(qtext::Format(LoadResourceString(952).c_str(), nCrane + 1)));
            m_apBankStartLabel[i]->setText(
                QString::fromStdString(qtext::Format(LoadResourceString(953).c_str(), nCrane + 1)));
        }
        const int nLevel = m_nHeightTop - 1 + i;
        if (nLevel < static_cast<int>(m_Values.m_Heights.size()))
        {
            // "%f" writes six decimals, 0.5 as 0.500000. ReadRowsBack parses this same text, so a
            // height comes back with that precision.
            GetEdit(kHeightRows[i])
                ->setText(QString::fromStdString(
                    qtext::Format("%f", m_Values.m_Heights[static_cast<std::size_t>(nLevel)])));
            m_apHeightLabel[i]->setText(
                QString::fromStdString(qtext::Format(LoadResourceString(954).c_str(), nLevel + 1)));
        }
    }
}

// Stores the row edits in the list entries they stand for, worked out from the current tops. It
// must run before a top changes; otherwise the texts would land in other entries. Ranges are not
// checked here.
void CAutoWareHouseDialog::ReadRowsBack()
{
    for (int i = 0; i < 3; ++i)
    {
        const auto nLevel = static_cast<std::size_t>(m_nHeightTop - 1 + i);
        // The index is tested against the list, so a row beyond its end is ignored, and with empty
        // lists nothing is stored.
        if (nLevel < m_Values.m_Heights.size())
            m_Values.m_Heights[nLevel] = qtext::Atof(EditText(GetEdit(kHeightRows[i])));
    }
    for (int i = 0; i < 3; ++i)
    {
        const auto nCrane = static_cast<std::size_t>(m_nCraneTop - 1 + i);
        if (nCrane < m_Values.m_BankStart.size())
            m_Values.m_BankStart[nCrane] = qtext::Atoi(EditText(GetEdit(kBankStartRows[i])));
        if (nCrane < m_Values.m_CraneNo.size())
            m_Values.m_CraneNo[nCrane] = qtext::Atoi(EditText(GetEdit(kCraneNoRows[i])));
    }
}

// Saves the typed rows, moves the window by one entry if it can, then shows the rows again. Just
// the sign of nDelta counts.
void CAutoWareHouseDialog::ScrollCranes(int nDelta)
{
    ReadRowsBack();
    const int nCount = static_cast<int>(m_Values.m_CraneNo.size());
    // The top stops at nCount - 2, where the last row shows the last entry: with five cranes it
    // goes from 1 to 3. With three or fewer it never moves down.
    if (nDelta < 0 && m_nCraneTop > 1)
        --m_nCraneTop;
    else if (nDelta > 0 && m_nCraneTop <= nCount - 3)
        ++m_nCraneTop;
    ShowRows();
}

// Works as ScrollCranes does, on the heights and their own top. Reading back covers the crane rows
// too, because ShowRows rewrites both.
void CAutoWareHouseDialog::ScrollHeights(int nDelta)
{
    ReadRowsBack();
    const int nCount = static_cast<int>(m_Values.m_Heights.size());
    if (nDelta < 0 && m_nHeightTop > 1)
        --m_nHeightTop;
    else if (nDelta > 0 && m_nHeightTop <= nCount - 3)
        ++m_nHeightTop;
    ShowRows();
}

// Reads the three values it needs from the edits into m_Values, where they stay even if the check
// fails. It shows one message at most, with the width limit tested before the spacing.
bool CAutoWareHouseDialog::CheckSpacing()
{
    m_Values.m_nCraneNum = qtext::Atoi(EditText(GetEdit(IDC_CRANE_NUM)));
    m_Values.m_dCraneSpace = qtext::Atof(EditText(GetEdit(IDC_CRANE_SPACE)));
    m_Values.m_dIOWidth = qtext::Atof(EditText(GetEdit(IDC_IO_WIDTH)));
    const double dSpace = m_Values.m_dCraneSpace;
    const double dWidth = m_Values.m_dIOWidth;
    // Comes to about dSpace + 0.9 - dWidth: 3.3 + 0.2 for the allowances less 2.6 for the
    // junctions. A space of 1.0 with a width of 2.0 gives about -0.1 and is refused for two or
    // more cranes.
    const double r = dSpace + (3 * kSpacingAllowance + 0.2) - 2 * kJunctionX - dWidth;
    // Compared with 2.6 in single precision, so that a typed 2.6 is already too wide.
    if (dWidth > static_cast<double>(2.6f))
    {
        ShowMessageBox(LoadResourceString(955), MB_OK, "SPACE ERROR");
        return false;
    }
    // The distance between cranes matters from the second one on, so a single crane passes
    // whatever the result.
    if (r < 0.0 && m_Values.m_nCraneNum >= 2)
    {
        ShowMessageBox(LoadResourceString(956), MB_OK, "SPACE ERROR");
        return false;
    }
    return true;
}

// Refuses a negative length or distance in step 2. Zero passes, and the upper limits are left to
// TakeOverValues.
bool CAutoWareHouseDialog::CheckSigns()
{
    const std::pair<int, unsigned> aChecks[] = {
        {IDC_CRANE_SPACE, 957},   {IDC_IO_LENGTH, 958},         {IDC_IO_WIDTH, 959},
        {IDC_BRANCH_LENGTH, 960}, {IDC_CONVEYER_DISTANCE, 961},
    };
    // Stops at the first negative field, so the user gets one message at a time, chosen by the
    // number paired with the field.
    for (const auto& [nId, nMessage] : aChecks)
        if (qtext::Atof(EditText(GetEdit(nId))) < 0.0)
        {
            ShowMessageBox(LoadResourceString(nMessage), MB_OK, "ERROR");
            return false;
        }
    return true;
}

// Prepares the lists for step 3 from the typed counts. Lists just loaded from a file are kept;
// otherwise ResetLists is called, so going back and entering again without a load starts the lists
// anew.
void CAutoWareHouseDialog::EnterStep3()
{
    m_Values.m_nCraneNum = qtext::Atoi(EditText(GetEdit(IDC_CRANE_NUM)));
    m_Values.m_nIOSectionNum = qtext::Atoi(EditText(GetEdit(IDC_IO_SECTION_NUM)));
    // The lists follow the typed counts, within what a layout may hold (the range check on
    // Finish refuses a count beyond it).
    SCraneAisleParameters sized = m_Values;
    // The limited counts go into the copy, which does the list work; m_Values keeps the counts as
    // typed for now.
    sized.m_nCraneNum = ListSize(m_Values.m_nCraneNum);
    sized.m_nIOSectionNum = ListSize(m_Values.m_nIOSectionNum);
    // The flag serves for one entry: it is cleared here, and the next pass takes the other branch
    // unless LoadFrom sets it again.
    if (m_bLoadedLists)
        m_bLoadedLists = false;
    else
    {
        sized.ResetLists();
        // New lists are shown from their first entry: the rows then lie inside them whatever
        // the new counts.
        m_nCraneTop = m_nHeightTop = 1;
    }
    sized.FitLists();
    // Just the three lists are taken from the copy. The counts in m_Values are limited later, in
    // TakeOverValues.
    m_Values.m_CraneNo = std::move(sized.m_CraneNo);
    m_Values.m_BankStart = std::move(sized.m_BankStart);
    m_Values.m_Heights = std::move(sized.m_Heights);
    // Keeps the last row within the list: five cranes allow a top of up to 3. For two cranes count
    // - 2 is 0, and the inner max raises it to 1, as std::clamp needs a lower bound no greater
    // than the upper.
    m_nCraneTop = std::clamp(m_nCraneTop, 1, std::max(1, ListSize(m_Values.m_nCraneNum) - 2));
    m_nHeightTop = std::clamp(m_nHeightTop, 1, std::max(1, ListSize(m_Values.m_nIOSectionNum) - 2));
    ShowRows();
}

// Step 1 is left without checks; its edits are range-checked in TakeOverValues. Leaving step 2
// needs both checks to pass.
void CAutoWareHouseDialog::Next()
{
    if (m_nStep == 1)
        m_nStep = 2;
    else if (m_nStep == 2)
    {
        // The signs are checked only once the spacing has passed. After a refusal the dialog stays
        // on step 2 with the typed text in place.
        if (!CheckSpacing() || !CheckSigns())
            return;
        m_nStep = 3;
        // The lists must be ready before Show runs, because Show takes the number of visible rows
        // from them.
        EnterStep3();
    }
    Show();
}

// Goes back without reading or checking anything; the hidden edits keep their text. In step 1 it
// leaves the step alone.
void CAutoWareHouseDialog::Back()
{
    if (m_nStep > 1)
        --m_nStep;
    Show();
}

// Checks the edits against kBounds in table order and moves the accepted values into m_Values.
// Returns false if one was refused, though by then the values ahead of it have been taken. Edits
// hidden in the present step are checked as well, such as the bay count when finishing from step
// 3.
bool CAutoWareHouseDialog::TakeOverValues()
{
    bool bAllInRange = true;
    // Accepted values are gathered here first, so a later step can tell those reached from those
    // behind the failing edit.
    std::map<int, double> values;
    for (const SBound& bound : kBounds)
    {
        QLineEdit* pEdit = GetEdit(bound.m_nId);
        double dValue = 0.0;
        const bool bParsed = ParseValue(EditText(pEdit), bound.m_kind, dValue);
        if (!bParsed || dValue < bound.m_dMin || dValue > bound.m_dMax)
        {
            bAllInRange = false;
            // The values before the failing control are taken; the exchange stops at it. A text
            // that is no number at all is told so, as every dialog does.
            const bool bInteger = bound.m_kind == EKind::integer;
            ShowMessageBox(
                !bParsed
                    ? std::string(bInteger ? "Please enter an integer." : "Please enter a number.")
                    : qtext::Format(bInteger ? "Please enter an integer between %g and %g."
                                             : "Please enter a number between %g and %g.",
                                    bound.m_dMin, bound.m_dMax));
            // Selecting the refused text lets the user type over it at once.
            pEdit->setFocus();
            pEdit->selectAll();
            break;
        }
        values[bound.m_nId] = dValue;
        // Only the list row edits have an entry in m_RowValues; for the other ids the search finds
        // nothing.
        if (const auto it = m_RowValues.find(bound.m_nId); it != m_RowValues.end())
            it->second = dValue;
    }
    // Leaves the target alone when its id was not reached. If the branch length is refused, the
    // crane and bay counts before it are taken, but the level count after it keeps its old value.
    // The cast turns the stored double into the member's own type.
    auto take = [&values](int nId, auto& target)
    {
        if (const auto it = values.find(nId); it != values.end())
            target = static_cast<std::remove_reference_t<decltype(target)>>(it->second);
    };
    take(IDC_CRANE_NUM, m_Values.m_nCraneNum);
    take(IDC_BAY_COUNT, m_Values.m_nBayCount);
    take(IDC_LEVEL_COUNT, m_Values.m_nLevelCount);
    take(IDC_BRANCH_NUM, m_Values.m_nBranchNum);
    take(IDC_IO_SECTION_NUM, m_Values.m_nIOSectionNum);
    take(IDC_BRANCH_LENGTH, m_Values.m_dBranchLength);
    take(IDC_CONVEYER_DISTANCE, m_Values.m_dConveyerDistance);
    take(IDC_CRANE_SPACE, m_Values.m_dCraneSpace);
    take(IDC_IO_LENGTH, m_Values.m_dIOLength);
    take(IDC_IO_WIDTH, m_Values.m_dIOWidth);
    // The table accepts counts up to 22000, while the lists are held to MAX_AISLE_COUNT. This runs
    // after a refusal too, so the counts are limited and the lists fitted either way.
    m_Values.m_nCraneNum = ListSize(m_Values.m_nCraneNum);
    m_Values.m_nIOSectionNum = ListSize(m_Values.m_nIOSectionNum);
    m_Values.FitLists();
    return bAllInRange;
}

// The rows are read into the lists before the single values are taken, because TakeOverValues ends
// by fitting those lists. If a value is refused the dialog stays open after the message.
void CAutoWareHouseDialog::Finish()
{
    ReadRowsBack();
    if (TakeOverValues())
        accept();
}

// Reads the edits as Finish does, but leaves the dialog open. The result tells just whether the
// file was written, not whether the values were in range.
bool CAutoWareHouseDialog::SaveTo(const std::string& strPath)
{
    ReadRowsBack();
    // A value out of range is told and stops the taking over, and the file is still written.
    TakeOverValues();
    if (CAutoWareHouseWriter(strPath).Write(m_Values))
        return true;
    ShowMessageBox("Exception occurred", MB_OK, "Error");
    return false;
}

// Replaces the dialog's values with those of a file. The file is read into the reader's own copy,
// so m_Values changes only after a successful read.
bool CAutoWareHouseDialog::LoadFrom(const std::string& strPath)
{
    // The extension must be "xml" exactly (as written by Save).
    const qpath::SPathParts parts = qpath::SplitPath(strPath);
    // The extension includes its dot and is compared by case: "layout.XML" is refused before
    // anything is changed.
    if (parts.m_strExt != ".xml")
    {
        ShowMessageBox(LoadResourceString(652), MB_OK, "ERROR");
        return false;
    }
    // Puts the edits back to the values last taken over. Text typed since then is dropped, even if
    // reading then fails.
    RefreshEdits();
    CAutoWareHouseReader reader(strPath);
    // The reader starts from the present values and not from its own defaults.
    reader.m_Values = m_Values;
    if (!reader.Read())
    {
        ShowMessageBox("Exception occurred", MB_OK, "Error");
        return false;
    }
    const SCraneAisleParameters& v = reader.m_Values;
    const auto d = [](double x) { return QString::fromStdString(qtext::Format("%lf", x)); };
    GetEdit(IDC_CRANE_NUM)->setText(QString::number(v.m_nCraneNum));
    GetEdit(IDC_CRANE_SPACE)->setText(d(v.m_dCraneSpace));
    GetEdit(IDC_IO_LENGTH)->setText(d(v.m_dIOLength));
    GetEdit(IDC_IO_WIDTH)->setText(d(v.m_dIOWidth));
    GetEdit(IDC_BRANCH_NUM)->setText(QString::number(v.m_nBranchNum));
    GetEdit(IDC_BRANCH_LENGTH)->setText(d(v.m_dBranchLength));
    GetEdit(IDC_CONVEYER_DISTANCE)->setText(d(v.m_dConveyerDistance));
    GetEdit(IDC_BAY_COUNT)->setText(QString::number(v.m_nBayCount));
    GetEdit(IDC_LEVEL_COUNT)->setText(QString::number(v.m_nLevelCount));
    GetEdit(IDC_IO_SECTION_NUM)->setText(QString::number(v.m_nIOSectionNum));
    // The lists and the direction come along with this assignment; ShowRows below reads the lists
    // from m_Values and so has to follow it.
    m_Values = v;
    // The rows receive the loaded lists from their start, so those become the first visible rows.
    m_nCraneTop = m_nHeightTop = 1;
    ShowRows();
    // Loading is offered in step 1, and step 3 is entered later. Without the flag EnterStep3 would
    // reset the lists just read.
    m_bLoadedLists = true;
    // Sets the radio buttons to the loaded direction and, through Show, refreshes the picture
    // text.
    SetTurn(v.m_nTurn);
    return true;
}

// Writes the stored values into the edits, the opposite direction to TakeOverValues, and
// overwrites what was typed.
void CAutoWareHouseDialog::RefreshEdits()
{
    // Every digit a double holds, so that showing a value again does not round it.
    const auto d = [](double v) { return QString::fromStdString(qtext::Format("%.15g", v)); };
    const std::pair<int, int> aCounts[] = {
        {IDC_CRANE_NUM, m_Values.m_nCraneNum},          {IDC_BAY_COUNT, m_Values.m_nBayCount},
        {IDC_LEVEL_COUNT, m_Values.m_nLevelCount},      {IDC_BRANCH_NUM, m_Values.m_nBranchNum},
        {IDC_IO_SECTION_NUM, m_Values.m_nIOSectionNum},
    };
    for (const auto& [nId, n] : aCounts)
        GetEdit(nId)->setText(QString::number(n));
    const std::pair<int, double> aSizes[] = {
        {IDC_CRANE_SPACE, m_Values.m_dCraneSpace},
        {IDC_IO_LENGTH, m_Values.m_dIOLength},
        {IDC_IO_WIDTH, m_Values.m_dIOWidth},
        {IDC_BRANCH_LENGTH, m_Values.m_dBranchLength},
        {IDC_CONVEYER_DISTANCE, m_Values.m_dConveyerDistance},
    };
    for (const auto& [nId, v] : aSizes)
        GetEdit(nId)->setText(d(v));
    // The rows get their values from m_RowValues, not from the lists; ShowRows puts the list
    // entries back. Whole numbers print without a point, 3 as "3", so they still pass the integer
    // check.
    for (const auto& [nId, v] : m_RowValues)
        GetEdit(nId)->setText(d(v));
}

namespace
{
// Both file dialogs: the layout file's extension and filter; a name typed without extension
// gets "xml".
void SetUpFileDialog(QFileDialog& dialog)
{
    // The filter text alternates description and pattern between bars. Qt expects another form, so
    // it goes through ConvertFileFilter first.
    dialog.setNameFilter(
        QString::fromStdString(ConvertFileFilter("xml(*.xml)|*.xml|全て(*.*)|*.*|")));
    // Matches the extension that LoadFrom insists on, so a file saved under a bare name can be
    // loaded again.
    dialog.setDefaultSuffix("xml");
}
} // namespace

void CAutoWareHouseDialog::OnLoad()
{
    QFileDialog dialog(this);
    SetUpFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Allows one existing file to be chosen, so the front of the selection is the user's choice.
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Cancelling leaves the values and the edits as they were.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        LoadFrom(dialog.selectedFiles().front().toStdString());
}

void CAutoWareHouseDialog::OnSave()
{
    QFileDialog dialog(this);
    SetUpFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // With this option off, Qt asks before an existing file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        SaveTo(dialog.selectedFiles().front().toStdString());
}

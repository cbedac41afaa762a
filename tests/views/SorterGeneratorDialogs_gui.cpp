/*
 * Drives the tray and outlet generator dialogs by simulated clicks and keystrokes and checks what
 * they leave in a sorter model. A test builds sections in the fixture's document, for trays a
 * closed ring, opens a dialog on one of them, fills the fields by control id and generates.
 * Results are read back from three places: the document's elements, the dialog's own fields and
 * the recorded messages. Lengths are set on the sections in metres but typed and shown in the
 * document's display unit, so expected values pass through the document's conversions.
 */
#include "devices/conveyors/GLCompactSorter.h"
#include "devices/conveyors/GLCurveCompactSorter.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/loads/GLTray.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "platform/Messages.h"
#include "tests/support/TestApplication.h"
#include "views/qt/SorterGeneratorDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
// Members are destroyed in reverse order after the destructor body, so the document is closed
// while the message recorder still exists. Dialogs are locals of the test bodies and are gone
// before that, which matters because they are constructed with the document and a section.
class SorterGeneratorDialogs : public ::testing::Test
{
protected:
    ~SorterGeneratorDialogs() override { m_Doc.CloseDocument(); }
    template <class T = CGLCompactSorter> T* AddSection(float fLength)
    {
        // The section is handed to the document as a raw pointer and the fixture never deletes it;
        // tests use the returned pointer only while the document is open.
        auto* p = new T;
        // The id is the element count before the add, plus one, so the first section of an empty
        // document is 1 and is named SORTER_1.
        p->m_nId = static_cast<int>(m_Doc.GetElementCount()) + 1;
        p->m_strName = "SORTER_" + std::to_string(p->m_nId);
        m_Doc.AddElement(p, true);
        p->m_pDocument = &m_Doc;
        p->SetLength(fLength);
        return p;
    }
    int Count(const CRuntimeClass* pClass)
    {
        int n = 0;
        // Goes over the whole document, not one chain, so a test that generates several times in
        // one document has to compare counts before and after.
        for (CGLElement* p : m_Doc.GetElements())
            n += p->IsKindOf(pClass) ? 1 : 0;
        return n;
    }
    // The ASSERT needs a function returning void, and when it fails it leaves only this helper;
    // the test itself goes on.
    template <class D> static void Click(D& dialog, int nId)
    {
        QWidget* p = dialog.GetControl(nId);
        ASSERT_NE(p, nullptr) << nId;
        // Clicks 4 pixels from the left edge, where a check box or radio button has its indicator.
        // The centre of a wide control can lie past its label, and a click there would not toggle
        // it.
        QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(4, p->height() / 2));
    }
    template <class D> static QString Text(D& dialog, int nId)
    {
        // The cast is unchecked, so the id must belong to a line edit; combo boxes are reached
        // through GetControl in the tests.
        return static_cast<QLineEdit*>(dialog.GetControl(nId))->text();
    }
    template <class D> static void Type(D& dialog, int nId, const QString& strText)
    {
        auto* p = static_cast<QLineEdit*>(dialog.GetControl(nId));
        // Key clicks insert into the text already there, so the proposed value has to go first. An
        // empty text just leaves the field empty.
        p->clear();
        QTest::keyClicks(p, strText);
    }
    // A length typed in the document's display unit.
    template <class D> void TypeLength(D& dialog, int nId, double dMetres)
    {
        // QString::number keeps six significant digits by default, so a typed length may differ
        // slightly from the exact conversion.
        Type(dialog, nId, QString::number(m_Doc.ToDisplayUnits(dMetres)));
    }

    QApplication& m_App = App();
    CScopedMessageRecorder m_Messages;
    CQoremuDoc m_Doc;
};
} // namespace

TEST_F(SorterGeneratorDialogs, TrayDialogFillsAClosedChainAtTheEvenPitchAndRefusesABarePitch)
{
    using D = CTrayGeneratorDialog;
    std::vector<CGLCompactSorter*> chain = {AddSection(4.0f), AddSection(3.0f), AddSection(3.0f)};
    // The modulo closes the ring: 0 to 1, 1 to 2 and 2 back to 0, 10 m in all.
    for (std::size_t i = 0; i < 3; ++i)
        ConnectElementsSimple(chain[i], chain[(i + 1) % 3], 0, 0);
    // Side 2 differs from the radio button the dialog opens with, index 1, so a side overwritten
    // by mistake would show in the check after generating.
    chain[0]->SetAttachSide(2);
    D dialog(m_Doc, *chain[0]);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_DOUBLE_EQ(Text(dialog, D::IDC_TRAY_WIDTH).toDouble(), m_Doc.ToDisplayUnits(0.332));
    EXPECT_TRUE(static_cast<QRadioButton*>(dialog.GetControl(D::IDC_SIDE + 1))->isChecked());
    auto* pSize = static_cast<QComboBox*>(dialog.GetControl(D::IDC_SIZE_CHOICE));
    pSize->setCurrentIndex(1); // A3
    EXPECT_DOUBLE_EQ(Text(dialog, D::IDC_TRAY_LENGTH).toDouble(), m_Doc.ToDisplayUnits(0.292));

    // A typed pitch without "[mm]" counts as 0: refused, nothing made.
    auto* pPitch = static_cast<QComboBox*>(dialog.GetControl(D::IDC_PITCH_CHOICE));
    pPitch->setEditText(QStringLiteral("500"));
    Click(dialog, D::IDC_GENERATE);
    EXPECT_TRUE(m_Messages.Contains(LoadResourceString(432)));
    EXPECT_EQ(Count(RUNTIME_CLASS(CGLTray)), 0);

    pPitch->setCurrentIndex(3); // 750 [mm]
    EXPECT_DOUBLE_EQ(Text(dialog, D::IDC_PITCH).toDouble(), m_Doc.ToDisplayUnits(0.75));
    Click(dialog, D::IDC_SIDE + 3); // the side stays as it is
    Type(dialog, D::IDC_PUTTING_SPEED, QStringLiteral("0.9"));
    Click(dialog, D::IDC_GENERATE);
    // 10 m / 0.75 m = 13.3, cut to 13 trays; they are spread evenly, so the pitch field then shows
    // 10 / 13 = 0.769 m in place of the chosen 0.75 m.
    EXPECT_EQ(Count(RUNTIME_CLASS(CGLTray)), 13);
    EXPECT_NEAR(Text(dialog, D::IDC_PITCH).toDouble(), m_Doc.ToDisplayUnits(10.0 / 13.0), 1e-5);
    EXPECT_EQ(chain[0]->GetAttachSide(), 2);
    // Read from the last section although the dialog was opened on the first: the speed goes round
    // the chain.
    EXPECT_NEAR(chain[2]->GetPuttingSpeed(), m_Doc.FromDisplaySpeed(0.9), 1e-6);

    // A typed text with a bracket gives its leading number, whatever follows it.
    pPitch->setEditText(QStringLiteral("600 mm [typed]"));
    Click(dialog, D::IDC_GENERATE);
    // 600 mm gives 10 / 0.6 = 16.7, so 16 trays at 0.625 m.
    EXPECT_NEAR(Text(dialog, D::IDC_PITCH).toDouble(), m_Doc.ToDisplayUnits(10.0 / 16.0), 1e-5);
}

TEST_F(SorterGeneratorDialogs, TrayDialogCountsWholePitchesInEveryLengthUnit)
{
    // A chain of a whole number of pitches takes that many trays whichever unit the lengths are
    // shown in: a pitch read back from its shown six digits (0.750001 m in inches or feet), or a
    // quotient an ulp under the whole number (9.28 m / 0.32 m), took one tray fewer.
    using D = CTrayGeneratorDialog;
    struct SCase
    {
        float fFirst, fSecond; // the two sections that close the chain
        int nChoice;           // of the pitch list: 0 "320 [mm]", 2 "640 [mm]", 3 "750 [mm]"
        int nTrays;
    };
    // In metres: 7.5 / 0.75 = 10, 9.28 / 0.32 = 29, 5.25 / 0.75 = 7, and 9.28 / 0.64 = 14.5, which
    // is cut to 14.
    for (const SCase& c :
         {SCase{4.0f, 3.5f, 3, 10}, SCase{4.64f, 4.64f, 0, 29}, SCase{2.625f, 2.625f, 3, 7},
          SCase{4.64f, 4.64f, 2, 14}})          // 14.5 pitches: no more than 14
        for (const int nUnit : {0, 1, 2, 3, 4}) // mm, cm, m, inch, foot
        {
            const double dChain = c.fFirst + c.fSecond;
            SCOPED_TRACE(testing::Message() << dChain << " m, unit " << nUnit);
            // The unit is set before the dialog is built, so its fields start out in that unit.
            m_Doc.SetUnits(nUnit, 0, 0);
            std::vector<CGLCompactSorter*> chain = {AddSection(c.fFirst), AddSection(c.fSecond)};
            ConnectElementsSimple(chain[0], chain[1], 0, 0);
            ConnectElementsSimple(chain[1], chain[0], 0, 0);
            D dialog(m_Doc, *chain[0]);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            auto* pPitch = static_cast<QComboBox*>(dialog.GetControl(D::IDC_PITCH_CHOICE));
            pPitch->setCurrentIndex(c.nChoice);
            // Chains and trays of the earlier cases stay in the document, so only the increase
            // belongs to this one.
            const int nBefore = Count(RUNTIME_CLASS(CGLTray));
            Click(dialog, D::IDC_GENERATE);
            EXPECT_EQ(Count(RUNTIME_CLASS(CGLTray)) - nBefore, c.nTrays);
            const double dPitch = m_Doc.ToDisplayUnits(dChain / c.nTrays);
            // The tolerance is relative because the same pitch is a number in the hundreds in mm
            // and a small one in feet, while six shown digits give the same relative error in
            // both.
            EXPECT_NEAR(Text(dialog, D::IDC_PITCH).toDouble(), dPitch, 1e-5 * dPitch);
        }
}

// With neither side chosen the station fields and the grouping box are disabled; choosing a side
// enables them, and grouping in turn enables the count per group.
TEST_F(SorterGeneratorDialogs, OutletDialogEnablesByItsChoicesAndMakesGroupsOnBothSides)
{
    using D = COutletGeneratorDialog;
    CGLCompactSorter* pSection = AddSection(10.0f);
    D dialog(m_Doc, *pSection);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(Text(dialog, D::IDC_CAPACITY).toInt(), 10);
    EXPECT_FALSE(dialog.GetControl(D::IDC_STATION_WIDTH)->isEnabled());
    EXPECT_FALSE(dialog.GetControl(D::IDC_GROUPED)->isEnabled());
    Click(dialog, D::IDC_LEFT);
    EXPECT_TRUE(dialog.GetControl(D::IDC_STATION_WIDTH)->isEnabled());
    EXPECT_FALSE(dialog.GetControl(D::IDC_PER_GROUP)->isEnabled());
    Click(dialog, D::IDC_GROUPED);
    EXPECT_TRUE(dialog.GetControl(D::IDC_PER_GROUP)->isEnabled());

    // No station length yet: incomplete.
    Click(dialog, D::IDC_GENERATE);
    EXPECT_TRUE(m_Messages.Contains(LoadResourceString(432)));
    // Left is still checked from before, so this adds the second side rather than replacing the
    // first.
    Click(dialog, D::IDC_RIGHT);
    TypeLength(dialog, D::IDC_FIRST_OFFSET, 1.0);
    TypeLength(dialog, D::IDC_GROUP_GAP, 0.2);
    TypeLength(dialog, D::IDC_STATION_WIDTH, 0.5);
    TypeLength(dialog, D::IDC_STATION_LENGTH, 1.0);
    Type(dialog, D::IDC_PER_GROUP, QStringLiteral("3"));
    Click(dialog, D::IDC_GENERATE);
    // From 1 m on, 9 m remain. A group takes 3 x 0.5 = 1.5 m plus a 0.2 m gap: five groups with
    // their gaps use 8.5 m, and the 0.5 m left holds no sixth. The exact total also shows that the
    // refused attempt made nothing.
    EXPECT_EQ(Count(RUNTIME_CLASS(CGLSorterOutputSection)), 30); // 15 a side
    // The position is the outlet's centre: 1 m offset plus half of the 0.5 m width.
    EXPECT_NEAR(pSection->GetOutlet(0)->GetLocalX(), 1.25f, 1e-5);
}

TEST_F(SorterGeneratorDialogs, CommandsActOnOneSelectedSectionAndOutletsOnlyOnAStraightOne)
{
    CGLCompactSorter* pStraight = AddSection(4.0f);
    auto* pCurve = AddSection<CGLLeftCurveCompactSorter>(0.0f);
    // The return value tells whether the command number belongs to these dialogs, not whether
    // anything was done: with the same empty selection 33218 gives false and 33225 true.
    EXPECT_FALSE(RunSorterGeneratorCommand(m_Doc, 33218, nullptr));
    EXPECT_TRUE(RunSorterGeneratorCommand(m_Doc, 33225, nullptr)); // nothing selected: nothing
    m_Doc.SelectElement(pCurve);
    EXPECT_TRUE(RunSorterGeneratorCommand(m_Doc, 33225, nullptr));
    EXPECT_TRUE(m_Messages.Contains(LoadResourceString(590)));
    // Exactly one message, so the earlier calls without a selection reported nothing.
    EXPECT_EQ(m_Messages.GetCount(), 1u);
    // The outlet dialog asked directly of a curve refuses with 433.
    COutletGeneratorDialog dialog(m_Doc, *pCurve);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Click(dialog, COutletGeneratorDialog::IDC_LEFT);
    TypeLength(dialog, COutletGeneratorDialog::IDC_STATION_WIDTH, 0.5);
    TypeLength(dialog, COutletGeneratorDialog::IDC_STATION_LENGTH, 1.0);
    EXPECT_EQ(dialog.Generate(), 0);
    EXPECT_TRUE(m_Messages.Contains(LoadResourceString(433)));
    EXPECT_EQ(pStraight->GetOutlet(0), nullptr);
}

TEST_F(SorterGeneratorDialogs, TrayDialogSideChoiceGoesToEverySectionOrLeavesEachItsOwn)
{
    using D = CTrayGeneratorDialog;
    struct SCase
    {
        int nChoice;       // radio button index: 0..2 a side, 3 "unchanged"
        int anExpected[3]; // each section's tray side afterwards
    };
    // Three different sides, so that "unchanged" can be told from any one side written to all
    // sections.
    static const int kBefore[3] = {2, 0, 1};
    for (const SCase& c : {SCase{0, {0, 0, 0}}, SCase{2, {2, 2, 2}}, SCase{3, {2, 0, 1}}})
    {
        SCOPED_TRACE(c.nChoice);
        std::vector<CGLCompactSorter*> chain = {AddSection(4.0f), AddSection(3.0f),
                                                AddSection(3.0f)};
        for (std::size_t i = 0; i < 3; ++i)
        {
            ConnectElementsSimple(chain[i], chain[(i + 1) % 3], 0, 0);
            chain[i]->SetAttachSide(kBefore[i]);
        }
        D dialog(m_Doc, *chain[0]);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        static_cast<QComboBox*>(dialog.GetControl(D::IDC_PITCH_CHOICE))->setCurrentIndex(3);
        Click(dialog, D::IDC_SIDE + c.nChoice);
        Click(dialog, D::IDC_GENERATE);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(chain[i]->GetAttachSide(), c.anExpected[i]) << i;
    }
}

TEST_F(SorterGeneratorDialogs, OutletDialogWithGroupingOffMakesOneOutletAGroup)
{
    // 0.5 m wide stations from 1 m on, 0.2 m between groups: with grouping off the 3 typed per
    // group do not count, so the second outlet is one gap on from the first.
    using D = COutletGeneratorDialog;
    CGLCompactSorter* pSection = AddSection(10.0f);
    D dialog(m_Doc, *pSection);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Click(dialog, D::IDC_LEFT);
    Click(dialog, D::IDC_GROUPED);
    // Typed while grouping is on, since the field is disabled otherwise; switching grouping off
    // afterwards leaves the 3 in the field.
    Type(dialog, D::IDC_PER_GROUP, QStringLiteral("3"));
    Click(dialog, D::IDC_GROUPED);
    EXPECT_FALSE(dialog.GetControl(D::IDC_PER_GROUP)->isEnabled());
    TypeLength(dialog, D::IDC_FIRST_OFFSET, 1.0);
    TypeLength(dialog, D::IDC_GROUP_GAP, 0.2);
    TypeLength(dialog, D::IDC_STATION_WIDTH, 0.5);
    TypeLength(dialog, D::IDC_STATION_LENGTH, 1.0);
    Click(dialog, D::IDC_GENERATE);
    ASSERT_NE(pSection->GetOutlet(1), nullptr);
    EXPECT_NEAR(pSection->GetOutlet(0)->GetLocalX(), 1.25f, 1e-5);
    // One width and one gap on: 1.25 + 0.5 + 0.2 = 1.95.
    EXPECT_NEAR(pSection->GetOutlet(1)->GetLocalX(), 1.95f, 1e-5);
    // The last outlet needs no gap after it: 13 x 0.5 + 12 x 0.2 = 8.9 m fits in 9 m, whereas 9 /
    // 0.7 cut to a whole number would give only 12.
    EXPECT_EQ(Count(RUNTIME_CLASS(CGLSorterOutputSection)), 13); // 0.5 + 0.2 each in 9 m
}

// What cannot be read is refused before the sorter changes: a text that is no number in a
// length or speed field, no whole number for the capacity, and a pitch longer than the whole
// chain, which leaves no even spacing.
TEST_F(SorterGeneratorDialogs, UnreadableFieldsAndAPitchPastTheChainChangeNothing)
{
    using D = CTrayGeneratorDialog;
    std::vector<CGLCompactSorter*> chain = {AddSection(4.0f), AddSection(3.0f), AddSection(3.0f)};
    for (std::size_t i = 0; i < 3; ++i)
        ConnectElementsSimple(chain[i], chain[(i + 1) % 3], 0, 0);
    chain[0]->SetPuttingSpeed(0.5f);
    chain[0]->SetSpeed(0.6f);
    // Kept in a named string because the last case holds a pointer into it for the whole loop.
    const std::string strIncomplete = LoadResourceString(432);
    struct SCase
    {
        int nField;
        const char* pszText;
        const char* pszPitch; // of the pitch list's edit
        const char* pszMessage;
    };
    // The first three cases fail on the typed field with a valid pitch. In the last the field is
    // valid, but 20 m does not go into the 10 m chain even once, so the good 0.9 must not be
    // stored either.
    for (const SCase& c :
         {SCase{D::IDC_CONVEYER_SPEED, "1,5", "750 [mm]", "Please enter a number."},
          SCase{D::IDC_TRAY_HEIGHT, "", "750 [mm]", "Please enter a number."},
          SCase{D::IDC_TRAY_WIDTH, "wide", "750 [mm]", "Please enter a number."},
          SCase{D::IDC_PUTTING_SPEED, "0.9", "20000 [mm]", strIncomplete.c_str()}})
    {
        SCOPED_TRACE(c.pszText);
        m_Messages.Clear();
        D dialog(m_Doc, *chain[0]);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        Type(dialog, c.nField, QString::fromUtf8(c.pszText));
        static_cast<QComboBox*>(dialog.GetControl(D::IDC_PITCH_CHOICE))
            ->setEditText(QString::fromUtf8(c.pszPitch));
        Click(dialog, D::IDC_SIDE + 0);
        Click(dialog, D::IDC_GENERATE);
        // One message per attempt: the first refusal ends it.
        EXPECT_EQ(m_Messages.GetCount(), 1u);
        EXPECT_TRUE(m_Messages.Contains(c.pszMessage));
        EXPECT_EQ(Count(RUNTIME_CLASS(CGLTray)), 0);
        EXPECT_FLOAT_EQ(chain[0]->GetPuttingSpeed(), 0.5f);
        EXPECT_FLOAT_EQ(chain[0]->GetSpeed(), 0.6f);
        // Side 1 is what the section had without being set; the click above chose 0, which must
        // not arrive.
        EXPECT_EQ(chain[0]->GetAttachSide(), 1);
    }

    CGLCompactSorter* pStraight = AddSection(10.0f);
    COutletGeneratorDialog outlets(m_Doc, *pStraight);
    outlets.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outlets));
    Click(outlets, COutletGeneratorDialog::IDC_LEFT);
    TypeLength(outlets, COutletGeneratorDialog::IDC_STATION_WIDTH, 0.5);
    TypeLength(outlets, COutletGeneratorDialog::IDC_STATION_LENGTH, 1.0);
    // The other fields are complete, so the capacity alone causes the refusal.
    Type(outlets, COutletGeneratorDialog::IDC_CAPACITY, QStringLiteral("ten"));
    m_Messages.Clear();
    EXPECT_EQ(outlets.Generate(), 0);
    EXPECT_TRUE(m_Messages.Contains("Please enter an integer."));
    EXPECT_EQ(pStraight->GetOutlet(0), nullptr);
    // The count per group is read only with grouping on; without it the count is ignored.
    Type(outlets, COutletGeneratorDialog::IDC_CAPACITY, QStringLiteral("10"));
    Click(outlets, COutletGeneratorDialog::IDC_GROUPED);
    Type(outlets, COutletGeneratorDialog::IDC_PER_GROUP, QStringLiteral("three"));
    m_Messages.Clear();
    EXPECT_EQ(outlets.Generate(), 0);
    EXPECT_TRUE(m_Messages.Contains("Please enter an integer."));
    EXPECT_EQ(pStraight->GetOutlet(0), nullptr);
    // The unreadable "three" stays in its field, yet generating now succeeds because grouping is
    // off.
    Click(outlets, COutletGeneratorDialog::IDC_GROUPED);
    EXPECT_NE(outlets.Generate(), 0);
    EXPECT_NE(pStraight->GetOutlet(0), nullptr);
}

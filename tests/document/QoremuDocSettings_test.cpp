/*
 * Drives a CQoremuDoc through its settings commands and checks the state it ends up with: units,
 * the environment sheet, run mode, step limits, start date, progress channels, model check,
 * imports, exports and added loads. The document talks to its user interface through three
 * interfaces, and the doubles below take their place: a shell that answers dialogs, a floor
 * drawing loader and a timing bar. Each double must be attached by its setter before the command
 * under test runs. A test queues answers in the double's public fields, calls the command, then
 * compares the document and whatever the double logged.
 */
#include "../support/TestElements.h"
#include "data/DataRecords.h"
#include "document/DocumentSettings.h"
#include "document/QoremuDoc.h"
#include "document/ViewHost.h"
#include "platform/Cp932.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The shell's dialogs answer what the test queued; every call is logged.
class CTestShell : public CDocumentShell
{
public:
    // Keeps a copy, so a test can edit it like a user at the sheet and hand it back through
    // ApplyOptions. Nothing is applied from here.
    void OpenEnvironmentSheet(CQoremuDoc&, const CEnvironmentSettings& s) override
    {
        m_Sheet = s;
        m_strLog += "sheet;";
    }
    // The answers are written even when the dialog is cancelled, so the document has to go by the
    // return value and not by the arguments.
    bool ChooseUnits(int& nLength, int& nSpeed, int& nTime) override
    {
        nLength = 1;
        nSpeed = 2;
        nTime = 1;
        return m_bOk;
    }
    // Passes the queued number on without a range check and overwrites d on cancel too. Limits and
    // cancelling are therefore left to the document.
    bool EditMaxSubStep(double& d) override
    {
        d = m_dEntered;
        return m_bOk;
    }
    bool EditStartDate(CDateTime& start) override
    {
        start = m_Start;
        return m_bOk;
    }
    // The proposed name and filter are recorded before the answer, so they can be checked on a
    // cancelled dialog without writing a file.
    bool ChooseSaveFile(const std::string& strExt, const std::string& strName,
                        const std::string& strFilter, std::string& strPath) override
    {
        m_strProposed = strName;
        m_strLog += "save:" + strExt + ":" + strFilter + ";";
        strPath = m_strPath;
        return m_bOk;
    }
    void OpenLightDialog(CQoremuDoc&) override { m_strLog += "light;"; }
    void ApplyLightToActiveView(const SLightRecord&) override { m_strLog += "view light;"; }
    void OpenHomePage() override { m_strLog += "home;"; }
    void OpenJobManagerConnections(CQoremuDoc& /*doc*/) override { m_strLog += "connections;"; }
    // Each message adds the number of its channel, so the vector's length is the message count and
    // its values tell who sent them.
    bool SendProgressMessage(const std::string& strModel, const std::string&, const std::string&,
                             int nChannel) override
    {
        m_aProgress.push_back(nChannel);
        m_strModel = strModel;
        return m_bServer;
    }
    bool SendEndMessage(CQoremuDoc&, const std::string&, const std::string&,
                        const std::string&) override
    {
        ++m_nEnds;
        return m_bServer;
    }

    // By default dialogs are confirmed and messages succeed; a test clears m_bOk to play a user
    // who cancels.
    bool m_bOk = true, m_bServer = true;
    double m_dEntered = 0.1;
    CDateTime m_Start{1998, 1, 1, 0, 0, 0};
    std::string m_strPath, m_strProposed, m_strLog, m_strModel;
    std::vector<int> m_aProgress;
    int m_nEnds = 0;
    // Holds the settings of the latest OpenEnvironmentSheet call and goes stale once the document
    // changes, until the sheet is opened again.
    CEnvironmentSettings m_Sheet;
};

// Writes call and floor number into one string, so a single comparison checks which floors were
// touched and in what order. It leaves the SFloorDrawing argument alone: a loaded flag seen by a
// test was set by the document.
class CTestDrawingLoader : public CFloorDrawingLoader
{
public:
    void LoadFloorDrawing(int nFloor, SFloorDrawing&) override
    {
        m_strLog += "load" + std::to_string(nFloor) + ";";
    }
    void ClearFloorDrawing(int nFloor, SFloorDrawing&) override
    {
        m_strLog += "clear" + std::to_string(nFloor) + ";";
    }
    void ReleaseFloorDrawingFile(int nFloor) override
    {
        m_strLog += "release" + std::to_string(nFloor) + ";";
    }
    // Placing moves no entity: the log records what is loaded, cleared and released.
    void PlaceFloorDrawing(int, const SFloorDrawing&) override {}
    std::string m_strLog;
};

// Input and output are kept apart: m_dStep and m_nEnd are what the user typed, m_dShownStep and
// m_nShownEnd what the document displayed. The shown values start at -1, which stands for nothing
// shown yet.
class CTestTimingBar : public CTimingBarHost
{
public:
    void UpdateTimingData() override { ++m_nReads; }
    int GetEndTime() const override { return m_nEnd; }
    double GetStepTime() const override { return m_dStep; }
    void ShowTimingData(double dStep, int nEnd) override
    {
        m_dShownStep = dStep;
        m_nShownEnd = nEnd;
    }
    int m_nReads = 0, m_nEnd = 600, m_nShownEnd = -1;
    double m_dStep = 0.05, m_dShownStep = -1.0;
};
} // namespace

TEST(CQoremuDocUnits, DisplayConversions)
{
    struct
    {
        int nUnit;
        double dMeters;
        double dShown;
    } const aLengths[] = {
        {0, static_cast<double>(0.1f), 100.0}, // exactly: the text step drops the float error
        {1, 1.0, 100.0},
        {2, 1.5, 1.5},
        {3, 1.0, 39.37007874015748},
        {4, 0.305, 1.0}, // a foot of 30.5 cm
        {9, 2.0, 2.0},   // no such unit: unchanged
    };
    CQoremuDoc doc;
    for (const auto& c : aLengths)
    {
        SCOPED_TRACE(c.nUnit);
        doc.SetUnits(c.nUnit, 0, 0);
        EXPECT_DOUBLE_EQ(doc.ToDisplayUnits(c.dMeters), c.dShown);
        // The way back cannot be exact in millimetres: 100.0 returns as 0.1, not as the
        // 0.1000000015 that went in.
        EXPECT_NEAR(doc.FromDisplayUnits(c.dShown), c.dMeters,
                    1e-6); // shown values have six digits
    }
    doc.SetUnits(0, 0, 0);
    // EXPECT_DOUBLE_EQ forgives a few units in the last place, so the millimetre case is repeated
    // with strict equality.
    EXPECT_EQ(doc.ToDisplayUnits(static_cast<double>(0.1f)), 100.0);

    struct
    {
        // Two independent codes that merely advance together in this table. A stored speed of 0.5
        // is shown times 60, 6000 or 600000 for codes 0, 1 and 2; 120 seconds is shown as 120, 2
        // or 0.0333. Code 3 is unknown to both and leaves the value unchanged.
        int nSpeed, nTime;
        double dSpeedShown, dTimeShown;
        const char* pszSpeed;
        const char* pszTime;
    } const aRates[] = {
        {0, 0, 30.0, 120.0, "m/分", "秒"},
        {1, 1, 3000.0, 2.0, "m/分", "分"},
        {2, 2, 300000.0, 120.0 / 3600.0, "m/分", "时间"},
        {3, 3, 0.5, 120.0, "", " "}, // an unknown time unit is named by one blank
    };
    for (const auto& c : aRates)
    {
        SCOPED_TRACE(c.nSpeed);
        doc.SetUnits(2, c.nSpeed, c.nTime);
        EXPECT_DOUBLE_EQ(doc.ToDisplaySpeed(0.5), c.dSpeedShown);
        EXPECT_DOUBLE_EQ(doc.FromDisplaySpeed(c.dSpeedShown), 0.5);
        EXPECT_DOUBLE_EQ(doc.ToDisplayTime(120.0), c.dTimeShown);
        EXPECT_EQ(doc.GetSpeedUnitName(), c.pszSpeed);
        EXPECT_EQ(doc.GetTimeUnitName(), c.pszTime);
    }
    doc.SetUnits(4, 0, 0);
    EXPECT_EQ(doc.GetUnitName(), "feet");
}

// The dialogs' factors to the last digit: an inch is 100 x 0.39370078740157477 per metre and
// 2.54 x 0.01 m back, a foot 100 / 30.5 per metre, speeds come back divided by 60, an hour is
// 3600 s.
TEST(CQoremuDocUnits, DisplayFactorsToTheLastDigit)
{
    enum Kind
    {
        TO_LENGTH,
        FROM_LENGTH,
        TO_SPEED,
        FROM_SPEED,
        TO_TIME,
        FROM_TIME
    };
    struct
    {
        Kind kind;
        int nUnit;
        // The expected values are spelled out as a chain of operations because the order counts:
        // 0.3 * 2.54 * 0.01 and 0.3 * 0.0254 may differ in the last bit, and the comparison below
        // is exact.
        double dValue, dExpected;
    } const aCases[] = {
        {TO_LENGTH, 3, 1.0, 1.0 * 100.0 * 0.39370078740157477},
        {TO_LENGTH, 3, 0.5, 0.5 * 100.0 * 0.39370078740157477},
        {FROM_LENGTH, 3, 0.3, 0.3 * 2.54 * 0.01},
        {FROM_LENGTH, 3, 1.1, 1.1 * 2.54 * 0.01},
        {TO_LENGTH, 4, 0.1, 0.1 * 100.0 / 30.5},
        {TO_LENGTH, 4, 2.5, 2.5 * 100.0 / 30.5},
        {FROM_LENGTH, 4, 9.1, 9.1 * 30.5 * 0.01},
        {FROM_SPEED, 0, 0.9, 0.9 / 60.0},
        {FROM_SPEED, 1, 0.7, 0.7 / 6000.0},
        {FROM_SPEED, 2, 1.3, 1.3 / 600000.0},
        {TO_SPEED, 1, 0.7, 0.7 * 6000.0},
        {TO_TIME, 2, 1.1, 1.1 / 3600.0},
        {TO_TIME, 2, 5.0, 5.0 / 3600.0},
        {FROM_TIME, 2, 1.1, 1.1 * 3600.0},
    };
    CQoremuDoc doc;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.kind << " unit " << c.nUnit << " of " << c.dValue);
        doc.SetUnits(c.nUnit, c.nUnit, c.nUnit);
        // No expected value is zero, so a kind that the switch did not handle would fail the
        // comparison.
        double dGot = 0.0;
        switch (c.kind)
        {
        case TO_LENGTH:
            dGot = doc.ToDisplayUnits(c.dValue);
            break;
        case FROM_LENGTH:
            dGot = doc.FromDisplayUnits(c.dValue);
            break;
        case TO_SPEED:
            dGot = doc.ToDisplaySpeed(c.dValue);
            break;
        case FROM_SPEED:
            dGot = doc.FromDisplaySpeed(c.dValue);
            break;
        case TO_TIME:
            dGot = doc.ToDisplayTime(c.dValue);
            break;
        case FROM_TIME:
            dGot = doc.FromDisplayTime(c.dValue);
            break;
        }
        EXPECT_EQ(dGot, c.dExpected);
    }
}

// The same answers are queued twice, first cancelled and then confirmed. The length unit starts at
// 0, so reading 0 after the cancel proves that the 1 written by the shell was dropped.
TEST(CQoremuDocUnits, UnitDialogChangesOnlyTheSettings)
{
    CQoremuDoc doc;
    CTestShell shell;
    doc.SetShell(&shell);
    shell.m_bOk = false;
    doc.OnSetUnits();
    EXPECT_EQ(doc.GetLengthUnit(), 0);
    shell.m_bOk = true;
    doc.OnSetUnits();
    EXPECT_EQ(doc.GetLengthUnit(), 1);
    EXPECT_EQ(doc.GetSpeedUnit(), 2);
    EXPECT_EQ(doc.GetTimeUnit(), 1);
    EXPECT_EQ(doc.GetFloorRecord(0)->m_dSizeX, 50.0); // stored values stay in metres
}

TEST(CQoremuDocEnvironment, SheetShowsDisplayUnitsAndAppendsFloors)
{
    CQoremuDoc doc;
    CTestShell shell;
    doc.SetShell(&shell);
    doc.SetUnits(0, 0, 0);
    doc.OnOptions();
    ASSERT_EQ(shell.m_strLog, "sheet;");
    CEnvironmentSettings s = shell.m_Sheet;
    ASSERT_EQ(s.m_aFloors.size(), 4u);
    // A new model has four floors of 50 m, each 3 m above the last. In millimetres the width reads
    // 50000 and the elevation of floor 2 reads 6000.
    EXPECT_EQ(s.m_aFloors[1].m_dSizeX, 50000.0);
    EXPECT_EQ(s.m_aFloors[2].m_dElevation, 6000.0);
    EXPECT_EQ(s.m_dGridSpacing, 1000.0);
    EXPECT_EQ(s.m_dFurtherLength, 200.0);
    EXPECT_EQ(s.m_strLengthUnitName, "mm");
    EXPECT_EQ(s.m_aFloors[0].m_nUnderlayLayers, 255);

    // The sheet raises the floor count to 6 and switches to metres.
    s.m_nLengthUnit = 2;
    // ApplyOptions reads floor lengths in the newly chosen unit, so the millimetre numbers are
    // turned into metres first: 50000 becomes 50. Left as they were, they would be taken for 50000
    // m.
    for (auto& f : s.m_aFloors)
    {
        f.m_dSizeX /= 1000.0;
        f.m_dSizeZ /= 1000.0;
        f.m_dElevation /= 1000.0;
    }
    // Growing the list is how the sheet asks for more floors. The two new entries get only an
    // elevation here; the document has to supply a usable size.
    s.m_aFloors.resize(6);
    s.m_aFloors[4].m_dElevation = 12.0;
    s.m_aFloors[5].m_dElevation = 15.0;
    // Floor 5 is sent with a black plate, yet green is expected to be 0.3 afterwards: an appended
    // floor does not take the zero colour over.
    s.m_aFloors[5].m_fPlateR = s.m_aFloors[5].m_fPlateG = s.m_aFloors[5].m_fPlateB = 0.0f;
    s.m_dGridSpacing = 500.0; // still in the unit the sheet was filled in
    doc.ApplyOptions(s);

    EXPECT_EQ(doc.GetFloorCount(), 6);
    EXPECT_EQ(doc.GetLengthUnit(), 2);
    // 500 read in the old unit, millimetres, is 0.5 m; read in the new unit it would have become
    // 500 m.
    EXPECT_DOUBLE_EQ(doc.GetGrid().m_dSpacing, 0.5);
    for (int i : {4, 5})
    {
        SCOPED_TRACE(i);
        const SFloorRecord* pFloor = doc.GetFloorRecord(i);
        ASSERT_NE(pFloor, nullptr);
        EXPECT_EQ(pFloor->m_dSizeX, 50.0);
        EXPECT_EQ(pFloor->m_fPlateG, 0.3f);
        EXPECT_TRUE(doc.GetDrawingDataEntry(i)->m_strFileName.empty());
    }
    EXPECT_EQ(doc.GetFloorElevation(4), 12.0);
    EXPECT_EQ(doc.GetFloorElevation(1), 3.0);
    // With six floors the valid indexes are 0 to 5. One past the end and a negative index both
    // give null, so callers have to test the pointer.
    EXPECT_EQ(doc.GetDrawingDataEntry(6), nullptr);
    EXPECT_EQ(doc.GetDrawingDataEntry(-1), nullptr);
    EXPECT_TRUE(doc.IsModified());

    // A sheet with fewer floors than the model changes the floors it has and no others.
    CEnvironmentSettings fewer;
    // The document is in metres by now, so the 20.0 entered below means 20 m and needs no
    // conversion.
    doc.FillEnvironmentSettings(fewer);
    fewer.m_aFloors.resize(2);
    fewer.m_aFloors[0].m_dSizeX = 20.0;
    doc.ApplyOptions(fewer);
    EXPECT_EQ(doc.GetFloorCount(), 6);
    EXPECT_EQ(doc.GetFloorRecord(0)->m_dSizeX, 20.0);
}

// The sheet shows lengths in millimetres and times in minutes; switched to centimetres, the grid
// spacing still comes back in the unit the sheet was filled in, and the further length, the
// floors and their drawing centres in the new one; the redraw interval comes back in seconds.
TEST(CQoremuDocEnvironment, TheSheetsValuesComeBackInModelUnits)
{
    CQoremuDoc doc;
    CTestShell shell;
    doc.SetShell(&shell);
    // Millimetres for lengths and minutes for times. The stored redraw interval of 2 seconds
    // therefore shows as 2 / 60.
    doc.SetUnits(0, 0, 1);
    doc.OnOptions();
    CEnvironmentSettings s = shell.m_Sheet;
    EXPECT_DOUBLE_EQ(s.m_dRedrawInterval, 2.0 / 60.0);
    s.m_nLengthUnit = 1;
    s.m_dGridSpacing = 500.0;
    // Already in centimetres, unlike the grid spacing above it: 30 becomes 0.3 m.
    s.m_dFurtherLength = 30.0;
    s.m_dRedrawInterval = 0.5;
    s.m_nFurtherInt[1] = 7;
    s.m_bDatabase = 1;
    s.m_strDatabasePath = "orders.mdb";
    // A reference into s, so the edits reach the copy that is applied. The floor list must not be
    // resized while f is in use, as that could leave it dangling.
    CEnvironmentSettings::SFloor& f = s.m_aFloors[1];
    // Floor lengths are in centimetres from here: 2000 becomes 20 m, 450 becomes 4.5 m, and the
    // negative offset of -100 keeps its sign as -1 m.
    f.m_dSizeX = 2000.0;
    f.m_dSizeZ = 1500.0;
    f.m_dElevation = 450.0;
    f.m_dOffsetX = -100.0;
    f.m_dOffsetZ = 25.0;
    f.m_bPlate = 1;
    f.m_fPlateR = 0.5f;
    // The scale is a ratio and passes through unconverted, while the two drawing lengths after it
    // are divided by 100.
    f.m_Drawing.m_fScale = 2.0f;
    f.m_Drawing.m_dLength1 = 150.0;
    f.m_Drawing.m_dLength2 = 40.0;
    doc.ApplyOptions(s);

    EXPECT_EQ(doc.GetLengthUnit(), 1);
    EXPECT_EQ(doc.GetTimeUnit(), 1); // the sheet does not choose the time unit
    EXPECT_DOUBLE_EQ(doc.GetGrid().m_dSpacing, 0.5);
    EXPECT_DOUBLE_EQ(doc.GetFurtherLength(), 0.3);
    EXPECT_FLOAT_EQ(doc.GetRedrawInterval(), 30.0f);
    EXPECT_EQ(doc.GetUseDatabase(), 1);
    EXPECT_EQ(doc.GetDatabasePath(), "orders.mdb");
    const SFloorRecord* pFloor = doc.GetFloorRecord(1);
    ASSERT_NE(pFloor, nullptr);
    EXPECT_DOUBLE_EQ(pFloor->m_dSizeX, 20.0);
    EXPECT_DOUBLE_EQ(pFloor->m_dSizeZ, 15.0);
    EXPECT_DOUBLE_EQ(doc.GetFloorElevation(1), 4.5);
    EXPECT_DOUBLE_EQ(pFloor->m_dOffsetX, -1.0);
    EXPECT_DOUBLE_EQ(pFloor->m_dOffsetZ, 0.25);
    EXPECT_EQ(pFloor->m_bPlate, 1);
    EXPECT_FLOAT_EQ(pFloor->m_fPlateR, 0.5f);
    EXPECT_FLOAT_EQ(pFloor->m_Drawing.m_fScale, 2.0f);
    EXPECT_DOUBLE_EQ(pFloor->m_Drawing.m_dLength1, 1.5);
    EXPECT_DOUBLE_EQ(pFloor->m_Drawing.m_dLength2, 0.4);

    // Shown again in centimetres and minutes.
    doc.OnOptions();
    // The shell's sheet was refilled from the document, while s is the older copy, so these values
    // prove that the document stored them and converts them back to what was typed.
    EXPECT_EQ(shell.m_Sheet.m_nFurtherInt[1], 7);
    EXPECT_DOUBLE_EQ(shell.m_Sheet.m_dFurtherLength, 30.0);
    EXPECT_DOUBLE_EQ(shell.m_Sheet.m_dRedrawInterval, 0.5);
    EXPECT_EQ(shell.m_Sheet.m_strLengthUnitName, "cm");
    EXPECT_DOUBLE_EQ(shell.m_Sheet.m_aFloors[1].m_dSizeX, 2000.0);
    EXPECT_DOUBLE_EQ(shell.m_Sheet.m_aFloors[1].m_Drawing.m_dLength1, 150.0);
}

TEST(CQoremuDocEnvironment, UnderlaysLoadAndClearOnlyWhenTheirSwitchChanges)
{
    CQoremuDoc doc;
    CTestDrawingLoader loader;
    doc.SetFloorDrawingLoader(&loader);
    doc.SetUnits(2, 0, 0);
    CEnvironmentSettings s;
    doc.FillEnvironmentSettings(s);
    s.m_aFloors[1].m_Drawing.m_strFileName = "hall.dxf";
    s.m_aFloors[1].m_bUnderlay = 1;
    s.m_aFloors[2].m_bUnderlay = 1; // no file named: nothing to read
    doc.ApplyOptions(s);
    // Floor 1 is read and its file released right after, in that order. Floor 2 does not appear at
    // all, although its switch was turned on as well.
    EXPECT_EQ(loader.m_strLog, "load1;release1;");
    EXPECT_EQ(doc.GetFloorSetting(1), 1);
    EXPECT_EQ(doc.GetDrawingDataEntry(1)->m_bLoaded, 1);

    // Emptied so that the next comparison sees just the calls of the second apply.
    loader.m_strLog.clear();
    // The switch of floor 1 is still on and the document already holds that state, so the drawing
    // is not read a second time.
    doc.ApplyOptions(s); // unchanged
    EXPECT_EQ(loader.m_strLog, "");

    s.m_aFloors[1].m_bUnderlay = 0;
    doc.ApplyOptions(s);
    // Turning the switch off drops the drawing and again releases the file; the loaded flag has to
    // follow.
    EXPECT_EQ(loader.m_strLog, "clear1;release1;");
    EXPECT_EQ(doc.GetDrawingDataEntry(1)->m_bLoaded, 0);
}

// Filling the sheet also changes the document here. For a model of version 30 the loaded flag of
// floor 0 becomes its underlay switch, and the version reads 40 afterwards. The version must be
// set before the fill, and the document is checked after it.
TEST(CQoremuDocEnvironment, OlderModelsTakeTheUnderlayFromTheLoadedFlag)
{
    CQoremuDoc doc;
    doc.SetLoadedVersion(30);
    doc.GetDrawingDataEntry(0)->m_bLoaded = 1;
    CEnvironmentSettings s;
    doc.FillEnvironmentSettings(s);
    EXPECT_EQ(s.m_aFloors[0].m_bUnderlay, 1);
    EXPECT_EQ(s.m_aFloors[0].m_fValue, 1.0f);
    EXPECT_EQ(doc.GetFloorSetting(0), 1);
    EXPECT_EQ(doc.GetLoadedVersion(), 40);
}

TEST(CQoremuDocRunMode, ModesAndTimingBar)
{
    CQoremuDoc doc;
    CTestTimingBar bar;
    doc.SetTimingBarHost(&bar);
    // Both modes are chosen in turn to show that the later choice replaces the earlier one, and
    // that the step field is disabled in real-time mode.
    doc.OnFixedStepMode();
    doc.OnRealTimeMode();
    EXPECT_TRUE(doc.IsRealTimeMode());
    EXPECT_FALSE(doc.IsFixedStepMode());
    EXPECT_FALSE(doc.IsStepFieldEnabled());

    // Cleared because the commands so far may have set it; the next check is about OnApplyStep
    // alone.
    doc.SetModifiedFlag(false);
    bar.m_dStep = 0.05; // the step the document has
    doc.OnApplyStep();
    EXPECT_FALSE(doc.IsModified());
    bar.m_dStep = 0.2;
    doc.OnApplyStep();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetFixedStep(), 0.2);

    // Setting the step through the document has to end in fixed-step mode, though real-time mode
    // was chosen earlier, and has to write the new value out to the bar.
    doc.SetFixedStep(0.5);
    EXPECT_TRUE(doc.IsFixedStepMode());
    EXPECT_EQ(bar.m_dShownStep, 0.5);

    // The end time during a run: elapsed time starts again from now.
    doc.StartSimulation();
    // One step makes the elapsed time positive. Without it the check for zero after OnApplyEndTime
    // would pass even if nothing had been reset.
    doc.SimulationStep();
    ASSERT_GT(doc.GetElapsedTime().GetTotalSeconds(), 0.0);
    doc.SetModifiedFlag(false);
    bar.m_nEnd = 1200;
    doc.OnApplyEndTime();
    EXPECT_EQ(doc.GetElapsedTime().GetTotalSeconds(), 0.0);
    EXPECT_EQ(doc.GetEndTime(), 1200);
    // Unlike a changed step, a changed end time does not mark the document as modified.
    EXPECT_FALSE(doc.IsModified());

    // Animation starts switched on and the redraw interval switched off, so one toggle each gives
    // 0 and 1.
    doc.OnToggleAnimation();
    doc.OnToggleRedrawInterval();
    EXPECT_EQ(doc.GetAnimation(), 0);
    EXPECT_EQ(doc.GetRedrawIntervalSwitch(), 1);
}

// An end time applied during a run: with whole-second steps, a run given 5 seconds ends after
// its fifth step (the sum of five 1 s steps just reaches the end), not after a sixth.
TEST(CQoremuDocRunMode, AnEndTimeAppliedDuringARunEndsItOnTime)
{
    for (const auto& [nEnd, nSteps] :
         {std::pair{5, 5}, std::pair{9, 9}, std::pair{10, 10}, std::pair{3, 3}})
    {
        SCOPED_TRACE(nEnd);
        CQoremuDoc doc;
        CTestTimingBar bar;
        doc.SetTimingBarHost(&bar);
        // Whole seconds add up without rounding error, so an end that comes one step early or late
        // is down to the comparison and not to the sum.
        bar.m_dStep = 1.0;
        // The run is started with an end time of 0, which must not stop it at once; the real end
        // is applied only while it is running.
        bar.m_nEnd = 0;
        doc.OnFixedStepMode();
        doc.OnSimulationStartStop(); // the start takes the bar's step
        ASSERT_TRUE(doc.IsRunning());
        ASSERT_EQ(doc.GetFixedStep(), 1.0);
        bar.m_nEnd = nEnd;
        doc.OnApplyEndTime();
        int nAdvanced = 0;
        // The cap of three times the end time makes a run that never stops fail the test and not
        // hang it.
        for (int i = 0; i < 3 * nEnd && doc.IsRunning(); ++i)
        {
            doc.SimulationStep();
            // The step that finds the end reached is not counted. For an end of 5, calls one to
            // five leave the run going and are counted; the sixth stops it, so nAdvanced is 5.
            if (doc.IsRunning())
                ++nAdvanced;
        }
        EXPECT_FALSE(doc.IsRunning());
        EXPECT_EQ(nAdvanced, nSteps);
    }
}

TEST(CQoremuDocSettings, MaxSubStepStaysWithinItsLimits)
{
    // CheckMaxSubStep corrects its argument in place and returns false if it had to. Both limits
    // are allowed values: 100.0 and 0.001 pass, while 150.0 becomes 100.0 and 0.0005 becomes
    // 0.001.
    struct
    {
        double dEntered;
        bool bValid;
        double dShown;
    } const aCases[] = {{150.0, false, 100.0},
                        {100.0, true, 100.0},
                        {0.0005, false, 0.001},
                        {0.001, true, 0.001},
                        {0.25, true, 0.25}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.dEntered);
        double d = c.dEntered;
        EXPECT_EQ(CheckMaxSubStep(d), c.bValid);
        EXPECT_EQ(d, c.dShown);
        EXPECT_TRUE(CheckMaxSubStep(d)); // the corrected value passes the second OK
    }
    CQoremuDoc doc;
    CTestShell shell;
    doc.SetShell(&shell);
    // The shell hands over 150 unchecked, so the 100 stored afterwards shows that the command
    // itself applies the limit.
    shell.m_dEntered = 150.0;
    doc.OnChangeMaxSubStep();
    EXPECT_EQ(doc.GetMaxSubStep(), 100.0);
    shell.m_bOk = false;
    // A valid number on purpose: it may be ignored only because the dialog was cancelled, not
    // because of the limits.
    shell.m_dEntered = 0.5;
    doc.OnChangeMaxSubStep();
    EXPECT_EQ(doc.GetMaxSubStep(), 100.0);
}

TEST(CQoremuDocSettings, StartDateResetsTheClocks)
{
    CQoremuDoc doc;
    CTestShell shell;
    doc.SetShell(&shell);
    shell.m_Start = CDateTime(2024, 3, 5, 14, 30, 0);
    doc.OnSetStartDate();
    EXPECT_EQ(doc.GetSimulationTime().Format("%Y-%m-%d %H:%M"), "2024-03-05 14:30");
    // The start day is the entered date cut back to midnight, while the simulation time keeps hour
    // and minute.
    EXPECT_EQ(doc.GetStartDay().Format("%Y-%m-%d %H:%M:%S"), "2024-03-05 00:00:00");
    // The comparison includes the moment itself: the exact start time counts as reached, one
    // second later does not.
    EXPECT_TRUE(doc.IsTimeReached(CDateTime(2024, 3, 5, 14, 30, 0)));
    EXPECT_FALSE(doc.IsTimeReached(CDateTime(2024, 3, 5, 14, 30, 1)));
}

TEST(CQoremuDocSettings, ProgressMessagesPerStepAndOneEndMessage)
{
    CQoremuDoc doc;
    CTestShell shell;
    doc.SetShell(&shell);
    doc.SetProgressChannel(1, 200, 10); // one message per 20 counts
    // Counts add up across calls, and each multiple of 20 passed sends one message. 45 passes 20
    // and 40; 59 passes nothing new; 60 sends the third; going on to 200 passes seven more, which
    // makes ten.
    doc.AddProgress(1, 45);
    EXPECT_EQ(shell.m_aProgress, (std::vector<int>{1, 1}));
    doc.AddProgress(1, 14);
    EXPECT_EQ(shell.m_aProgress.size(), 2u);
    doc.AddProgress(1, 1);
    EXPECT_EQ(shell.m_aProgress.size(), 3u);
    EXPECT_EQ(shell.m_nEnds, 0);
    doc.AddProgress(1, 140); // reaches 200: channels 0 and 2 were never given a target
    EXPECT_EQ(shell.m_aProgress.size(), 10u);
    EXPECT_EQ(shell.m_nEnds, 1);
    doc.AddProgress(1, 20);
    // The channel is already closed, so counting past its target does not send the end message
    // again.
    EXPECT_EQ(shell.m_nEnds, 1);

    doc.SetProgressChannel(0, 0, -5); // target 0 leaves the done flag
    // Column 0 is the channel's done flag: 1 for a channel with nothing to wait for or one that
    // reached its target, 0 while it is still open.
    EXPECT_EQ(doc.GetSmallTable(0, 0), 1);
    EXPECT_EQ(doc.GetSmallTable(0, 1), 0);
    doc.SetProgressChannel(2, 10, 0); // no step: no progress messages, no division by zero
    doc.AddProgress(2, 10);
    // Eleven and not ten: the 20 counts added past the target of channel 1 still sent one message
    // at 220. Channel 2 contributed none.
    EXPECT_EQ(shell.m_aProgress.size(), 11u);
    EXPECT_EQ(shell.m_nEnds, 2);
    doc.AddProgress(7, 1); // no such channel

    // A new target below the count already made closes the channel at the next count.
    doc.SetProgressChannel(1, 100, 10);
    // The new target reopens the channel although its count stands at 220. The target is compared
    // only when something is counted, so it closes again at 225.
    EXPECT_EQ(doc.GetSmallTable(1, 0), 0);
    doc.AddProgress(1, 5);
    EXPECT_EQ(doc.GetSmallTable(1, 0), 1);
    EXPECT_EQ(shell.m_nEnds, 3);
}

TEST(CQoremuDocModelCheck, RepairsOrphansNamesAndIds)
{
    CScopedMessageRecorder recorder;
    CQoremuDoc doc;
    CTestElement* pA = AddTestElement(doc, "CONV", 1);
    CTestElement* pB = AddTestElement(doc, "CONV", 5);
    // Covers the second kind of duplicate: the name is unique and only the id collides.
    CTestElement* pC = AddTestElement(doc, "OTHER", 1); // the id of the first CONV
    CTestElement* pOrphan = AddTestElement(doc, "LOST", 9);
    // An element that is neither placed nor held by a parent counts as an orphan. HELD below is
    // not placed either, but its parent saves it.
    pOrphan->SetPlacedDevice(0);
    CTestElement* pChild = AddTestElement(doc, "HELD", 10);
    pChild->SetPlacedDevice(0);
    pChild->SetParentDevice(pA);
    doc.SetModifiedFlag(false);

    doc.OnCheckModel();

    // Only the pointer's value is compared. The element may be gone after the check, so pOrphan
    // must not be dereferenced from here on.
    EXPECT_FALSE(doc.IsInElementList(pOrphan)); // removed from the model, not just a list
    EXPECT_TRUE(doc.IsInElementList(pChild));
    EXPECT_EQ(doc.GetElementCount(), 4u);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(pA->GetName(), "CONV");
    // The first CONV in the list keeps its name and the later one is renamed. The new name is the
    // 8 characters of NEWNAME_ plus 5 digits, 13 in all.
    EXPECT_EQ(pB->GetName().rfind("NEWNAME_", 0), 0u);
    EXPECT_EQ(pB->GetName().size(), 13u);
    EXPECT_EQ(pB->GetName().find_first_not_of("0123456789", 8), std::string::npos)
        << "five digits follow the prefix";
    // A renamed element gets a new id as well, although 5 was not taken by any other element.
    EXPECT_NE(pB->GetId(), 5);
    EXPECT_EQ(pC->GetName(), "OTHER"); // an id duplicate keeps its name
    EXPECT_NE(pC->GetId(), 1);
    EXPECT_EQ(pA->GetId(), 1);
    EXPECT_NE(pC->GetId(), pB->GetId());
    // Lookups by name and by id have to find the elements under their new values, not just the
    // elements report them.
    EXPECT_EQ(doc.FindElement(pB->GetName()), pB);
    EXPECT_EQ(doc.FindElementById(pC->GetId()), pC);

    const auto& messages = recorder.GetMessages();
    // An ASSERT, because the lines below index the list. Orphans are reported first, then names,
    // then ids; the element held by its parent causes no message.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].m_strText, "親がいないデバイス[LOST]があるので削除します。");
    EXPECT_EQ(messages[1].m_strText, "[CONV]において名称の重複があるので変更します。");
    EXPECT_EQ(messages[2].m_strText, "[OTHER]においてGID の重複があるので変更します。");
}

TEST(CQoremuDocParameters, SaveElementPropertiesProposesTheTitle)
{
    CScopedMessageRecorder recorder;
    CQoremuDoc doc;
    CTestShell shell;
    doc.SetShell(&shell);
    AddTestElement(doc, "A", 1);
    shell.m_bOk = false;
    doc.OnSaveElementProperties();
    // Without a path the title is empty and only the suffix remains. With a path, the folder and
    // the extension are cut off, which leaves hall.
    EXPECT_EQ(shell.m_strProposed, "_Prop.txt");
    doc.SetPathName("C:\\models\\hall.emu");
    doc.OnSaveElementProperties();
    EXPECT_EQ(shell.m_strProposed, "hall_Prop.txt");
    EXPECT_NE(shell.m_strLog.find("save:txt:txt file (*.txt)|*.txt|All Files (*.*)|*.*||;"),
              std::string::npos);

    const auto path = std::filesystem::path(qpath::CreateTempFile("qoremu_doc_prop_test_"));
    shell.m_bOk = true;
    shell.m_strPath = path.string();
    doc.OnSaveElementProperties();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The temporary file exists before the export, so being able to open it proves nothing; the
    // text at its start does. Position 0 means the text begins with this row.
    EXPECT_EQ(text.str().rfind("A, GLOBAL, Class_name, CGLElement, PositionX, 0, ", 0), 0u);
    std::filesystem::remove(path);
    EXPECT_EQ(recorder.GetCount(), 0u);

    // The temporary file was just removed, so a path below it names a folder that does not exist
    // and opening must fail.
    shell.m_strPath = (path / "no" / "such.txt").string();
    doc.OnSaveElementProperties();
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_EQ(recorder.GetMessages()[0].m_strText, "Open Error!");
}

// Each import lands 0.1 further along x and y than the one before, from 0.1 on; past 2.0 the
// offset starts again at 0.1. Without a view the reference point is the origin.
TEST(CQoremuDocSettings, ImportsStepAlongAndStartOverPastTwoMetres)
{
    CQoremuDoc doc;
    // The caller holds the running offset and passes it by reference. The same variable has to go
    // into each call for the positions to advance.
    float fOffset = 0.1f;
    std::vector<double> used;
    for (int i = 0; i < 45; ++i)
    {
        // Starting from -1 makes it visible if a coordinate is not written. The order of the
        // arguments is x, z, y.
        double x = -1.0, z = -1.0, y = -1.0;
        doc.NextImportOffset(x, z, y, fOffset);
        EXPECT_EQ(z, 0.0);
        EXPECT_EQ(x, y);
        used.push_back(x);
    }
    EXPECT_NEAR(used[0], 0.1, 1e-6);
    EXPECT_NEAR(used[1], 0.2, 1e-6);
    EXPECT_NEAR(used[2], 0.3, 1e-6);
    int nRestarts = 0;
    for (std::size_t i = 1; i < used.size(); ++i)
    {
        EXPECT_LE(used[i], 2.0 + 1e-6) << i;
        if (used[i] < used[i - 1])
        {
            ++nRestarts;
            EXPECT_NEAR(used[i], 0.1, 1e-6) << i;
            EXPECT_GT(used[i - 1] + 0.1, 2.0) << "started over before passing 2.0 at " << i;
        }
        else
            EXPECT_NEAR(used[i] - used[i - 1], 0.1, 1e-6) << i;
    }
    // A round holds 19 or 20 imports, depending on how the float sum rounds near 2.0. Either way
    // 45 imports contain exactly two restarts.
    EXPECT_EQ(nRestarts, 2);
}

TEST(CQoremuDocSettings, WithoutAShellNothingOpens)
{
    CQoremuDoc doc;
    // No shell is attached yet, so each of these commands has to return without opening anything
    // or using a null pointer.
    doc.OnOptions();
    doc.OnSetUnits();
    doc.OnChangeMaxSubStep();
    doc.OnSetStartDate();
    doc.OnLightSettings();
    doc.OnOpenHomePage();
    doc.OnSaveElementProperties();
    doc.AddProgress(0, 5);
    EXPECT_EQ(doc.GetMaxSubStep(), 0.1);

    CTestShell shell;
    doc.SetShell(&shell);
    SLightRecord light;
    light.m_dValue = 2.0;
    doc.ApplyLightSettings(light);
    doc.OnOpenHomePage();
    EXPECT_EQ(doc.GetLightRecord().m_dValue, 2.0);
    // The whole log is compared: the light reaches the view before the home page opens, and
    // nothing from the calls made without a shell was kept for later.
    EXPECT_EQ(shell.m_strLog, "view light;home;");
    // Row 9 is the last one; the index after it gives null.
    const float* pRow = doc.GetStereoPreset(9);
    ASSERT_NE(pRow, nullptr);
    EXPECT_NEAR(pRow[4], 33.3985f, 1e-4f);
    EXPECT_EQ(doc.GetStereoPreset(10), nullptr);
    // Asked of the class and not of a document: the answer depends on the command number alone.
    for (int nCommand : {57600, 57601, 57603, 32769})
        EXPECT_FALSE(CQoremuDoc::IsCommandEnabled(nCommand));
    EXPECT_TRUE(CQoremuDoc::IsCommandEnabled(33302));
}

namespace
{
// Answers a fixed room and keeps what it is handed.
class CRoomElement : public CTestElement
{
public:
    explicit CRoomElement(float fRoom) : CTestElement("HOLDER", 1), m_fRoom(fRoom) {}
    // The same answer whichever elements are passed in, so the fRoom of a case alone decides
    // whether the load fits.
    float GetFreeRoom(CGLElement*, CGLElement*) override { return m_fRoom; }
    // Takes boxes and pallets alike. The parent link matters because the load is not a placed
    // device, and an unplaced element without a parent is removed by the model check.
    int AddBox(CGLElement* pLoad) override
    {
        m_WorkList.push_back(pLoad);
        pLoad->SetParentDevice(this);
        return 1;
    }
    float m_fRoom;
};
} // namespace

// A load the selected element has no room for leaves no trace in the document (the asan build
// runs this: a refused load once stayed registered after it was deleted).
TEST(CQoremuDocCommands, AddBoxAndAddPalletAddOnlyWhatTheSelectedElementTakes)
{
    CRuntimeRegistry::Global().Add(&testclasses::kBox);
    CRuntimeRegistry::Global().Add(&testclasses::kPallet);
    struct
    {
        bool bPallet;
        float fRoom;
        bool bAdded;
    } const aCases[] = {
        {false, 0.2f, false}, // a box needs more than 0.3 m
        {false, 0.3f, false}, {false, 0.31f, true},
        {true, 1.0f, false}, // a pallet needs more than its own length (1 m here)
        {true, 1.01f, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.bPallet ? "pallet" : "box") + " room " +
                     std::to_string(c.fRoom));
        // A new document per case, so element counts and the undo state are not carried over.
        CQoremuDoc doc;
        auto* pHolder = new CRoomElement(c.fRoom);
        doc.AddElement(pHolder, true);
        // The commands take no target; they add to the selected element, so the holder must be
        // selected first.
        doc.SelectElement(pHolder);
        if (c.bPallet)
            doc.OnAddPallet();
        else
            doc.OnAddBox();
        const CElementList elements = doc.GetElements();
        // Both sizes are asserted because front() and elements[1] below rely on them. A refused
        // load must be missing from the document as well as from the holder.
        ASSERT_EQ(elements.size(), c.bAdded ? 2u : 1u);
        ASSERT_EQ(pHolder->m_WorkList.size(), c.bAdded ? 1u : 0u);
        // Adding the holder leaves nothing to undo, as the refused cases show, so a possible undo
        // can come only from the load.
        EXPECT_EQ(doc.CanUndo(), c.bAdded); // the load's creation is one step to undo
        if (!c.bAdded)
            continue;
        CGLElement* pLoad = pHolder->m_WorkList.front();
        EXPECT_EQ(elements[1], pLoad);
        EXPECT_EQ(pLoad->GetName().rfind(c.bPallet ? "PALLET_" : "BOX_", 0), 0u);
        EXPECT_EQ(pLoad->GetBarCode(), c.bPallet ? "barcode" : "barcode001");
        EXPECT_EQ(pLoad->IsPlacedDevice(), 0);
        if (!c.bPallet)
        {
            // The length equals the 0.3 m that the free room had to exceed.
            EXPECT_FLOAT_EQ(pLoad->GetLength(), 0.3f);
            EXPECT_FLOAT_EQ(pLoad->GetWidth(), 0.3f);
            EXPECT_FLOAT_EQ(pLoad->GetHeight(), 0.2f);
            EXPECT_FLOAT_EQ(pLoad->GetColor1R(), 0.7f);
            EXPECT_FLOAT_EQ(pLoad->GetColor1G(), 0.8f);
            EXPECT_FLOAT_EQ(pLoad->GetColor1B(), 0.0f);
        }
    }
}

TEST(CQoremuDocSettings, ThroughputExportProposesItsNameAndWritesTheChosenFile)
{
    CQoremuDoc doc;
    CTestShell shell;
    doc.SetShell(&shell);
    // The record holds the recorder through a pointer to a more general type, so the cast is
    // needed to fill in its data.
    auto* pRecorder =
        dynamic_cast<CThroughPutRecorder*>(doc.GetRecord().m_pThroughPutRecorder.get());
    ASSERT_NE(pRecorder, nullptr);
    // A Japanese device and product name, as a model holds them.
    pRecorder->m_DeviceNames = {"搬送機1"};
    auto* pDevice = new CThroughPutDeviceData;
    auto* pProduct = new CThroughPutProductInfo;
    pProduct->m_nCount = 3;
    pDevice->m_Products.SetAt("商品A", pProduct);
    auto* pRecord = new CThroughPutData;
    pRecord->m_Time = CDateTime(2026, 3, 4, 9, 0, 1);
    pRecord->m_Devices.SetAt("搬送機1", pDevice);
    pRecorder->m_Records = {pRecord};
    const std::filesystem::path path = qpath::CreateTempFile("qoremu_throughput_");
    shell.m_strPath = path.string();
    shell.m_bOk = false; // cancelled: nothing is written
    doc.OnExportThroughput();
    EXPECT_EQ(shell.m_strProposed, "ThrougputRecord.csv");
    // The temporary file was created empty, so a size of 0 proves that cancelling wrote nothing.
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    shell.m_bOk = true;
    doc.OnExportThroughput();
    EXPECT_EQ(shell.m_strLog.find("save:csv:csv file (*.csv)|*.csv|All Files (*.*)|*.*||;"), 0u);
    // Read in binary so that the bytes are compared as they lie on disk, the byte-order mark among
    // them.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The headings hold characters that code page 932 has not: the file is UTF-8 after a
    // byte-order mark, so a reader of the system's data files gets every name back.
    EXPECT_EQ(text.str().rfind("\xEF\xBB\xBF", 0), 0u);
    // The decoded text no longer has the mark. Each product adds a column after the fixed
    // headings; the row gives the date month first, zeros for the counters left unset, and the
    // count of 3 last.
    EXPECT_EQ(DecodeFileText(text.str()),
              LoadResourceString(829) + ",商品A\n" +
                  "搬送機1,03/04/2026,09:00:01,0,0,0,0.000000,0.000000,3\n");
    std::filesystem::remove(path);

    // A file that cannot be created is told to the user once; the records stay.
    CScopedMessageRecorder recorder;
    // The parent folder exists but the one inside it does not, so the file cannot be created.
    shell.m_strPath = (path.parent_path() / "no_such_folder" / "x.csv").string();
    doc.OnExportThroughput();
    EXPECT_EQ(recorder.GetCount(), 1u);
    EXPECT_FALSE(std::filesystem::exists(shell.m_strPath));
    // A failed export must not use up the data, so that the user can try again with another path.
    EXPECT_EQ(pRecorder->GetRecordCount(), 1);
}

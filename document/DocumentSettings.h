#pragma once

#include <memory>
#include <string>
#include <vector>

class CDateTime;
class CQoremuDoc;
struct SCraneAisleParameters;

// The drawing underlay of one floor: which drawing file it shows and how. The entities read
// from the file belong to the drawing layer (CFloorDrawingLoader).
struct SFloorDrawing
{
    std::string m_strFileName; // empty: no drawing
    int m_bLoaded = 0;
    float m_fScale = 1.0f;
    double m_dLength1 = 0.0; // m
    double m_dLength2 = 0.0; // m
};

class CObject;
// The drawing layer's exchange between a floor's underlay settings and the floor's drawing data
// entry, which the model record carries: with bIntoEntry the settings go into the entry, else
// the entry's values become the settings. Installed with the drawing classes.
using PFN_FLOOR_DRAWING_EXCHANGE = void (*)(CObject& entry, SFloorDrawing& drawing,
                                            bool bIntoEntry);
void SetFloorDrawingExchange(PFN_FLOOR_DRAWING_EXCHANGE pfn);

// One floor besides its elevation (the document keeps the elevations with the floor count).
struct SFloorRecord
{
    double m_dSizeX = 50.0, m_dSizeZ = 50.0;   // m
    double m_dOffsetX = 0.0, m_dOffsetZ = 0.0; // m
    int m_bPlate = 0;                          // the views draw the floor plate only when 1
    float m_fPlateR = 0.2f, m_fPlateG = 0.3f, m_fPlateB = 0.2f;
    float m_fValue = 0.0f;
    double m_dSpare[3] = {0.0, 0.0, 0.0}; // not archived
    SFloorDrawing m_Drawing;
};

// The grid drawn on the floors.
struct SGridSettings
{
    float m_fColorR = 0.2f, m_fColorG = 0.3f, m_fColorB = 0.2f;
    double m_dSpacing = 1.0; // m
    int m_nSwitch[3] = {0, 0, 0};
};

// Three colour triples and one value, copied from the active view when its light changes.
struct SLightRecord
{
    // A new document starts with the light a view starts with, so that a view opened before
    // any change of the light is lit as before.
    float m_fAmbient[3] = {0.2f, 0.2f, 0.2f};
    float m_fDiffuse[3] = {0.8f, 0.8f, 0.8f};
    float m_fSpecular[3] = {0.0f, 0.0f, 0.0f};
    double m_dValue = 1.0; // shading: 1 smooth, 0 flat
};

// What the environment settings sheet shows and changes, lengths and times in the display
// units of the document (m_nLengthUnit is the unit the sheet chose).
struct CEnvironmentSettings
{
    struct SFloor
    {
        double m_dSizeX = 50.0, m_dSizeZ = 50.0, m_dElevation = 0.0;
        double m_dOffsetX = 0.0, m_dOffsetZ = 0.0;
        int m_bPlate = 0;
        float m_fPlateR = 0.2f, m_fPlateG = 0.3f, m_fPlateB = 0.2f;
        int m_bUnderlay = 0;
        int m_nUnderlayLayers = 255;
        float m_fValue = 0.0f;
        SFloorDrawing m_Drawing; // lengths in the display unit
    };

    float m_fGridR = 0.2f, m_fGridG = 0.3f, m_fGridB = 0.2f;
    float m_afBackground[3] = {0.0f, 0.0f, 0.25f};
    int m_nGridSwitch[3] = {0, 0, 0};
    double m_dGridSpacing = 1.0;
    double m_dFurtherLength = 0.2;
    int m_nLengthUnit = 0;
    std::string m_strLengthUnitName;
    std::string m_strTimeUnitName; // of the redraw interval and the name display time
    int m_nFurtherInt[3] = {0, 0, 0};
    double m_dRedrawInterval = 2.0;   // in the time unit
    double m_dNameDisplayTime = 5.0;  // in the time unit
    int m_nLabelMode = 0;             // 1: labels stay until the next left press
    int m_anIntervals[3] = {0, 0, 0}; // chosen dimension, angle and scale steps (list indexes)
    int m_bDatabase = 0;
    std::string m_strDatabasePath;
    int m_nCurrentFloor = 0;
    std::vector<SFloor> m_aFloors; // its size is the floor count
};

// A row of the crane capacity dialog's table; the document keeps the rows for the dialog.
struct SCapacityRecord
{
    int m_nValue1 = 0;
    std::string m_astrTexts1[4];
    int m_nValue2 = 0;
    std::string m_astrTexts2[3];
    int m_nValue3 = 0;
    int m_nValue4 = 0;
    bool operator==(const SCapacityRecord&) const = default;
};

// The crane capacity dialog's single record besides its table.
struct SCapacityTexts
{
    std::string m_strText1, m_strText2;
    int m_nValue1 = 0, m_nValue2 = 0;
    bool operator==(const SCapacityTexts&) const = default;
};

// Loads and drops the entities of floor drawings; the drawing layer implements it.
class CFloorDrawingLoader
{
public:
    virtual ~CFloorDrawingLoader() = default;
    virtual void LoadFloorDrawing(int nFloor,
                                  SFloorDrawing& drawing) = 0; // through the active view
    virtual void ClearFloorDrawing(int nFloor, SFloorDrawing& drawing) = 0; // entities deleted
    virtual void ReleaseFloorDrawingFile(int nFloor) = 0;                   // the file's drawing
    // Moves the floor's drawing, as it is loaded, to the settings' centre and scale.
    virtual void PlaceFloorDrawing(int nFloor, const SFloorDrawing& drawing) = 0;
};

// A modeless progress window that a long operation feeds: a bar over 0..range. It closes when
// the object goes.
class CProgressWindow
{
public:
    virtual ~CProgressWindow() = default;
    virtual void Step(int nSteps = 1) = 0;
};

// What the document asks of the application shell: its dialogs, windows and outside services.
// Without a shell (headless runs) every dialog counts as cancelled and nothing is shown.
class CDocumentShell
{
public:
    virtual ~CDocumentShell() = default;

    // Environment settings sheet: shows (or activates) the sheet with these values; the sheet
    // calls CQoremuDoc::ApplyOptions with what the user chose.
    virtual void OpenEnvironmentSheet(CQoremuDoc& doc, const CEnvironmentSettings& settings) = 0;
    // Activates the environment settings sheet when it is open already; false when it is not.
    virtual bool ActivateEnvironmentSheet() { return false; }
    // Unit dialog: lists preset with the three settings; false on Cancel.
    virtual bool ChooseUnits(int& nLength, int& nSpeed, int& nTime) = 0;
    // Maximum sub-step dialog (the value is checked with CheckMaxSubStep); false on Cancel.
    virtual bool EditMaxSubStep(double& dMaxSubStep) = 0;
    // Start date dialog; false on Cancel.
    virtual bool EditStartDate(CDateTime& start) = 0;
    // Save-file dialog; false on Cancel.
    virtual bool ChooseSaveFile(const std::string& strDefaultExt, const std::string& strFileName,
                                const std::string& strFilter, std::string& strPath) = 0;
    // Open-file dialog offering strFileName (none when empty); false on Cancel.
    virtual bool ChooseOpenFile(const std::string& /*strDefaultExt*/,
                                const std::string& /*strFileName*/,
                                const std::string& /*strFilter*/, std::string& /*strPath*/)
    {
        return false;
    }
    // Opens the progress window (dialog 333) with its title, text and range; none without a
    // window to show.
    virtual std::unique_ptr<CProgressWindow>
    OpenProgress(const std::string& /*strTitle*/, const std::string& /*strText*/, int /*nRange*/)
    {
        return nullptr;
    }
    // Crane-aisle layout dialog, filled with the values; false on Cancel.
    virtual bool EditCraneAisleParameters(SCraneAisleParameters& /*values*/) { return false; }
    // Light dialog: created once, filled from the active view.
    virtual void OpenLightDialog(CQoremuDoc& doc) = 0;
    virtual void ApplyLightToActiveView(const SLightRecord& light) = 0;
    // Opens the program's home page (a fixed address) in the default browser.
    virtual void OpenHomePage() = 0;
    // The job managers' connection window: shown, or restored when it is open already.
    virtual void OpenJobManagerConnections(CQoremuDoc& doc) = 0;
    // The planning host's progress messages (when its server window exists; else false). The
    // end message comes from doc, whose run has reached its targets.
    virtual bool SendProgressMessage(const std::string& strModelName, const std::string& strCode,
                                     const std::string& strModelCode, int nChannel) = 0;
    virtual bool SendEndMessage(CQoremuDoc& doc, const std::string& strModelName,
                                const std::string& strCode, const std::string& strModelCode) = 0;
};

// Checks the value of the maximum sub-step dialog on OK: true when it lies in 0.001..100;
// otherwise it is replaced by the nearer limit, and the dialog stays open showing it.
bool CheckMaxSubStep(double& dValue);

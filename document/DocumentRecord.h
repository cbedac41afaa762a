#pragma once

#include "elements/GLElement.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDefaultDevicesList;
class CObject;
class CQoremuDoc;
class CViewStateRecord;

// Records of higher layers that the document owns and stores inside its own record (the
// databases, the throughput recorder, the global variable table) learn their document here.
class CDocumentOwnedRecord
{
public:
    virtual ~CDocumentOwnedRecord() = default;
    virtual void SetDocument(CQoremuDoc* pDocument) = 0;
    // The document's run reset (the simulation's reset command).
    virtual void OnRunReset() {}
    // The record's comma-separated export into the file at strPath; false when the file cannot
    // be written or the record has no export.
    virtual bool WriteCsvExport(const std::string& /*strPath*/) { return false; }
};

// What the document's model record carries besides the registry, clock, floors, grid, units and
// environment settings the document keeps itself: settings the record stores in their own order,
// the floors' drawing entries, the stored view states and the records of higher layers. Nothing
// here is interpreted by the record; the environment sheet, the views and the devices read what
// they need.
struct CDocumentRecord
{
    CDocumentRecord();
    ~CDocumentRecord();
    CDocumentRecord(const CDocumentRecord&) = delete;
    CDocumentRecord& operator=(const CDocumentRecord&) = delete;

    void DeleteDrawingEntries();
    // New empty drawing data and file entries until there is one of each per floor.
    void AddDrawingEntries(std::size_t nFloors);
    void DeleteViewStates();

    int m_nVersionField = 40; // the record version element records consult while they read
    bool m_bHeaderPresent = true;

    std::string m_strTimeText; // "%H:%M:%S" of the simulated clock when written
    std::string m_strRunTimeText;
    int m_nShownFloor = 0;
    std::vector<CObject*> m_aDrawingData;  // one drawing data entry per floor, owned
    std::vector<CObject*> m_aDrawingFiles; // one drawing file entry per floor, owned
    std::string m_strDateText = "01/01/1998";
    // Initial eye of a new view: distance, target x, height, depth, elevation, azimuth.
    float m_fOldSettings[6] = {22.1f, 0.0f, 0.0f, 0.0f, 90.0f, 0.0f};
    std::vector<float> m_aEnvFloats;
    int m_nDocSetting = 0;
    std::string m_strDeviceLibraryFolder;
    std::vector<CViewStateRecord*> m_ViewStates;      // owned, until the views take them
    CDefaultDevicesList* m_pDefaultDevices = nullptr; // owned; only for the "TEVRA Project" code
    float m_fSetting74 = 5.0f;
    int m_nSetting75 = 0;
    // In insertion order: lists of elements, and the saved view sets (one
    // CQoremuViewCatalogueValue per view; those records are kept among the unowned records).
    std::vector<std::pair<std::string, std::vector<CObject*>>> m_NamedLists;
    std::string m_strTexts[4]; // three texts of the document and a further one

    // Owned records of higher layers, created by class name (null when not registered).
    std::unique_ptr<CObject> m_pGlobalVariables;    // CParametersOfILM
    std::unique_ptr<CObject> m_pOrderFileDB;        // COrderFileDB
    std::unique_ptr<CObject> m_pProductMasterDB;    // CProductMasterDB
    std::unique_ptr<CObject> m_pTrackInfoDB;        // CTrackInfoDB
    std::unique_ptr<CObject> m_pThroughPutRecorder; // CThroughPutRecorder

    // Legacy view lists of old files, kept for the views (objects owned here when no view takes
    // them).
    std::vector<CObject*> m_LegacyViewList1, m_LegacyViewList2;

    // Records a read model named that nothing in it owns (an obsolete object of an old element
    // record, an object only referred to): freed with the document, never while a reference to
    // one may still be followed.
    std::vector<std::unique_ptr<CObject>> m_UnownedRecords;
};

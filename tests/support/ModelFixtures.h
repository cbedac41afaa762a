#pragma once

#include "platform/Archive.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Writes model archives field by field in the layout of any stored version, as the writers of
// those versions did, so that tests can read old files without keeping binary fixtures. It
// keeps its own class and object numbering, independent of CArchive's object table.
class CFixtureWriter
{
public:
    CArchive m_ar; // storing

    // Starts a new object of the named class: the class tag (new or known) and the object's
    // number. Returns that number, for later back-references.
    std::uint32_t BeginObject(const std::string& strClass, std::uint16_t nSchema = 1);
    void NullObject() { m_ar << static_cast<std::uint16_t>(0); }
    void BackReference(std::uint32_t nIndex) { m_ar << static_cast<std::uint16_t>(nIndex); }
    void EmptyList() { m_ar.WriteCount(0); }
    void Int(std::int32_t n) { m_ar << n; }
    void Float(float f) { m_ar << f; }
    void Text(const std::string& str) { m_ar << str; }
    std::vector<std::uint8_t> Bytes() const { return m_ar.GetBuffer(); }

private:
    std::map<std::string, std::uint32_t> m_Classes;
    std::uint32_t m_nNext = 1;
};

// The fields a fixture element sets; everything else is written with fixed values.
struct SFixtureElement
{
    std::string m_strName = "ELEMENT_1";
    std::int32_t m_nId = 1;
    std::uint32_t m_nLayers = 1;
    float m_fScale = 1.0f;
    std::optional<float> m_fAxisScales; // the three axis scales (version 10 on); none: m_fScale
    float m_fPositionX = 0.0f;
    std::uint32_t m_nFlags[2] = {0, 0};
    std::int32_t m_nExtra1 = 0, m_nExtra2 = 0;
    std::int32_t m_nCoordinate = 0;
    std::int32_t m_nForm = 2;
    std::optional<std::string> m_strSecondName; // the name's second copy; none: the name again
    std::int32_t m_bSelected = 0, m_bSelectedAgain = 0; // the selection's two copies
    std::function<void(CFixtureWriter&)> m_fnWriteNext; // writes the next-device reference
    std::string m_strClass = "CGLElement";              // the class the model file names
    std::function<void(CFixtureWriter&)> m_fnWriteTail; // the class's fields after the element's
    // Writes the device-information reference, present from version 23 when flag bit 21 is set.
    std::function<void(CFixtureWriter&)> m_fnWriteDeviceInfo;
    // Writes the access points (version 28 on); none: no entry.
    std::function<void(CFixtureWriter&)> m_fnWriteAccessPoints;
};

// The element record (without object header) in the layout of version nVersion.
void WriteElementRecord(CFixtureWriter& w, int nVersion, const SFixtureElement& e);

// The load record (after the element record) in the layout of version nVersion.
struct SFixtureLoad
{
    std::string m_strBatchID = "BATCH";
    std::string m_strLocation = "HOLDER";
    std::string m_strPreviousLocation;
    std::vector<std::string> m_LaterLocations; // after the previous location, from version 5 on
    std::int32_t m_nDepalletize = 7;
};
void WriteLoadRecord(CFixtureWriter& w, int nVersion, const SFixtureLoad& load);

// A document record of version nVersion holding the given elements (each a CGLElement record of
// element version nElementVersion). The first element is also in the selection list when
// bSelectFirst is set.
struct SFixtureModel
{
    int m_nVersion = 40;
    bool m_bHeader = true;
    std::uint32_t m_nSavedCounter = 7;
    std::string m_strModelCode = "MODEL";
    bool m_bDefaultDevices = false; // writes a default-device list (when the code asks for one)
    std::function<void(CFixtureWriter&)> m_fnWriteDefaultDeviceSlots; // none: ten null slots
    bool m_bSelectFirst = false;
    int m_nElementVersion = 30;
    std::vector<SFixtureElement> m_Elements;
    double m_dGridSpacing = 8.0;
    double m_dMaxSubStep = 0.25;
    std::int32_t m_nEndTime = 7200;
    std::vector<std::int32_t> m_aRebuildFlags = {1, 1, 1, 1}; // our writer stores 1 for every floor
    // The version word of each floor's drawing-file record (the record is that word alone from
    // version 2 on).
    std::int32_t m_nFloorFileVersion = 2;
    // The underlay of a floor as its drawing data entry carries it; the other floors' entries
    // are empty.
    struct SFloorDrawing
    {
        int m_nFloor = 0;
        std::string m_strFileName;
        std::int32_t m_bActive = 0;
        float m_fScale = 1.0f, m_fOffsetX = 0.0f, m_fOffsetZ = 0.0f;
    };
    std::vector<SFloorDrawing> m_aFloorDrawings;
    // Version 30 and lower: the two view lists after the elements, one version-1 viewpoint of
    // each given distance.
    std::vector<float> m_aLegacyViewLists[2];
    // Versions 14 to 30: the initial eye (distance, target x, height, depth, elevation, azimuth).
    float m_afOldEye[6] = {22.1f, 0.0f, 0.0f, 0.0f, 90.0f, 0.0f};
};
std::vector<std::uint8_t> WriteModelFixture(const SFixtureModel& model);

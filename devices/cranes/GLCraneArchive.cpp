// The crane's archive record, type defaults and properties.
#include "devices/conveyors/GLInputSection.h"
#include "devices/cranes/GLCrane.h"
#include "devices/storage/LocationSortData.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementLists.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/FieldTable.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cstddef>

#include "platform/Safeguards.h"

namespace
{
// Versions of the crane's record: each added what its line says.
enum : int
{
    CRANE_V1 = 1,                     // states, dimensions, counts, links, message lists
    CRANE_V2_FIRST_LEVEL = 2,         // + height of the first rack level
    CRANE_V3_NEXT_OUTPUT = 3,         // + next output number
    CRANE_V4_LINK_TABLES = 4,         // + input and output link tables, 10 x 2 each
    CRANE_V5_DRAWING_HINTS = 5,       // + the kept drawing hints
    CRANE_V6_GROUP = 6,               // + group number
    CRANE_V7_FURTHER_LINKS = 7,       // + input-device mode, further links; link tables 16 x 4
    CRANE_V8_FORK = 8,                // + track mode, fork state and geometry, Color5
    CRANE_V9_ELEMENT_COLOURS = 9,     // colours 1 to 3 kept by the element (older: here)
    CRANE_V10_MOTIONS = 10,           // + travel and lift motions
    CRANE_V11_KEPT_SETTINGS = 11,     // + three kept settings
    CRANE_V12_ARM = 12,               // + forms 2 and 3, arm dimensions
    CRANE_V13_RELOCATE = 13,          // + relocation when blocked
    CRANE_V14_IO_SECTIONS = 14,       // + input/output section list
    CRANE_V15_JOB_AREA = 15,          // + job area, crane number
    CRANE_V16_CELL_FLAGS = 16,        // + cell flags, edit boxes and their visibility
    CRANE_V17_JOB_TARGET = 17,        // + job target
    CRANE_V18_CELL_FLAGS_KEPT = 18,   // cell flags kept as read (older: all cleared)
    CRANE_V19_STORE_RULE = 19,        // + storing search rule
    CRANE_V20_LEVEL_TABLE = 20,       // + level table (older: rebuilt)
    CRANE_V21_FORM_1 = 21,            // element form 1 kept (older: read as 0)
    CRANE_V22_DROPPED_ITEMS = 22,     // + three ints, two object lists, four ints (22 only)
    CRANE_V23_ITEMS_GONE = 23,        // the items of version 22 gone again
    CRANE_V24_BANK_OFFSET = 24,       // + bank offset (older: from the crane number)
    CRANE_V25_RACK_VISIBLE = 25,      // + visibility of the two racks
    CRANE_V26_STORE_RULE_4 = 26,      // storing rule 4 stored as itself (older: as 2)
    CRANE_V27_FORK_AGAIN = 27,        // + fork side and extension, again
    CRANE_V28_INSTRUCTION_MODE = 28,  // + instruction mode, automatic location, retrieve rule
    CRANE_V29_LOCATION_LINE = 29,     // + location line code and flags
    CRANE_V30_JOB_SELECT = 30,        // + job select mode and toggle
    CRANE_V31_SLOW_START = 31,        // + band 0 acceleration and slow start (31 only)
    CRANE_V32_BAND_TABLES = 32,       // profiles as band tables (older: band 0 alone)
    CRANE_V33_IO_SECTION_JOBS = 33,   // + input/output section job mode
    CRANE_V34_TRAVEL_MODE_BITS = 34,  // + travel mode bits
    CRANE_V35_HOME = 35,              // + home position
    CRANE_V36_HOME_MODE = 36,         // + home mode
    CRANE_V37_REFERENCE_SECTION = 37, // + reference input/output section, job target again
    CRANE_V38_PALLET_DRAW_MODE = 38,  // + pallet drawing mode (older: from the visibility)
    CRANE_V39_TIMER = 39,             // + timer, fork reach, output cursor and number, destination
    CRANE_VERSION = CRANE_V39_TIMER,
};
// The runs of the crane's record that its field tables serve, in wire order.
enum : int
{
    CRANE_RUN_STATES,
    CRANE_RUN_BASE,
    CRANE_RUN_PLATFORM,
    CRANE_RUN_RACK,
    CRANE_RUN_COUNTS,
    CRANE_RUN_JOB_PALLET,
    CRANE_RUN_FIRST_LEVEL,
    CRANE_RUN_HINT,
    CRANE_RUN_FORK,
    CRANE_RUN_ARM,
    CRANE_RUN_JOB_AREA,
    CRANE_RUN_EDIT_BOXES,
    CRANE_RUN_STORE_RULE,
    CRANE_RUN_LEVEL_TABLE,
    CRANE_RUN_BANK_OFFSET,
    CRANE_RUN_RACK_SIDES, // of the visibility rows
    CRANE_RUN_SEARCH,
    CRANE_RUN_BANDS,
    CRANE_RUN_HOME,
    CRANE_RUN_DRAW_MODE,
    CRANE_RUN_FORK_REACH,
    CRANE_RUN_OUTPUT,
};
// Largest message list a record may hold: the queue keeps at most 10001 jobs.
constexpr std::uint32_t MAX_MESSAGES = 10001;

// A float array read with a count other than the band count is damage.
void CheckBandArray(const std::vector<float>& a, std::size_t nExpected)
{
    if (a.size() != nExpected)
        ThrowDamagedRecord("CGLCrane", "band array of " + std::to_string(a.size()) +
                                           " entries for " + std::to_string(nExpected));
}

// An old colour triple stored blue, green, red, taken only when a value is non-zero.
void OldColour(CArchive& ar, CGLElement* pElement, void (CGLElement::*set)(float, float, float))
{
    float b = 0, g = 0, r = 0;
    ar >> b >> g >> r;
    if (r != 0.0f || g != 0.0f || b != 0.0f)
        (pElement->*set)(r, g, b);
}
} // namespace

// The crane's fields, each listed once: its property (in the property table's order), its type
// default and the key's place in the section, the record version it came with and its run and
// place in the record, and the name a peer's GetValue and SetValue use. The speeds and the band
// values are those of the band being edited, in its tables since CRANE_V32_BAND_TABLES; the
// power, the double mode, the form and colours 1 to 3 are the element's fields (in the
// element's record).
namespace CraneFields
{
using C = CGLCrane;
using E = CGLElement;
constexpr SFieldRow<C> kRows[] = {
    // kind      property, type default, its place, record version [, message name, access]
    {FIELD_BOOL,
     {"DoubleMode", nullptr, FIELD_NO_PROFILE, FIELD_NOT_RECORDED},
     &E::GetDoubleMode,
     &E::SetDoubleMode},
    {FIELD_SPEED,
     {"VerticalArmSpeed", "CraneVerticalSpeed", 0, CRANE_V1, "CraneVerticalSpeed",
      FIELD_MSG_GET_SET},
     &C::GetBandValue<0, 0>,
     &C::SetBandValue<0, 0>},
    {FIELD_SPEED,
     {"HorizontalArmSpeed", "CraneHorizontalSpeed", 1, CRANE_V1, "CraneHorizontalSpeed",
      FIELD_MSG_GET_SET},
     &C::GetBandValue<1, 0>,
     &C::SetBandValue<1, 0>},
    {FIELD_FLOAT,
     {"CraneBaseLength", "CraneBaseLength", 2, CRANE_V1},
     &C::GetFloatField<&C::m_fCraneBaseLength>,
     &C::SetFloatField<&C::m_fCraneBaseLength>,
     {CRANE_RUN_BASE, 1, &C::m_fCraneBaseLength}},
    {FIELD_FLOAT,
     {"CraneBaseHeight", "CraneBaseHeight", 3, CRANE_V1},
     &C::GetFloatField<&C::m_fCraneBaseHeight>,
     &C::SetFloatField<&C::m_fCraneBaseHeight>,
     {CRANE_RUN_BASE, 0, &C::m_fCraneBaseHeight}},
    {FIELD_FLOAT,
     {"CraneBaseWidth", "CraneBaseWidth", 4, CRANE_V1},
     &C::GetFloatField<&C::m_fCraneBaseWidth>,
     &C::SetFloatField<&C::m_fCraneBaseWidth>,
     {CRANE_RUN_BASE, 2, &C::m_fCraneBaseWidth}},
    {FIELD_FLOAT,
     {"CraneHeight", nullptr, FIELD_NO_PROFILE, CRANE_V1},
     &C::GetFloatField<&C::m_fCraneHeight>,
     &C::SetFloatField<&C::m_fCraneHeight>,
     {CRANE_RUN_BASE, 4, &C::m_fCraneHeight}},
    {FIELD_FLOAT,
     {"CranePlatformLength", "CranePlatformLength", 5, CRANE_V1},
     &C::GetFloatField<&C::m_fCranePlatformLength>,
     &C::SetFloatField<&C::m_fCranePlatformLength>,
     {CRANE_RUN_PLATFORM, 1, &C::m_fCranePlatformLength}},
    {FIELD_FLOAT,
     {"CranePlatformHeight", "CranePlatformHeight", 6, CRANE_V1},
     &C::GetFloatField<&C::m_fCranePlatformHeight>,
     &C::SetFloatField<&C::m_fCranePlatformHeight>,
     {CRANE_RUN_PLATFORM, 0, &C::m_fCranePlatformHeight}},
    {FIELD_FLOAT,
     {"CranePlatformWidth", "CranePlatformWidth", 7, CRANE_V1},
     &C::GetFloatField<&C::m_fCranePlatformWidth>,
     &C::SetFloatField<&C::m_fCranePlatformWidth>,
     {CRANE_RUN_PLATFORM, 2, &C::m_fCranePlatformWidth}},
    {FIELD_FLOAT,
     {"RackCellLength", "RackCellLength", 8, CRANE_V1},
     &C::GetRackCellLength,
     &C::SetRackCellLength,
     {CRANE_RUN_RACK, 3, &C::m_fRackCellLength}},
    {FIELD_FLOAT,
     {"RackCellHeight", "RackCellHeight", 9, CRANE_V1},
     &C::GetRackCellHeight,
     &C::SetRackCellHeight,
     {CRANE_RUN_RACK, 2, &C::m_fRackCellHeight}},
    {FIELD_FLOAT,
     {"RackCellWidth", "RackCellWidth", 10, CRANE_V1},
     &C::GetRackCellWidth,
     &C::SetRackCellWidth,
     {CRANE_RUN_RACK, 4, &C::m_fRackCellWidth}},
    {FIELD_FLOAT,
     {"RackSeperation", "RackSeperation", 11, CRANE_V1},
     &C::GetFloatField<&C::m_fRackSeperation>,
     &C::SetFloatField<&C::m_fRackSeperation>,
     {CRANE_RUN_RACK, 7, &C::m_fRackSeperation}},
    {FIELD_FLOAT,
     {"CraneColumnDiameter", "CraneColumnDiameter", 12, CRANE_V1},
     &C::GetFloatField<&C::m_fCraneColumnDiameter>,
     &C::SetFloatField<&C::m_fCraneColumnDiameter>,
     {CRANE_RUN_BASE, 3, &C::m_fCraneColumnDiameter}},
    {FIELD_FLOAT,
     {"Rack1stLevelHeight", "Rack1stLevelHeight", 13, CRANE_V2_FIRST_LEVEL},
     &C::GetFloatField<&C::m_fRack1stLevelHeight>,
     &C::SetFloatField<&C::m_fRack1stLevelHeight>,
     {CRANE_RUN_FIRST_LEVEL, 0, &C::m_fRack1stLevelHeight}},
    {FIELD_INT,
     {"BankCount", nullptr, FIELD_NO_PROFILE, CRANE_V1, "BankCount", FIELD_MSG_GET},
     &C::GetBankCount,
     &C::SetBankCountByName,
     {CRANE_RUN_COUNTS, 0, &C::m_nBankCount}},
    {FIELD_INT,
     {"BayCount", "BayCount", 17, CRANE_V1, "BayCount", FIELD_MSG_GET},
     &C::GetBayCount,
     &C::SetBayCountByName,
     {CRANE_RUN_COUNTS, 1, &C::m_nBayCount}},
    {FIELD_INT,
     {"LevelCount", "LevelCount", 18, CRANE_V1, "LevelCount", FIELD_MSG_GET},
     &C::GetLevelCount,
     &C::SetLevelCountByName,
     {CRANE_RUN_COUNTS, 6, &C::m_nLevelCount}},
    {FIELD_INT,
     {"GroupNo", nullptr, FIELD_NO_PROFILE, CRANE_V6_GROUP},
     &C::GetIntField<&C::m_nGroupNo>,
     &C::SetIntField<&C::m_nGroupNo>,
     {CRANE_RUN_HINT, 1, &C::m_nGroupNo}},
    {FIELD_INT,
     {"TrackMode", nullptr, FIELD_NO_PROFILE, CRANE_V8_FORK},
     &C::GetTrackMode,
     &C::SetTrackMode,
     {CRANE_RUN_FORK, 2, &C::m_nTrackMode}},
    {FIELD_FLOAT,
     {"VAcceleration", nullptr, FIELD_NO_PROFILE, CRANE_V10_MOTIONS},
     &C::GetBandValue<0, 4>,
     &C::SetBandValue<0, 4>},
    {FIELD_FLOAT,
     {"VSlowTime", nullptr, FIELD_NO_PROFILE, CRANE_V10_MOTIONS},
     &C::GetBandValue<0, 6>,
     &C::SetBandValue<0, 6>},
    {FIELD_FLOAT,
     {"VSlowLength", nullptr, FIELD_NO_PROFILE, CRANE_V10_MOTIONS},
     &C::GetBandValue<0, 5>,
     &C::SetBandValue<0, 5>},
    {FIELD_FLOAT,
     {"HAcceleration", nullptr, FIELD_NO_PROFILE, CRANE_V10_MOTIONS},
     &C::GetBandValue<1, 4>,
     &C::SetBandValue<1, 4>},
    {FIELD_FLOAT,
     {"HSlowTime", nullptr, FIELD_NO_PROFILE, CRANE_V10_MOTIONS},
     &C::GetBandValue<1, 6>,
     &C::SetBandValue<1, 6>},
    {FIELD_FLOAT,
     {"HSlowLength", nullptr, FIELD_NO_PROFILE, CRANE_V10_MOTIONS},
     &C::GetBandValue<1, 5>,
     &C::SetBandValue<1, 5>},
    {FIELD_TEXT,
     {"JobArea", nullptr, FIELD_NO_PROFILE, CRANE_V15_JOB_AREA},
     &C::GetJobArea,
     &C::SetJobArea,
     {CRANE_RUN_JOB_AREA, 0, &C::m_strJobArea}},
    {FIELD_INT,
     {"CraneNo", nullptr, FIELD_NO_PROFILE, CRANE_V15_JOB_AREA},
     &C::GetCraneNo,
     &C::SetCraneNo,
     {CRANE_RUN_JOB_AREA, 1, &C::m_nCraneNo}},
    // Type defaults only: the arm is drawn, the dialog groups the rest.
    {FIELD_FLOAT,
     {nullptr, "CraneArmWidth", 14, CRANE_V12_ARM},
     &C::GetFloatField<&C::m_fCraneArmWidth>,
     &C::SetFloatField<&C::m_fCraneArmWidth>,
     {CRANE_RUN_ARM, 5, &C::m_fCraneArmWidth}},
    {FIELD_FLOAT,
     {nullptr, "CraneArmHeight", 15, CRANE_V12_ARM},
     &C::GetFloatField<&C::m_fCraneArmHeight>,
     &C::SetFloatField<&C::m_fCraneArmHeight>,
     {CRANE_RUN_ARM, 6, &C::m_fCraneArmHeight}},
    {FIELD_FLOAT,
     {nullptr, "CraneArmDepth", 16, CRANE_V12_ARM},
     &C::GetFloatField<&C::m_fCraneArmDepth>,
     &C::SetFloatField<&C::m_fCraneArmDepth>,
     {CRANE_RUN_ARM, 7, &C::m_fCraneArmDepth}},
    {FIELD_COLOR1, {nullptr, "Color1", 19}},
    {FIELD_COLOR2, {nullptr, "Color2", 20}},
    {FIELD_COLOR3, {nullptr, "Color3", 21}},
    {FIELD_COLOR_PART,
     {nullptr, "Color_4_Red", 22, CRANE_V1},
     &C::GetColorPart<&C::m_Color4, 0>,
     &C::SetColorPart<&C::m_Color4, 0>,
     {CRANE_RUN_RACK, 6, &C::m_Color4, 0}},
    {FIELD_COLOR_PART,
     {nullptr, "Color_4_Green", 23, CRANE_V1},
     &C::GetColorPart<&C::m_Color4, 1>,
     &C::SetColorPart<&C::m_Color4, 1>,
     {CRANE_RUN_RACK, 5, &C::m_Color4, 1}},
    {FIELD_COLOR_PART,
     {nullptr, "Color_4_Blue", 24, CRANE_V1},
     &C::GetColorPart<&C::m_Color4, 2>,
     &C::SetColorPart<&C::m_Color4, 2>,
     {CRANE_RUN_RACK, 1, &C::m_Color4, 2}},
    {FIELD_COLOR_PART,
     {nullptr, "Color_5_Red", 25, CRANE_V8_FORK},
     &C::GetColorPart<&C::m_Color5, 0>,
     &C::SetColorPart<&C::m_Color5, 0>,
     {CRANE_RUN_FORK, 5, &C::m_Color5, 0}},
    {FIELD_COLOR_PART,
     {nullptr, "Color_5_Green", 26, CRANE_V8_FORK},
     &C::GetColorPart<&C::m_Color5, 1>,
     &C::SetColorPart<&C::m_Color5, 1>,
     {CRANE_RUN_FORK, 6, &C::m_Color5, 1}},
    {FIELD_COLOR_PART,
     {nullptr, "Color_5_Blue", 27, CRANE_V8_FORK},
     &C::GetColorPart<&C::m_Color5, 2>,
     &C::SetColorPart<&C::m_Color5, 2>,
     {CRANE_RUN_FORK, 7, &C::m_Color5, 2}},
    {FIELD_FORM, {nullptr, "Form_1", 28, FIELD_NOT_RECORDED}, &E::GetForm, &E::SetForm},
    {FIELD_FORM,
     {nullptr, "Form_2", 29, CRANE_V12_ARM},
     &C::GetIntField<&C::m_nForm2>,
     &C::SetIntField<&C::m_nForm2>,
     {CRANE_RUN_ARM, 3, &C::m_nForm2}},
    {FIELD_FORM,
     {nullptr, "Form_3", 30, CRANE_V12_ARM},
     &C::GetIntField<&C::m_nForm3>,
     &C::SetIntField<&C::m_nForm3>,
     {CRANE_RUN_ARM, 4, &C::m_nForm3}},
    // Asked by peers only.
    {FIELD_INT,
     {nullptr, nullptr, FIELD_NO_PROFILE, CRANE_V1, "CraneMode", FIELD_MSG_GET},
     &C::GetCraneMode,
     {CRANE_RUN_COUNTS, 5, &C::m_nCraneMode}},
    {FIELD_BOOL,
     {nullptr, nullptr, FIELD_NO_PROFILE, FIELD_NOT_RECORDED, "Power", FIELD_MSG_GET_SET},
     &E::GetPower,
     &E::SetPowerValue},
    {FIELD_TEXT,
     {nullptr, nullptr, FIELD_NO_PROFILE, CRANE_V1, "OututSection1Name", FIELD_MSG_GET},
     &C::GetSectionName<&C::m_pOutputSection1>},
    {FIELD_TEXT,
     {nullptr, nullptr, FIELD_NO_PROFILE, CRANE_V1, "OutputSection2Name", FIELD_MSG_GET},
     &C::GetSectionName<&C::m_pOutputSection2>},
    {FIELD_TEXT,
     {nullptr, nullptr, FIELD_NO_PROFILE, CRANE_V1, "InputSection1Name", FIELD_MSG_GET},
     &C::GetSectionName<&C::m_pInputSection1>},
    {FIELD_TEXT,
     {nullptr, nullptr, FIELD_NO_PROFILE, CRANE_V1, "InputSection2Name", FIELD_MSG_GET},
     &C::GetSectionName<&C::m_pInputSection2>},
    // The record only.
    {CRANE_V1, {CRANE_RUN_STATES, 0, &C::m_bTravelForward}},
    {CRANE_V1, {CRANE_RUN_STATES, 1, &C::m_bLiftUp}},
    {CRANE_V1, {CRANE_RUN_STATES, 2, &C::m_bTravelArrived}},
    {CRANE_V1, {CRANE_RUN_STATES, 3, &C::m_bLiftArrived}},
    {CRANE_V1, {CRANE_RUN_BASE, 5, &C::m_fTravelPosition}},
    {CRANE_V1, {CRANE_RUN_PLATFORM, 3, &C::m_fLiftPosition}},
    {CRANE_V1, {CRANE_RUN_RACK, 0, &C::m_fBeamHeight}},
    {CRANE_V1, {CRANE_RUN_COUNTS, 2, &C::m_nJobBank}},
    {CRANE_V1, {CRANE_RUN_COUNTS, 3, &C::m_nJobBay}},
    {CRANE_V1, {CRANE_RUN_COUNTS, 4, &C::m_nJobLevel}},
    {CRANE_V1, {CRANE_RUN_JOB_PALLET, 0, &C::m_strJobPalletName}},
    {CRANE_V3_NEXT_OUTPUT, {CRANE_RUN_FIRST_LEVEL, 1, &C::m_nNextOutputNo}},
    {CRANE_V5_DRAWING_HINTS, {CRANE_RUN_HINT, 0, &C::m_nDrawingHint}},
    {CRANE_V7_FURTHER_LINKS, {CRANE_RUN_FORK, 0, &C::m_nKeptInt1}},
    {CRANE_V7_FURTHER_LINKS, {CRANE_RUN_FORK, 1, &C::m_nKeptInt2}},
    {CRANE_V8_FORK, {CRANE_RUN_FORK, 3, &C::m_nForkState}},
    {CRANE_V8_FORK, {CRANE_RUN_FORK, 4, &C::m_fForkSpeed}},
    {CRANE_V8_FORK, {CRANE_RUN_FORK, 8, &C::m_fForkPosition}},
    {CRANE_V8_FORK, {CRANE_RUN_FORK, 9, &C::m_bForkExtended}},
    {CRANE_V8_FORK, {CRANE_RUN_FORK, 10, &C::m_nForkSide}},
    {CRANE_V8_FORK, {CRANE_RUN_FORK, 11, &C::m_fForkLift}},
    {CRANE_V8_FORK, {CRANE_RUN_FORK, 12, &C::m_fForkLiftSpeed}},
    {CRANE_V8_FORK, {CRANE_RUN_FORK, 13, &C::m_fPlatformLoadLength}},
    {CRANE_V11_KEPT_SETTINGS, {CRANE_RUN_ARM, 0, &C::m_fKeptFloat}},
    {CRANE_V11_KEPT_SETTINGS, {CRANE_RUN_ARM, 1, &C::m_nKeptInt3}},
    {CRANE_V11_KEPT_SETTINGS, {CRANE_RUN_ARM, 2, &C::m_nKeptInt4}},
    {CRANE_V13_RELOCATE, {CRANE_RUN_ARM, 8, &C::m_nRelocateIfBlocked}},
    {CRANE_V16_CELL_FLAGS, {CRANE_RUN_EDIT_BOXES, 0, &C::m_bShowEditBoxes}},
    {CRANE_V19_STORE_RULE, {CRANE_RUN_STORE_RULE, 0, &C::m_nStoreSearchRule}},
    {CRANE_V20_LEVEL_TABLE, {CRANE_RUN_LEVEL_TABLE, 0, &C::m_nLevelTableMode}},
    {CRANE_V24_BANK_OFFSET, {CRANE_RUN_BANK_OFFSET, 0, &C::m_nBankOffset}},
    {CRANE_V28_INSTRUCTION_MODE, {CRANE_RUN_SEARCH, 0, &C::m_nInstructionMode}},
    {CRANE_V28_INSTRUCTION_MODE, {CRANE_RUN_SEARCH, 1, &C::m_nAutoLocation}},
    {CRANE_V28_INSTRUCTION_MODE, {CRANE_RUN_SEARCH, 2, &C::m_nRetrieveSearchRule}},
    {CRANE_V29_LOCATION_LINE, {CRANE_RUN_SEARCH, 3, &C::m_nLocationLineCode}},
    {CRANE_V29_LOCATION_LINE, {CRANE_RUN_SEARCH, 4, &C::m_nLocationLineFlags}},
    {CRANE_V30_JOB_SELECT, {CRANE_RUN_SEARCH, 5, &C::m_nJobSelectMode}},
    {CRANE_V30_JOB_SELECT, {CRANE_RUN_SEARCH, 6, &C::m_nJobSelectToggle}},
    {CRANE_V32_BAND_TABLES, {CRANE_RUN_BANDS, 0, &C::m_nEditProfileIndex}},
    {CRANE_V32_BAND_TABLES, {CRANE_RUN_BANDS, 1, &C::m_nProfileCount}},
    {CRANE_V33_IO_SECTION_JOBS, {CRANE_RUN_HOME, 0, &C::m_nIOSectionJobMode}},
    {CRANE_V34_TRAVEL_MODE_BITS, {CRANE_RUN_HOME, 1, &C::m_nTravelModeBits}},
    {CRANE_V35_HOME, {CRANE_RUN_HOME, 2, &C::m_fHomeTravel}},
    {CRANE_V35_HOME, {CRANE_RUN_HOME, 3, &C::m_fHomeLift}},
    {CRANE_V36_HOME_MODE, {CRANE_RUN_HOME, 4, &C::m_nHomeMode}},
    {CRANE_V38_PALLET_DRAW_MODE, {CRANE_RUN_DRAW_MODE, 0, &C::m_nPalletDrawMode}},
    {CRANE_V39_TIMER, {CRANE_RUN_FORK_REACH, 0, &C::m_dForkReach}},
    {CRANE_V39_TIMER, {CRANE_RUN_OUTPUT, 0, &C::m_nOutputNo}},
    {CRANE_V39_TIMER, {CRANE_RUN_OUTPUT, 1, &C::m_strJobDestination}},
};
static_assert(IsSoundFieldTable(kRows));

// The last keys of a plain crane's section.
constexpr SFieldRow<C> kVisibilityRows[] = {
    {FIELD_BOOL,
     {nullptr, "PalletVisible", 0, FIELD_NOT_RECORDED},
     &E::GetShowMark1,
     &E::SetShowMark1},
    {FIELD_BOOL,
     {nullptr, "Rack1Visible", 1, CRANE_V25_RACK_VISIBLE},
     &C::GetIntField<&C::m_bRack1Visible>,
     &C::SetIntField<&C::m_bRack1Visible>,
     {CRANE_RUN_RACK_SIDES, 0, &C::m_bRack1Visible}},
    {FIELD_BOOL,
     {nullptr, "Rack2Visible", 2, CRANE_V25_RACK_VISIBLE},
     &C::GetIntField<&C::m_bRack2Visible>,
     &C::SetIntField<&C::m_bRack2Visible>,
     {CRANE_RUN_RACK_SIDES, 1, &C::m_bRack2Visible}},
};
static_assert(IsSoundFieldTable(kVisibilityRows));
} // namespace CraneFields

void CGLCrane::Serialize(CArchive& ar)
{
    const CRecordPass pass(*this, !ar.IsStoring());
    // The two targets ride in the element's first two free floats, which its own part of the
    // record keeps: a crane saved in the middle of a move goes on to them once reopened.
    if (ar.IsStoring())
    {
        m_fAux1 = m_fTravelTarget;
        m_fAux2 = m_fLiftTarget;
    }
    CGLElement::Serialize(ar);
    if (!ar.IsStoring())
    {
        m_fTravelTarget = m_fAux1;
        m_fLiftTarget = m_fAux2;
    }
    const bool bStoring = ar.IsStoring();
    const int nVer = ar.SerializeVersion(CRANE_VERSION, "CGLCrane");
    if (nVer < CRANE_V1)
        ThrowDamagedRecord("CGLCrane", "version " + std::to_string(nVer));
    if (!bStoring)
        m_nVersion = CRANE_VERSION;
    const auto run = [&](int nRun)
    { SerializeFieldRun(ar, nVer, *this, CraneFields::kRows, nRun); };

    run(CRANE_RUN_STATES);
    ar.Field(m_nReservedWord);
    if (nVer < CRANE_V9_ELEMENT_COLOURS)
    {
        OldColour(ar, this, &CGLElement::SetColor1);
        OldColour(ar, this, &CGLElement::SetColor2);
    }
    run(CRANE_RUN_BASE);
    // Older records hold band 0 of the empty speeds alone, each after its axis's position.
    if (nVer < CRANE_V32_BAND_TABLES)
        ar >> ProfileArray(1, 0, 0)[0];
    run(CRANE_RUN_PLATFORM);
    if (nVer < CRANE_V32_BAND_TABLES)
        ar >> ProfileArray(0, 0, 0)[0];
    if (nVer < CRANE_V9_ELEMENT_COLOURS)
        OldColour(ar, this, &CGLElement::SetColor3);
    run(CRANE_RUN_RACK);
    run(CRANE_RUN_COUNTS);
    if (!bStoring &&
        (m_nBankCount < 0 || m_nBayCount < 0 || m_nLevelCount < 0 || m_nBankCount > MAX_COUNT ||
         m_nBayCount > MAX_COUNT || m_nLevelCount > MAX_COUNT ||
         static_cast<long long>(m_nBankCount) * m_nBayCount * m_nLevelCount > MAX_CELLS))
        ThrowDamagedRecord("CGLCrane", "rack counts " + std::to_string(m_nBankCount) + " x " +
                                           std::to_string(m_nBayCount) + " x " +
                                           std::to_string(m_nLevelCount));
    for (CGLElement** pp : {&m_pInputSection1, &m_pInputSection2, &m_pOutputSection1,
                            &m_pOutputSection2, &m_pJobPallet})
        ar.Field(*pp);
    run(CRANE_RUN_JOB_PALLET);
    SerializeMessageList(ar, m_ReportList, MAX_MESSAGES, "CGLCrane", ECountForm::int32);
    SerializeMessageList(ar, m_UpdateList, MAX_MESSAGES, "CGLCrane", ECountForm::int32);
    run(CRANE_RUN_FIRST_LEVEL);
    if (nVer < CRANE_V2_FIRST_LEVEL)
        m_fRack1stLevelHeight = m_fRackCellHeight * 0.25f;
    if (nVer >= CRANE_V4_LINK_TABLES)
    {
        const int nRows = nVer < CRANE_V7_FURTHER_LINKS ? 10 : 16;
        const int nCols = nVer < CRANE_V7_FURTHER_LINKS ? 2 : 4;
        for (auto* pTable : {&m_InputLinks, &m_OutputLinks})
            for (int i = 0; i < nRows; ++i)
                for (int j = 0; j < nCols; ++j)
                    ar.Field((*pTable)[j][i]);
    }
    if (nVer >= CRANE_V5_DRAWING_HINTS)
        for (float& f : m_DrawingHints)
            ar.Field(f);
    run(CRANE_RUN_HINT);
    ar.Field(nVer, CRANE_V7_FURTHER_LINKS, m_nInputDeviceMode);
    if (!bStoring && nVer >= CRANE_V7_FURTHER_LINKS)
        for (auto& column : m_InputLinks)
            for (CGLElement* p : column)
                if (auto* pSection = dynamic_cast<CGLInputSection*>(p))
                    pSection->SetUseLoadDestination(m_nInputDeviceMode);
    ar.Field(nVer, CRANE_V7_FURTHER_LINKS, m_pFurtherLink1);
    ar.Field(nVer, CRANE_V7_FURTHER_LINKS, m_pFurtherLink2);
    run(CRANE_RUN_FORK);
    if (nVer >= CRANE_V8_FORK)
        m_nPreviousTrackMode = m_nTrackMode;
    if (nVer >= CRANE_V10_MOTIONS)
    {
        // Band 0 of the braking and slow-end values, lift then travel, before the tables.
        if (nVer < CRANE_V32_BAND_TABLES)
            for (auto [nAxis, nValue] : {std::pair{0, 4}, {0, 6}, {0, 5}, {1, 4}, {1, 6}, {1, 5}})
                ar >> ProfileArray(nAxis, 0, nValue)[0];
        m_TravelMotion.Serialize(ar);
        m_LiftMotion.Serialize(ar);
    }
    run(CRANE_RUN_ARM);
    if (nVer >= CRANE_V14_IO_SECTIONS)
    {
        if (bStoring)
            ar.WriteObjectList(m_IOSectionList);
        else
        {
            CElementList sections;
            ar.ReadObjectList(sections);
            m_IOSectionList.clear();
            // A repeated entry keeps its first place; an empty one is dropped, as every user
            // of the list takes its entries for sections.
            for (CGLElement* p : sections)
                if (p != nullptr && std::find(m_IOSectionList.begin(), m_IOSectionList.end(), p) ==
                                        m_IOSectionList.end())
                    m_IOSectionList.push_back(p);
            RebuildJobIOSectionList();
        }
    }
    run(CRANE_RUN_JOB_AREA);
    if (nVer < CRANE_V16_CELL_FLAGS)
        RestoreDisabledCells();
    else
    {
        if (bStoring)
        {
            ar.WriteCount(static_cast<std::uint32_t>(m_CellFlags.size()));
            ar.Write(m_CellFlags.data(), m_CellFlags.size());
        }
        else
        {
            const std::uint32_t n = ar.ReadCount();
            // A table of another size than the rack (counts changed after it was made) is read
            // and then made again for the rack once the record is in; only a size no rack can
            // have marks the record as damaged.
            if (n > static_cast<std::uint32_t>(MAX_CELLS))
                ThrowDamagedRecord("CGLCrane", "cell flags for " + std::to_string(n) + " cells");
            ar.CheckCount(n, 1);
            m_CellFlags.assign(n, 0);
            ar.ReadExact(m_CellFlags.data(), n);
            if (nVer < CRANE_V18_CELL_FLAGS_KEPT)
                std::fill(m_CellFlags.begin(), m_CellFlags.end(), 0);
            MarkFreeCellsStale();
        }
        // The edit boxes are made again when shown; a record holds their list for its readers.
        // Read, the list replaces the one the element's own record read (the same boxes): each
        // box is listed once, as their removal takes each once.
        if (bStoring)
            ar.WriteObjectList(m_ChildList);
        else
        {
            CElementList boxes;
            ar.ReadObjectList(boxes);
            m_ChildList.clear();
            for (CGLElement* p : boxes)
                if (p != nullptr &&
                    std::find(m_ChildList.begin(), m_ChildList.end(), p) == m_ChildList.end())
                    m_ChildList.push_back(p);
        }
        run(CRANE_RUN_EDIT_BOXES);
    }
    ar.Field(nVer, CRANE_V17_JOB_TARGET, m_pJobTarget);
    run(CRANE_RUN_STORE_RULE);
    if (nVer >= CRANE_V19_STORE_RULE && nVer < CRANE_V26_STORE_RULE_4 && m_nStoreSearchRule == 2)
        m_nStoreSearchRule = 4;
    if (nVer < CRANE_V20_LEVEL_TABLE)
        RebuildLevelTable();
    else
    {
        run(CRANE_RUN_LEVEL_TABLE);
        ar.ValueArray(m_BaySections);
        ar.ValueArray(m_LevelPositions);
        if (!bStoring &&
            (m_BaySections.size() > MAX_COUNT || m_LevelPositions.size() > MAX_COUNT + 1))
            ThrowDamagedRecord("CGLCrane", "level table");
    }
    if (nVer < CRANE_V21_FORM_1 && m_nForm == 1)
        m_nForm = 0;
    if (nVer >= CRANE_V22_DROPPED_ITEMS && nVer < CRANE_V23_ITEMS_GONE)
    {
        std::int32_t n = 0;
        ar >> n >> n >> n;
        CElementList dropped;
        ar.ReadObjectList(dropped);
        ar.ReadObjectList(dropped);
        ar >> n >> n >> n >> n;
    }
    run(CRANE_RUN_BANK_OFFSET);
    if (nVer < CRANE_V24_BANK_OFFSET && nVer >= CRANE_V15_JOB_AREA)
        m_nBankOffset = 2 * m_nCraneNo - 1;
    SerializeFieldRun(ar, nVer, *this, CraneFields::kVisibilityRows, CRANE_RUN_RACK_SIDES);
    // The fork's side and extension again, where their rows do not serve them: a record holds
    // them twice, and the later place wins.
    ar.Field(nVer, CRANE_V27_FORK_AGAIN, m_nForkSide);
    ar.Field(nVer, CRANE_V27_FORK_AGAIN, m_bForkExtended);
    run(CRANE_RUN_SEARCH);
    if (nVer < CRANE_V31_SLOW_START)
        for (int nAxis = 0; nAxis < 2; ++nAxis)
        {
            ProfileArray(nAxis, 0, 1)[0] = ProfileArray(nAxis, 0, 4)[0];
            ProfileArray(nAxis, 0, 2)[0] = ProfileArray(nAxis, 0, 3)[0] = 0.0f;
        }
    else if (nVer < CRANE_V32_BAND_TABLES)
        for (auto [nAxis, nValue] : {std::pair{1, 1}, {1, 3}, {1, 2}, {0, 1}, {0, 3}, {0, 2}})
            ar >> ProfileArray(nAxis, 0, nValue)[0];
    if (nVer >= CRANE_V32_BAND_TABLES)
    {
        // The band count follows the arrays: read them first, check them against it after.
        std::vector<float>* order[30];
        int k = 0;
        for (int nTable = 0; nTable < 3; ++nTable)
        {
            const int nAxis = nTable == 1 ? 1 : 0, bLoaded = nTable == 2 ? 1 : 0;
            for (int nValue : {3, 2, 1, 4, 6, 5})
                order[k++] = &ProfileArray(nAxis, bLoaded, nValue);
        }
        for (int nValue : {3, 2, 1, 4, 6, 5})
            order[k++] = &ProfileArray(1, 1, nValue);
        order[k++] = &m_TravelBandLimits;
        order[k++] = &m_LiftBandLimits;
        for (int i = 0; i < 26; ++i)
            ar.ValueArray(*order[i]);
        run(CRANE_RUN_BANDS);
        for (auto [nAxis, bLoaded] : {std::pair{1, 0}, {0, 0}, {1, 1}, {0, 1}})
            ar.ValueArray(ProfileArray(nAxis, bLoaded, 0));
        if (!bStoring)
        {
            if (m_nProfileCount < 0 || m_nProfileCount > MAX_BANDS)
                ThrowDamagedRecord("CGLCrane", "band count " + std::to_string(m_nProfileCount));
            const auto nBands = static_cast<std::size_t>(m_nProfileCount);
            for (int i = 0; i < 24; ++i)
                CheckBandArray(*order[i], nBands);
            for (auto [nAxis, bLoaded] : {std::pair{1, 0}, {0, 0}, {1, 1}, {0, 1}})
                CheckBandArray(ProfileArray(nAxis, bLoaded, 0), nBands);
            CheckBandArray(m_TravelBandLimits, nBands + (nBands > 0 ? 1 : 0));
            CheckBandArray(m_LiftBandLimits, nBands + (nBands > 0 ? 1 : 0));
            if (m_nEditProfileIndex < 0 || m_nEditProfileIndex >= std::max(m_nProfileCount, 1))
                m_nEditProfileIndex = 0;
        }
    }
    run(CRANE_RUN_HOME);
    ar.Field(nVer, CRANE_V37_REFERENCE_SECTION, m_pReferenceIOSection);
    ar.Field(nVer, CRANE_V37_REFERENCE_SECTION, m_pJobTarget);
    run(CRANE_RUN_DRAW_MODE);
    // Before the draw mode, the pallets were drawn while the PalletVisible switch was on.
    if (nVer < CRANE_V38_PALLET_DRAW_MODE)
        m_nPalletDrawMode = m_nShowMark1 ? 1 : 0;
    if (nVer >= CRANE_V39_TIMER)
    {
        m_Timer.Serialize(ar);
        run(CRANE_RUN_FORK_REACH);
        m_OutputCursor.Serialize(ar);
        run(CRANE_RUN_OUTPUT);
    }
    if (!bStoring)
    {
        if (m_CellFlags.size() !=
            static_cast<std::size_t>(m_nBankCount) * m_nBayCount * m_nLevelCount)
            RestoreDisabledCells();
        RebuildCells();
        // The entry of a waiting storing job is found by name once every section is read.
        if (auto* pRegistry = dynamic_cast<CElementRegistryServices*>(ar.m_pElementDocument))
            pRegistry->AddPostLoadFixup(this);
    }
    if (bStoring)
        ar.WriteObjectList(m_JobQueue);
    else
    {
        DeleteMessages(nullptr, m_JobQueue, false);
        m_JobHeads.clear(); // copied again when the selection first looks
        const std::uint32_t n = ar.ReadCount();
        if (n > MAX_MESSAGES)
            ThrowDamagedRecord("CGLCrane", "job queue of " + std::to_string(n));
        ar.CheckCount(n, 2);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            auto* p = static_cast<CMessage*>(ar.ReadObject(RUNTIME_CLASS(CMessage)));
            ar.ClaimOwnership(p);
            if (p != nullptr)
                m_JobQueue.push_back(p);
        }
    }
}

void CGLCrane::WriteCommonProfile(const std::string& strSection, const std::string& strFile)
{
    WriteFieldDefaults(*this, CraneFields::kRows, strSection, strFile);
}

void CGLCrane::ReadCommonProfile(const std::string& strSection, const std::string& strFile)
{
    ReadFieldDefaults(*this, CraneFields::kRows, strSection, strFile);
}

bool CGLCrane::GetListedValue(std::string_view strName, CMessageParam& param)
{
    return GetFieldValue(*this, CraneFields::kRows, strName, param);
}

const char* CGLCrane::SetListedValue(std::string_view strName, const CMessageParam& param)
{
    const SFieldRow<CGLCrane>* pRow = SetFieldValue(*this, CraneFields::kRows, strName, param);
    return pRow != nullptr ? pRow->names.pszMessage : nullptr;
}

std::string CGLCrane::FormatFloat(float fValue)
{
    return FormatProfileNumber(fValue);
}

void CGLCrane::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteCommonProfile(strSection, strFile);
    WriteFieldDefaults(*this, CraneFields::kVisibilityRows, strSection, strFile);
}

void CGLCrane::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    ReadCommonProfile(strSection, strFile);
    ReadFieldDefaults(*this, CraneFields::kVisibilityRows, strSection, strFile);
}

void CGLCrane::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, "Crane", [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f)
        {
            CollectDisabledCells();
            m_bReadingTypeDefaults = true;
            ReadProfile(s, f);
            m_bReadingTypeDefaults = false;
            // Counts from the file are bounded as a record's are: a crane never builds a cell
            // table it cannot hold.
            m_nBayCount = std::clamp(m_nBayCount, 0, MAX_COUNT);
            m_nLevelCount = std::clamp(m_nLevelCount, 0, MAX_COUNT);
            if (static_cast<long long>(m_nBankCount) * m_nBayCount * m_nLevelCount > MAX_CELLS)
                m_nBayCount = 10, m_nLevelCount = 5;
            RebuildCells();
            RebuildLevelTable();
            RestoreDisabledCells();
        });
}

namespace
{
CGLCrane* AsCrane(CGLElement& e)
{
    return dynamic_cast<CGLCrane*>(&e);
}

// A property bound to a field of the crane.
template <class P, class V>
void AddField(CPropertyList& list, const std::string& strName, V CGLCrane::*pField,
              const std::string& strAfter = {})
{
    PlaceProperty(list,
                  new P(
                      strName,
                      [pField](CGLElement& e)
                      { return AsCrane(e) != nullptr ? AsCrane(e)->*pField : V(); },
                      [pField](CGLElement& e, V v)
                      {
                          if (CGLCrane* p = AsCrane(e))
                              p->*pField = v;
                      }),
                  strAfter);
}

// R, G and B of one of the crane's own colours.
void AddColorGroup(CPropertyList& list, const std::string& strName, const std::string& strAfter,
                   float (CGLCrane::*pColor)[3])
{
    CPropertyList& group = AddPropertyGroup(list, strName, strAfter)->GetChildren();
    for (int i = 0; i < 3; ++i)
        PlaceProperty(group,
                      new CGLElementParamfloatProperty(
                          std::string(1, "RGB"[i]),
                          [pColor, i](CGLElement& e)
                          { return AsCrane(e) != nullptr ? (AsCrane(e)->*pColor)[i] : 0.0f; },
                          [pColor, i](CGLElement& e, float f)
                          {
                              if (CGLCrane* p = AsCrane(e))
                                  (p->*pColor)[i] = f;
                          }),
                      {});
}

using LengthField = float CGLCrane::*;
struct SLengthTriple
{
    const char* pszGroup;
    const char* pszAfter;
    const char* names[3];
    LengthField fields[3];
};
} // namespace

void CGLCrane::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    AddFieldProperties(list, CraneFields::kRows);
}

void CGLCrane::GetStandardProperties(CPropertyList& list)
{
    using C = CGLCrane;
    using E = CGLElement;
    using L = CGLElementParamLengthProperty;
    BuildStandardProperties(list);
    for (const char* psz : {"Dimention", "Speed", "BarCode"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddField<L>(dim, "CraneHeight", &C::m_fCraneHeight);
    AddField<L>(dim, "RackSeperation", &C::m_fRackSeperation);
    AddField<L>(dim, "CraneColumnDiameter", &C::m_fCraneColumnDiameter);
    AddField<L>(dim, "Rack1stLevelHeight", &C::m_fRack1stLevelHeight);
    const SLengthTriple groups[] = {
        {"Dimention-CraneBase",
         "Dimention",
         {"Length", "Height", "Width"},
         {&C::m_fCraneBaseLength, &C::m_fCraneBaseHeight, &C::m_fCraneBaseWidth}},
        {"Dimention-CranePlatform",
         "Dimention-CraneBase",
         {"Length", "Height", "Width"},
         {&C::m_fCranePlatformLength, &C::m_fCranePlatformHeight, &C::m_fCranePlatformWidth}},
        {"Dimention-CraneArm",
         "Dimention-CranePlatform",
         {"Width", "Height", "Depth"},
         {&C::m_fCraneArmWidth, &C::m_fCraneArmHeight, &C::m_fCraneArmDepth}},
        {"Dimention-RackCell",
         "Dimention-CraneArm",
         {"Length", "Height", "Width"},
         {&C::m_fRackCellLength, &C::m_fRackCellHeight, &C::m_fRackCellWidth}}};
    for (const SLengthTriple& g : groups)
    {
        CPropertyList& group = AddPropertyGroup(list, g.pszGroup, g.pszAfter)->GetChildren();
        for (int i = 0; i < 3; ++i)
            AddField<L>(group, g.names[i], g.fields[i]);
    }
    CPropertyList& loc = AddPropertyGroup(list, "Location")->GetChildren();
    AddIntProperty(loc, "BankCount", &C::GetBankCount, &C::SetBankCountByName);
    AddIntProperty(loc, "BayCount", &C::GetBayCount, &C::SetBayCountByName);
    AddIntProperty(loc, "LevelCount", &C::GetLevelCount, &C::SetLevelCountByName);
    AddColorGroup(list, "Color4", "Color3", &C::m_Color4);
    AddColorGroup(list, "Color5", "Color4", &C::m_Color5);
    CPropertyList& speed = AddPropertyGroup(list, "ArmSpeed", "Color5")->GetChildren();
    AddSpeedProperty(speed, "VerticalArmSpeed", &C::GetBandValue<0, 0>, &C::SetBandValue<0, 0>);
    AddSpeedProperty(speed, "HorizontalArmSpeed", &C::GetBandValue<1, 0>, &C::SetBandValue<1, 0>);
    AddField<CGLElementParamintProperty>(list, "Form2", &C::m_nForm2, "Form");
    AddField<CGLElementParamintProperty>(list, "Form3", &C::m_nForm3, "Form2");
    AddBoolProperty(list, "PalletVisible", &E::GetShowMark1, &E::SetShowMark1);
    // The two-carriage cranes leave the two rack switches out of their property pages.
    if (IsKindOfClassName(this, "CGLMultiCrane"))
        return;
    AddField<CGLElementParamBoolProperty>(list, "Rack1Visible", &C::m_bRack1Visible);
    AddField<CGLElementParamBoolProperty>(list, "Rack2Visible", &C::m_bRack2Visible);
}

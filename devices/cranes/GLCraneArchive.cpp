// The crane's archive record, type defaults and properties.
#include "devices/cranes/GLCrane.h"
#include "devices/storage/LocationSortData.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementLists.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cstddef>

#include "platform/Safeguards.h"

namespace
{
constexpr int CRANE_VERSION = 39;
// Largest message list a record may hold: the queue keeps at most 10001 jobs.
constexpr std::uint32_t MAX_MESSAGES = 10001;

void FloatField(CArchive& ar, float& f)
{
    ar.Field(f);
}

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

void CGLCrane::Serialize(CArchive& ar)
{
    struct SReading
    {
        int& b;
        int nBefore;
        ~SReading() { b = nBefore; }
    } reading{m_bReadingRecord, m_bReadingRecord};
    m_bReadingRecord = ar.IsStoring() ? 0 : 1;
    CGLElement::Serialize(ar);
    const bool bStoring = ar.IsStoring();
    int v = CRANE_VERSION;
    ar.Field(v);
    CArchive::CheckVersion(v, CRANE_VERSION, "CGLCrane");
    if (!bStoring && v < 1)
        ThrowDamagedRecord("CGLCrane", "version " + std::to_string(v));
    if (!bStoring)
        m_nVersion = CRANE_VERSION;

    ar.Field(m_bTravelForward);
    ar.Field(m_bLiftUp);
    ar.Field(m_bTravelArrived);
    ar.Field(m_bLiftArrived);
    ar.Field(m_nReservedWord);
    if (!bStoring && v < 9)
    {
        OldColour(ar, this, &CGLElement::SetColor1);
        OldColour(ar, this, &CGLElement::SetColor2);
    }
    for (float* p : {&m_fCraneBaseHeight, &m_fCraneBaseLength, &m_fCraneBaseWidth,
                     &m_fCraneColumnDiameter, &m_fCraneHeight, &m_fTravelPosition})
        FloatField(ar, *p);
    if (!bStoring && v < 32)
        ar >> ProfileArray(1, 0, 0)[0];
    for (float* p : {&m_fCranePlatformHeight, &m_fCranePlatformLength, &m_fCranePlatformWidth,
                     &m_fLiftPosition})
        FloatField(ar, *p);
    if (!bStoring && v < 32)
        ar >> ProfileArray(0, 0, 0)[0];
    if (!bStoring && v < 9)
        OldColour(ar, this, &CGLElement::SetColor3);
    for (float* p : {&m_fBeamHeight, &m_Color4[2], &m_fRackCellHeight, &m_fRackCellLength,
                     &m_fRackCellWidth, &m_Color4[1], &m_Color4[0], &m_fRackSeperation})
        FloatField(ar, *p);
    for (int* p : {&m_nBankCount, &m_nBayCount, &m_nJobBank, &m_nJobBay, &m_nJobLevel,
                   &m_nCraneMode, &m_nLevelCount})
        ar.Field(*p);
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
    ar.Field(m_strJobPalletName);
    SerializeMessageList(ar, m_ReportList, MAX_MESSAGES, "CGLCrane", ECountForm::int32);
    SerializeMessageList(ar, m_UpdateList, MAX_MESSAGES, "CGLCrane", ECountForm::int32);
    if (bStoring || v >= 2)
        ar.Field(m_fRack1stLevelHeight);
    else
        m_fRack1stLevelHeight = m_fRackCellHeight * 0.25f;
    if (bStoring || v >= 3)
        ar.Field(m_nNextOutputNo);
    if (bStoring || v >= 4)
    {
        const int nRows = !bStoring && v < 7 ? 10 : 16;
        const int nCols = !bStoring && v < 7 ? 2 : 4;
        for (auto* pTable : {&m_InputLinks, &m_OutputLinks})
            for (int i = 0; i < nRows; ++i)
                for (int j = 0; j < nCols; ++j)
                    ar.Field((*pTable)[j][i]);
    }
    if (bStoring || v >= 5)
    {
        for (float& f : m_DrawingHints)
            ar.Field(f);
        ar.Field(m_nDrawingHint);
    }
    if (bStoring || v >= 6)
        ar.Field(m_nGroupNo);
    if (bStoring || v >= 7)
    {
        int nInputMode = 0;
        ar.Field(nInputMode);
        ar.Field(m_pFurtherLink1);
        ar.Field(m_pFurtherLink2);
        ar.Field(m_nKeptInt1);
        ar.Field(m_nKeptInt2);
    }
    if (bStoring || v >= 8)
    {
        ar.Field(m_nTrackMode);
        m_nPreviousTrackMode = m_nTrackMode;
        ar.Field(m_nForkState);
        ar.Field(m_fForkSpeed);
        for (float& f : m_Color5)
            ar.Field(f);
        ar.Field(m_fForkPosition);
        ar.Field(m_bForkExtended);
        ar.Field(m_nForkSide);
        ar.Field(m_fForkLift);
        ar.Field(m_fForkLiftSpeed);
        ar.Field(m_fPlatformLoadLength);
    }
    if (bStoring || v >= 10)
    {
        if (!bStoring && v < 32)
            for (auto [nAxis, nValue] : {std::pair{0, 4}, {0, 6}, {0, 5}, {1, 4}, {1, 6}, {1, 5}})
                ar >> ProfileArray(nAxis, 0, nValue)[0];
        m_TravelMotion.Serialize(ar);
        m_LiftMotion.Serialize(ar);
    }
    if (bStoring || v >= 11)
    {
        ar.Field(m_fKeptFloat);
        ar.Field(m_nKeptInt3);
        ar.Field(m_nKeptInt4);
    }
    if (bStoring || v >= 12)
    {
        ar.Field(m_nForm2);
        ar.Field(m_nForm3);
        ar.Field(m_fCraneArmWidth);
        ar.Field(m_fCraneArmHeight);
        ar.Field(m_fCraneArmDepth);
    }
    if (bStoring || v >= 13)
        ar.Field(m_nRelocateIfBlocked);
    if (bStoring || v >= 14)
    {
        if (bStoring)
            ar.WriteObjectList(m_IOSectionList);
        else
        {
            CElementList sections;
            ar.ReadObjectList(sections);
            m_IOSectionList.clear();
            for (CGLElement* p : sections)
                if (p != nullptr && std::find(m_IOSectionList.begin(), m_IOSectionList.end(), p) ==
                                        m_IOSectionList.end())
                    m_IOSectionList.push_back(p);
            RebuildJobIOSectionList();
        }
    }
    if (bStoring || v >= 15)
    {
        ar.Field(m_strJobArea);
        ar.Field(m_nCraneNo);
    }
    if (!bStoring && v < 16)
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
            const long long nCells =
                static_cast<long long>(m_nBankCount) * m_nBayCount * m_nLevelCount;
            if (n != nCells)
                ThrowDamagedRecord("CGLCrane", "cell flags for " + std::to_string(n) + " of " +
                                                   std::to_string(nCells) + " cells");
            ar.CheckCount(n, 1);
            m_CellFlags.assign(n, 0);
            ar.ReadExact(m_CellFlags.data(), n);
            if (v < 18)
                std::fill(m_CellFlags.begin(), m_CellFlags.end(), 0);
        }
        // The edit boxes are made again when shown; a record holds their list for its readers.
        CElementList boxes = m_ChildList;
        if (bStoring)
            ar.WriteObjectList(boxes);
        else
        {
            ar.ReadObjectList(boxes);
            m_ChildList.clear();
            for (CGLElement* p : boxes)
                if (p != nullptr)
                    m_ChildList.push_back(p);
        }
        ar.Field(m_bShowEditBoxes);
    }
    if (bStoring || v >= 17)
        ar.Field(m_pJobTarget);
    if (bStoring || v >= 19)
    {
        ar.Field(m_nStoreSearchRule);
        if (!bStoring && v < 26 && m_nStoreSearchRule == 2)
            m_nStoreSearchRule = 4;
    }
    if (!bStoring && v < 20)
        RebuildLevelTable();
    else
    {
        ar.Field(m_nLevelTableMode);
        ar.ValueArray(m_BaySections);
        ar.ValueArray(m_LevelPositions);
        if (!bStoring &&
            (m_BaySections.size() > MAX_COUNT || m_LevelPositions.size() > MAX_COUNT + 1))
            ThrowDamagedRecord("CGLCrane", "level table");
    }
    if (!bStoring && v < 21 && m_nForm == 1)
        m_nForm = 0;
    if (!bStoring && v == 22)
    {
        std::int32_t n = 0;
        ar >> n >> n >> n;
        CElementList dropped;
        ar.ReadObjectList(dropped);
        ar.ReadObjectList(dropped);
        ar >> n >> n >> n >> n;
    }
    if (bStoring || v >= 24)
        ar.Field(m_nBankOffset);
    else if (v >= 15)
        m_nBankOffset = 2 * m_nCraneNo - 1;
    if (bStoring || v >= 25)
    {
        ar.Field(m_bRack1Visible);
        ar.Field(m_bRack2Visible);
    }
    if (bStoring || v >= 27)
    {
        ar.Field(m_nForkSide);
        ar.Field(m_bForkExtended);
    }
    if (bStoring || v >= 28)
    {
        ar.Field(m_nInstructionMode);
        ar.Field(m_nAutoLocation);
        ar.Field(m_nRetrieveSearchRule);
    }
    if (bStoring || v >= 29)
    {
        ar.Field(m_nLocationLineCode);
        ar.Field(m_nLocationLineFlags);
    }
    if (bStoring || v >= 30)
    {
        ar.Field(m_nJobSelectMode);
        ar.Field(m_nJobSelectToggle);
    }
    if (!bStoring && v < 31)
        for (int nAxis = 0; nAxis < 2; ++nAxis)
        {
            ProfileArray(nAxis, 0, 1)[0] = ProfileArray(nAxis, 0, 4)[0];
            ProfileArray(nAxis, 0, 2)[0] = ProfileArray(nAxis, 0, 3)[0] = 0.0f;
        }
    else if (!bStoring && v == 31)
        for (auto [nAxis, nValue] : {std::pair{1, 1}, {1, 3}, {1, 2}, {0, 1}, {0, 3}, {0, 2}})
            ar >> ProfileArray(nAxis, 0, nValue)[0];
    if (bStoring || v >= 32)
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
        ar.Field(m_nEditProfileIndex);
        ar.Field(m_nProfileCount);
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
    if (bStoring || v >= 33)
        ar.Field(m_nIOSectionJobMode);
    if (bStoring || v >= 34)
        ar.Field(m_nTravelModeBits);
    if (bStoring || v >= 35)
    {
        ar.Field(m_fHomeTravel);
        ar.Field(m_fHomeLift);
    }
    if (bStoring || v >= 36)
        ar.Field(m_nHomeMode);
    if (bStoring || v >= 37)
    {
        ar.Field(m_pReferenceIOSection);
        ar.Field(m_pJobTarget);
    }
    if (bStoring || v >= 38)
        ar.Field(m_nPalletDrawMode);
    else
        m_nPalletDrawMode = m_bVisible ? 1 : 0;
    if (bStoring || v >= 39)
    {
        m_Timer.Serialize(ar);
        ar.Field(m_dForkReach);
        m_OutputCursor.Serialize(ar);
        ar.Field(m_nOutputNo);
        ar.Field(m_strJobDestination);
    }
    if (!bStoring)
    {
        if (m_CellFlags.size() !=
            static_cast<std::size_t>(m_nBankCount) * m_nBayCount * m_nLevelCount)
            RestoreDisabledCells();
        RebuildCells();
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

namespace
{
// How a key of the "Crane" section is written and read back.
enum class EProfileKind
{
    Speed, // m/s in the model, m/min in the file
    Float, // "%-f"
    Count, // the integer part
    Color, // 0..1 in the model, 0..255 in the file
    Form,  // counted from 1 in the file
    Bool,  // "TRUE" / "FALSE"
};

struct SProfileKey
{
    std::string strKey;
    EProfileKind eKind;
    float* pFloat;
    int* pInt;
};

// The section's keys in their order, bound to the crane's fields; a speed key is bound to a
// scratch value when the edited band has no entry.
std::vector<SProfileKey> ProfileKeys(CGLCrane& c, float& fScratchV, float& fScratchH)
{
    using K = EProfileKind;
    float* pV = c.EditedBandValue(0, 0);
    float* pH = c.EditedBandValue(1, 0);
    std::vector<SProfileKey> keys = {
        {"CraneVerticalSpeed", K::Speed, pV != nullptr ? pV : &fScratchV, nullptr},
        {"CraneHorizontalSpeed", K::Speed, pH != nullptr ? pH : &fScratchH, nullptr},
        {"CraneBaseLength", K::Float, &c.m_fCraneBaseLength, nullptr},
        {"CraneBaseHeight", K::Float, &c.m_fCraneBaseHeight, nullptr},
        {"CraneBaseWidth", K::Float, &c.m_fCraneBaseWidth, nullptr},
        {"CranePlatformLength", K::Float, &c.m_fCranePlatformLength, nullptr},
        {"CranePlatformHeight", K::Float, &c.m_fCranePlatformHeight, nullptr},
        {"CranePlatformWidth", K::Float, &c.m_fCranePlatformWidth, nullptr},
        {"RackCellLength", K::Float, &c.m_fRackCellLength, nullptr},
        {"RackCellHeight", K::Float, &c.m_fRackCellHeight, nullptr},
        {"RackCellWidth", K::Float, &c.m_fRackCellWidth, nullptr},
        {"RackSeperation", K::Float, &c.m_fRackSeperation, nullptr},
        {"CraneColumnDiameter", K::Float, &c.m_fCraneColumnDiameter, nullptr},
        {"Rack1stLevelHeight", K::Float, &c.m_fRack1stLevelHeight, nullptr},
        {"CraneArmWidth", K::Float, &c.m_fCraneArmWidth, nullptr},
        {"CraneArmHeight", K::Float, &c.m_fCraneArmHeight, nullptr},
        {"CraneArmDepth", K::Float, &c.m_fCraneArmDepth, nullptr},
        {"BayCount", K::Count, nullptr, &c.m_nBayCount},
        {"LevelCount", K::Count, nullptr, &c.m_nLevelCount}};
    float* colors[5][3] = {{&c.m_fColor1R, &c.m_fColor1G, &c.m_fColor1B},
                           {&c.m_fColor2R, &c.m_fColor2G, &c.m_fColor2B},
                           {&c.m_fColor3R, &c.m_fColor3G, &c.m_fColor3B},
                           {&c.m_Color4[0], &c.m_Color4[1], &c.m_Color4[2]},
                           {&c.m_Color5[0], &c.m_Color5[1], &c.m_Color5[2]}};
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 3; ++k)
            keys.push_back({"Color_" + std::to_string(i + 1) + "_" +
                                (k == 0   ? "Red"
                                 : k == 1 ? "Green"
                                          : "Blue"),
                            K::Color, colors[i][k], nullptr});
    keys.push_back({"Form_1", K::Form, nullptr, &c.m_nForm});
    keys.push_back({"Form_2", K::Form, nullptr, &c.m_nForm2});
    keys.push_back({"Form_3", K::Form, nullptr, &c.m_nForm3});
    keys.push_back({"PalletVisible", K::Bool, nullptr, &c.m_nShowMark1});
    keys.push_back({"Rack1Visible", K::Bool, nullptr, &c.m_bRack1Visible});
    keys.push_back({"Rack2Visible", K::Bool, nullptr, &c.m_bRack2Visible});
    return keys;
}

void WriteProfileKey(const std::string& s, const std::string& f, const SProfileKey& k)
{
    switch (k.eKind)
    {
    case EProfileKind::Speed:
        WriteProfileSpeed(s, f, k.strKey, *k.pFloat);
        break;
    case EProfileKind::Float:
        WriteProfileFloat(s, f, k.strKey, *k.pFloat);
        break;
    case EProfileKind::Count:
        WriteProfileWhole(s, f, k.strKey, *k.pInt);
        break;
    case EProfileKind::Color:
        WriteProfileColorComponent(s, f, k.strKey, *k.pFloat);
        break;
    case EProfileKind::Form:
        WriteProfileForm(s, f, k.strKey, *k.pInt);
        break;
    case EProfileKind::Bool:
        WriteProfileBool(s, f, k.strKey, *k.pInt != 0);
        break;
    }
}

// A present key sets its field; an absent one is written with the field's value.
void ReadProfileKey(const std::string& s, const std::string& f, const SProfileKey& k)
{
    std::string strText;
    double d = 0.0;
    if (!ReadProfileValue(s, f, k.strKey, strText, d))
    {
        WriteProfileKey(s, f, k);
        return;
    }
    switch (k.eKind)
    {
    case EProfileKind::Speed:
        *k.pFloat = ProfileSpeedToModel(d);
        break;
    case EProfileKind::Float:
        *k.pFloat = static_cast<float>(d);
        break;
    case EProfileKind::Count:
        *k.pInt = ProfileNumberToInt(d);
        break;
    case EProfileKind::Color:
        *k.pFloat = ProfileColorToModel(d);
        break;
    case EProfileKind::Form:
        *k.pInt = ProfileNumberToInt(d - 1.0);
        break;
    case EProfileKind::Bool:
        *k.pInt = ProfileTextToBool(strText) ? 1 : 0;
        break;
    }
}
} // namespace

std::string CGLCrane::FormatFloat(float fValue)
{
    return FormatProfileNumber(fValue);
}

void CGLCrane::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    float fV = 0.0f, fH = 0.0f;
    for (const SProfileKey& k : ProfileKeys(*this, fV, fH))
        WriteProfileKey(strSection, strFile, k);
}

void CGLCrane::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    float fV = 0.0f, fH = 0.0f;
    for (const SProfileKey& k : ProfileKeys(*this, fV, fH))
        ReadProfileKey(strSection, strFile, k);
}

void CGLCrane::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, "Crane", [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f)
        {
            CollectDisabledCells();
            ReadProfile(s, f);
            // Counts from the file are bounded as a record's are: a crane never builds a cell
            // table it cannot hold.
            m_nBayCount = std::clamp(m_nBayCount, 1, MAX_COUNT);
            m_nLevelCount = std::clamp(m_nLevelCount, 1, MAX_COUNT);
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

// One value of the empty profile of an axis (0 lift, 1 travel) in the band being edited.
template <class P>
void AddBandValue(CPropertyList& list, const std::string& strName, int nAxis, int nValue)
{
    auto entry = [nAxis, nValue](CGLElement& e) -> float*
    {
        CGLCrane* p = AsCrane(e);
        if (p == nullptr || p->m_nEditProfileIndex < 0)
            return nullptr;
        std::vector<float>& a = p->ProfileArray(nAxis, 0, nValue);
        const auto i = static_cast<std::size_t>(p->m_nEditProfileIndex);
        return i < a.size() ? &a[i] : nullptr;
    };
    PlaceProperty(list,
                  new P(
                      strName,
                      [entry](CGLElement& e) { return entry(e) != nullptr ? *entry(e) : 0.0f; },
                      [entry](CGLElement& e, float f)
                      {
                          if (float* p = entry(e))
                              *p = f;
                      }),
                  {});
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
    using C = CGLCrane;
    using E = CGLElement;
    using F = CGLElementParamfloatProperty;
    CGLElement::AddClassProperties(list);
    AddBoolProperty(list, "DoubleMode", &E::GetDoubleMode, &E::SetDoubleMode);
    AddBandValue<CGLElementParamSpeedProperty>(list, "VerticalArmSpeed", 0, 0);
    AddBandValue<CGLElementParamSpeedProperty>(list, "HorizontalArmSpeed", 1, 0);
    const std::pair<const char*, LengthField> floats[] = {
        {"CraneBaseLength", &C::m_fCraneBaseLength},
        {"CraneBaseHeight", &C::m_fCraneBaseHeight},
        {"CraneBaseWidth", &C::m_fCraneBaseWidth},
        {"CraneHeight", &C::m_fCraneHeight},
        {"CranePlatformLength", &C::m_fCranePlatformLength},
        {"CranePlatformHeight", &C::m_fCranePlatformHeight},
        {"CranePlatformWidth", &C::m_fCranePlatformWidth},
        {"RackCellLength", &C::m_fRackCellLength},
        {"RackCellHeight", &C::m_fRackCellHeight},
        {"RackCellWidth", &C::m_fRackCellWidth},
        {"RackSeperation", &C::m_fRackSeperation},
        {"CraneColumnDiameter", &C::m_fCraneColumnDiameter},
        {"Rack1stLevelHeight", &C::m_fRack1stLevelHeight}};
    for (const auto& [pszName, pField] : floats)
        AddField<F>(list, pszName, pField);
    AddIntProperty(list, "BankCount", &C::GetBankCount, &C::SetBankCount);
    AddIntProperty(list, "BayCount", &C::GetBayCount, &C::SetBayCount);
    AddIntProperty(list, "LevelCount", &C::GetLevelCount, &C::SetLevelCount);
    AddField<CGLElementParamintProperty>(list, "GroupNo", &C::m_nGroupNo);
    AddIntProperty(list, "TrackMode", &C::GetTrackMode, &C::SetTrackMode);
    const std::pair<const char*, int> band[] = {
        {"Acceleration", 4}, {"SlowTime", 6}, {"SlowLength", 5}};
    for (int nAxis : {0, 1})
        for (const auto& [pszName, nValue] : band)
            AddBandValue<F>(list, std::string(nAxis == 0 ? "V" : "H") + pszName, nAxis, nValue);
    AddStringProperty2(list, "JobArea", &C::GetJobArea, &C::SetJobArea);
    AddIntProperty(list, "CraneNo", &C::GetCraneNo, &C::SetCraneNo);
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
    AddIntProperty(loc, "BankCount", &C::GetBankCount, &C::SetBankCount);
    AddIntProperty(loc, "BayCount", &C::GetBayCount, &C::SetBayCount);
    AddIntProperty(loc, "LevelCount", &C::GetLevelCount, &C::SetLevelCount);
    AddColorGroup(list, "Color4", "Color3", &C::m_Color4);
    AddColorGroup(list, "Color5", "Color4", &C::m_Color5);
    CPropertyList& speed = AddPropertyGroup(list, "ArmSpeed", "Color5")->GetChildren();
    AddBandValue<CGLElementParamSpeedProperty>(speed, "VerticalArmSpeed", 0, 0);
    AddBandValue<CGLElementParamSpeedProperty>(speed, "HorizontalArmSpeed", 1, 0);
    AddField<CGLElementParamintProperty>(list, "Form2", &C::m_nForm2, "Form");
    AddField<CGLElementParamintProperty>(list, "Form3", &C::m_nForm3, "Form2");
    AddBoolProperty(list, "PalletVisible", &E::GetShowMark1, &E::SetShowMark1);
    AddField<CGLElementParamBoolProperty>(list, "Rack1Visible", &C::m_bRack1Visible);
    AddField<CGLElementParamBoolProperty>(list, "Rack2Visible", &C::m_bRack2Visible);
}

// The inventory data file of the stock pallet manager: reading its lines into records and
// building the pallet of each record with its outer units, inner units and loose pieces.
#include "devices/cranes/GLCrane.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletIDManager.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockPalletManager.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "kernel/Constants.h"
#include "kernel/LogText.h"
#include "platform/Cp932.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Safeguards.h"

namespace
{
// A data file larger than this is refused: it would hold millions of pallets.
constexpr std::uint64_t kMaxDataFileBytes = std::uint64_t{256} << 20;

// The units one line may build: a line asking for millions of cartons is damaged, and building
// them would exhaust the memory.
constexpr int kMaxUnitsPerPallet = 10000;

// Shared by FillOuterUnits and FillInnerUnits, which report it when the pieces run out before the
// unit count of the line is reached.
const char* const TEXT_COUNT_MISMATCH = "積載数とケース数、入り数が一致していません";

// Compares plain characters instead of calling std::isspace, which is undefined for negative char
// values such as the bytes of Japanese text. Such bytes are never blank here.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Returns a copy, so the result outlives the line it was cut from. Text made only of blanks gives
// an empty string, because the first loop stops at the end and the second then has nothing to do.
std::string Trim(std::string_view str)
{
    std::size_t a = 0, b = str.size();
    while (a < b && IsBlank(str[a]))
        ++a;
    while (b > a && IsBlank(str[b - 1]))
        --b;
    return std::string(str.substr(a, b - a));
}

// Replaces NaN and infinity, so a damaged size in a line cannot reach the geometry of the units.
// Negative values pass unchanged.
float FiniteOr(float f, float fDefault)
{
    return std::isfinite(f) ? f : fDefault;
}
} // namespace

// The working values of one crane line: sizes, piece counts and colours of the three unit levels.
struct CGLStockPalletManager::SUnitTable
{
    // The three size arrays hold length, width and height in that order, the order in which
    // SetSize and NewUnit take them.
    float aOuter[3] = {0, 0, 0};
    float aInner[3] = {0, 0, 0};
    float aLoose[3] = {0, 0, 0};
    int nPiecesPerOuter = 0;
    // This and the next count are derived in FillOuterUnits. Without an inner level they become 1
    // and the pieces of the outer unit, so that FillInnerUnits runs the same loop in both cases.
    int nInnersPerOuter = 0;
    int nPiecesPerInner = 0;
    // The colour pointers are borrowed from the manager's own arrays, so a table must not outlive
    // the manager. FillOuterUnits keeps it on the stack for one pallet.
    const float* pOuterColor = nullptr;
    const float* pInnerColor = nullptr;
    const float* pLooseColor = nullptr;
};

// ---- Reading ----

bool CGLStockPalletManager::LoadRecords()
{
    // Cleared before anything can fail, so a file that cannot be read leaves an empty list and not
    // the records of the previous file.
    m_Records.clear();
    // The default name "*.dat" and an empty name mean that no file is chosen. That counts as
    // success with no records.
    if (m_strDataFileName == "*.dat" || m_strDataFileName.empty())
        return true;
    std::string strBytes;
    // Only a regular file within the limit is read; a pipe or a device is refused unopened.
    if (!qpath::ReadWholeFile(m_strDataFileName, strBytes, nullptr, kMaxDataFileBytes))
    {
        // The file's name leads the text (which starts with a space for it): the trace says
        // which file failed, as every reader of a named file does.
        Trace(m_strDataFileName + LogTextOpenError(), 5);
        return false;
    }
    return ReadRecordText(strBytes);
}

bool CGLStockPalletManager::ReadRecordText(const std::string& strBytes)
{
    // Cleared here too, since the method is public and can be called without LoadRecords.
    m_Records.clear();
    // The views cut below point into this string, so it must stay alive and unchanged until the
    // loop ends.
    const std::string strText = DecodeFileText(strBytes);
    std::vector<std::string> fields;
    std::size_t nAt = 0;
    while (nAt < strText.size())
    {
        std::size_t nEnd = strText.find('\n', nAt);
        // The last line needs no newline. When the text does end with one, the position reaches
        // the size and the loop stops without an extra empty line.
        if (nEnd == std::string::npos)
            nEnd = strText.size();
        std::string_view line(strText.data() + nAt, nEnd - nAt);
        nAt = nEnd + 1;
        while (!line.empty() && IsBlank(line.front()))
            line.remove_prefix(1);
        // A line holding only a note is skipped before its fields are counted. A blank line is not
        // skipped: it splits into one empty field and ends the reading with message 509.
        if (line.substr(0, 2) == "//")
            continue;
        // The note is cut off before the split, so commas inside it do not count as fields. A "//"
        // inside a value cuts the line there as well.
        if (const std::size_t nNote = line.find("//"); nNote != std::string_view::npos)
            line = line.substr(0, nNote);
        fields.clear();
        std::size_t nField = 0;
        // Splits at every comma and keeps empty fields, since the field count decides the record
        // type. "A,,B" gives three fields, and a trailing comma adds an empty one. Trim also
        // removes the carriage return that a Windows line end leaves on the last field.
        for (;;)
        {
            const std::size_t nComma = line.find(',', nField);
            fields.push_back(
                Trim(line.substr(nField, nComma == std::string_view::npos ? std::string_view::npos
                                                                          : nComma - nField)));
            if (nComma == std::string_view::npos)
                break;
            nField = nComma + 1;
        }
        std::unique_ptr<CGLStockPalletInfo> pRecord;
        // The number of fields alone selects the type: 13, 14 or 16 make a stock record, 25, 26 or
        // 28 a crane record with the data of its units. A new line layout needs its count here and
        // must not share one with the other type.
        switch (fields.size())
        {
        case 13:
        case 14:
        case 16:
            pRecord = std::make_unique<CGLStockPalletInfo>();
            break;
        case 25:
        case 26:
        case 28:
            pRecord = std::make_unique<CGLCranePalletInfo>();
            break;
        default:
            ShowElementMessage(m_pDocument, LoadResourceString(509));
            return false;
        }
        pRecord->SetFromList(fields);
        m_Records.push_back(std::move(pRecord));
    }
    return true;
}

// ---- Building ----

void CGLStockPalletManager::RaisePalletID(const std::string& strID)
{
    ::RaisePalletID(this, strID);
}

// Makes the empty pallet of a record with the size and angle set on the manager. It does not add
// the pallet to the document; BuildRecordPallet does so for a new pallet after filling it.
CGLElement* CGLStockPalletManager::CreateRecordPallet(const CGLStockPalletInfo& record)
{
    // Kind "1" is compared as text, and every other value, an empty one included, gives a
    // CGLPalletOfBara.
    const bool bPallet = record.GetPalletKind() == "1";
    const char* pszPrefix = bPallet ? "PALLET_" : "PALLET_OF_BARA_";
    int nId = 0;
    // Without a document the bare prefix serves as the name and the number stays 0, so names are
    // then not unique.
    const std::string strName =
        m_pDocument != nullptr ? m_pDocument->NewElementName(pszPrefix, &nId) : pszPrefix;
    CGLElement* pPallet = nullptr;
    if (bPallet)
        pPallet = new CGLPallet(0.0f, 0.0f, 0.0f, strName, nId, m_pDocument, nullptr);
    else
    {
        pPallet = new CGLPalletOfBara(0.0f, 0.0f, 0.0f, strName, nId, m_pDocument, nullptr);
        pPallet->SetForm(1);
    }
    pPallet->SetBarCode(record.GetPalletID());
    pPallet->SetDocument(m_pDocument);
    pPallet->SetSize(m_fPalletLength, m_fPalletWidth, m_fPalletHeight);
    pPallet->SetColor1(m_fColor2R, m_fColor2G, m_fColor2B);
    pPallet->SetPlacedDevice(0);
    pPallet->SetParentDevice(this);
    // The cell numbers are set before the pallet is returned, because BuildRecordPallet reads the
    // level back to find the height the pallet may take.
    pPallet->SetBank(record.GetBank());
    pPallet->SetBay(record.GetBay());
    pPallet->SetLevel(record.GetLevel());
    // The pallet is turned a quarter turn beyond the configured angle, so the default angle 0
    // gives 90 degrees.
    pPallet->SetRotationZ(
        static_cast<float>(NormalizeAngle180(static_cast<double>(m_fPalletAngle) + 90.0)));
    return pPallet;
}

// Kinds: 1 box, 2 carton, 3 oricon, 4 pallet. The unit is added to the document.
CGLElement* CGLStockPalletManager::NewUnit(int nKind, const std::string& strBarCode, float l,
                                           float w, float h, const float aColor[3])
{
    static const char* const s_aPrefix[] = {"BOX_", "BOX_OF_CARTON_", "ORICON_", "PALLET_"};
    if (nKind < 1 || nKind > 4)
        return nullptr;
    // The budget is set by BuildRecordPallet for each pallet and shared by all three unit levels.
    // At 0 the message is traced once, then -1 marks it as given, so further calls for this pallet
    // fail silently.
    if (m_nUnitsLeft <= 0)
    {
        if (m_nUnitsLeft == 0)
            Trace("More than 10000 units on one pallet: " + strBarCode, 12);
        m_nUnitsLeft = -1;
        return nullptr;
    }
    --m_nUnitsLeft;
    const char* pszPrefix = s_aPrefix[nKind - 1];
    int nId = 0;
    const std::string strName =
        m_pDocument != nullptr ? m_pDocument->NewElementName(pszPrefix, &nId) : pszPrefix;
    CGLElement* pUnit = nullptr;
    switch (nKind)
    {
    case 1:
        // The box and carton constructors are given the height before the width, while SetSize
        // below takes the width first. Keep the two orders apart when changing sizes.
        pUnit = new CGLBox(0.0f, 0.0f, 0.0f, strName, strBarCode, nId, l, h, w, aColor[0],
                           aColor[1], aColor[2], this);
        break;
    case 2:
        pUnit = new CGLBoxOfCarton(0.0f, 0.0f, 0.0f, strName, strBarCode, nId, l, h, w, aColor[0],
                                   aColor[1], aColor[2], this);
        break;
    case 3:
        pUnit = new CGLOricon(0.0f, 0.0f, 0.0f, strName, nId, m_pDocument, this);
        pUnit->SetSize(l, w, h);
        break;
    default:
        pUnit = new CGLPallet(0.0f, 0.0f, 0.0f, strName, nId, m_pDocument, this);
        pUnit->SetSize(l, w, h);
        pUnit->SetColor1(aColor[0], aColor[1], aColor[2]);
        pUnit->SetForm(2);
        break;
    }
    pUnit->SetBarCode(strBarCode);
    pUnit->SetDocument(m_pDocument);
    pUnit->SetPlacedDevice(0);
    // The unit joins the document before it is put into a container, because AddUnitTo takes a
    // refused unit out through the document.
    if (m_pDocument != nullptr)
        m_pDocument->AddElement(pUnit);
    return pUnit;
}

// When this returns false the unit is gone and its pointer must not be used again. The callers
// ignore the result, so a refused unit is dropped and the building goes on. They therefore fill a
// unit before passing it here.
bool CGLStockPalletManager::AddUnitTo(CGLElement* pContainer, CGLElement* pUnit)
{
    if (pContainer->AddBox(pUnit))
        return true;
    // A unit the container refuses leaves the model again.
    if (m_pDocument != nullptr)
        m_pDocument->RemoveElement(pUnit, 1);
    else
        delete pUnit;
    return false;
}

void CGLStockPalletManager::SetCartonData(CGLElement* pUnit, const SUnitTable& table,
                                          const CGLCranePalletInfo& record, int m,
                                          const char* pszPackUnit)
{
    // Units of another kind are left alone, so the callers may pass whatever NewUnit returned.
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pUnit);
    if (pCarton == nullptr)
        return;
    pCarton->SetLocationCode(record.GetLocation());
    pCarton->SetProductCode(record.GetProductCode());
    pCarton->SetOuterSize(table.aOuter[0], table.aOuter[1], table.aOuter[2]);
    pCarton->SetInnersPerOuter(table.nInnersPerOuter);
    pCarton->SetInnerSize(table.aInner[0], table.aInner[1], table.aInner[2]);
    pCarton->SetInnerPieces(table.nPiecesPerInner);
    pCarton->SetHandlingCode("1");
    // The pieces this carton stands for; FillOuterUnits afterwards sets the quantity of an outer
    // carton to that of the whole line.
    pCarton->AddQuantity(m);
    pCarton->SetPackUnit(pszPackUnit);
}

CGLElement* CGLStockPalletManager::BuildRecordPallet(const CGLCranePalletInfo& record,
                                                     CGLCrane* pCrane, CGLStock* pStorage,
                                                     bool& bFound)
{
    CGLElement* pPallet = nullptr;
    bFound = false;
    if (pStorage != nullptr)
    {
        // A pallet with the same ID already in the cell is reused, so several lines can add units
        // to one pallet. bFound tells the caller that the pallet is stored already.
        CElementList list;
        if (pStorage->CollectLoadsInCells(record.GetBank(), record.GetBay(), record.GetLevel(), 0,
                                          record.GetPalletID(), list) &&
            !list.empty())
        {
            pPallet = list.front();
            bFound = true;
        }
    }
    if (pPallet == nullptr)
        pPallet = CreateRecordPallet(record);
    // Applies to a reused pallet as well, and comes before the filling so that the units are added
    // to a pallet of its final size. The factor leaves 5 percent free: a cell width of 1.2 gives
    // 1.14.
    if (pCrane != nullptr && m_bFitPalletToCell == 1)
    {
        // Across the aisle the cell's depth, along it the bay pitch, upright the level's clear
        // height: given the other way round, a level taller than a bay is wide would make the
        // pallet reach into the neighbouring bays.
        pPallet->SetSize(pCrane->GetRackCellWidth() * 0.95f, pCrane->GetRackCellLength() * 0.95f,
                         pCrane->LevelHeight(pPallet->GetLevel()) * 0.95f);
    }
    // After a message the pallet goes on with the units built so far.
    m_nUnitsLeft = kMaxUnitsPerPallet;
    FillOuterUnits(pPallet, record);
    // A reused pallet was added earlier, so only a new one is added to the document and has its ID
    // reported.
    if (!bFound)
    {
        if (m_pDocument != nullptr)
            m_pDocument->AddElement(pPallet);
        RaisePalletID(record.GetPalletID());
    }
    return pPallet;
}

void CGLStockPalletManager::MarkContainer(CGLElement* pUnit, const CGLCranePalletInfo& record)
{
    // A folding container of the line carries the line's location text and the state "1".
    if (auto* pContainer = dynamic_cast<CGLOricon*>(pUnit))
    {
        pContainer->SetLocationCode(record.GetLocation());
        pContainer->SetHandlingCode("1");
    }
}

bool CGLStockPalletManager::FillOuterUnits(CGLElement* pPallet, const CGLCranePalletInfo& record)
{
    SUnitTable t;
    t.aOuter[0] = FiniteOr(record.GetOuterLength(), 0.0f);
    t.aOuter[1] = FiniteOr(record.GetOuterWidth(), 0.0f);
    t.aOuter[2] = FiniteOr(record.GetOuterHeight(), 0.0f);
    t.nPiecesPerOuter = record.GetPiecesPerOuter();
    t.pOuterColor = m_aOuterColor;
    t.pInnerColor = m_aInnerColor;
    t.pLooseColor = m_aLooseColor;
    const float aInner[3] = {FiniteOr(record.GetInnerLength(), 0.0f),
                             FiniteOr(record.GetInnerWidth(), 0.0f),
                             FiniteOr(record.GetInnerHeight(), 0.0f)};
    // With an inner level, 24 pieces per outer and 12 per inner give 2 inners per outer; the
    // division rounds down. The check for less than 1 comes first, as it also prevents a division
    // by zero.
    if (record.GetInnerKind() > 0)
    {
        if (record.GetPiecesPerInner() < 1)
        {
            Trace("インナー入り数が不正です", 12);
            return false;
        }
        t.nInnersPerOuter = record.GetPiecesPerOuter() / record.GetPiecesPerInner();
        std::copy(aInner, aInner + 3, t.aInner);
        t.nPiecesPerInner = record.GetPiecesPerInner();
    }
    else
    {
        // Without inner units the outer unit counts as its own single inner, so FillInnerUnits
        // passes all its pieces on to FillLooseUnits in one turn. A negative kind comes here too
        // and is rejected by FillInnerUnits.
        t.nInnersPerOuter = 1;
        std::copy(t.aOuter, t.aOuter + 3, t.aInner);
        t.nPiecesPerInner = record.GetPiecesPerOuter();
    }
    // A line without inner units may still give inner sizes. If all three are positive they become
    // the size of the loose piece; otherwise it takes the size of the inner level, which here
    // equals the outer one.
    if (record.GetInnerKind() == 0 && aInner[0] > 0.0f && aInner[1] > 0.0f && aInner[2] > 0.0f)
        std::copy(aInner, aInner + 3, t.aLoose);
    else
        std::copy(t.aInner, t.aInner + 3, t.aLoose);

    const int nQuantity = qtext::Atoi(record.GetQuantityText());
    int nRemaining = nQuantity;
    const std::string strID = record.GetPalletID();
    // Each outer unit takes its full count while pieces last. Quantity 50 with 24 per outer and 3
    // outers gives 24, 24 and 2. With 12 per inner, the third outer gets one inner of 2 pieces,
    // and its second inner finds none and reports the mismatch. An outer count of 0 builds nothing
    // and succeeds.
    for (int i = 1; i <= record.GetOuterCount(); ++i)
    {
        const int n = std::min(nRemaining, t.nPiecesPerOuter);
        if (n < 1) // checked first: a negative count must not wrap what remains
        {
            Trace(TEXT_COUNT_MISMATCH, 12);
            return false;
        }
        nRemaining -= n;
        const int nKind = record.GetOuterKind();
        if (nKind < 1 || nKind > 4)
        {
            Trace("アウター種別不正", 12);
            return false;
        }
        CGLElement* pUnit =
            NewUnit(nKind, strID, t.aOuter[0], t.aOuter[1], t.aOuter[2], t.pOuterColor);
        if (pUnit == nullptr)
            return false;
        if (nKind == 2)
        {
            // One carton stands for every outer unit of the line.
            SetCartonData(pUnit, t, record, n, "OUTER");
            // Replaces the share of one outer unit by the whole quantity: with 100 pieces and 24
            // per outer the carton ends at 100, not 24. The cast holds because NewUnit makes a
            // CGLBoxOfCarton for kind 2.
            static_cast<CGLBoxOfCarton*>(pUnit)->SetQuantity(nQuantity);
            AddUnitTo(pPallet, pUnit);
            return true;
        }
        if (nKind == 3)
            MarkContainer(pUnit, record);
        // The result is kept until the outer unit is on the pallet. Returning at once would leave
        // a unit in the document that no pallet holds.
        const bool bInner = FillInnerUnits(pUnit, t, record, n);
        AddUnitTo(pPallet, pUnit);
        if (!bInner)
            return false;
    }
    return true;
}

bool CGLStockPalletManager::FillInnerUnits(CGLElement* pContainer, const SUnitTable& t,
                                           const CGLCranePalletInfo& record, int n)
{
    if (pContainer == nullptr)
        return false;
    const std::string strID = record.GetPalletID();
    for (int j = 1; j <= t.nInnersPerOuter; ++j)
    {
        // n is this method's own copy, so taking pieces from it does not change what the caller
        // has left.
        const int m = std::min(n, t.nPiecesPerInner);
        n -= m;
        if (m < 1)
        {
            Trace(TEXT_COUNT_MISMATCH, 12);
            return false;
        }
        const int nKind = record.GetInnerKind();
        // With no inner units the loose piece goes straight into the outer unit.
        if (nKind == 0)
        {
            if (!FillLooseUnits(pContainer, t, record, m))
                return false;
            continue;
        }
        // Only kinds 1 to 3 are accepted here, although NewUnit could also make a pallet for kind
        // 4.
        if (nKind < 0 || nKind > 3)
        {
            Trace("インナー種別不正", 12);
            return false;
        }
        CGLElement* pUnit =
            NewUnit(nKind, strID, t.aInner[0], t.aInner[1], t.aInner[2], t.pInnerColor);
        if (pUnit == nullptr)
            return false;
        if (nKind == 2)
            SetCartonData(pUnit, t, record, m, "INNER");
        else if (nKind == 3)
            MarkContainer(pUnit, record);
        // As in FillOuterUnits, the unit is added to its container before a failure is passed on.
        const bool bLoose = FillLooseUnits(pUnit, t, record, m);
        AddUnitTo(pContainer, pUnit);
        if (!bLoose)
            return false;
    }
    return true;
}

bool CGLStockPalletManager::FillLooseUnits(CGLElement* pContainer, const SUnitTable& t,
                                           const CGLCranePalletInfo& record, int m)
{
    const int nKind = record.GetLooseKind();
    // Kind 0 means that loose pieces are not shown, which is a success and not an error.
    if (nKind == 0)
        return true;
    if (nKind != 1 && nKind != 2)
    {
        Trace("バラ種別不正", 12);
        return false;
    }
    // One unit stands for all m pieces. A carton records the number as its quantity; a box does
    // not carry it.
    CGLElement* pUnit =
        NewUnit(nKind, record.GetPalletID(), t.aLoose[0], t.aLoose[1], t.aLoose[2], t.pLooseColor);
    if (pUnit == nullptr)
        return false;
    if (nKind == 2)
        SetCartonData(pUnit, t, record, m, "BARA");
    AddUnitTo(pContainer, pUnit);
    return true;
}

// Builds the simpler pallet of a stock record: one carton holding the whole quantity, without the
// unit levels and the unit budget of BuildRecordPallet. The result can be null, and the pallet
// itself is not added to the document here.
CGLElement* CGLStockPalletManager::BuildStockRecordPallet(const CGLStockPalletInfo& record)
{
    CGLElement* pPallet = CreateRecordPallet(record);
    if (dynamic_cast<CGLPalletOfBara*>(pPallet) == nullptr ||
        dynamic_cast<CGLOricon*>(pPallet) != nullptr)
    {
        // A plain delete is enough, as the pallet has not been added to the document yet.
        delete pPallet;
        return nullptr;
    }
    // A fifth of the pallet's own sizes: its footprint accessors answer in the holder's axes,
    // crosswise for the quarter turn every such pallet gets, and the carton stands on the pallet.
    const float l = pPallet->m_fLength * 0.2f, w = pPallet->m_fWidth * 0.2f,
                h = pPallet->m_fHeight * 0.2f;
    int nId = 0;
    const std::string strName = m_pDocument != nullptr
                                    ? m_pDocument->NewElementName("BOX_OF_CARTON_", &nId)
                                    : std::string("BOX_OF_CARTON_");
    auto* pCarton = new CGLBoxOfCarton(0.0f, 0.0f, 0.0f, strName, m_strBarCode, nId, l, h, w, 0.7f,
                                       0.8f, 0.0f, this);
    pCarton->SetDocument(m_pDocument);
    pCarton->SetPlacedDevice(0);
    // All three unit levels get the same size and the counts are 1, so the carton describes single
    // pieces throughout. With the default pallet sizes of 1.0 each side is 0.2.
    pCarton->SetBaraSize(l, w, h);
    pCarton->SetOuterSize(l, w, h);
    pCarton->SetInnerSize(l, w, h);
    pCarton->SetInnersPerOuter(1);
    pCarton->SetInnerPieces(1);
    pCarton->SetLocationCode(record.GetLocation());
    pCarton->SetProductCode(record.GetProductCode());
    pCarton->SetHandlingCode("1");
    pCarton->AddQuantity(qtext::Atoi(record.GetQuantityText()));
    pCarton->SetPackUnit("OUTER");
    if (m_pDocument != nullptr)
        m_pDocument->AddElement(pCarton);
    AddUnitTo(pPallet, pCarton);
    RaisePalletID(record.GetPalletID());
    return pPallet;
}

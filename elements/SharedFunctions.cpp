/*
 * Helpers shared by the elements: creating and destroying them, name patterns, settings text, log
 * folders, and moving or measuring an element relative to its parent. Most of them accept a null
 * element and answer with a neutral result. Elements reach the document through its service
 * interface, and the registry part is found by dynamic_cast, so a document without it merely skips
 * the floor and name steps. CNamePattern is the one type here with state of its own, a compiled
 * pattern kept between calls.
 */
#include "elements/SharedFunctions.h"

#include "elements/ElementDocServices.h"
#include "elements/ElementRegistryServices.h"
#include "elements/NamedConnections.h"
#include "kernel/LogText.h"
#include "kernel/RegexMatcher.h"
#include "kernel/TextFunctions.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/TextLine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>

#include "platform/Safeguards.h"

CGLElement* CreateElementByClassName(const CRuntimeClass* pClass, float x, float fHeight, float y,
                                     const std::string& strName, int nNumber,
                                     CElementDocServices* pDocument)
{
    if (pClass == nullptr)
        return nullptr;
    // The runtime class may make any CObject, so the cast decides whether it is an element;
    // anything else is deleted at once. A failed creation ends there too, as deleting null does
    // nothing.
    CObject* pObject = pClass->CreateObject();
    auto* pElement = dynamic_cast<CGLElement*>(pObject);
    if (pElement == nullptr)
    {
        delete pObject;
        return nullptr;
    }
    pElement->SetPositionX(x);
    pElement->SetPositionZ(fHeight);
    pElement->SetPositionY(y);
    pElement->m_strName = strName;
    pElement->m_nId = nNumber;
    pElement->SetDocument(pDocument);
    if (auto* pReg = dynamic_cast<CElementRegistryServices*>(pDocument))
        pElement->SetFloorField(pReg->GetCurrentFloor());
    // Runs last, when position, name, number, document and floor are already set. The caller owns
    // the element returned.
    pElement->InitializeDeviceLink();
    return pElement;
}

void DestroyElement(CElementDocServices* pDocument, CGLElement*& pReference)
{
    if (pReference == nullptr)
        return;
    // The name and the connections are given up while the element still exists, since these calls
    // read from it. Clearing the caller's pointer afterwards makes a second call harmless.
    if (auto* pReg = dynamic_cast<CElementRegistryServices*>(pDocument))
        pReg->ReleaseElementName(pReference->GetId(), pReference->GetName());
    pReference->RemoveConnectionsNamed(std::string());
    pReference->RemoveIncomingConnectionsNamed(std::string());
    delete pReference;
    pReference = nullptr;
}

bool CanTakeLoad(CGLElement* pElement, CGLElement* pLoad, CGLElement* pOther)
{
    if (pElement == nullptr)
        return false;
    // The tighter of both answers counts. Rooms of 1.5 and 1.2 take an element of length 1.1 but
    // not one of 1.2; without pOther any room above 0 is enough.
    const float fRoom =
        std::min(pElement->GetFreeRoom(pLoad, pOther), pElement->GetFreeRoomThrough(pLoad, pOther));
    if (pOther == nullptr)
        return fRoom > 0.0f;
    return pOther->GetLength() < fRoom; // equal length does not fit
}

bool FileExists(const std::string& strPath)
{
    // With an error code the check answers false on a failure instead of throwing. A folder counts
    // as existing too.
    std::error_code ec;
    return !strPath.empty() && std::filesystem::exists(qpath::ToNativePath(strPath), ec);
}

bool MatchName(const std::string& strText, const std::string& strPattern)
{
    // Compiles the pattern afresh on each call; code that tries one pattern repeatedly should keep
    // a CNamePattern.
    return CNamePattern().Matches(strText, strPattern);
}

CNamePattern::CNamePattern() = default;
// Copies nothing: the matcher is held by a unique_ptr, and the new object compiles at its first
// use.
CNamePattern::CNamePattern(const CNamePattern& /*other*/)
{
}
// Only marks the pattern as not compiled. The old matcher stays and is reused by the next Prepare.
CNamePattern& CNamePattern::operator=(const CNamePattern& other)
{
    if (this != &other)
        m_bCompiled = false;
    return *this;
}
// Defined here, where CRegexMatcher is a complete type, as the unique_ptr needs that to delete it.
CNamePattern::~CNamePattern() = default;

void CNamePattern::Prepare(const std::string& strPattern)
{
    // The flag is needed besides the text: an empty first pattern equals the initial m_strPattern
    // and would otherwise pass as compiled.
    if (!m_bCompiled || strPattern != m_strPattern)
    {
        m_strPattern = strPattern;
        // Set before the outcome is known, so an invalid pattern is not compiled again on each
        // call; it leaves a null matcher until the text changes.
        m_bCompiled = true;
        // A pattern with a double-byte character is a name, not an expression.
        m_bWide = HasDoubleByteChar(strPattern);
        if (m_pMatcher == nullptr)
            m_pMatcher = std::make_unique<CRegexMatcher>();
        // The matcher bounds its own work, so a pattern from the model can neither overflow the
        // stack nor hang the program on a long text.
        if (!m_bWide && m_pMatcher->Compile(strPattern.c_str()) == nullptr)
            m_pMatcher.reset();
    }
}

bool CNamePattern::Matches(const std::string& strText, const std::string& strPattern)
{
    Prepare(strPattern);
    // Must come before the matcher is used, which may still hold an earlier expression when the
    // pattern is a double-byte one.
    if (m_bWide)
        return strText == strPattern;
    // A match must take at least one byte, wherever it lies in the text.
    return m_pMatcher != nullptr && m_pMatcher->FindNonEmpty(strText.c_str()) >= 0;
}

namespace
{
// A text of settings lines is some hundred lines; a larger file is not one.
constexpr std::uint64_t kMaxTextLinesBytes = std::uint64_t{16} << 20;
} // namespace

bool ReadTextLines(const std::string& strPath, std::vector<std::string>& lines,
                   CGLElement* pElement)
{
    // No path counts as success with nothing added. Lines are appended throughout, so the caller
    // clears the vector if it wants only this text.
    if (strPath.empty())
        return true;
    // Only a regular file within the limit is read; a pipe or a device is refused unopened.
    std::string strBytes;
    // A refused or unreadable file leaves lines untouched; the event is traced only when there is
    // an element with a document.
    if (!qpath::ReadWholeFile(qpath::ToNativePath(strPath), strBytes, nullptr, kMaxTextLinesBytes))
    {
        if (pElement && pElement->m_pDocument)
            pElement->m_pDocument->TraceEvent(strPath + LogTextOpenError(), 1, 5, pElement);
        return false;
    }
    std::istringstream file(strBytes);
    std::string strLine;
    while (GetTextLine(file, strLine))
    {
        qtext::TrimLeft(strLine); // all white space, a form feed before a comment as well
        // A line that is only a comment adds no entry, while a blank line adds an empty one.
        if (strLine.compare(0, 2, "//") == 0)
            continue;
        // Cuts at the first "//" even inside a value, and keeps blanks before it: "Speed 5 //
        // fast" becomes "Speed 5 ".
        const std::size_t nComment = strLine.find("//");
        if (nComment != std::string::npos)
            strLine.erase(nComment);
        lines.push_back(strLine);
    }
    return true;
}

std::string GetLogFolder(const std::string& strProposed)
{
    const qpath::SLogFolderSettings& settings = qpath::GetLogFolderSettings();
    const int nMode = settings.nMode;
    const std::string& strSecondFolder = settings.strFolder1;
    const std::string strLog = qpath::GetLogFolder();
    if (nMode != 1 && nMode != 2)
        return strLog;
    // Only the plain names of the folder's parts count: a drive, a root, "." and ".." are
    // dropped, so the answer always lies inside the log folder.
    std::filesystem::path result(strLog);
    // A proposed "/../run/./a" ends as run/a below the log folder; if no part remains, the answer
    // is the log folder itself. The subfolders are not created here.
    for (const auto& part :
         std::filesystem::path(qpath::ToNativePath(nMode == 1 ? strProposed : strSecondFolder)))
        if (!part.empty() && part != "." && part != ".." && part != part.root_path())
            result /= part;
    return result.string();
}

namespace
{
// A null target is skipped, so a caller can ask for single coordinates.
bool CopyPoint(const float* pPoint, int nIndex, float* pX, float* pY, float* pZ)
{
    if (nIndex != 0)
        return false;
    if (pX)
        *pX = pPoint[0];
    if (pY)
        *pY = pPoint[1];
    if (pZ)
        *pZ = pPoint[2];
    return true;
}
} // namespace

bool GetInputPoint(CGLElement* pElement, int nIndex, float* pX, float* pY, float* pZ)
{
    return pElement && CopyPoint(pElement->m_fBoxMin, nIndex, pX, pY, pZ);
}

bool GetOutputPoint(CGLElement* pElement, int nIndex, float* pX, float* pY, float* pZ)
{
    return pElement && CopyPoint(pElement->m_fBoxMax, nIndex, pX, pY, pZ);
}

void TurnMoveIntoParent(CGLElement* pElement, float dx, float dz, float& fX, float& fZ)
{
    // Written first, so that the early return below still hands back the unturned move.
    fX = dx;
    fZ = dz;
    CGLElement* pParent = pElement != nullptr ? pElement->GetParentDevice() : nullptr;
    // A null element has a null parent here, so IsPlacedDevice is not reached through it.
    if (pParent == nullptr || pElement->IsPlacedDevice())
        return;
    float fTurn = pParent->GetRotationZ();
    if (CGLElement* pGrand = pParent->GetParentDevice())
        fTurn += pGrand->GetRotationZ();
    // Headings of 60 and 30 add up to 90, which turns the move (1, 0) into (0, 1). Ancestors above
    // the grandparent are not counted.
    const double dPhi = CGLElement::NormalizeRotation(fTurn) * M_PI / 180.0;
    fX = static_cast<float>(dx * std::cos(dPhi) - dz * std::sin(dPhi));
    fZ = static_cast<float>(dx * std::sin(dPhi) + dz * std::cos(dPhi));
}

int IsRotationReversed(const CGLElement& element)
{
    const float r = const_cast<CGLElement&>(element).GetRotationZ();
    if (r == 0.0f)
        return 0;
    // The cast cuts towards zero, so 89.9 counts as 89 and 0.9 as no rotation.
    const int n = static_cast<int>(r);
    if (n % 360 == 0)
        return 0;
    // Whole turns have returned by now, so a remainder of 0 means half a turn: 180 answers 1, 200
    // leaves 20 and answers 0, 270 leaves 90 and answers 1.
    const int m = n % 180; // the sign of n stays
    return (m >= 1 && m <= 89) || (m >= -89 && m <= -1) ? 0 : 1;
}

void MoveAlongParent(CGLElement* pSensor, float dx, float dy, float dz)
{
    if (pSensor == nullptr)
        return;
    // Sensors and stoppers move through their own MoveBy (the same turn, then by their modes):
    // what comes here moves freely.
    float fX = 0.0f, fZ = 0.0f;
    // Only the horizontal part is turned; dy goes through unchanged.
    TurnMoveIntoParent(pSensor, dx, dz, fX, fZ);
    // The element base's move: a class whose own move runs through here is not asked again.
    pSensor->CGLElement::MoveBy(fX, dy, fZ);
}

float GetSetShapeValue(int nMode, int nKind, float fValue, CGLElement* pElement)
{
    if (pElement == nullptr)
        return 0.0f;
    float fResult = 0.0f;
    if (nMode == 0)
    {
        switch (nKind)
        {
        case 1:
            return pElement->GetLength();
        case 2:
            return pElement->GetWidth();
        case 3:
            return pElement->GetHeight();
        case 4:
            return pElement->GetXScale();
        case 5:
            return pElement->GetYScale();
        case 6:
            return pElement->GetZScale();
        default:
            // The class's own hook serves both ways: a first argument of 0 reads, the 1 used
            // further down writes.
            return pElement->GetDimensionOffset2(0, nKind, 0.0f);
        }
    }
    switch (nKind)
    {
    case 1:
        pElement->SetLength(fValue);
        break;
    case 2:
        pElement->SetWidth(fValue);
        break;
    case 3:
        pElement->SetHeight(fValue);
        break;
    case 4:
        pElement->SetXScale(fValue);
        break;
    case 5:
        pElement->SetYScale(fValue);
        break;
    case 6:
        pElement->SetZScale(fValue);
        break;
    default:
        fResult = pElement->GetDimensionOffset2(1, nKind, fValue);
        break;
    }
    // The scales, kinds 4 to 6, are left out, so writing them does not refresh the dimension
    // lines.
    if ((nKind >= 1 && nKind <= 3) || (nKind >= 7 && nKind <= 18))
        UpdateDimensionLines(pElement);
    return fResult;
}

CGLElement* FindRearLoadOverNext(CGLElement* pPlaced, float x)
{
    CGLElement* pParent = pPlaced ? pPlaced->m_pParentDevice : nullptr;
    CGLElement* pNext = pParent ? pParent->m_pNextDevice : nullptr;
    if (pNext == nullptr)
        return nullptr;
    double r = 0.0;
    pNext->GetEndGap(&r, 1);
    // With a parent length of 10 and a gap of 1.5 the limit is 8.5: x = 9 asks the next element
    // for its load, x = 8.5 or less answers null.
    if (pParent->GetLength() - r < x)
        return pNext->GetTrailingWork(pPlaced);
    return nullptr;
}

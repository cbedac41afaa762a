// The shipping controller of a batch-picking area: start by its batch controller, the quantity
// and route files, the look-ups the sources and chutes use, record and marker.
#include "control/controllers/GLShippingController2.h"

#include "control/controllers/ControllerFiles.h"
#include "control/controllers/GLShootShiwake.h"
#include "control/controllers/TobrelBatchController.h"
#include "control/controllers/TobrelFamily.h"
#include "devices/loads/StockProductSource.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementProperty.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"
#include "platform/Text.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

// Supplies a batch-picking area with quantities and routes read from two tab-separated files. A
// batch controller triggers the start, which runs in a fixed order: find the linked controllers,
// read the batch list, the quantities and the routes, then push the quantities to the linked stock
// product sources. After that the object is passive: other code asks it for a quantity, a route or
// a source, and its step does nothing. The records last from one start to the next and are not
// archived, so a loaded controller has none until it is started.
IMPLEMENT_SERIAL(CGLShippingController2, CGLElement, 1)

namespace
{
constexpr int SHIPPING_VERSION = 1;
// The quantity and route files are names 5 and 6 of the batch list.
constexpr std::size_t kQuantityName = 4, kRouteName = 5;

// A short row reads as zero in its missing columns, so a line cut off after the quantity still
// gives a record with the keys 0, 0, 0.
int FieldInt(const std::vector<std::string>& row, std::size_t i)
{
    return i < row.size() ? qtext::Atoi(row[i]) : 0;
}

const std::string& FieldText(const std::vector<std::string>& row, std::size_t i)
{
    static const std::string s_empty;
    return i < row.size() ? row[i] : s_empty;
}
} // namespace

CGLShippingController2::CGLShippingController2()
{
    InitializeShipping();
}

CGLShippingController2::~CGLShippingController2() = default;

void CGLShippingController2::InitializeElement()
{
    CTobrelController::InitializeElement();
    InitializeShipping();
}

void CGLShippingController2::InitializeShipping()
{
    m_nShippingVersion = SHIPPING_VERSION;
    m_nRunWord = 0;
    m_bBatchSet = 0;
    m_strActiveBatch.clear();
    m_strSecond.clear();
    m_pSpare = nullptr;
    m_pChute = nullptr;
    m_pBatchController = nullptr;
    m_pStockController = nullptr;
    m_fLength = 0.6f;
    m_fHeight = 0.3f;
    m_fWidth = 0.6f;
    SetColor1(0.1f, 0.6f, 0.5f);
}

void CGLShippingController2::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
}

// ---- Record ----

void CGLShippingController2::Serialize(CArchive& ar)
{
    // The order of the fields is the record's layout: the four links are read back in the order
    // they are written, and the batch mark follows them. A field added or moved needs a new
    // SHIPPING_VERSION, or older records would be read out of step.
    CTobrelController::Serialize(ar);
    ar.SerializeVersion(SHIPPING_VERSION, "CGLShippingController2"); // one layout so far
    ar.Field(m_nRunWord);
    ar.Field(m_strActiveBatch);
    ar.Field(m_strSecond);
    if (ar.IsStoring())
    {
        ar.WriteObject(m_pSpare);
        ar.WriteObject(m_pChute);
        ar.WriteObject(m_pBatchController);
        ar.WriteObject(m_pStockController);
    }
    else
    {
        m_pSpare = static_cast<CGLElement*>(ar.ReadObject(RUNTIME_CLASS(CGLElement)));
        m_pChute = static_cast<CGLShootShiwake*>(ar.ReadObject(RUNTIME_CLASS(CGLShootShiwake)));
        m_pBatchController = static_cast<CTobrelBatchController*>(
            ar.ReadObject(RUNTIME_CLASS(CTobrelBatchController)));
        m_pStockController = static_cast<CTobrelStockController*>(
            ar.ReadObject(RUNTIME_CLASS(CTobrelStockController)));
    }
    ar.Field(m_bBatchSet);
    SerializeElementMap(ar, NeighbourMap2(), this);
    m_nShippingVersion = SHIPPING_VERSION;
}

// ---- Start ----

int CGLShippingController2::StartWithBatchController(CGLElement* pController)
{
    auto* pBatch = dynamic_cast<CTobrelBatchController*>(pController);
    if (pBatch == nullptr)
        return 0;
    // Kept even when a later step fails, so GetNextBatch can answer after a start that returned 0.
    m_pBatchController = pBatch;
    if (!ConnectControllers(1))
        return 0;
    std::vector<std::string> paths;
    if (!ReadBatchFileList(paths))
        return 0;
    // Old records are dropped only once the batch list has been read; a start that fails earlier
    // leaves the last quantities and routes in place.
    ClearQuantities();
    if (!ReadQuantityFile(paths[kQuantityName]))
        return 0;
    ClearRoutes();
    if (!ReadRouteFile(paths[kRouteName]))
        return 0;
    // Comes last, when both files have been read: a failed route file leaves the sources with the
    // modes they had.
    ApplyQuantities();
    return 1;
}

int CGLShippingController2::ConnectControllers(int /*nFlag*/)
{
    // Found afresh: a controller disconnected since the last start is not asked again.
    m_pStockController = nullptr;
    m_pChute = nullptr;
    // With several controllers of a kind the last one walked is kept. The stock controller is
    // required; without a chute controller routes are chosen by their keys alone.
    for (const auto& [strName, pElement] : GetNeighbourMap2())
    {
        if (pElement == nullptr)
            continue;
        if (pElement->IsKindOf(RUNTIME_CLASS(CTobrelStockController)))
            m_pStockController = static_cast<CTobrelStockController*>(pElement);
        else if (pElement->IsKindOf(RUNTIME_CLASS(CGLShootShiwake)))
            m_pChute = static_cast<CGLShootShiwake*>(pElement);
    }
    if (m_pStockController != nullptr)
        return 1;
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(
            m_strName + LogTextError("ストックコントローラに接続されていません"), 1, 12, this);
    return 0;
}

int CGLShippingController2::ReadBatchFileList(std::vector<std::string>& paths)
{
    const std::string& strList = GetFile(FILE_BATCH_DATA);
    // The leading :: selects the free function of the same name; without it the lookup would find
    // this method.
    const EControllerFile result = ::ReadBatchFileList(strList, paths);
    if (result == EControllerFile::NOT_OPENED)
    {
        TraceFileNotOpened(this, strList);
        return 0;
    }
    if (result == EControllerFile::READ_ERROR)
    {
        TraceFileReadError(this, strList);
        return 0;
    }
    // The route file is index 5, so six names are the least the start can use; a shorter list
    // answers 0 without a trace.
    return paths.size() > 5 ? 1 : 0;
}

int CGLShippingController2::ReadDataLines(const std::string& strPath,
                                          std::vector<std::vector<std::string>>& rows)
{
    rows.clear();
    if (strPath.empty())
        return 0;
    std::vector<std::string> lines;
    const EControllerFile result = ReadControllerFile(strPath, lines);
    if (result == EControllerFile::NOT_OPENED)
    {
        TraceFileNotOpened(this, strPath);
        return 0;
    }
    if (result == EControllerFile::READ_ERROR)
    {
        TraceFileReadError(this, strPath);
        return 0;
    }
    for (const std::string& strLine : lines)
        if (!IsCommentLine(strLine))
            rows.push_back(qtext::Split(strLine, '\t'));
    return 1;
}

int CGLShippingController2::ReadQuantityFile(const std::string& strPath)
{
    std::vector<std::vector<std::string>> rows;
    if (!ReadDataLines(strPath, rows))
        return 0;
    // The quantity stands in the first column and the keys after it: a row 12, 1, 2, 3 makes
    // GetQuantity(1, 2, 3) answer 12, as long as no earlier row has the same keys.
    for (const auto& row : rows)
        m_Quantities.push_back(
            {FieldInt(row, 0), {FieldInt(row, 1), FieldInt(row, 2), FieldInt(row, 3)}});
    return 1;
}

int CGLShippingController2::ReadRouteFile(const std::string& strPath)
{
    std::vector<std::vector<std::string>> rows;
    if (!ReadDataLines(strPath, rows))
        return 0;
    for (const auto& row : rows)
    {
        // Columns 0 to 2 name the elements and 3 to 5 hold the keys. A name that is empty or not
        // found leaves a null, and the route is still kept.
        CShippingRoute route;
        for (std::size_t i = 0; i < 3; ++i)
        {
            const std::string& strName = FieldText(row, i);
            route.m_apElements[i] = m_pDocument != nullptr && !strName.empty()
                                        ? m_pDocument->FindElementByName(strName)
                                        : nullptr;
            route.m_aKeys[i] = FieldInt(row, i + 3);
        }
        m_Routes.push_back(route);
    }
    return 1;
}

// ---- Look-ups ----

int CGLShippingController2::GetNextBatch()
{
    return m_pBatchController != nullptr ? qtext::Atoi(m_pBatchController->GetHighestNextBatch())
                                         : 0;
}

int CGLShippingController2::GetQuantity(int k1, int k2, int k3)
{
    // The first matching row wins, whereas routes are searched from the last. Keys without a row
    // count as a quantity of 1.
    for (const CShippingQuantity& q : m_Quantities)
        if (q.m_aKeys[0] == k1 && q.m_aKeys[1] == k2 && q.m_aKeys[2] == k3)
            return q.m_nQuantity;
    return 1;
}

const CShippingRoute* CGLShippingController2::FindShippingRoute(int k1, int k2, int k3,
                                                                const std::string& t1,
                                                                const std::string& t2,
                                                                const std::string& t3)
{
    // v is the sorter outlet for the three texts, asked in the plain style that gives a bare
    // number. An empty answer ends the search; without a chute controller v stays 0 and the last
    // route with these keys is returned. The pointer leads into m_Routes, so it holds only until
    // the routes are next read.
    int v = 0;
    if (m_pChute != nullptr)
    {
        const std::string strAnswer = m_pChute->GetSorterOutlet(t1, t2, t3, 0);
        if (strAnswer.empty())
            return nullptr;
        v = qtext::Atoi(strAnswer);
    }
    for (auto it = m_Routes.rbegin(); it != m_Routes.rend(); ++it)
    {
        if (it->m_aKeys[0] != k1 || it->m_aKeys[1] != k2 || it->m_aKeys[2] != k3)
            continue;
        if (it->m_apElements[0] == nullptr || v < 1)
            return &*it;
        // The range is read from the element's name as it is now: a renamed lane serves its new
        // range.
        const std::string& strName = it->m_apElements[0]->GetName();
        // The range is the last seven characters: three digits, a separator, three digits. A name
        // ending in 011-020 gives 11 and 20, so outlet 15 fits and 21 does not. With a shorter
        // name the subtraction below would wrap, hence the test.
        if (strName.size() <= 6)
            continue;
        const std::string strRange = strName.substr(strName.size() - 7);
        const int nLow = qtext::Atoi(strRange.substr(0, 3));
        const int nHigh = qtext::Atoi(strRange.substr(4, 3));
        if (nLow <= v && v <= nHigh)
            return &*it;
    }
    return nullptr;
}

CGLStockProductSource* CGLShippingController2::FindStockProductSource(int a, int b, int c, int d)
{
    // The walk does not stop at a match: of several sources with the same four numbers the last is
    // returned, and null when there is none.
    CGLStockProductSource* pFound = nullptr;
    for (const auto& [strName, pElement] : GetNeighbourMap2())
    {
        auto* p = dynamic_cast<CGLStockProductSource*>(pElement);
        if (p != nullptr && p->GetFloorNo() == a && p->GetAreaNo() == b && p->GetLevelNo() == c &&
            p->GetEntryNo() == d)
            pFound = p;
    }
    return pFound;
}

void CGLShippingController2::RestartSources()
{
    for (const auto& [strName, pElement] : GetNeighbourMap2())
        if (auto* p = dynamic_cast<CGLStockProductSource*>(pElement))
            p->WatchHeadLoad();
}

void CGLShippingController2::ApplyQuantities()
{
    // A source whose floor, area and level have no quantity row gets mode 1, the default of
    // GetQuantity.
    for (const auto& [strName, pElement] : GetNeighbourMap2())
        if (auto* p = dynamic_cast<CGLStockProductSource*>(pElement))
            p->SetMode(GetQuantity(p->GetFloorNo(), p->GetAreaNo(), p->GetLevelNo()));
}

void CGLShippingController2::SetActiveBatch(const std::string& strBatch)
{
    m_strActiveBatch = strBatch;
    m_nRunWord = 0;
    m_bBatchSet = 1;
}

// ---- Element ----

int CGLShippingController2::TransferStep(float /*fDt*/, int /*nFlag*/, CGLElement* /*pOrigin*/)
{
    return 1;
}

void CGLShippingController2::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr)
    {
        if (pGone == m_pChute)
            m_pChute = nullptr;
        if (pGone == m_pBatchController)
            m_pBatchController = nullptr;
        if (pGone == m_pStockController)
            m_pStockController = nullptr;
        if (pGone == m_pSpare)
            m_pSpare = nullptr;
        // Route elements are found by name in the whole document and need not be linked
        // neighbours, so the routes are searched at each deletion; a pointer left here would
        // dangle.
        for (CShippingRoute& route : m_Routes)
            for (CGLElement*& p : route.m_apElements)
                if (p == pGone)
                    p = nullptr;
    }
    CTobrelController::OnElementDeleted(pGone);
}

void CGLShippingController2::Draw(CQoremuView* /*pView*/) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    DrawMarker(0);
    glPopMatrix();
}

// The shipping controller: its settings, record, properties, type defaults, drawing, ship-date
// commands and the timed modes (interval retrieval from cranes and the generation file).
#include "control/shipping/GLShippingController.h"

#include "control/GLIOSection2.h"
#include "control/GLOrderScheduler.h"
#include "devices/cranes/GLCrane.h"
#include "devices/loads/SourceDataFiles.h"
#include "document/DocumentRecord.h"
#include "document/QoremuDoc.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementUnits.h"
#include "elements/MessageValues.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/DeviceMessage.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "kernel/TimeFunctions.h"
#include "platform/Archive.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Safeguards.h"

// The class schema is 1. Growth of the record is followed by the separate number that Serialize
// exchanges, taken from the list below.
IMPLEMENT_SERIAL(CGLShippingController, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// Numbers are compared with the version found in a record, so a field added later needs a new
// number at the end and SHIPPING_VERSION moved to it. Changing an existing number would make older
// records be read at the wrong places.
enum : int
{
    SHIPPING_V2 = 2,             // base fields to the line list position
    SHIPPING_V3_CARRIAGE = 3,    // + carriage mode
    SHIPPING_V4_INTERVALS = 4,   // + order count limit, random interval, orders sent
    SHIPPING_V5_RECHECK = 5,     // + recheck interval
    SHIPPING_V6_POLLING = 6,     // + polling switch
    SHIPPING_V7_ROUND_ROBIN = 7, // + the round robin's own record
    SHIPPING_V8_PATHS = 8,       // the generation file name read against the program folder
    SHIPPING_V9_PENDING = 9,     // + the pending messages
    SHIPPING_V10_LINES = 10,     // + the loaded lines
    SHIPPING_VERSION = SHIPPING_V10_LINES,
};

const char* const SECTION = "ShippingController";
constexpr int KIND_GENERATION_FILE = 102;
// A crane takes no more orders while its queue holds more than this.
constexpr std::size_t MAX_CRANE_QUEUE = 100;
// Keys and lists a record may hold; more is a damaged file.
constexpr std::uint32_t MAX_RECORD_ITEMS = 1000000;

// Whether the model being read or written carries the version header: only such models hold the
// controller's record. An archive outside a document always does.
bool HasVersionHeader(CArchive& ar)
{
    CElementDocServices* pServices = ar.m_pElementDocument;
    CQoremuDoc* pDoc = DocumentOf(pServices);
    return pDoc == nullptr || pDoc->GetRecord().m_bHeaderPresent;
}

// Cuts without rounding: "178.500000" becomes "178". A text without a point comes back whole, as
// find then gives npos.
std::string CutAtPoint(const std::string& str)
{
    return str.substr(0, str.find('.'));
}
} // namespace

CGLShippingController::CGLShippingController()
{
    // Named with its class because virtual dispatch does not reach a derived override during
    // construction; a derived class has to set up its own part.
    CGLShippingController::InitializeElement();
}

CGLShippingController::~CGLShippingController()
{
    // The pending messages belong to the controller, so they go with it. The file is still open
    // here when a StartShipDate was not followed by its EndShipDate.
    DeletePendingMessages();
    if (m_pShipDateFile != nullptr)
        std::fclose(m_pShipDateFile);
}

void CGLShippingController::InitializeElement()
{
    // The base goes first so that the scale and colour set here replace its values, and the type
    // defaults are loaded last so that stored settings win over both.
    CGLElement::InitializeElement();
    m_fScale = 1.0f;
    SetColor1(0.2f, 0.7f, 0.6f);
    m_LinkView.m_aObjects.assign(m_TargetList.begin(), m_TargetList.end());
    // The round robin gets the address of a member once. SendTimedRetrieval later refreshes the
    // contents of m_LinkView in place and does not hand it over again.
    m_CraneRoundRobin.SetList(&m_LinkView);
    LoadTypeDefaults(this);
}

// The switches tell SplitCsvFields which columns a line holds. Lines already loaded were checked
// with the switches of that moment; after a change ReadNextLine splits the same text by the new
// ones, and a line that no longer fits is traced as a format error.
void CGLShippingController::SetColumnSwitches(int bTime, int bCell, int bBarcode, int bSection,
                                              int bDestination)
{
    m_bTimeColumn = bTime;
    m_bCellColumns = bCell;
    m_bBarcodeColumn = bBarcode;
    m_bSectionColumn = bSection;
    m_bDestinationColumn = bDestination;
}

void CGLShippingController::Trace(const std::string& strText, int nKind)
{
    // A controller outside a document has nowhere to trace to, and its texts are dropped.
    if (m_pDocument != nullptr)
        m_pDocument->TraceEvent(strText, 1, nKind, this);
}

// ---- Archive ----

void CGLShippingController::Serialize(CArchive& ar)
{
    // Records without the version header hold nothing of the controller.
    if (!HasVersionHeader(ar))
        return;
    CGLElement::Serialize(ar);
    // A newer record is refused: what it adds after the line list would be read as the next
    // record's.
    const int nVer = ar.SerializeVersion(SHIPPING_VERSION, "CGLShippingController");
    // The same lines write and read, so their order is the layout of the record. From here to the
    // saved crane index the fields belong to every version that is accepted; later ones depend on
    // nVer.
    ar.Field(m_fElapsed);
    ar.Field(m_fInterval);
    ar.Field(m_fScale);
    ar.Field(m_bEndTimeSwitch);
    ar.Field(m_fEndTime);
    ar.Field(m_bStartTimeSwitch);
    ar.Field(m_fStartTime);
    ar.Field(m_nReserved);
    ar.Field(m_nGenerationMode);
    // Three forms of the same field: storing writes the path form, records from version 8 on are
    // read back by its counterpart, and older ones hold a plain path.
    if (ar.IsStoring())
        WritePathToArchive(ar, m_strGenerationFileName);
    else if (nVer >= SHIPPING_V8_PATHS)
        m_strGenerationFileName = ReadPathFromArchive(ar);
    else
        PlainPathField(ar, m_strGenerationFileName);
    // The line being worked on is part of the record, along with its crane, section, time and
    // index below, so a loaded model goes on with a line that was read but not yet sent.
    for (int* p : {&m_bTimeColumn, &m_bCellColumns, &m_bBarcodeColumn, &m_bSectionColumn,
                   &m_bDestinationColumn, &m_bLineReady, &m_nReserved2, &m_nReserved3, &m_nLineBank,
                   &m_nLineBay, &m_nLineLevel})
        ar.Field(*p);
    ar.Field(m_strLineCrane);
    ar.Field(m_strLineBarcode);
    ar.Field(m_strLineSection);
    ar.Field(m_fLineTime);
    ar.Field(m_strLineDestination);
    ar.Field(m_nLineIndex);
    // The plain index stays in the record at its old place. Records before version 7 have nothing
    // else to restore the turn from; from version 7 on the round robin's own record further down
    // does it.
    if (ar.IsStoring())
        m_nSavedCraneIndex = m_CraneRoundRobin.GetIndex();
    ar.Field(m_nSavedCraneIndex);
    if (ar.IsLoading() && nVer < SHIPPING_V7_ROUND_ROBIN)
        m_CraneRoundRobin.SetIndex(m_nSavedCraneIndex);
    ar.Field(nVer, SHIPPING_V3_CARRIAGE, m_nCarriageMode);
    ar.Field(nVer, SHIPPING_V4_INTERVALS, m_nMaxOrderCount);
    ar.Field(nVer, SHIPPING_V4_INTERVALS, m_nIntervalMode);
    ar.Field(nVer, SHIPPING_V4_INTERVALS, m_fIntervalMax);
    ar.Field(nVer, SHIPPING_V4_INTERVALS, m_fIntervalMin);
    ar.Field(nVer, SHIPPING_V4_INTERVALS, m_fCurrentInterval);
    ar.Field(nVer, SHIPPING_V4_INTERVALS, m_nOrdersSent);
    ar.Field(nVer, SHIPPING_V5_RECHECK, m_fRecheckInterval);
    ar.Field(nVer, SHIPPING_V6_POLLING, m_bPolling);
    if (nVer >= SHIPPING_V7_ROUND_ROBIN)
        m_CraneRoundRobin.Serialize(ar);
    // The test must stand at this place in the sequence: the pending messages lie between the
    // round robin's record and the loaded lines, and skipping or moving them would shift what
    // follows.
    if (nVer >= SHIPPING_V9_PENDING)
        SerializePending(ar);
    ar.Field(nVer, SHIPPING_V10_LINES, m_bLinesLoaded);
    if (nVer >= SHIPPING_V10_LINES)
        ar.StringList(m_Lines);
    if (ar.IsLoading())
    {
        if (ar.m_pElementDocument != nullptr)
            m_pDocument = ar.m_pElementDocument;
        // With pending messages loaded the flag starts false. With none it is true, the state
        // ResetForRun also leaves.
        m_bSchedulersTold = m_Pending.empty();
    }
    m_nVersion = SHIPPING_VERSION;
}

// The pending messages as a string-to-object map: count, then each key and its message list as
// an object of its own class. Records of earlier builds hold each list as a bare count and its
// messages; their first word is a count, never a class tag (no key holds 32,767 messages).
void CGLShippingController::SerializePending(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(m_Pending.size()));
        for (const SPending& pending : m_Pending)
        {
            WriteCountdowns(pending);
            ar << pending.m_strKey;
            // Borrows the pointers for writing; the messages stay with m_Pending.
            CObList list;
            list.m_aObjects.assign(pending.m_Messages.begin(), pending.m_Messages.end());
            ar.WriteTransientObject(list);
        }
        return;
    }
    // Loading replaces what is pending. Without this the loaded keys would be appended to the old
    // ones.
    DeletePendingMessages();
    const std::uint32_t nKeys = ar.ReadCount();
    ar.CheckCount(nKeys, 3);
    for (std::uint32_t k = 0; k < nKeys; ++k)
    {
        SPending pending;
        ar >> pending.m_strKey;
        // The entry joins m_Pending before its messages are read, so messages already taken over
        // are reachable from the controller if a later one throws. The reference to its list holds
        // until the next push_back, which may move the entries; it is taken anew in each round.
        m_Pending.push_back(std::move(pending));
        std::vector<CMessage*>& list = m_Pending.back().m_Messages;
        // Looks at the first word and goes back, as both readers below expect to start on it.
        const std::size_t nAt = ar.GetPosition();
        std::uint16_t wFirst = 0;
        ar >> wFirst;
        ar.Seek(nAt);
        std::vector<CObject*> read;
        // A set top bit or the value 0x7FFF marks a class tag, anything else a count: 0x8005 leads
        // to the list object, 0x0002 to two messages in a row, and 0 to an empty list.
        if ((wFirst & 0x8000u) != 0 || wFirst == 0x7FFFu)
        {
            CObject* pList = ar.ReadObject(RUNTIME_CLASS(CObList));
            if (pList != nullptr)
            {
                ar.ClaimOwnership(pList);
                // The list object was just the carrier. Its entries are moved out, and the archive
                // is made to forget it before the delete, so that it keeps no pointer to freed
                // memory.
                read.swap(static_cast<CObList*>(pList)->m_aObjects);
                ar.ForgetLoadedObject(pList);
                delete pList;
            }
        }
        else
        {
            const std::uint32_t nCount = ar.ReadCount();
            ar.CheckCount(nCount, 2);
            if (nCount > MAX_RECORD_ITEMS)
                throw CArchiveException(CArchiveException::badIndex,
                                        "CGLShippingController: too many pending messages");
            for (std::uint32_t i = 0; i < nCount; ++i)
                read.push_back(ar.ReadObject(RUNTIME_CLASS(CMessage)));
        }
        for (CObject* p : read)
        {
            if (p == nullptr)
                continue;
            // Checked before the cast and before ownership is claimed, so an object of another
            // class stays with the archive when the exception leaves. Null entries were skipped
            // above and do not reach the list.
            if (!p->IsKindOf(RUNTIME_CLASS(CMessage)))
                throw CArchiveException(CArchiveException::badClass,
                                        "CGLShippingController: a pending entry is no message");
            ar.ClaimOwnership(p);
            auto* pMessage = static_cast<CMessage*>(p);
            // A stock check owns its order list, as it did when it was made (the orders in it
            // stay the order file's): the controller deletes it with the request, so the
            // document must not keep it as well.
            CObject* pOrders = pMessage->LookupAttachedObject("OrderList");
            if (pOrders != nullptr && pOrders->IsKindOf(RUNTIME_CLASS(CObList)))
                ar.ClaimOwnership(pOrders);
            list.push_back(pMessage);
        }
    }
}

// ---- Properties and type defaults ----

void CGLShippingController::AddClassProperties(CPropertyList& list)
{
    // The base adds its properties first, as the removal works on what is already in the list. The
    // controller is drawn in its first colour, so the second and third are taken out.
    CGLElement::AddClassProperties(list);
    for (const char* psz : {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B"})
        RemovePropertyByName(list, psz);
    using C = CGLShippingController;
    AddFloatProperty(list, "GenerationStartTime", &C::GetGenerationStartTime,
                     &C::SetGenerationStartTime);
    AddFloatProperty(list, "GenerationEndTime", &C::GetGenerationEndTime, &C::SetGenerationEndTime);
    AddStringProperty(list, "GenerationFileName", &C::GetGenerationFileName,
                      &C::SetGenerationFileName);
}

void CGLShippingController::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    // The standard "Dimention" entry goes and a group of the same name is put back below, now
    // followed by the scale alone. Removing it after AddPropertyGroup could take the new group out
    // as well.
    for (const char* psz : {"Dimention", "Speed", "BarCode", "Form", "Color2", "Color3"})
        RemovePropertyByName(list, psz);
    AddPropertyGroup(list, "Dimention");
    using E = CGLElement;
    AddScaleProperty(list, "Scale", &E::GetScale, &E::SetScale);
    using C = CGLShippingController;
    AddTimeProperty(list, "Interval", &C::GetInterval, &C::SetInterval);
}

float CGLShippingController::TextToFloat(const std::string& str)
{
    return static_cast<float>(qtext::Atof(str));
}

std::string CGLShippingController::FloatToText(float f)
{
    // Gives six decimals, as %f does by default; WriteTypeDefaults relies on the point being there
    // when it cuts.
    return qtext::Format("%-f", static_cast<double>(f));
}

// The interval and the colours are stored as whole numbers, the scale with its decimals. An
// interval of 12.75 is written as 12 and comes back as 12; a colour part of 0.2 becomes 51 of 255.
// The key names must match those in ReadTypeDefaults.
void CGLShippingController::WriteTypeDefaults(const std::string& s, const std::string& f)
{
    WriteProfileText(s, f, "Interval", CutAtPoint(FloatToText(m_fInterval)));
    WriteProfileText(s, f, "Scale", FloatToText(m_fScale));
    WriteProfileText(s, f, "Color_1_Red", CutAtPoint(FloatToText(m_fColor1R * 255.0f)));
    WriteProfileText(s, f, "Color_1_Green", CutAtPoint(FloatToText(m_fColor1G * 255.0f)));
    WriteProfileText(s, f, "Color_1_Blue", CutAtPoint(FloatToText(m_fColor1B * 255.0f)));
}

void CGLShippingController::ReadTypeDefaults(const std::string& s, const std::string& f)
{
    using C = CGLShippingController;
    SyncProfileFloat(s, f, "Interval", this, &C::GetInterval, &C::SetInterval);
    using E = CGLElement;
    SyncProfileFloat(s, f, "Scale", static_cast<E*>(this), &E::GetScale, &E::SetScale);
    SyncProfileColor1(s, f, this);
}

void CGLShippingController::ExchangeProfileDefaults(int bWrite)
{
    // Hands both directions over as functions; bWrite decides between them, and the section and
    // file names come from the caller of the functions.
    ExchangeProfileSection(
        bWrite, SECTION,
        [this](const std::string& s, const std::string& f) { WriteTypeDefaults(s, f); },
        [this](const std::string& s, const std::string& f) { ReadTypeDefaults(s, f); });
}

// ---- Editing, reset, drawing ----

void CGLShippingController::OnDoubleClick()
{
    // The element picked next joins the linked-device list.
    if (m_pDocument != nullptr)
        m_pDocument->StartConnectionInActiveView("DeviceLinkList");
}

// Sends the run back to the first line and the first turn. The pending messages are deleted, so no
// request of the former run is carried into the next. The loaded lines are kept and are read again
// from index 0.
int CGLShippingController::ResetForRun()
{
    m_bLineReady = 0;
    m_nLineIndex = 0;
    m_nOrdersSent = 0;
    m_CraneRoundRobin.Reset();
    DeletePendingMessages();
    m_bWorking = 0;
    m_bSchedulersTold = true;
    return 1;
}

void CGLShippingController::OnElementDeleted(CGLElement* pGone)
{
    CGLElement::OnElementDeleted(pGone);
    // The entry and its messages stay pending; just the pointer is cleared, so that later work on
    // the entry cannot reach a deleted element. A device may stand in several entries, hence no
    // early exit.
    for (SPending& pending : m_Pending)
        if (pending.m_pDevice == pGone)
            pending.m_pDevice = nullptr;
}

void CGLShippingController::ShowContextMenu()
{
    TrackElementMenu(6, 458, this);
}

void CGLShippingController::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    // DrawElementCommon decides through bShape whether the controller's own shape follows. The
    // matrix pushed above is popped in either case.
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        const float s = m_fScale;
        // Puts the element's id on the name stack, by which a hit in selection mode is traced back
        // to this controller.
        glLoadName(static_cast<GLuint>(m_nId));
        // The arrow along the X axis, above the base (the drawing frame has its height along y).
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        // The arrow is drawn in plain red without lighting. The attributes pushed above bring
        // lighting and the current colour back, or the rack would be drawn unlit.
        glDisable(GL_LIGHTING);
        glColor3f(0.7f, 0.0f, 0.0f);
        const float h = 1.4f * 0.4f * s;
        const float fLength = 2.0f / 3.0f * 0.8f * s;
        // GL_LINES takes the vertices in pairs, so the tip is repeated for each stroke: one shaft
        // and two barbs. At scale 1 the shaft runs from x 0 to about 0.53 at height 0.56. The
        // barbs are 0.1 long in x and y at any scale.
        glBegin(GL_LINES);
        glVertex3f(0.0f, h, 0.0f);
        glVertex3f(fLength, h, 0.0f);
        glVertex3f(fLength, h, 0.0f);
        glVertex3f(fLength - 0.1f, h + 0.1f, 0.0f);
        glVertex3f(fLength, h, 0.0f);
        glVertex3f(fLength - 0.1f, h - 0.1f, 0.0f);
        glEnd();
        glPopAttrib();
        // A small rack of three shelves of roller rows.
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        for (int i = 0; i < 3; ++i)
        {
            glPushMatrix();
            // At scale 1 the shelves lie at heights 0, about 0.11 and about 0.23. Each has its own
            // matrix push, so the offsets do not add up.
            glTranslatef(0.0f, static_cast<float>(i) * 2.0f / 7.0f * 0.4f * s, 0.0f);
            DrawRollerRow(0.8 * s, 0.8 * s, 8, 1);
            glPopMatrix();
        }
    }
    glPopMatrix();
}

// ---- Ship-date commands ----

void CGLShippingController::ExecuteCommand(CMessage* pMessage)
{
    // A null message is ignored. Otherwise the controller takes the message over: the ship-date
    // paths end by deleting it, so the caller must not use it afterwards.
    if (pMessage == nullptr)
        return;
    const std::string strCommand = pMessage->GetCommand();
    const bool bShipDate = strCommand == "StartShipDate" || strCommand == "SendShipDate" ||
                           strCommand == "EndShipDate";
    if (!bShipDate)
    {
        // The word goes back as a text, never as a format.
        SendErrorAnswer(pMessage, strCommand, "Unknown Command", m_strName, GetNeighbourMap());
        return;
    }
    // The ship-date lines become the controller's generation file: only a message partner of
    // the model may write them.
    if (GetNeighbourMap().count(pMessage->GetSenderName()) == 0)
    {
        Trace(strCommand + " from " + pMessage->GetSenderName() +
                  ", which is no message partner: ignored",
              5);
        delete pMessage;
        return;
    }
    if (strCommand == "StartShipDate")
    {
        // A second start drops the transfer in progress: its handle is closed and the new file
        // takes over the name. Without the close the handle would be lost.
        if (m_pShipDateFile != nullptr)
            std::fclose(m_pShipDateFile);
        m_pShipDateFile = nullptr;
        // A new file of a unique name, made here and readable by its owner only.
        m_strShipDateFileName = qpath::CreateTempFile("sip");
        if (!m_strShipDateFileName.empty())
        {
            ::chmod(m_strShipDateFileName.c_str(), S_IRUSR | S_IWUSR);
            m_pShipDateFile = std::fopen(m_strShipDateFileName.c_str(), "wb");
        }
        if (m_pShipDateFile == nullptr)
        {
            m_strShipDateFileName.clear();
            Trace(LogTextNotSpecifiedOnly(), 5); // the trace names the controller itself
        }
    }
    else if (strCommand == "SendShipDate")
    {
        // Lines that arrive with no open file, before a start or after a failed one, are dropped
        // without a trace. Each text gets its own line end, as the file is read line by line.
        if (m_pShipDateFile != nullptr)
        {
            const std::string strLine = pMessage->GetStringParam("ShipDate") + "\n";
            std::fwrite(strLine.data(), 1, strLine.size(), m_pShipDateFile);
        }
    }
    else if (m_pShipDateFile != nullptr)
    {
        std::fclose(m_pShipDateFile);
        m_pShipDateFile = nullptr;
        m_nLineIndex = 0;
        m_strGenerationFileName = m_strShipDateFileName;
    }
    delete pMessage;
}

// ---- Generation file ----

int CGLShippingController::ReadDataFile(int nKind, const std::vector<std::string>& names)
{
    // Returns 1 when the lines were loaded and 0 otherwise; other kinds of file are not handled
    // here. The first name given wins over the controller's own file name.
    if (nKind != KIND_GENERATION_FILE)
        return 0;
    const std::string strPath = names.empty() ? m_strGenerationFileName : names.front();
    // One switch per field in the order of the file: crane, bank, bay, level, barcode, time,
    // section, destination. The crane is required, and the three cell fields come or go together.
    // ReadNextLine uses the same table, and both must agree or lines accepted here would fail
    // there.
    const std::array<int, 8> aColumns = {1,
                                         m_bCellColumns,
                                         m_bCellColumns,
                                         m_bCellColumns,
                                         m_bBarcodeColumn,
                                         m_bTimeColumn,
                                         m_bSectionColumn,
                                         m_bDestinationColumn};
    auto fnValid = [&](const std::string& strLine)
    {
        std::array<std::string, 8> f;
        return SplitCsvFields(strLine, aColumns, f);
    };
    // A generation file that cannot be opened at all (not there, a folder, not readable) is
    // traced with the plain text, naming no file. One that is there but refused (a pipe or a
    // device, which is never read or waited on, a file past the size limit) or that fails while
    // read is a read error of that file.
    const std::string strNative = qpath::ToNativePath(strPath);
    struct stat st = {};
    // A folder is ruled out by itself because access can report it as readable.
    if (::stat(strNative.c_str(), &st) != 0 || S_ISDIR(st.st_mode) ||
        ::access(strNative.c_str(), R_OK) != 0)
    {
        Trace(LogTextNotSpecifiedOnly(), 5);
        return 0;
    }
    // On a failure m_bLinesLoaded is left as it was, so a first load that failed is tried again at
    // the next ReadNextLine.
    if (!ReadSourceRows(this, strPath, fnValid, m_Lines))
        return 0;
    m_bLinesLoaded = 1;
    return 1;
}

bool CGLShippingController::ReadNextLine()
{
    // Cleared first and set again at the very end, so each early return leaves no ready line
    // behind. The cell, barcode and section are reset as well, since a line without those columns
    // must not inherit them from the line before.
    m_bLineReady = 0;
    m_nLineBank = m_nLineBay = m_nLineLevel = 0;
    m_strLineBarcode = "UNKNOWN";
    m_strLineSection = "UNKNOWN";
    if (!m_bLinesLoaded)
    {
        // The file is read when the first line is needed and kept from then on. If it cannot be
        // loaded the simulation is stopped, as generation has nothing to work from.
        ReadDataFile(KIND_GENERATION_FILE, {m_strGenerationFileName});
        if (!m_bLinesLoaded)
        {
            if (m_pDocument != nullptr)
                m_pDocument->StopSimulation(0, 1);
            return false;
        }
    }
    // Past the last line nothing more becomes ready, and TimedStep leaves at each step without
    // sending.
    if (m_nLineIndex < 0 || m_nLineIndex >= static_cast<int>(m_Lines.size()))
        return false;
    // The index moves on before the line is split. A line with a bad format or time is therefore
    // traced once and passed over, and the next step tries the one after it.
    const std::string& strLine = m_Lines[static_cast<std::size_t>(m_nLineIndex++)];
    const std::array<int, 8> aColumns = {1,
                                         m_bCellColumns,
                                         m_bCellColumns,
                                         m_bCellColumns,
                                         m_bBarcodeColumn,
                                         m_bTimeColumn,
                                         m_bSectionColumn,
                                         m_bDestinationColumn};
    std::array<std::string, 8> f;
    if (!SplitCsvFields(strLine, aColumns, f))
    {
        Trace(LogTextDataFormatError(m_strGenerationFileName, strLine), 6);
        ReportDeviceMessage(this, 1, 1, "%s", LoadResourceString(12106).c_str());
        return false;
    }
    m_strLineCrane = f[0];
    if (m_bCellColumns)
    {
        m_nLineBank = std::atoi(f[1].c_str());
        m_nLineBay = std::atoi(f[2].c_str());
        m_nLineLevel = std::atoi(f[3].c_str());
    }
    if (m_bBarcodeColumn)
        m_strLineBarcode = f[4];
    if (m_bTimeColumn)
    {
        float fSeconds = 0.0f;
        // A time that cannot be read refuses the whole line, though the crane, cell and barcode
        // are already stored. They do no harm, as m_bLineReady is still 0.
        if (!TimeTextToSeconds(f[5], fSeconds, SourceRunContext(this)))
        {
            Trace(LogTextTimeFormatError(m_strGenerationFileName, f[5]), 6);
            return false;
        }
        m_fLineTime = fSeconds;
    }
    if (m_bSectionColumn)
        m_strLineSection = f[6];
    if (m_bDestinationColumn)
        m_strLineDestination = f[7];
    m_bLineReady = 1;
    return true;
}

// ---- The step ----

int CGLShippingController::NowSeconds() const
{
    // Whole seconds since the start date of the simulation, 0 without a document.
    if (m_pDocument == nullptr)
        return 0;
    const double dDays =
        (m_pDocument->GetSimulationTime() - m_pDocument->GetStartDate()).GetTotalDays();
    // The margin is added to the seconds, not to the days: a second begins when it is reached.
    return static_cast<int>(std::trunc(dDays * 86400.0 + 5.787037e-6));
}

void CGLShippingController::DrawInterval()
{
    m_fCurrentInterval = RandomBetween(m_fIntervalMax, m_fIntervalMin);
}

// Chooses between two ways of working. A generation mode leads to TimedStep. Without one,
// OrderStep runs unless polling is on and no order scheduler is connected, in which case the
// controller fetches from its cranes by the interval. A step refused by the base class does
// nothing here.
int CGLShippingController::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    if (!m_nGenerationMode &&
        (!m_bPolling || m_HasScheduler.Get(*this,
                                           [this]
                                           {
                                               CConnectionPos pos;
                                               return HasIncomingConnectionFromClass(
                                                   this, RUNTIME_CLASS(CGLOrderScheduler),
                                                   "ControlConnect1", pos);
                                           })))
    {
        OrderStep(fDt);
        return 1;
    }
    return TimedStep(fDt);
}

int CGLShippingController::TimedStep(float fDt)
{
    // With a time column each line carries its own moment, so neither the start and end times nor
    // the interval is applied to it.
    const bool bTimeColumn = m_nGenerationMode != 0 && m_bTimeColumn != 0;
    if ((m_bStartTimeSwitch || m_fEndTime != 0.0f) && !bTimeColumn)
    {
        const int nNow = NowSeconds();
        // The start belongs to the window and the end does not: with both switches on, a start of
        // 60 and an end of 120, orders can go out from second 60 to second 119. Steps outside
        // return before m_fElapsed grows, so waiting for the start does not count as interval
        // time.
        if (m_bStartTimeSwitch && static_cast<float>(nNow) < m_fStartTime)
            return 0;
        if (m_bEndTimeSwitch && !(static_cast<float>(nNow) < m_fEndTime))
            return 0;
    }
    if (m_nGenerationMode)
    {
        // A line stays ready until SendGenerationOrder is done with it, so an order that could not
        // go out yet is tried again at the next step without reading further.
        if (!m_bLineReady)
            ReadNextLine();
        if (!m_bLineReady)
            return 0;
        if (bTimeColumn && static_cast<float>(NowSeconds()) < m_fLineTime)
            return 0;
    }
    m_fElapsed += fDt;
    // The fixed interval is copied at each step, so a change takes effect at once. A random one is
    // kept until its order is sent and is drawn again here just when it lies outside the limits,
    // for example when they were changed meanwhile.
    if (m_nIntervalMode == 0)
        m_fCurrentInterval = m_fInterval;
    else if (m_fCurrentInterval < m_fIntervalMin || m_fCurrentInterval > m_fIntervalMax)
        DrawInterval();
    if (bTimeColumn)
        return SendGenerationOrder();
    // Strictly greater: with an interval of 10 and steps of 0.5 the order goes out at 10.5, not at
    // 10.
    if (!(m_fElapsed > m_fCurrentInterval))
        return 1;
    return m_nGenerationMode ? SendGenerationOrder() : SendTimedRetrieval();
}

// Sends the ready line to its crane and returns 1 once it is sent. An unknown crane name uses the
// line up. The other refusals return 0 with the line still ready, so it is tried again at the next
// step.
int CGLShippingController::SendGenerationOrder()
{
    CGLElement* pFound =
        m_pDocument != nullptr ? m_pDocument->FindElementByName(m_strLineCrane) : nullptr;
    if (pFound == nullptr)
    {
        // The index has already moved on when the line was read, so it serves as a number counted
        // from 1: the first line is reported as 1.
        Trace(LogTextDeviceNotFound(m_strGenerationFileName, m_strLineCrane,
                                    qtext::Format("%d", m_nLineIndex)),
              12);
        m_bLineReady = 0;
        return 0;
    }
    auto* pCrane = dynamic_cast<CGLCrane*>(pFound);
    if (pCrane == nullptr)
        return 0;
    // A queue of 100 still takes the order and one of 101 does not.
    if (pCrane->GetJobQueue().size() > MAX_CRANE_QUEUE)
        return 0; // the line waits for room: consumed here, its order would be lost untraced
    auto* pMessage = new CMessage;
    pMessage->SetIntParam("m_nCraneBankDestination", m_nLineBank);
    pMessage->SetIntParam("m_nCraneBayDestination", m_nLineBay);
    pMessage->SetIntParam("m_nCraneLevelDestination", m_nLineLevel);
    CGLElement* pSection =
        m_pDocument != nullptr ? m_pDocument->FindElementByName(m_strLineSection) : nullptr;
    if (dynamic_cast<CGLIOSection2*>(pSection) == nullptr)
    {
        // The message has not been handed over yet, so it is deleted here.
        delete pMessage;
        return 0;
    }
    pMessage->SetIntParam("m_nMessageType", 6);
    pMessage->SetStringParam("m_strIOSecitionName", m_strLineSection);
    pMessage->SetStringParam("m_strBarcode", m_strLineBarcode);
    pMessage->SetStringParam("m_strDestination", m_strLineDestination);
    pMessage->SetIntParam("m_nNyuSyukoMode", m_nCarriageMode == 1 ? 3 : 7);
    // From here on the message is the crane's; nothing below touches it.
    pCrane->ReceiveTransportInstruction(pMessage);
    if (m_nIntervalMode == 1 && !m_bTimeColumn)
        DrawInterval();
    // The rest over the interval is dropped, not carried on: after sending at 10.5 the count
    // starts from 0. Clearing the line makes the next step read a new one.
    m_fElapsed = 0.0f;
    m_bLineReady = 0;
    return 1;
}

// Builds the order for a pallet the crane picks, or gives null when the target is no crane or has
// no pallet to offer. The message is not made before the pallet is known, so the early return has
// nothing to free. The caller owns the result.
CMessage* CGLShippingController::MakeRetrievalMessage(CGLElement* pCrane)
{
    auto* p = dynamic_cast<CGLCrane*>(pCrane);
    CGLElement* pPallet = nullptr;
    if (p == nullptr || !p->PickRetrievalPallet(pPallet) || pPallet == nullptr)
        return nullptr;
    int nBank = 0, nBay = 0, nLevel = 0;
    pPallet->GetLocation(&nBank, &nBay, &nLevel);
    auto* pMessage = new CMessage;
    pMessage->SetIntParam("m_nMessageType", 3);
    pMessage->SetIntParam("m_nPriority", 0);
    pMessage->SetIntParam("m_nCraneBankDestination", nBank);
    pMessage->SetIntParam("m_nCraneBayDestination", nBay);
    pMessage->SetIntParam("m_nCraneLevelDestination", nLevel);
    pMessage->SetStringParam("m_strIOSecitionName", "");
    if (m_nCarriageMode != 2)
    {
        pMessage->SetIntParam("m_nNyuSyukoMode", 3);
        return pMessage;
    }
    // Twin carriage: a second pallet rides with the first as the second carriage's order.
    CGLElement* pSecond = nullptr;
    // With no second pallet the order still goes out for the first one alone, with the same mode
    // as a single carriage.
    if (!p->PickRetrievalPallet(pSecond) || pSecond == nullptr)
    {
        pMessage->SetIntParam("m_nNyuSyukoMode", 3);
        return pMessage;
    }
    // Reuses the three variables, which is possible because the first pallet's place is already
    // stored in the message.
    pSecond->GetLocation(&nBank, &nBay, &nLevel);
    pMessage->SetIntParam("m_nMessageType2", 6);
    pMessage->SetIntParam("m_nCraneBankDestination2", nBank);
    pMessage->SetIntParam("m_nCraneBayDestination2", nBay);
    pMessage->SetIntParam("m_nCraneLevelDestination2", nLevel);
    pMessage->SetIntParam("m_nNyuSyukoMode", 7);
    return pMessage;
}

// Asks the next linked crane in turn to retrieve a pallet. A return of 0 leaves m_fElapsed above
// the interval, so the search goes on at the next step; each way through to the end starts a new
// interval.
int CGLShippingController::SendTimedRetrieval()
{
    // A limit of 0 or less means none. With a limit of 5, orders are sent while the count is 0 to
    // 4.
    if (m_nMaxOrderCount > 0 && m_nOrdersSent >= m_nMaxOrderCount)
        return 1;
    // Brings the round robin's view up to date when links were added, removed or reordered. The
    // sizes are compared first because std::equal with three iterators reads as many entries from
    // the view as the target list has.
    if (m_LinkView.m_aObjects.size() != m_TargetList.size() ||
        !std::equal(m_TargetList.begin(), m_TargetList.end(), m_LinkView.m_aObjects.begin()))
        m_LinkView.m_aObjects.assign(m_TargetList.begin(), m_TargetList.end());
    // The cast is unchecked and rests on the round robin giving an element of the class asked for,
    // or null.
    auto* pCrane = static_cast<CGLCrane*>(m_CraneRoundRobin.GetNextOfKind(RUNTIME_CLASS(CGLCrane)));
    if (pCrane == nullptr || pCrane->GetWorkCount() == 0)
        return 0; // the elapsed time stays: the next step tries the next crane
    // A crane with a full queue gets no order, yet the interval starts again below, so its turn is
    // passed over and the next crane is asked one interval later.
    if (pCrane->GetJobQueue().size() <= MAX_CRANE_QUEUE)
    {
        CMessage* pMessage = MakeRetrievalMessage(pCrane);
        if (pMessage == nullptr)
            return 0;
        pCrane->ReceiveTransportInstruction(pMessage);
        // Counted just while a limit is set, so a limit switched on during a run starts from the
        // orders counted under a limit before.
        if (m_nMaxOrderCount > 0)
            ++m_nOrdersSent;
    }
    m_fElapsed = 0.0f;
    // A new random interval is drawn after each turn; in the fixed mode TimedStep sets the value
    // itself.
    if (m_nIntervalMode == 1)
        DrawInterval();
    return 1;
}

// The intelligent device: its properties, links and connection rules, switch positions, the
// flow step, the intake of loads and the packing of amounts into containers, its record and
// drawing.
#include "control/batch/GLIntelligentDevice2.h"

#include "control/batch/IntelligentShapes.h"
#include "control/controllers/ControllerFiles.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/HeldLoad.h"
#include "devices/loads/Oricon.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "geometry/GLSolids.h"
#include "geometry/ProgressIndicators.h"
#include "kernel/DeviceMessage.h"
#include "kernel/LogText.h"
#include "kernel/TextFunctions.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "platform/Text.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Safeguards.h"

// The schema number here covers only the class entry in the archive. The layout of the record is
// versioned separately by SerializeVersion in Serialize, so a new field calls for a higher
// ARCHIVE_VERSION and not for another schema.
IMPLEMENT_SERIAL(CGLIntelligentDevice2, CGLBatchDevice, VERSIONABLE_SCHEMA | 1)

namespace
{
using D = CGLIntelligentDevice2;

// Versions of the intelligent device's record.
enum : int
{
    ID2_V1 = 1,                  // amounts as floats, flags, shapes, container, arrivals
    ID2_V2_BARCODE_FILE = 2,     // + use of the barcode file
    ID2_V3_DOUBLE_AMOUNTS = 3,   // amounts as doubles (older: floats)
    ID2_V4_HOLD = 4,             // + holding of arrivals and ungenerated loads, in and wait
    ID2_V5_ARRIVAL_QUEUES = 5,   // + arrival queues
    ID2_V6_CONTAINER_FORM = 6,   // + container form
    ID2_V7_CONTAINER_ALPHA = 7,  // + container alpha
    ID2_V8_CONTAINER_SIDES = 8,  // + container sides and colours
    ID2_V9_SHAPE_INDEXES = 9,    // + shape indexes
    ID2_V10_QUEUE_LENGTHS = 10,  // queues no longer than their slot count
    ID2_V11_CHANGEOVER = 11,     // + changeover time, barcode check, last barcode
    ID2_V12_CONTAINER_WAIT = 12, // + the container being prepared, countdown, ungenerated
};
// The newest entry above must equal the version Serialize writes. Raising one without the other
// stops the build, so a field cannot be gated by a version that no saved record would ever carry.
static_assert(static_cast<int>(ID2_V12_CONTAINER_WAIT) ==
              static_cast<int>(CGLIntelligentDevice2::ARCHIVE_VERSION));

// No stored array of a device is longer than this; a longer count is a damaged file.
constexpr std::uint32_t MAX_STORED_COUNT = 1u << 16;
// Rounds of sharing within one step; every round fills at least one taker, so a few suffice.
constexpr int MAX_SHARE_ROUNDS = 64;

// Null means an ordinary element. The whole flow rests on this split: intelligent neighbours
// exchange amounts through GetOfferTo and TakeOffer, while ordinary ones are handed containers
// through AddBox.
D* AsDevice(CGLElement* p)
{
    return CachedCast<D>(p);
}

// These two kinds pass amounts on without packing them, so CheckConnection refuses them an
// ordinary neighbour on either side.
bool IsSwitchOrDivider(const D* p)
{
    return p->GetDeviceTypeValue() == D::TYPE_SWITCH || p->GetDeviceTypeValue() == D::TYPE_DIVIDER;
}

void ShowRefusal(unsigned nId, const char* pszName)
{
    // A text missing from the resources shows its name, once: an empty box after it would tell
    // the user nothing.
    const std::string strText = LoadResourceString(nId);
    ShowMessageBox(strText.empty() ? std::string("Error Loading String: ") + pszName : strText);
}

// One function serves both directions, so the written and the read form of an array cannot drift
// apart. The length is checked once the array is read, and one longer than MAX_STORED_COUNT
// (65536) ends the loading with an exception.
void SerializeDoubles(CArchive& ar, std::vector<double>& a)
{
    if (ar.IsStoring())
    {
        ar.WriteValueArray(a);
        return;
    }
    ar.ReadValueArray(a);
    if (a.size() > MAX_STORED_COUNT)
        throw CArchiveException(CArchiveException::badIndex, "intelligent device array too long");
}

// A number stored as a double from ID2_V3_DOUBLE_AMOUNTS on and as a float before.
void AmountField(CArchive& ar, int nVer, double& d)
{
    // Storing uses the double form whatever nVer says, because a record is written in the newest
    // version. A record of version 1 or 2 goes on to the float below and is widened; reading it as
    // a double would shift every field after it.
    if (ar.IsStoring() || nVer >= ID2_V3_DOUBLE_AMOUNTS)
    {
        ar.Field(d);
        return;
    }
    float f = 0.0f;
    ar.Field(f);
    d = f;
}

// The smallest text that is neither empty nor the given placeholder.
void KeepSmallest(const std::string*& pBest, const std::string& s, const char* pszPlaceholder)
{
    // Placeholders are skipped before the comparison, as one could otherwise win by order alone.
    // pBest ends up pointing into the caller's strings, not at a copy, and stays null if no real
    // barcode was seen; the strings must outlive its use.
    if (s.empty() || s == pszPlaceholder)
        return;
    if (pBest == nullptr || CodePageLess(s, *pBest))
        pBest = &s;
}
} // namespace

// The shape classes are registered along with the device because its record holds them as objects,
// which the archive has to create by class when a model is loaded.
void RegisterIntelligentDeviceClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLIntelligentDevice2>();
    RegisterIntelligentShapeClasses(reg);
}

CGLIntelligentDevice2::CGLIntelligentDevice2()
{
    // Called with the class name since a virtual call in a constructor does not reach the override
    // of a derived class. A class derived from this one has to set its own defaults in its own
    // constructor.
    CGLIntelligentDevice2::InitializeElement();
}

CGLIntelligentDevice2::~CGLIntelligentDevice2()
{
    DropContainer();
    // A container is given copies of the shapes' meshes and drawings, never the shapes' own:
    // no element of the model is left holding one deleted here, so none is told to forget it.
    for (std::vector<CObject*>* pList : {&m_Shapes3DS, &m_ShapesDXF})
    {
        for (CObject* p : *pList)
            delete p;
        pList->clear();
    }
}

void CGLIntelligentDevice2::InitializeElement()
{
    // After the batch device's defaults and its section: the device's own colours win.
    CGLBatchDevice::InitializeElement();
    SetColor1(0.2f, 0.8f, 0.4f);
    SetColor2(0.6f, 0.6f, 0.9f);
}

// Deletes the pair directly, whereas ResetForRun hands them to DestroyHeldLoad so that the
// document takes their names and numbers back. Both pointers are cleared, so a second call does
// nothing.
void CGLIntelligentDevice2::DropContainer()
{
    // Neither is in the model yet: the device still owns them.
    delete m_pBox;
    delete m_pContainer;
    m_pBox = nullptr;
    m_pContainer = nullptr;
}

// ---- Properties ----

void CGLIntelligentDevice2::AddClassProperties(CPropertyList& list)
{
    // The device's own values first, then the batch device's (with the element's common set).
    AddDoubleProperty(list, "Out", &D::GetOut, &D::SetOut);
    AddStringProperty(list, "Prop_BarCode", &D::GetPropBarCode, &D::SetPropBarCode);
    AddDoubleProperty(list, "Prop_Capacity", &D::GetPropCapacity, &D::SetPropCapacity);
    AddDoubleProperty(list, "Capacity", &D::GetCapacity, &D::SetCapacity);
    AddDoubleProperty(list, "Hold", &D::GetHold, &D::SetHold);
    AddDoubleProperty(list, "Hold_H", &D::GetHoldH, &D::SetHoldH);
    AddDoubleProperty(list, "Hold_L", &D::GetHoldL, &D::SetHoldL);
    AddDoubleProperty(list, "Net_hold", &D::GetNetHold, &D::SetNetHold);
    AddDoubleProperty(list, "Sum", &D::GetSum, &D::SetSum);
    AddDoubleProperty(list, "Prop_Convert_in", &D::GetPropConvertIn, &D::SetPropConvertIn);
    AddDoubleProperty(list, "Prop_Convert_out", &D::GetPropConvertOut, &D::SetPropConvertOut);
    AddDoubleProperty(list, "Convert_in", &D::GetConvertIn, &D::SetConvertIn);
    AddDoubleProperty(list, "Convert_out", &D::GetConvertOut, &D::SetConvertOut);
    AddIntProperty(list, "Priority_in", &D::GetPriorityIn, &D::SetPriorityIn);
    AddIntProperty(list, "Priority_out", &D::GetPriorityOut, &D::SetPriorityOut);
    AddIntProperty(list, "Ungen_sum", &D::GetUngenSum, &D::SetUngenSum);
    AddBoolProperty(list, "In_flag", &D::GetInFlag, &D::SetInFlag);
    AddBoolProperty(list, "Out_flag", &D::GetOutFlag, &D::SetOutFlag);
    AddBoolProperty(list, "Sum_flag", &D::GetSumFlag, &D::SetSumFlag);
    AddBoolProperty(list, "Ungen_flag", &D::GetUngenFlag, &D::SetUngenFlag);
    AddBoolProperty(list, "Sink_flag", &D::GetSinkFlag, &D::SetSinkFlag);
    AddIntProperty(list, "DeviceType", &D::GetDeviceType, &D::SetDeviceType);
    AddIntProperty(list, "SwitchType", &D::GetSwitchType, &D::SetSwitchType);
    // A second name for the value already listed as "Sink_flag": both entries use the same getter
    // and setter, so setting one changes what the other shows.
    AddBoolProperty(list, "Sink", &D::GetSinkFlag, &D::SetSinkFlag);
    AddStringProperty(list, "BarCode", &D::GetBarCodeText, &D::SetBarCodeText);
    AddIntProperty(list, "PreviousSwitch", &D::GetPreviousSwitch, &D::SetPreviousSwitch);
    AddIntProperty(list, "NextSwitch", &D::GetNextSwitch, &D::SetNextSwitch);
    AddIntProperty(list, "Ungen_max", &D::GetUngenMax, &D::SetUngenMax);
    AddDoubleProperty(list, "Ungen_work", &D::GetUngenWork, &D::SetUngenWork);
    AddIntProperty(list, "In_max", &D::GetInMax, &D::SetInMax);
    AddDoubleProperty(list, "In_work", &D::GetInWork, &D::SetInWork);
    CGLBatchDevice::AddClassProperties(list);
}

// A previous switch sorts its outlets by their m_nPriorityIn, so a new value here would leave its
// list in the old order. CurrentPriorityList would not notice, as it compares only the length and
// the members. Switches of another type go by link order and need no rebuild.
void CGLIntelligentDevice2::SetPriorityIn(int n)
{
    m_nPriorityIn = n;
    for (CGLElement* p : m_PreviousDeviceMap)
        if (D* pDevice = AsDevice(p); pDevice != nullptr && pDevice->m_nDeviceType == TYPE_SWITCH &&
                                      pDevice->m_nSwitchType == 0)
            pDevice->RebuildPriorityList(false);
}

// The mirror of SetPriorityIn: a following switch sorts its sources by their m_nPriorityOut, so
// its list of previous devices is the one rebuilt.
void CGLIntelligentDevice2::SetPriorityOut(int n)
{
    m_nPriorityOut = n;
    for (CGLElement* p : m_NextDeviceMap)
        if (D* pDevice = AsDevice(p); pDevice != nullptr && pDevice->m_nDeviceType == TYPE_SWITCH &&
                                      pDevice->m_nSwitchType == 0)
            pDevice->RebuildPriorityList(true);
}

int CGLIntelligentDevice2::ResetForRun()
{
    // The document takes their names and numbers back, as for any load made and never placed.
    DestroyHeldLoad(this, std::exchange(m_pContainer, nullptr));
    // std::exchange empties the member before the load is destroyed, so nothing called during the
    // destruction can reach it through this device.
    DestroyHeldLoad(this, std::exchange(m_pBox, nullptr));
    // The arrays are zeroed, not shortened: their slots stand for positions in the link maps,
    // which a reset does not change.
    std::fill(m_aOffer.begin(), m_aOffer.end(), 0.0);
    std::fill(m_aArrival.begin(), m_aArrival.end(), 0.0);
    for (std::vector<double>& q : m_ArrivalQueues)
        std::fill(q.begin(), q.end(), 0.0);
    m_dInWork = 0.0;
    std::fill(m_aUngen.begin(), m_aUngen.end(), 0.0);
    m_dUngenWork = 0.0;
    // The configured m_dProp... values are copied over the working ones, which a barcode row may
    // have replaced during the last run. Without this a new run would begin with the capacity and
    // factors of the last barcode that flowed.
    m_dCapacity = m_dPropCapacity;
    m_dConvertIn = m_dPropConvertIn;
    m_dConvertOut = m_dPropConvertOut;
    m_strBarCode = m_strPropBarCode;
    m_dOut = m_dHold = m_dWaitingOut = m_dNetHold = m_dSum = 0.0;
    m_nUngenSum = 0;
    // The countdown has three states: 0 is idle, a positive value is changeover time still to run,
    // and -1 means that a load has come in and the changeover has not begun yet. A run starts
    // idle.
    m_dCountdown = 0.0;
    m_nPreviousSwitch = m_nNextSwitch = 0;
    m_strLastBarCode.clear();
    m_strFailedFile.clear(); // each run says again that its barcode file is missing
    return 1;
}

void CGLIntelligentDevice2::ShowContextMenu()
{
    // Shown as the resource holds it: the device does not adjust it.
    TrackElementMenu(0, 435, nullptr);
}

// ---- Links and connection rules ----

void CGLIntelligentDevice2::SetNextDevice(CGLElement* pValue)
{
    // The entry under the element's name is taken out before the base class handles the link,
    // which therefore works on a map without it. Null and the device itself are passed on with the
    // map untouched.
    if (pValue != nullptr && pValue != this)
        m_NextDeviceMap.RemoveKey(pValue->m_strName);
    CGLBatchDevice::SetNextDevice(pValue);
}

void CGLIntelligentDevice2::SetPreviousDevice(CGLElement* pValue)
{
    if (pValue != nullptr && pValue != this)
        m_PreviousDeviceMap.RemoveKey(pValue->m_strName);
    CGLBatchDevice::SetPreviousDevice(pValue);
}

// Ordinary neighbours are left out of the count. Switch positions and the connection rules are
// measured by this number, while offers are stored by position in the whole map, so the two kinds
// of index must not be mixed.
int CGLIntelligentDevice2::CountIntelligent(bool bPreviousSide) const
{
    int n = 0;
    for (CGLElement* p : bPreviousSide ? m_PreviousDeviceMap : m_NextDeviceMap)
        if (AsDevice(p) != nullptr)
            ++n;
    return n;
}

// nIndex counts intelligent neighbours only, in link order. With links ordinary, A, ordinary, B,
// index 0 gives A and index 1 gives B; index 2 gives null.
D* CGLIntelligentDevice2::IntelligentAt(bool bPreviousSide, int nIndex) const
{
    for (CGLElement* p : bPreviousSide ? m_PreviousDeviceMap : m_NextDeviceMap)
        if (D* pDevice = AsDevice(p))
        {
            if (nIndex == 0)
                return pDevice;
            --nIndex;
        }
    return nullptr;
}

// Returns 1 if the link may be made and 0 after telling the user why not. Two ordinary elements
// are no concern of this rule, and an ordinary element beside an intelligent one is refused only
// if that one is a switch or divider.
int CGLIntelligentDevice2::CheckConnection(CGLElement* pFrom, CGLElement* pTo)
{
    static const char* const kExceptName = "IDS_CANNOT_CONNECT_EXCEPT_INTELL_DEVICE2";
    D* pA = AsDevice(pFrom);
    D* pB = AsDevice(pTo);
    if (pA == nullptr && pB == nullptr)
        return 1;
    if (pA == nullptr || pB == nullptr)
    {
        D* pDevice = pA != nullptr ? pA : pB;
        if (!IsSwitchOrDivider(pDevice))
            return 1;
        ShowRefusal(12132, kExceptName);
        return 0;
    }
    // The new link gives pA an output and pB an input, so each is tested for the side it would
    // gain. A switch with 2 inputs and 1 output refuses a second output; with 1 input and 1 output
    // it can still grow on either side.
    for (D* p : {pA, pB})
    {
        // A switch or divider may have several inputs or several outputs, never both.
        const bool bFull = p == pA
                               ? p->CountIntelligent(true) >= 2 && p->CountIntelligent(false) >= 1
                               : p->CountIntelligent(true) >= 1 && p->CountIntelligent(false) >= 2;
        if (!IsSwitchOrDivider(p) || !bFull)
            continue;
        if (p->GetDeviceTypeValue() == TYPE_SWITCH)
            ShowRefusal(12134, "IDS_CANNOT_CONNECT_FUKUSUU_PREVIOUS_FUKUSUU_NEXT_AT_SWITCH_DEVICE");
        else
            ShowRefusal(12133, "IDS_CANNOT_CONNECT_FUKUSUU_PREVIOUS_FUKUSUU_NEXT_AT_DIVIDE_DEVICE");
        return 0;
    }
    return 1;
}

// The priority lists hold plain pointers beside the link maps, so the base class does not know of
// them. They are cleaned before it runs.
void CGLIntelligentDevice2::OnElementDeleted(CGLElement* pGone)
{
    // A deleted neighbour leaves the priority lists too, so that none keeps a freed device.
    std::erase(m_NextByPriority, pGone);
    std::erase(m_PreviousByPriority, pGone);
    CGLBatchDevice::OnElementDeleted(pGone);
}

int CGLIntelligentDevice2::CanConnectTo(CGLElement* pTarget)
{
    return CheckConnection(this, pTarget);
}

int CGLIntelligentDevice2::CanConnectFrom(CGLElement* pSource)
{
    return CheckConnection(pSource, this);
}

// ---- Switch positions ----

void CGLIntelligentDevice2::RebuildPriorityList(bool bPreviousSide)
{
    // The previous side is ordered by what those devices have as m_nPriorityOut, the next side by
    // m_nPriorityIn: in each case the priority of the end that faces this switch. A lower number
    // comes first.
    std::vector<D*>& list = bPreviousSide ? m_PreviousByPriority : m_NextByPriority;
    list.clear();
    for (CGLElement* p : bPreviousSide ? m_PreviousDeviceMap : m_NextDeviceMap)
    {
        D* pDevice = AsDevice(p);
        if (pDevice == nullptr)
            continue;
        const auto priority = [bPreviousSide](const D* q)
        { return bPreviousSide ? q->m_nPriorityOut : q->m_nPriorityIn; };
        // After the last one of no greater priority, so that equals keep their order.
        std::size_t i = list.size();
        // Walks back past the entries of greater priority only. Devices linked with priorities 2,
        // 1, 2, 1 end as first 1, second 1, first 2, second 2.
        while (i > 0 && priority(list[i - 1]) > priority(pDevice))
            --i;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), pDevice);
    }
}

std::vector<D*>& CGLIntelligentDevice2::CurrentPriorityList(bool bPreviousSide)
{
    std::vector<D*>& list = bPreviousSide ? m_PreviousByPriority : m_NextByPriority;
    // Rebuilt when its length differs, and also when it names a device no longer linked on that
    // side: one cut off and another linked in its place leave the length as it was, and the
    // switch would go on choosing the one cut off.
    bool bCurrent = static_cast<int>(list.size()) == CountIntelligent(bPreviousSide);
    const std::vector<CGLElement*>& order =
        (bPreviousSide ? m_PreviousDeviceMap : m_NextDeviceMap).GetOrder();
    // The members are compared as pointers with the links that exist now, and only while the
    // lengths agree. The order of priorities is not checked here; the priority setters see to
    // that.
    for (std::size_t i = 0; bCurrent && i < list.size(); ++i)
        bCurrent = std::find(order.begin(), order.end(), list[i]) != order.end();
    if (!bCurrent)
        RebuildPriorityList(bPreviousSide);
    return list;
}

// Positions count from 0. A switch of type 0 reads them in the priority list and any other type in
// link order. A negative position, or one past the last device, selects nobody; the callers take
// null as no transfer.
D* CGLIntelligentDevice2::GetSwitchTarget(bool bPreviousSide)
{
    const int nPosition = bPreviousSide ? m_nPreviousSwitch : m_nNextSwitch;
    if (nPosition < 0)
        return nullptr;
    if (m_nSwitchType != 0)
        return IntelligentAt(bPreviousSide, nPosition);
    const std::vector<D*>& list = CurrentPriorityList(bPreviousSide);
    return static_cast<std::size_t>(nPosition) < list.size()
               ? list[static_cast<std::size_t>(nPosition)]
               : nullptr;
}

void CGLIntelligentDevice2::SwitchCommand(bool bPreviousSide, const std::string& strWord)
{
    int& nPosition = bPreviousSide ? m_nPreviousSwitch : m_nNextSwitch;
    // The highest position is one less than the number of intelligent devices, and 0 when there
    // are none. NEXT and TAIL therefore stop at the last device: with three linked, NEXT at
    // position 2 stays at 2. A word other than these four changes nothing.
    const int nMax = std::max(0, CountIntelligent(bPreviousSide) - 1);
    if (strWord == "HEAD")
        nPosition = 0;
    else if (strWord == "TAIL")
        nPosition = nMax;
    else if (strWord == "NEXT")
        nPosition = std::min(nPosition + 1, nMax);
    else if (strWord == "PREV")
        nPosition = std::max(nPosition - 1, 0);
}

void CGLIntelligentDevice2::MoveSwitch(int nSwitch, const std::string& strWord)
{
    SwitchCommand(nSwitch == PREVIOUS_SWITCH, strWord);
}

bool CGLIntelligentDevice2::IsSwitchAtHead(int nSwitch)
{
    return (nSwitch == PREVIOUS_SWITCH ? m_nPreviousSwitch : m_nNextSwitch) == 0;
}

// With no intelligent device on that side the count is 0, which position 0 plus 1 does not equal,
// so an empty side is not at its tail although it can be at its head.
bool CGLIntelligentDevice2::IsSwitchAtTail(int nSwitch)
{
    const bool bPrevious = nSwitch == PREVIOUS_SWITCH;
    return (bPrevious ? m_nPreviousSwitch : m_nNextSwitch) + 1 == CountIntelligent(bPrevious);
}

// ---- Offers ----

int CGLIntelligentDevice2::NextIndexOf(const CGLElement* pNext) const
{
    // The position is that in the whole next map, ordinary elements included, because m_aOffer and
    // m_aUngen are laid out the same way. An unlinked element gives -1, which the callers must
    // test before indexing.
    const std::vector<CGLElement*>& order = m_NextDeviceMap.GetOrder();
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == pNext)
            return static_cast<int>(i);
    return -1;
}

int CGLIntelligentDevice2::SourceIndexOf(const CGLElement* pSource) const
{
    // An unlinked or null source gets the slot just past the linked ones instead of -1. AddBox can
    // thus store any load it is given, and all such sources share that one slot.
    const std::vector<CGLElement*>& order = m_PreviousDeviceMap.GetOrder();
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == pSource)
            return static_cast<int>(i);
    return static_cast<int>(order.size());
}

double CGLIntelligentDevice2::SumOf(const std::vector<double>& a) const
{
    double d = 0.0;
    for (double x : a)
        d += x;
    return d;
}

// Reports without changing anything, so a receiver may ask repeatedly within its step. Flow
// devices and dividers keep a separate amount for each outlet; a switch shows its whole m_dOut to
// the chosen outlet and 0 to the others.
double CGLIntelligentDevice2::GetOfferTo(D* pNext)
{
    if (m_nDeviceType == TYPE_FLOW || m_nDeviceType == TYPE_DIVIDER)
    {
        const int i = NextIndexOf(pNext);
        return i >= 0 && static_cast<std::size_t>(i) < m_aOffer.size()
                   ? m_aOffer[static_cast<std::size_t>(i)]
                   : 0.0;
    }
    // With a single intelligent outlet there is nothing to choose, so the switch position is
    // ignored. TakeOffer makes the same exception; the two tests must stay alike, or an outlet
    // would see an amount it cannot take.
    if (m_nDeviceType == TYPE_SWITCH &&
        (CountIntelligent(false) == 1 || GetSwitchTarget(false) == pNext))
        return m_dOut;
    return 0.0;
}

// dRemaining is what stays on offer, not what is taken. With 8 on offer, TakeOffer(p, 3) removes
// 5, and m_dSum grows by 5 if sums are kept. A device that is not entitled to the offer leaves it
// unchanged.
void CGLIntelligentDevice2::TakeOffer(D* pNext, double dRemaining)
{
    double dOld = 0.0;
    if (m_nDeviceType == TYPE_SWITCH)
    {
        if (CountIntelligent(false) != 1 && GetSwitchTarget(false) != pNext)
            return;
        dOld = m_dOut;
        m_dOut = dRemaining;
    }
    else if (m_nDeviceType == TYPE_FLOW || m_nDeviceType == TYPE_DIVIDER)
    {
        const int i = NextIndexOf(pNext);
        if (i < 0)
            return;
        const auto n = static_cast<std::size_t>(i);
        if (m_aOffer.size() <= n)
            m_aOffer.resize(n + 1, 0.0);
        dOld = m_aOffer[n];
        m_aOffer[n] = dRemaining;
        if (m_nDeviceType == TYPE_DIVIDER)
            m_dOut = SumOf(m_aOffer);
    }
    else
        return;
    if (m_bSumFlag)
        m_dSum += dOld - dRemaining;
}

// Hold is always what waits to go out; arrivals and ungenerated amounts join it only by their
// flags. m_dOut is left out, since TransferStep adds it for m_dNetHold. To be called again after
// any change of these amounts, as the room for intake is measured with m_dHold.
void CGLIntelligentDevice2::UpdateHold()
{
    m_dHold = m_dWaitingOut;
    if (m_bArrivalsInHold)
        m_dHold += SumOf(m_aArrival);
    if (m_bUngenInHold)
        m_dHold += SumOf(m_aUngen);
}

// ---- The step ----

int CGLIntelligentDevice2::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    m_dDt = fDt;
    // Only a running changeover counts down. The marker -1 is below 0, so it passes untouched
    // until the device has emptied.
    if (m_dCountdown > 0.0)
        m_dCountdown = std::max(0.0, m_dCountdown - fDt);
    if (!CGLBatchDevice::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    const std::size_t nNext = m_NextDeviceMap.GetCount();
    // New links enlarge the arrays, but a removed link does not shorten them. Slots beyond the map
    // can therefore hold an amount, which the flow step below gathers in.
    if (m_aOffer.size() < nNext)
        m_aOffer.resize(nNext, 0.0);
    if (m_aUngen.size() < nNext)
        m_aUngen.resize(nNext, 0.0);
    if (m_nDeviceType == TYPE_SWITCH)
    {
        SwitchStep();
        return 1;
    }
    if (m_nDeviceType != TYPE_FLOW)
    {
        // The outlets have taken their part since the last step, so the total is made again from
        // the slots before DividerStep reads it, and once more for the new offers.
        m_dOut = SumOf(m_aOffer);
        DividerStep();
        m_dOut = SumOf(m_aOffer);
        return 1;
    }
    if (m_bInFlag)
        InputStep();
    // InputStep may have taken from the arrivals, so the total and the hold are renewed before the
    // output side uses them.
    m_dInWork = SumOf(m_aArrival);
    UpdateHold();
    if (m_bSinkFlag)
        SinkStep();
    else
    {
        // What the next elements left unclaimed comes back; what an ordinary element has not
        // yet been packed for waits for it, up to one container's worth. An offer left to an
        // element unlinked since comes back too: every offer is made afresh below.
        const std::vector<CGLElement*>& order = m_NextDeviceMap.GetOrder();
        double dReturned = 0.0;
        for (std::size_t i = 0; i < m_aOffer.size(); ++i)
        {
            // The position test comes first because it guards the two accesses after it. For an
            // ordinary element with a factor of 10, 7 ungenerated and 5 on offer, the ungenerated
            // amount becomes 10 and the other 2 go back to waiting.
            if (i >= order.size() || AsDevice(order[i]) != nullptr || m_aUngen[i] >= m_dConvertOut)
                dReturned += m_aOffer[i];
            else
            {
                m_aUngen[i] += m_aOffer[i];
                if (m_aUngen[i] > m_dConvertOut)
                {
                    dReturned += m_aUngen[i] - m_dConvertOut;
                    m_aUngen[i] = m_dConvertOut;
                }
            }
            m_aOffer[i] = 0.0;
        }
        m_dOut = 0.0;
        m_dWaitingOut += dReturned;
        UpdateHold();
        if (m_bOutFlag)
        {
            // The order matters: OutputStep spreads the waiting amount over the slots, the totals
            // are taken from them, and only then are the slots of ordinary elements turned into
            // containers.
            OutputStep();
            m_dOut = SumOf(m_aOffer);
            UpdateHold();
            PackForOrdinaryElements();
        }
    }
    m_dNetHold = m_dHold + m_dOut;
    // The changeover begins once the device has run empty after a load. The comparisons with 0.0
    // are exact, which holds because emptied amounts are set to 0.0 outright and OutputStep clears
    // the trace that rounding leaves.
    if (m_bBarcodeCheck && m_dCountdown == -1.0 && m_dInWork == 0.0 && m_dOut == 0.0 &&
        m_dWaitingOut == 0.0 && m_dUngenWork == 0.0)
        m_dCountdown = m_fChangeoverTime;
    return 1;
}

void CGLIntelligentDevice2::InputStep()
{
    double dOffered = 0.0;
    // Each previous intelligent device is asked for its offer to this one. Ordinary sources do not
    // appear here: their loads came through AddBox and stand in m_aArrival.
    for (CGLElement* p : m_PreviousDeviceMap)
        if (D* pDevice = AsDevice(p))
            dOffered += pDevice->GetOfferTo(this);
    const double dArrivals = SumOf(m_aArrival);
    // With nothing coming in, the barcode and the values looked up for it stay as they are, so
    // what is still inside keeps flowing under its own.
    if (dOffered == 0.0 && dArrivals == 0.0)
        return;
    // What flows now carries the smallest barcode among what is offered.
    const std::string* pBest = nullptr;
    for (CGLElement* p : m_PreviousDeviceMap)
        if (D* pDevice = AsDevice(p); pDevice != nullptr && pDevice->GetOfferTo(this) > 0.0)
            KeepSmallest(pBest, pDevice->m_strBarCode, "UNKNOWN");
    for (std::size_t i = 0; i < m_aArrival.size() && i < m_aArrivalCode.size(); ++i)
        if (m_aArrival[i] > 0.0)
            KeepSmallest(pBest, m_aArrivalCode[i], "UNKNOWN");
    // pBest may point into another device or into the arrival codes, so the text is copied before
    // anything is taken from them. If only placeholders were seen, the configured barcode is used.
    if (pBest != &m_strBarCode)
        m_strBarCode = pBest != nullptr ? *pBest : m_strPropBarCode;
    // Must come before the limit is worked out, because the row of the new barcode may change the
    // capacity and the factors.
    if (m_bUseBarcodeFile)
        ApplyBarcodeValues(m_strBarCode);
    // Without an upper hold the limit is what the capacity passes in one step. With a step of 0.5
    // and a capacity of 20 it is 10; with 3 held and 2 on offer the room is 5. The room can be
    // negative, and ShareRoom then takes nothing.
    const double dLimit = m_dHoldH != 0.0 ? m_dHoldH : m_dDt * m_dCapacity;
    const double dRoom = dLimit - m_dHold - m_dOut;
    // The totals by source and their queues describe the same amounts, so both are cleared
    // together. A queue left filled would go on refusing loads in AcceptsFrom.
    const auto clearArrivals = [this]
    {
        std::fill(m_aArrival.begin(), m_aArrival.end(), 0.0);
        for (std::vector<double>& q : m_ArrivalQueues)
            std::fill(q.begin(), q.end(), 0.0);
        m_dInWork = 0.0;
    };
    const auto takeAll = [this]
    {
        for (CGLElement* p : m_PreviousDeviceMap)
            if (D* pDevice = AsDevice(p); pDevice != nullptr && pDevice->GetOfferTo(this) != 0.0)
                pDevice->TakeOffer(this, 0.0);
    };
    if (m_bArrivalsInHold)
    {
        // Only the offers are held to the room; the arrivals are inside already.
        if (dOffered > 0.0 && dOffered <= dRoom)
        {
            m_dWaitingOut += dOffered;
            takeAll();
        }
        else if (dOffered > 0.0)
            ShareRoom(dRoom, false);
        // Moving arrivals to the waiting amount leaves the hold as it was, as UpdateHold counted
        // them already. That is why they are taken in whole even when there is no room for the
        // offers.
        m_dWaitingOut += dArrivals;
        clearArrivals();
        return;
    }
    const double dTotal = dOffered + dArrivals;
    if (dTotal <= 0.0)
        return;
    if (dRoom >= dTotal)
    {
        m_dWaitingOut += dOffered;
        takeAll();
        m_dWaitingOut += dArrivals;
        clearArrivals();
        return;
    }
    ShareRoom(dRoom, true);
}

// Gives every source an equal share and shares again what the small ones could not use. With room
// 9 and offers 1, 6 and 6, the first share is 3 and takes 1, 3 and 3; the 2 left give 1 more to
// each of the others. In all 9 are taken, and 2 and 2 stay on offer.
void CGLIntelligentDevice2::ShareRoom(double dRoom, bool bArrivals)
{
    double s = dRoom;
    for (int nRound = 0; nRound < MAX_SHARE_ROUNDS; ++nRound)
    {
        int n = 0;
        for (CGLElement* p : m_PreviousDeviceMap)
            if (D* pDevice = AsDevice(p); pDevice != nullptr && pDevice->GetOfferTo(this) > 0.0)
                ++n;
        // Each source slot with an arrived amount counts as one taker, equal to an offering
        // device. bArrivals is false when arrivals are part of the hold, as InputStep then moves
        // them itself.
        if (bArrivals)
            for (double d : m_aArrival)
                if (d > 0.0)
                    ++n;
        if (n == 0)
            return;
        // A share of 0 or less ends the sharing: the room is used up, or there was none to begin
        // with.
        const double dShare = s / n;
        if (dShare <= 0.0)
            return;
        double dTaken = 0.0;
        for (CGLElement* p : m_PreviousDeviceMap)
        {
            D* pDevice = AsDevice(p);
            if (pDevice == nullptr)
                continue;
            const double dOffer = pDevice->GetOfferTo(this);
            if (dOffer <= 0.0)
                continue;
            const double t = std::min(dOffer, dShare);
            pDevice->TakeOffer(this, dOffer - t);
            dTaken += t;
        }
        if (bArrivals)
            for (std::size_t i = 0; i < m_aArrival.size(); ++i)
            {
                if (m_aArrival[i] <= 0.0)
                    continue;
                double t = std::min(m_aArrival[i], dShare);
                m_aArrival[i] -= t;
                dTaken += t;
                // Taken from the front of the source's queue; emptied slots close up.
                if (i < m_ArrivalQueues.size())
                {
                    std::vector<double>& q = m_ArrivalQueues[i];
                    // The queue is reduced by the same amount as its total. Taking 7 from the
                    // slots 4, 6, 0 empties the first and leaves 3, 0, 0. Closing up keeps the
                    // free slots at the end, where AcceptsFrom looks for one.
                    while (t > 0.0 && !q.empty() && q.front() > 0.0)
                    {
                        if (q.front() <= t)
                        {
                            t -= q.front();
                            q.erase(q.begin());
                            q.push_back(0.0);
                        }
                        else
                        {
                            q.front() -= t;
                            t = 0.0;
                        }
                    }
                }
            }
        m_dWaitingOut += dTaken;
        s -= dTaken;
        if (dTaken <= 0.0)
            return;
    }
}

void CGLIntelligentDevice2::OutputStep()
{
    if (m_dWaitingOut == 0.0)
        return;
    const std::vector<CGLElement*>& order = m_NextDeviceMap.GetOrder();
    // Measured afresh at each call, with what this step has already put on offer counted in, so a
    // receiver's room shrinks as it is given shares. A receiver whose intake is switched off has
    // none.
    const auto room = [this, &order](std::size_t i)
    {
        D* pDevice = AsDevice(order[i]);
        if (pDevice == nullptr)
            return 1e300; // an ordinary element takes every share
        if (!pDevice->m_bInFlag)
            return 0.0;
        return pDevice->GetIntakeLimit(m_dDt) - (m_aOffer[i] + pDevice->m_dHold);
    };
    int n = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (room(i) > 0.0)
            ++n;
    if (n == 0)
        return;
    // With a step's capacity of 9, 12 waiting and three receivers with room for 1, 10 and 10, the
    // share is 3 and they get 1, 3 and 3. The 2 cut from the first give the others 1 more each. 9
    // are now on offer and 3 still wait.
    double dShare = std::min(m_dDt * m_dCapacity, m_dWaitingOut) / n;
    for (int nRound = 0; nRound < MAX_SHARE_ROUNDS; ++nRound)
    {
        double dCut = 0.0;
        for (std::size_t i = 0; i < order.size(); ++i)
        {
            const double dRoom = room(i);
            if (dRoom <= 0.0)
                continue;
            const double dGift = std::min(dShare, dRoom);
            dCut += dShare - dGift;
            m_aOffer[i] += dGift;
            m_dWaitingOut -= dGift;
        }
        n = 0;
        for (std::size_t i = 0; i < order.size(); ++i)
            if (room(i) > 0.0)
                ++n;
        if (n == 0)
            break;
        dShare = dCut / n;
        if (dShare <= 0.0)
            break;
    }
    // Rounding must not leave a trace of an amount that was given away.
    if (std::fabs(m_dWaitingOut) < 1e-12)
        m_dWaitingOut = 0.0;
}

// A sink lets amounts vanish at its capacity and makes no offers. It uses up m_dOut first and the
// waiting amount only if that does not exceed the step's quantity: with a quantity of 5, nothing
// in m_dOut and 3 waiting, 3 are consumed.
void CGLIntelligentDevice2::SinkStep()
{
    const double q = m_dDt * m_dCapacity;
    double dConsumed = 0.0;
    if (q < m_dOut)
    {
        m_dOut -= q;
        dConsumed = q;
    }
    else
    {
        dConsumed = m_dOut;
        m_dOut = 0.0;
        const double dLost = std::min(m_dWaitingOut, q);
        m_dWaitingOut -= dLost;
        dConsumed += dLost;
    }
    // "Hold" keeps what the sink held in this step until its next intake: upstream devices and
    // the load check count this step's amount as still inside.
    if (m_bSumFlag)
        m_dSum += dConsumed;
}

void CGLIntelligentDevice2::DividerStep()
{
    const int nPrevious = CountIntelligent(true);
    const std::vector<CGLElement*>& order = m_NextDeviceMap.GetOrder();
    // Answers a text that outlives the step, so that assigning it copies into the room the
    // device's barcode already has instead of making a text in every sub-step.
    static const std::string strUnknown = "UNKNOWN";
    // The order of choice is the given barcode, then the configured one, then the text "UNKNOWN".
    // The result is a reference, so the text it names must still exist when it is assigned.
    const auto barcodeOr = [this](const std::string* p) -> const std::string&
    {
        if (p != nullptr && !p->empty() && *p != strUnknown)
            return *p;
        return m_strPropBarCode.empty() ? strUnknown : m_strPropBarCode;
    };
    if (nPrevious <= 1)
    {
        // Split. Without a source there is nothing to split.
        D* pSource = IntelligentAt(true, 0);
        if (pSource == nullptr)
            return;
        // dH is what the open outlets can pass in this step, and dE what they left from the last.
        // With capacities 3 and 5, a step of 1, 2 left over and 4 offered, all is taken, the
        // factor is 6 / 8, and the outlets get 2.25 and 3.75.
        double dH = 0.0;
        for (CGLElement* p : order)
            if (D* pDevice = AsDevice(p); pDevice != nullptr && pDevice->m_bInFlag)
                dH += m_dDt * pDevice->m_dCapacity;
        const double dE = SumOf(m_aOffer);
        std::fill(m_aOffer.begin(), m_aOffer.end(), 0.0);
        const double b = pSource->GetOfferTo(this);
        double dFactor = 1.0;
        if (dE < dH)
        {
            m_strBarCode = barcodeOr(&pSource->m_strBarCode);
            // The source keeps what exceeds the outlets' capacity: with 10 offered, 2 left over
            // and a capacity of 8, 4 stay with it and the factor remains 1.
            if (b + dE > dH)
                pSource->TakeOffer(this, b + dE - dH);
            else
            {
                pSource->TakeOffer(this, 0.0);
                dFactor = (b + dE) / dH;
            }
        }
        // Set at the outlet's place in the whole next-device map, where the outlet reads it, so
        // an ordinary element left there by a change of kind neither gets nor shifts an offer.
        for (std::size_t i = 0; i < order.size(); ++i)
            if (D* pDevice = AsDevice(order[i]); pDevice != nullptr && pDevice->m_bInFlag)
                m_aOffer[i] = pDevice->m_dCapacity * m_dDt * dFactor;
        return;
    }
    // Merge into the first next intelligent device; without one there is nowhere to merge.
    double dK = 0.0;
    for (CGLElement* p : m_PreviousDeviceMap)
        if (D* pDevice = AsDevice(p))
            if (const double d = pDevice->GetOfferTo(this); d > 0.0)
                dK += d;
    D* pOutlet = IntelligentAt(false, 0);
    if (dK <= 0.0 || pOutlet == nullptr)
        return;
    if (m_aOffer.empty())
        m_aOffer.resize(1, 0.0);
    // dO is the most the outlet passes in one step. An outlet still holding that much on offer
    // gets no more, and the sources keep theirs.
    const double dO = m_dDt * pOutlet->m_dCapacity;
    if (m_dOut >= dO)
    {
        m_aOffer[0] = m_dOut;
        return;
    }
    // The merge leaves out only the placeholder spelt "UNKOWN", which some loads are made with;
    // an "UNKNOWN" that comes out smallest gives way to the configured barcode below.
    const std::string* pBest = nullptr;
    for (CGLElement* p : m_PreviousDeviceMap)
        if (D* pDevice = AsDevice(p); pDevice != nullptr && pDevice->GetOfferTo(this) > 0.0)
            KeepSmallest(pBest, pDevice->m_strBarCode, "UNKOWN");
    m_strBarCode = barcodeOr(pBest);
    const double dOldOut = m_dOut;
    if (dK + m_dOut > dO)
    {
        // Every source gives up the same fraction. With an outlet limit of 8, 2 still on offer and
        // sources offering 8 and 4, 6 of the 12 are needed, so dKeep is 0.5 and the sources keep 4
        // and 2.
        const double dKeep = 1.0 - (dO - dOldOut) / dK;
        m_dOut = dO;
        m_aOffer[0] = dO;
        for (CGLElement* p : m_PreviousDeviceMap)
            if (D* pDevice = AsDevice(p))
                pDevice->TakeOffer(this, pDevice->GetOfferTo(this) * dKeep);
    }
    else
    {
        m_dOut = dK + m_dOut;
        m_aOffer[0] = m_dOut;
        for (CGLElement* p : m_PreviousDeviceMap)
            if (D* pDevice = AsDevice(p))
                pDevice->TakeOffer(this, 0.0);
    }
}

void CGLIntelligentDevice2::SwitchStep()
{
    D* pSource = nullptr;
    // With fewer than two outlets the switch chooses among its inputs; otherwise it has one input
    // and the choice is made among the outlets, when they ask through GetOfferTo.
    if (CountIntelligent(false) < 2)
        pSource = GetSwitchTarget(true);
    else
    {
        pSource = IntelligentAt(true, 0);
        if (m_nSwitchType == 0)
            CurrentPriorityList(false);
    }
    if (pSource == nullptr)
        return;
    const double b = pSource->GetOfferTo(this);
    // Going on only when the source has more keeps the amounts from swinging back. While choosing
    // among inputs an equal amount also passes, so the barcode follows the chosen source even when
    // both are 0.
    if (CountIntelligent(false) < 2 ? m_dOut > b : m_dOut >= b)
        return;
    const std::string& s = pSource->m_strBarCode;
    m_strBarCode = !s.empty() && s != "UNKNOWN" ? s : m_strPropBarCode;
    // The two amounts change places, so nothing is lost or made: with 1 in the switch and 5
    // offered, the source is left with 1 and the switch holds 5. TakeOffer has to come first, as
    // it needs the old m_dOut.
    pSource->TakeOffer(this, m_dOut);
    m_dOut = b;
}

// ---- Loads ----

int CGLIntelligentDevice2::CountLoadPieces(CGLElement* pLoad)
{
    // Pieces are counted through nested loads: a container with a carton of 12 and two boxes gives
    // 14. An empty container, or no load at all, gives 0. A carton is tested first, so that it
    // counts by its quantity.
    if (pLoad == nullptr)
        return 0;
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
        return pCarton->GetQuantity();
    // Looked up by name once, at the first call, and kept. The class must be registered by then;
    // if it is not, a box counts only what its own lists hold.
    static const CRuntimeClass* pBox = CRuntimeRegistry::Global().Find("CGLBox");
    if (pBox != nullptr && pLoad->IsKindOf(pBox))
        return 1;
    int n = 0;
    for (CElementList* pList : {&pLoad->m_WorkList, &pLoad->m_WorkList2})
        for (CGLElement* p : *pList)
            n += CountLoadPieces(p);
    return n;
}

const CBarcodeDataFile::SRow* CGLIntelligentDevice2::FindBarcodeRow(const std::string& strBarCode)
{
    // The file is refreshed on each lookup, and the row returned belongs to m_BarcodeFile, so it
    // is to be read at once and not kept. Null covers every failure; the callers then fall back on
    // the configured values.
    if (!m_BarcodeFile.Refresh(m_strBarcodeFileName, m_aColumns))
    {
        if (m_BarcodeFile.IsReadError())
        {
            TraceFileReadError(this, m_strBarcodeFileName);
            return nullptr;
        }
        // The name of the file that failed is remembered, so a missing file is traced once a
        // run and not at every load and container that looks it up.
        if (m_strFailedFile != m_strBarcodeFileName && m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextNotSpecified(m_strBarcodeFileName), 1, 5, this);
        m_strFailedFile = m_strBarcodeFileName;
        return nullptr;
    }
    const CBarcodeDataFile::SRow* pRow = nullptr;
    const CBarcodeDataFile::EFind e = m_BarcodeFile.Find(strBarCode, &pRow);
    if (e == CBarcodeDataFile::EFind::TOO_SHORT && m_pDocument != nullptr)
        m_pDocument->TraceEvent(
            " Time Format Error. File " + m_strBarcodeFileName + " Data " + strBarCode, 1, 6, this);
    if (e == CBarcodeDataFile::EFind::NOT_FINITE)
    {
        // Refused as a short line is, and shown: a number too large is no slip of the columns.
        const std::string strText = LogTextDataFormatError(m_strBarcodeFileName, strBarCode);
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(strText, 1, 6, this);
        ReportDeviceMessage(this, 1, 1, "%s", strText.c_str());
    }
    return e == CBarcodeDataFile::EFind::FOUND ? pRow : nullptr;
}

// Each value falls back by itself: a row with only a capacity still leaves both factors at their
// configured values. A missing row resets all three, so nothing of the previous barcode stays.
void CGLIntelligentDevice2::ApplyBarcodeValues(const std::string& strBarCode)
{
    const CBarcodeDataFile::SRow* pRow = FindBarcodeRow(strBarCode);
    m_dConvertIn = pRow != nullptr && pRow->bConvertIn ? pRow->dConvertIn : m_dPropConvertIn;
    m_dConvertOut = pRow != nullptr && pRow->bConvertOut ? pRow->dConvertOut : m_dPropConvertOut;
    m_dCapacity = pRow != nullptr && pRow->bCapacity ? pRow->dCapacity : m_dPropCapacity;
}

// Answers only for the queue of the asking source. A queue not yet made or shorter than its slot
// count still has room, since AddBox lengthens it.
bool CGLIntelligentDevice2::AcceptsFrom(CGLElement* pRequester, CGLElement* pLoad)
{
    const auto i = static_cast<std::size_t>(SourceIndexOf(pRequester));
    // Fewer than one slot means one: a queue always has a last slot to test.
    const auto nMax = static_cast<std::size_t>(std::max(1, m_nInMax));
    if (i >= m_ArrivalQueues.size() || m_ArrivalQueues[i].size() < nMax)
        return true;
    // Queues fill from the front and close up when emptied, so an amount in the last permitted
    // slot means that the queue is full.
    if (m_ArrivalQueues[i][nMax - 1] > 0.0)
        return false;
    if (!m_bArrivalsInHold)
        return true;
    if (pLoad == nullptr)
        return false;
    // Held arrivals take up room at once, so the load must fit under the upper hold: 3 pieces with
    // a factor of 2 on a net hold of 10 need a limit of at least 16.
    return CountLoadPieces(pLoad) * m_dConvertIn + m_dNetHold <= m_dHoldH;
}

// Compares in containers, not pieces: 3 waiting with a factor of 10 is 0.3 of a container.
bool CGLIntelligentDevice2::UngenContainersAbove(double dLimit) const
{
    // Over a configured factor of 0 any amount waiting counts as more than the limit, as the
    // quotient would.
    if (m_dPropConvertOut == 0.0)
        return m_dUngenWork > 0.0;
    return m_dUngenWork / m_dPropConvertOut > dLimit;
}

// The answer is a plain yes or no: 10 stands for room and 0 for none, and neither is an amount.
// Loads can be taken only by a flow device whose intake is on.
float CGLIntelligentDevice2::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    if (m_nDeviceType != TYPE_FLOW || !m_bInFlag || pFrom == nullptr)
        return 0.0f;
    if (m_bBarcodeCheck)
    {
        if (pLoad == nullptr)
            return 0.0f;
        // While anything of the last barcode is inside, or its changeover is pending or running,
        // only loads of that same barcode may enter. Less than a thousandth of a container left
        // ungenerated does not count, as rounding may leave such a trace.
        const bool bBusy = m_dInWork != 0.0 || m_dOut != 0.0 || m_dWaitingOut != 0.0 ||
                           UngenContainersAbove(0.001) || m_dCountdown > 0.0 ||
                           m_dCountdown == -1.0;
        if (bBusy && pLoad->m_strBarCode != m_strLastBarCode)
            return 0.0f;
    }
    return AcceptsFrom(pFrom, pLoad) ? 10.0f : 0.0f;
}

// The answer that can be given without a load and without changing the device. Where the load
// would decide, it answers 0, so a caller may be told of no room here and still get some from
// GetFreeRoom.
float CGLIntelligentDevice2::PeekFreeRoom(const CGLElement* pFrom) const
{
    // A barcode check needs the load; so does the hold's measure once the arrivals are held.
    if (m_nDeviceType != TYPE_FLOW || !m_bInFlag || pFrom == nullptr || m_bBarcodeCheck)
        return 0.0f;
    const auto i = static_cast<std::size_t>(SourceIndexOf(pFrom));
    const auto nMax = static_cast<std::size_t>(std::max(1, m_nInMax));
    if (i >= m_ArrivalQueues.size() || m_ArrivalQueues[i].size() < nMax)
        return 10.0f;
    return m_ArrivalQueues[i][nMax - 1] > 0.0 || m_bArrivalsInHold ? 0.0f : 10.0f;
}

int CGLIntelligentDevice2::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    // The source is read from the load's parent, which is cleared further down, so this has to
    // come first.
    const auto i = static_cast<std::size_t>(SourceIndexOf(pLoad->GetParentDevice()));
    // Marks that the device is in use: the changeover can start only after this load has flowed
    // out, and any countdown still running is given up.
    m_dCountdown = -1.0;
    const int nPieces = CountLoadPieces(pLoad);
    const std::string& strCode = pLoad->m_strBarCode;
    // The remainder of the old barcode is dropped so that it is not packed under the new one. For
    // loads let in by GetFreeRoom it is at most a thousandth of a container.
    if (m_bBarcodeCheck && !m_strLastBarCode.empty() && strCode != m_strLastBarCode)
        std::fill(m_aUngen.begin(), m_aUngen.end(), 0.0);
    m_strLastBarCode = strCode;
    const std::string strTaken = strCode.empty() ? std::string("UNKNOWN") : strCode;
    double dFactor = m_dPropConvertIn;
    if (m_bUseBarcodeFile)
        if (const CBarcodeDataFile::SRow* pRow = FindBarcodeRow(strTaken);
            pRow != nullptr && pRow->bConvertIn)
            dFactor = pRow->dConvertIn;
    if (m_aArrival.size() <= i)
        m_aArrival.resize(i + 1, 0.0);
    if (m_aArrivalCode.size() <= i)
        m_aArrivalCode.resize(i + 1);
    if (m_ArrivalQueues.size() <= i)
        m_ArrivalQueues.resize(i + 1);
    // 4 pieces with a factor of 1.5 arrive as 6. The amount goes both into the source's total and
    // into one slot of its queue; the two must agree, because ShareRoom takes from both.
    const double dAmount = nPieces * dFactor;
    m_aArrival[i] += dAmount;
    std::vector<double>& q = m_ArrivalQueues[i];
    const auto nMax = static_cast<std::size_t>(std::max(1, m_nInMax));
    if (q.size() < nMax)
        q.resize(nMax, 0.0);
    // A slot is free when it is exactly 0. With three slots, 6, 6, 0 becomes 6, 6, 6 and the queue
    // is full; a further 6 handed over regardless makes it 6, 6, 12.
    const auto itFree = std::find(q.begin(), q.end(), 0.0);
    // Handed over regardless of the room asked: a full queue keeps the amount in its last slot.
    if (itFree != q.end())
        *itFree = dAmount;
    else
        q.back() += dAmount;
    m_aArrivalCode[i] = strTaken;
    m_dInWork = SumOf(m_aArrival);
    UpdateHold();
    // The load itself ends here, as only its amount and barcode live on in the device. It is taken
    // out of the model later, not during the call, since the caller may still be working with it.
    pLoad->SetParentDevice(nullptr);
    if (m_pDocument != nullptr)
        m_pDocument->RemoveElementLater(pLoad);
    return 1;
}

// ---- Packing ----

bool CGLIntelligentDevice2::PrepareContainer()
{
    // Names and numbers come from the document, so without one no container can be made.
    // PackForOrdinaryElements relies on this: once the answer is true it uses m_pDocument without
    // a test of its own.
    if (m_pDocument == nullptr)
        return false;
    // A container that the next element refused is still here. It keeps its name and number but
    // gets its barcode, size and colours anew, as these may have changed since.
    const bool bExisting = m_pContainer != nullptr;
    // A saved model may hold one of the two without the other: the missing one is made.
    if (m_pContainer == nullptr)
    {
        m_pContainer = new CGLOricon;
        int nId = 0;
        m_pContainer->m_strName = m_pDocument->NewElementName("ORICON_", &nId);
        m_pContainer->m_nId = nId;
        m_pContainer->SetDocument(m_pDocument);
    }
    if (m_pBox == nullptr)
    {
        m_pBox = new CGLBoxOfCarton;
        int nId = 0;
        m_pBox->m_strName = m_pDocument->NewElementName("BOX_OF_CARTON_", &nId);
        m_pBox->m_nId = nId;
        m_pBox->SetDocument(m_pDocument);
        m_pBox->SetColor1(0.7f, 0.8f, 0.1f);
        m_pBox->SetSize(0.2f, 0.2f, 0.2f);
    }
    if (bExisting && m_pContainer->m_strBarCode != m_strBarCode)
    {
        // Emptied and filled anew for what flows now.
        m_pContainer->m_WorkList.clear();
        m_pContainer->m_WorkList2.clear();
    }
    // Rounded to the nearest whole piece, halves upward: a factor of 2.4 gives 2 pieces and 2.5
    // gives 3.
    m_pBox->SetQuantity(static_cast<int>(std::floor(m_dConvertOut + 0.5)));
    CGLOricon& c = *m_pContainer;
    c.SetBarCode(m_strBarCode);
    c.SetSize(m_fContainerLength, m_fContainerWidth, m_fContainerHeight);
    c.SetParentLink(this);
    c.m_bPlacedDevice = 0;
    c.SetDivision(m_nContainerSides);
    c.SetColor1(m_aContainerColor1[0], m_aContainerColor1[1], m_aContainerColor1[2]);
    c.SetColor2(m_aContainerColor2[0], m_aContainerColor2[1], m_aContainerColor2[2]);
    // The device's own values are set above and the row's are laid over them, so what the row does
    // not give keeps the device's setting. Turning the order round would undo the file.
    if (m_bUseBarcodeFile)
    {
        const CBarcodeDataFile::SRow* pRow = FindBarcodeRow(m_strBarCode);
        if (pRow != nullptr)
        {
            c.SetSize(pRow->fLength, pRow->fWidth, pRow->fHeight);
            if (pRow->bColor)
                c.SetColor1(pRow->r, pRow->g, pRow->b);
            // The form number tells three kinds apart by range: below BARCODE_FORM_3DS a plain
            // form, from there a 3DS shape, and from BARCODE_FORM_DXF a DXF shape.
            // BARCODE_FORM_3DS + 2 therefore means the third 3DS shape of the device.
            if (pRow->bForm && pRow->nForm < BARCODE_FORM_3DS)
            {
                c.SetForm(pRow->nForm);
                if (pRow->nForm == 3)
                    c.m_fWidth = c.m_fLength;
            }
            else if (pRow->bForm && pRow->nForm < BARCODE_FORM_DXF)
                ApplyShape3DS(pRow->nForm - BARCODE_FORM_3DS, c);
            else if (pRow->bForm)
                ApplyShapeDXF(pRow->nForm - BARCODE_FORM_DXF, c);
            if (pRow->bDestination)
                c.SetDestination(pRow->strDestination);
            if (pRow->bSides)
                c.SetDivision(pRow->nSides);
        }
        // With this column in use the form is left to the file, even if no row was found for the
        // barcode. The device's own form below applies only when the column is 0.
        if (m_aColumns[1] != 0)
            return true;
    }
    // The same division by ranges, but with the device's own bounds. With m_nShapeIndex1 at 4 and
    // m_nShapeIndex2 at 6, form 5 is the second 3DS shape and form 7 the second DXF shape.
    if (m_nContainerForm < m_nShapeIndex1)
    {
        c.SetForm(m_nContainerForm);
        if (m_nContainerForm == 3)
            c.SetDivision(m_nContainerSides);
    }
    else if (m_nContainerForm < m_nShapeIndex2)
        ApplyShape3DS(m_nContainerForm - m_nShapeIndex1, c);
    else
        ApplyShapeDXF(m_nContainerForm - m_nShapeIndex2, c);
    return true;
}

// An index outside the list leaves the container as it is. The cast rests on the list holding
// nothing but 3DS records, which Serialize checks on loading.
void CGLIntelligentDevice2::ApplyShape3DS(int nIndex, CGLElement& container) const
{
    if (nIndex >= 0 && static_cast<std::size_t>(nIndex) < m_Shapes3DS.size())
        static_cast<const CIntelligentShape3DS*>(m_Shapes3DS[static_cast<std::size_t>(nIndex)])
            ->ApplyTo(container);
}

void CGLIntelligentDevice2::ApplyShapeDXF(int nIndex, CGLElement& container) const
{
    if (nIndex >= 0 && static_cast<std::size_t>(nIndex) < m_ShapesDXF.size())
        static_cast<const CIntelligentShapeDXF*>(m_ShapesDXF[static_cast<std::size_t>(nIndex)])
            ->ApplyTo(container);
}

void CGLIntelligentDevice2::RemoveEmptyShapeRecords()
{
    // The kept records move to the front while the list is read. nKept cannot overtake the reading
    // position, so only slots already visited are overwritten, and the order of the rest stays.
    // Shape numbers behind a removed record move down by one.
    std::size_t nKept = 0;
    for (CObject* pObject : m_Shapes3DS)
    {
        auto* p = static_cast<CIntelligentShape3DS*>(pObject);
        if (p->HoldsData())
        {
            m_Shapes3DS[nKept++] = p;
            continue;
        }
        // Two cases get different texts: a record with no shape at all, and one whose file gave no
        // data. The record is deleted after the message, which still needs its file name.
        const bool bNoShape = !p->HasShape();
        const unsigned nId = bNoShape ? 454u : 457u;
        std::string strHead = LoadResourceString(nId);
        if (strHead.empty())
            strHead = bNoShape ? "Error Loading String: IDS_HAVE_EMPTY_3DS_DELETE"
                               : "Error Loading String: IDS_HAVE_NODATA_FILE_DELETE";
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(strHead + LoadResourceString(455) + m_strName +
                                        LoadResourceString(456) + p->m_strFileName,
                                    1, 12, const_cast<CGLIntelligentDevice2*>(this));
        delete p;
    }
    m_Shapes3DS.resize(nKept);
}

void CGLIntelligentDevice2::PackForOrdinaryElements()
{
    const std::vector<CGLElement*>& order = m_NextDeviceMap.GetOrder();
    for (std::size_t i = 0; i < order.size() && i < m_aOffer.size(); ++i)
    {
        CGLElement* pNext = order[i];
        if (pNext == nullptr || AsDevice(pNext) != nullptr)
            break;
        // With a factor of 10, 4 ungenerated and 19 on offer there are 23: two containers are due
        // and 3 stay ungenerated. Less than one container's worth is only put by.
        const double dSum = m_aOffer[i] + m_aUngen[i];
        if (dSum < m_dConvertOut)
        {
            m_aUngen[i] = dSum;
            m_aOffer[i] = 0.0;
            continue;
        }
        // Keeps the division below from a factor of 0. The offer stays in its slot and returns to
        // the waiting amount in the next step.
        if (m_dConvertOut <= 0.0)
            continue;
        int nDue = static_cast<int>(dSum / m_dConvertOut);
        m_aUngen[i] = dSum - nDue * m_dConvertOut;
        m_aOffer[i] = 0.0;
        int nDelivered = 0;
        // The next element takes the container before the box is in it and before either is in the
        // model. After a refusal both remain with this device for the next try, and the model
        // holds no half-delivered load.
        while (nDue > 0 && PrepareContainer())
        {
            if (pNext->GetFreeRoom(this, m_pContainer) <= 0.0f || !pNext->AddBox(m_pContainer))
                break;
            m_pContainer->SetTranslucency(m_fContainerAlpha < 1.0f ? 1 : 0, m_fContainerAlpha);
            m_pDocument->AddElement(m_pBox);
            m_pContainer->AddBox(m_pBox);
            m_pDocument->AddElement(m_pContainer);
            // The document has both loads now, so the pointers are cleared. Otherwise the next
            // PrepareContainer would reuse a delivered container, and the destructor would delete
            // it a second time.
            m_pBox = nullptr;
            m_pContainer = nullptr;
            --nDue;
            ++nDelivered;
        }
        if (nDue > 0)
        {
            if (!m_bUngenFlag)
            {
                // Back to waiting, up to the most containers' worth; the rest is offered again.
                const double dBack = nDue * m_dConvertOut;
                // If one of the two containers above is refused and m_nUngenMax is 1, 10 come back
                // but only 7 fit beside the 3. They make 10 ungenerated, and the other 3 return to
                // the offer.
                const double dRoom = std::max(0.0, m_nUngenMax * m_dConvertOut - m_aUngen[i]);
                const double dKept = std::min(dBack, dRoom);
                m_aUngen[i] += dKept;
                m_aOffer[i] += dBack - dKept;
            }
        }
        m_dSum += nDelivered * m_dConvertOut;
        if (nDelivered > 0)
            m_dCountdown = m_fChangeoverTime;
    }
    m_dUngenWork = SumOf(m_aUngen);
    m_nUngenSum = m_dConvertOut > 0.0 ? static_cast<int>(m_dUngenWork / m_dConvertOut) : 0;
}

// ---- Archive ----

void CGLIntelligentDevice2::Serialize(CArchive& ar)
{
    CGLBatchDevice::Serialize(ar);
    const int nVer = ar.SerializeVersion(ARCHIVE_VERSION, "CGLIntelligentDevice2");
    // The order of the fields is the file format: it may not be changed, and new fields belong at
    // the end behind a version test. The same calls store and load, so one sequence serves both.
    for (double* p : {&m_dOut, &m_dCapacity, &m_dHold, &m_dHoldH, &m_dHoldL, &m_dNetHold, &m_dSum,
                      &m_dConvertIn, &m_dConvertOut})
        AmountField(ar, nVer, *p);
    for (int* p : {&m_nPriorityIn, &m_nPriorityOut, &m_bInFlag, &m_bOutFlag, &m_bSumFlag,
                   &m_nUngenSum, &m_nDeviceType, &m_nSwitchType, &m_bSinkFlag})
        ar.Field(*p);
    ar.Field(m_strBarcodeFileName);
    ar.Field(m_bUngenFlag);
    for (int& n : m_aColumns)
        ar.Field(n);
    for (std::vector<CObject*>* pList : {&m_Shapes3DS, &m_ShapesDXF})
    {
        // On loading, the records held so far are freed first, as the list owns them. If a wrong
        // class is found the exception leaves the new records in the list, where the destructor
        // frees them.
        if (ar.IsStoring())
            ar.WriteObjectList(*pList);
        else
        {
            for (CObject* p : *pList)
                delete p;
            pList->clear();
            ar.ReadOwnedObjectList(*pList);
            std::erase(*pList, nullptr);
            const CRuntimeClass* pClass = pList == &m_Shapes3DS
                                              ? RUNTIME_CLASS(CIntelligentShape3DS)
                                              : RUNTIME_CLASS(CIntelligentShapeDXF);
            for (const CObject* p : *pList)
                if (!p->IsKindOf(pClass))
                    throw CArchiveException(CArchiveException::badClass,
                                            "intelligent device " + m_strName +
                                                ": its shape list holds something else");
        }
    }
    ar.Field(m_nReservedA);
    ar.Field(m_nReservedB);
    ar.Field(m_fContainerLength);
    ar.Field(m_fContainerWidth);
    ar.Field(m_fContainerHeight);
    ar.Field(m_strPropReadFile);
    ar.Field(m_strPropWriteFile);
    ar.Field(m_bFillDisplay);
    SerializeDoubles(ar, m_aArrival);
    SerializeDoubles(ar, m_aOffer);
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(m_aArrivalCode.size()));
        for (const std::string& s : m_aArrivalCode)
            ar << s;
    }
    else
    {
        // The count is checked before memory is taken for it, so a damaged file ends in an
        // exception and not in a huge allocation. The queues below are read in the same way.
        const std::uint32_t n = ar.ReadCount();
        ar.CheckCount(n, 1);
        if (n > MAX_STORED_COUNT)
            throw CArchiveException(CArchiveException::badIndex,
                                    "intelligent device: too many codes");
        m_aArrivalCode.assign(n, std::string());
        for (std::string& s : m_aArrivalCode)
            ar >> s;
    }
    AmountField(ar, nVer, m_dPropConvertIn);
    AmountField(ar, nVer, m_dPropConvertOut);
    ar.Field(m_strPropBarCode);
    AmountField(ar, nVer, m_dPropCapacity);
    if (nVer >= ID2_V2_BARCODE_FILE)
        ar.Field(m_bUseBarcodeFile);
    // Fields of later versions are skipped for older records and keep the values the device had
    // before loading.
    if (nVer >= ID2_V4_HOLD)
    {
        ar.Field(m_bArrivalsInHold);
        ar.Field(m_bUngenInHold);
        ar.Field(m_nUngenMax);
        ar.Field(m_dUngenWork);
        ar.Field(m_nInMax);
        ar.Field(m_dInWork);
        ar.Field(m_dWaitingOut);
    }
    if (nVer >= ID2_V5_ARRIVAL_QUEUES)
    {
        if (ar.IsStoring())
        {
            ar.WriteCount(static_cast<std::uint32_t>(m_ArrivalQueues.size()));
            for (std::vector<double>& q : m_ArrivalQueues)
                SerializeDoubles(ar, q);
        }
        else
        {
            const std::uint32_t n = ar.ReadCount();
            ar.CheckCount(n, 4);
            if (n > MAX_STORED_COUNT)
                throw CArchiveException(CArchiveException::badIndex,
                                        "intelligent device: too many queues");
            m_ArrivalQueues.assign(n, {});
            for (std::vector<double>& q : m_ArrivalQueues)
                SerializeDoubles(ar, q);
        }
    }
    if (nVer >= ID2_V6_CONTAINER_FORM)
        ar.Field(m_nContainerForm);
    if (nVer >= ID2_V7_CONTAINER_ALPHA)
        ar.Field(m_fContainerAlpha);
    if (nVer >= ID2_V8_CONTAINER_SIDES)
    {
        ar.Field(m_nContainerSides);
        for (float& f : m_aContainerColor1)
            ar.Field(f);
        for (float& f : m_aContainerColor2)
            ar.Field(f);
    }
    if (nVer >= ID2_V9_SHAPE_INDEXES)
    {
        ar.Field(m_nShapeIndex1);
        ar.Field(m_nShapeIndex2);
    }
    if (ar.IsLoading() && nVer < ID2_V10_QUEUE_LENGTHS)
    {
        // Older queues could be longer than their slot count: the extra slots fold into the first.
        const auto nMax = static_cast<std::size_t>(std::max(1, m_nInMax));
        // Nothing is lost by the shortening: with two slots, 5, 4, 3, 2 becomes 10, 4. m_nInMax
        // has to be read before this, as it gives the slot count.
        for (std::vector<double>& q : m_ArrivalQueues)
            if (q.size() > nMax)
            {
                for (std::size_t i = nMax; i < q.size(); ++i)
                    q[0] += q[i];
                q.resize(nMax);
            }
    }
    if (nVer >= ID2_V11_CHANGEOVER)
    {
        ar.Field(m_fChangeoverTime);
        ar.Field(m_bBarcodeCheck);
        ar.Field(m_strLastBarCode);
    }
    if (nVer >= ID2_V12_CONTAINER_WAIT)
    {
        // The container waiting for room keeps its name and number in a saved model, so the
        // loads after it are numbered as in the run that was saved.
        if (ar.IsStoring())
        {
            ar.WriteObject(m_pContainer);
            ar.WriteObject(m_pBox);
        }
        else
        {
            m_pContainer = static_cast<CGLOricon*>(
                ReadHeldLoad(ar, this, RUNTIME_CLASS(CGLOricon), m_pContainer));
            m_pBox = static_cast<CGLBoxOfCarton*>(
                ReadHeldLoad(ar, this, RUNTIME_CLASS(CGLBoxOfCarton), m_pBox));
            if (m_pBox != nullptr)
                m_pBox->SetParentLink(nullptr); // it joins the container when that is handed over
        }
        ar.Field(m_dCountdown);
        SerializeDoubles(ar, m_aUngen);
    }
    // The priority lists are not stored. Emptied here, they no longer match the number of linked
    // devices, so CurrentPriorityList builds them from the loaded links when first asked.
    m_NextByPriority.clear();
    m_PreviousByPriority.clear();
    // Records that lost their shape are no use to a container: they leave, and the user is told.
    RemoveEmptyShapeRecords();
}

// ---- Drawing ----

void CGLIntelligentDevice2::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // The body is drawn only if the common part asks for it. The matrix is popped outside this
    // block, so that each path through the function leaves the stack as it was.
    if (bShape)
    {
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        // Gives what is drawn from here on the element's number for OpenGL selection, by which a
        // picked shape is traced back to its element.
        glLoadName(static_cast<GLuint>(m_nId));
        glScalef(m_fScale, m_fScale, m_fScale);
        if (m_nCoordinate != 0 && !IsElementGroupMember(this))
            DrawElementHighlight(this, pView, 1.0f, 0.02f, 0);
        // The level is shown only with an upper hold to measure by, which also keeps the division
        // from 0. With 30 of 40 held and a height of 2, f is 0.75: 1.5 in colour 2 and 0.5 above
        // it in colour 1. An overfull device is drawn as full.
        const bool bFill = m_bFillDisplay && m_dHoldH > 0.0 && m_dNetHold > 0.0 && !m_bSelected;
        const double f = bFill ? std::min(1.0, m_dNetHold / m_dHoldH) : 0.0;
        const double aColour1[3] = {m_fColor1R, m_fColor1G, m_fColor1B};
        const double aColour2[3] = {m_fColor2R, m_fColor2G, m_fColor2B};
        // Serves the shapes that can be cut by drawing them twice with smaller heights. Both
        // pieces stand on their own base, so the upper one is first moved up by h; a piece of no
        // height is left out.
        const auto twoPieces = [&](auto draw)
        {
            if (!bFill)
            {
                draw(m_fHeight);
                return;
            }
            // The filled part below in colour 2, the rest above in colour 1.
            const auto h = static_cast<float>(m_fHeight * f);
            SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
            if (h > 0.0f)
                draw(h);
            glPushMatrix();
            glTranslatef(0.0f, h, 0.0f);
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
            if (m_fHeight - h > 0.0f)
                draw(m_fHeight - h);
            glPopMatrix();
        };
        switch (m_nForm)
        {
        case 0:
            twoPieces([this](float h) { DrawBoxOnBase(m_fLength, h, m_fWidth, 1); });
            break;
        case 1:
            // The sphere is drawn around its centre with m_fLength as radius, so it is raised by
            // that much to stand on the base like the other forms.
            glTranslatef(0.0f, m_fLength, 0.0f);
            if (!bFill)
                DrawSphere(m_fLength, 24, 24, 1);
            else // cut by the plane at (2f - 1) x radius from the centre: colour 2 below
                DrawProgressSphere(m_fLength, 24, 24, f, aColour1, aColour2, 1);
            break;
        case 2:
            if (!bFill)
                DrawCone(m_fLength, m_fHeight, m_nDivision, 1);
            else // colour 2 up to Height x f, the tip above it in colour 1
                DrawProgressCone(m_fLength, m_fHeight, m_nDivision, f, aColour1, aColour2, 1);
            break;
        case 3:
            twoPieces([this](float h) { DrawTube(m_fLength, h, m_nDivision, 1); });
            break;
        default:
            break;
        }
    }
    glPopMatrix();
}

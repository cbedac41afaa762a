// Naming and identity of the element base: names and numbers, bar code, destination and
// storage address, parent and holder, and the kind queries every class answers.
#include "elements/BASEWork.h"
#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"

#include "platform/Safeguards.h"

// Stores what identifies and places an element: its name and number, bar code, destination, bank,
// bay and level, and its parent and attachment pointers. Rename and SetNameNumber change the name,
// tell CBASEWork when it really differs, and then tell the document. SetNameNumber also saves the
// former name and number, which RestorePreviousName puts back. Parent and attachment are two
// separate chains, walked by GetTopParent and HasLockedAncestor. The questions about an element's
// kind are answered with no in the base.
bool CGLElement::IsObsolete()
{
    return false;
}

std::string CGLElement::GetAreaName()
{
    return {};
}

int CGLElement::IsWorker()
{
    return 0;
}

int CGLElement::IsGroup()
{
    return 0;
}

std::string CGLElement::GetPreviousName()
{
    return m_strPreviousName;
}

void CGLElement::SetPreviousName(const std::string& strName)
{
    m_strPreviousName = strName;
}

bool CGLElement::GetLocationText(CGLElement* /*pLoad*/, std::string& /*strOut*/)
{
    return false;
}

int CGLElement::IsRack()
{
    return 0;
}

int CGLElement::IsCellStorage()
{
    return 0;
}

// -1 stands for no category, since 0 could be read as one.
int CGLElement::GetToolCategory()
{
    return -1;
}

std::string CGLElement::GetTextByKind(int /*nKind*/)
{
    return {};
}

void CGLElement::SetTextByKind(int /*nKind*/, const std::string& /*strText*/)
{
}

bool CGLElement::IsRobot()
{
    return false;
}

bool CGLElement::IsPallet()
{
    return false;
}

bool CGLElement::IsPalletizer()
{
    return false;
}

bool CGLElement::IsDepalletizer()
{
    return false;
}

void CGLElement::OnLoadTaken(CGLElement* /*pLoad*/)
{
}

bool CGLElement::IsMovableStock()
{
    return false;
}

bool CGLElement::IsStock()
{
    return false;
}

bool CGLElement::IsConveyor()
{
    return false;
}

bool CGLElement::IsLineElement()
{
    return false;
}

bool CGLElement::IsDummy()
{
    return false;
}

bool CGLElement::GetLocationName(const std::string& /*strProduct*/, const std::string& /*strKind*/,
                                 int /*nNeed*/, std::string& /*strOut*/)
{
    return false;
}

int CGLElement::IsAnimatedFigure()
{
    return 0;
}

std::string CGLElement::GetExtraText()
{
    return ExtraText();
}

void CGLElement::SetExtraText(const std::string& strText)
{
    KeepExtraText(strText);
}

void CGLElement::SetDestination(const std::string& strDestination)
{
    m_strDestination = strDestination;
}

void CGLElement::SetBank(int nValue)
{
    m_nBank = nValue;
}

void CGLElement::SetBay(int nValue)
{
    m_nBay = nValue;
}

void CGLElement::SetLevel(int nValue)
{
    m_nLevel = nValue;
}

void CGLElement::SetLocation(int nBank, int nBay, int nLevel)
{
    m_nBank = nBank;
    m_nBay = nBay;
    m_nLevel = nLevel;
}

// Goes back one step, to the name and number saved by SetNameNumber or SetPreviousName. The saved
// values are not cleared, so a second call ends at the same name and number. Rename saves nothing,
// so a name it replaced cannot be recovered here.
void CGLElement::RestorePreviousName()
{
    m_nId = m_nPreviousId;
    if (m_strName != m_strPreviousName)
        CBASEWork::OnHolderRenamed(this, m_strName);
    m_strName = m_strPreviousName;
    if (m_pDocument)
        m_pDocument->OnElementRenamed(this);
}

// Changes the flag only; the element it is attached to is set by SetAttachedTo. GetHolderOfHeld
// needs both.
void CGLElement::SetAttached(int nValue)
{
    if (nValue != 0 && m_bPlaceKept)
        ReleaseKeptPlace(); // an attached element moves no more along its holder
    m_bAttached = nValue;
}

void CGLElement::SetAttachedTo(CGLElement* pValue)
{
    m_pAttachedTo = pValue;
}

void CGLElement::SetPlacedDevice(int nValue)
{
    m_bPlacedDevice = nValue;
}

void CGLElement::SetBarCode(const std::string& strBarCode)
{
    m_strBarCode = strBarCode;
}

// A kept place is released while the old parent is still stored, so ReleaseKeptPlace runs against
// that parent and not the new one. The new parent's lists are not touched, and the element is
// marked as changed even if the parent is the same.
void CGLElement::SetParentDevice(CGLElement* pParent)
{
    if (m_bPlaceKept)
        ReleaseKeptPlace();
    m_pParentDevice = pParent;
    m_bChanged = 1;
}

int CGLElement::IsPlacedDevice() const
{
    return m_bPlacedDevice;
}

std::string CGLElement::GetBarCode()
{
    return m_strBarCode;
}

std::string CGLElement::GetName() const
{
    return m_strName;
}

int CGLElement::IsAttached() const
{
    return m_bAttached;
}

// Returns a reference to the member, so a caller that keeps it will see later changes and must not
// use it after the element is gone.
const std::string& CGLElement::GetDestination()
{
    return m_strDestination;
}

int CGLElement::GetBank()
{
    return m_nBank;
}

int CGLElement::GetBay()
{
    return m_nBay;
}

int CGLElement::GetLevel()
{
    return m_nLevel;
}

// Each pointer may be null, so a caller can ask for just the parts of the address it needs.
void CGLElement::GetLocation(int* pBank, int* pBay, int* pLevel)
{
    if (pBank)
        *pBank = m_nBank;
    if (pBay)
        *pBay = m_nBay;
    if (pLevel)
        *pLevel = m_nLevel;
}

CGLElement* CGLElement::GetParentDevice() const
{
    return m_pParentDevice;
}

CGLElement* CGLElement::GetAttachedTo() const
{
    return m_pAttachedTo;
}

void CGLElement::SetMarkText(const std::string& /*strText*/)
{
}

std::string CGLElement::GetMarkText()
{
    return {};
}

int CGLElement::IsConcreteClass()
{
    return 0;
}

int CGLElement::GetId() const
{
    return m_nId;
}

std::string CGLElement::GetSpareText()
{
    return {};
}

int CGLElement::IsConveyorElement()
{
    return 0;
}

int CGLElement::IsMeasuring()
{
    return 0;
}

std::string CGLElement::GetHandlerName()
{
    return {};
}

void CGLElement::SetHandlerName(const std::string& /*strName*/)
{
}

// Leaves the choice of a new name to the document and returns the number that belongs to it.
// Without a document the result is 0 and strName keeps its value.
int CGLElement::NewCopyNumber(const std::string& strPrefix, std::string& strName) const
{
    if (m_pDocument == nullptr)
        return 0;
    int nNumber = 0;
    strName = m_pDocument->NewElementName(strPrefix, &nNumber);
    return nNumber;
}

// Appends the number as exactly five digits. Adding 100000 supplies the leading zeros: 42 becomes
// 100042, and its last five digits are 00042. From a larger number only the last five digits
// remain, so 123456 ends as 23456.
std::string CGLElement::NumberedName(const std::string& strPrefix, int n)
{
    // Widened before the addition, because an int near its upper limit would overflow.
    std::string strDigits = std::to_string(static_cast<long long>(n) + 100000);
    if (strDigits.size() > 5)
        strDigits = strDigits.substr(strDigits.size() - 5);
    return strPrefix + strDigits;
}

namespace
{
// The text less its last n characters, empty when it has no more than n. Characters, not bytes:
// a cut through a wide character's bytes would leave a name that the model file cannot hold.
std::string WithoutLastCharacters(const std::string& strText, int n)
{
    std::size_t nCut = strText.size();
    for (; n > 0 && nCut > 0; --n)
    {
        // One pass removes one character. For a followed by a two-byte é, the cut first drops to
        // the second byte, whose top bits are 10, and then moves back to the first byte, which
        // leaves a.
        --nCut;
        while (nCut > 0 && (static_cast<unsigned char>(strText[nCut]) & 0xC0) == 0x80)
            --nCut; // a continuation byte: the character began further back
    }
    // n is still above 0 when the text ran out before enough characters were removed.
    return n > 0 ? std::string() : strText.substr(0, nCut);
}
} // namespace

// Replaces the last five characters of the name, taken to be its old number: CV00012 with 42
// becomes CV00042. A name of five characters or fewer keeps no prefix. Nothing checks here whether
// the name or number is taken, so the caller must pass a free one.
void CGLElement::SetNameNumber(int n)
{
    // Saved before either value changes, as RestorePreviousName relies on this pair. A second
    // renumbering overwrites it.
    m_nPreviousId = m_nId;
    m_strPreviousName = m_strName;
    m_nId = n;
    m_strName = NumberedName(WithoutLastCharacters(m_strName, 5), n);
    if (m_strName != m_strPreviousName)
        CBASEWork::OnHolderRenamed(this, m_strPreviousName);
    if (m_pDocument)
        m_pDocument->OnElementRenamed(this);
}

// Returns 1 when the name was accepted. With bCheck at 0, or without a document, no check for
// duplicates takes place.
int CGLElement::Rename(const std::string& strName, int bCheck)
{
    const std::string strOld = m_strName;
    m_strName = strName;
    if (bCheck && m_pDocument)
    {
        // Names and numbers are both unique in a model: either taken by another element refuses.
        CGLElement* pSameName = m_pDocument->FindElementByName(strName);
        CGLElement* pSameNumber = m_pDocument->FindElementById(m_nId);
        if ((pSameName && pSameName != this) || (pSameNumber && pSameNumber != this))
        {
            // On refusal the old name is put back before either notification has run, so to others
            // nothing has happened.
            m_strName = strOld;
            return 0;
        }
    }
    // CBASEWork is told the old name, and only when the name differs; the document is told after
    // every accepted call.
    if (m_strName != strOld)
        CBASEWork::OnHolderRenamed(this, strOld);
    if (m_pDocument)
        m_pDocument->OnElementRenamed(this);
    return 1;
}

void CGLElement::SetDocument(CElementDocServices* pDocument)
{
    m_pDocument = pDocument;
}

std::string CGLElement::GetParentDeviceName()
{
    return m_pParentDevice ? m_pParentDevice->GetName() : std::string();
}

// Renames the parent itself, with the check for duplicates. A refusal is not reported: the parent
// then keeps its name.
void CGLElement::SetParentDeviceName(const std::string& strName)
{
    if (m_pParentDevice)
        m_pParentDevice->Rename(strName, 1);
}

// Follows the parents upwards and returns the last one, or this element when it has no parent. In
// a cycle through this element it stops one step before coming back: with A under B and B under A,
// a call on A returns B.
CGLElement* CGLElement::GetTopParent()
{
    CGLElement* p = this;
    // Bounded: a damaged model with a parent cycle must not hang the program.
    for (int n = 0; n < 100000 && p->GetParentDevice() && p->GetParentDevice() != this; ++n)
        p = p->GetParentDevice();
    return p;
}

// Walks the chain of attachments, not of parents, and begins one step up, so the element's own
// lock does not count.
bool CGLElement::HasLockedAncestor()
{
    int n = 0;
    // Bounded like GetTopParent: a damaged model with a cycle of attachments must not hang.
    for (CGLElement* p = GetAttachedTo(); p && n < 100000; p = p->GetAttachedTo(), ++n)
        if (p->GetLock())
            return true;
    return false;
}

// Two steps up the attachments: for a load attached to a hand that is attached to a worker, it
// gives the worker. The result is null when the hand itself is attached to nothing.
CGLElement* CGLElement::GetHolderOfHeld()
{
    if (!IsAttached() || GetAttachedTo() == nullptr)
        return nullptr;
    return GetAttachedTo()->GetAttachedTo();
}

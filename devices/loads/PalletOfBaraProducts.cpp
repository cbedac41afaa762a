// Product quantities of a carrier of loose goods and of the folding containers on its deck, and
// the handing out of pieces as new cartons.
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/ContainerQueries.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "kernel/DeviceMessage.h"
#include "kernel/TextFunctions.h"
#include "platform/Text.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
// Shared by the two-sided match in MatchesProduct and by the one-sided cuts in
// GetAvailableQuantity and FirstCartonOfStore, so changing it moves all of these rules together.
constexpr std::size_t KEY_LENGTH = 32;

// Null for a load that is not a carton, which is how the loops below skip containers and nested
// pallets.
CGLBoxOfCarton* AsCarton(CGLElement* p)
{
    return CachedCast<CGLBoxOfCarton>(p); // asked for every carton at each product question
}

CGLOricon* PalletOfBaraProductsAsContainer(CGLElement* p)
{
    return dynamic_cast<CGLOricon*>(p);
}
} // namespace

// Two codes match when they are equal, or when both reach 32 bytes and agree on those. Two 40-byte
// codes that differ only from byte 33 on are one product here, while "A1" and "A12" are not,
// because short codes must be equal in full.
bool CGLPalletOfBara::MatchesProduct(const std::string& strCarton, const std::string& strProduct)
{
    if (strCarton == strProduct)
        return true;
    // The key is the first 32 bytes of the model files' code page: a double-byte character
    // counts two.
    const std::string strA = CodePageBytes(strCarton), strB = CodePageBytes(strProduct);
    // Both lengths are tested first: a code shorter than the key must not match merely because it
    // is the start of a longer one.
    return strA.size() >= KEY_LENGTH && strB.size() >= KEY_LENGTH &&
           strA.compare(0, KEY_LENGTH, strB, 0, KEY_LENGTH) == 0;
}

// ---- Product queries ----

void CGLPalletOfBara::GetProductNameList(std::vector<std::string>& names)
{
    // Lists each code once, in the order the cartons of m_WorkList2 first show it. Codes are
    // compared whole here, so two long codes that MatchesProduct treats as one product both
    // appear.
    names.clear();
    for (CGLElement* p : m_WorkList2)
        if (CGLBoxOfCarton* c = AsCarton(p))
            if (std::find(names.begin(), names.end(), c->GetProductCode()) == names.end())
                names.push_back(c->GetProductCode());
}

// Sums the matching cartons of both lists. A quantity of -1 marks a carton whose stock does not
// run down, so one such carton makes the whole answer -1; callers must test for that before
// calculating with the result.
int CGLPalletOfBara::GetProductQuantity(const std::string& strProduct)
{
    int n = 0;
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
            if (CGLBoxOfCarton* c = AsCarton(p);
                c && MatchesProduct(c->GetProductCode(), strProduct))
            {
                if (c->GetQuantity() == -1)
                    return -1;
                n += c->GetQuantity();
            }
    return n;
}

// Gives the pieces in one full outer of the first matching carton: 4 inners of 6 pieces give 24.
// The result is 0 when nothing matches, and also when the carton has either packing figure at 0.
int CGLPalletOfBara::GetRequiredQuantity(const std::string& strProduct)
{
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
            if (CGLBoxOfCarton* c = AsCarton(p);
                c && MatchesProduct(c->GetProductCode(), strProduct))
                return c->GetInnersPerOuter() * c->GetInnerPieces();
    return 0;
}

// Unlike GetProductQuantity this asks loads of any type through CountItems, so pieces inside
// containers and nested pallets can count too. An answer of -1 from one load ends the walk and
// becomes the total.
int CGLPalletOfBara::CountProduct(const std::string& strProduct, const std::string& strExt)
{
    int n = 0;
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
        {
            // Every load is asked: cartons, pallets and carriers answer their pieces, others 0.
            const int nCount = p != nullptr ? p->CountItems(strProduct, strExt) : 0;
            if (nCount == -1)
                return -1;
            n += nCount;
        }
    return n;
}

// Answers from the first matching carton alone and does not add up later ones: 10 requested with 4
// in that carton gives 4. A carton at -1 grants the full request. False, with nCount at 0, means
// no carton matched.
bool CGLPalletOfBara::GetAvailableQuantity(const std::string& strProduct, int nRequested,
                                           int& nCount)
{
    for (CGLElement* p : m_WorkList2)
        if (CGLBoxOfCarton* c = AsCarton(p);
            c && (c->GetProductCode() == strProduct ||
                  CodePageLeft(c->GetProductCode(), KEY_LENGTH) == strProduct))
        {
            nCount = c->GetQuantity() == -1 ? nRequested : std::min(nRequested, c->GetQuantity());
            return true;
        }
    nCount = 0;
    return false;
}

// An empty code accepts the first carton, whatever it holds. The answer can be -1 for stock that
// does not run down, while 0 also stands for no match.
int CGLPalletOfBara::GetFirstCartonQuantity(const std::string& strProduct)
{
    for (CGLElement* p : m_WorkList2)
        if (CGLBoxOfCarton* c = AsCarton(p);
            c && (strProduct.empty() || c->GetProductCode() == strProduct))
            return c->GetQuantity();
    return 0;
}

// Returns 1 when l, w and h have been filled from the first match; on 0 they are left as the
// caller passed them.
int CGLPalletOfBara::GetProductBaraSize(const std::string& strProduct, float& l, float& w, float& h)
{
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
            if (CGLBoxOfCarton* c = AsCarton(p);
                c && MatchesProduct(c->GetProductCode(), strProduct))
            {
                c->GetBaraSize(l, w, h);
                return 1;
            }
    return 0;
}

// The whole amount goes to the first carton of m_WorkList with exactly this code. If there is
// none, nothing changes and the caller is not told.
void CGLPalletOfBara::AddProductQuantity(const std::string& strProduct, int n)
{
    for (CGLElement* p : m_WorkList)
        if (CGLBoxOfCarton* c = AsCarton(p); c && c->GetProductCode() == strProduct)
        {
            c->AddQuantity(n);
            return;
        }
}

// The product code is the first argument. With no arguments the code is empty and matches just a
// carton whose own code is empty; without a match the answer is an empty string.
std::string CGLPalletOfBara::GetCartonKubun(int nType, const std::vector<std::string>& args)
{
    const std::string strProduct = args.empty() ? std::string() : args[0];
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
            if (CGLBoxOfCarton* c = AsCarton(p); c && c->GetProductCode() == strProduct)
                return c->GetKubun(nType);
    return {};
}

// One entry per carton, repeats included, so the result does not line up index by index with
// GetProductNameList, which drops repeats.
void CGLPalletOfBara::GetLocationCodes(std::vector<std::string>& codes)
{
    codes.clear();
    for (CGLElement* p : m_WorkList2)
        if (CGLBoxOfCarton* c = AsCarton(p))
            codes.push_back(c->GetLocationCode());
}

// ---- Handing pieces out ----

CGLBoxOfCarton* CGLPalletOfBara::FirstCartonOfStore(const std::string& strProduct)
{
    // Not the two-sided rule of the queries: a code matches the carton's first 32 characters.
    for (CGLElement* p : m_WorkList2)
        if (CGLBoxOfCarton* c = AsCarton(p);
            c &&
            (strProduct.empty() || CodePageLeft(c->GetProductCode(), KEY_LENGTH) == strProduct ||
             c->GetProductCode() == strProduct))
            return c;
    return nullptr;
}

// The carton leaves the load's list before it is disposed of, so the list does not keep a pointer
// to it. The caller must not use pCarton afterwards.
void CGLPalletOfBara::DiscardCarton(CGLBoxOfCarton* pCarton)
{
    TakeOffLoad(pCarton);
    if (m_pDocument != nullptr)
        m_pDocument->RemoveElement(pCarton, 1);
    else
        delete pCarton;
}

// Makes a registered copy of pSource holding n pieces. The source's own quantity is not touched:
// each caller lowers it afterwards. Null comes back when there is no document to create the
// carton.
CGLBoxOfCarton* CGLPalletOfBara::NewCartonFrom(CGLBoxOfCarton* pSource, int n,
                                               const std::string& strUnit)
{
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    auto* pNew =
        pDoc != nullptr ? dynamic_cast<CGLBoxOfCarton*>(pDoc->CreateBoxOfCarton()) : nullptr;
    if (pNew == nullptr)
        return nullptr;
    // CopyCarton may overwrite the identity of the new carton, so its name and number are saved
    // before the copy and put back after it.
    const std::string strName = pNew->m_strName;
    const int nId = pNew->m_nId;
    pSource->CopyCarton(pNew);
    pNew->m_strName = strName; // the copy keeps the name and number the document gave it
    pNew->m_nId = nId;
    pNew->SetBarCode(pSource->GetBarCode());
    // Quantity and pack unit are set after the copy, so that the caller's values replace those of
    // the source.
    pNew->SetQuantity(n);
    pNew->SetPackUnit(strUnit);
    return pNew;
}

// Splits up to n pieces off the first matching carton of m_WorkList2 into a new carton, which is
// returned without being put on this pallet. With 4 inners of 6, a request for 100 as "outer"
// falls to 24, and to 20 if the source holds 20; the source is then empty and is discarded.
CGLElement* CGLPalletOfBara::TakeCartonOfProduct(const std::string& strProduct,
                                                 const std::string& strUnit, int n, int& nTaken)
{
    SetChanged(true);
    nTaken = 0;
    CGLBoxOfCarton* pSource = FirstCartonOfStore(strProduct);
    if (pSource == nullptr)
    {
        // An empty code means "whatever is there", so finding nothing is reported just for a named
        // product, and not while the document is in an alternate mode.
        if (!strProduct.empty() && (m_pDocument == nullptr || m_pDocument->GetAlternateMode() == 0))
            ReportDeviceMessage(this, 0, 1,
                                "DEBUG:指定された商品(%s)はこのパレット(%s)には乗っていません",
                                strProduct.c_str(), m_strName.c_str());
        return nullptr;
    }
    const int b = pSource->GetInnersPerOuter();
    const int d = pSource->GetInnerPieces();
    // A request of -1 asks for everything in the source carton.
    if (n == -1)
        n = pSource->GetQuantity();
    const std::string strLower = qtext::ToLower(strUnit);
    // Only "outer" and "inner" limit the amount to one pack. Other units, "bara" and the empty one
    // among them, leave it limited by stock alone.
    if (strLower == "outer")
        n = std::min(n, b != 0 ? b * d : pSource->GetOuterPieces());
    else if (strLower == "inner")
        n = std::min(n, b != 0 ? d : pSource->GetInnerPieces());
    if (pSource->GetQuantity() != -1)
        n = std::min(n, pSource->GetQuantity());
    // The copy is made before any stock is taken, so a failed creation leaves the source unchanged
    // and nTaken at 0.
    CGLBoxOfCarton* pNew = NewCartonFrom(pSource, n, strUnit);
    if (pNew == nullptr)
        return nullptr;
    nTaken = n;
    if (pSource->GetQuantity() != -1)
    {
        // A carton left with pieces stays on the pallet; one that is used up goes, so that no
        // empty carton is found first by the next request.
        if (pSource->GetQuantity() > n)
            pSource->AddQuantity(-n);
        else
            DiscardCarton(pSource);
    }
    m_nStatusFlags &= ~1;
    if (m_bAutoColor)
        UpdateAutoColor();
    return pNew;
}

// Maps 0, 1 and 2 to the unit names. An index outside that range becomes an empty unit, which sets
// no pack limit, rather than an error.
CGLElement* CGLPalletOfBara::TakeCartonOfUnit(const std::string& strProduct, int nUnit, int n,
                                              int& nTaken)
{
    static const char* const UNITS[3] = {"bara", "inner", "outer"};
    return TakeCartonOfProduct(strProduct, nUnit >= 0 && nUnit < 3 ? UNITS[nUnit] : "", n, nTaken);
}

// Short form without a unit, for callers that do not need the number taken; they can read it from
// the new carton's quantity.
CGLElement* CGLPalletOfBara::TakeCartonOfProduct(const std::string& strProduct, int nCount)
{
    int nTaken = 0;
    return TakeCartonOfProduct(strProduct, "", nCount, nTaken);
}

// Works on the whole load, where TakeCartonOfProduct draws on one carton. MakeSplitCarton receives
// the total from CountProduct and sets nTaken, and just that many pieces are then removed,
// possibly from several loads.
CGLElement* CGLPalletOfBara::SplitOffCarton(const std::string& strProduct,
                                            const std::string& strExt, int nUnitIndex, int n,
                                            int& nTaken)
{
    CGLBoxOfCarton* pNew = MakeSplitCarton(this, strProduct, strExt, nUnitIndex,
                                           CountProduct(strProduct, strExt), n, nTaken);
    if (pNew == nullptr)
        return nullptr;
    m_nStatusFlags &= ~1;
    TakeProductQuantity(strProduct, strExt, nTaken);
    return pNew;
}

// Replaces part of one carton by separate outer, inner and loose cartons on the work list. With 4
// inners of 6 and 65 pieces: 65 / 24 gives 2 outers, the remaining 17 give 2 inners, and 65 % 6
// leaves 5 loose pieces. That makes 5 cartons and 48 + 12 + 5 = 65 pieces.
bool CGLPalletOfBara::BreakDownProduct(const std::string& strProduct, int nRequested, int& nCartons,
                                       int& nOuters, int& nInners, int& nLoose, int& nTaken)
{
    nCartons = nOuters = nInners = nLoose = nTaken = 0;
    CGLBoxOfCarton* pSource = nullptr;
    for (CGLElement* p : m_WorkList2)
        if (CGLBoxOfCarton* c = AsCarton(p); c && c->GetProductCode() == strProduct)
        {
            pSource = c;
            break;
        }
    if (pSource == nullptr)
        return false;
    const int b = pSource->GetInnersPerOuter();
    const int d = pSource->GetInnerPieces();
    // Without inners per outer or pieces per inner there is nothing to divide by.
    if (b <= 0 || d <= 0)
        return false;
    // A source at -1 supplies the full request; otherwise its stock is the limit.
    const int f =
        pSource->GetQuantity() == -1 ? nRequested : std::min(nRequested, pSource->GetQuantity());
    nOuters = f / (b * d);
    nInners = (f % (b * d)) / d;
    // The remainder by d alone is enough, because an outer is itself a whole number of inners.
    nLoose = f % d;
    // The 1 is for the loose carton, which is made even when the division leaves no pieces over.
    nCartons = nOuters + nInners + 1;
    nTaken = f;
    // Outers first, then inners, then the loose pieces, each put at the head of the work list.
    // They are listed in the document as every load a pallet holds is: the closing document
    // deletes them and a save finds them (unlisted, they would be lost and leak).
    const auto make = [&](int nQuantity, const char* pszUnit)
    {
        if (CGLBoxOfCarton* pNew = NewCartonFrom(pSource, nQuantity, pszUnit))
        {
            pNew->SetBarCode("dummy");
            pNew->SetParentLink(this);
            // Inserting at the head reverses the order of making: in the end the loose carton is
            // first, then the inners, then the outers.
            m_WorkList.insert(m_WorkList.begin(), pNew);
        }
    };
    for (int i = 0; i < nOuters; ++i)
        make(b * d, "OUTER");
    for (int i = 0; i < nInners; ++i)
        make(d, "INNER");
    make(nLoose, "BARA");
    // This comes after the copies because DiscardCarton may end the life of pSource, which each
    // copy reads from.
    if (pSource->GetQuantity() != -1)
    {
        if (nRequested < pSource->GetQuantity())
            pSource->AddQuantity(-f);
        else
            DiscardCarton(pSource);
    }
    return true;
}

// Removes up to n pieces, m_WorkList first and then m_WorkList2, passing each load just what is
// still missing. For n = 10, a work list that gives 4 leaves 6 to be asked of m_WorkList2. Nested
// carriers repeat the same walk. The result is below n when the loads run out.
int CGLPalletOfBara::TakeProductQuantity(const std::string& strProduct, const std::string& strExt,
                                         int n)
{
    int nTaken = 0;
    for (CElementList* pList : {&m_WorkList, &m_WorkList2})
    {
        CElementList loads = *pList; // emptied cartons leave the list during the walk
        for (CGLElement* p : loads)
        {
            if (nTaken >= n)
                return nTaken;
            if (CGLBoxOfCarton* c = AsCarton(p))
            {
                nTaken += c->TakeProductQuantity(strProduct, strExt, n - nTaken);
                // An emptied carton is dropped only from m_WorkList2; one on m_WorkList stays
                // there with quantity 0.
                if (pList == &m_WorkList2 && c->GetQuantity() == 0)
                    DiscardCarton(c);
            }
            else if (auto* b = dynamic_cast<CGLPalletOfBara*>(p))
                nTaken += b->TakeProductQuantity(strProduct, strExt, n - nTaken);
            else if (auto* pPallet = dynamic_cast<CGLPallet*>(p))
                nTaken += pPallet->TakeProductQuantity(strProduct, strExt, n - nTaken);
            else if (p != nullptr)
                nTaken += p->TakePieceFromLoad(strProduct, n - nTaken); // any other load
        }
    }
    return nTaken;
}

// ---- Folding containers on the deck ----

int CGLPalletOfBara::CountCompleteOriconsWithProduct(const std::string& strProduct)
{
    // The leading :: is needed in these forwarding methods, because a member of the same name
    // hides the shared function. The flag here restricts the count to complete containers, and the
    // next method passes false to drop that condition.
    return ::CountContainersWithProduct(m_WorkList, strProduct, true);
}

int CGLPalletOfBara::CountContainersWithProduct(const std::string& strProduct)
{
    return ::CountContainersWithProduct(m_WorkList, strProduct, false);
}

int CGLPalletOfBara::SumProductInContainers(const std::string& strProduct)
{
    return ::SumProductInContainers(m_WorkList, strProduct);
}

int CGLPalletOfBara::FindSmallestContainerWithProduct(const std::string& strProduct, int& nCount)
{
    return ::FindSmallestContainerWithProduct(m_WorkList, strProduct, nCount);
}

int CGLPalletOfBara::FindLastCompleteContainer(const std::string& strProduct, int& nCount)
{
    return ::FindLastCompleteContainer(m_WorkList, strProduct, nCount);
}

// Moves the containers chosen by FindCompleteContainers from the deck to the end of out and
// reports how many there were and how many pieces of the product they hold.
void CGLPalletOfBara::TakeCompleteContainers(CElementList& out, const std::string& strProduct,
                                             int n, int& nContainers, int& nPieces)
{
    const std::vector<int> positions = FindCompleteContainers(m_WorkList, strProduct, n);
    nContainers = static_cast<int>(positions.size());
    nPieces = 0;
    // The pieces are added up before anything is taken off, while the positions still point at the
    // right loads.
    for (int nAt : positions)
        nPieces += PalletOfBaraProductsAsContainer(m_WorkList[static_cast<std::size_t>(nAt)])
                       ->GetProductQuantity(strProduct);
    // Inserting at this fixed place while walking backwards restores deck order: for positions 1
    // and 3, load 3 goes in first and load 1 in front of it, after whatever out already held.
    // Taking 3 first also keeps position 1 valid.
    const std::size_t nFirst = out.size();
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) // later positions first
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(nFirst), TakeChildAt(*it));
}

CGLElement* CGLPalletOfBara::PickFromContainerAt(int nPosition, const std::string& strProduct,
                                                 int n)
{
    // The position comes from the caller and may be out of date, so one outside the list gives
    // null instead of a bad access.
    if (nPosition < 0 || nPosition >= static_cast<int>(m_WorkList.size()))
        return nullptr;
    return PickFromContainer(m_WorkList[static_cast<std::size_t>(nPosition)], strProduct, n);
}

CGLOricon* CGLPalletOfBara::TakeSmallestContainer(const std::string& strProduct, int n, int& nHeld,
                                                  int& nLeft, int& nNeeded)
{
    // The shared function chooses the container but takes it off through TakeChildAt, so that this
    // carrier does its own removal work. TakeProductFromContainers below uses the same callback.
    return ::TakeSmallestContainer(m_WorkList, strProduct, n, nHeld, nLeft, nNeeded,
                                   [this](int nAt) { return TakeChildAt(nAt); });
}

void CGLPalletOfBara::TakeProductFromContainers(CElementList& out, CGLOricon*& pLast,
                                                const std::string& strProduct, int n, int& nPieces,
                                                int& nLeft, int& nNeeded, int& nToTake)
{
    ::TakeProductFromContainers(m_WorkList, out, pLast, strProduct, n, nPieces, nLeft, nNeeded,
                                nToTake, [this](int nAt) { return TakeChildAt(nAt); });
}

CGLElement* CGLPalletOfBara::FindContainersWithProduct(const std::string& strProduct,
                                                       const std::string& strUnit, int n,
                                                       int& nTotal)
{
    // m_WorkList2 is passed ahead of m_WorkList, the reverse of the order in which the product
    // queries above walk them.
    return GatherFromContainers({&m_WorkList2, &m_WorkList}, strProduct, strUnit, n, nTotal,
                                m_pDocument);
}

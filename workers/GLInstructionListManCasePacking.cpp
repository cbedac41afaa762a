// The packing of picked pieces into cases, loose pieces, item containers or pallets after a
// pick by product code.
#include "data/PickingRecords.h"
#include "devices/loads/BoxOfCarton.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "elements/ElementDocServices.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "platform/Text.h"
#include "workers/CasePacking.h"
#include "workers/GLInstructionListMan.h"

#include <algorithm>
#include <string>

#include "platform/Safeguards.h"

namespace
{
// Both an empty key and the text "UNKNOWN" stand for no particular barcode; FindReceiver and
// FirstWithBarCode then accept the first load they come to.
bool IsWildcard(const std::string& strKey)
{
    return strKey.empty() || strKey == "UNKNOWN";
}

// List order decides: with a wildcard key the first real load wins, and with duplicate barcodes
// the earliest one does. Null entries are skipped.
CGLElement* FirstWithBarCode(CElementList& list, const std::string& strKey)
{
    // A placeholder carried to address a lifter holds no pieces: it is never the receiver.
    for (CGLElement* p : list)
        if (p != nullptr && !p->IsDummy() && (IsWildcard(strKey) || p->GetBarCode() == strKey))
            return p;
    return nullptr;
}

// Level 0 or below is the worker itself, 1 a load the worker carries, and deeper levels a load
// inside a carried pallet. The held load is asked before the two work lists, so it wins when
// several loads match. Null means that nothing matched.
CGLElement* FindReceiver(CGLInstructionListMan& w, int nLevel, const std::string& strKey)
{
    if (nLevel <= 0)
        return &w;
    CGLElement* pHeld = w.GetHeldLoad();
    if (nLevel == 1)
    {
        // A held load with another barcode does not end the search; the work lists still get their
        // turn.
        if (pHeld != nullptr && (IsWildcard(strKey) || pHeld->GetBarCode() == strKey))
            return pHeld;
        if (CGLElement* p = FirstWithBarCode(w.GetWorkList(), strKey))
            return p;
        return FirstWithBarCode(w.GetWorkList2(), strKey);
    }
    auto inside = [&](CGLElement* p) -> CGLElement*
    {
        // The worker's own level is already used up by stepping into p, so a search for level 3
        // asks each carried pallet for its level 2. Loads that are not pallets are not entered.
        return p != nullptr && !p->IsDummy() && p->IsPallet()
                   ? p->FindWork(nLevel - 1, strKey, 0, 0)
                   : nullptr;
    };
    if (CGLElement* p = inside(pHeld))
        return p;
    for (CElementList* pList : {&w.GetWorkList(), &w.GetWorkList2()})
        for (CGLElement* pLoad : *pList)
            if (CGLElement* p = inside(pLoad))
                return p;
    return nullptr;
}

// Does nothing when p is null or is not a CBASEWork, since the cast then gives null; callers need
// not check the kind of load first.
void SetDestPallet(CGLElement* p, const std::string& strCode)
{
    if (auto* pWork = dynamic_cast<CBASEWork*>(p))
        pWork->SetDestBarCode(strCode);
}

// Holds what one packing call shares between its lines: the worker, the packing settings, the
// document that creates loads and the receiver to fall back on. The settings are kept by
// reference, so they must outlive the packer. The document may be null, and each method that
// creates a load through it checks for that.
class CPacker
{
public:
    CPacker(CGLInstructionListMan& w, const SCasePacking& packing, CGLElement* pReceiver)
        : m_w(w), m_packing(packing), m_pDoc(DocumentOf(w.GetDocument())), m_pReceiver(pReceiver)
    {
    }

    // A load its holder refuses goes to the receiver, else stays with the worker: a case or a
    // piece made here is in no list of the caller's, and held by nobody it would be lost.
    void Give(CGLElement* pHolder, CGLElement* pLoad)
    {
        if (pHolder->AddBox(pLoad) != 0)
            return;
        // The receiver is skipped when it is the holder that has just refused, and when it is the
        // worker, whose turn comes next anyway.
        if (pHolder != m_pReceiver && m_pReceiver != &m_w && m_pReceiver->AddBox(pLoad) != 0)
            return;
        // KeepLoad is the last resort, reached only when the worker's own AddBox refuses too.
        if (m_w.AddBox(pLoad) == 0)
            m_w.KeepLoad(pLoad);
    }

    // The item container or pallet of the receiver with the item-case barcode, made when there
    // is none.
    CGLElement* FindOrMakeItemContainer(CGLElement* pReceiver, bool bPallet, bool bDestIsItself)
    {
        const std::string& strCode = m_packing.strItemCaseBarCode;
        CGLElement* pFound = pReceiver->FindWork(1, strCode, 0, 0);
        // The barcode must match: for an empty one the search would answer whatever load
        // comes first, and the pieces would go into a load that is no container of theirs.
        if (pFound != nullptr && pFound != pReceiver && pFound->GetBarCode() == strCode)
            return pFound;
        if (m_pDoc == nullptr)
            return nullptr;
        CGLElement* pNew = bPallet ? m_pDoc->CreatePallet() : m_pDoc->CreateOricon();
        if (pNew == nullptr)
            return nullptr;
        const float* s = m_packing.afItemCaseSize;
        pNew->SetSize(s[0], s[1], s[2]);
        pNew->SetBarCode(strCode);
        // With bDestIsItself the container bears its own barcode as destination; otherwise it gets
        // the base destination, and only when a base count is set. A container that was found
        // rather than made keeps the destination it has.
        if (bDestIsItself)
            SetDestPallet(pNew, strCode);
        else if (m_packing.nBase > 0)
            SetDestPallet(pNew, m_packing.strBaseDestPallet);
        // Even if the receiver refuses the new container, it is still returned, and the pieces go
        // into it wherever Give has left it.
        Give(pReceiver, pNew);
        return pNew;
    }

    // A new case: from the reference device, or a folding container of the case size.
    CGLElement* MakeCase()
    {
        if (m_packing.bCasesFromRefDevice)
        {
            // A missing document, an empty device name, an unknown device and a failed creation
            // all end in the same message and a null case, on which PackLine returns false.
            CElementDocServices* pServices = m_w.GetDocument();
            CGLElement* pRef = pServices != nullptr && !m_packing.strCaseRefDevice.empty()
                                   ? pServices->FindElementByName(m_packing.strCaseRefDevice)
                                   : nullptr;
            CGLElement* pCase = pRef != nullptr ? pRef->CreatePallet() : nullptr;
            if (pCase == nullptr)
                ShowMessageBox(451u);
            return pCase;
        }
        CGLElement* pCase = m_pDoc != nullptr ? m_pDoc->CreateOricon() : nullptr;
        if (pCase != nullptr)
        {
            const float* s = m_packing.afCaseSize;
            pCase->SetSize(s[0], s[1], s[2]);
        }
        return pCase;
    }

    // Makes a further carton for a split, with n pieces. The quantity is set after CopyCarton so
    // that n stands whatever the copy brought over. Null when there is no document or no carton
    // could be created.
    CGLBoxOfCarton* CopyOf(CGLBoxOfCarton* pCarton, int n)
    {
        auto* pNew = m_pDoc != nullptr ? dynamic_cast<CGLBoxOfCarton*>(m_pDoc->CreateBoxOfCarton())
                                       : nullptr;
        if (pNew == nullptr)
            return nullptr;
        pCarton->CopyCarton(pNew);
        pNew->SetQuantity(n);
        return pNew;
    }

    // The case takes over the carton's category texts and sorting code (and the item container
    // too when the type says so).
    void TakeOverTexts(CGLElement* pCase, CGLBoxOfCarton* pCarton, CGLElement* pContainer)
    {
        auto copy = [pCarton](CGLElement* p)
        {
            for (int k = 1; k <= 3; ++k)
                p->SetTextByKind(k, pCarton->GetKubun(k));
            p->SetShiwakeCode(pCarton->GetShiwakeCode());
        };
        // The item container is written again for each case made, so it ends up with the texts of
        // the last one.
        copy(pCase);
        if (m_packing.strCaseType == "ORICON_AND_BARA_INTO_ITEM_ORICON")
            copy(pContainer);
    }

    // The barcode and destination are set before the piece is handed over, so the container
    // already sees them when it is asked to take it.
    void GivePiece(CGLBoxOfCarton* pPiece, const std::string& strName, CGLElement* pContainer)
    {
        pPiece->SetBarCode(strName);
        if (m_packing.nBase > 0)
            SetDestPallet(pPiece, m_packing.strBaseDestPallet);
        Give(pContainer, pPiece);
    }

    // nPieces loose pieces named "<code>B<i0 + 1>" on; the carton itself is the first when given.
    void PackLoose(CGLBoxOfCarton* pCarton, bool bCartonUnused, int nPieces, int i0,
                   const std::string& strCode, CGLElement* pContainer)
    {
        // The carton stays the model for the copies even after it has been given away as the first
        // piece or put into a case; each copy gets its own barcode in GivePiece.
        CGLBoxOfCarton* pModel = pCarton;
        for (int i = 0; i < nPieces; ++i)
        {
            CGLBoxOfCarton* pPiece = nullptr;
            if (i == 0 && bCartonUnused)
            {
                // The carton may still stand for the whole picked quantity, so it is cut down to
                // one piece; the copies stand for the rest.
                pPiece = pCarton;
                pPiece->SetQuantity(1);
            }
            else
                pPiece = CopyOf(pModel, 1);
            if (pPiece == nullptr)
                return;
            GivePiece(pPiece, qtext::Format("%sB%d", strCode.c_str(), i0 + i + 1), pContainer);
        }
    }

    // Packs the carton of one result line by its case count: 1 puts it whole into a case named by
    // the plain code, 0 or less makes loose pieces, and more splits it into numbered cases. False
    // means that a case or a carton copy could not be made, and it stops the whole packing.
    bool PackLine(const CPickingResultInfo& r, CGLBoxOfCarton* pCarton, CGLElement* pContainer)
    {
        const std::string& strCode = r.m_strText3;
        const int nRequested = r.m_nValue1, nPicked = r.m_nValue2, nCases = r.m_nValue4;
        if (m_packing.bPieceSize)
        {
            // The size goes on before any branch below makes copies from this carton.
            const float* s = m_packing.afPieceSize;
            pCarton->SetSize(s[0], s[1], s[2]);
            pCarton->SetBaraSize(s[0], s[1], s[2]);
        }
        if (nCases == 1)
        {
            CGLElement* pExisting = pContainer->FindWork(1, strCode, 0, 0);
            // As for the item container: only a load that bears the case barcode is the case.
            if (pExisting != nullptr && pExisting != pContainer &&
                pExisting->GetBarCode() == strCode)
            {
                // Here the carton joins a case already in the container, for instance one made by
                // an earlier line with the same code. That case keeps its own texts.
                Give(pExisting, pCarton);
                return true;
            }
            CGLElement* pCase = MakeCase();
            if (pCase == nullptr)
                return false;
            pCase->SetBarCode(strCode);
            Give(pCase, pCarton);
            TakeOverTexts(pCase, pCarton, pContainer);
            Give(pContainer, pCase);
            return true;
        }
        // Numbering resumes where the base count says: 10 requested with a base of 4 gives i0 = 6,
        // so the next loose piece is B7. Without a base it begins at B1.
        const int i0 = m_packing.nBase > 0 ? nRequested - m_packing.nBase : 0;
        if (nCases <= 0)
        {
            if (nPicked == 1 && m_packing.nBase <= 0)
            {
                // A single piece without a base bears the plain code, with no B number.
                pCarton->SetQuantity(1);
                pCarton->SetBarCode(strCode);
                Give(pContainer, pCarton);
                return true;
            }
            PackLoose(pCarton, true, nPicked, i0, strCode, pContainer);
            return true;
        }
        // Split into cases of p pieces; fewer requested than cases gives no whole case, so every
        // piece goes loose.
        const int p = nRequested / nCases;
        if (p <= 0)
        {
            PackLoose(pCarton, true, nPicked, i0, strCode, pContainer);
            return true;
        }
        int nIndex = 0, nTake = p;
        if (m_packing.nBase > 0)
        {
            // The base count tells how many pieces are still to come, so k is the number already
            // dealt with. With 12 requested, 3 cases and a base of 7, p = 4 and k = 5: packing
            // starts at index 1 (case S2) with 3 pieces, and S3 then takes 4. The clamp keeps k
            // from going negative when the base exceeds the request.
            const int k = std::max(nRequested - m_packing.nBase, 0);
            nIndex = k / p;
            nTake = p - k % p;
        }
        pCarton->SetOuterPieces(p);
        int nLeft = nPicked;
        bool bCartonUnused = true;
        while (nIndex < nCases && nLeft > 0)
        {
            CGLElement* pCase = MakeCase();
            if (pCase == nullptr)
                return false;
            // A short pick leaves the last case part full: 5 picked with p = 3 gives cases of 3
            // and 2.
            const int n = std::min(nTake, nLeft);
            CGLBoxOfCarton* pPart = nullptr;
            if (bCartonUnused)
            {
                pPart = pCarton;
                pPart->SetQuantity(n);
                bCartonUnused = false;
            }
            else
                pPart = CopyOf(pCarton, n);
            if (pPart == nullptr)
                return false;
            pCase->SetBarCode(qtext::Format("%sS%d", strCode.c_str(), nIndex + 1));
            Give(pCase, pPart);
            TakeOverTexts(pCase, pPart, pContainer);
            Give(pContainer, pCase);
            ++nIndex;
            nLeft -= n;
            // Only the first case can be a partial one being continued; those after it start empty
            // and take p pieces.
            nTake = p;
        }
        // Reached when the cases run out before the pieces. If the loop never ran, because the
        // start index was already past the last case, the carton is still unused and becomes the
        // first loose piece; otherwise it stays in its case and only copies are made.
        if (nLeft > 0)
            PackLoose(pCarton, bCartonUnused, nLeft, 0, strCode, pContainer);
        return true;
    }

private:
    CGLInstructionListMan& m_w;
    const SCasePacking& m_packing;
    CQoremuDoc* m_pDoc;
    CGLElement* m_pReceiver;
};
} // namespace

// Finds the receiver, picks the container inside it by case type, then packs the cartons line by
// line. A missing receiver or container returns true with the cartons untouched; false comes only
// from a line that could not be packed, and the lines after it are then not packed.
bool PackPickedCartons(CGLInstructionListMan& w, const SCasePacking& packing,
                       const std::vector<CGLBoxOfCarton*>& cartons, const CObList& results)
{
    CGLElement* pReceiver = FindReceiver(w, packing.nReceiverLevel, packing.strReceiverKey);
    if (pReceiver == nullptr)
        return true;
    CPacker packer(w, packing, pReceiver);
    // Any case type not named below packs straight into the receiver.
    CGLElement* pContainer = pReceiver;
    const std::string& strType = packing.strCaseType;
    if (strType == "ORICON_AND_BARA_INTO_ITEM_ORICON")
    {
        // Checked first so that no empty item container is made for this type.
        if (cartons.empty())
            return true;
        pContainer = packer.FindOrMakeItemContainer(pReceiver, false, false);
    }
    else if (strType == "BARA_INTO_ORICON")
        pContainer = packer.FindOrMakeItemContainer(pReceiver, false, true);
    else if (strType == "ORICON_AND_BARA_INTO_PALLET")
        pContainer = packer.FindOrMakeItemContainer(pReceiver, true, false);
    if (pContainer == nullptr)
        return true;
    std::size_t nNext = 0;
    for (CObject* pObject : results)
    {
        auto* r = dynamic_cast<CPickingResultInfo*>(pObject);
        // Cartons pair in order with the results that have a picked quantity; the others use up no
        // carton. With picked quantities 5, 0 and 2, the first carton goes to the first result and
        // the second to the third. A null carton still uses up its place, which keeps the later
        // pairs aligned.
        if (r == nullptr || r->m_nValue2 <= 0 || nNext >= cartons.size())
            continue;
        CGLBoxOfCarton* pCarton = cartons[nNext++];
        if (pCarton == nullptr)
            continue;
        if (!packer.PackLine(*r, pCarton, pContainer))
            return false;
    }
    return true;
}

#pragma once

#include <string>
#include <vector>

class CGLBoxOfCarton;
class CGLElement;
class CGLInstructionListMan;
class CObList;

// What the case packing after a pick by product code is told: where the receiver is, how the
// picked pieces are packed and the sizes of what it makes.
struct SCasePacking
{
    int nReceiverLevel = 0;     // 0 the worker, 1 a load it carries, 2 and more inside one
    std::string strReceiverKey; // the barcode of the receiver ("" or "UNKNOWN": the first)
    // "BARA_INTO_ORICON", "ORICON_AND_BARA", "ORICON_AND_BARA_INTO_ITEM_ORICON",
    // "ORICON_AND_BARA_INTO_PALLET"; anything else packs into the receiver itself.
    std::string strCaseType;
    std::string strItemCaseBarCode;
    float afItemCaseSize[3] = {1.0f, 1.0f, 1.0f};
    float afCaseSize[3] = {0.4f, 0.3f, 0.2f};
    float afPieceSize[3] = {0.2f, 0.2f, 0.2f};
    bool bPieceSize = false; // the cartons take the piece size
    // New cases come from this element's load making (empty: folding containers of the case
    // size made by the document).
    std::string strCaseRefDevice;
    bool bCasesFromRefDevice = false;
    // Numbering base (0 or less: none) and the destination pallet barcode of its pieces.
    int nBase = 0;
    std::string strBaseDestPallet;
};

// The picked cartons (one per picking result record with picked pieces, in the order of the
// records, CPickingResultInfo) packed into cases and loose pieces of the receiver. The n-th case
// of a line is named (barcode) "<case barcode>S<n>", the n-th loose piece "<case barcode>B<n>".
// False when the packing stopped because no case could be made (message 451); what was packed
// stays packed, the rest of the cartons stay as they are.
bool PackPickedCartons(CGLInstructionListMan& w, const SCasePacking& packing,
                       const std::vector<CGLBoxOfCarton*>& cartons, const CObList& results);

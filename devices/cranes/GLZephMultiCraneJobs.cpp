// The double-carriage crane's job messages built from an instruction: single jobs from one half,
// jobs in which one carriage moves the front pallet aside for the other, pairs with new cells or
// with the carriages exchanged. Each builder reads the instruction and writes a new message.
#include "devices/cranes/GLZephMultiCrane.h"
#include "devices/cranes/MultiCranePlanMessages.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"

#include <string>
#include <string_view>

#include "platform/Safeguards.h"

namespace
{
using SCell = CGLMultiCrane::SCell;
using qmulticrane::CParamName;

// Copies selected parameters of an instruction into a newly allocated message, and the parameter's
// name alone decides whether it travels as int, float, bool or text. Names without a suffix belong
// to carriage 1 and names ending in 2 to carriage 2, so a builder moves work between carriages by
// changing the suffix between reading and writing. BuildPlainJob and BuildPlainPair read the cells
// from the instruction itself; the other builders take them from the caller. The source is only
// read, the caller owns the result, and a message type that a builder does not handle yields an
// empty message, not null.
enum class EKind
{
    Int,
    Float,
    Text,
    Bool
};

// A job parameter's type follows its name.
EKind KindOf(std::string_view s)
{
    // The tests look at prefixes, so the carriage suffix does not change the kind: m_nBay and
    // m_nBay2 are both Int. A new numeric parameter without one of these prefixes needs its own
    // test here, or it is copied as text.
    if (s.starts_with("m_n"))
        return EKind::Int;
    // ZDisplacement is matched as a whole name, unlike PalletSize, which also covers PalletSize2.
    if (s.starts_with("m_f") || s.starts_with("PalletSize") || s == "ZDisplacement")
        return EKind::Float;
    if (s.starts_with("bBatchLast") || s == "bChangeActionList")
        return EKind::Bool;
    // SeqID, BatchID and SectionType match no test above and are therefore carried as text, as are
    // the m_str names.
    return EKind::Text;
}

// Writes S's parameter strFrom into M as strTo; a parameter S lacks reads as 0 or empty.
void Put(CMessage& m, std::string_view strTo, const CMessage& s, std::string_view strFrom)
{
    // The target name picks the type for both the read and the write, so strFrom must name a
    // parameter of the same kind. The callers keep to this by changing only the suffix.
    switch (KindOf(strTo))
    {
    case EKind::Int:
        m.SetIntParam(strTo, s.GetIntParam(strFrom));
        break;
    case EKind::Float:
        m.SetFloatParam(strTo, static_cast<float>(s.GetFloatParam(strFrom)));
        break;
    case EKind::Bool:
        m.SetBoolParam(strTo, s.GetBoolParam(strFrom));
        break;
    case EKind::Text:
        m.SetStringParam(strTo, CGLCrane::TextParam(s, strFrom));
        break;
    }
}

void Same(CMessage& m, const CMessage& s, std::string_view strName)
{
    Put(m, strName, s, strName);
}

void PutCell(CMessage& m, std::string_view strEnd, SCell c, bool bStoring)
{
    // Storing and retrieval keep their rack cell under different names. BuildPlainJob and
    // BuildPlainPair choose between the same two sets when they read an instruction, so the names
    // must stay in step with theirs.
    if (bStoring)
    {
        m.SetIntParam(CParamName("m_nBank", strEnd), c.nBank);
        m.SetIntParam(CParamName("m_nBay", strEnd), c.nBay);
        m.SetIntParam(CParamName("m_nLevel", strEnd), c.nLevel);
    }
    else
    {
        m.SetIntParam(CParamName("m_nCraneBankDestination", strEnd), c.nBank);
        m.SetIntParam(CParamName("m_nCraneBayDestination", strEnd), c.nBay);
        m.SetIntParam(CParamName("m_nCraneLevelDestination", strEnd), c.nLevel);
    }
}

void PutOrigin(CMessage& m, std::string_view strEnd, SCell c)
{
    // The original cell is where a carriage picks up a pallet that it moves within the rack; only
    // the front relocation jobs write it.
    m.SetIntParam(CParamName("m_nCraneBankOriginal", strEnd), c.nBank);
    m.SetIntParam(CParamName("m_nCraneBayOriginal", strEnd), c.nBay);
    m.SetIntParam(CParamName("m_nCraneLevelOriginal", strEnd), c.nLevel);
}

// The destination kept from before the section's frame was applied, when there is one.
void KeptDestinations(CMessage& m, std::string_view strToEnd, const CMessage& s,
                      std::string_view strFromEnd)
{
    for (const char* psz : {"m_fXDestination", "m_fYDestination", "m_fZDestination"})
    {
        const double dOld = s.GetFloatParam(CParamName(psz, "Old", strFromEnd));
        // Each axis is decided on its own, and a kept value of 0 counts as absent. With
        // m_fXDestinationOld at 12.5 and m_fXDestination at 3.0, 12.5 is written; with the old
        // value at 0 or missing, 3.0 is.
        const double d = dOld != 0.0 ? dOld : s.GetFloatParam(CParamName(psz, strFromEnd));
        m.SetFloatParam(CParamName(psz, strToEnd), static_cast<float>(d));
    }
}

bool IsRetrievalType(int t)
{
    return t == 3 || t == 6;
}

// The storage-system variant's transfers between a rack cell and a chute (carriage 1's own).
bool IsTransferType(int t)
{
    return t == 7 || t == 8;
}
} // namespace

// Builds a job for one carriage from either half of the instruction. nHalf selects only the suffix
// that is read; what is written has carriage 1's plain names, so half 2's m_strPalletName2 arrives
// as m_strPalletName. The cell comes from the caller and is not checked here.
CMessage* CGLZephMultiCrane::MakeSingleFromHalf(SCell cell, const CMessage* pSource, int nHalf,
                                                bool bWorkNames) const
{
    const CMessage& s = *pSource;
    const std::string_view h = nHalf == 1 ? "" : "2";
    // The chosen half's own type selects the branch, so the two halves of one instruction may give
    // jobs of different kinds.
    const int nType = s.GetIntParam(CParamName("m_nMessageType", h));
    auto* m = new CMessage;
    if (nType == 2)
    {
        KeptDestinations(*m, "", s, h);
        for (const char* psz : {"PalletSize", "SectionType", "m_strDestinationElementName",
                                "m_strPalletName", "m_strWorkDestination"})
            Put(*m, psz, s, CParamName(psz, h));
        m->SetIntParam("m_nMessageType", nType);
        PutCell(*m, "", cell, true);
        Put(*m, "m_nDepalltizeCount", s, CParamName("m_nDepalltizeCount", h));
        // In the messages built here, mode 4 marks a single storing, 3 a single retrieval, 5 a job
        // with a front relocation, 8 a storing pair and 7 a retrieval pair.
        m->SetIntParam("m_nNyuSyukoMode", 4);
    }
    else if (IsRetrievalType(nType) || (IsTransferType(nType) && ServesChuteTransfers()))
    {
        // On the variant with chutes, a transfer to or from a chute names its rack cell and
        // pallet as a retrieval does; without chutes it is no job of this crane.
        PutCell(*m, "", cell, false);
        m->SetIntParam("m_nMessageType", nType);
        for (const char* psz : {"m_strIOSecitionName", "m_strBarcode", "m_strGroup"})
            Put(*m, psz, s, CParamName(psz, h));
        // The exit number has no second-half form, so it is read without the suffix for both
        // halves.
        Same(*m, s, "m_nCraneExitNO");
        for (const char* psz : {"m_strDestination", "m_strPalletName", "m_strPalletDestination",
                                "m_strPalletReturnDestination", "m_nDepalltizeCount"})
            Put(*m, psz, s, CParamName(psz, h));
        m->SetIntParam("m_nNyuSyukoMode", 3);
    }
    else
        return m;
    // Both work names are copied as they stand, whichever half is used; only the remaining
    // parameters follow nHalf.
    if (bWorkNames)
    {
        Same(*m, s, "m_strWorkName");
        Same(*m, s, "m_strWorkName2");
    }
    Same(*m, s, "ZDisplacement");
    for (const char* psz : {"m_nPurpose", "SeqID", "BatchID", "m_strBunkiCode", "bBatchLast"})
        Put(*m, psz, s, CParamName(psz, h));
    return m;
}

CMessage* CGLZephMultiCrane::MakeSingleJobFromHalf1(SCell cell, const CMessage* pSource) const
{
    return MakeSingleFromHalf(cell, pSource, 1, true);
}

// The result looks like any other single job, with unsuffixed names, although its content comes
// from the second half. The plan uses it when a pair is split, so that the second pallet keeps its
// own destination and identifiers.
CMessage* CGLZephMultiCrane::MakeSingleJobFromHalf2(SCell cell, const CMessage* pSource) const
{
    return MakeSingleFromHalf(cell, pSource, 2, true);
}

// Differs from MakeSingleJobFromHalf1 only in leaving out the two work names.
CMessage* CGLZephMultiCrane::MakeSingleJob(SCell cell, const CMessage* pSource) const
{
    return MakeSingleFromHalf(cell, pSource, 1, false);
}

// Builds one message that occupies both carriages: one serves the deep cell and the other handles
// the pallet in front of it. Storing gives the main job to carriage 1, retrieval gives it to
// carriage 2, whichever half the instruction's data comes from. Types other than 2, 3 and 6 leave
// the message empty; chute transfers are not handled here.
CMessage* CGLZephMultiCrane::MakeFrontRelocationJob(SCell cell, const CMessage* pSource,
                                                    int nHalf) const
{
    const CMessage& s = *pSource;
    const std::string_view h = nHalf == 1 ? "" : "2";
    const int nType = s.GetIntParam(CParamName("m_nMessageType", h));
    auto* m = new CMessage;
    // The front cell lies two banks lower at the same bay and level: for cell 3-5-2 it is 1-5-2.
    // The cell must therefore be in bank 3 or higher; SetJobCell reports no front work for banks 1
    // and 2.
    const SCell front{cell.nBank - 2, cell.nBay, cell.nLevel};
    // Travel and lift are worked out from the cell because the moved pallet has no destination of
    // its own in the instruction. Bay 5 with a cell length of 1.2 gives a travel of 6.0; a level
    // position of 3.5 over a base height of 0.5 gives a lift of 3.0.
    const float fTravel = static_cast<float>(cell.nBay) * m_fRackCellLength;
    const float fLift = LevelPosition(cell.nLevel) - m_fCraneBaseHeight;
    if (nType == 2)
    {
        // Carriage 1 stores; carriage 2 lifts the front pallet and sets it back.
        KeptDestinations(*m, "", s, h);
        for (const char* psz : {"PalletSize", "SectionType", "m_strDestinationElementName",
                                "m_strPalletName", "m_strWorkDestination"})
            Put(*m, psz, s, CParamName(psz, h));
        m->SetIntParam("m_nMessageType", nType);
        PutCell(*m, "", cell, true);
        // Origin and destination are the same front cell, since the pallet is only held while the
        // deep cell is filled and then returns to its place.
        PutOrigin(*m, "2", front);
        PutCell(*m, "2", front, false);
        m->SetFloatParam("m_fXDestination2", fTravel);
        m->SetFloatParam("m_fYDestination2", fLift);
        for (const char* psz :
             {"m_fZDestination", "PalletSize", "SectionType", "m_strDestinationElementName",
              "m_strPalletName", "m_strWorkDestination"})
            Put(*m, CParamName(psz, "2"), s, CParamName(psz, h));
        m->SetIntParam("m_nMessageType2", 9);
        m->SetIntParam("m_nNyuSyukoMode", 5);
        for (const char* psz : {"m_strWorkName", "m_strWorkName2", "ZDisplacement"})
            Same(*m, s, psz);
        for (const char* psz : {"m_nPurpose", "SeqID", "BatchID", "m_nDepalltizeCount",
                                "m_strBunkiCode", "bBatchLast"})
            Put(*m, psz, s, CParamName(psz, h));
        for (const char* psz : {"m_nPurpose", "SeqID", "BatchID", "m_nDepalltizeCount",
                                "m_strBunkiCode", "bBatchLast"})
            Put(*m, CParamName(psz, "2"), s, psz);
    }
    else if (IsRetrievalType(nType))
    {
        // Carriage 1 moves the front pallet into the cell carriage 2 empties; carriage 2
        // retrieves.
        PutOrigin(*m, "", front);
        PutCell(*m, "", cell, false);
        m->SetFloatParam("m_fXDestination", fTravel);
        m->SetFloatParam("m_fYDestination", fLift);
        for (const char* psz :
             {"m_fZDestination", "PalletSize", "SectionType", "m_strDestinationElementName",
              "m_strPalletName", "m_strWorkDestination"})
            Put(*m, psz, s, CParamName(psz, h));
        m->SetIntParam("m_nMessageType", 9);
        PutCell(*m, "2", cell, false);
        m->SetIntParam("m_nMessageType2", nType);
        // The retrieval's data always lands under carriage 2's names: half 1's m_strBarcode
        // becomes m_strBarcode2, and half 2's keeps its name.
        for (const char* psz : {"m_strIOSecitionName", "m_strBarcode", "m_strGroup"})
            Put(*m, CParamName(psz, "2"), s, CParamName(psz, h));
        Same(*m, s, "m_nCraneExitNO");
        for (const char* psz : {"m_strDestination", "m_strPalletName", "m_strPalletDestination",
                                "m_strPalletReturnDestination"})
            Put(*m, CParamName(psz, "2"), s, CParamName(psz, h));
        Put(*m, "m_nDepalltizeCount2", s, "m_nDepalltizeCount");
        Put(*m, "m_strBunkiCode2", s, "m_strBunkiCode");
        m->SetIntParam("m_nNyuSyukoMode", 5);
        for (const char* psz : {"m_strWorkName", "m_strWorkName2", "ZDisplacement"})
            Same(*m, s, psz);
        for (const char* psz : {"m_nPurpose", "SeqID", "BatchID", "bBatchLast"})
            Put(*m, psz, s, CParamName(psz, h));
        // Both carriages get the identifiers of the same half, because the relocation and the
        // retrieval serve one instruction.
        for (const char* psz : {"m_nPurpose", "SeqID", "BatchID", "bBatchLast"})
            Put(*m, CParamName(psz, "2"), s, CParamName(psz, h));
    }
    return m;
}

CMessage* CGLZephMultiCrane::MakeFrontRelocationJob1(SCell cell, const CMessage* pSource) const
{
    return MakeFrontRelocationJob(cell, pSource, 1);
}

CMessage* CGLZephMultiCrane::MakeFrontRelocationJob2(SCell cell, const CMessage* pSource) const
{
    return MakeFrontRelocationJob(cell, pSource, 2);
}

// Keeps each half with its own carriage and replaces only the cells by c1 and c2.
CMessage* CGLZephMultiCrane::MakePairJob(SCell c1, SCell c2, const CMessage* pSource) const
{
    const CMessage& s = *pSource;
    const int t1 = s.GetIntParam("m_nMessageType"), t2 = s.GetIntParam("m_nMessageType2");
    auto* m = new CMessage;
    // One storing half makes the whole message a storing pair, and this is tested before
    // retrieval. Types 0 and 2, for example, still write both cells under the storing names.
    if (t1 == 2 || t2 == 2)
    {
        KeptDestinations(*m, "", s, "");
        for (const char* psz : {"PalletSize", "SectionType", "m_strDestinationElementName",
                                "m_strPalletName", "m_strWorkDestination", "m_nMessageType"})
            Same(*m, s, psz);
        PutCell(*m, "", c1, true);
        Same(*m, s, "m_nDepalltizeCount");
        KeptDestinations(*m, "2", s, "2");
        Same(*m, s, "PalletSize2");
        Same(*m, s, "SectionType");
        for (const char* psz : {"m_strDestinationElementName2", "m_strPalletName2",
                                "m_strWorkDestination2", "m_nMessageType2"})
            Same(*m, s, psz);
        PutCell(*m, "2", c2, true);
        Same(*m, s, "m_nDepalltizeCount2");
        m->SetIntParam("m_nNyuSyukoMode", 8);
    }
    else if (IsRetrievalType(t1) || IsRetrievalType(t2))
    {
        PutCell(*m, "", c1, false);
        for (const char* psz :
             {"m_nMessageType", "m_strIOSecitionName", "m_strBarcode", "m_strGroup",
              "m_nCraneExitNO", "m_strDestination", "m_strPalletName", "m_strPalletDestination",
              "m_strPalletReturnDestination", "m_nDepalltizeCount"})
            Same(*m, s, psz);
        PutCell(*m, "2", c2, false);
        for (const char* psz :
             {"m_nMessageType2", "m_strIOSecitionName2", "m_strBarcode2", "m_strGroup2",
              "m_strDestination2", "m_strPalletName2", "m_strPalletDestination2",
              "m_strPalletReturnDestination2", "m_nDepalltizeCount2"})
            Same(*m, s, psz);
        m->SetIntParam("m_nNyuSyukoMode", 7);
    }
    else
        return m;
    for (const char* psz :
         {"bChangeActionList", "ZDisplacement", "m_nPurpose", "SeqID", "BatchID",
          "m_nDepalltizeCount", "m_strBunkiCode", "bBatchLast", "m_nPurpose2", "SeqID2", "BatchID2",
          "m_nDepalltizeCount2", "m_strBunkiCode2", "bBatchLast2"})
        Same(*m, s, psz);
    return m;
}

// Callers pass the cells in their normal order, because the exchange happens in here. With c1 at
// 1-9-2 and c2 at 1-10-2, carriage 1 gets 1-10-2 with the second half's data and carriage 2 gets
// 1-9-2 with the first half's. Exchanging the cells beforehand would part each pallet from its
// cell.
CMessage* CGLZephMultiCrane::MakeSwappedPairJob(SCell c1, SCell c2, const CMessage* pSource) const
{
    const CMessage& s = *pSource;
    const int t1 = s.GetIntParam("m_nMessageType"), t2 = s.GetIntParam("m_nMessageType2");
    auto* m = new CMessage;
    // Each carriage takes the other half's job. Carriage 1's parameters are written before
    // carriage 2's: the table keeps that order, and a saved model holds it.
    const auto other = [](std::string_view strEnd) { return strEnd.empty() ? "2" : ""; };
    if (t1 == 2 || t2 == 2)
    {
        for (std::string_view strEnd : {"", "2"})
        {
            for (const char* psz :
                 {"m_fXDestination", "m_fYDestination", "m_fZDestination", "PalletSize"})
                Put(*m, CParamName(psz, strEnd), s, CParamName(psz, other(strEnd)));
            // SectionType is written once for the pair, in the first pass, so that it stays among
            // carriage 1's parameters.
            if (strEnd.empty())
                Same(*m, s, "SectionType");
            for (const char* psz : {"m_strDestinationElementName", "m_strPalletName",
                                    "m_strWorkDestination", "m_nMessageType", "m_nDepalltizeCount"})
                Put(*m, CParamName(psz, strEnd), s, CParamName(psz, other(strEnd)));
            PutCell(*m, strEnd, strEnd.empty() ? c2 : c1, true);
        }
        m->SetIntParam("m_nNyuSyukoMode", 8);
    }
    else if (IsRetrievalType(t1) || IsRetrievalType(t2))
    {
        for (std::string_view strEnd : {"", "2"})
        {
            PutCell(*m, strEnd, strEnd.empty() ? c2 : c1, false);
            for (const char* psz :
                 {"m_nMessageType", "m_strIOSecitionName", "m_strBarcode", "m_strGroup",
                  "m_strDestination", "m_strPalletName", "m_strPalletDestination",
                  "m_strPalletReturnDestination", "m_nDepalltizeCount"})
                Put(*m, CParamName(psz, strEnd), s, CParamName(psz, other(strEnd)));
            // The exit number is shared by the pair, so it is copied unchanged and not exchanged.
            if (strEnd.empty())
                Same(*m, s, "m_nCraneExitNO");
        }
        m->SetIntParam("m_nNyuSyukoMode", 7);
    }
    else
        return m;
    // Both reads come from the source and not from the new message, so the exchange needs no
    // temporary and the first write cannot spoil the second.
    Put(*m, "m_strWorkName2", s, "m_strWorkName");
    Put(*m, "m_strWorkName", s, "m_strWorkName2");
    Same(*m, s, "ZDisplacement");
    for (std::string_view strEnd : {"", "2"})
        for (const char* psz : {"m_nPurpose", "SeqID", "BatchID", "m_strBunkiCode", "bBatchLast"})
            Put(*m, CParamName(psz, strEnd), s, CParamName(psz, other(strEnd)));
    return m;
}

CMessage* CGLZephMultiCrane::BuildPlainJob(const CMessage* pSource)
{
    // Any type other than 2 reads the crane destination names, which is also where MakeSingleJob
    // writes the cell for retrievals and chute transfers.
    const bool bStoring = pSource->GetIntParam("m_nMessageType") == 2;
    const SCell c = bStoring
                        ? SCell{pSource->GetIntParam("m_nBank"), pSource->GetIntParam("m_nBay"),
                                pSource->GetIntParam("m_nLevel")}
                        : SCell{pSource->GetIntParam("m_nCraneBankDestination"),
                                pSource->GetIntParam("m_nCraneBayDestination"),
                                pSource->GetIntParam("m_nCraneLevelDestination")};
    return MakeSingleJob(c, pSource);
}

CMessage* CGLZephMultiCrane::BuildPlainPair(const CMessage* pSource)
{
    const int t1 = pSource->GetIntParam("m_nMessageType");
    const int t2 = pSource->GetIntParam("m_nMessageType2");
    // This must remain the same test as in MakePairJob. If the two differed, the cells could be
    // read from one set of names and written as the other kind of job.
    const bool bStoring = t1 == 2 || t2 == 2;
    auto cell = [&](std::string_view strEnd)
    {
        return bStoring
                   ? SCell{pSource->GetIntParam(CParamName("m_nBank", strEnd)),
                           pSource->GetIntParam(CParamName("m_nBay", strEnd)),
                           pSource->GetIntParam(CParamName("m_nLevel", strEnd))}
                   : SCell{pSource->GetIntParam(CParamName("m_nCraneBankDestination", strEnd)),
                           pSource->GetIntParam(CParamName("m_nCraneBayDestination", strEnd)),
                           pSource->GetIntParam(CParamName("m_nCraneLevelDestination", strEnd))};
    };
    return MakePairJob(cell(""), cell("2"), pSource);
}

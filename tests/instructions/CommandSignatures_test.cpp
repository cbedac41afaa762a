/*
 * Runs command texts through the splitter, the signature table and the message binder, and
 * compares the results with literal texts. Most cases take the route in LineFromText: the splitter
 * yields a keyword and its arguments, FindCommandSignature looks the keyword up, and the signature
 * binds the arguments by position to its declared names. Bound then flattens the message into one
 * string for comparison. Other tests walk the tables entry by entry, turn messages back into text,
 * look for each declared keyword in the fuzz corpus and parse lines through ParseMessageLine.
 */
#include "elements/GLElement.h"
#include "elements/MessageValues.h"
#include "instructions/CommandSignatures.h"
#include "kernel/Message.h"
#include "tests/support/TestDocServices.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using Texts = std::vector<std::string>;

// The protocol of every reader of instruction texts: split, look up, bind.
std::unique_ptr<CMessage> LineFromText(const std::string& strText)
{
    std::string strKeyword;
    Texts args;
    // Blank and comment lines stop here, before the lookup; an unknown keyword gets as far as the
    // lookup and also gives null, so callers can't tell the two apart.
    if (!SplitCommandAndArgs(strText, ",", strKeyword, args))
        return nullptr;
    const CCommandSignature* pSignature = FindCommandSignature(strKeyword);
    if (pSignature == nullptr)
        return nullptr;
    auto pLine = std::make_unique<CMessage>();
    pLine->SetCommand(strKeyword);
    pSignature->BindArgsToMessage(*pLine, args);
    return pLine;
}

// name=value pairs of every parameter, sorted by name.
std::string Bound(const CMessage& line)
{
    // A parameter name that occurred twice would show once, with its last value.
    std::map<std::string, std::string> params;
    MessagePos pos = line.GetFirstParamPosition();
    while (pos)
    {
        std::string strName;
        CMessageParam* pParam = nullptr;
        // This call is what moves pos on; without it the loop would not end.
        line.GetNextParam(pos, strName, pParam);
        params[strName] = pParam->GetString();
    }
    std::string str;
    for (const auto& [strName, strValue] : params)
        str += strName + "=" + strValue + ";";
    return str;
}
} // namespace

// Quotes protect a comma and drop what stands outside them: pre"q,r"post gives q,r. A quote that
// is never closed is ordinary text, so "open keeps its mark and the next comma still splits. An
// empty field ends the list: A,,B gives A alone, and a trailing comma adds nothing.
TEST(CommandSignatures, TokensHonourQuotesBlanksAndComments)
{
    struct SCase
    {
        const char* pszLine;
        bool bSplit;
        Texts tokens;
    } cases[] = {
        {"", false, {}},
        {"   \t ", false, {}},
        {"// GOTO, A", false, {}},
        {"   //GOTO", false, {}},
        {"IF", true, {"IF"}},
        {" A , B ,C ", true, {"A", "B", "C"}},
        {"SET_VALUE, x, \"a, b\"", true, {"SET_VALUE", "x", "a, b"}},
        {"K, pre\"q,r\"post, Z", true, {"K", "q,r", "Z"}},
        {"K, \"open, Z", true, {"K", "\"open", "Z"}},
        {"A,,B", true, {"A"}},
        {"A, B,", true, {"A", "B"}},
    };
    for (const SCase& c : cases)
    {
        // The old content shows two rules at once: a failed split leaves the vector as it was, and
        // a successful one replaces the content instead of appending to it.
        Texts tokens = {"untouched"};
        EXPECT_EQ(SplitTokens(c.pszLine, ",", tokens), c.bSplit) << c.pszLine;
        EXPECT_EQ(tokens, c.bSplit ? c.tokens : Texts{"untouched"}) << c.pszLine;
    }
}

TEST(CommandSignatures, TableDeclaresEveryKeywordOnce)
{
    std::set<std::string> keywords;
    int nDeclarations = 0;
    int nWithoutArguments = 0;
    int nWithTimeLog = 0;
    int nOnDevice = 0;
    std::size_t nLongest = 0;
    // The table ends with an empty string, not a null pointer, so the loop tests the first
    // character of each entry.
    for (const char* const* ppsz = CommandSignatureTable; **ppsz; ++ppsz)
    {
        std::string strKeyword;
        Texts names;
        ASSERT_TRUE(SplitCommandAndArgs(*ppsz, ",", strKeyword, names));
        // The second member of insert's result is false when the keyword was already in the set,
        // which is how a duplicate declaration shows up.
        EXPECT_TRUE(keywords.insert(strKeyword).second) << strKeyword;
        const CCommandSignature* p = FindCommandSignature(strKeyword);
        ASSERT_NE(p, nullptr) << strKeyword;
        EXPECT_EQ(p->GetNames(), names);
        ++nDeclarations;
        nWithTimeLog += strKeyword.ends_with("_WITH_TIME_LOG");
        nWithoutArguments += names.empty();
        // The empty check has to come first, because front() on an empty vector is undefined.
        nOnDevice += !names.empty() && names.front() == "Device";
        nLongest = std::max(nLongest, names.size());
    }
    // These totals are exact, so adding or removing a declaration means adjusting them, and the
    // counts by kind where the entry falls into one.
    EXPECT_EQ(nDeclarations, 653);
    EXPECT_EQ(nWithoutArguments, 32);
    EXPECT_EQ(nWithTimeLog, 68);
    EXPECT_EQ(nOnDevice, 319);
    // A declaration ending in a comma declares no name for it.
    EXPECT_EQ(FindCommandSignature("SET_STYLE")->GetNames(), Texts{"Value"});
    EXPECT_EQ(FindCommandSignature("QUEUED_SET_SPEED")->GetNames(), Texts{"Value"});
    EXPECT_TRUE(FindCommandSignature("SET_BACKWAYS")->GetNames().empty());
    EXPECT_EQ(FindCommandSignature("PICKUP_BY_SYOUHIN_CODE3_WITH_TIME_LOG")->GetNames().size(),
              34u);
    EXPECT_EQ(nLongest, 34u);
    // Lookup respects letter case: GOTO is a known command, goto is not.
    EXPECT_EQ(FindCommandSignature("goto"), nullptr);
}

TEST(CommandSignatures, RegisteredSpellingsShareTheDeclaredNames)
{
    // Unlike the signature table, this one ends with a null pszSpelling.
    for (const SCommandSpelling* p = CommandSpellings; p->pszSpelling; ++p)
    {
        const CCommandSignature* pSpelling = FindCommandSignature(p->pszSpelling);
        const CCommandSignature* pDeclared = FindCommandSignature(p->pszDeclared);
        ASSERT_NE(pSpelling, nullptr) << p->pszSpelling;
        ASSERT_NE(pDeclared, nullptr) << p->pszDeclared;
        EXPECT_EQ(pSpelling->GetNames(), pDeclared->GetNames());
        // Just the names are shared; the signature found by a spelling reports that spelling as
        // its keyword, not the declared one.
        EXPECT_EQ(pSpelling->GetKeyword(), p->pszSpelling);
    }
    EXPECT_EQ(FindCommandSignature("GET_NEXT_BUNKI_AREA")->GetNames(), (Texts{"Area", "Device"}));
}

// Surplus arguments are dropped, as X is after GOTO, A, TRUE, except that QUERY_DB_BY_SQL keeps
// them as varParm0, varParm1. In SET_VALUE, , 5 the empty field ends the list, so not even the 5
// is bound. Declared order can differ between related commands: the arguments 5, BX bind to Time
// and BoxID in DELIVER_CONTENTS_BY_BARCODE, but to BoxID and Time in its _WITH_TIME_LOG form.
TEST(CommandSignatures, BindsPositionallyByDeclaredName)
{
    struct SCase
    {
        const char* pszText;
        // Written in name order, not argument order, because Bound sorts: Value comes before
        // Varname although the line gives Varname first.
        const char* pszBound;
    } cases[] = {
        {"IF", ""},
        {"SET_VALUE, Total, \"a, b\"", "Value=a, b;Varname=Total;"},
        {"PLUS, 1, 2", "VarIn1=1;VarIn2=2;"},
        {"GOTO, A, TRUE, X", "Device=A;Reverse=TRUE;"},
        {"SET_VALUE, , 5", ""},
        {"SET_SPEED, 2", "Value=2;"},
        {"QUERY_DB_BY_SQL, F, D, S, p1, p2", "OutData=D;OutField=F;SQL=S;varParm0=p1;varParm1=p2;"},
        {"DELIVER_CONTENTS_BY_BARCODE, A, B, 5, BX", "BoxID=BX;Device=A;Device2=B;Time=5;"},
        {"DELIVER_CONTENTS_BY_BARCODE_WITH_TIME_LOG, A, B, 5, BX",
         "BoxID=5;Device=A;Device2=B;Time=BX;"},
        {"DO_SET_TRACKCODE, T1", "Code=T1;"},
        // The ready-made picking script's line: the order line names the device.
        {"PICKUP_LOCATION_XML, @XMLData, @Pickcount, @@Null, @@Null",
         "Count=@Pickcount;DestBarcode=@@Null;Level=@@Null;XMLData=@XMLData;"},
        {"DELIVER_LOCATION_XML_WITH_TIME_LOG, @O, 3, 7, IN",
         "Count=3;LogMes=IN;LogNum=7;XMLData=@O;"},
        {"PICKUP_THE_PRODUCTS_FROM_DEVICE, D, P", "Device=D;ProductsCode=P;"},
        // The stock and stopper commands bind every value their handlers keep.
        {"RAISE_STOPPER_WITH_TIME_LOG, T, FALSE, TRUE, 2, 8, M",
         "Cancel=TRUE;Device=T;LogMes=M;LogNum=8;Time=2;WorkCheck=FALSE;"},
        {"DELIVER_STOCK_EX1, S, 01-02-01, BARA, 1, K, @D, C, 1, 2, 3, 4, 5, 6, PL",
         "BaraHeight=6;BaraLength=4;BaraWidth=5;CaseHeight=3;CaseLength=1;CaseType=C;CaseWidth=2;"
         "DeliverInfoList=@D;DeliverType=BARA;Device=S;FromBarCode=K;FromChildLevel=1;Location=01-"
         "02-01;PalletID=PL;"},
        {"PICKUP_STOCK_EX1, S, 01-02-01, BARA, 1, TB, @P, @R, C, 1, 2, 3, 4, 5, 6, IC, 7, 8, 9, "
         "AUTO_GEN, @B",
         "BFRecord=@B;BaraHeight=6;BaraLength=4;BaraWidth=5;CaseHeight=3;CaseLength=1;CaseType=C;"
         "CaseWidth=2;Device=S;ItemCaseHeight=9;ItemCaseID=IC;ItemCaseLength=7;ItemCaseWidth=8;"
         "Location=01-02-01;MissingType=AUTO_GEN;PickingInfoList=@P;PickingResultList=@R;"
         "PickingType=BARA;ToBarCode=TB;ToChildLevel=1;"},
    };
    for (const SCase& c : cases)
    {
        std::unique_ptr<CMessage> pLine = LineFromText(c.pszText);
        ASSERT_NE(pLine, nullptr) << c.pszText;
        EXPECT_EQ(Bound(*pLine), c.pszBound) << c.pszText;
    }
    // The first null comes from the lookup, the second from the splitter.
    EXPECT_EQ(LineFromText("goto, A"), nullptr);
    EXPECT_EQ(LineFromText("  // GOTO, A"), nullptr);
}

// Fields follow the declared names, so GOTO, SHELF1 ends in a comma for the unbound Reverse, while
// varParm values and surplus arguments vanish. Quotes are not put back: the value a, b comes out
// bare and would split in two if the text were read again.
TEST(CommandSignatures, TextOfALineFollowsTheSignature)
{
    struct SCase
    {
        const char* pszText;
        const char* pszLine;
    } cases[] = {
        {"GOTO, SHELF1", "GOTO,SHELF1,"},
        {"QUERY_DB_BY_SQL, F, D, S, p1, p2", "QUERY_DB_BY_SQL,F,D,S,"},
        {"SET_VALUE, x, \"a, b\", extra", "SET_VALUE,x,a, b"},
        {"IF", "IF"},
    };
    // The result is dereferenced unchecked, so each text here must hold a known command.
    for (const SCase& c : cases)
        EXPECT_EQ(CommandTextFromMessage(*LineFromText(c.pszText)), c.pszLine) << c.pszText;
    // Without a signature the text is empty; not even the command word is written.
    CMessage undeclared;
    undeclared.SetCommand("NO_SUCH_COMMAND");
    EXPECT_EQ(CommandTextFromMessage(undeclared), "");
}

TEST(CommandSignatures, FuzzCorpusCarriesEveryKeyword)
{
    std::set<std::string> seen;
    // The iterator throws if the folder is missing and does not descend into subfolders. A newly
    // declared keyword needs a line in one of these files.
    for (const auto& entry :
         std::filesystem::directory_iterator(TestDataDir() + "/fuzz/instructions"))
    {
        std::ifstream in(entry.path());
        std::string strText;
        while (std::getline(in, strText))
        {
            std::string strKeyword;
            Texts args;
            if (SplitCommandAndArgs(strText, ",", strKeyword, args))
                seen.insert(strKeyword);
        }
    }
    for (const char* const* ppsz = CommandSignatureTable; **ppsz; ++ppsz)
    {
        std::string strKeyword;
        Texts names;
        SplitCommandAndArgs(*ppsz, ",", strKeyword, names);
        // A non-fatal check, so one run names all the keywords the corpus lacks.
        EXPECT_TRUE(seen.count(strKeyword)) << strKeyword;
    }
}

// Command scripts read by elements go through the same splitter as instruction lines: quotes
// keep commas, blanks around fields go, blank and comment lines hold no command.
TEST(CommandSignatures, ElementScriptsSplitLinesAsInstructionLinesAre)
{
    InstallCommandSignatures();
    // The unique_ptr takes over the raw pointer returned. A null element is accepted here, where
    // the line parses.
    std::unique_ptr<CMessage> pLine(ParseMessageLine(nullptr, R"(SET_VALUE , @v , "a, b")"));
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->GetCommand(), "SET_VALUE");
    EXPECT_EQ(Bound(*pLine), "Value=a, b;Varname=@v;");
    // Each line without a known command is null and leaves one trace entry (severity 1, kind
    // 10) with the command word, empty for a line that holds none.
    CTestDocServices doc;
    CGLElement element;
    element.m_pDocument = &doc;
    for (const char* pszNone : {"", "   ", "// SET_VALUE, @v, 1", "  //x"})
        EXPECT_EQ(ParseMessageLine(&element, pszNone), nullptr) << '"' << pszNone << '"';
    EXPECT_EQ(ParseMessageLine(&element, "NOT_A_COMMAND, 1"), nullptr);
    // Four lines without a command plus one unknown command make five entries. The loop below
    // relies on that order: indexes 0 to 3 have empty brackets, index 4 has the word.
    ASSERT_EQ(doc.m_Trace.size(), 5u);
    for (std::size_t i = 0; i < doc.m_Trace.size(); ++i)
    {
        EXPECT_EQ(doc.m_Trace[i].m_strText,
                  i < 4 ? "Command error []." : "Command error [NOT_A_COMMAND].");
        EXPECT_EQ(doc.m_Trace[i].m_nSeverity, 1);
        EXPECT_EQ(doc.m_Trace[i].m_nKind, 10);
        EXPECT_EQ(doc.m_Trace[i].m_pElement, &element);
    }
    // The element is declared after doc and so destroyed before it; with the pointer cleared, its
    // destructor finds no document to reach.
    element.m_pDocument = nullptr;
}

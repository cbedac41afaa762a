/*
 * Checks how parameters in a CMessage become changes on elements, and how message files become
 * lists of messages. The attribute tests fill a message, apply it and read the element's getters;
 * the SetValue test follows who owns the message afterwards. The file tests install
 * CTestSignatures through SetCommandSignatureTable, which is shared state, so each keeps the old
 * table and puts it back at the end. Refusals show up in the trace of CTestDocServices, which the
 * element must be given before the call.
 */
#include "../support/TestDocServices.h"
#include "../support/TestElements.h"
#include "../support/TestEnvironment.h"
#include "document/QoremuDoc.h"
#include "elements/MessageValues.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Paths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
// Takes at most two boxes; accepts "Speed" through SetValue.
class CSmallConveyor : public CTestElement
{
public:
    CSmallConveyor() : CTestElement("CONV", 900) {}
    int AddBox(CGLElement* pLoad) override
    {
        // The AddBoxList test relies on this capacity: of three boxes the third gets 0 and the
        // caller has to deal with it.
        if (m_WorkList.size() >= 2)
            return 0;
        m_WorkList.push_back(pLoad);
        return 1;
    }
    int SetValue(const std::string& strName, CMessageParam& param) override
    {
        if (strName != "Speed")
            return 0;
        m_fSpeed = static_cast<float>(param.GetDouble());
        return 1;
    }
    void ExecuteCommand(CMessage* pMessage) override
    {
        // The command is logged before the message is deleted: the receiver owns it here, so the
        // sending side must not touch it afterwards.
        m_strAnswers += pMessage->GetCommand() + ";";
        delete pMessage;
    }
    std::string m_strAnswers;
};

// Knows one command, "Move", with the arguments X and Y.
class CTestSignatures : public CCommandSignatureTable
{
public:
    // Plain comma fields; a blank line holds no command.
    bool SplitLine(const std::string& strLine, std::string& strCommand,
                   std::vector<std::string>& args) override
    {
        if (strLine.empty())
            return false;
        std::stringstream fields(strLine);
        std::getline(fields, strCommand, ',');
        args.clear();
        // "Move,1,2" leaves the arguments "1" and "2". A trailing comma adds no empty argument, as
        // getline fails when nothing is left: "Move,1," gives just "1".
        for (std::string strField; std::getline(fields, strField, ',');)
            args.push_back(strField);
        return true;
    }
    bool BindArgsToMessage(const std::string& strCommand, const std::vector<std::string>& args,
                           CMessage& message) override
    {
        // Returning false marks the word as unknown; that is how "Jump" comes to be reported as a
        // command error.
        if (strCommand != "Move")
            return false;
        message.SetStringParam("X", args.size() > 0 ? args[0] : "");
        message.SetStringParam("Y", args.size() > 1 ? args[1] : "");
        return true;
    }
    std::string CommandText(const CMessage& message) override
    {
        return message.GetCommand() == "Move" ? "Move," + message.GetStringParam("X") : "";
    }
};
} // namespace

TEST(MessageValues, DisplacementsMoveAlongTheirAxes)
{
    CTestElement e("E");
    CMessage message;
    message.SetStringParam("YDisplacement", "2.5");
    message.SetStringParam("ZDisplacement", "1.5");
    message.SetStringParam("Unknown", "7");
    ApplyAttributeMessage(nullptr, &e, message);
    EXPECT_FLOAT_EQ(e.GetPositionZ(), 2.5f); // height
    EXPECT_FLOAT_EQ(e.GetPositionY(), 1.5f);

    // Each placement name moves or turns the element about its own axis alone: the message's Y
    // is the height axis, its Z the third one.
    const struct
    {
        const char* pszName;
        float (CGLElement::*pGet)() const;
    } aPlacements[] = {
        {"XDisplacement", &CGLElement::GetPositionX}, {"YDisplacement", &CGLElement::GetPositionZ},
        {"ZDisplacement", &CGLElement::GetPositionY}, {"XRotation", &CGLElement::GetRotationX},
        {"YRotation", &CGLElement::GetRotationZ},     {"ZRotation", &CGLElement::GetRotationY},
    };
    const std::pair<float (CGLElement::*)() const, const char*> aAll[] = {
        {&CGLElement::GetPositionX, "X"},  {&CGLElement::GetPositionY, "Y"},
        {&CGLElement::GetPositionZ, "Z"},  {&CGLElement::GetRotationX, "RX"},
        {&CGLElement::GetRotationY, "RY"}, {&CGLElement::GetRotationZ, "RZ"},
    };
    for (const auto& c : aPlacements)
    {
        SCOPED_TRACE(c.pszName);
        CTestElement moved("M");
        CMessage one;
        one.SetStringParam(c.pszName, "12.5");
        ApplyAttributeMessage(nullptr, &moved, one);
        // One getter out of six must give 12.5 and the other five 0, so a value that lands on a
        // second axis as well fails.
        for (const auto& [pGet, pszAxis] : aAll)
            EXPECT_FLOAT_EQ((moved.*pGet)(), pGet == c.pGet ? 12.5f : 0.0f) << pszAxis;
    }
}

// The program runs under the user's locale; numbers in messages keep their decimal point.
TEST(MessageValues, NumbersReadTheSameUnderADecimalCommaLocale)
{
    CDecimalCommaLocale locale;
    // With a decimal comma in force, reading "1.5" could stop at the point and give 1. Without
    // such a locale the expectations would prove nothing about that, so the test ends here with
    // the reason.
    if (!locale.IsActive())
        QOREMU_END_TEST_MISSING(locale.GetReason());
    CTestDocServices doc;
    CTestElement e("E");
    e.SetDocument(&doc);
    // A start angle other than 0 tells a refused value from one that was read as 0.
    e.SetRotationX(10.0f);
    CMessage message;
    message.SetStringParam("BoxLength", "1.5");
    message.SetStringParam("YDisplacement", "2.25");
    message.SetStringParam("Bank", "7");
    message.SetStringParam("YRotation", "1e20");  // reduced in one step, never turn by turn
    message.SetStringParam("XRotation", "1e999"); // not finite: refused, the angle stays
    ApplyAttributeMessage(nullptr, &e, message);
    EXPECT_FLOAT_EQ(e.GetLength(), 1.5f);
    EXPECT_FLOAT_EQ(e.GetPositionZ(), 2.25f);
    EXPECT_EQ(e.GetBank(), 7);
    // As a float, 1e20 is 100000002004087734272, which leaves 272 after whole turns of 360, and
    // 272 - 360 = -88. The exact 1e20 would leave 280, that is -80, so this also fixes that the
    // value becomes a float before it is reduced.
    EXPECT_FLOAT_EQ(e.GetRotationZ(), -88.0f);
    EXPECT_FLOAT_EQ(e.GetRotationX(), 10.0f);
    // The single entry comes from XRotation; the huge but finite YRotation is accepted without a
    // trace.
    ASSERT_EQ(doc.m_Trace.size(), 1u);
    EXPECT_EQ(doc.m_Trace[0].m_nSeverity, 1);
}

TEST(MessageValues, AddBoxListQueuesTheBoxesThatDoNotFit)
{
    // Boxes are created while the message is applied, so their class is registered first.
    CRuntimeRegistry::Global().Add(&testclasses::kBox);
    CQoremuDoc doc;
    auto* pConveyor = new CSmallConveyor;
    doc.AddElement(pConveyor, true);

    CMessage addBox;
    addBox.SetCommand("AddBox");
    addBox.SetIntParam("Count", 3);
    addBox.SetStringParam("BoxLength", "0.6");
    auto* pItem = new CMessageParam;
    // The nesting is list, item, submessage: AddBoxList holds Item1, whose value is a whole AddBox
    // command.
    pItem->SetType(CMessageParam::TYPE_SUBMESSAGE);
    ASSERT_TRUE(pItem->SetSubMessage(&addBox));
    CMessage message;
    message.AddListParamItem("AddBoxList", "Item1", pItem);
    message.FindParam("AddBoxList")->SetType(CMessageParam::TYPE_LIST);

    ApplyAttributeMessage(&doc, pConveyor, message);
    ASSERT_EQ(pConveyor->GetWorkList().size(), 2u);
    EXPECT_FLOAT_EQ(pConveyor->GetWorkList()[0]->GetLength(), 0.6f);
    // The refused third box was already made, so it waits in the removal queue instead of being
    // lost.
    EXPECT_EQ(doc.GetRemovalQueue().size(), 1u);

    // A "ClearChildElements" command takes every load off and out of the model.
    const std::size_t nWithBoxes = doc.GetElementCount();
    CMessage clear;
    clear.SetCommand("ClearChildElements");
    CMessage message2;
    ASSERT_TRUE(message2.SetSubMessageParam("Command", &clear));
    ApplyAttributeMessage(&doc, pConveyor, message2);
    EXPECT_TRUE(pConveyor->GetWorkList().empty());
    EXPECT_EQ(doc.GetElementCount(), nWithBoxes - 2);
}

TEST(MessageValues, SetValueRemovesAcceptedAndAnswersUnknownNames)
{
    CSmallConveyor conveyor;
    CSmallConveyor sender;
    conveyor.AddNeighbour("SENDER", &sender);

    auto* pAllKnown = new CMessage;
    pAllKnown->SetStringParam("Speed", "1.5");
    pAllKnown->FindParam("Speed")->SetType(CMessageParam::TYPE_VARIABLE);
    // False means that nothing is left to answer and the message still belongs to the caller,
    // hence the delete below.
    EXPECT_FALSE(ApplySetValueMessage(&conveyor, pAllKnown));
    EXPECT_EQ(pAllKnown->GetParamCount(), 0);
    EXPECT_FLOAT_EQ(conveyor.GetSpeed(), 1.5f);
    delete pAllKnown;

    auto* pMixed = new CMessage;
    pMixed->SetOriginName("SENDER");
    // OLD names no neighbour, so the answer can reach the sender only by way of the origin name.
    pMixed->SetSenderName("OLD");
    pMixed->SetVariableParam("Speed");
    pMixed->SetVariableParam("Colour");
    EXPECT_TRUE(ApplySetValueMessage(&conveyor, pMixed)); // handed on, not ours any more
    // Speed is accepted and Colour refused, so an error answer goes back, and the sender's
    // ExecuteCommand logs it with a semicolon. A delete of pMixed has no place here, as true means
    // it was handed on.
    EXPECT_EQ(sender.m_strAnswers, "Answer(SetValue(ERROR));");
}

TEST(MessageValues, ReadMessageFileParsesKnownLinesAndCutsOverLongOnes)
{
    CTestSignatures signatures;
    // The table is a local object, so the old one must be back in place before signatures goes out
    // of scope.
    CCommandSignatureTable* pOld = SetCommandSignatureTable(&signatures);
    const auto path = std::filesystem::path(qpath::CreateTempFile("qoremu_message_file_"));
    {
        std::ofstream out(path);
        out << "Move,1,2\r\n";
        out << "Jump,3\n";
        out << "Move,5," << std::string(5000, '9') << "\n";
    }
    CTestDocServices doc;
    CTestElement e("E");
    e.SetDocument(&doc);
    std::vector<CMessage*> list;
    ReadMessageFile(&e, path.string(), list, true);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->GetStringParam("Y"), "2");
    EXPECT_EQ(list[0]->GetSenderName(), "E");
    // "Move,5," takes 7 characters, so a line cut at MESSAGE_LINE_LIMIT keeps that many fewer
    // nines. The 5000 nines must be enough to reach the limit, so a larger limit needs a longer
    // line here.
    EXPECT_EQ(list[1]->GetStringParam("Y").size(), MESSAGE_LINE_LIMIT - 7);
    // The messages in the list belong to the caller; clearing the vector alone would free none of
    // them.
    for (CMessage* p : list)
        delete p;
    list.clear();
    // The unknown command word is named once; a missing file is named when asked for.
    const std::string strMissing = path.string() + ".missing";
    ReadMessageFile(&e, strMissing, list, false);
    ReadMessageFile(&e, strMissing, list, true);
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(doc.m_Trace.size(), 2u);
    EXPECT_EQ(doc.m_Trace[0].m_strText, "Command error [Jump].");
    EXPECT_EQ(doc.m_Trace[0].m_nSeverity, 1);
    EXPECT_EQ(doc.m_Trace[0].m_nKind, 10);
    EXPECT_EQ(doc.m_Trace[1].m_strText, strMissing + " is not specified.");
    EXPECT_EQ(doc.m_Trace[1].m_nSeverity, 1);
    EXPECT_EQ(doc.m_Trace[1].m_nKind, 5);
    e.SetDocument(nullptr);
    std::filesystem::remove(path);
    SetCommandSignatureTable(pOld);
}

// Message files are written as the system's text files are: code page 932, or UTF-8 when they
// begin with a byte-order mark.
TEST(MessageValues, ReadMessageFileDecodesTheCodePageOrUtf8AfterAByteOrderMark)
{
    // The first two cases expect equal strings from different bytes, so the messages hold UTF-8
    // whatever the file used. In the third the mark sits before the second Move, becomes part of
    // the command word and makes it unknown, which leaves only A.
    struct
    {
        const char* pszCase;
        std::string strBytes;
        std::vector<std::string> xs; // X of each message read, in file order
    } const aCases[] = {
        {"code page 932",
         "Move,\x83\x65\x83\x58\x83\x67,1\r\nMove,\x95\xa8,2\n",
         {"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", "\xE7\x89\xA9"}},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBFMove,\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88,1\nMove,\xE7\x89\xA9,2\n",
         {"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", "\xE7\x89\xA9"}},
        {"a byte-order mark is only a mark at the start",
         "Move,A,1\n\xEF\xBB\xBFMove,B,2\n",
         {"A"}},
    };
    CTestSignatures signatures;
    CCommandSignatureTable* pOld = SetCommandSignatureTable(&signatures);
    const auto path = std::filesystem::path(qpath::CreateTempFile("qoremu_message_file_"));
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        // The temporary stream is closed at the end of this statement, before the file is read,
        // and opening it discards the previous case. Binary mode keeps line ends and encoded bytes
        // as given.
        std::ofstream(path, std::ios::binary) << c.strBytes;
        CTestElement e("E");
        std::vector<CMessage*> list;
        ReadMessageFile(&e, path.string(), list, true);
        std::vector<std::string> xs;
        for (CMessage* p : list)
        {
            xs.push_back(p->GetStringParam("X"));
            delete p;
        }
        EXPECT_EQ(xs, c.xs);
    }
    std::filesystem::remove(path);
    SetCommandSignatureTable(pOld);
}

// A file past the size a message file may have is refused unread, and the trace names it, also
// where a missing file goes unreported.
TEST(MessageValues, ReadMessageFileRefusesAFileTooLargeAndSaysSo)
{
    CTestSignatures signatures;
    CCommandSignatureTable* pOld = SetCommandSignatureTable(&signatures);
    const auto path = std::filesystem::path(qpath::CreateTempFile("qoremu_message_file_"));
    {
        std::ofstream out(path, std::ios::binary);
        // A valid line at the start would yield a message if the file were read even in part, so
        // the empty list below shows that it was refused as a whole.
        out << "Move,1,2\n";
    }
    // 16 shifted left by 20 is 16777216 bytes, or 16 MiB; one byte more puts the file just past
    // that.
    std::filesystem::resize_file(path, (std::uint64_t{16} << 20) + 1); // sparse: costs no disk
    for (const bool bReportMissing : {true, false})
    {
        SCOPED_TRACE(bReportMissing);
        CTestDocServices doc;
        CTestElement e("E");
        e.SetDocument(&doc);
        std::vector<CMessage*> list;
        ReadMessageFile(&e, path.string(), list, bReportMissing);
        EXPECT_TRUE(list.empty());
        ASSERT_EQ(doc.m_Trace.size(), 1u);
        // rfind with start 0 can match only at the beginning, so this compares a prefix and leaves
        // the reason after the colon open.
        EXPECT_EQ(doc.m_Trace[0].m_strText.rfind("Cannot read the file " + path.string() + ": ", 0),
                  0u)
            << doc.m_Trace[0].m_strText;
        EXPECT_EQ(doc.m_Trace[0].m_nSeverity, 1);
        EXPECT_EQ(doc.m_Trace[0].m_nKind, 5);
    }
    std::filesystem::remove(path);
    SetCommandSignatureTable(pOld);
}

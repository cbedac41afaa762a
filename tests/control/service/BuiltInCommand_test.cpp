/*
 * Checks a catalogue of command scripts that is filled by its own constructor and kept as named
 * lists. The tests look up a list by name, index into it and compare each script's id, name,
 * version and text lines. Further scripts enter through a table of strings whose first entry is
 * its own length. The last test sends the catalogue and a single script through an archive, where
 * the script carries its content but the catalogue relies on its constructor to supply it again.
 * Each test builds its own catalogue, so scripts added in one are not seen by another.
 */
#include "control/service/BuiltInCommand.h"
#include "platform/Archive.h"
#include "platform/Object.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

TEST(CBuiltInCommand, HoldsTheFiveScriptsLineByLine)
{
    const CBuiltInCommand catalogue;
    const auto& lists = catalogue.GetCommandLists();
    ASSERT_EQ(lists.size(), 2u);
    struct
    {
        const char* pszList;
        std::size_t nIndex;
        int nId;
        const char* pszName;
        std::size_t nLines;
        std::vector<std::pair<std::size_t, std::string>> aLines; // line number (from 1), text
    } const aCases[] = {
        {"CommandList1",
         0,
         1000,
         "Pickup1",
         5,
         {{2, "PICKUP, @@JobRequestDeviceName"},
          {3, "DELIVER, @@TargetDeviceName1"},
          {4, "//"},
          {5, "REQUEST_NEXT_JOB, @@ThisDeviceName"}}},
        {"CommandList1",
         1,
         1001,
         "Load1",
         5,
         {{2, "LOAD, @@JobRequestDeviceName"},
          {3, "UNLOAD, @@TargetDeviceName1"},
          {4, "//"},
          {5, "REQUEST_NEXT_JOB, @@ThisDeviceName"}}},
        {"CommandList1",
         2,
         1002,
         "Picking1",
         21,
         {{2, "DEFINE_CONNECTION_NAME,@@TargetDeviceName1, ToolDevice"},
          {3, "//"},
          {4, "LOAD,@@TargetDeviceName1"},
          {5, "GET_XML_DATA, @@BatchID, @@PickingListNo, @XMLDataList"},
          {6, "//"},
          {7, "FOR"},
          {8, "\tIS_NOT_EMPTY_LIST, @XMLDataList"},
          {9, "DO"},
          {10, "\tREMOVE_LIST_HEAD, @XMLDataList, @XMLData"},
          {11, "\tGET_PRODUCT_INFO_FROM_XML, @XMLData, @ProductID, @ProductExt, @Style, @Count"},
          {12, "\tGET_ASSORT_INFO_FROM_XML, @XMLData, @XMLRoute, @XMLDestination, @XMLBarcode, "
               "@XMLAssortCode"},
          {13, "\tFOR"},
          {14, "\t\tCALC_PICKCOUNT_FROM_PRODUCT, @Count, @ProductID, @Style, @Pickcount"},
          {15, "\tDO"},
          {16, "\t\tPICKUP_LOCATION_XML, @XMLData, @Pickcount, @@Null, @@Null"},
          {17, "\tENDFOR"},
          {18, "ENDFOR"},
          {19, "//"},
          {20, "UNLOAD, @XMLRoute"},
          {21, "REQUEST_NEXT_JOB, @@ThisDeviceName"}}},
        {"CommandList1",
         3,
         1003,
         "Picking2",
         22,
         {{7, "FOR"},
          {19, "//"},
          {20, "SET_BARCODE_TO_CHILDREN, @@Null, 0, @XMLBarcode"},
          {21, "UNLOAD, @@TargetDeviceName2"},
          {22, "REQUEST_NEXT_JOB, @@ThisDeviceName"}}},
        {"CommandList3",
         0,
         3000,
         "ReturnJob",
         3,
         {{2, "RETURN_HOME_POS"}, {3, "REPORT_RETURN_HOME_POS,  @@ThisDeviceName"}}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        const CBuiltInCommand::CScriptList* pList = catalogue.FindList(c.pszList);
        ASSERT_NE(pList, nullptr);
        // The fatal checks end the test before a bad pointer or index is used. They also protect
        // the code after the loop, which dereferences both lists and indexes scripts 2 and 3
        // without checking again.
        ASSERT_LT(c.nIndex, pList->size());
        const CBuiltInCommandData& script = *(*pList)[c.nIndex];
        EXPECT_EQ(script.m_nId, c.nId);
        EXPECT_EQ(script.m_strName, c.pszName);
        EXPECT_EQ(script.m_nVersion, 1);
        ASSERT_EQ(script.m_aLines.size(), c.nLines);
        EXPECT_EQ(script.m_aLines[0], std::string("// ") + c.pszName);
        for (const auto& [nLine, strText] : c.aLines)
            EXPECT_EQ(script.m_aLines[nLine - 1], strText) << "line " << nLine;
    }
    EXPECT_EQ(catalogue.FindList("CommandList1")->size(), 4u);
    EXPECT_EQ(catalogue.FindList("CommandList3")->size(), 1u);
    // The two picking scripts share lines 2 to 19.
    const auto& picking = *catalogue.FindList("CommandList1");
    EXPECT_TRUE(std::equal(picking[2]->m_aLines.begin() + 1, picking[2]->m_aLines.begin() + 19,
                           picking[3]->m_aLines.begin() + 1));
}

TEST(CBuiltInCommand, TablesAddWhatTheirCountSays)
{
    CBuiltInCommand catalogue;
    // The count includes itself, the id and the name: 4 covers "4", "7", "Short" and "A", leaving
    // one text line after the heading, and the fifth entry is dropped.
    catalogue.AddScript("Mine", {"4", "7", "Short", "A", "not counted"});
    catalogue.AddScript("Mine", {"9", "8", "Too long", "A"}); // more entries than it has
    // A count that is not a number adds no script, just like a count of 9 over four entries, so
    // the list still has one script below.
    catalogue.AddScript("Mine", {"x", "9", "Bad count"});
    const CBuiltInCommand::CScriptList* pList = catalogue.FindList("Mine");
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->size(), 1u);
    EXPECT_EQ((*pList)[0]->m_aLines, (std::vector<std::string>{"// Short", "A"}));
}

TEST(CBuiltInCommand, RecordsKeepTheBuiltInContent)
{
    // The catalogue's record is its version word alone; reading it keeps the built content.
    CBuiltInCommand catalogue;
    catalogue.AddScript("Extra", {"3", "1", "Added"});
    CArchive out;
    catalogue.Serialize(out);
    EXPECT_EQ(out.GetBuffer().size(), sizeof(std::int32_t));
    CBuiltInCommand copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    // The added list is not in the record, so a copy read from it has just the two lists its
    // constructor built.
    EXPECT_EQ(copy.FindList("Extra"), nullptr);
    EXPECT_EQ(copy.GetCommandLists().size(), 2u);
    // Made by its class name, as a model's reading makes it, it is full as well.
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find("CBuiltInCommand");
    ASSERT_NE(pClass, nullptr);
    // CreateObject hands back a raw pointer that the unique_ptr owns; pByName merely borrows it.
    const std::unique_ptr<CObject> pMade(pClass->CreateObject());
    const auto* pByName = dynamic_cast<const CBuiltInCommand*>(pMade.get());
    ASSERT_NE(pByName, nullptr);
    ASSERT_NE(pByName->FindList("CommandList1"), nullptr);
    EXPECT_EQ(pByName->FindList("CommandList1")->size(), 4u);
    ASSERT_NE(pByName->FindList("CommandList3"), nullptr);
    EXPECT_EQ(pByName->FindList("CommandList3")->size(), 1u);

    // A script keeps id, name and lines.
    CBuiltInCommandData script(1002, "Picking1");
    // A leading tab and an empty last line must survive the round trip unchanged.
    script.m_aLines = {"// Picking1", "\tFOR", ""};
    CArchive out2;
    script.Serialize(out2);
    CBuiltInCommandData read;
    CArchive in2(out2.GetBuffer());
    read.Serialize(in2);
    EXPECT_EQ(in2.GetBytesLeft(), 0u);
    EXPECT_EQ(read.m_nId, 1002);
    EXPECT_EQ(read.m_strName, "Picking1");
    EXPECT_EQ(read.m_aLines, script.m_aLines);
    EXPECT_EQ(read.m_nVersion, 1);

    // Records of a newer layout are refused.
    for (CObject* p : {static_cast<CObject*>(&read), static_cast<CObject*>(&copy)})
    {
        // Each object gets a copy of its own kind of record, with the first byte, part of the
        // leading version word, changed to 2.
        std::vector<std::uint8_t> bytes = p == &read ? out2.GetBuffer() : out.GetBuffer();
        bytes[0] = 2;
        CArchive newer(bytes);
        EXPECT_THROW(p->Serialize(newer), CArchiveException);
    }
}

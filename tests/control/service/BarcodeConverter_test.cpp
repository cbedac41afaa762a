#include "control/service/GLBarcodeInfoConverter.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/PalletOfBara.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace
{
// A table file in the temporary folder while the object lives.
struct STableFile
{
    explicit STableFile(const std::string& strText)
    {
        static int nFiles = 0; // a name of its own for each file alive at a time
        strPath = (std::filesystem::temp_directory_path() /
                   ("codeinfoconv_" + std::to_string(::getpid()) + "_" + std::to_string(++nFiles) +
                    ".dat"))
                      .string();
        std::ofstream(strPath, std::ios::binary) << strText;
    }
    ~STableFile() { std::filesystem::remove(strPath); }
    std::string strPath;
};
} // namespace

TEST(CGLBarcodeInfoConverter, ReadsItsTableUpToTheFirstLineWithoutAComma)
{
    CGLBarcodeInfoConverter converter;
    STableFile file("4901,A-01\r\n4902,B-02,extra\n\n4904,D-04\n");
    converter.SetTableFileName(file.strPath);
    EXPECT_EQ(converter.LoadTable(), 1);
    EXPECT_EQ(converter.GetTable(),
              (std::map<std::string, std::string>{{"4901", "A-01"}, {"4902", "B-02"}}));
    std::string strValue;
    EXPECT_TRUE(converter.LookupCode("4902", strValue));
    EXPECT_EQ(strValue, "B-02");
    EXPECT_FALSE(converter.LookupCode("4904", strValue));

    // No file: box 440 naming it, the table kept.
    CScopedMessageRecorder messages;
    converter.SetTableFileName(file.strPath + ".missing");
    EXPECT_EQ(converter.LoadTable(), 0);
    EXPECT_TRUE(messages.Contains(".missing"));
    EXPECT_EQ(converter.GetTable().size(), 2u);
    // The data-file reset restores the default name and empties the table.
    converter.LoadRunData();
    EXPECT_EQ(converter.GetTableFileName(), ".\\codeinfoconv.dat");
    EXPECT_TRUE(converter.GetTable().empty());
}

TEST(CGLBarcodeInfoConverter, RewritesTheTargetFieldOfLoadsPassingThrough)
{
    STableFile file("4901,A-01\n4902,07-03-02\n");
    struct
    {
        int nSource, nTarget;
        const char* pszBarCode;
        const char* pszDestination; // after the pass
        const char* pszNewBarCode;
    } const aCases[] = {
        {0, 2, "4901", "A-01", "4901"},    {0, 2, "4903", "UNKNOWN", "4903"},
        {0, 0, "4901", "UNKNOWN", "A-01"}, {0, 7, "4901", "UNKNOWN", "4901"},
        {2, 0, "4901", "UNKNOWN", "4901"}, {9, 0, "4901", "UNKNOWN", "4901"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.nSource) + ">" + std::to_string(c.nTarget));
        CGLBarcodeInfoConverter converter;
        converter.SetTableFileName(file.strPath);
        converter.LoadTable();
        converter.SetSourceField(c.nSource);
        converter.SetTargetField(c.nTarget);
        CTestSink sink;
        CBASEWork load;
        load.SetBarCode(c.pszBarCode);
        EXPECT_EQ(converter.AddBox(&load), 0); // no next element: refused, nothing converted
        EXPECT_EQ(load.GetBarCode(), c.pszBarCode);
        converter.m_pNextDevice = &sink;
        EXPECT_EQ(converter.AddBox(&load), 1);
        EXPECT_EQ(load.GetDestination(), c.pszDestination);
        EXPECT_EQ(load.GetBarCode(), c.pszNewBarCode);
        EXPECT_EQ(converter.GetFreeRoom(&sink, &load), 100.0f);
        converter.m_pNextDevice = nullptr;
        EXPECT_EQ(converter.GetFreeRoom(&sink, &load), 0.0f);
    }
    // The location field, both ways.
    CGLBarcodeInfoConverter converter;
    converter.SetTableFileName(file.strPath);
    converter.LoadTable();
    converter.SetTargetField(8);
    CTestSink sink;
    converter.m_pNextDevice = &sink;
    CBASEWork load;
    load.SetBarCode("4902");
    converter.AddBox(&load);
    EXPECT_EQ(load.GetBank(), 7);
    EXPECT_EQ(load.GetBay(), 3);
    EXPECT_EQ(load.GetLevel(), 2);
    converter.SetSourceField(8);
    EXPECT_EQ(converter.GetSourceCode(&load), "07-03-02");
    // A value not of the "bank-bay-level" form is told (and still set as far as it reads).
    {
        STableFile bad("07-03-02,5\n");
        CGLBarcodeInfoConverter other;
        other.SetTableFileName(bad.strPath);
        ASSERT_EQ(other.LoadTable(), 1);
        other.SetSourceField(8);
        other.SetTargetField(8);
        other.m_pNextDevice = &sink;
        CScopedMessageRecorder messages;
        EXPECT_EQ(other.AddBox(&load), 1);
        ASSERT_EQ(messages.GetCount(), 1u);
        EXPECT_EQ(messages.GetMessages()[0].m_strText, "正在试图改变00-00-00格式以外的位置 (5)。");
        EXPECT_EQ(load.GetBank(), 5);
        EXPECT_EQ(load.GetBay(), 0);
        EXPECT_EQ(load.GetLevel(), 0);
        other.m_pNextDevice = nullptr;
    }
    converter.m_pNextDevice = nullptr;

    // The branch code is a case's: read as empty and never written on other loads.
    {
        CGLBarcodeInfoConverter branch;
        branch.SetTableFileName(file.strPath);
        branch.LoadTable();
        CTestSink next;
        branch.m_pNextDevice = &next;
        CGLOricon box;
        CBASEWork plain;
        for (CGLElement* p : {static_cast<CGLElement*>(&box), static_cast<CGLElement*>(&plain)})
        {
            branch.SetSourceField(0);
            branch.SetTargetField(6);
            p->SetBarCode("4901");
            branch.AddBox(p);
            branch.SetSourceField(6);
            branch.SetTargetField(2);
            p->SetBranchCode("4901");
            branch.AddBox(p);
        }
        EXPECT_EQ(box.GetDestination(), "A-01");
        EXPECT_EQ(plain.GetBranchCode(), "4901"); // set directly, not by the converter
        EXPECT_EQ(plain.GetDestination(), "UNKNOWN");
        box.SetBranchCode("");
        branch.SetSourceField(0);
        branch.SetTargetField(6);
        branch.AddBox(&box);
        EXPECT_EQ(box.GetBranchCode(), "A-01");
        branch.m_pNextDevice = nullptr;
    }

    // The table goes with the element into the model.
    CArchive out;
    converter.Serialize(out);
    CGLBarcodeInfoConverter copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetTable(), converter.GetTable());
    EXPECT_EQ(copy.GetSourceField(), 8);
    EXPECT_EQ(copy.GetTableFileName(), file.strPath);
    // The version word is read over: a record holding another one reads the same fields.
    CArchive other;
    CGLElement plain;
    plain.Serialize(other);
    other << static_cast<std::int32_t>(2) << std::string("other.dat") << std::int32_t{2}
          << std::int32_t{3};
    other.WriteCount(1);
    other << std::string("4901") << std::string("Z-01");
    CArchive in2(other.GetBuffer());
    ASSERT_NO_THROW(copy.Serialize(in2));
    EXPECT_EQ(in2.GetBytesLeft(), 0u);
    EXPECT_EQ(copy.GetTableFileName(), "other.dat");
    EXPECT_EQ(copy.GetSourceField(), 2);
    EXPECT_EQ(copy.GetTargetField(), 3);
    EXPECT_EQ(copy.GetTable(), (std::map<std::string, std::string>{{"4901", "Z-01"}}));
}

// A saved model brings back a converter's table whole, however short its entries, with its
// fields and file name; the converter then rewrites as before.
TEST(CGLBarcodeInfoConverter, ItsTableComesBackWithTheSavedModel)
{
    std::string strTable;
    for (char a = 'A'; a <= 'Z'; ++a)
        for (char b = '0'; b <= '9'; ++b)
            strTable += std::string{a, b} + "," + std::string(1, b) + "\n";
    STableFile file(strTable);
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33608));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pConverter = dynamic_cast<CGLBarcodeInfoConverter*>(doc.GetElements().front());
    ASSERT_NE(pConverter, nullptr);
    pConverter->SetTableFileName(file.strPath);
    ASSERT_EQ(pConverter->LoadTable(), 1);
    ASSERT_EQ(pConverter->GetTable().size(), 260u);
    pConverter->SetTargetField(CGLBarcodeInfoConverter::FIELD_DESTINATION);

    CQoremuDoc opened;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
    ASSERT_EQ(opened.GetElementCount(), 1u);
    auto* pRead = dynamic_cast<CGLBarcodeInfoConverter*>(opened.GetElements().front());
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetTable(), pConverter->GetTable());
    EXPECT_EQ(pRead->GetTableFileName(), file.strPath);
    EXPECT_EQ(pRead->GetTargetField(), CGLBarcodeInfoConverter::FIELD_DESTINATION);
    CTestSink sink;
    pRead->m_pNextDevice = &sink;
    CBASEWork load;
    load.SetBarCode("Q7");
    EXPECT_EQ(pRead->AddBox(&load), 1);
    EXPECT_EQ(load.GetDestination(), "7");
    pRead->m_pNextDevice = nullptr;
    load.m_pParentDevice = nullptr;
}

// A new converter's type defaults: a missing profile file gets the section "Barcode Info
// Converter" with the size and the first colour (times 255, cut at the point); a converter
// placed later takes what the section says.
using BarcodeConverterDefaults = CTypeDefaultsFileTest;
TEST_F(BarcodeConverterDefaults, ItsSectionHoldsItsSizeAndFirstColour)
{
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33608));
    doc.ExecutePlacement();
    const std::vector<std::string> lines = FileLines();
    for (const char* psz :
         {"[Barcode Info Converter]", "Length=0.300000", "Height=0.300000", "Width=0.300000",
          "Color_1_Red=127", "Color_1_Green=153", "Color_1_Blue=178"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), psz), lines.end()) << psz;
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("Color_2", 0), std::string::npos) << line;

    WriteFile("[Barcode Info Converter]\r\nLength=0.500000\r\nHeight=0.400000\r\n"
              "Width=0.700000\r\nColor_1_Red=255\r\nColor_1_Green=51\r\nColor_1_Blue=0\r\n");
    ASSERT_TRUE(doc.OnCreationCommand(33608));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 2u);
    CGLElement* pSecond = doc.GetElements().back();
    EXPECT_FLOAT_EQ(pSecond->GetLength(), 0.5f);
    EXPECT_FLOAT_EQ(pSecond->GetHeight(), 0.4f);
    EXPECT_FLOAT_EQ(pSecond->GetWidth(), 0.7f);
    EXPECT_NEAR(pSecond->GetColor1R(), 1.0f, 1e-6f);
    EXPECT_NEAR(pSecond->GetColor1G(), 0.2f, 1e-6f);
    EXPECT_NEAR(pSecond->GetColor1B(), 0.0f, 1e-6f);
}

// The code texts 1 to 3 of a carton and of a carrier of loose goods are their Kubun 1, their
// pack (or inspection) Kubun and their Kubun 3: a converter reads its key from them and writes
// its value into them.
TEST(CGLBarcodeInfoConverter, CartonsAndCarriersGiveAndTakeTheirKubunAsCodeTexts)
{
    STableFile file("4901,A-01\n4902,B-02\n");
    CGLBoxOfCarton carton;
    CGLPalletOfBara carrier;
    for (CBASEWork* pLoad : {static_cast<CBASEWork*>(&carton), static_cast<CBASEWork*>(&carrier)})
    {
        SCOPED_TRACE(pLoad->GetRuntimeClass()->m_lpszClassName);
        const auto Kubun = [&](int n)
        { return pLoad == &carton ? carton.GetKubun(n) : carrier.GetKubun(n); };
        CGLBarcodeInfoConverter converter;
        converter.SetTableFileName(file.strPath);
        converter.LoadTable();
        CTestSink sink;
        converter.m_pNextDevice = &sink;
        // Kubun 1 (code text 1) as the key, the destination as the target.
        pLoad->SetBarCode("none");
        pLoad->SetTextByKind(1, "4901");
        EXPECT_EQ(Kubun(1), "4901");
        converter.SetSourceField(3);
        converter.SetTargetField(2);
        ASSERT_EQ(converter.AddBox(pLoad), 1);
        EXPECT_EQ(pLoad->GetDestination(), "A-01");
        // The bar code as the key, code texts 2 and 3 as the targets.
        pLoad->SetBarCode("4902");
        converter.SetSourceField(0);
        for (int nField : {4, 5})
        {
            converter.SetTargetField(nField);
            ASSERT_EQ(converter.AddBox(pLoad), 1);
        }
        EXPECT_EQ(Kubun(2), "B-02");
        EXPECT_EQ(Kubun(3), "B-02");
        converter.m_pNextDevice = nullptr;
        pLoad->m_pParentDevice = nullptr; // the sink ends with this pass, the load lives on
    }
}

// A line without a comma (an empty one too) ends the reading with a trace of its number and the
// file; a file that opens but cannot be read whole is traced as a read error. The entries read
// before stay.
TEST(CGLBarcodeInfoConverter, AnEmptyLineOrAReadErrorIsTracedAndTheEarlierEntriesStay)
{
    CTestDocServices doc;
    CGLBarcodeInfoConverter converter;
    converter.SetDocument(&doc);
    STableFile file("4901,A-01\n\n4902,B-02\n");
    converter.SetTableFileName(file.strPath);
    EXPECT_EQ(converter.LoadTable(), 1);
    EXPECT_EQ(converter.GetTable(), (std::map<std::string, std::string>{{"4901", "A-01"}}));
    ASSERT_EQ(doc.m_Trace.size(), 1u);
    EXPECT_EQ(doc.m_Trace[0].m_strText, " Illegal format at line 2 in " + file.strPath);
    EXPECT_EQ(doc.m_Trace[0].m_nKind, 12);
    EXPECT_EQ(doc.m_Trace[0].m_pElement, &converter);

    doc.m_Trace.clear();
    STableFile large("");
    const std::string& strLarge = large.strPath;
    std::filesystem::resize_file(strLarge, (std::uintmax_t{64} << 20) + 1); // sparse
    CScopedMessageRecorder messages;
    converter.SetTableFileName(strLarge);
    EXPECT_EQ(converter.LoadTable(), 0);
    EXPECT_EQ(messages.GetCount(), 0u);
    ASSERT_EQ(doc.m_Trace.size(), 1u);
    EXPECT_EQ(doc.m_Trace[0].m_strText, strLarge + " file read error occurred.");
    EXPECT_EQ(doc.m_Trace[0].m_nKind, 7);
    EXPECT_EQ(converter.GetTable(), (std::map<std::string, std::string>{{"4901", "A-01"}}));
}

// A load refused by the next element keeps its rewritten barcode; offered again, the look-up
// starts from the new barcode.
TEST(CGLBarcodeInfoConverter, ARefusedLoadKeepsItsRewriteAndIsLookedUpAgainByIt)
{
    STableFile file("4901,A-01\nA-01,Z-99\n");
    CGLBarcodeInfoConverter converter;
    converter.SetTableFileName(file.strPath);
    ASSERT_EQ(converter.LoadTable(), 1);
    CTestSink sink;
    sink.m_bAccept = false;
    converter.m_pNextDevice = &sink;
    CBASEWork load;
    load.SetBarCode("4901");
    EXPECT_EQ(converter.AddBox(&load), 0);
    EXPECT_EQ(load.GetBarCode(), "A-01");
    EXPECT_EQ(converter.AddBox(&load), 0);
    EXPECT_EQ(load.GetBarCode(), "Z-99");
    sink.m_bAccept = true;
    EXPECT_EQ(converter.AddBox(&load), 1);
    EXPECT_EQ(load.GetBarCode(), "Z-99"); // not a key: passed on unchanged
    converter.m_pNextDevice = nullptr;
    load.m_pParentDevice = nullptr;
}

// A placed converter is a small box of its own colour; its table survives a run's reset and only
// the reset-file command on it empties the table and gives back the default file name.
TEST(CGLBarcodeInfoConverter, PlacedByItsCommandItsTableLastsUntilTheResetFileCommand)
{
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33608));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pConverter = dynamic_cast<CGLBarcodeInfoConverter*>(doc.GetElements().front());
    ASSERT_NE(pConverter, nullptr);
    EXPECT_EQ(pConverter->GetLength(), 0.3f);
    EXPECT_EQ(pConverter->GetWidth(), 0.3f);
    EXPECT_EQ(pConverter->GetHeight(), 0.3f);
    EXPECT_EQ(pConverter->GetColor1R(), 0.5f);
    EXPECT_EQ(pConverter->GetColor1G(), 0.6f);
    EXPECT_EQ(pConverter->GetColor1B(), 0.7f);
    EXPECT_EQ(pConverter->GetSourceField(), 0);
    EXPECT_EQ(pConverter->GetTargetField(), 0);
    EXPECT_EQ(pConverter->GetTableFileName(), ".\\codeinfoconv.dat");

    STableFile file("4901,A-01\n");
    pConverter->SetTableFileName(file.strPath);
    ASSERT_EQ(pConverter->LoadTable(), 1);
    pConverter->ResetForRun();
    EXPECT_EQ(pConverter->GetTable().size(), 1u);
    EXPECT_EQ(pConverter->GetTableFileName(), file.strPath);
    doc.SelectElement(pConverter);
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(doc.OnCreationCommand(33685));
    EXPECT_TRUE(pConverter->GetTable().empty());
    EXPECT_EQ(pConverter->GetTableFileName(), ".\\codeinfoconv.dat");
    EXPECT_TRUE(doc.IsModified()) << "the saved table is gone: the model is to be saved";
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(doc.OnCreationCommand(33685));
    EXPECT_FALSE(doc.IsModified()) << "a converter already reset is not changed again";
}

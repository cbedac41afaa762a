#include "control/service/GLBarcodeInfoConverter.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/PalletOfBara.h"
#include "elements/BASEWork.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"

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
        strPath = (std::filesystem::temp_directory_path() /
                   ("codeinfoconv_" + std::to_string(::getpid()) + ".dat"))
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
    CArchive newer;
    CGLElement plain;
    plain.Serialize(newer);
    newer << static_cast<std::int32_t>(2);
    CArchive in2(newer.GetBuffer());
    EXPECT_THROW(copy.Serialize(in2), CArchiveException);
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

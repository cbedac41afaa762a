/*
 * Checks how throughput records are queried, exported as CSV, reset and stored, and how a single
 * work record is archived. The recorder tests share one small data set: Device and Record build
 * the entries, and Fill hangs them on a recorder the test owns or one taken from a document.
 * Expected figures trace back to the numbers in Fill, so changing one there shifts the query and
 * CSV expectations together. The storage tests write to an archive, read into a second object and
 * compare the two, mostly through their CSV text. The last test stands apart and uses no recorder.
 */
#include "data/DataRecords.h"
#include "data/WorkRecorder.h"
#include "document/QoremuDoc.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A device entry with its three counters, the two efficiencies and product counts.
CThroughPutDeviceData* Device(std::uint32_t nLoads, std::uint32_t nEffective, std::uint32_t nLoose,
                              double dEff, double dEffEff,
                              const std::vector<std::pair<std::string, int>>& products = {})
{
    auto* p = new CThroughPutDeviceData;
    p->m_aCounters = {nLoads, nEffective, nLoose};
    // Slots 2 and 3 are the ones that query kinds 4 and 5 answer from, and the CSV prints them
    // after the three counters. Slots 0 and 1 keep whatever the constructor gave them.
    p->m_aReals[2] = dEff;
    p->m_aReals[3] = dEffEff;
    for (const auto& [strName, n] : products)
    {
        auto* pInfo = new CThroughPutProductInfo;
        pInfo->m_nCount = n;
        p->m_Products.SetAt(strName, pInfo);
    }
    return p;
}

CThroughPutData* Record(int nSecond)
{
    auto* p = new CThroughPutData;
    // Only the second differs between records, which is how the CSV rows 09:00:01 and 09:00:02 are
    // told apart.
    p->m_Time = CDateTime(2026, 3, 4, 9, 0, nSecond);
    return p;
}

// Two records: C1 and C2 in the first, C1 only in the second; device D3 is in no record.
void Fill(CThroughPutRecorder& rec)
{
    rec.m_DeviceNames = {"C1", "C2", "D3"};
    CThroughPutData* p1 = Record(1);
    p1->m_Devices.SetAt("C1", Device(4, 3, 2, 0.5, 0.25, {{"P1", 7}}));
    // P2 is put in before P1, yet the CSV row for C2 ends in 2,1 under the columns P1,P2: counts
    // are matched to columns by product name, not by the order they were added.
    p1->m_Devices.SetAt("C2", Device(9, 1, 0, 1.5, 2.75, {{"P2", 1}, {"P1", 2}}));
    CThroughPutData* p2 = Record(2);
    p2->m_Devices.SetAt("C1", Device(6, 5, 1, 0.75, 0.5));
    rec.m_Records = {p1, p2};
}
} // namespace

TEST(CThroughPutRecorder, QueriesAnswerByKindAndName)
{
    CThroughPutRecorder rec;
    Fill(rec);
    const CThroughPutData& first = *rec.m_Records[0];
    struct Case
    {
        int nKind;
        const char* pszName;
        double dRecord0, dMax;
    };
    // Kinds 1 to 3 read the counters, 4 and 5 the efficiencies, and kind 6 gives 0, as does a
    // device the record lacks. The maximum runs over the records: C1 has 4 loads, then 6, so 6.
    // With an empty name, kind 5 compares 0.25 and 2.75 and answers 2, because the fraction is
    // dropped.
    for (const Case& c : {Case{1, "C1", 4, 6}, Case{2, "C1", 3, 5}, Case{3, "C1", 2, 2},
                          Case{4, "C2", 1.5, 1.5}, Case{5, "C2", 2.75, 2.75}, Case{6, "C1", 0, 0},
                          Case{1, "D3", 0, 0}, Case{1, "nobody", 0, 0},
                          // empty name: the largest integer figure over the record's devices
                          Case{1, "", 9, 9}, Case{5, "", 2, 2}})
    {
        SCOPED_TRACE(std::to_string(c.nKind) + " " + c.pszName);
        EXPECT_DOUBLE_EQ(first.GetValue(c.nKind, c.pszName), c.dRecord0);
        EXPECT_DOUBLE_EQ(rec.GetMaxForDevice(c.nKind, c.pszName), c.dMax);
    }
    // -1 means there was nothing to compare: a record without devices, or an empty list of names.
    // A name that is merely unknown counts as 0 instead.
    EXPECT_DOUBLE_EQ(CThroughPutData().GetValue(1, ""), -1.0);
    EXPECT_DOUBLE_EQ(rec.GetMaxForDevices(1, {}), -1.0);
    EXPECT_DOUBLE_EQ(rec.GetMaxForDevices(1, {"C1", "C2"}), 9.0);
    EXPECT_DOUBLE_EQ(rec.GetMaxForDevices(1, {"unknown"}), 0.0);
    std::vector<double> series;
    rec.GetSeries(1, "C2", series);
    // The series keeps one value per record, so the second record, which has no C2, contributes a
    // 0 rather than being left out.
    EXPECT_EQ(series, (std::vector<double>{9.0, 0.0}));
    EXPECT_EQ(rec.GetRecordCount(), 2);
    // Asking for D3 and "nobody" must not have added empty entries to the record's map.
    EXPECT_EQ(rec.m_Records[0]->m_Devices.GetCount(), 2u);
}

TEST(CThroughPutRecorder, CsvHasOneBlockPerDeviceWithProductColumns)
{
    CThroughPutRecorder rec;
    EXPECT_EQ(rec.ExportCsv(), ""); // no device names: an empty file
    Fill(rec);
    rec.m_DeviceNames.push_back("E,\"x\""); // a name that needs quoting
    const std::string strHeader = LoadResourceString(829) + ",P1,P2\n";
    // Each device name opens a block with its own header, and a row follows for each record that
    // holds the device. The two headers at the end belong to D3 and the added name, which have no
    // entries.
    const std::string strExpected =
        strHeader + "C1,03/04/2026,09:00:01,4,3,2,0.500000,0.250000,7,0\n" +
        "C1,03/04/2026,09:00:02,6,5,1,0.750000,0.500000,0,0\n" + strHeader +
        "C2,03/04/2026,09:00:01,9,1,0,1.500000,2.750000,2,1\n" + strHeader + strHeader;
    EXPECT_EQ(rec.ExportCsv(), strExpected);
}

TEST(CThroughPutRecorder, ResetRearmsTheTimerAndClears)
{
    CThroughPutRecorder rec;
    Fill(rec);
    // The timer is moved away from its fresh state first, so that the checks after the reset can
    // tell a restart from a timer nobody touched.
    rec.m_Timer.SetElapsed(120.0);
    rec.m_Timer.SetRunning(false);
    rec.Reset();
    EXPECT_EQ(rec.GetRecordCount(), 0);
    EXPECT_TRUE(rec.m_DeviceNames.empty());
    EXPECT_TRUE(rec.m_Timer.IsRunning());
    EXPECT_DOUBLE_EQ(rec.m_Timer.GetElapsed(), 0.0);
    EXPECT_DOUBLE_EQ(rec.m_Timer.GetLimit(), 300.0);
}

TEST(CThroughPutRecorder, TheDocumentsRunResetClearsItsRecorder)
{
    CQoremuDoc doc;
    auto* pRec = dynamic_cast<CThroughPutRecorder*>(doc.GetRecord().m_pThroughPutRecorder.get());
    ASSERT_NE(pRec, nullptr);
    Fill(*pRec);
    // The pointer is used again after the reset, so the document has to clear the recorder in
    // place and not put a new one there.
    doc.OnSimulationReset();
    EXPECT_EQ(pRec->GetRecordCount(), 0);
}

TEST(CThroughPutRecorder, RecordsWriteBackByteIdentical)
{
    CThroughPutRecorder rec;
    Fill(rec);
    CArchive out;
    rec.Serialize(out);
    CArchive in(out.GetBuffer());
    CThroughPutRecorder copy;
    copy.Serialize(in);
    EXPECT_EQ(copy.ExportCsv(), rec.ExportCsv());
    CArchive again;
    copy.Serialize(again);
    // Comparing bytes also covers stored fields that the CSV text does not show.
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());

    // The four records never look at their version word.
    rec.m_nVersion = 2;
    rec.m_Records[0]->m_nVersion = 0;
    auto* pDevice = static_cast<CThroughPutDeviceData*>(*rec.m_Records[0]->m_Devices.Find("C1"));
    pDevice->m_nVersion = 5;
    static_cast<CThroughPutProductInfo*>(*pDevice->m_Products.Find("P1"))->m_nVersion = 3;
    CArchive other;
    rec.Serialize(other);
    CArchive otherIn(other.GetBuffer());
    CThroughPutRecorder otherCopy;
    otherCopy.Serialize(otherIn);
    // Nothing left over shows that the altered version words neither added nor skipped a field on
    // reading.
    EXPECT_EQ(otherIn.GetBytesLeft(), 0u);
    EXPECT_EQ(otherCopy.ExportCsv(), rec.ExportCsv());
}

// A model file carries the recorder whole: opened again, its records answer and export as
// before, the reopened recorder belongs to its new document, and that document's run reset
// clears it.
TEST(CThroughPutRecorder, AModelFileCarriesTheRecordsToTheOpenedDocument)
{
    CQoremuDoc doc;
    auto* pRec = dynamic_cast<CThroughPutRecorder*>(doc.GetRecord().m_pThroughPutRecorder.get());
    ASSERT_NE(pRec, nullptr);
    Fill(*pRec);
    pRec->m_nFlag = 7;
    pRec->m_Timer.SetElapsed(42.0);
    CArchive out;
    doc.WriteModel(out);
    const std::string strPath = qpath::CreateTempFile("qoremu_throughput_model_");
    {
        // The inner scope closes the stream, so the bytes are on disk before the document opens
        // the path.
        std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.GetBuffer().data()),
                   static_cast<std::streamsize>(out.GetBuffer().size()));
        ASSERT_TRUE(file.good());
    }
    CQoremuDoc again;
    ASSERT_TRUE(again.OnOpenDocument(strPath));
    std::filesystem::remove(strPath);
    auto* pRead = dynamic_cast<CThroughPutRecorder*>(again.GetRecord().m_pThroughPutRecorder.get());
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->m_pDocument, &again);
    EXPECT_EQ(pRead->m_nFlag, 7);
    EXPECT_DOUBLE_EQ(pRead->m_Timer.GetElapsed(), 42.0);
    EXPECT_DOUBLE_EQ(pRead->m_Timer.GetLimit(), 300.0);
    EXPECT_EQ(pRead->m_DeviceNames, (std::vector<std::string>{"C1", "C2", "D3"}));
    EXPECT_EQ(pRead->GetRecordCount(), 2);
    EXPECT_DOUBLE_EQ(pRead->GetMaxForDevices(1, {"C1", "C2"}), 9.0);
    EXPECT_EQ(pRead->ExportCsv(), pRec->ExportCsv());
    again.OnSimulationReset();
    EXPECT_EQ(pRead->GetRecordCount(), 0);
    EXPECT_EQ(pRead->ExportCsv(), ""); // no device names left: an empty file
}

TEST(WorkProcRecord, RoundTripKeepsTimeTextAndNumber)
{
    WorkProcRecord record;
    EXPECT_EQ(record.m_nValue, 0);
    EXPECT_TRUE(record.m_strText.empty());
    EXPECT_EQ(record.m_Time.Format("%Y-%m-%d %H:%M:%S"), "1899-12-30 00:00:00"); // zero time
    record.m_Time = CDateTime(2026, 5, 6, 7, 8, 9);
    record.m_strText = "工程";
    record.m_nValue = -42;
    CArchive out;
    out.WriteObject(&record);
    CArchive in(out.GetBuffer());
    // The object read back belongs to the caller, and the unique_ptr deletes it.
    std::unique_ptr<WorkProcRecord> pCopy(
        static_cast<WorkProcRecord*>(in.ReadObject(RUNTIME_CLASS(WorkProcRecord))));
    EXPECT_EQ(pCopy->m_Time.Format("%Y-%m-%d %H:%M:%S"), "2026-05-06 07:08:09");
    EXPECT_EQ(pCopy->m_strText, "工程");
    EXPECT_EQ(pCopy->m_nValue, -42);

    // Its stored form is the time, the text and the number, with no version word before them.
    CArchive fields;
    // Serialize is called directly here, since WriteObject would also store the class information
    // needed to recreate the object.
    record.Serialize(fields);
    CArchive expected;
    CDateTime time = record.m_Time;
    std::string strText = record.m_strText;
    std::int32_t nValue = record.m_nValue;
    expected.Field(time);
    expected.Field(strText);
    expected.Field(nValue);
    EXPECT_EQ(fields.GetBuffer(), expected.GetBuffer());
}

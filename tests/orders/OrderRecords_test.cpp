/*
 * Builds order lines, lists, sections, files and databases by hand and checks how they are stored,
 * searched and counted. The storage tests work in two directions: bytes laid out field by field
 * are read by Serialize, which pins the stored format, and objects written to an archive are read
 * back and compared. The other tests cover field access by name, links between records, progress
 * toward routes and destinations, and CSV export. Ownership runs downward, from database to file
 * to section to list to line, so a test deletes only what it never handed over, was refused, or
 * received as a copy.
 */
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// An order line record of a stored version, as that version's writer laid it out.
Bytes OrderLineRecord(std::int32_t nVersion)
{
    // The order of these writes is the stored format, since nothing in the bytes names a field.
    // Later versions only add to the end: 2 adds the priority, 3 the list ID and line number, 4
    // the data texts.
    CArchive out;
    out << nVersion << std::string("APPLE") << std::int32_t(5) << std::string("LOC")
        << std::string("OUT") << std::int32_t(2);
    // Eleven different texts, T0 to T10, so that two fields read in the wrong order show up as a
    // mismatch.
    for (int i = 0; i < 11; ++i)
        out << std::string("T" + std::to_string(i));
    out << std::int32_t(9); // Quantity2
    out.WriteValueArray(std::vector<float>{0.5f, 0.5f, 0.5f});
    for (int i = 0; i < 3; ++i)
        out.WriteObject(nullptr); // file, section, list attributes
    out << std::string("LOC2") << std::string("EXT") << std::string("ROUTE");
    if (nVersion >= 2)
        out << std::int32_t(7);
    if (nVersion >= 3)
        out << std::string("L9") << std::int32_t(4);
    // Version 5 passes this test as well, so its record differs from a version 4 record only in
    // the leading number.
    if (nVersion >= 4)
        out.WriteStringList({"d1", "d2"});
    return out.GetBuffer();
}

// A file with one section, one list "L1" and the requested number of lines. The section, list and
// lines are handed to info and go when it goes; pSection and lines are plain pointers for the
// tests and are never deleted through.
struct CSectionFixture
{
    COrderInfo info{"J", CDateTime(), "Arrival", "", "PC"};
    COrderSection* pSection = new COrderSection;
    std::vector<COrderData*> lines;

    explicit CSectionFixture(int nLines, int nKind = COrderInfo::Picking)
    {
        pSection->m_strOrderMasterDevice = "M";
        pSection->m_strOrderSubDevice = "S";
        pSection->m_strOrderKubun = "01";
        auto* pList = new CObList;
        for (int i = 0; i < nLines; ++i)
        {
            auto* pLine = new COrderData;
            pLine->m_strListID = "L1";
            pLine->m_nLineNo = i;
            // Products alternate, so three lines carry P0, P1 and P0.
            pLine->m_strProductID = "P" + std::to_string(i % 2);
            pLine->m_nQuantity = 2;
            pLine->m_strRoute = "R";
            pLine->m_strDestination = "D";
            // The lines are linked to the address of the info member, so the fixture has to stay
            // where it was built.
            pLine->SetLinks(&info, pSection, nullptr);
            pList->AddTail(pLine);
            lines.push_back(pLine);
        }
        // The list and its attributes pass to the section here, and the section passes to the file
        // on the next line. After that neither may be deleted separately.
        pSection->AddOrderList("L1", pList, new COrderListAttr);
        info.GetSectionList(nKind).AddTail(pSection);
    }
};
} // namespace

TEST(OrderData, OlderRecordsReadTheirFieldsAndWriteTheCurrentVersion)
{
    struct
    {
        std::int32_t nVersion;
        std::int32_t nPriority;
        const char* pszListID;
        std::int32_t nLineNo;
        // Only zero or not zero matters in the check below: the records hold either no data texts
        // or the two texts d1 and d2.
        std::size_t nData;
    } const aCases[] = {{1, 0, "", 0, 0},
                        {2, 7, "", 0, 0},
                        {3, 7, "L9", 4, 0},
                        {4, 7, "L9", 4, 10},
                        {5, 7, "L9", 4, 10}}; // a newer line reads as the newest known
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        CArchive in(OrderLineRecord(c.nVersion));
        COrderData line;
        line.m_nPriority = 99; // an older record clears what it does not hold
        line.m_aData = {"x"};
        line.Serialize(in);
        // No bytes may be left. Reading one field too few or too many for a version would shift
        // every record stored behind this one.
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(line.m_strProductID, "APPLE");
        EXPECT_EQ(line.m_strRoute, "ROUTE");
        EXPECT_EQ(line.m_nPriority, c.nPriority);
        EXPECT_EQ(line.m_strListID, c.pszListID);
        EXPECT_EQ(line.m_nLineNo, c.nLineNo);
        EXPECT_EQ(line.m_aData.size(), c.nData == 0 ? 0u : 2u);
        CArchive out;
        line.Serialize(out);
        std::int32_t nWritten = 0;
        // The version is the first value written, so its four bytes stand at the start of the
        // buffer. It is 4 whatever was read, so a record of version 5 is also written back as 4.
        std::memcpy(&nWritten, out.GetBuffer().data(), 4);
        EXPECT_EQ(nWritten, 4);
        // Only version 4 can come back byte for byte. Older records gain the fields they lacked,
        // and a version 5 record gets a new leading number.
        if (c.nVersion == 4)
        {
            EXPECT_EQ(out.GetBuffer(), OrderLineRecord(4)) << "read and written again alike";
        }
    }

    // Each stored field comes back into its own place.
    CArchive in(OrderLineRecord(4));
    COrderData line;
    line.Serialize(in);
    EXPECT_EQ(line.m_nQuantity, 5);
    EXPECT_EQ(line.m_strLocation + "/" + line.m_strOutput, "LOC/OUT");
    EXPECT_EQ(line.m_nStyle, 2);
    // Pointers to the fields in the order they are stored, so that entry i must hold the text "T"
    // followed by i. Both this table and OrderLineRecord must follow any change to the stored
    // order.
    const std::string* const apTexts[11] = {
        &line.m_strBranchIn,   &line.m_strBranchBit,      &line.m_strFrom,
        &line.m_strTo,         &line.m_strOption,         &line.m_strGroup,
        &line.m_strTraceCode,  &line.m_strBarCode,        &line.m_strDestination,
        &line.m_strAssortCode, &line.m_strShippingBarCode};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(*apTexts[i], "T" + std::to_string(i)) << i;
    EXPECT_EQ(line.m_nQuantity2, 9);
    EXPECT_EQ(line.m_aValues, (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(line.m_strLocation2 + "/" + line.m_strProductIDExt, "LOC2/EXT");
    EXPECT_EQ(line.m_aData, (std::vector<std::string>{"d1", "d2"}));

    // The list attributes, sections and order files never look at their version word.
    for (const std::int32_t nVersion : {0, 1, 3})
    {
        SCOPED_TRACE(nVersion);
        COrderListAttr attr;
        attr.m_nVersion = nVersion;
        attr.m_strID = "L1";
        COrderSection section;
        section.m_nVersion = nVersion;
        section.m_strOrderKubun = "01";
        COrderInfo info("J", CDateTime(), "Arrival", "", "PC");
        info.m_nVersion = nVersion;
        // Three records go into one archive back to back and must be read in the same order,
        // because nothing between them marks where one ends. If any of them read a different
        // number of fields for some version, the later ones would come out wrong or bytes would be
        // left over.
        CArchive out;
        attr.Serialize(out);
        section.Serialize(out);
        info.Serialize(out);
        CArchive in(out.GetBuffer());
        // The targets start with empty texts, so the values checked below can only come from the
        // archive.
        COrderListAttr attrRead;
        COrderSection sectionRead;
        COrderInfo infoRead("", CDateTime(), "", "", "");
        attrRead.Serialize(in);
        sectionRead.Serialize(in);
        infoRead.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(attrRead.m_strID, "L1");
        EXPECT_EQ(sectionRead.m_strOrderKubun, "01");
        EXPECT_EQ(infoRead.m_strProcessCode, "PC");
    }
}

// Order files as a model file holds them: the list attributes' texts, the section's texts (kubun
// before sub device) and the file's seventeen section lists each come back in their own place.
TEST(OrderInfo, StoredRecordsReadEachTextAndSectionListIntoItsPlace)
{
    CArchive attrBytes;
    attrBytes << std::int32_t(1);
    for (const char* psz : {"FROM", "GROUP", "ID", "TO", "OPTION"})
        attrBytes << std::string(psz);
    CArchive attrIn(attrBytes.GetBuffer());
    COrderListAttr attr;
    attr.Serialize(attrIn);
    EXPECT_EQ(attrIn.GetBytesLeft(), 0u);
    // Joining the fields in stored order checks all five at once, since a swapped pair would
    // change the joined text.
    EXPECT_EQ(attr.m_strFrom + attr.m_strGroup + attr.m_strID + attr.m_strTo + attr.m_strOption,
              "FROMGROUPIDTOOPTION");

    CArchive sectionBytes;
    sectionBytes << std::int32_t(1);
    for (const char* psz : {"T1", "T2", "MASTER", "KUBUN", "SUB"})
        sectionBytes << std::string(psz);
    // An empty collection still takes up its count. Leaving it out would make the reader take the
    // next bytes for it.
    sectionBytes.WriteCount(0); // lists
    // B comes before A on purpose: the IDs keep their stored order and are not sorted. They are
    // also kept although no list of that name is stored.
    sectionBytes.WriteStringList({"B", "A"});
    sectionBytes.WriteCount(0); // attributes
    CArchive sectionIn(sectionBytes.GetBuffer());
    COrderSection section;
    section.Serialize(sectionIn);
    EXPECT_EQ(sectionIn.GetBytesLeft(), 0u);
    EXPECT_EQ(section.m_strText1 + "/" + section.m_strText2 + "/" + section.m_strOrderMasterDevice +
                  "/" + section.m_strOrderKubun + "/" + section.m_strOrderSubDevice,
              "T1/T2/MASTER/KUBUN/SUB");
    EXPECT_EQ(section.m_ListIDs, (std::vector<std::string>{"B", "A"}));

    // One section in each list, its sub device naming the list's place in the file.
    std::vector<std::unique_ptr<COrderSection>> sections;
    CArchive infoBytes;
    infoBytes << std::int32_t(1);
    for (const char* psz : {"T0", "ID"})
        infoBytes << std::string(psz);
    // 2.5 has an exact binary form, so the value read back can be compared with plain equality.
    infoBytes << CDateTime(2.5);
    for (const char* psz : {"PURPOSE", "SUB", "PATH", "CODE"})
        infoBytes << std::string(psz);
    // The seventeen lists are told apart only by their position, each being a count followed by
    // its objects. Every section carries its position as text, which lets the checks below see
    // where it ended up.
    for (int i = 0; i < 17; ++i)
    {
        sections.push_back(std::make_unique<COrderSection>());
        sections.back()->m_strOrderSubDevice = std::to_string(i);
        infoBytes.WriteCount(1);
        // The archive stores the content of the section; the sections vector still owns the
        // original, while the ones read back are new objects that belong to info.
        infoBytes.WriteObject(sections.back().get());
    }
    CArchive infoIn(infoBytes.GetBuffer());
    COrderInfo info;
    info.Serialize(infoIn);
    EXPECT_EQ(infoIn.GetBytesLeft(), 0u);
    EXPECT_EQ(info.m_strText0 + info.m_strID + info.m_strPurpose + info.m_strSubOrderID +
                  info.m_strFilePath + info.m_strProcessCode,
              "T0IDPURPOSESUBPATHCODE");
    EXPECT_EQ(info.m_Time.m_dt, 2.5);
    // Ties each XML element name to its stored position. Sixteen names cover positions 0 to 16
    // except 15, which is checked separately through COrderInfo::Unnamed.
    const struct
    {
        const char* pszElement;
        int nPlace;
    } aPlaces[] = {
        {"InitializeSection", 0},      {"Man-OutOrderSection", 1}, {"Device-OutOrderSection", 2},
        {"BranchSection", 3},          {"Man-InOrderSection", 4},  {"Device-InOrderSection", 5},
        {"OptionSection", 6},          {"DepalletizeSection", 7},  {"PickingSection", 8},
        {"ReplenishSection", 9},       {"AssortSection", 10},      {"AWHSection", 11},
        {"DeviceGenerateSection", 12}, {"QuvSection", 13},         {"SorterSection", 14},
        {"ArrivalSection", 16}};
    for (const auto& c : aPlaces)
    {
        // The check goes from name to kind to list, so it does not assume that the number of a
        // kind equals its stored position. An unknown name would give a negative kind, which must
        // not reach GetSectionList.
        const int nKind = COrderInfo::FindSectionKind(c.pszElement);
        ASSERT_GE(nKind, 0) << c.pszElement;
        const CObList& list = info.GetSectionList(nKind);
        ASSERT_EQ(list.GetCount(), 1u) << c.pszElement;
        EXPECT_EQ(static_cast<const COrderSection*>(list.GetHead())->m_strOrderSubDevice,
                  std::to_string(c.nPlace))
            << c.pszElement;
    }
    EXPECT_EQ(static_cast<const COrderSection*>(info.GetSectionList(COrderInfo::Unnamed).GetHead())
                  ->m_strOrderSubDevice,
              "15")
        << "the list no element name fills";
}

TEST(OrderData, FieldsByNameAndComparisons)
{
    COrderData line;
    line.SetFieldByName("style", "outer");
    line.SetFieldByName("quantity", "12");
    line.SetFieldByName("data3", "third");
    line.SetFieldByName("destination", "D1");
    EXPECT_EQ(line.GetFieldByName("style"), "outer");
    EXPECT_EQ(line.GetFieldByName("quantity"), "12");
    EXPECT_EQ(line.GetFieldByName("data3"), "third");
    // Slots data1 to data10 exist by name. One that was never filled reads as empty text, while
    // data0 and data11 below throw.
    EXPECT_EQ(line.GetFieldByName("data10"), "");
    // Names the getter refuses. "Quantity" is among them although "quantity" works, so upper and
    // lower case matter for this method.
    for (const char* pszName : {"quantity2", "Quantity", "data0", "data11", "priority"})
    {
        try
        {
            line.GetFieldByName(pszName);
            // Reached only if the call above did not throw, which is then the failure to report.
            ADD_FAILURE() << pszName;
        }
        catch (const CResult& r)
        {
            EXPECT_TRUE(r.IsFailure()) << pszName;
        }
    }
    EXPECT_THROW(line.SetFieldByName("group", "G"), CResult);

    // FieldEquals is more lenient than the getter: the case of the field name does not matter, and
    // an unknown field such as "group" gives false instead of throwing. Values are compared by
    // field: a style matches by number or by word, a quantity only by its leading digits, so
    // "12abc" equals 12, and a destination exactly, including case.
    struct
    {
        const char* pszName;
        const char* pszValue;
        bool bEquals;
    } const aCases[] = {
        {"STYLE", "2", true},        {"style", "outer", true},     {"style", "inner", false},
        {"Style", "0", false},       {"quantity", "12", true},     {"QUANTITY", "12abc", true},
        {"Destination", "D1", true}, {"destination", "d1", false}, {"group", "", false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(line.FieldEquals(c.pszName, c.pszValue), c.bEquals)
            << c.pszName << "=" << c.pszValue;

    COrderData bara; // a word other than a pack level compares as loose pieces only by its code
    EXPECT_FALSE(bara.FieldEquals("style", "inner"));
    EXPECT_TRUE(bara.FieldEquals("style", "bara"));
}

TEST(OrderData, ColourTimerCountAndDataSlots)
{
    COrderData line;
    float r = 0, g = 0, b = 0, t = 0;
    // A new line has no colour, which is reported through the return value and not as black.
    EXPECT_FALSE(line.GetColor(r, g, b));
    line.SetTimerCount(3.5f); // gives the colour black too
    ASSERT_TRUE(line.GetColor(r, g, b));
    EXPECT_EQ(r + g + b, 0.0f);
    ASSERT_TRUE(line.GetTimerCount(t));
    EXPECT_EQ(t, 3.5f);
    // A part outside 0 to 1 becomes 1.0 at either end. It is not moved to the nearest limit, so
    // -0.2 gives 1.0 and not 0.
    line.SetColor(1.5f, -0.2f, 0.3f);
    line.GetColor(r, g, b);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(g, 1.0f);
    EXPECT_EQ(b, 0.3f);

    // Storing an empty text in a slot that does not exist yet adds nothing, so the array stays
    // empty.
    line.SetData("", 4);
    EXPECT_TRUE(line.m_aData.empty());
    line.SetData("x", 4);
    // Writing slot 10 after slot 4 stretches the array to ten entries, and the slots in between,
    // such as 9, read as empty text.
    line.SetData("y", 10);
    EXPECT_EQ(line.GetData(4), "x");
    EXPECT_EQ(line.GetData(9), "");
    EXPECT_EQ(line.GetDataCount(), 10);
}

TEST(OrderData, ACopyFindsItsSourceUntilTheTreeIsCleared)
{
    // Held by pointer so that the whole tree can be destroyed while the copy lives on.
    auto pFixture = std::make_unique<CSectionFixture>(3);
    COrderData* pSource = pFixture->lines[1];
    pSource->m_strBranchIn = "B";
    pSource->m_nStatus = 1;
    // Copying is selective: the status, line number and links come along, but m_strBranchIn is
    // left empty in the copy.
    const COrderData copy(*pSource);
    EXPECT_EQ(copy.m_strBranchIn, "");
    EXPECT_EQ(copy.m_nStatus, 1);
    EXPECT_EQ(copy.m_nLineNo, 1);
    EXPECT_EQ(copy.GetSection(), pFixture->pSection);
    EXPECT_EQ(copy.FindOriginalOrder(), pSource);
    pFixture.reset(); // the file, its section and its lines are gone
    // Once the tree is gone the links of the copy read as null instead of pointing at freed
    // memory, and the search for the original, which needs them, finds nothing.
    EXPECT_EQ(copy.GetSection(), nullptr);
    EXPECT_EQ(copy.GetOrderInfo(), nullptr);
    EXPECT_EQ(copy.FindOriginalOrder(), nullptr);
}

TEST(OrderInfo, OpenListsByKindAndDevices)
{
    CSectionFixture fixture(2);
    std::vector<std::string> aLists;
    // The result tells whether the file has sections of the named kind, not whether a list was
    // found. A kind with no sections and an unknown name give false, while an existing picking
    // section with other devices gives true and an empty result.
    EXPECT_FALSE(fixture.info.CollectOpenLists("Man-InOrderSection", "M", "S", "01", aLists));
    EXPECT_FALSE(fixture.info.CollectOpenLists("DozSection", "M", "S", "01", aLists));
    EXPECT_TRUE(fixture.info.CollectOpenLists("PickingSection", "M", "OTHER", "01", aLists));
    EXPECT_TRUE(aLists.empty());
    EXPECT_TRUE(fixture.info.CollectOpenLists("PickingSection", "M", "S", "01", aLists));
    EXPECT_EQ(aLists, std::vector<std::string>{"L1"});
    for (COrderData* p : fixture.lines)
        p->m_nStatus = 1;
    // Emptied first so that "L1" from the call above cannot be taken for a result of the next one.
    aLists.clear();
    // With all its lines at status 1 the list is no longer open and is left out.
    fixture.info.CollectOpenLists("PickingSection", "M", "S", "01", aLists);
    EXPECT_TRUE(aLists.empty());
    // This search takes the section name in lower case only, while CollectOpenLists above accepts
    // "PickingSection".
    EXPECT_EQ(fixture.info.FindPickingSection("pickingsection", "S"), fixture.pSection);
    EXPECT_EQ(fixture.info.FindPickingSection("PickingSection", "S"), nullptr);
    EXPECT_EQ(fixture.info.FindSectionWithList("L1"), fixture.pSection);
}

TEST(OrderFileDB, StatusByFieldProgressAndLookUps)
{
    COrderFileDB db;
    // The database owns what it registers: hand it a file of its own.
    auto* pInfo = new COrderInfo("J1", CDateTime(), "Arrival", "", "PC1");
    pInfo->m_strFilePath = "a.xml";
    auto* pAssort = new COrderSection;
    auto* pList = new CObList;
    // Both lines lead to route R1 and destination D1, so each of them is complete only with 3 of
    // P1 and 1 of P2.
    for (const auto& [pszProduct, nQuantity] : {std::pair{"P1", 3}, std::pair{"P2", 1}})
    {
        auto* pLine = new COrderData;
        pLine->m_strProductID = pszProduct;
        pLine->m_nQuantity = nQuantity;
        pLine->m_strRoute = "R1";
        pLine->m_strDestination = "D1";
        pLine->m_strBarCode = pszProduct;
        pLine->SetLinks(pInfo, pAssort, nullptr);
        pList->AddTail(pLine);
    }
    pAssort->AddOrderList("A1", pList, new COrderListAttr);
    pInfo->GetSectionList(COrderInfo::Assort).AddTail(pAssort);
    // From here on the file belongs to the database, and pInfo, pList and the lines stay usable
    // only as long as it does.
    ASSERT_TRUE(db.RegisterOrderFile(pInfo));

    int nAny = 1;
    // An empty field name matches every line, and the flag gives the new status: true sets 1,
    // false sets 0. The return value says whether the list was found, and nAny whether a line
    // matched.
    EXPECT_TRUE(db.SetOrderStatusByField("J1", "A1", true, "", "", nAny));
    EXPECT_EQ(nAny, 1);
    for (CObject* p : *pList)
        EXPECT_EQ(static_cast<COrderData*>(p)->m_nStatus, 1);
    // An unknown field is not an error: the list was found, so the call succeeds, but no line
    // matches and nothing changes.
    EXPECT_TRUE(db.SetOrderStatusByField("J1", "A1", false, "NoSuchField", "x", nAny));
    EXPECT_EQ(nAny, 0);
    // Only the line with P2 goes back to 0. The P1 line stays at 1, which the copy below depends
    // on.
    EXPECT_TRUE(db.SetOrderStatusByField("J1", "A1", false, "productid", "P2", nAny));
    EXPECT_EQ(static_cast<COrderData*>(pList->GetAt(0))->m_nStatus, 1);
    EXPECT_EQ(static_cast<COrderData*>(pList->GetAt(1))->m_nStatus, 0);
    EXPECT_FALSE(db.SetOrderStatusByField("J1", "NONE", true, "", "", nAny));

    std::string strCode;
    EXPECT_TRUE(db.GetProcessCode("J1", strCode));
    EXPECT_EQ(strCode, "PC1");
    // An empty file ID finds no process code, whereas FindOrderList on the next line accepts one
    // and still finds the list.
    EXPECT_FALSE(db.GetProcessCode("", strCode));
    EXPECT_EQ(db.FindOrderList("", "A1"), pList);
    // The copied list and its lines belong to the caller. The unique_ptr frees only the list
    // itself, so the lines have to be deleted separately.
    std::unique_ptr<CObList> pCopies(db.CopyOrderList("J1", "A1", false));
    ASSERT_NE(pCopies, nullptr);
    EXPECT_EQ(pCopies->GetCount(), 1u); // the done line stays out
    DeleteObListObjects(*pCopies);

    EXPECT_EQ(db.IsRouteComplete("J1", "R1"), 0);
    // An unknown file has nothing outstanding, so its route counts as complete.
    EXPECT_EQ(db.IsRouteComplete("NOFILE", "R1"), 1);
    // Starting at -1 shows that the 0 checked below was written by the call.
    int nDestination = -1, nRoute = -1;
    // Counts the full quantity of this line, 3 of P1, toward its route and destination. One P2 is
    // then still missing, and recording it below completes both.
    db.ReportOrderProgress(*static_cast<COrderData*>(pList->GetAt(0)), nDestination, nRoute);
    EXPECT_EQ(nRoute, 0); // P2 still lacks
    db.RecordProgress("J1", "D1", "R1", "P2", 1);
    EXPECT_EQ(db.IsRouteComplete("J1", "R1"), 1);
    EXPECT_EQ(db.IsDestinationComplete("J1", "D1"), 1);

    auto* pNoAssort = new COrderInfo("J2", CDateTime(), "Shipment", "", "");
    pNoAssort->m_strFilePath = "b.xml";
    ASSERT_TRUE(db.RegisterOrderFile(pNoAssort));
    // A file without assort sections asks nothing of any route, so there is nothing to wait for.
    EXPECT_EQ(db.IsRouteComplete("J2", "R1"), 1);
    auto* pDuplicate = new COrderInfo("J2", CDateTime(), "Shipment", "", "");
    pDuplicate->m_strFilePath = "c.xml";
    EXPECT_FALSE(db.RegisterOrderFile(pDuplicate));
    // A refused file is not taken over, so the caller has to delete it. The ID alone was enough to
    // refuse it, since its path is new.
    delete pDuplicate;
}

TEST(OrderFileDB, ClassifiesByPurposeAndWritesTheExports)
{
    CScopedMessageRecorder messages;
    COrderFileDB db;
    for (const auto& [pszID, pszPurpose] :
         {std::pair{"J", "Arrival"}, std::pair{"K", "INITIALIZE"}, std::pair{"X", "Unknown"}})
    {
        auto* pInfo = new COrderInfo(pszID, CDateTime(), pszPurpose, "", "");
        pInfo->m_strFilePath = std::string(pszID) + ".xml";
        db.RegisterOrderFile(pInfo);
    }
    // Purposes match whatever their case, as "INITIALIZE" shows. A file with an unknown purpose
    // goes into none of the lists and costs one message.
    db.ClassifyByPurpose();
    EXPECT_EQ(db.m_ArrivalFiles.GetCount(), 1u);
    EXPECT_EQ(db.m_InitializeFiles.GetCount(), 1u);
    EXPECT_EQ(messages.GetCount(), 1); // the unknown purpose

    const std::string strSummary = db.ExportSummaryCsv();
    // Counts how often a text occurs by searching again from one character past the last hit.
    auto count = [&](const std::string& str)
    {
        std::size_t n = 0;
        for (std::size_t at = strSummary.find(str); at != std::string::npos;
             at = strSummary.find(str, at + 1))
            ++n;
        return n;
    };
    // Both ID lines in the export are those of J. With ten lines in total, K and X have no lines
    // of their own.
    EXPECT_EQ(count("JobID,J\n"), 2u);
    EXPECT_EQ(count("SectionName,"), 6u);
    EXPECT_EQ(count("\n"), 10u); // two headings, two ID lines, six section lines
    // The first line feed is also the last character, so the export is a single line when no file
    // has lines with destinations.
    EXPECT_EQ(db.ExportDestMasterCsv("user", "T").find('\n') + 1,
              db.ExportDestMasterCsv("user", "T").size());

    // A field is put in quotes only if it holds a comma, a quote or a line feed, and quotes inside
    // it are doubled. The text say "hi" therefore ends in three quotes: two for the inner one and
    // one that closes the field.
    struct
    {
        const char* pszField;
        const char* pszWritten;
    } const aCsv[] = {{"plain", "plain"},
                      {"a,b", "\"a,b\""},
                      {"say \"hi\"", "\"say \"\"hi\"\"\""},
                      {"x\ny", "\"x\ny\""}};
    for (const auto& c : aCsv)
        EXPECT_EQ(CsvField(c.pszField), c.pszWritten);
}

TEST(OrderFileDB, ArchivedDatabaseKeepsInitializeFilesOnceAndRefusesForeignFiles)
{
    COrderFileDB db;
    auto* pInfo = new COrderInfo("K", CDateTime(), "Initialize", "", "");
    pInfo->m_strFilePath = "k.xml";
    db.RegisterOrderFile(pInfo);
    // The file is now in both the table of files and the initialize list, which is why the test
    // checks that it does not come back twice.
    db.ClassifyByPurpose();
    CArchive out;
    out.WriteObject(&db);
    CArchive in(out.GetBuffer());
    std::unique_ptr<COrderFileDB> pCopy(
        static_cast<COrderFileDB*>(in.ReadObject(RUNTIME_CLASS(COrderFileDB))));
    EXPECT_EQ(pCopy->m_InitializeFiles.GetCount(), 1u);
    CArchive again;
    again.WriteObject(pCopy.get());
    // Writing the copy must give the same bytes again. A file listed twice or an entry lost on
    // reading would change them.
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());

    // The version word is never looked at: a database stored with another one reads alike.
    for (const std::int32_t nVersion : {0, 2, 9})
    {
        COrderFileDB other;
        other.m_nVersion = nVersion;
        CArchive otherOut;
        otherOut.WriteObject(&other);
        CArchive otherIn(otherOut.GetBuffer());
        std::unique_ptr<CObject> pOther(otherIn.ReadObject(RUNTIME_CLASS(COrderFileDB)));
        EXPECT_NE(pOther, nullptr) << nVersion;
        EXPECT_EQ(otherIn.GetBytesLeft(), 0u) << nVersion;
    }

    // A file entry of another class is an archive error, not a crash later.
    COrderFileDB bad;
    // Puts an object straight into the table, past RegisterOrderFile. A CStringList can be
    // archived like any CObject, so the writing works and only the reader can object to its class.
    bad.m_Files.SetAt("x", new CStringList);
    CArchive badOut;
    badOut.WriteObject(&bad);
    CArchive badIn(badOut.GetBuffer());
    EXPECT_THROW(badIn.ReadObject(RUNTIME_CLASS(COrderFileDB)), CArchiveException);
    // Objects built before the exception may have no owner yet. Those that are unclaimed are
    // deleted here; a claimed one is freed by its owner, and deleting it as well would free it
    // twice.
    for (CObject* p : badIn.GetLoadedObjects())
        if (!badIn.IsClaimed(p))
            delete p;
}

TEST(PalletProductsLink, ProductsAppendInOrderAndTheArchiveHoldsNoneOfThem)
{
    CPalletProductsLinkInfo link;
    link.m_strPalletName = "PALLET1";
    link.AddProduct("APPLE", 4);
    link.AddProduct("PEAR", 2);
    ASSERT_EQ(link.m_Products.GetCount(), 2u);
    const auto& pear = *static_cast<const CProductAmountInfo*>(link.m_Products.GetAt(1));
    EXPECT_EQ(pear.m_strProduct, "PEAR");
    EXPECT_EQ(pear.m_nAmount, 2);
    // AddProduct sets the amount only; the remainder starts at 0.
    EXPECT_EQ(pear.m_nRemainder, 0);

    CArchive out;
    out.WriteObject(&link);
    CArchive empty;
    const CPalletProductsLinkInfo fresh;
    empty.WriteObject(&fresh);
    // A link with a pallet name and two products gives the same bytes as a new one, so neither the
    // products nor the name is stored.
    EXPECT_EQ(out.GetBuffer(), empty.GetBuffer());
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(RUNTIME_CLASS(CPalletProductsLinkInfo)));
    EXPECT_TRUE(static_cast<CPalletProductsLinkInfo*>(pCopy.get())->m_Products.IsEmpty());
}

// What a run has counted toward a route stays with the saved model: the reopened database goes
// on from it. The inventory list is not kept; the other purpose lists are. A purpose the database
// does not know is named in its message as the file wrote it.
TEST(OrderFileDB, DoneCountsGoOnAfterSaveAndReopenAndTheInventoryListIsNotKept)
{
    CScopedMessageRecorder messages;
    COrderFileDB db;
    auto* pInfo = new COrderInfo("J1", CDateTime(), "Arrival", "", "");
    pInfo->m_strFilePath = "a.xml";
    auto* pAssort = new COrderSection;
    auto* pList = new CObList;
    auto* pLine = new COrderData;
    pLine->m_strProductID = "P1";
    // R1 and D1 need 3 of P1, which the test delivers as 2 before saving and 1 after.
    pLine->m_nQuantity = 3;
    pLine->m_strRoute = "R1";
    pLine->m_strDestination = "D1";
    pLine->SetLinks(pInfo, pAssort, nullptr);
    pList->AddTail(pLine);
    pAssort->AddOrderList("A1", pList, new COrderListAttr);
    pInfo->GetSectionList(COrderInfo::Assort).AddTail(pAssort);
    ASSERT_TRUE(db.RegisterOrderFile(pInfo));
    // Covers an unsaved list, a purpose in lower case, a further saved list and an unknown word.
    // Registering accepts all four; only ClassifyByPurpose complains about the last.
    for (const auto& [pszID, pszPurpose] : {std::pair{"K", "Inventory"}, std::pair{"S", "shipment"},
                                            std::pair{"O", "Option"}, std::pair{"X", "Tranfer"}})
    {
        auto* p = new COrderInfo(pszID, CDateTime(), pszPurpose, "", "");
        p->m_strFilePath = std::string(pszID) + ".xml";
        ASSERT_TRUE(db.RegisterOrderFile(p));
    }
    db.ClassifyByPurpose();
    ASSERT_EQ(messages.GetCount(), 1);
    EXPECT_EQ(messages.GetMessages()[0].m_strText, "当前没有执行目的区分[Tranfer]。");
    // Checked before saving, so the empty inventory list in the copy below is known to be lost in
    // the archive and not to have been empty all along.
    EXPECT_EQ(db.m_InventoryFiles.GetCount(), 1u);
    db.RecordProgress("J1", "D1", "R1", "P1", 2);
    EXPECT_EQ(db.IsRouteComplete("J1", "R1"), 0);

    CArchive out;
    out.WriteObject(&db);
    CArchive in(out.GetBuffer());
    std::unique_ptr<COrderFileDB> pCopy(
        static_cast<COrderFileDB*>(in.ReadObject(RUNTIME_CLASS(COrderFileDB))));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->m_InventoryFiles.GetCount(), 0u);
    EXPECT_EQ(pCopy->m_ArrivalFiles.GetCount(), 1u);
    EXPECT_EQ(pCopy->m_ShipmentFiles.GetCount(), 1u);
    EXPECT_EQ(pCopy->m_OptionFiles.GetCount(), 1u);
    // The original and the reopened database go through the same steps. One more P1 makes 2 + 1 =
    // 3 in both; had the counts been lost on saving, the copy would stand at 1 of 3 and stay
    // incomplete.
    for (COrderFileDB* p : {&db, pCopy.get()})
    {
        EXPECT_EQ(p->IsRouteComplete("J1", "R1"), 0);
        EXPECT_EQ(p->IsDestinationComplete("J1", "D1"), 0);
        p->RecordProgress("J1", "D1", "R1", "P1", 1);
        EXPECT_EQ(p->IsRouteComplete("J1", "R1"), 1);
        EXPECT_EQ(p->IsDestinationComplete("J1", "D1"), 1);
    }
}

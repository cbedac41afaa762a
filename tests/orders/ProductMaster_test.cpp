/*
 * Checks product master data along its whole way: read from XML, looked up by name, split into
 * pack units, and stored in and restored from archives. Levels are indexed 0 to 2 for bara, inner
 * and outer throughout. A name the database does not hold is answered by its default product, and
 * by null with message 571 when a filled database has no default. Most tests record messages as
 * well as results, because a failed read is described by its messages and their order. XML texts
 * go through WriteTempMaster, while archive records are written field by field to imitate each
 * version.
 */
#include "data/DataRecords.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string ProductFixture(const char* pszName)
{
    return TestDataDir() + "/products/" + pszName;
}

std::string WriteTempMaster(const std::string& strText)
{
    // The file name matters: the row for broken XML expects "master.xml" in its message text.
    const std::string strPath = qpath::CreateTempFolder("products") + "/master.xml";
    // Binary mode keeps the bytes as given, which the Shift_JIS text further down relies on. The
    // unnamed stream closes at the end of the statement, so the file is complete when its path is
    // returned.
    std::ofstream(strPath, std::ios::binary) << strText;
    return strPath;
}
} // namespace

TEST(ProductMaster, ReadsLevelsDefaultsContainersAndDuplicates)
{
    CScopedMessageRecorder rec;
    CProductMasterDB db;
    ASSERT_TRUE(db.ReadProductMasterFile(ProductFixture("lone_inner_and_container.xml")));
    // A duplicate product is reported with message 568 but does not fail the read. The comparison
    // covers the whole list, so a further message would fail it too.
    EXPECT_EQ(RecordedTexts(rec), std::vector<std::string>{ResourceMessage(568, "Apple")});
    EXPECT_EQ(db.m_bLoaded, 1);
    ASSERT_EQ(db.m_Products.GetCount(), 2u);

    const CProductMaster* pApple = db.FindProductMaster("Apple");
    ASSERT_NE(pApple, nullptr);
    EXPECT_EQ(db.m_pDefault, pApple); // "TRUE" in any case
    EXPECT_EQ(pApple->GetCategory(), "Fruit");
    float l = 0, w = 0, h = 0, v = 0, r = 0, g = 0, b = 0;
    pApple->GetUnitSizeAndVolume(1, l, w, h, v);
    EXPECT_FLOAT_EQ(l, 0.4f);
    EXPECT_FLOAT_EQ(v, 0.4f * 0.3f * 0.2f);
    EXPECT_EQ(pApple->GetUnitCount(1), 1);
    // The second argument picks the kind of time: 1 is the check time, 2 the penalty and 3 the
    // assort time. Index 4 lies past the last kind and answers 0.
    EXPECT_FLOAT_EQ(pApple->GetUnitTime(1, 0), 2.5f);
    EXPECT_FLOAT_EQ(pApple->GetUnitTime(1, 1), 1.5f);
    EXPECT_FLOAT_EQ(pApple->GetUnitTime(1, 2), 0.5f);
    EXPECT_FLOAT_EQ(pApple->GetUnitTime(1, 3), 1.0f); // absent assort time
    EXPECT_EQ(pApple->GetUnitTime(1, 4), 0.0f);
    EXPECT_EQ(pApple->GetFormId(1), 0); // negative ids are stored as 0
    EXPECT_EQ(pApple->GetFormParam(1), 6);
    EXPECT_EQ(pApple->GetFormFilePath(1), "apple.3ds");
    float aOffsets[9];
    pApple->GetFormOffsets(1, aOffsets);
    // Positions and angles rest at 0, but the last three values rest at 1. They are factors, and a
    // 0 there would flatten the mesh.
    EXPECT_EQ(std::vector<float>(aOffsets, aOffsets + 9),
              (std::vector<float>{0, 0, 0.1f, 0, 0, 0, 2, 1, 1}));
    pApple->GetUnitColor(1, r, g, b); // from the name: 0.2 + 0.07 * (2, 3, 3)
    EXPECT_FLOAT_EQ(r, 0.34f);
    EXPECT_FLOAT_EQ(g, 0.41f);
    EXPECT_FLOAT_EQ(b, 0.41f);
    // The two levels around Apple's inner one show what an unset level holds: a count of 1, no
    // size, and white, whose three parts add up to 3.
    for (int nLevel : {0, 2})
    {
        pApple->GetUnitSize(nLevel, l, w, h);
        pApple->GetUnitColor(nLevel, r, g, b);
        EXPECT_EQ(pApple->GetUnitCount(nLevel), 1);
        EXPECT_EQ(l + w + h, 0.0f);
        EXPECT_EQ(r + g + b, 3.0f);
    }

    const CProductMaster* pCrate = db.FindProductMaster("Crate");
    ASSERT_NE(pCrate, nullptr);
    EXPECT_FLOAT_EQ(pCrate->GetUnitVolume(0), 0.5f);
    EXPECT_EQ(pCrate->GetUnitCount(0), 0);      // stored as read
    EXPECT_EQ(pCrate->GetUnitTime(0, 0), 0.0f); // a container's first level without times
    pCrate->GetUnitColor(0, r, g, b);
    EXPECT_FLOAT_EQ(b, 0.3f);
    for (int nLevel : {2, 1}) // the inner level keeps the outer level's times
    {
        EXPECT_FLOAT_EQ(pCrate->GetUnitTime(nLevel, 0), 4.0f);
        EXPECT_FLOAT_EQ(pCrate->GetUnitTime(nLevel, 1), 1.0f);
        EXPECT_FLOAT_EQ(pCrate->GetUnitTime(nLevel, 3), 1.0f);
    }
    EXPECT_FLOAT_EQ(pCrate->GetUnitVolume(2), 2.0f);

    // Look-ups: an unknown name answers the default product without a message.
    EXPECT_EQ(db.FindProductMaster("Pear"), pApple);
    // Style names match in any case, and a style that is none of the three levels gives 0 instead
    // of an error.
    EXPECT_EQ(db.GetUnitCountByStyle("Crate", "OUTER"), 1);
    EXPECT_EQ(db.GetUnitCountByStyle("Crate", "case"), 0);
    // With the last argument 1 the penalty is added to the check time: 1.5 + 0.5 = 2.0. With 0 the
    // check time stands alone.
    EXPECT_FLOAT_EQ(db.GetUnitValue("Apple", 1, 1, 1), 2.0f);
    EXPECT_FLOAT_EQ(db.GetUnitValue("Apple", 1, 1, 0), 1.5f);
    std::string strText;
    EXPECT_TRUE(db.GetProductText("Apple", strText));
    EXPECT_EQ(strText, "Fruit");
    // Still only the duplicate's message from the read: none of the look-ups above added one.
    EXPECT_EQ(rec.GetCount(), 1u);

    // The same look-up of "Pear" that answered Apple before now gives null and message 571, so the
    // default alone decides between the two outcomes.
    db.m_pDefault = nullptr;
    EXPECT_EQ(db.FindProductMaster("Pear"), nullptr);
    EXPECT_EQ(RecordedTexts(rec).back(), ResourceMessage(571, "Pear"));
    EXPECT_FALSE(db.Contains("Pear"));
}

TEST(ProductMaster, EmptyDatabaseAnswersNothingSilently)
{
    CScopedMessageRecorder rec;
    CProductMasterDB db;
    std::string strText = "kept";
    // The outputs start at 7 to show that a failed split leaves them alone: three times 7 is the
    // 21 expected below.
    int nBara = 7, nInner = 7, nOuter = 7;
    EXPECT_EQ(db.FindProductMaster("X"), nullptr);
    EXPECT_FALSE(db.GetProductText("X", strText));
    EXPECT_EQ(strText, "kept");
    EXPECT_EQ(db.GetUnitCount("X", 0), 0);
    EXPECT_EQ(db.GetUnitVolume("X", 0), 0.0f);
    EXPECT_FALSE(db.SplitQuantity("X", 2, 10, nBara, nInner, nOuter));
    EXPECT_EQ(nBara + nInner + nOuter, 21);
    // Unlike a filled database without a default, an empty one does not raise message 571.
    EXPECT_EQ(rec.GetCount(), 0u);
}

TEST(ProductMaster, SplitsQuantitiesIntoWholeUnits)
{
    CProductMaster product;
    struct SCase
    {
        int aCounts[3];
        int nQuantity, nLevel, nBara, nInner, nOuter;
    };
    // The split starts at the given level and works down. 250 at level 2 gives 2 outer, then 5
    // inner from the remaining 50, and no bara, while at level 1 it gives 25 inner. Pieces that
    // fill no bara unit are dropped: 8 with a bara count of 3 gives 2 units, and the last 2 pieces
    // appear nowhere. A level above 2 is accepted.
    const SCase aCases[] = {
        {{1, 10, 100}, 250, 2, 0, 5, 2},   {{1, 10, 100}, 250, 1, 0, 25, 0},
        {{1, 10, 100}, 250, 0, 250, 0, 0}, {{1, 10, 100}, 5, 2, 5, 0, 0},
        {{3, 10, 100}, 8, 7, 2, 0, 0},     {{0, -4, 0}, 6, 2, 0, 0, 6}, // counts below 1 as 1
    };
    for (const SCase& c : aCases)
    {
        // One product serves all cases, so all three counts are set each time and nothing carries
        // over from the case before.
        for (int i = 0; i < 3; ++i)
            product.SetUnitCount(i, c.aCounts[i]);
        // Starting at -1 proves that the split writes all three outputs, including those that come
        // out as 0.
        int nBara = -1, nInner = -1, nOuter = -1;
        EXPECT_TRUE(product.SplitQuantity(c.nQuantity, c.nLevel, nBara, nInner, nOuter));
        EXPECT_EQ(nBara, c.nBara) << c.nQuantity << " at " << c.nLevel;
        EXPECT_EQ(nInner, c.nInner) << c.nQuantity << " at " << c.nLevel;
        EXPECT_EQ(nOuter, c.nOuter) << c.nQuantity << " at " << c.nLevel;
    }
}

TEST(ProductMaster, FailureRows)
{
    const std::string strSize = "<size length=\"1\" width=\"1\" height=\"1\"/>";
    const std::string strSim = "<simulation/>";
    // Wraps the data in a file with a single product. The second parameter replaces the product's
    // attributes, which the row without a name uses.
    auto file = [&](const std::string& strData, const std::string& strProduct = "name=\"P\"")
    {
        return "<ProductMasterList><productMaster><product " + strProduct + "/>" + strData +
               "</productMaster></ProductMasterList>";
    };
    // These two close the list of a failed read, after the message that names the cause. Broken
    // XML ends with 573 alone, and a wrong root element has no message of its own before them.
    const std::string s572 = ResourceMessage(572), s573 = ResourceMessage(573);
    struct SRow
    {
        const char* pszWhat;
        std::string strXml;
        std::vector<std::string> aMessages;
    };
    // Each row has one fault in otherwise valid data, so the first message can only come from that
    // fault. Message 588 names a missing element and 589 a missing attribute. A number outside the
    // float range, whose limit is about 3.4e38, counts as missing: 1e39 gets 589 just as an absent
    // length would.
    const SRow aRows[] = {
        {"other root", "<ProductList/>", {s572, s573}},
        {"no productMaster", "<ProductMasterList/>", {ResourceMessage(567), s572, s573}},
        {"no product",
         "<ProductMasterList><productMaster/></ProductMasterList>",
         {ResourceMessage(588, "product"), s572, s573}},
        {"no name",
         file("<data style=\"bara\">" + strSize + strSim + "</data>", "category=\"c\""),
         {ResourceMessage(589, "name"), s572, s573}},
        {"no data", file(""), {ResourceMessage(588, "data"), s572, s573}},
        {"no style",
         file("<data>" + strSize + strSim + "</data>"),
         {ResourceMessage(589, "style"), s572, s573}},
        {"bad style",
         file("<data style=\"case\">" + strSize + strSim + "</data>"),
         {ResourceMessage(569), s572, s573}},
        {"no size",
         file("<data style=\"bara\">" + strSim + "</data>"),
         {ResourceMessage(588, "size"), s572, s573}},
        {"no width",
         file("<data style=\"bara\"><size length=\"1\" height=\"1\"/>" + strSim + "</data>"),
         {ResourceMessage(589, "width"), s572, s573}},
        {"product master without simulation",
         file("<data style=\"bara\">" + strSize + "</data>"),
         {ResourceMessage(588, "simulation"), s572, s573}},
        {"volume without amount",
         file("<data style=\"bara\">" + strSize + "<volume/>" + strSim + "</data>"),
         {ResourceMessage(589, "amount"), s572, s573}},
        {"form without param1",
         file("<data style=\"bara\">" + strSize + "<form id=\"1\"/>" + strSim + "</data>"),
         {ResourceMessage(589, "param1"), s572, s573}},
        {"colour without blue",
         file("<data style=\"bara\">" + strSize + strSim + "<color red=\"1\" green=\"1\"/></data>"),
         {ResourceMessage(589, "blue"), s572, s573}},
        // numbers too large for a float: no size, time or colour a load could have
        {"length beyond a float",
         file("<data style=\"bara\"><size length=\"1e39\" width=\"1\" height=\"1\"/>" + strSim +
              "</data>"),
         {ResourceMessage(589, "length"), s572, s573}},
        {"pick time beyond a float",
         file("<data style=\"bara\">" + strSize + "<simulation picktime=\"1e400\"/></data>"),
         {ResourceMessage(589, "picktime"), s572, s573}},
        {"volume beyond a float",
         file("<data style=\"bara\">" + strSize + "<volume amount=\"-1e39\"/>" + strSim +
              "</data>"),
         {ResourceMessage(589, "amount"), s572, s573}},
        {"offset beyond a float",
         file("<data style=\"bara\">" + strSize +
              "<form id=\"1\" param1=\"0\" offset_sx=\"1e40\"/>" + strSim + "</data>"),
         {ResourceMessage(589, "offset_sx"), s572, s573}},
        {"colour beyond a float",
         file("<data style=\"bara\">" + strSize + strSim +
              "<color red=\"1\" green=\"1e999\" blue=\"1\"/></data>"),
         {ResourceMessage(589, "green"), s572, s573}},
        {"not XML",
         "<ProductMasterList>",
         {"XML Read Error!\n\nFileName: master.xml\nLine: 1", s573}},
    };
    // The recorder and the database are made anew for each row, so neither messages nor a loaded
    // flag can leak into the next one.
    for (const SRow& row : aRows)
    {
        CScopedMessageRecorder rec;
        CProductMasterDB db;
        EXPECT_FALSE(db.ReadProductMasterFile(WriteTempMaster(row.strXml))) << row.pszWhat;
        EXPECT_EQ(RecordedTexts(rec), row.aMessages) << row.pszWhat;
        EXPECT_EQ(db.m_bLoaded, 0) << row.pszWhat;
    }
}

// A second file that fails part-way keeps the products of the first, those it registered before
// its fault (with the default it named), and the loaded flag of the first read.
TEST(ProductMaster, AReadThatFailsKeepsWhatWasRegisteredBeforeAndTheLoadedFlag)
{
    // Builds one complete product entry, so that the style alone decides whether it can be read.
    auto master = [](const char* pszName, const char* pszStyle, const char* pszDefault = "")
    {
        return std::string("<productMaster><product name=\"") + pszName + "\" default=\"" +
               pszDefault + "\"/><data style=\"" + pszStyle +
               "\"><size length=\"1\" width=\"1\" height=\"1\"/><simulation/></data>"
               "</productMaster>";
    };
    CScopedMessageRecorder rec;
    CProductMasterDB db;
    ASSERT_TRUE(db.ReadProductMasterFile(
        WriteTempMaster("<ProductMasterList>" + master("A", "bara") + "</ProductMasterList>")));
    ASSERT_EQ(db.m_bLoaded, 1);

    // Reading stops at C, whose style is unknown. B before it is already registered, and D after
    // it is never reached although its data is valid.
    EXPECT_FALSE(db.ReadProductMasterFile(
        WriteTempMaster("<ProductMasterList>" + master("B", "inner", "true") + master("C", "case") +
                        master("D", "outer") + "</ProductMasterList>")));
    EXPECT_EQ(RecordedTexts(rec),
              (std::vector<std::string>{ResourceMessage(569), ResourceMessage(572),
                                        ResourceMessage(573)}));
    EXPECT_EQ(db.m_bLoaded, 1);
    EXPECT_TRUE(db.Contains("A"));
    EXPECT_TRUE(db.Contains("B"));
    // Contains looks for the name itself. FindProductMaster would not show that C is absent, since
    // it answers with the default product B.
    EXPECT_FALSE(db.Contains("C"));
    EXPECT_FALSE(db.Contains("D"));
    EXPECT_EQ(db.FindProductMaster("C"), db.FindProductMaster("B")); // B became the default
}

TEST(ProductMaster, RecordsReadEveryVersionAndRefuseANewerOne)
{
    CProductMaster product;
    product.SetUnitSizeAndVolume(2, 1.0f, 2.0f, 3.0f, 4.0f);
    product.SetFormParam(2, 9);
    product.SetFormFilePath(2, "case.3ds");
    const float aOffsets[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    product.SetFormOffsets(2, aOffsets);
    product.SetCategory("Tools");
    CArchive out;
    product.Serialize(out);
    CArchive in(out.GetBuffer());
    CProductMaster back;
    back.Serialize(in);
    // Level 2 is the last one stored, so a field missed or read twice in an earlier level would
    // spoil these values.
    EXPECT_EQ(back.m_Levels[2].m_aFormOffsets, product.m_Levels[2].m_aFormOffsets);
    EXPECT_EQ(back.GetFormFilePath(2), "case.3ds");
    EXPECT_EQ(back.GetCategory(), "Tools");

    // Version 1 to 3 records stop before the fields of the later versions.
    for (int nVersion = 1; nVersion <= 5; ++nVersion)
    {
        CArchive old;
        old << std::int32_t{nVersion};
        for (int nLevel = 0; nLevel < 3; ++nLevel)
        {
            // The order of these writes is the record's layout. The fields added by later versions
            // sit inside each level, not at the end of the record, so a reader that ignored the
            // version would lose its place from level 1 on.
            for (int i = 0; i < 8; ++i)
                old << 1.5f;
            old << std::int32_t{12} << 0.5f << 0.5f << 0.5f << std::int32_t{3};
            old << std::string("Old");
            if (nVersion >= 2)
                old << std::int32_t{4};
            if (nVersion >= 3)
                old << std::string("f.3ds");
            // An empty array is valid and leaves the offsets at their defaults, the same as a
            // record that has none.
            if (nVersion >= 4)
                old.WriteValueArray(std::vector<float>{});
        }
        CArchive oldIn(old.GetBuffer());
        CProductMaster read;
        if (nVersion == 5)
        {
            // A newer record throws instead of being read in part, so there are no values to check
            // afterwards.
            EXPECT_THROW(read.Serialize(oldIn), CArchiveException);
            continue;
        }
        read.Serialize(oldIn);
        EXPECT_EQ(read.GetUnitCount(2), 12) << nVersion;
        EXPECT_EQ(read.GetCategory(), "Old") << nVersion;
        EXPECT_EQ(read.GetFormParam(2), nVersion >= 2 ? 4 : 0) << nVersion;
        EXPECT_EQ(read.GetFormFilePath(2), nVersion >= 3 ? "f.3ds" : "") << nVersion;
        float aRead[9];
        read.GetFormOffsets(2, aRead);
        // The last factor must come out as 1 whether the offsets are absent (versions 1 to 3) or
        // empty (version 4).
        EXPECT_EQ(aRead[8], 1.0f) << nVersion;
    }
}

// The database record: a first-version record holds no default product, a second-version one
// names one of its products (written again through the map as the same object); a newer record
// is refused.
TEST(ProductMaster, TheDatabaseRecordKeepsItsDefaultProductFromTheSecondVersionOn)
{
    // Done before any archive is used, since the records below contain whole CProductMaster
    // objects.
    RegisterDataRecordClasses(CRuntimeRegistry::Global());
    CScopedMessageRecorder rec;
    CProductMaster apple, pear;
    apple.SetUnitCount(2, 24);
    pear.SetUnitCount(2, 6);
    for (int nVersion : {1, 2, 3})
    {
        SCOPED_TRACE(nVersion);
        CArchive out;
        // The version comes first, then the value that returns as m_bLoaded.
        out << std::int32_t{nVersion} << std::int32_t{1};
        // The default product stands before the map. The same address is written again under
        // "Pear", and reading must turn both into one object, not two equal ones.
        if (nVersion >= 2)
            out.WriteObject(&pear);
        out.WriteCount(2);
        out << std::string("Apple");
        out.WriteObject(&apple);
        out << std::string("Pear");
        out.WriteObject(&pear);
        CArchive in(out.GetBuffer());
        CProductMasterDB db;
        if (nVersion == 3)
        {
            EXPECT_THROW(db.Serialize(in), CArchiveException);
            continue;
        }
        db.Serialize(in);
        // No bytes may be left over, which shows that the reader follows the layout of this
        // version to its end.
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(db.m_bLoaded, 1);
        EXPECT_EQ(db.GetUnitCount("Apple", 2), 24);
        EXPECT_EQ(db.GetUnitCount("Pear", 2), 6);
        // An unknown name: the default product, or, without one, none after message 571.
        rec.Clear();
        // From version 2 on "Plum" is answered by the pear and its outer count of 6. In version 1
        // there is no product to answer, so the count is 0 and one message follows.
        EXPECT_EQ(db.GetUnitCount("Plum", 2), nVersion >= 2 ? 6 : 0);
        EXPECT_EQ(rec.GetCount(), nVersion >= 2 ? 0u : 1u);
        if (nVersion >= 2)
        {
            EXPECT_EQ(db.FindProductMaster("Plum"), db.FindProductMaster("Pear"));
        }
    }

    // Written back, the record is the second version with its default.
    CProductMasterDB source;
    source.AddProduct("Apple", new CProductMaster);
    auto* pDefault = new CProductMaster;
    pDefault->SetUnitCount(1, 12);
    source.AddProduct("Crate", pDefault);
    // The default is a plain pointer to a product already in the map, so "Crate" and the default
    // must be one object again after reading.
    source.m_pDefault = pDefault;
    CArchive out;
    source.Serialize(out);
    CArchive in(out.GetBuffer());
    std::int32_t nWritten = 0;
    // A second archive over the same bytes reads the version, so that the one used for Serialize
    // still stands at the start.
    CArchive(out.GetBuffer()) >> nWritten;
    EXPECT_EQ(nWritten, 2);
    CProductMasterDB back;
    back.Serialize(in);
    EXPECT_EQ(back.GetUnitCount("Unknown", 1), 12);
    // Comparing addresses proves the shared object, while the count of 12 alone would also fit a
    // copy.
    EXPECT_EQ(back.FindProductMaster("Unknown"), back.FindProductMaster("Crate"));
}

TEST(ProductMaster, ColourFromANameMixesTheFilesCodePageBytes)
{
    // "りんご" in a Shift_JIS file is 82 E8 82 F1 82 B2: the running values end at -1, 0, -4, so
    // red -4 * 0.07 + 0.2, green 0.2, blue -1 * 0.07 + 0.2.
    const std::string strXml = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>"
                               "<ProductMasterList><productMaster><product name=\""
                               "\x82\xE8\x82\xF1\x82\xB2"
                               "\"/><data style=\"bara\"><size length=\"1\" width=\"1\" "
                               "height=\"1\"/><simulation/></data></productMaster>"
                               "</ProductMasterList>";
    CScopedMessageRecorder rec;
    CProductMasterDB db;
    ASSERT_TRUE(db.ReadProductMasterFile(WriteTempMaster(strXml)));
    EXPECT_EQ(rec.GetCount(), 0u);
    // The look-up uses the UTF-8 bytes of the same name. Names are therefore converted on reading,
    // while the colour is still mixed from the bytes of the file's own code page.
    const CProductMaster* pProduct = db.FindProductMaster("\xE3\x82\x8A\xE3\x82\x93\xE3\x81\x94");
    ASSERT_NE(pProduct, nullptr);
    float r = 0, g = 0, b = 0;
    pProduct->GetUnitColor(0, r, g, b);
    // Red stays below 0, so the mixed colour is not clamped to the range 0 to 1.
    EXPECT_FLOAT_EQ(r, -0.08f);
    EXPECT_FLOAT_EQ(g, 0.2f);
    EXPECT_FLOAT_EQ(b, 0.13f);
}

/*
 * Checks the DXF import records from two sides. In one, lists of group-code pairs go through the
 * FillDXF functions into a CDXFDataEntry, whose maps, lists and indices are then compared with
 * expected values. In the other, records go through CArchive, either written and read back by
 * RoundTrip or read from bytes laid down field by field as a given record version stores them.
 * Tables, objects and blocks are filled before entities, because an entity turns the names of its
 * layer, style and block into indices or links while it is being filled. Each test builds its own
 * data entry and archives, so the tests share no state.
 */
#include "dxf/DXFAnnotationRecords.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFEntityFilling.h"
#include "dxf/DXFEntityRecords.h"
#include "dxf/DXFTableRecords.h"
#include "platform/Archive.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using Bytes = std::vector<std::uint8_t>;
using Pairs = std::vector<CDXFGroupPair>;

// Stores the record with WriteObject and reads a second object of the same class from the
// resulting bytes. The caller owns the copy through the returned pointer, but not what the copy
// merely links to, such as the block of a reference. When pBytes is given it receives the stored
// form, for tests that look at the layout itself.
template <class T> std::unique_ptr<T> RoundTrip(const T& record, Bytes* pBytes = nullptr)
{
    CArchive out;
    out.WriteObject(&record);
    if (pBytes != nullptr)
        *pBytes = out.GetBuffer();
    // Reading needs an archive of its own, built from the finished bytes, so that it starts at the
    // first byte; the one used for writing was created empty.
    CArchive in(out.GetBuffer());
    // ReadObject is told which class to expect, which is what makes the static_cast to T valid. A
    // null result passes through as an empty pointer, so callers that must not go on without a
    // copy assert on it first.
    return std::unique_ptr<T>(static_cast<T*>(in.ReadObject(RUNTIME_CLASS(T))));
}

// Wraps table records in the pairs that open and close a table, as the fill function meets them in
// a drawing. For example, a LAYER table with the two pairs {0, "LAYER"} and {2, "0"} becomes five
// pairs: two for the opening, the record's two, and ENDTAB.
Pairs Table(const std::string& strName, const Pairs& aRecords)
{
    Pairs aPairs = {{0, "TABLE"}, {2, strName}};
    aPairs.insert(aPairs.end(), aRecords.begin(), aRecords.end());
    aPairs.push_back({0, "ENDTAB"});
    return aPairs;
}
} // namespace

// Line types are filled before layers because group 6 of a layer names a line type, and the layer
// keeps only its index. The same entry then serves the checks of the name lookups and of the
// archived copy.
TEST(DXFTables, LayersAndLineTypesFromGroupCodes)
{
    CDXFDataEntry entry;
    // Group 73 gives the number of dash elements and each 49 one length. CONTINUOUS has none and
    // so is not kept as a record, while DASHED has two lengths, the second one negative.
    FillDXFTables(entry, Table("LTYPE", {{0, "LTYPE"},
                                         {2, "CONTINUOUS"},
                                         {73, "0"},
                                         {0, "LTYPE"},
                                         {2, "DASHED"},
                                         {73, "2"},
                                         {49, "0.5"},
                                         {74, "0"},
                                         {49, "-0.25"}}));
    EXPECT_EQ(entry.m_pLTypeMap->Find("CONTINUOUS"), nullptr);
    // The name still resolves although the map has no such record. 1 is also what a name that
    // matches nothing gives, as the lower-case "hidden" shows further down.
    EXPECT_EQ(FindDXFLineTypeIndex("CONTINUOUS", &entry), 1);
    EXPECT_EQ(FindDXFLineTypeIndex("DASHED", &entry), 6); // took the slot CONTINUOUS gave back
    // The count is the next free slot, not the number of records held: slot 6 went to DASHED, so 7
    // follows although the drawing kept a single line type.
    EXPECT_EQ(entry.m_nLTypeCount, 7);

    // Three layer records: WALL with colour 5, WALL again with colour 2, and one with no name at
    // all. They show how the array, which goes by slot, and the map, which goes by name, differ on
    // duplicates and on a missing name.
    FillDXFTables(entry, Table("LAYER", {{0, "LAYER"},
                                         {2, "WALL"},
                                         {62, "5"},
                                         {6, "DASHED"},
                                         {0, "LAYER"},
                                         {2, "WALL"},
                                         {62, "2"},
                                         {0, "LAYER"},
                                         {62, "3"}}));
    EXPECT_EQ(entry.m_arrLayers.m_aObjects.size(), 3u); // both WALLs and the unnamed one
    // The name is trimmed before the lookup, and the later of two records with one name wins: the
    // WALL in slot 1 is found, not the one in slot 0.
    EXPECT_EQ(FindDXFLayerIndex(&entry, " WALL "), 1);
    // The first WALL can no longer be reached by name, but its slot keeps its own colour and line
    // type, so an index taken earlier still means the same layer.
    EXPECT_EQ(entry.GetLayerColour(0), 5);
    EXPECT_EQ(entry.GetLayerLType(0), 6);
    // -1 means no such layer, and a null data entry gives the same answer, so a caller has one
    // value to test for.
    EXPECT_EQ(FindDXFLayerIndex(&entry, "NONE"), -1);
    EXPECT_EQ(FindDXFLayerIndex(nullptr, "WALL"), -1);

    struct
    {
        const char* pszName;
        int nIndex;
    } const aBuiltIn[] = {
        {"BYBLOCK", -1}, {"BYLAYER", -2}, {"HIDDEN", 2}, {"DIVIDE", 5}, {"hidden", 1}};
    // Names known without any table give fixed numbers: the two "by" names are negative and the
    // others here lie below 6, the first slot the drawing's own line types took. The lookup is
    // case-sensitive, so "hidden" is not HIDDEN and falls back to 1.
    for (const auto& c : aBuiltIn)
        EXPECT_EQ(FindDXFLineTypeIndex(c.pszName, &entry), c.nIndex) << c.pszName;

    const auto pCopy = RoundTrip(entry); // the tables come back with names and slots
    EXPECT_EQ(FindDXFLayerIndex(pCopy.get(), "WALL"), 1);
    // Slot 2 is the unnamed layer. It can be reached by index alone, so its colour shows that the
    // whole array is archived and not just what the name map holds.
    EXPECT_EQ(pCopy->GetLayerColour(2), 3);
}

TEST(DXFTables, ARenamedRecordIsHeldUnderItsLastNameOnly)
{
    // A record with two names: a line type dropped for lack of dashes leaves no name behind, and
    // the drawing still archives (a fuzzing finding).
    CDXFDataEntry entry;
    // The line type is first called DASHED and then LAYER, and announces two elements but brings
    // no group 49. When it is dropped, the name to remove is the last one; an entry left under
    // either name would make the count below differ from 0.
    FillDXFTables(entry, Table("LTYPE", {{0, "LTYPE"}, {2, "DASHED"}, {73, "2"}, {2, "LAYER"}}));
    // Here the record is kept, so the second name has to replace the first: one map entry, under B
    // and not under A.
    FillDXFTables(entry, Table("LAYER", {{0, "LAYER"}, {2, "A"}, {2, "B"}}));
    EXPECT_EQ(entry.m_pLTypeMap->GetCount(), 0u);
    ASSERT_EQ(entry.m_pLayerMap->GetCount(), 1u);
    EXPECT_NE(entry.m_pLayerMap->Find("B"), nullptr);
    const auto pCopy = RoundTrip(entry);
    // The colour is compared with the original and not with a number, because the record has no
    // group 62 and holds whatever a new layer starts with.
    EXPECT_EQ(pCopy->GetLayerColour(0), entry.GetLayerColour(0));
}

// Covers what the drawing keeps by name besides layers and line types: text styles, multiline
// styles and blocks. It also checks which of those records are left out and how a block stores its
// optional lists.
TEST(DXFTables, StylesObjectsAndBlocks)
{
    CDXFDataEntry entry;
    FillDXFTables(entry,
                  Table("STYLE", {{0, "STYLE"}, {2, " STANDARD "}, {70, "4"}, {1071, "16909060"}}));
    // The style was given as " STANDARD " and is found without the blanks, so the map key is
    // trimmed. Find returns a pointer to the stored pointer, and null for a missing key, which is
    // why the result is dereferenced before the cast.
    const auto* pStyle = static_cast<const CStyleEntry*>(*entry.m_pStyleMap->Find("STANDARD"));
    // The value of group 1071 is split into four bytes, highest first: 16909060 is 1 * 16777216 +
    // 2 * 65536 + 3 * 256 + 4, so the bytes are 1, 2, 3 and 4.
    EXPECT_EQ(pStyle->m_nExtendedBytes[0], 1);
    EXPECT_EQ(pStyle->m_nExtendedBytes[3], 4);
    // The meaning of group 62 depends on its place: before the first 49 it is the fill colour (9),
    // after an offset it is that element's colour (1). Group 6 likewise belongs to the offset
    // before it, here the second. Group 71 allows two elements, so the third offset, 7, is not
    // taken.
    FillDXFObjects(entry, {{0, "MLINESTYLE"},
                           {2, "M"},
                           {62, "9"},
                           {71, "2"},
                           {49, "0.5"},
                           {62, "1"},
                           {49, "-0.5"},
                           {6, "HIDDEN"},
                           {49, "7"},
                           {0, "MLINESTYLE"},
                           {70, "1"}});
    const auto* pMLine = static_cast<const CMLineStyleEntry*>(*entry.m_pMLineStyleMap->Find("M"));
    EXPECT_EQ(pMLine->m_nFillColour, 9);
    EXPECT_EQ(pMLine->m_aOffsets.size(), 2u);
    EXPECT_EQ(pMLine->m_aColours[0], 1);
    // HIDDEN was resolved to its built-in number 2 while the style was being filled; the array
    // holds indices and not names.
    EXPECT_EQ(pMLine->m_aLTypes[1], 2);
    EXPECT_EQ(entry.m_pMLineStyleMap->GetCount(), 1u); // the unnamed style is not kept

    // Three blocks go in and one is kept. The model-space and paper-space blocks are left out
    // together with what they contain, and digits after the paper-space name make no difference.
    FillDXFBlocks(entry,
                  {{0, "BLOCK"},
                   {2, "*Model_Space"},
                   {0, "ENDBLK"},
                   {0, "BLOCK"},
                   {2, "*Paper_Space12"},
                   {0, "LINE"},
                   {0, "ENDBLK"},
                   {0, "BLOCK"},
                   {2, "DOOR"},
                   {10, "2.5"},
                   {0, "ENDBLK"}},
                  true);
    ASSERT_EQ(entry.m_pBlockMap->GetCount(), 1u);
    auto* pBlock = static_cast<CBlockEntry*>(*entry.m_pBlockMap->Find("DOOR"));
    EXPECT_EQ(pBlock->m_fBaseX, 2.5f);
    // The block has no group 8, and -1 is how a block says that it was given no layer.
    EXPECT_EQ(pBlock->m_nLayerIndex, -1);
    pBlock->m_pTexts = new CObList; // present but empty: stored as absent
    Bytes bytes;
    const auto pCopy = RoundTrip(*pBlock, &bytes);
    std::int32_t aTail[4];
    // A stored block ends in four 32-bit words: three for its optional lists, 0 when a list is
    // absent, and then the layer index. Copying the last 16 bytes looks at these words without
    // depending on the length of what comes before them.
    std::memcpy(aTail, bytes.data() + bytes.size() - 16, 16);
    EXPECT_EQ(aTail[0], 0);
    EXPECT_EQ(aTail[1], 0);
    EXPECT_EQ(aTail[2], 0);
    EXPECT_EQ(aTail[3], -1); // the layer index
    EXPECT_EQ(pCopy->m_pTexts, nullptr);
}

// Each table record written field by field in its stored order, with values that tell the fields
// apart, reads every value into its own member and nothing is left over.
TEST(DXFTables, TableRecordsReadEachFieldFromItsStoredPlace)
{
    {
        CArchive ar;
        // The explicit types matter because the type of a value selects how many bytes are
        // written. The colour has to be a 16-bit word; a plain 3 would go out as an int and the
        // record would no longer be 4 + 4 + 2 bytes.
        ar << std::int32_t{1} << std::int32_t{7} << std::uint16_t{3}; // version, line type, colour
        CArchive in(ar.GetBuffer());
        CLayerEntry layer;
        // Serialize is called on the record directly, not through ReadObject, because the bytes
        // hold just the fields and were not put there by WriteObject.
        layer.Serialize(in);
        // Zero bytes left shows that the reader took the whole record. Field checks alone would
        // not notice a trailing field that was not read.
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(layer.m_nLTypeIndex, 7);
        EXPECT_EQ(layer.m_nColour, 3);
    }
    {
        CArchive ar;
        // The style stores its index ahead of its name, then the two font files, and the group
        // 1071 value as one 32-bit word. The width factor and the oblique angle stand between the
        // fixed height and the generation flags.
        ar << std::int32_t{1} << std::int32_t{4} << std::string("NAME") << std::string("font.shx")
           << std::string("big.shx") << std::int32_t{4} << std::int32_t{16909060} << 2.5f << 0.8f
           << 15.0f << std::int32_t{2};
        CArchive in(ar.GetBuffer());
        CStyleEntry style;
        style.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(style.m_nStyleIndex, 4);
        EXPECT_EQ(style.m_strName, "NAME");
        EXPECT_EQ(style.m_strFontFile, "font.shx");
        EXPECT_EQ(style.m_strBigFontFile, "big.shx");
        EXPECT_EQ(style.m_nFlags, 4);
        EXPECT_EQ(style.m_nExtendedValue, 16909060);
        EXPECT_EQ(style.m_fFixedHeight, 2.5f);
        EXPECT_EQ(style.m_fWidthFactor, 0.8f);
        EXPECT_EQ(style.m_fObliqueAngle, 15.0f);
        EXPECT_EQ(style.m_nGenerationFlags, 2);
    }
    {
        CArchive ar;
        // The pattern length, 0.75, is the sum of the dash lengths without their signs, 0.5 +
        // 0.25. A 32-bit word follows it before the arrays, and it must be written even though no
        // member is compared with it, or the dashes would be read from the wrong place.
        ar << std::int32_t{1} << 0.75f << std::int32_t{0};
        ar.WriteValueArray(std::vector<float>{0.5f, -0.25f});
        ar.WriteValueArray(std::vector<std::int32_t>{0, 2});
        // The number of elements is stored as a field of its own, after the name, in addition to
        // the lengths that the two arrays carry themselves.
        ar << std::string("DASHED") << std::int32_t{2} << std::int32_t{2} << std::int32_t{6};
        CArchive in(ar.GetBuffer());
        CLTypeEntry type;
        type.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(type.m_fPatternLength, 0.75f);
        EXPECT_EQ(type.m_aDashes, (std::vector<float>{0.5f, -0.25f}));
        EXPECT_EQ(type.m_aTypes, (std::vector<std::int32_t>{0, 2}));
        EXPECT_EQ(type.m_strName, "DASHED");
        EXPECT_EQ(type.m_nElements, 2);
        EXPECT_EQ(type.m_nLTypeIndex, 6);
    }
    {
        CArchive ar;
        // The arrow size comes before the name and the other two values after it, so reading the
        // name first would take float bytes as the start of a string.
        ar << std::int32_t{1} << 0.25f << std::string("ISO") << 2.0f << 3.0f;
        CArchive in(ar.GetBuffer());
        CDimensionStyleEntry dim;
        dim.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(dim.m_fArrowSize, 0.25f);
        EXPECT_EQ(dim.m_strName, "ISO");
        EXPECT_EQ(dim.m_fScale, 2.0f);
        EXPECT_EQ(dim.m_fTextPlacement, 3.0f);
    }
    {
        CArchive ar;
        // The word after the fill colour holds a place in the stored order; without it the count
        // of the colours would be taken for that word and all that follows would shift by four
        // bytes.
        ar << std::int32_t{1} << std::int32_t{1} << std::string("M") << std::int32_t{2}
           << std::uint16_t{9} << std::int32_t{0};
        // The colours are written by hand as a count followed by one 16-bit word each. Line types
        // and offsets follow as 32-bit and 64-bit arrays, so the three arrays differ in element
        // size although each holds two elements.
        ar.WriteCount(2);
        ar << std::uint16_t{1} << std::uint16_t{5};
        ar.WriteValueArray(std::vector<std::int32_t>{2, 3});
        ar.WriteValueArray(std::vector<double>{0.5, -0.5});
        CArchive in(ar.GetBuffer());
        CMLineStyleEntry mline;
        mline.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(mline.m_nFlags, 1);
        EXPECT_EQ(mline.m_strName, "M");
        EXPECT_EQ(mline.m_nOffsetsRead, 2);
        EXPECT_EQ(mline.m_nFillColour, 9);
        EXPECT_EQ(mline.m_aColours, (std::vector<std::uint16_t>{1, 5}));
        EXPECT_EQ(mline.m_aLTypes, (std::vector<std::int32_t>{2, 3}));
        EXPECT_EQ(mline.m_aOffsets, (std::vector<double>{0.5, -0.5}));
    }
}

namespace
{
// Stores the record under another version word and reads it back.
template <class T> std::unique_ptr<T> StoredAsVersion(T& record, std::int32_t nWord)
{
    // Serialize stores the member as it stands, so setting it is enough to make bytes that claim
    // another version while the fields keep their usual layout. This is also why the record is
    // taken by non-const reference.
    record.m_nVersion = nWord;
    auto pCopy = RoundTrip(record);
    // The caller goes on comparing the copy with this record, so it gets back the version number 1
    // that it had before.
    record.m_nVersion = 1;
    return pCopy;
}
} // namespace

// Table records have a single layout, so the stored version word must not steer how they are read.
// The words 0, 2 and 9 lie on both sides of the current 1; for each of them all six record types
// are stored, read back and compared.
TEST(DXFTables, TableRecordsOfAnyVersionReadAlike)
{
    for (const std::int32_t nWord : {0, 2, 9})
    {
        // Adds the version word to failure messages, since the same checks run three times.
        SCOPED_TRACE(nWord);
        CLayerEntry layer;
        layer.m_nLTypeIndex = 3;
        layer.m_nColour = 5;
        const auto pLayer = StoredAsVersion(layer, nWord);
        ASSERT_NE(pLayer, nullptr);
        EXPECT_EQ(pLayer->m_nLTypeIndex, 3);
        EXPECT_EQ(pLayer->m_nColour, 5);
        // The word read from the archive is not carried into the record: after reading a 9 the
        // copy says 1, so storing it again writes the current number.
        EXPECT_EQ(pLayer->m_nVersion, 1);

        CStyleEntry style;
        style.m_strName = "STANDARD";
        style.m_fWidthFactor = 0.8f;
        const auto pStyle = StoredAsVersion(style, nWord);
        ASSERT_NE(pStyle, nullptr);
        EXPECT_EQ(pStyle->m_strName, "STANDARD");
        EXPECT_EQ(pStyle->m_fWidthFactor, 0.8f);

        CLTypeEntry type;
        type.m_strName = "DASHED";
        type.m_aDashes = {0.5f, -0.25f};
        const auto pType = StoredAsVersion(type, nWord);
        ASSERT_NE(pType, nullptr);
        EXPECT_EQ(pType->m_aDashes, type.m_aDashes);

        CDimensionStyleEntry dim;
        dim.m_strName = "ISO";
        const auto pDim = StoredAsVersion(dim, nWord);
        ASSERT_NE(pDim, nullptr);
        EXPECT_EQ(pDim->m_strName, "ISO");
        // The arrow size was not set above, so 0.18 is what a new dimension style starts with,
        // kept through storing and reading.
        EXPECT_EQ(pDim->m_fArrowSize, 0.18f);

        CMLineStyleEntry mline;
        mline.m_strName = "M";
        mline.m_aOffsets = {0.5, -0.5};
        const auto pMLine = StoredAsVersion(mline, nWord);
        ASSERT_NE(pMLine, nullptr);
        EXPECT_EQ(pMLine->m_aOffsets, mline.m_aOffsets);

        CBlockEntry block;
        block.m_strName = "DOOR";
        block.m_fBaseX = 2.5f;
        const auto pBlock = StoredAsVersion(block, nWord);
        ASSERT_NE(pBlock, nullptr);
        EXPECT_EQ(pBlock->m_strName, "DOOR");
        EXPECT_EQ(pBlock->m_fBaseX, 2.5f);
        // The block was given no layer, and the -1 that says so must survive as well, since 0 is a
        // valid layer index.
        EXPECT_EQ(pBlock->m_nLayerIndex, -1);
    }
}

// Starts with two helpers, the colour match and the splitting of polyface vertices, and then goes
// through records in several stored versions, up to an entity group with all ten of its lists.
TEST(DXFEntities, ColoursPolyfacesAndOlderRecords)
{
    struct
    {
        float r, g, b;
        int nColour;
    } const aColours[] = {
        {1, 0, 0, 1}, {0.5f, 0.5f, 0, 2}, {0, 0, 1, 5}, {1, 1, 1, 7}, {0.9f, 0, 0, 0}};
    // The match accepts a colour at half strength, so (0.5, 0.5, 0) gives 2, but it does not look
    // for the nearest one: (0.9, 0, 0) is close to (1, 0, 0) and still gives 0, meaning no match.
    for (const auto& c : aColours)
        EXPECT_EQ(MatchDXFColour(c.r, c.g, c.b), c.nColour);

    CPolylineListEntry mesh;
    // In DXF, 64 marks a polyline as a polyface mesh. In the vertices below, 64 and 128 together
    // (192) mark a position, and 128 alone marks a face record that refers to positions.
    mesh.m_nFlags = 64;
    for (int nFlags : {64 | 128, 64 | 128, 128, 128})
    {
        auto* pVertex = new CVertex;
        pVertex->m_nFlags = nFlags;
        mesh.m_Vertices.AddTail(pVertex);
    }
    // Splits the four vertices: the two positions go to the mesh array and two entries stay in the
    // vertex list. Code that walks the list afterwards must therefore not expect positions there.
    FillPolyfaceVertexArray(mesh);
    EXPECT_EQ(mesh.m_MeshVertices.m_aObjects.size(), 2u);
    EXPECT_EQ(mesh.m_Vertices.GetCount(), 2u);

    // A solid keeps colour, layer and corners; one stored without corners (version 2) reads
    // its colour and layer and has the corners of a new record.
    CSolidEntry solid;
    solid.m_nColour = 4;
    solid.m_nLayerIndex = 2;
    solid.m_Corners[1].m_fX = 9.0f;
    solid.m_Corners[3].m_fY = -2.5f;
    const auto pSolid = RoundTrip(solid);
    EXPECT_EQ(pSolid->m_nColour, 4);
    EXPECT_EQ(pSolid->m_nLayerIndex, 2);
    EXPECT_EQ(pSolid->m_Corners[1].m_fX, 9.0f);
    EXPECT_EQ(pSolid->m_Corners[3].m_fY, -2.5f);
    CArchive solidV2;
    // Ten bytes: version, 16-bit colour, layer index. A reader that went on to look for corners
    // would run past the end, so the version word has to decide whether they are read.
    solidV2 << std::int32_t(2) << std::uint16_t(4) << std::int32_t(2);
    CArchive solidV2In(solidV2.GetBuffer());
    CSolidEntry older;
    older.Serialize(solidV2In);
    EXPECT_EQ(solidV2In.GetBytesLeft(), 0u);
    EXPECT_EQ(older.m_nColour, 4);
    EXPECT_EQ(older.m_nLayerIndex, 2);
    EXPECT_EQ(older.m_Corners[1].m_fX, 0.0f);

    // A version-1 line: the older colour form, the vertices, nothing else.
    CArchive v1;
    v1 << std::int32_t(1) << 0.0f << 0.0f << 1.0f;
    // The two end points are embedded in the line, so no count stands before them, and each
    // carries a version word of its own ahead of x, y and z.
    for (int i = 0; i < 2; ++i)
        v1 << std::int32_t(1) << 1.0f << 2.0f << 3.0f;
    CArchive in(v1.GetBuffer());
    CLineListEntry line;
    line.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    // The three stored floats (0, 0, 1) become colour number 5, the same answer MatchDXFColour
    // gives for them above.
    EXPECT_EQ(line.m_Style.m_nColour, 5);
    EXPECT_EQ(line.m_End.m_fZ, 3.0f);

    // A version-1 entity group: faces, arcs, lines and polylines only.
    CArchive group;
    group << std::int32_t(1);
    // Four zero counts are all that an empty group of this version holds. Trying to read a fifth
    // list would find no bytes.
    for (int i = 0; i < 4; ++i)
        group.WriteCount(0);
    CArchive groupIn(group.GetBuffer());
    CPolygonListEntry entities;
    entities.Serialize(groupIn);
    EXPECT_EQ(groupIn.GetBytesLeft(), 0u);

    // Its four lists hold faces, arcs, lines and polylines in that order; each record is read
    // as the class its list holds, so a list read out of its place is refused.
    C3DFaceListEntry storedFace;
    storedFace.m_nColour = 2;
    CArcListEntry storedArc;
    storedArc.m_fRadius = 7.0f;
    CLineListEntry storedLine;
    storedLine.m_End.m_fX = 3.0f;
    CPolylineListEntry storedPolyline;
    storedPolyline.m_nFlags = 1;
    CArchive filled;
    filled << std::int32_t(1);
    // The element type is spelled out because the four addresses have different pointer types,
    // from which no common list type can be deduced. The order of the addresses is the order of
    // the stored lists.
    for (const CObject* pRecord : std::initializer_list<const CObject*>{
             &storedFace, &storedArc, &storedLine, &storedPolyline})
    {
        // A stored list is its count followed by that many objects. With one record per list, a
        // member list that took the wrong place would meet an object of another class.
        filled.WriteCount(1);
        filled.WriteObject(pRecord);
    }
    CArchive filledIn(filled.GetBuffer());
    CPolygonListEntry olderGroup;
    olderGroup.Serialize(filledIn);
    EXPECT_EQ(filledIn.GetBytesLeft(), 0u);
    // The counts are asserted, not just expected, because the lines below dereference the first
    // element of each list.
    ASSERT_EQ(olderGroup.m_Faces.GetCount(), 1u);
    ASSERT_EQ(olderGroup.m_Arcs.GetCount(), 1u);
    ASSERT_EQ(olderGroup.m_Lines.GetCount(), 1u);
    ASSERT_EQ(olderGroup.m_Polylines.GetCount(), 1u);
    EXPECT_EQ(static_cast<const C3DFaceListEntry*>(olderGroup.m_Faces.GetAt(0))->m_nColour, 2);
    EXPECT_EQ(static_cast<const CArcListEntry*>(olderGroup.m_Arcs.GetAt(0))->m_fRadius, 7.0f);
    EXPECT_EQ(static_cast<const CLineListEntry*>(olderGroup.m_Lines.GetAt(0))->m_End.m_fX, 3.0f);
    EXPECT_EQ(static_cast<const CPolylineListEntry*>(olderGroup.m_Polylines.GetAt(0))->m_nFlags, 1);
    // The six lists that the first version did not have stay as a new group creates them, empty.
    for (const CObList* pList :
         {&olderGroup.m_Traces, &olderGroup.m_Ellipses, &olderGroup.m_Solids,
          &olderGroup.m_LWPolylines, &olderGroup.m_MLines, &olderGroup.m_Splines})
        EXPECT_TRUE(pList->IsEmpty());

    // The current version stores all ten lists: traces, ellipses, solids, light-weight
    // polylines, multilines, splines, then the four of the first version.
    CTraceListEntry storedTrace;
    CEllipseListEntry storedEllipse;
    CSolidEntry storedSolid;
    CLWPolylineListEntry storedLW;
    CMLineEntry storedMLine;
    CSplineEntry storedSpline;
    CArchive full;
    // The newer lists stand before the four old ones, so the version word must be known before the
    // first count is read: the same position holds faces in version 1 and traces in version 5.
    full << std::int32_t(5);
    for (const CObject* pRecord : std::initializer_list<const CObject*>{
             &storedTrace, &storedEllipse, &storedSolid, &storedLW, &storedMLine, &storedSpline,
             &storedFace, &storedArc, &storedLine, &storedPolyline})
    {
        full.WriteCount(1);
        full.WriteObject(pRecord);
    }
    CArchive fullIn(full.GetBuffer());
    CPolygonListEntry fullGroup;
    fullGroup.Serialize(fullIn);
    EXPECT_EQ(fullIn.GetBytesLeft(), 0u);
    for (const CObList* pList :
         {&fullGroup.m_Traces, &fullGroup.m_Ellipses, &fullGroup.m_Solids, &fullGroup.m_LWPolylines,
          &fullGroup.m_MLines, &fullGroup.m_Splines, &fullGroup.m_Faces, &fullGroup.m_Arcs,
          &fullGroup.m_Lines, &fullGroup.m_Polylines})
        EXPECT_EQ(pList->GetCount(), 1u);
    // and writes them back in that order, byte for byte
    CArchive again;
    // The same Serialize writes when its archive is a new, empty one. Equal bytes mean that the
    // group stores version 5 again and that none of the ten records lost or changed a field on the
    // way.
    fullGroup.Serialize(again);
    EXPECT_EQ(again.GetBuffer(), full.GetBuffer());
}

// A reference that announces attributes but has no list must still store one, or a reader that
// goes by the flag would take the next field for a count. The second half checks that a text keeps
// its alignment point.
TEST(DXFAnnotations, InsertWithAttributesFlagAndEmptyList)
{
    CInsertEntry insert;
    insert.m_bAttributesFollow = 1; // no list: an empty one is stored
    Bytes bytes;
    const auto pCopy = RoundTrip(insert, &bytes);
    EXPECT_EQ(pCopy->m_bAttributesFollow, 1);
    ASSERT_NE(pCopy->m_pAttributes, nullptr);
    // The copy therefore differs from the original in memory, with an empty list in place of a
    // null pointer, yet both are stored as the same bytes, as the second write shows.
    EXPECT_TRUE(pCopy->m_pAttributes->IsEmpty());
    CArchive again;
    again.WriteObject(pCopy.get());
    EXPECT_EQ(again.GetBuffer(), bytes);

    CTextEntry text;
    text.m_fAlignX = 1.0f;
    text.m_fAlignY = 2.0f;
    text.m_fAlignZ = 3.0f;
    const auto pText = RoundTrip(text);
    EXPECT_EQ(pText->m_fAlignZ, 3.0f);
    // -1 is the style index of a text that has not yet been given a style; storing it must not
    // turn it into style 0.
    EXPECT_EQ(pText->m_nStyleIndex, -1);
}

// Attributes belong to the reference they follow, up to its SEQEND; texts, multi-line texts and
// references read in a block stay with the block, dimensions and leaders go to the drawing.
TEST(DXFAnnotations, AttributesFollowTheirReferenceAndBlocksKeepTheirOwnRecords)
{
    CDXFDataEntry entry;
    // The style comes first, because a text or attribute takes its style index, and the height it
    // lacks, at the moment it is filed.
    FillDXFTables(entry, Table("STYLE", {{0, "STYLE"}, {2, "STANDARD"}, {40, "2.5"}}));
    // INNER is listed before OUTER, so it is already in the block map when the INSERT inside OUTER
    // names it. That INSERT has group 66 after its block name, while the one among the entities
    // has it before, so both orders occur.
    FillDXFBlocks(entry,
                  {{0, "BLOCK"},     {2, "INNER"}, {0, "ENDBLK"}, {0, "BLOCK"},  {2, "OUTER"},
                   {0, "INSERT"},    {2, "INNER"}, {66, "1"},     {0, "ATTRIB"}, {1, "in block"},
                   {0, "SEQEND"},    {0, "MTEXT"}, {1, "note"},   {0, "TEXT"},   {1, "label"},
                   {0, "DIMENSION"}, {2, "INNER"}, {0, "LEADER"}, {10, "1"},     {0, "ENDBLK"}},
                  false);
    // The pairs form four cases in a row: attributes after a flagged reference, an ATTRIB after
    // the SEQEND that closed it, a plain text, and an ATTRIB after a reference that has no group
    // 66.
    FillDXFEntities(entry,
                    {{0, "INSERT"},
                     {66, "1"},
                     {2, "OUTER"},
                     {0, "ATTRIB"},
                     {1, "a"},
                     {0, "ATTRIB"},
                     {1, "b"},
                     {40, "4"},
                     {0, "SEQEND"},
                     {0, "ATTRIB"},
                     {1, "stray"}, // no reference: not kept
                     {0, "TEXT"},
                     {1, "after"},
                     {0, "INSERT"},
                     {2, "INNER"},
                     {0, "ATTRIB"},
                     {1, "unflagged"}},
                    false);

    // Two, not three: the reference inside OUTER belongs to that block and is not listed in the
    // drawing as well.
    ASSERT_EQ(entry.m_listInserts.GetCount(), 2u);
    const auto& outer = *static_cast<const CInsertEntry*>(entry.m_listInserts.GetHead());
    ASSERT_NE(outer.m_pAttributes, nullptr);
    ASSERT_EQ(outer.m_pAttributes->GetCount(), 2u);
    const auto& a = *static_cast<const CAttribEntry*>(outer.m_pAttributes->GetAt(0));
    const auto& b = *static_cast<const CAttribEntry*>(outer.m_pAttributes->GetAt(1));
    EXPECT_EQ(a.m_strText, "a");
    EXPECT_EQ(a.m_nStyleIndex, 0); // STANDARD, taken when it was filed
    EXPECT_EQ(a.m_fHeight, 2.5f);  // the style's height
    EXPECT_EQ(b.m_fHeight, 4.0f);  // its own
    const auto& plain = *static_cast<const CInsertEntry*>(entry.m_listInserts.GetAt(1));
    EXPECT_EQ(plain.m_pAttributes, nullptr); // an ATTRIB after a reference without group 66
    // One text: "label" stayed in its block, and neither the stray nor the unflagged attribute was
    // turned into a text.
    ASSERT_EQ(entry.m_listTexts.GetCount(), 1u);
    EXPECT_EQ(static_cast<const CTextEntry*>(entry.m_listTexts.GetHead())->m_strText, "after");

    // The reference links to the block record itself, so everything collected while OUTER was read
    // can be reached from here.
    const auto& block = *outer.m_Block.Get();
    ASSERT_NE(block.m_pInserts, nullptr);
    ASSERT_EQ(block.m_pInserts->GetCount(), 1u);
    const auto& inner = *static_cast<const CInsertEntry*>(block.m_pInserts->GetHead());
    ASSERT_NE(inner.m_pAttributes, nullptr);
    EXPECT_EQ(static_cast<const CAttribEntry*>(inner.m_pAttributes->GetHead())->m_strText,
              "in block");
    ASSERT_NE(block.m_pMTexts, nullptr);
    EXPECT_EQ(block.m_pMTexts->GetCount(), 1u);
    ASSERT_NE(block.m_pTexts, nullptr);
    EXPECT_EQ(block.m_pTexts->GetCount(), 1u);
    EXPECT_TRUE(entry.m_listMTexts.IsEmpty());
    // These two came from inside OUTER. A block has no place of its own for them, so code that
    // walks the drawing's lists also meets records that were written in a block.
    EXPECT_EQ(entry.m_listDimensions.GetCount(), 1u);
    EXPECT_EQ(entry.m_listLeaders.GetCount(), 1u);

    // The attributes come back with their reference, the text form first, then their own word.
    const auto pCopy = RoundTrip(outer);
    // The blocks come with their references here; in a drawing the data entry owns them.
    const std::unique_ptr<CBlockEntry> pReadBlock(pCopy->m_Block.Get());
    // The locals are destroyed in reverse order: the inner block, then the outer one, then the
    // reference. This relies on a reference not deleting the block it links to; if it did, each
    // block would be freed twice.
    ASSERT_NE(pReadBlock->m_pInserts, nullptr);
    const std::unique_ptr<CBlockEntry> pReadInner(
        static_cast<const CInsertEntry*>(pReadBlock->m_pInserts->GetHead())->m_Block.Get());
    ASSERT_NE(pCopy->m_pAttributes, nullptr);
    ASSERT_EQ(pCopy->m_pAttributes->GetCount(), 2u);
    EXPECT_EQ(static_cast<const CAttribEntry*>(pCopy->m_pAttributes->GetAt(1))->m_fHeight, 4.0f);
}

// One long run of entities, several of them incomplete, shows when a record is finished, which
// ones are dropped, and how entities are divided into groups. Layers 0 and WALL are filled first,
// so WALL has index 1.
TEST(DXFEntities, FilledFromGroupCodes)
{
    CDXFDataEntry entry;
    FillDXFTables(entry, Table("LAYER", {{0, "LAYER"}, {2, "0"}, {0, "LAYER"}, {2, "WALL"}}));
    // A flat drawing (no group 30 anywhere): a line is complete after its four x/y groups.
    FillDXFEntities(entry,
                    {{0, "LINE"},  {8, "WALL"},    {10, "1"},     {20, "2"},     {11, "3"},
                     {21, "4"},    {62, "5"},      {0, "CIRCLE"}, {10, "0"},     {20, "0"},
                     {40, "2"},    {0, "TRACE"},   {10, "0"},     {20, "0"}, // incomplete: dropped
                     {0, "ARC"},   {10, "1"},      {20, "1"},     {40, "1"},     {50, "-90"},
                     {51, "450"},  {0, "SOLID"},   {62, "3"},     {10, "7"},     {0, "TEXT"},
                     {1, "A"},     {11, "1"},      {21, "2"},     {31, "3"},     {0, "INSERT"},
                     {66, "1"},    {2, "NOBLOCK"}, {10, "4"},     {0, "SEQEND"}, {0, "POLYLINE"},
                     {70, "64"},   {0, "VERTEX"},  {70, "192"},   {0, "VERTEX"}, {70, "128"},
                     {0, "SEQEND"}},
                    true);
    // The SEQEND after the attributes ends the first group; the polyline makes the second.
    ASSERT_EQ(entry.m_listEntityGroups.GetCount(), 2u);
    const auto& group = *static_cast<const CPolygonListEntry*>(entry.m_listEntityGroups.GetHead());
    const auto& polylines =
        *static_cast<const CPolygonListEntry*>(entry.m_listEntityGroups.GetAt(1));
    ASSERT_EQ(group.m_Lines.GetCount(), 1u);
    // In a flat drawing the groups 10, 20, 11 and 21 complete the line. Group 8 came before them
    // and counts; group 62 came after them and does not.
    const auto& line = *static_cast<const CLineListEntry*>(group.m_Lines.GetHead());
    EXPECT_EQ(line.m_End.m_fY, 4.0f);
    EXPECT_EQ(line.m_Style.m_nLayerIndex, 1);
    EXPECT_EQ(line.m_Style.m_nColour, -1); // the colour came after the line was complete
    // A circle is kept as an arc, so both stand in this list in the order of the drawing.
    ASSERT_EQ(group.m_Arcs.GetCount(), 2u);
    const auto& circle = *static_cast<const CArcListEntry*>(group.m_Arcs.GetAt(0));
    EXPECT_EQ(circle.m_fRadius, 2.0f);
    // The bits are compared to pin the exact float: 0x43B3FFDF is the one nearest to 359.999. A
    // full circle thus ends just short of 360 and is not confused with an arc whose end equals its
    // start.
    std::uint32_t nBits = 0;
    std::memcpy(&nBits, &circle.m_fEndAngle, 4);
    EXPECT_EQ(nBits, 0x43B3FFDFu);
    // Angles are brought into one turn: -90 + 360 = 270 for the start and 450 - 360 = 90 for the
    // end.
    const auto& arc = *static_cast<const CArcListEntry*>(group.m_Arcs.GetAt(1));
    EXPECT_EQ(arc.m_fStartAngle, 270.0f);
    EXPECT_EQ(arc.m_fEndAngle, 90.0f);
    EXPECT_TRUE(group.m_Traces.IsEmpty());
    // Unlike the trace, a solid with a single corner is kept.
    ASSERT_EQ(group.m_Solids.GetCount(), 1u);
    EXPECT_EQ(static_cast<const CSolidEntry*>(group.m_Solids.GetHead())->m_Corners[0].m_fX, 7.0f);
    // Of the two vertices, the one with flags 192 is a position and goes to the mesh array; the
    // one with 128 does not, hence size 1.
    ASSERT_EQ(polylines.m_Polylines.GetCount(), 1u);
    EXPECT_EQ(static_cast<const CPolylineListEntry*>(polylines.m_Polylines.GetHead())
                  ->m_MeshVertices.m_aObjects.size(),
              1u);

    ASSERT_EQ(entry.m_listTexts.GetCount(), 1u);
    const auto& text = *static_cast<const CTextEntry*>(entry.m_listTexts.GetHead());
    EXPECT_EQ(text.m_fAlignZ, 3.0f);
    EXPECT_EQ(text.m_nStyleIndex, -1); // no STANDARD style in the drawing
    ASSERT_EQ(entry.m_listInserts.GetCount(), 1u);
    const auto& insert = *static_cast<const CInsertEntry*>(entry.m_listInserts.GetHead());
    // The flag was set by group 66, but the SEQEND came before any ATTRIB, so no list was created.
    // The list exists in the copy, because an announced list is stored even when it is empty.
    EXPECT_EQ(insert.m_bAttributesFollow, 1);
    EXPECT_EQ(insert.m_pAttributes, nullptr);
    // No block has this name. The reference is kept all the same, so code that follows the link
    // has to test for null.
    EXPECT_EQ(insert.m_Block.Get(), nullptr);
    EXPECT_EQ(insert.m_fX, 4.0f); // groups after the block name still fill it
    const auto pInsert = RoundTrip(insert);
    ASSERT_NE(pInsert->m_pAttributes, nullptr);
    EXPECT_TRUE(pInsert->m_pAttributes->IsEmpty());
}

// The style supplies height 2.5, width factor 0.8 and the vertical flag. The first text gives a
// width factor only, the second names a style that does not exist.
TEST(DXFEntities, TextsTakeWhatTheyLackFromTheirStyle)
{
    CDXFDataEntry entry;
    FillDXFTables(
        entry,
        Table("STYLE", {{0, "STYLE"}, {2, "STANDARD"}, {40, "2.5"}, {41, "0.8"}, {70, "4"}}));
    FillDXFEntities(entry,
                    {{0, "TEXT"},
                     {1, "A"},
                     {41, "1.5"},
                     {0, "TEXT"},
                     {7, "NOSUCH"},
                     {10, "0"},
                     {20, "0"},
                     {30, "0"}},
                    false);
    ASSERT_EQ(entry.m_listTexts.GetCount(), 2u);
    const auto& text = *static_cast<const CTextEntry*>(entry.m_listTexts.GetAt(0));
    // The text names no style at all and gets STANDARD, which is the first style and so index 0.
    EXPECT_EQ(text.m_nStyleIndex, 0);
    // Comes from group 70 of the style, whose value 4 marks vertical text; the text itself has no
    // group for it.
    EXPECT_EQ(text.m_bVertical, 1);
    EXPECT_EQ(text.m_fHeight, 2.5f);
    EXPECT_EQ(text.m_fWidthFactor, 1.5f); // given by the text itself
    // An unknown style name leaves -1 and takes STANDARD when the text is filed.
    EXPECT_EQ(static_cast<const CTextEntry*>(entry.m_listTexts.GetAt(1))->m_nStyleIndex, 0);
}

// Everything that the entities refer to is filled first: styles, layers, the dimension style and
// the block. The entity run then mixes known and unknown names, blanks around names and groups in
// unusual order.
TEST(DXFAnnotations, MTextsDimensionsAndLeadersFromGroupCodes)
{
    CDXFDataEntry entry;
    FillDXFTables(
        entry,
        Table("STYLE",
              {{0, "STYLE"}, {2, "STANDARD"}, {40, "2.5"}, {0, "STYLE"}, {2, "NOTE"}, {40, "9"}}));
    FillDXFTables(entry, Table("LAYER", {{0, "LAYER"}, {2, "0"}, {0, "LAYER"}, {2, "DIM"}}));
    FillDXFTables(entry, Table("DIMSTYLE", {{0, "DIMSTYLE"}, {2, "ISO"}}));
    FillDXFBlocks(entry, {{0, "BLOCK"}, {2, "ARROW"}, {0, "ENDBLK"}}, false);
    FillDXFEntities(entry,
                    {{0, "MTEXT"},     {3, "Hello "}, {1, "world"},  {7, "NOTE "}, {73, "2.7"},
                     {21, "0.25"},     {0, "MTEXT"},  {7, "NOTE"},   {40, "4"},    {0, "DIMENSION"},
                     {2, "ARROW"},     {14, "5"},     {34, "6"},     {70, "32"},   {8, "DIM"},
                     {0, "DIMENSION"}, {2, "NONE"},   {0, "LEADER"}, {3, " ISO "}, {77, "5"},
                     {71, "0"},        {10, "1"},     {20, "2"},     {10, "3"},    {30, "4"},
                     {0, "MTEXT"},     {1, "last"},   {0, "SEQEND"}},
                    false);

    // Three, so the last one is kept too, although the pairs end right after it with a SEQEND that
    // closes nothing.
    ASSERT_EQ(entry.m_listMTexts.GetCount(), 3u);
    const auto& text = *static_cast<const CMTextEntry*>(entry.m_listMTexts.GetAt(0));
    // Long text arrives in pieces, here group 3 and then group 1, and these are joined in the
    // order read, with the blank at the end of the first piece kept.
    EXPECT_EQ(text.m_strText, "Hello world");
    EXPECT_EQ(text.m_nStyleIndex, 0); // "NOTE " is looked up untrimmed: STANDARD serves
    EXPECT_EQ(text.m_fHeight, 2.5f);
    // Group 73 was "2.7"; a whole-number member drops the fraction and does not round up to 3.
    EXPECT_EQ(text.m_nLineSpacingStyle, 2);
    EXPECT_EQ(text.m_fDirection[1], 0.25f);
    const auto& given = *static_cast<const CMTextEntry*>(entry.m_listMTexts.GetAt(1));
    EXPECT_EQ(given.m_nStyleIndex, 1);
    EXPECT_EQ(given.m_fHeight, 4.0f); // its own height, not the style's
    EXPECT_EQ(static_cast<const CMTextEntry*>(entry.m_listMTexts.GetAt(2))->m_strText, "last");

    ASSERT_EQ(entry.m_listDimensions.GetCount(), 2u);
    const auto& dimension = *static_cast<const CDimensionEntry*>(entry.m_listDimensions.GetHead());
    EXPECT_EQ(dimension.m_Block.Get(), *entry.m_pBlockMap->Find("ARROW"));
    // The group number gives both indices: the last digit picks the point and the tens the axis.
    // 14 is x of point 4 and 34 is z of point 4, hence [4][0] and [4][2].
    EXPECT_EQ(dimension.m_fPoints[4][0], 5.0f);
    EXPECT_EQ(dimension.m_fPoints[4][2], 6.0f);
    EXPECT_EQ(dimension.m_nType, 32);
    EXPECT_EQ(dimension.m_nLayerIndex, 1);
    // The block name NONE is unknown: the dimension stays in the list with an empty link.
    EXPECT_EQ(static_cast<const CDimensionEntry*>(entry.m_listDimensions.GetAt(1))->m_Block.Get(),
              nullptr);

    ASSERT_EQ(entry.m_listLeaders.GetCount(), 1u);
    const auto& leader = *static_cast<const CLeaderEntry*>(entry.m_listLeaders.GetHead());
    // The name was given as " ISO " and is trimmed for this lookup, unlike the style name of a
    // multi-line text above.
    EXPECT_EQ(leader.m_DimStyle.Get(), *entry.m_pDimStyleMap->Find("ISO"));
    EXPECT_EQ(leader.m_bArrowhead, 0);
    EXPECT_EQ(leader.m_nColour, 0); // group 71 came after 77 and wrote the colour too
    // Each group 10 starts a new vertex, and the groups 20 and 30 fill the newest one. So 20 gives
    // y = 2 to the first vertex and 30 gives z = 4 to the second.
    ASSERT_EQ(leader.m_Vertices.GetCount(), 2u);
    EXPECT_EQ(static_cast<const CVertex*>(leader.m_Vertices.GetAt(0))->m_fY, 2.0f);
    EXPECT_EQ(static_cast<const CVertex*>(leader.m_Vertices.GetAt(1))->m_fZ, 4.0f);

    const auto pCopy = RoundTrip(entry); // the links to block and dimension style come back
    const auto& copied = *static_cast<const CDimensionEntry*>(pCopy->m_listDimensions.GetHead());
    // Compared by address: the copied dimension links to the very block held in the copy's own
    // map, not to a second block with the same contents.
    EXPECT_EQ(copied.m_Block.Get(), *pCopy->m_pBlockMap->Find("ARROW"));
}

TEST(DXFEntities, SplinesAndMultilinesFromGroupCodes)
{
    CDXFDataEntry entry;
    // Set before the entities are filled, because an entity without a scale of its own takes this
    // value when it is created, as the spline below does.
    entry.m_fLTScale = 2.0f;
    FillDXFObjects(entry, {{0, "MLINESTYLE"}, {2, "DOUBLE"}, {71, "2"}});
    // The same group number means different things in the two entities: 41 is a weight in the
    // spline and an element parameter in the multiline, and 12 is a tangent in one and a segment
    // direction in the other.
    FillDXFEntities(entry,
                    {{0, "SPLINE"}, {71, "3"},    {40, "0"},       {40, "1"},    {41, "0.5"},
                     {20, "7"}, // no control point yet: ignored
                     {10, "0"},     {20, "1"},    {10, "2"},       {20, "3"},    {30, "4"},
                     {11, "9"},     {42, "0.1"},  {43, "0.2"},     {44, "0.3"},  {12, "1"},
                     {33, "7"},     {0, "MLINE"}, {2, " DOUBLE "}, {40, "2"},    {41, "8"},
                     {11, "1"},     {21, "2"},    {12, "1"},       {23, "1"},    {74, "2"},
                     {41, "0.5"},   {41, "0"},    {74, "2"},       {41, "-0.5"}, {41, "0.25"},
                     {11, "5"},     {21, "2"}},
                    false);
    const auto& group = *static_cast<const CPolygonListEntry*>(entry.m_listEntityGroups.GetHead());
    ASSERT_EQ(group.m_Splines.GetCount(), 1u);
    const auto& spline = *static_cast<const CSplineEntry*>(group.m_Splines.GetHead());
    // Group 10 opens a control point, so the two tens make two points. The 20 that came before the
    // first of them had nothing to fill, which is why the first point has y = 1 and not 7.
    ASSERT_EQ(spline.m_ControlPoints.GetCount(), 2u);
    const auto& point = *static_cast<const CVertex*>(spline.m_ControlPoints.GetAt(1));
    EXPECT_EQ(point.m_fY, 3.0f);
    EXPECT_EQ(point.m_fZ, 4.0f);
    EXPECT_EQ(static_cast<const CVertex*>(spline.m_ControlPoints.GetAt(0))->m_fY, 1.0f);
    ASSERT_EQ(spline.m_FitPoints.GetCount(), 1u);
    EXPECT_EQ(spline.m_aKnots, (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(spline.m_aWeights, (std::vector<double>{0.5}));
    EXPECT_EQ(spline.m_fTolerance1, 0.3f); // 42 and 44 share it; 44 came last
    EXPECT_EQ(spline.m_fTolerance2, 0.2f);
    EXPECT_EQ(spline.m_fStartTangent[0], 1.0f);
    EXPECT_EQ(spline.m_fEndTangent[2], 7.0f);
    EXPECT_EQ(spline.m_fLTScale, 2.0f);

    ASSERT_EQ(group.m_MLines.GetCount(), 1u);
    const auto& mline = *static_cast<const CMLineEntry*>(group.m_MLines.GetHead());
    EXPECT_EQ(mline.m_Style.Get(), *entry.m_pMLineStyleMap->Find("DOUBLE"));
    EXPECT_EQ(mline.m_fScale, 2.0f);
    ASSERT_EQ(mline.m_Vertices.GetCount(), 2u);
    const auto& vertex = *static_cast<const CMLineVertex*>(mline.m_Vertices.GetHead());
    // The parameters of all elements lie in one flat array, and this one says where each element
    // begins. Element 0 has 0.5 and 0 from position 0, element 1 has -0.5 and 0.25 from position
    // 2.
    EXPECT_EQ(vertex.m_aStarts, (std::vector<std::int32_t>{0, 2}));
    ASSERT_EQ(vertex.m_aParameters.size(), 4u); // the 41 before the first vertex is dropped
    // Element 1, segment 0: position + 0.25 * direction - 0.5 * miter.
    float afPoint[3];
    // With position (1, 2), direction (1, 0) and miter (0, 1), x is 1 + 0.25 = 1.25 and y is 2 -
    // 0.5 = 1.5. An element's first parameter goes along the miter, the next one along the
    // segment.
    ASSERT_TRUE(vertex.GetElementPoint(1, 0, afPoint));
    EXPECT_EQ(afPoint[0], 1.25f);
    EXPECT_EQ(afPoint[1], 1.5f);
    // Segment 1 of element 0 would need a third parameter, at position 2, where element 1 begins.
    // The call has to refuse and not return a point made from another element's values.
    EXPECT_FALSE(vertex.GetElementPoint(0, 1, afPoint)); // runs into element 1's parameters
}

// A multiline vertex breaks its joint when its first element has a second parameter that is not
// 0; a first element of one parameter has none, whatever the next element's first one is.
TEST(DXFEntities, AMultilineVertexBreaksOnlyOnItsFirstElementsOwnSecondParameter)
{
    CDXFDataEntry entry;
    // The three vertices have these parameters per element: {0.5} and {0.25}; {0.5, 0.25} and {0};
    // {0.5, 0}. In the flat array the first two both have 0.25 at position 1, so only the element
    // starts tell them apart.
    FillDXFEntities(entry,
                    {{0, "MLINE"},
                     {11, "0"},
                     {74, "1"},
                     {41, "0.5"},
                     {74, "1"},
                     {41, "0.25"},
                     {11, "1"},
                     {74, "2"},
                     {41, "0.5"},
                     {41, "0.25"},
                     {74, "1"},
                     {41, "0"},
                     {11, "2"},
                     {74, "2"},
                     {41, "0.5"},
                     {41, "0"}},
                    false);
    const auto& group = *static_cast<const CPolygonListEntry*>(entry.m_listEntityGroups.GetHead());
    ASSERT_EQ(group.m_MLines.GetCount(), 1u);
    const auto& mline = *static_cast<const CMLineEntry*>(group.m_MLines.GetHead());
    ASSERT_EQ(mline.m_Vertices.GetCount(), 3u);
    // The first is false because its 0.25 belongs to the second element, the second is true, and
    // the third is false because its second parameter exists but is 0.
    const bool abBreaks[3] = {false, true, false};
    for (std::size_t v = 0; v < 3; ++v)
        EXPECT_EQ(static_cast<const CMLineVertex*>(mline.m_Vertices.GetAt(v))->HasSecondParameter(),
                  abBreaks[v])
            << "vertex " << v;
}

namespace
{
// An embedded vertex of a stored version 1: x, y, z only.
void OldVertex(CArchive& ar, float x, float y, float z)
{
    // Sixteen bytes without a count or an object header, since an embedded vertex is part of its
    // record and not a separate object.
    ar << std::int32_t(1) << x << y << z;
}

// A stored list of one owned vertex of the current form.
void OneVertexList(CArchive& ar, float x)
{
    // Unlike an embedded vertex, one in a list is written as an object after the count. The local
    // vertex is needed only until its bytes are in the archive.
    CVertex vertex;
    vertex.m_fX = x;
    ar.WriteCount(1);
    ar.WriteObject(&vertex);
}

// Reads a record from bytes written as an older version stored it; all of them are used.
template <class T> void ReadStored(CArchive& stored, T& record)
{
    // The record passed in should be new: members that the old version did not store keep the
    // values they were created with, and the tests check several of them. Leftover bytes are
    // reported without stopping, so the member checks still run.
    CArchive in(stored.GetBuffer());
    record.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
}
} // namespace

// Model files saved by older versions hold fewer members per record, some in an older colour
// form (three floats); each still reads into the record it was.
TEST(DXFEntities, OlderStoredRecordsReadWithTheMembersTheirVersionHeld)
{
    {
        // An arc of version 2: older colour, the angles, radius, centre, a line-type name only.
        CArchive ar;
        ar << std::int32_t(2) << 0.0f << 1.0f << 0.0f << 30.0f << 60.0f << 2.5f;
        // The centre is embedded and comes after the angles and the radius.
        OldVertex(ar, 1, 2, 3);
        ar << std::string("DOT");
        CArcListEntry arc;
        ReadStored(ar, arc);
        EXPECT_EQ(arc.m_Style.m_nColour, 3);
        EXPECT_EQ(arc.m_fStartAngle, 30.0f);
        EXPECT_EQ(arc.m_fEndAngle, 60.0f);
        EXPECT_EQ(arc.m_fRadius, 2.5f);
        EXPECT_EQ(arc.m_Centre.m_fZ, 3.0f);
        EXPECT_EQ(arc.m_Style.m_strLTypeName, "DOT");
        EXPECT_EQ(arc.m_Style.m_nLTypeIndex, 3); // resolved by its name
        // No scale is stored in this version, so the value is the one a new record starts with.
        EXPECT_EQ(arc.m_Style.m_fLTScale, 1.0f);
    }
    {
        // A line of version 3: the stored index overrides the one its name gives.
        CArchive ar;
        // The colour is still three floats here. The index 7 after the name differs from the 3
        // that DOT stands for, so the check below shows which of the two is kept.
        ar << std::int32_t(3) << 0.0f << 0.0f << 1.0f;
        OldVertex(ar, 1, 0, 0);
        OldVertex(ar, 2, 0, 0);
        ar << std::string("DOT") << std::int32_t(7);
        CLineListEntry line;
        ReadStored(ar, line);
        EXPECT_EQ(line.m_Style.m_nColour, 5);
        EXPECT_EQ(line.m_Style.m_nLTypeIndex, 7);
        EXPECT_EQ(line.m_End.m_fX, 2.0f);
    }
    {
        // An ellipse of version 5: the colour number and the layer, no line-type scale.
        CArchive ar;
        ar << std::int32_t(5) << 10.0f << 350.0f << 0.5f;
        OldVertex(ar, 1, 2, 0);
        // The second vertex is the axis, the first one the centre; both come after the two angles
        // and the ratio.
        OldVertex(ar, 4, 0, 0);
        ar << std::string("HIDDEN") << std::int32_t(2) << std::uint16_t(6) << std::int32_t(4);
        CEllipseListEntry ellipse;
        ReadStored(ar, ellipse);
        EXPECT_EQ(ellipse.m_fStart, 10.0f);
        EXPECT_EQ(ellipse.m_fEnd, 350.0f);
        EXPECT_EQ(ellipse.m_fRatio, 0.5f);
        EXPECT_EQ(ellipse.m_Axis.m_fX, 4.0f);
        EXPECT_EQ(ellipse.m_Style.m_nColour, 6);
        EXPECT_EQ(ellipse.m_Style.m_nLayerIndex, 4);
        EXPECT_EQ(ellipse.m_Style.m_fLTScale, 1.0f);
    }
    {
        // A polyline of version 4: vertices, line type and colour; no flags, mesh, layer, widths.
        CArchive ar;
        // The vertex list comes straight after the version word, and the colour is a 16-bit number
        // at the end, not three floats at the front.
        ar << std::int32_t(4);
        OneVertexList(ar, 8.0f);
        ar << std::string("CONTINUOUS") << std::int32_t(1) << std::uint16_t(2);
        CPolylineListEntry polyline;
        ReadStored(ar, polyline);
        ASSERT_EQ(polyline.m_Vertices.GetCount(), 1u);
        EXPECT_EQ(static_cast<const CVertex*>(polyline.m_Vertices.GetHead())->m_fX, 8.0f);
        EXPECT_EQ(polyline.m_Style.m_nColour, 2);
        EXPECT_EQ(polyline.m_nFlags, 0);
        EXPECT_TRUE(polyline.m_MeshVertices.m_aObjects.empty());
    }
    {
        // A trace of version 1: the older colour form and its corners, no layer.
        CArchive ar;
        // (0.5, 0, 0.5) is (1, 0, 1) at half strength and matches colour 6.
        ar << std::int32_t(1) << 0.5f << 0.0f << 0.5f;
        OneVertexList(ar, 3.0f);
        CTraceListEntry trace;
        ReadStored(ar, trace);
        EXPECT_EQ(trace.m_nColour, 6);
        ASSERT_EQ(trace.m_Corners.GetCount(), 1u); // the stored corners replace the new ones
        EXPECT_EQ(static_cast<const CVertex*>(trace.m_Corners.GetHead())->m_fX, 3.0f);
    }
    {
        // 3-D faces of version 1 (older colour between the strings) and 2 (colour, no layer).
        CArchive v1;
        // The second text is stored first, so "B" ends up in m_strText2 and "A" in m_strText1,
        // with the three colour floats between them.
        v1 << std::int32_t(1) << std::int32_t(9) << std::string("B") << 1.0f << 1.0f << 1.0f
           << std::string("A");
        OneVertexList(v1, 1.0f);
        C3DFaceListEntry face1;
        ReadStored(v1, face1);
        EXPECT_EQ(face1.m_nColour, 7);
        EXPECT_EQ(face1.m_nWord, 9);
        EXPECT_EQ(face1.m_strText1, "A");
        EXPECT_EQ(face1.m_strText2, "B");
        EXPECT_EQ(face1.m_nLayerIndex, 0);

        CArchive v2;
        // From this version on both strings stand together and the colour follows them as a 16-bit
        // number, so the reader has to know the version before it reaches the second string.
        v2 << std::int32_t(2) << std::int32_t(0) << std::string("") << std::string("")
           << std::uint16_t(4);
        OneVertexList(v2, 2.0f);
        C3DFaceListEntry face2;
        ReadStored(v2, face2);
        EXPECT_EQ(face2.m_nColour, 4);
        ASSERT_EQ(face2.m_Corners.GetCount(), 1u);
        EXPECT_EQ(static_cast<const CVertex*>(face2.m_Corners.GetHead())->m_fX, 2.0f);
    }
    {
        // A spline of version 1: everything up to its weights, no line-type index (its layer's).
        CArchive ar;
        ar << std::int32_t(1) << std::uint16_t(2) << std::int32_t(1);
        ar.WriteCount(0); // control points
        ar.WriteCount(0); // fit points
        ar.WriteCount(0); // knots
        // Five whole numbers and then ten floats, with one value throughout each run, so the
        // degree reads 3 and the line-type scale 0.5 whatever their place in the run.
        for (int i = 0; i < 5; ++i)
            ar << std::int32_t(3);
        for (int i = 0; i < 10; ++i)
            ar << 0.5f;
        ar.WriteCount(0); // weights
        CSplineEntry spline;
        ReadStored(ar, spline);
        EXPECT_EQ(spline.m_nColour, 2);
        EXPECT_EQ(spline.m_nDegree, 3);
        EXPECT_EQ(spline.m_fLTScale, 0.5f);
        EXPECT_EQ(spline.m_nLTypeIndex, 0);
    }
    {
        // A multiline of version 1: up to its style, no line-type scale (1).
        CArchive ar;
        ar << std::int32_t(1);
        ar.WriteCount(0); // vertices
        ar << std::uint16_t(3) << std::int32_t(1) << 2.0f << std::int32_t(0) << std::int32_t(0)
           << std::int32_t(0) << std::int32_t(3);
        // A missing style still takes its place in the archive as a null object; leaving it out
        // would put the reader at the end of the data.
        ar.WriteObject(nullptr); // no style
        CMLineEntry mline;
        ReadStored(ar, mline);
        EXPECT_EQ(mline.m_nColour, 3);
        EXPECT_EQ(mline.m_fScale, 2.0f);
        EXPECT_EQ(mline.m_nElementCount, 3);
        EXPECT_EQ(mline.m_fLTScale, 1.0f);
    }
    {
        // A solid of version 1: its colour alone.
        CArchive ar;
        // Six bytes in all. The layer index stays 0, as in a new solid, and no corners are looked
        // for.
        ar << std::int32_t(1) << std::uint16_t(3);
        CSolidEntry solid;
        ReadStored(ar, solid);
        EXPECT_EQ(solid.m_nColour, 3);
        EXPECT_EQ(solid.m_nLayerIndex, 0);
    }
    {
        // An entity group of version 3: traces, ellipses, solids, then faces, arcs, lines and
        // polylines; one solid in its place.
        CArchive ar;
        // A group of version 1 has four lists, version 3 has seven and version 5 has ten. The
        // three added here come before the original four, so the solid belongs to the third count.
        ar << std::int32_t(3);
        ar.WriteCount(0); // traces
        ar.WriteCount(0); // ellipses
        CSolidEntry solid;
        solid.m_nColour = 1;
        ar.WriteCount(1);
        ar.WriteObject(&solid);
        for (int i = 0; i < 4; ++i)
            ar.WriteCount(0);
        CPolygonListEntry group;
        ReadStored(ar, group);
        ASSERT_EQ(group.m_Solids.GetCount(), 1u);
        EXPECT_EQ(static_cast<const CSolidEntry*>(group.m_Solids.GetHead())->m_nColour, 1);
    }
    {
        // An entity group of version 1: a face, an arc, a line and a polyline, stored in that
        // order, each come back in their own list.
        C3DFaceListEntry face;
        face.m_nColour = 1;
        CArcListEntry arc;
        arc.m_fRadius = 2.0f;
        CLineListEntry line;
        line.m_End.m_fX = 3.0f;
        CPolylineListEntry polyline;
        polyline.m_nFlags = 4;
        CArchive ar;
        ar << std::int32_t(1);
        // Each record has one member set to a different number, 1 to 4 in stored order, so the
        // checks below tie every list to its place.
        for (const CObject* pRecord :
             std::initializer_list<const CObject*>{&face, &arc, &line, &polyline})
        {
            ar.WriteCount(1);
            ar.WriteObject(pRecord);
        }
        CPolygonListEntry group;
        ReadStored(ar, group);
        ASSERT_EQ(group.m_Faces.GetCount(), 1u);
        EXPECT_EQ(static_cast<const C3DFaceListEntry*>(group.m_Faces.GetHead())->m_nColour, 1);
        ASSERT_EQ(group.m_Arcs.GetCount(), 1u);
        EXPECT_EQ(static_cast<const CArcListEntry*>(group.m_Arcs.GetHead())->m_fRadius, 2.0f);
        ASSERT_EQ(group.m_Lines.GetCount(), 1u);
        EXPECT_EQ(static_cast<const CLineListEntry*>(group.m_Lines.GetHead())->m_End.m_fX, 3.0f);
        ASSERT_EQ(group.m_Polylines.GetCount(), 1u);
        EXPECT_EQ(static_cast<const CPolylineListEntry*>(group.m_Polylines.GetHead())->m_nFlags, 4);
        for (const CObList* pList : {&group.m_Traces, &group.m_Ellipses, &group.m_Solids,
                                     &group.m_LWPolylines, &group.m_MLines, &group.m_Splines})
            EXPECT_TRUE(pList->IsEmpty());
    }
}

// Model files hold the annotation records member by member in a fixed order; bytes written in
// that order read back into the members they stand for.
TEST(DXFAnnotations, StoredRecordsReadTheirMembersInTheStoredOrder)
{
    {
        // A text, and an attribute: the text form followed by its own version word.
        for (const bool bAttribute : {false, true})
        {
            CArchive ar;
            // The order is the point, height, rotation and text, then flags, style, oblique angle,
            // justification, alignment point, line type, colour, width factor, two scales, the
            // vertical flag and the layer. The colour is the one 16-bit field.
            ar << std::int32_t(1) << 1.0f << 2.0f << 3.0f << 4.0f << 5.0f << std::string("T")
               << std::int32_t(2) << std::int32_t(3) << 6.0f << std::int32_t(1) << std::int32_t(2)
               << 7.0f << 8.0f << 9.0f << std::int32_t(4) << std::uint16_t(5) << 0.5f << 10.0f
               << 11.0f << std::int32_t(1) << std::int32_t(6);
            // Both records are declared outside the branch so that the reference taken after it
            // stays valid in either case.
            CAttribEntry attribute;
            CTextEntry plain;
            if (bAttribute)
            {
                // An attribute adds one version word after the text form. Without this word in the
                // bytes an attribute would find nothing left to read there, and a plain text would
                // leave it unread.
                ar << std::int32_t(1);
                ReadStored(ar, attribute);
            }
            else
                ReadStored(ar, plain);
            // An attribute is a text, so one reference serves both cases, and it binds to the
            // record itself without a copy.
            const CTextEntry& text = bAttribute ? attribute : plain;
            SCOPED_TRACE(bAttribute ? "attribute" : "text");
            EXPECT_EQ(text.m_fZ, 3.0f);
            EXPECT_EQ(text.m_fHeight, 4.0f);
            EXPECT_EQ(text.m_fRotation, 5.0f);
            EXPECT_EQ(text.m_strText, "T");
            EXPECT_EQ(text.m_nGenerationFlags, 2);
            EXPECT_EQ(text.m_nStyleIndex, 3);
            EXPECT_EQ(text.m_fOblique, 6.0f);
            EXPECT_EQ(text.m_nHJustify, 1);
            EXPECT_EQ(text.m_nVJustify, 2);
            EXPECT_EQ(text.m_fAlignX, 7.0f);
            EXPECT_EQ(text.m_fAlignY, 8.0f);
            EXPECT_EQ(text.m_fAlignZ, 9.0f);
            EXPECT_EQ(text.m_nLTypeIndex, 4);
            EXPECT_EQ(text.m_nColour, 5);
            EXPECT_EQ(text.m_fWidthFactor, 0.5f);
            EXPECT_EQ(text.m_fScale1, 10.0f);
            EXPECT_EQ(text.m_fScale2, 11.0f);
            EXPECT_EQ(text.m_bVertical, 1);
            EXPECT_EQ(text.m_nLayerIndex, 6);
        }
    }
    {
        CArchive ar;
        // The floats count up from 1 to 9 in stored order, so a member read one place too early or
        // too late shows a value that is off by one.
        ar << std::int32_t(1) << 1.0f << 2.0f << 3.0f << 4.0f << 5.0f << 6.0f << 7.0f << 8.0f
           << std::string("M") << std::int32_t(2) << std::int32_t(3) << std::int32_t(4) << 9.0f
           << std::uint16_t(5) << std::int32_t(1) << 1.5f << std::int32_t(2);
        CMTextEntry text;
        ReadStored(ar, text);
        EXPECT_EQ(text.m_fPoint[2], 3.0f);
        EXPECT_EQ(text.m_fDirection[0], 4.0f);
        EXPECT_EQ(text.m_fDirection[2], 6.0f);
        EXPECT_EQ(text.m_fHeight, 7.0f);
        EXPECT_EQ(text.m_fRefWidth, 8.0f);
        EXPECT_EQ(text.m_strText, "M");
        EXPECT_EQ(text.m_nStyleIndex, 2);
        EXPECT_EQ(text.m_nAttachment, 3);
        EXPECT_EQ(text.m_nDrawingDirection, 4);
        EXPECT_EQ(text.m_fRotation, 9.0f);
        EXPECT_EQ(text.m_nColour, 5);
        EXPECT_EQ(text.m_nLineSpacingStyle, 1);
        EXPECT_EQ(text.m_fLineSpacingFactor, 1.5f);
        EXPECT_EQ(text.m_nLayerIndex, 2);
    }
    {
        // A block reference whose attributes follow: its list comes between flag and colour.
        CAttribEntry attribute;
        attribute.m_strText = "A";
        CArchive ar;
        ar << std::int32_t(1) << 1.0f << 2.0f << 3.0f << 4.0f << 5.0f << 6.0f << 30.0f;
        // The block comes before the attribute flag. A null object keeps its place, and the name
        // at the end of the record is read all the same, so a reference can have a block name and
        // no block.
        ar.WriteObject(nullptr); // no block
        ar << std::int32_t(1);
        ar.WriteCount(1);
        ar.WriteObject(&attribute);
        // The colour follows the attribute list directly, so a list read wrongly would show up in
        // the colour and in everything after it.
        ar << std::uint16_t(3) << std::int32_t(2) << std::int32_t(1) << std::int32_t(4)
           << std::int32_t(5) << 7.5f << 8.5f << std::string("B");
        CInsertEntry insert;
        ReadStored(ar, insert);
        EXPECT_EQ(insert.m_fZ, 3.0f);
        EXPECT_EQ(insert.m_fScaleX, 4.0f);
        EXPECT_EQ(insert.m_fScaleZ, 6.0f);
        EXPECT_EQ(insert.m_fRotation, 30.0f);
        EXPECT_EQ(insert.m_bAttributesFollow, 1);
        ASSERT_NE(insert.m_pAttributes, nullptr);
        ASSERT_EQ(insert.m_pAttributes->GetCount(), 1u);
        EXPECT_EQ(static_cast<const CAttribEntry*>(insert.m_pAttributes->GetHead())->m_strText,
                  "A");
        EXPECT_EQ(insert.m_nColour, 3);
        EXPECT_EQ(insert.m_nLTypeIndex, 2);
        EXPECT_EQ(insert.m_nLayerIndex, 1);
        EXPECT_EQ(insert.m_nRows, 4);
        EXPECT_EQ(insert.m_nColumns, 5);
        EXPECT_EQ(insert.m_fRowSpacing, 7.5f);
        EXPECT_EQ(insert.m_fColumnSpacing, 8.5f);
        EXPECT_EQ(insert.m_strBlockName, "B");
    }
    {
        CArchive ar;
        // Three floats stand before the rotation and are kept in m_fUnused, so that the reader
        // stays in step with the stored order.
        ar << std::int32_t(1) << 0.25f << 0.5f << 0.75f << 45.0f;
        ar.WriteObject(nullptr); // no block
        // Each value encodes its place: ten times the point number, counted from 1, plus the axis.
        // Point index 1 and axis 2 must give 10 * 2 + 2 = 22, and point index 4 and axis 1 must
        // give 51.
        for (int nPoint = 1; nPoint <= 5; ++nPoint)
            for (int nAxis = 0; nAxis < 3; ++nAxis)
                ar << static_cast<float>(10 * nPoint + nAxis);
        ar << std::int32_t(6) << std::int32_t(2);
        CDimensionEntry dimension;
        ReadStored(ar, dimension);
        EXPECT_EQ(dimension.m_fUnused[2], 0.75f);
        EXPECT_EQ(dimension.m_fRotation, 45.0f);
        EXPECT_EQ(dimension.m_fPoints[0][0], 10.0f);
        EXPECT_EQ(dimension.m_fPoints[1][2], 22.0f);
        EXPECT_EQ(dimension.m_fPoints[4][1], 51.0f);
        EXPECT_EQ(dimension.m_nType, 6);
        EXPECT_EQ(dimension.m_nLayerIndex, 2);
    }
    {
        CArchive ar;
        ar << std::int32_t(1);
        OneVertexList(ar, 4.0f);
        // After the vertices come colour, arrowhead, path type, hook line, hook direction, layer
        // and text height. The hook direction is signed, so the -1 must not be read as an unsigned
        // value.
        ar << std::uint16_t(4) << std::int32_t(0) << std::int32_t(1) << std::int32_t(1)
           << std::int32_t(-1) << std::int32_t(3) << 2.5f;
        ar.WriteObject(nullptr); // no dimension style
        CLeaderEntry leader;
        ReadStored(ar, leader);
        ASSERT_EQ(leader.m_Vertices.GetCount(), 1u);
        EXPECT_EQ(static_cast<const CVertex*>(leader.m_Vertices.GetHead())->m_fX, 4.0f);
        EXPECT_EQ(leader.m_nColour, 4);
        EXPECT_EQ(leader.m_bArrowhead, 0);
        EXPECT_EQ(leader.m_nPathType, 1);
        EXPECT_EQ(leader.m_bHookLine, 1);
        EXPECT_EQ(leader.m_nHookDirection, -1);
        EXPECT_EQ(leader.m_nLayerIndex, 3);
        EXPECT_EQ(leader.m_fTextHeight, 2.5f);
    }
}

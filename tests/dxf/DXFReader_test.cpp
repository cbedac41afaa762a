#include "document/QoremuDoc.h"
#include "dxf/DXFAnnotationRecords.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFEntityRecords.h"
#include "dxf/DXFGraphics.h"
#include "dxf/DXFTableRecords.h"
#include "elements/GLElement.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <tuple>
#include <unistd.h>

namespace
{
using Lines = std::vector<std::string>;

std::string Join(const Lines& aLines, const std::string& strEnd)
{
    std::string str;
    for (const std::string& strLine : aLines)
        str += strLine + strEnd;
    return str;
}

std::vector<std::pair<int, std::string>> PairsOf(const std::vector<CDXFGroupPair>& aPairs)
{
    std::vector<std::pair<int, std::string>> a;
    for (const CDXFGroupPair& pair : aPairs)
        a.emplace_back(pair.m_nCode, pair.m_strValue);
    return a;
}

// A drawing file (or another file) in the temporary folder, removed at the end.
class CDrawingFile
{
public:
    explicit CDrawingFile(const std::string& strBytes, const char* pszExtension = ".dxf")
        : m_path(std::filesystem::temp_directory_path() /
                 ("qoremu_dxf_" + std::to_string(::getpid()) + "_" + std::to_string(++s_nFiles) +
                  pszExtension))
    {
        std::ofstream(m_path, std::ios::binary) << strBytes;
    }
    ~CDrawingFile() { std::filesystem::remove(m_path); }
    CDrawingFile(const CDrawingFile&) = delete;
    CDrawingFile& operator=(const CDrawingFile&) = delete;
    std::string Path() const { return m_path.string(); }

private:
    static inline int s_nFiles = 0;
    std::filesystem::path m_path;
};

const Lines SECTIONS = {
    // ENTITIES before the tables and blocks they name: the sections are built in their own order.
    "0",  "SECTION",  "2",  "ENTITIES",
    "0",  "INSERT",   "2",  "DOOR",
    "8",  "WALL",     "30", "5", // a z inside a reference keeps it flat
    "0",  "TEXT",     "1",  "\x93\xFA\x96\x7B",
    "8",  "WALL", // CP932 bytes
    "0",  "LINE",     "10", "1",
    "20", "2",        "11", "3",
    "21", "4",        "0",  "POLYLINE",
    "0",  "VERTEX",   "10", "1",
    "0",  "VERTEX",   "0",  "SEQEND",
    "0",  "LINE",     "10", "0",
    "20", "0",        "11", "1",
    "21", "1",        "0",  "ENDSEC",
    "0",  "SECTION",  "2",  "HEADER",
    "9",  "$EXTMIN",  "10", "1500",
    "20", "250",      "9",  "$EXTMAX",
    "10", "4000",     "20", "-750",
    "9",  "$LTSCALE", "40", "0.4",
    "0",  "ENDSEC",   "0",  "SECTION",
    "2",  "BLOCKS",   "0",  "BLOCK",
    "2",  "DOOR",     "10", "1",
    "0",  "LINE",     "10", "0",
    "20", "0",        "11", "1",
    "21", "0",        "0",  "TEXT",
    "1",  "in block", "0",  "ENDBLK",
    "0",  "ENDSEC",   "0",  "SECTION",
    "2",  "TABLES",   "0",  "TABLE",
    "2",  "LAYER",    "0",  "LAYER",
    "2",  "0",        "0",  "LAYER",
    "2",  "WALL",     "62", "3",
    "0",  "ENDTAB",   "0",  "ENDSEC",
    "0",  "EOF"};
} // namespace

TEST(DXFReader, LineEndsKeywordsAndTheEnd)
{
    // The same pairs from LF, CR-LF and CR-only lines; a last line without its end counts too.
    const Lines aLines = {"  0", "SECTION", "2", "ENTITIES", "0", "TEXT", "1", "EOF", "1",
                          "SECTION ", "0", "section", "0", "ENDSEC",
                          // outside a section only a group-0 SECTION counts
                          "0", "ENDSEC", "0", "SECTION", "2", "NOTES", "1", "dropped", "0",
                          "ENDSEC", "EOF"};
    std::vector<std::pair<int, std::string>> aFirst;
    for (const char* pszEnd : {"\n", "\r\n", "\r"})
    {
        std::string strText = Join(aLines, pszEnd);
        strText.resize(strText.size() - std::string(pszEnd).size());
        CDXFFileEntry file;
        bool bFlat = true;
        ASSERT_TRUE(ReadDXFPairs(strText, file, bFlat));
        const auto aPairs = PairsOf(file.m_listEntityPairs);
        const std::vector<std::pair<int, std::string>> aExpected = {
            {0, "TEXT"}, {1, "EOF"}, {1, "SECTION "}, {0, "section"}};
        EXPECT_EQ(aPairs, aExpected) << "line end " << static_cast<int>(pszEnd[0]);
        EXPECT_TRUE(file.m_listHeaderPairs.empty());
    }

    // Only a group-0 EOF or an EOF code line ends the text; anything else running out is an
    // early end.
    CDXFFileEntry file;
    bool bFlat = true;
    EXPECT_TRUE(ReadDXFPairs(Join({"0", "SECTION", "0", "EOF", "1", "after"}, "\n"), file, bFlat));
    EXPECT_FALSE(ReadDXFPairs(Join({"0", "SECTION", "2", "ENTITIES", "1"}, "\n"), file, bFlat));
    EXPECT_FALSE(ReadDXFPairs("", file, bFlat));

    // A line past the cap is cut before a double-byte character that would not fit whole.
    file.Clear();
    const std::string strLong = std::string(4095, 'a') + "\x93\xFA" + std::string(10000, 'b');
    ASSERT_TRUE(ReadDXFPairs(
        Join({"0", "SECTION", "2", "ENTITIES", "1", strLong, "0", "EOF"}, "\r\n"), file, bFlat));
    ASSERT_EQ(file.m_listEntityPairs.size(), 1u);
    EXPECT_EQ(file.m_listEntityPairs[0].m_strValue, std::string(4095, 'a'));
}

TEST(DXFReader, FlatUnlessAZOutsideAReference)
{
    const auto Flat = [](const Lines& aEntities)
    {
        Lines aLines = {"0", "SECTION", "2", "ENTITIES"};
        aLines.insert(aLines.end(), aEntities.begin(), aEntities.end());
        aLines.insert(aLines.end(), {"0", "ENDSEC", "0", "EOF"});
        CDXFFileEntry file;
        bool bFlat = true;
        EXPECT_TRUE(ReadDXFPairs(Join(aLines, "\n"), file, bFlat));
        return bFlat;
    };
    EXPECT_TRUE(Flat({"0", "INSERT", "30", "1", "0", "LINE", "10", "1"}));
    EXPECT_TRUE(Flat({"0", "LINE", "1", "INSERT", "30", "1"})); // any value INSERT opens one
    EXPECT_FALSE(Flat({"0", "INSERT", "0", "LINE", "30", "1"}));
}

TEST(DXFReader, FileIntoTheDrawing)
{
    CScopedMessageRecorder recorder;
    CDXFDataEntry data;
    CDXFFileEntry file;
    data.m_fFactor1 = 2.0f;
    const CDrawingFile drawing(Join(SECTIONS, "\r\n"));
    ASSERT_EQ(CDXFGraphics::LoadDXFFile(nullptr, drawing.Path(), &data, &file), 1);
    EXPECT_EQ(recorder.GetCount(), 0u);
    EXPECT_EQ(data.m_bActive, 1);
    EXPECT_EQ(data.m_strFileName, drawing.Path());
    EXPECT_EQ(data.m_fFactor1, 2.0f);
    EXPECT_FLOAT_EQ(data.m_fExtMinX, 1.5f);
    EXPECT_FLOAT_EQ(data.m_fExtMinY, -0.25f);
    EXPECT_FLOAT_EQ(data.m_fExtMaxX, 4.0f);
    EXPECT_FLOAT_EQ(data.m_fExtMaxY, 0.75f);
    EXPECT_FLOAT_EQ(data.m_fLTScale, 0.4f);

    // Two groups: up to the polyline's SEQEND, then the last line. The drawing is flat, so each
    // line is complete without its z.
    ASSERT_EQ(data.m_listEntityGroups.GetCount(), 2u);
    const auto& first = *static_cast<const CPolygonListEntry*>(data.m_listEntityGroups.GetHead());
    EXPECT_EQ(first.m_Lines.GetCount(), 1u);
    EXPECT_EQ(first.m_Polylines.GetCount(), 1u);
    EXPECT_EQ(
        static_cast<const CPolygonListEntry*>(data.m_listEntityGroups.GetAt(1))->m_Lines.GetCount(),
        1u);

    // The reference finds its block and the texts their layer though both come later in the file.
    ASSERT_EQ(data.m_listInserts.GetCount(), 1u);
    const auto& insert = *static_cast<const CInsertEntry*>(data.m_listInserts.GetHead());
    ASSERT_NE(insert.m_Block.Get(), nullptr);
    EXPECT_EQ(insert.m_nLayerIndex, 1);
    const CBlockEntry& block = *insert.m_Block.Get();
    ASSERT_NE(block.m_pEntities, nullptr);
    EXPECT_EQ(block.m_pEntities->m_Lines.GetCount(), 1u);
    ASSERT_NE(block.m_pTexts, nullptr); // a block's text stays with the block
    EXPECT_EQ(static_cast<const CTextEntry*>(block.m_pTexts->GetHead())->m_strText, "in block");
    ASSERT_EQ(data.m_listTexts.GetCount(), 1u);
    const auto& text = *static_cast<const CTextEntry*>(data.m_listTexts.GetHead());
    EXPECT_EQ(text.m_strText, "日本");
    EXPECT_EQ(data.GetLayerColour(1), 3);

    // UTF-8 after a byte-order mark.
    Lines aUtf8 = {"0", "SECTION", "2", "ENTITIES", "0", "TEXT", "1", "φ±", "0", "EOF"};
    const CDrawingFile utf8("\xEF\xBB\xBF" + Join(aUtf8, "\n"));
    ASSERT_EQ(CDXFGraphics::LoadDXFFile(nullptr, utf8.Path(), &data, &file), 1);
    ASSERT_EQ(data.m_listTexts.GetCount(), 1u);
    EXPECT_EQ(static_cast<const CTextEntry*>(data.m_listTexts.GetHead())->m_strText, "φ±");
}

TEST(DXFReader, BadFilesLeaveAnEmptyInactiveDrawing)
{
    CScopedMessageRecorder recorder;
    CDXFDataEntry data;
    CDXFFileEntry file;
    const CDrawingFile full(Join(SECTIONS, "\n"));
    ASSERT_EQ(CDXFGraphics::LoadDXFFile(nullptr, full.Path(), &data, &file), 1);

    // A file that ends before its EOF: the message, and nothing kept.
    Lines aCut(SECTIONS.begin(), SECTIONS.end() - 3);
    const CDrawingFile cut(Join(aCut, "\n"));
    EXPECT_EQ(CDXFGraphics::LoadDXFFile(nullptr, cut.Path(), &data, &file), 0);
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_EQ(recorder.GetMessages()[0].m_strText, LoadResourceString(12346));
    EXPECT_EQ(data.m_bActive, 0);
    EXPECT_TRUE(data.m_listEntityGroups.IsEmpty());
    EXPECT_TRUE(data.m_listInserts.IsEmpty());
    EXPECT_EQ(data.m_pBlockMap, nullptr);
    EXPECT_TRUE(data.m_strFileName.empty());
    EXPECT_TRUE(file.m_listTablePairs.empty());
    EXPECT_TRUE(file.m_listEntityPairs.empty());

    // A file that cannot be opened: the same, without a message.
    ASSERT_EQ(CDXFGraphics::LoadDXFFile(nullptr, full.Path(), &data, &file), 1);
    EXPECT_EQ(CDXFGraphics::LoadDXFFile(nullptr, full.Path() + ".none", &data, &file), 0);
    EXPECT_EQ(recorder.GetCount(), 1u);
    EXPECT_EQ(data.m_bActive, 0);
    EXPECT_TRUE(data.m_listEntityGroups.IsEmpty());
    EXPECT_TRUE(file.m_listEntityPairs.empty());
}

namespace
{
using StyleNames = std::vector<std::pair<std::string, int>>; // map key, flags of its record

StyleNames MLineStyles(const CDXFDataEntry& data)
{
    StyleNames a;
    if (data.m_pMLineStyleMap != nullptr)
        for (const auto& [strKey, pStyle] : *data.m_pMLineStyleMap)
        {
            const auto* pEntry = dynamic_cast<const CMLineStyleEntry*>(pStyle);
            EXPECT_NE(pEntry, nullptr) << strKey;
            if (pEntry != nullptr)
                a.emplace_back(strKey, pEntry->m_nFlags);
        }
    return a;
}

// A model holding one element drawn by the drawing file, as the model file the program writes.
std::vector<std::uint8_t> ModelWithDrawing(const std::string& strDrawing)
{
    CQoremuDoc doc;
    auto* pElement = new CGLElement;
    pElement->m_strName = "DRAWN";
    EXPECT_EQ(LoadElementDXFFile(nullptr, strDrawing, pElement), 1);
    doc.AddElement(pElement, true);
    CArchive out;
    doc.WriteModel(out);
    return out.GetBuffer();
}

// Opens the model bytes as a model file; the styles of its drawing, and the bytes it writes.
StyleNames Reopen(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>* pSaved)
{
    const CDrawingFile model(std::string(bytes.begin(), bytes.end()), ".emu");
    CQoremuDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(model.Path()));
    EXPECT_FALSE(doc.IsPartlyRead());
    if (pSaved != nullptr)
    {
        CArchive out;
        doc.WriteModel(out);
        *pSaved = out.GetBuffer();
    }
    for (CGLElement* p : doc.GetElements())
        if (p->m_pDXFData != nullptr)
            return MLineStyles(*p->m_pDXFData);
    ADD_FAILURE() << "no drawing in the model";
    return {};
}
} // namespace

// A drawing's multiline styles are kept under their names through the model they are saved in:
// two names stay two after saving and reopening, and a name the drawing file repeats keeps its
// last record, as it does in the drawing read. Nothing the reader made is lost track of (the
// sanitizer build checks that nothing leaks).
TEST(DXFReader, StyleNamesStayApartThroughTheModelTheDrawingIsSavedIn)
{
    CScopedMessageRecorder recorder;
    const struct
    {
        const char* pszFile;
        StyleNames expected;
    } aCases[] = {
        // A UTF-8 drawing whose two names differ only in bytes that are no UTF-8: each byte is
        // kept, and the names stay two.
        {"mline-style-names-malformed-utf8.dxf", {{"A\xEF\x9F\xBF", 1}, {"A\xEF\x9F\xBE", 2}}},
        // A private-use character that a model writes as a lead byte, before the byte it pairs
        // with, and the character of that pair: two names.
        {"mline-style-names-escape-before-trail-byte.dxf",
         {{"\xEF\x9E\x81"
           "A",
           1},
          {"\xE3\x80\x81", 2}}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszFile);
        const std::string strPath = TestDataDir() + "/fuzz/dxf/" + c.pszFile;
        CDXFDataEntry data;
        CDXFFileEntry file;
        ASSERT_EQ(CDXFGraphics::LoadDXFFile(nullptr, strPath, &data, &file), 1);
        EXPECT_EQ(MLineStyles(data), c.expected);
        const std::vector<std::uint8_t> bytes = ModelWithDrawing(strPath);
        std::vector<std::uint8_t> saved;
        EXPECT_EQ(Reopen(bytes, &saved), c.expected);
        EXPECT_EQ(saved, bytes);
    }
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// A model file whose drawing lists one style name twice (damaged, or written before names were
// kept apart): the name keeps its last record, as a drawing file's repeated name does, and the
// record it replaces goes with the document.
TEST(DXFReader, AStyleNameRepeatedInAModelFileKeepsItsLastRecord)
{
    CScopedMessageRecorder recorder;
    const CDrawingFile drawing(Join(
        {"0", "SECTION",    "2", "OBJECTS",    "0",  "MLINESTYLE", "2", "FIRSTSTYLE", "70", "1",
         "0", "MLINESTYLE", "2", "OTHERSTYLE", "70", "2",          "0", "ENDSEC",     "0",  "EOF"},
        "\n"));
    std::vector<std::uint8_t> bytes = ModelWithDrawing(drawing.Path());
    const std::string strOther = "OTHERSTYLE";
    for (auto it = std::search(bytes.begin(), bytes.end(), strOther.begin(), strOther.end());
         it != bytes.end(); it = std::search(it, bytes.end(), strOther.begin(), strOther.end()))
        it = std::copy_n("FIRSTSTYLE", strOther.size(), it);
    EXPECT_EQ(Reopen(bytes, nullptr), (StyleNames{{"FIRSTSTYLE", 2}}));
    EXPECT_EQ(recorder.GetCount(), 0u);
}

TEST(DXFReader, ArcAnglesComeIntoOneTurnAndAWholeTurnStaysWhole)
{
    const struct
    {
        const char *pszStart, *pszEnd;
        float fStart, fEnd;
    } aCases[] = {
        {"0", "360", 0.0f, 360.0f}, // a whole circle, not an arc of nothing
        {"-90", "450", 270.0f, 90.0f}, {"30", "720", 30.0f, 360.0f},
        {"-360", "400", 0.0f, 40.0f},  {"360", "90", 360.0f, 90.0f},
    };
    Lines aLines = {"0", "SECTION", "2", "ENTITIES"};
    for (const auto& c : aCases)
        aLines.insert(aLines.end(), {"0", "ARC", "10", "0", "20", "0", "40", "1", "50", c.pszStart,
                                     "51", c.pszEnd});
    // A block reference's rotation stays below a whole turn.
    aLines.insert(aLines.end(), {"0", "INSERT", "2", "B", "10", "0", "20", "0", "50", "720"});
    // An ellipse over a whole turn of its parameter: from 2 pi it starts at 0, to 2 pi it ends at
    // 360.
    aLines.insert(aLines.end(), {"0",  "ELLIPSE",   "10", "0",      "20",  "0",  "11",
                                 "2",  "21",        "0",  "40",     "0.5", "41", "6.2831853",
                                 "42", "6.2831853", "0",  "ENDSEC", "0",   "EOF"});
    const CDrawingFile drawing(Join(aLines, "\n"));
    CDXFDataEntry data;
    CDXFFileEntry file;
    ASSERT_EQ(CDXFGraphics::LoadDXFFile(nullptr, drawing.Path(), &data, &file), 1);
    ASSERT_EQ(data.m_listEntityGroups.GetCount(), 1u);
    const auto& group = *static_cast<const CPolygonListEntry*>(data.m_listEntityGroups.GetHead());
    ASSERT_EQ(group.m_Arcs.GetCount(), std::size(aCases));
    for (std::size_t i = 0; i < std::size(aCases); ++i)
    {
        const auto& arc = *static_cast<const CArcListEntry*>(group.m_Arcs.GetAt(i));
        EXPECT_FLOAT_EQ(arc.m_fStartAngle, aCases[i].fStart) << aCases[i].pszStart;
        EXPECT_FLOAT_EQ(arc.m_fEndAngle, aCases[i].fEnd) << aCases[i].pszEnd;
    }
    ASSERT_EQ(data.m_listInserts.GetCount(), 1u);
    EXPECT_EQ(static_cast<const CInsertEntry*>(data.m_listInserts.GetHead())->m_fRotation, 0.0f);
    ASSERT_EQ(group.m_Ellipses.GetCount(), 1u);
    const auto& ellipse = *static_cast<const CEllipseListEntry*>(group.m_Ellipses.GetHead());
    EXPECT_NEAR(ellipse.m_fStart, 0.0f, 1e-3f);
    EXPECT_NEAR(ellipse.m_fEnd, 360.0f, 1e-3f);
}

// Which sections a drawing file has decides which of its name maps exist, and a map that exists
// is saved with the model even when empty.
TEST(DXFReader, TheSectionsOfTheFileDecideWhichNameMapsExist)
{
    const Lines aEntities = {"0", "SECTION", "2", "ENTITIES", "0", "LINE", "0", "ENDSEC"};
    const Lines aObjects = {"0", "SECTION", "2", "OBJECTS", "0", "DICTIONARY", "0", "ENDSEC"};
    const Lines aTables = {"0", "SECTION", "2", "TABLES", "0", "TABLE",
                           "2", "LAYER",   "0", "ENDTAB", "0", "ENDSEC"};
    const Lines aBlocks = {"0", "SECTION", "2", "BLOCKS", "0", "BLOCK",
                           "2", "B",       "0", "ENDBLK", "0", "ENDSEC"};
    const struct
    {
        std::vector<const Lines*> aSections;
        bool bTables, bMLineStyles, bBlocks;
    } aCases[] = {
        {{&aEntities}, false, false, false},
        {{&aObjects, &aEntities}, false, true, false},
        {{&aTables, &aEntities}, true, true, false},
        {{&aBlocks, &aEntities}, false, false, true},
    };
    for (const auto& c : aCases)
    {
        Lines aLines;
        for (const Lines* pSection : c.aSections)
            aLines.insert(aLines.end(), pSection->begin(), pSection->end());
        aLines.insert(aLines.end(), {"0", "EOF"});
        const CDrawingFile drawing(Join(aLines, "\n"));
        CDXFDataEntry data;
        CDXFFileEntry file;
        ASSERT_EQ(CDXFGraphics::LoadDXFFile(nullptr, drawing.Path(), &data, &file), 1);
        SCOPED_TRACE(drawing.Path());
        for (const CMapStringToOb* pMap :
             {data.m_pLayerMap, data.m_pStyleMap, data.m_pDimStyleMap, data.m_pLTypeMap})
            EXPECT_EQ(pMap != nullptr, c.bTables);
        EXPECT_EQ(data.m_pMLineStyleMap != nullptr, c.bMLineStyles);
        EXPECT_EQ(data.m_pBlockMap != nullptr, c.bBlocks);
        if (c.bMLineStyles)
        {
            EXPECT_TRUE(data.m_pMLineStyleMap->IsEmpty());
        }
    }
}

// An entity that gives no group at all before the next one begins (a damaged or hand-cut file)
// becomes no record: nothing of it is drawn, saved or measured, so an element the drawing is
// read into takes the size of what the file does draw.
TEST(DXFReader, AnEntityWithoutAnyGroupMakesNoRecord)
{
    const Lines aEntities = {"0",  "LINE",   "0",  "CIRCLE", "0",  "ARC",        "0",  "SOLID",
                             "0",  "TEXT",   "0",  "MTEXT",  "0",  "DIMENSION",  "0",  "LEADER",
                             "0",  "SPLINE", "0",  "MLINE",  "0",  "LWPOLYLINE", "0",  "LINE",
                             "10", "5000",   "20", "2000",   "11", "6000",       "21", "2500",
                             "0",  "TEXT"};
    Lines aLines = {"0", "SECTION", "2", "ENTITIES"};
    aLines.insert(aLines.end(), aEntities.begin(), aEntities.end());
    aLines.insert(aLines.end(), {"0", "ENDSEC", "0", "EOF"});
    const CDrawingFile drawing(Join(aLines, "\n"));

    CDXFDataEntry data;
    CDXFFileEntry file;
    ASSERT_EQ(CDXFGraphics::LoadDXFFile(nullptr, drawing.Path(), &data, &file), 1);
    ASSERT_EQ(data.m_listEntityGroups.GetCount(), 1u);
    const auto& group = *static_cast<const CPolygonListEntry*>(data.m_listEntityGroups.GetHead());
    ASSERT_EQ(group.m_Lines.GetCount(), 1u);
    EXPECT_EQ(static_cast<const CLineListEntry*>(group.m_Lines.GetHead())->m_Start.m_fX, 5000.0f);
    for (const CObList* pList : std::initializer_list<const CObList*>{
             &group.m_Arcs, &group.m_Solids, &group.m_LWPolylines, &group.m_Splines,
             &group.m_MLines, &data.m_listTexts, &data.m_listMTexts, &data.m_listDimensions,
             &data.m_listLeaders})
        EXPECT_TRUE(pList->IsEmpty());

    // The element measures the one line: 1 m by 0.5 m, not from the drawing's origin.
    CGLElement element;
    ASSERT_EQ(LoadElementDXFFile(nullptr, drawing.Path(), &element), 1);
    EXPECT_FLOAT_EQ(element.GetDXFPositionX(), 1.0f);
    EXPECT_FLOAT_EQ(element.GetDXFPositionY(), 0.5f);
}

// A polyline is completed only by its SEQEND: an entity of another kind between its vertices is
// an entity of its own, and the vertices after it still go to the polyline.
TEST(DXFReader, AVertexAfterAnotherEntityStillGoesToItsPolyline)
{
    const Lines aLines = {"0",  "SECTION", "2",  "ENTITIES", "0",  "POLYLINE", "70", "0",
                          "0",  "VERTEX",  "10", "1",        "20", "1",        "0",  "LINE",
                          "10", "10",      "20", "20",       "11", "30",       "21", "40",
                          "0",  "VERTEX",  "10", "2",        "20", "2",        "0",  "SEQEND",
                          "0",  "ENDSEC",  "0",  "EOF"};
    const CDrawingFile drawing(Join(aLines, "\n"));
    CDXFDataEntry data;
    CDXFFileEntry file;
    ASSERT_EQ(CDXFGraphics::LoadDXFFile(nullptr, drawing.Path(), &data, &file), 1);
    ASSERT_EQ(data.m_listEntityGroups.GetCount(), 1u);
    const auto& group = *static_cast<const CPolygonListEntry*>(data.m_listEntityGroups.GetHead());
    ASSERT_EQ(group.m_Lines.GetCount(), 1u);
    const auto& line = *static_cast<const CLineListEntry*>(group.m_Lines.GetHead());
    EXPECT_EQ(std::make_pair(line.m_Start.m_fX, line.m_Start.m_fY), std::make_pair(10.0f, 20.0f));
    EXPECT_EQ(std::make_pair(line.m_End.m_fX, line.m_End.m_fY), std::make_pair(30.0f, 40.0f));
    ASSERT_EQ(group.m_Polylines.GetCount(), 1u);
    const auto& polyline = *static_cast<const CPolylineListEntry*>(group.m_Polylines.GetHead());
    std::vector<std::pair<float, float>> aVertices;
    for (const CObject* p : polyline.m_Vertices)
        aVertices.emplace_back(static_cast<const CVertex*>(p)->m_fX,
                               static_cast<const CVertex*>(p)->m_fY);
    const std::vector<std::pair<float, float>> aExpected = {{1.0f, 1.0f}, {2.0f, 2.0f}};
    EXPECT_EQ(aVertices, aExpected);
}

// A drawing file's tables as the import reads them and as the model they are saved in gives them
// back: a dashless CONTINUOUS is no table entry (the built-in types serve it) and DASHED takes
// the first own index, 6; a second layer of a name takes the name while both keep their slots;
// a block named with the paper-space prefix and more is ignored; a block with no references or
// texts comes back without lists; entities keep the indexes their names resolved to.
TEST(DXFReader, TablesAndBlocksOfADrawingFileThroughTheModelItIsSavedIn)
{
    CScopedMessageRecorder recorder;
    const CDrawingFile drawing(Join({"0",  "SECTION",
                                     "2",  "TABLES",
                                     "0",  "TABLE",
                                     "2",  "LTYPE",
                                     "0",  "LTYPE",
                                     "2",  "CONTINUOUS",
                                     "73", "0",
                                     "0",  "LTYPE",
                                     "2",  "DASHED",
                                     "73", "2",
                                     "49", "0.5",
                                     "49", "-0.25",
                                     "0",  "ENDTAB",
                                     "0",  "TABLE",
                                     "2",  "LAYER",
                                     "0",  "LAYER",
                                     "2",  "WALL",
                                     "62", "5",
                                     "6",  "CONTINUOUS",
                                     "0",  "LAYER",
                                     "2",  "WALL",
                                     "62", "2",
                                     "6",  "DASHED",
                                     "0",  "ENDTAB",
                                     "0",  "ENDSEC",
                                     "0",  "SECTION",
                                     "2",  "BLOCKS",
                                     "0",  "BLOCK",
                                     "2",  "*Paper_Space7",
                                     "0",  "LINE",
                                     "0",  "ENDBLK",
                                     "0",  "BLOCK",
                                     "2",  "DOOR",
                                     "8",  "WALL",
                                     "10", "2",
                                     "0",  "LINE",
                                     "10", "0",
                                     "11", "1",
                                     "0",  "ENDBLK",
                                     "0",  "ENDSEC",
                                     "0",  "SECTION",
                                     "2",  "ENTITIES",
                                     "0",  "LINE",
                                     "8",  "WALL",
                                     "6",  "DASHED",
                                     "10", "0",
                                     "11", "1",
                                     "0",  "ENDSEC",
                                     "0",  "EOF"},
                                    "\n"));
    const std::vector<std::uint8_t> bytes = ModelWithDrawing(drawing.Path());
    const CDrawingFile model(std::string(bytes.begin(), bytes.end()), ".emu");
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(model.Path()));
    const CDXFDataEntry* pData = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (p->m_pDXFData != nullptr)
            pData = p->m_pDXFData;
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->m_pLTypeMap->Find("CONTINUOUS"), nullptr);
    EXPECT_EQ(FindDXFLineTypeIndex("CONTINUOUS", pData), 1);
    EXPECT_EQ(FindDXFLineTypeIndex("DASHED", pData), 6);
    EXPECT_EQ(pData->m_arrLayers.m_aObjects.size(), 2u);
    EXPECT_EQ(FindDXFLayerIndex(pData, "WALL"), 1);
    for (const auto& [nLayer, nColour, nLType] : {std::tuple{0, 5, 1}, std::tuple{1, 2, 6}})
    {
        EXPECT_EQ(pData->GetLayerColour(nLayer), nColour) << nLayer;
        EXPECT_EQ(pData->GetLayerLType(nLayer), nLType) << nLayer;
    }
    ASSERT_NE(pData->m_pBlockMap, nullptr);
    ASSERT_EQ(pData->m_pBlockMap->GetCount(), 1u);
    const auto* pBlock = static_cast<const CBlockEntry*>(*pData->m_pBlockMap->Find("DOOR"));
    EXPECT_FLOAT_EQ(pBlock->m_fBaseX, 2.0f);
    EXPECT_EQ(pBlock->m_nLayerIndex, 1);
    ASSERT_NE(pBlock->m_pEntities, nullptr);
    EXPECT_EQ(pBlock->m_pEntities->m_Lines.GetCount(), 1u);
    for (const CObList* pList : {pBlock->m_pInserts, pBlock->m_pTexts, pBlock->m_pMTexts})
        EXPECT_EQ(pList, nullptr);
    ASSERT_FALSE(pData->m_listEntityGroups.IsEmpty());
    const auto& group = *static_cast<const CPolygonListEntry*>(pData->m_listEntityGroups.GetHead());
    ASSERT_EQ(group.m_Lines.GetCount(), 1u);
    const auto& line = *static_cast<const CLineListEntry*>(group.m_Lines.GetHead());
    EXPECT_EQ(line.m_Style.m_nLayerIndex, 1);
    EXPECT_EQ(line.m_Style.m_nLTypeIndex, 6);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

// In a drawing with Z coordinates a point-like entity needs its Z groups too: a line, arc or
// circle still short of them is filed when the next entity begins, with what came after its x/y
// groups; an ellipse, 3-D face or trace short of them is not filed. Lines, curves and polylines
// take the drawing's line-type scale unless they give their own; a polyline's groups before its
// first vertex are its own, those after go to the vertex.
TEST(DXFReader, RecordsOfADrawingWithHeightNeedTheirZAndTakeTheDrawingsLineTypeScale)
{
    const Lines aLines = {
        "0",         "SECTION",    "2",   "HEADER",   "9",   "$LTSCALE", "40",  "0.5", "0",
        "ENDSEC",                                     //
        "0",         "SECTION",    "2",   "ENTITIES", //
        "0",         "LINE",       "10",  "1",        "20",  "2",        "11",  "3",   "21",
        "4",         "62",         "5", // short
        "0",         "CIRCLE",     "10",  "0",        "20",  "0",        "30",  "0",   "40",
        "2",         "62",         "3", // complete
        "0",         "ARC",        "10",  "0",        "20",  "0",        "40",  "1",   "50",
        "10",        "48",         "3", // short
        "0",         "ELLIPSE",    "10",  "0",        "20",  "0",        "11",  "1",   "21",
        "0",         "40",         "0.5", "41",       "0",   "42",
        "3.1415927", // short
        "0",         "3DFACE",     "10",  "0",        "20",  "0",        "11",  "1",   "21",
        "0",         "12",         "1",   "22",       "1",   "13",       "0",   "23",  "1", // short
        "0",         "TRACE",      "62",  "6",        "10",  "0",        "20",  "0",   "30",
        "0",         "11",         "1",   "21",       "0",   "31",       "0",   "12",  "1",
        "22",        "1",          "32",  "0",        "13",  "0",        "23",  "1",   "33",
        "0",         "62",         "2", // complete
        "0",         "ELLIPSE",    "10",  "0",        "20",  "0",        "30",  "0",   "11",
        "2",         "21",         "0",   "31",       "0",   "40",       "0.5", "41",  "0",
        "42",        "3.1415927", // complete
        "0",         "POLYLINE",   "62",  "4",        "40",  "1.5",      "41",  "2.5", "70",
        "1",         "48",         "2", //
        "0",         "VERTEX",     "10",  "1",        "20",  "1",        "30",  "1",   "40",
        "0.25",      "70",         "32", //
        "0",         "SEQEND",           //
        "0",         "LWPOLYLINE", "43",  "0.75",     "10",  "1",        "20",  "2",   "40",
        "0.1",       "41",         "0.2", "42",       "0.5", "10",       "3",   "20",  "4", //
        "0",         "ENDSEC",     "0",   "EOF"};
    const CDrawingFile drawing(Join(aLines, "\n"));
    CDXFDataEntry data;
    CDXFFileEntry file;
    ASSERT_EQ(CDXFGraphics::LoadDXFFile(nullptr, drawing.Path(), &data, &file), 1);
    ASSERT_EQ(data.m_listEntityGroups.GetCount(), 2u); // the polyline's SEQEND ends a run
    const auto& group = *static_cast<const CPolygonListEntry*>(data.m_listEntityGroups.GetHead());
    const auto& after = *static_cast<const CPolygonListEntry*>(data.m_listEntityGroups.GetAt(1));

    ASSERT_EQ(group.m_Lines.GetCount(), 1u);
    const auto& line = *static_cast<const CLineListEntry*>(group.m_Lines.GetHead());
    EXPECT_EQ(line.m_End.m_fY, 4.0f);
    EXPECT_EQ(line.m_Style.m_nColour, 5); // still filling when its colour came
    EXPECT_EQ(line.m_Style.m_fLTScale, 0.5f);
    ASSERT_EQ(group.m_Arcs.GetCount(), 2u);
    const auto& circle = *static_cast<const CArcListEntry*>(group.m_Arcs.GetAt(0));
    EXPECT_EQ(circle.m_fRadius, 2.0f);
    EXPECT_EQ(circle.m_Style.m_nColour, -1); // complete before its colour came
    EXPECT_EQ(circle.m_Style.m_fLTScale, 0.5f);
    const auto& arc = *static_cast<const CArcListEntry*>(group.m_Arcs.GetAt(1));
    EXPECT_EQ(arc.m_fStartAngle, 10.0f);
    EXPECT_EQ(arc.m_Style.m_fLTScale, 3.0f);
    EXPECT_TRUE(group.m_Faces.IsEmpty());
    ASSERT_EQ(group.m_Traces.GetCount(), 1u);
    EXPECT_EQ(static_cast<const CTraceListEntry*>(group.m_Traces.GetHead())->m_nColour, 6);
    ASSERT_EQ(group.m_Ellipses.GetCount(), 1u);
    const auto& ellipse = *static_cast<const CEllipseListEntry*>(group.m_Ellipses.GetHead());
    EXPECT_EQ(ellipse.m_Axis.m_fX, 2.0f);
    EXPECT_NEAR(ellipse.m_fEnd, 180.0f, 1e-3f);
    EXPECT_EQ(ellipse.m_Style.m_fLTScale, 0.5f);

    ASSERT_EQ(group.m_Polylines.GetCount(), 1u);
    const auto& polyline = *static_cast<const CPolylineListEntry*>(group.m_Polylines.GetHead());
    EXPECT_EQ(polyline.m_Style.m_nColour, 4);
    EXPECT_EQ(polyline.m_fStartWidth, 1.5f);
    EXPECT_EQ(polyline.m_fEndWidth, 2.5f);
    EXPECT_EQ(polyline.m_nFlags, 1);
    EXPECT_EQ(polyline.m_Style.m_fLTScale, 2.0f);
    ASSERT_EQ(polyline.m_Vertices.GetCount(), 1u);
    const auto& vertex = *static_cast<const CVertex*>(polyline.m_Vertices.GetHead());
    EXPECT_EQ(vertex.m_fZ, 1.0f);
    EXPECT_EQ(vertex.m_fStartWidth, 0.25f);
    EXPECT_EQ(vertex.m_nFlags, 32);

    ASSERT_EQ(after.m_LWPolylines.GetCount(), 1u);
    const auto& light = *static_cast<const CLWPolylineListEntry*>(after.m_LWPolylines.GetHead());
    EXPECT_EQ(light.m_fStartWidth, 0.75f);
    EXPECT_EQ(light.m_fEndWidth, 0.75f);
    EXPECT_EQ(light.m_Style.m_fLTScale, 0.5f);
    ASSERT_EQ(light.m_Vertices.GetCount(), 2u);
    const auto& first = *static_cast<const CVertex*>(light.m_Vertices.GetHead());
    EXPECT_EQ(first.m_fY, 2.0f);
    EXPECT_EQ(first.m_fStartWidth, 0.1f);
    EXPECT_EQ(first.m_fEndWidth, 0.2f);
    EXPECT_EQ(first.m_fBulge, 0.5f);
    EXPECT_EQ(static_cast<const CVertex*>(light.m_Vertices.GetAt(1))->m_fY, 4.0f);
}

// What a drawing's annotations give is kept as given, and what they leave out keeps the value a
// new record has: a leader without groups 71, 74, 77 and 8 has its arrowhead, hooks to the
// right, no colour and no layer; a dimension without group 8 has no layer; a multi-line text in a
// drawing without styles keeps height and reference width 1.
TEST(DXFReader, AnnotationsKeepTheirGroupsAndTheDefaultsOfWhatTheyLeaveOut)
{
    const Lines aLines = {"0",  "SECTION",   "2",  "ENTITIES",                                  //
                          "0",  "TEXT",      "1",  "T",        "11", "1", "21", "2", "31", "3", //
                          "0",  "INSERT",    "2",  "NONE",     "41", "2", "42", "3", "43", "4",
                          "44", "5",         "45", "6",        "70", "7", "71", "8", "62", "9",
                          "50", "-90",                                    //
                          "0",  "MTEXT",     "1",  "M",                   //
                          "0",  "LEADER",    "10", "1",        "20", "2", //
                          "0",  "DIMENSION", "10", "1",                   //
                          "0",  "ENDSEC",    "0",  "EOF"};
    const CDrawingFile drawing(Join(aLines, "\n"));
    CDXFDataEntry data;
    CDXFFileEntry file;
    ASSERT_EQ(CDXFGraphics::LoadDXFFile(nullptr, drawing.Path(), &data, &file), 1);

    ASSERT_EQ(data.m_listTexts.GetCount(), 1u);
    const auto& text = *static_cast<const CTextEntry*>(data.m_listTexts.GetHead());
    EXPECT_EQ(std::vector<float>({text.m_fAlignX, text.m_fAlignY, text.m_fAlignZ}),
              std::vector<float>({1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(text.m_nStyleIndex, -1); // no STANDARD style in the drawing
    EXPECT_EQ(text.m_fWidthFactor, 1.0f);

    ASSERT_EQ(data.m_listInserts.GetCount(), 1u);
    const auto& insert = *static_cast<const CInsertEntry*>(data.m_listInserts.GetHead());
    EXPECT_EQ(insert.m_Block.Get(), nullptr);
    EXPECT_EQ(std::vector<float>({insert.m_fScaleX, insert.m_fScaleY, insert.m_fScaleZ}),
              std::vector<float>({2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(insert.m_fColumnSpacing, 5.0f);
    EXPECT_EQ(insert.m_fRowSpacing, 6.0f);
    EXPECT_EQ(insert.m_nColumns, 7);
    EXPECT_EQ(insert.m_nRows, 8);
    EXPECT_EQ(insert.m_nColour, 9);
    EXPECT_EQ(insert.m_fRotation, 270.0f);

    ASSERT_EQ(data.m_listMTexts.GetCount(), 1u);
    const auto& mtext = *static_cast<const CMTextEntry*>(data.m_listMTexts.GetHead());
    EXPECT_EQ(mtext.m_fHeight, 1.0f);
    EXPECT_EQ(mtext.m_fRefWidth, 1.0f);
    EXPECT_EQ(mtext.m_nStyleIndex, -1);
    EXPECT_EQ(mtext.m_nColour, -1);

    ASSERT_EQ(data.m_listLeaders.GetCount(), 1u);
    const auto& leader = *static_cast<const CLeaderEntry*>(data.m_listLeaders.GetHead());
    EXPECT_EQ(leader.m_bArrowhead, 1);
    EXPECT_EQ(leader.m_nHookDirection, 1);
    EXPECT_EQ(leader.m_nColour, -1);
    EXPECT_EQ(leader.m_nLayerIndex, -1);
    EXPECT_EQ(leader.m_DimStyle.Get(), nullptr);
    ASSERT_EQ(leader.m_Vertices.GetCount(), 1u);
    EXPECT_EQ(static_cast<const CVertex*>(leader.m_Vertices.GetHead())->m_fY, 2.0f);

    ASSERT_EQ(data.m_listDimensions.GetCount(), 1u);
    const auto& dimension = *static_cast<const CDimensionEntry*>(data.m_listDimensions.GetHead());
    EXPECT_EQ(dimension.m_fPoints[0][0], 1.0f);
    EXPECT_EQ(dimension.m_nLayerIndex, -1);
    EXPECT_EQ(dimension.m_Block.Get(), nullptr);
}

// A text or attribute that names its style takes from that style what it does not give itself
// (height, width factor, oblique angle, generation flags) and the style's vertical flag, and
// keeps what it gives; an attribute takes no layer. The model the drawing is saved in gives the
// same values back.
TEST(DXFReader, ATextNamingItsStyleTakesWhatItLacksFromThatStyle)
{
    CScopedMessageRecorder recorder;
    const CDrawingFile drawing(Join(
        {"0",  "SECTION", "2",  "TABLES",    "0",  "TABLE",    "2",  "LAYER",   "0",  "LAYER",
         "2",  "0",       "0",  "LAYER",     "2",  "WALL",     "0",  "ENDTAB",  "0",  "TABLE",
         "2",  "STYLE",   "0",  "STYLE",     "2",  "STANDARD", "40", "2.5",     "0",  "STYLE",
         "2",  "NOTE",    "40", "9",         "41", "0.5",      "50", "15",      "70", "4",
         "0",  "ENDTAB",  "0",  "ENDSEC",    "0",  "SECTION",  "2",  "BLOCKS",  "0",  "BLOCK",
         "2",  "TAG",     "0",  "ENDBLK",    "0",  "ENDSEC",   "0",  "SECTION", "2",  "ENTITIES", //
         "0",  "TEXT",    "1",  "lacks",     "7",  " NOTE ",   "8",  "WALL",                      //
         "0",  "TEXT",    "1",  "gives",     "7",  "NOTE",     "40", "2",       "41", "0.8",
         "51", "5",       "71", "4",         "8",  "WALL",                   //
         "0",  "INSERT",  "66", "1",         "2",  "TAG",                    //
         "0",  "ATTRIB",  "1",  "attribute", "7",  "NOTE",     "8",  "WALL", //
         "0",  "SEQEND",  "0",  "ENDSEC",    "0",  "EOF"},
        "\n"));
    // Style index, vertical flag, generation flags, height, width factor, oblique angle, layer.
    using SText =
        std::tuple<std::int32_t, std::int32_t, std::int32_t, float, float, float, std::int32_t>;
    const auto textOf = [](const CTextEntry& text)
    {
        return SText{text.m_nStyleIndex,  text.m_bVertical, text.m_nGenerationFlags, text.m_fHeight,
                     text.m_fWidthFactor, text.m_fOblique,  text.m_nLayerIndex};
    };
    const auto check = [&](const CDXFDataEntry& data)
    {
        ASSERT_EQ(data.m_listTexts.GetCount(), 2u);
        EXPECT_EQ(textOf(*static_cast<const CTextEntry*>(data.m_listTexts.GetAt(0))),
                  (SText{1, 1, 0, 9.0f, 0.5f, 15.0f, 1}));
        EXPECT_EQ(textOf(*static_cast<const CTextEntry*>(data.m_listTexts.GetAt(1))),
                  (SText{1, 1, 4, 2.0f, 0.8f, 5.0f, 1}));
        ASSERT_EQ(data.m_listInserts.GetCount(), 1u);
        const auto& insert = *static_cast<const CInsertEntry*>(data.m_listInserts.GetHead());
        ASSERT_NE(insert.m_pAttributes, nullptr);
        ASSERT_EQ(insert.m_pAttributes->GetCount(), 1u);
        EXPECT_EQ(textOf(*static_cast<const CAttribEntry*>(insert.m_pAttributes->GetHead())),
                  (SText{1, 1, 0, 9.0f, 0.5f, 15.0f, 0}));
    };
    CDXFDataEntry data;
    CDXFFileEntry file;
    ASSERT_EQ(CDXFGraphics::LoadDXFFile(nullptr, drawing.Path(), &data, &file), 1);
    check(data);

    const std::vector<std::uint8_t> bytes = ModelWithDrawing(drawing.Path());
    const CDrawingFile model(std::string(bytes.begin(), bytes.end()), ".emu");
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(model.Path()));
    const CDXFDataEntry* pData = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (p->m_pDXFData != nullptr)
            pData = p->m_pDXFData;
    ASSERT_NE(pData, nullptr);
    check(*pData);
    EXPECT_EQ(recorder.GetCount(), 0u);
}

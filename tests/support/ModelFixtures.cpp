/*
 * Writes model files byte by byte in the layout of a chosen version, so that tests can read old
 * and new formats without stored files. WriteModelFixture writes the document's sections in order
 * and, for each element, an object tag from BeginObject, the common fields from WriteElementRecord
 * and the element's own tail callback. Everything goes into the one archive of a CFixtureWriter,
 * which also numbers the classes and objects. Nothing in the stream names a field, so one value
 * too many, too few or of another width shifts all that follows.
 */
#include "ModelFixtures.h"

#include "dxf/DXFDataEntry.h"
#include "kernel/TimerManager.h"
#include "platform/DateTime.h"

#include <cmath>

// Follows the archive's object tags: a class is spelled out at its first object and referred to by
// number afterwards, when nSchema is not written again. Classes and objects draw on one counter.
// With m_nNext at 1, the first object of a class makes the class 1 and itself 2; the second writes
// 0x8001 and becomes 3. The number returned is what BackReference needs.
std::uint32_t CFixtureWriter::BeginObject(const std::string& strClass, std::uint16_t nSchema)
{
    const auto it = m_Classes.find(strClass);
    if (it == m_Classes.end())
    {
        m_ar << static_cast<std::uint16_t>(0xFFFF) << nSchema
             << static_cast<std::uint16_t>(strClass.size());
        // The length stands before the name, which is written without a terminating zero.
        m_ar.Write(strClass.data(), strClass.size());
        m_Classes[strClass] = m_nNext++;
    }
    else
        m_ar << static_cast<std::uint16_t>(0x8000 | it->second);
    return m_nNext++;
}

void WriteElementRecord(CFixtureWriter& w, int v, const SFixtureElement& e)
{
    CArchive& ar = w.m_ar;
    w.Int(v);
    // The flag words have three places by version: here from 30, near the end at 29, and as a
    // single word at 17 to 28. Below 17 they are not written. The three conditions have to stay
    // apart, or a record would carry them twice.
    if (v >= 30)
    {
        ar.WriteCount(2);
        ar << e.m_nFlags[0] << e.m_nFlags[1];
    }
    w.Text("BARCODE");
    for (int n : {11, 0, 12, 0, 0}) // link word, lock, saved word 2, attached, double mode
        w.Int(n);
    // Below version 24 a record has three obsolete entries, this number, an object and a text
    // further down; all three go together at 24.
    if (v < 24)
        w.Int(99);             // obsolete word
    for (int n : {1, 1, 0, 1}) // visible, display switches
        w.Int(n);
    w.Float(0.5f);  // colour 1 blue
    w.Float(10.0f); // floor value
    w.Text(e.m_strName);
    w.Float(10.0f);                                      // room length
    w.Int(0);                                            // extra flag
    for (float f : {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}) // colours 2 and 3
        w.Float(f);
    for (float f : {0.5f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}) // speed .. origin
        w.Float(f);
    w.Int(e.m_nId);
    w.Int(e.m_nId);
    w.Float(0.25f);            // colour 1 green
    w.Float(1.5f);             // height
    w.Float(3.0f);             // length
    for (int n : {0, 0, 0, 0}) // bank, bay, level, saved word 3
        w.Int(n);
    w.Int(e.m_nForm);
    w.Int(0); // floor
    w.Int(static_cast<std::int32_t>(e.m_nLayers));
    w.NullObject(); // branch next
    w.NullObject(); // holder places
    w.NullObject();
    // The callback has to write exactly one object or reference, to stand where the null object
    // would.
    if (e.m_fnWriteNext)
        e.m_fnWriteNext(w);
    else
        w.NullObject();
    w.Int(1);                   // power
    for (int i = 0; i < 7; ++i) // parent, previous branch, previous 1..4, attached-to
        w.NullObject();
    if (v < 24)
        w.NullObject(); // obsolete object
    w.Float(1.0f);      // colour 1 red
    w.Int(1);           // placed device
    // The selection is stored twice, here and after the position, from two separate fields, so a
    // fixture can make the two disagree.
    w.Int(e.m_bSelected);
    w.Int(0); // saved word
    w.Text("DEST");
    // The second name repeats the first unless the fixture sets one, an empty one included.
    w.Text(e.m_strSecondName.value_or(e.m_strName));
    w.Text("PREVIOUS");
    if (v < 24)
        w.Text("obsolete");
    w.Float(0.8f); // width
    for (float f : {e.m_fPositionX, 0.0f, 0.0f, 90.0f, 2.0f, 0.0f})
        w.Float(f);
    w.Int(e.m_bSelectedAgain);
    // From here the blocks mostly add up: version 7 writes those of 2 to 7 and none of the later
    // ones. Their order is the order in the stream, which is not everywhere that of the version
    // numbers.
    if (v >= 2)
    {
        for (int i = 0; i < 6; ++i)
            w.Float(0.0f);
        for (int i = 0; i < 12; ++i)
            w.Int(0);
    }
    if (v >= 3)
        for (int i = 0; i < 3; ++i)
            w.Float(0.0f);
    if (v >= 4)
    {
        w.EmptyList();
        w.EmptyList();
    }
    if (v >= 5)
        w.Text("extra");
    if (v >= 6)
        w.Int(3);
    if (v >= 7)
        w.Float(e.m_fScale);
    if (v >= 8)
    {
        for (int i = 0; i < 3; ++i)
            w.Float(0.0f);
        // Versions 8 to 19 hold the drawing's two records inline, without object tags; from 20 two
        // object references take their place.
        if (v >= 20)
        {
            w.NullObject();
            w.NullObject();
        }
        else
        {
            // These default records are written by their own Serialize, so their layout follows
            // those classes and not this function.
            CDXFDataEntry data;
            data.Serialize(ar);
            CDXFFileEntry file;
            file.Serialize(ar);
        }
    }
    // One value serves all three axes. With m_fScale 2 and no axis scales set, version 10 writes 2
    // above and then 2, 2, 2 here.
    if (v >= 10)
        for (int i = 0; i < 3; ++i)
            w.Float(e.m_fAxisScales.value_or(e.m_fScale));
    if (v >= 11)
    {
        w.NullObject();
        w.NullObject();
    }
    if (v >= 12)
        w.NullObject(); // attributes
    if (v >= 13)
        w.NullObject(); // mesh
    if (v >= 15)
        w.Int(e.m_nCoordinate);
    if (v >= 17 && v <= 28)
        ar << e.m_nFlags[0];
    if (v >= 19)
        for (int i = 0; i < 6; ++i)
            w.Float(0.0f);
    if (v >= 21)
        w.Float(1.0f);
    // Bit 21 of the first flag word decides whether this object is in the record at all. Without
    // the bit nothing is written, not even a null object, and m_fnWriteDeviceInfo is not called.
    if (v >= 23 && (e.m_nFlags[0] & 0x00200000u) != 0)
    {
        if (e.m_fnWriteDeviceInfo)
            e.m_fnWriteDeviceInfo(w);
        else
            w.NullObject();
    }
    // The callback writes the count as well as the points, since the default here is a bare count
    // of 0.
    if (v >= 28)
    {
        if (e.m_fnWriteAccessPoints)
            e.m_fnWriteAccessPoints(w);
        else
            ar << static_cast<std::uint32_t>(0); // no access points
    }
    // The second extra number comes first: it arrived at version 26, the other at 27.
    if (v >= 26)
        w.Int(e.m_nExtra2);
    if (v >= 27)
        w.Int(e.m_nExtra1);
    if (v == 29)
    {
        ar.WriteCount(2);
        ar << e.m_nFlags[0] << e.m_nFlags[1];
    }
    for (int i = 0; i < 5; ++i)
        w.EmptyList();
    if (v >= 31)
        w.Int(0); // not moved in the running sub-step
}

// v is the load's own version, apart from the element's and the document's.
void WriteLoadRecord(CFixtureWriter& w, int v, const SFixtureLoad& load)
{
    CArchive& ar = w.m_ar;
    w.Int(v);
    // A bare 2.5 goes out as a double of 8 bytes, where w.Float would write 4.
    ar << 2.5; // volume
    for (const std::string& str :
         {load.m_strBatchID, std::string("SEQ"), std::string("DESTBC"), std::string("ROUTE"),
          std::string("0101"), std::string("ASSORT")})
        w.Text(str);
    // A count of 1 is followed by two texts, the key and its value.
    ar.WriteCount(1); // memo
    w.Text("memo");
    w.Text("value");
    w.Int(1); // run flags
    w.Int(4); // purpose
    w.Int(9); // max count
    w.NullObject();
    w.NullObject();
    w.Int(5); // aux number
    w.Text("GROUP");
    ar.WriteCount(0); // trace codes
    if (v > 1)
        w.Int(load.m_nDepalletize);
    if (v > 2)
    {
        w.Int(0);
        w.NullObject();
        for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f})
            w.Float(f);
    }
    // Version 4 holds a single location without a count; from 5 it is a counted list, the current
    // location first, then the previous one, then the later ones. One later location gives a count
    // of 3.
    if (v == 4)
        w.Text(load.m_strLocation);
    if (v > 4)
    {
        ar.WriteCount(static_cast<std::uint32_t>(2 + load.m_LaterLocations.size()));
        w.Text(load.m_strLocation);
        w.Text(load.m_strPreviousLocation);
        for (const std::string& str : load.m_LaterLocations)
            w.Text(str);
    }
    if (v > 5)
        w.Int(0);
}

// m_nVersion selects the document's sections and m_nElementVersion the element layout, so the two
// can be combined freely.
std::vector<std::uint8_t> WriteModelFixture(const SFixtureModel& m)
{
    CFixtureWriter w;
    CArchive& ar = w.m_ar;
    const int v = m.m_nVersion;
    if (m.m_bHeader)
        ar.WriteHeader("Version Checker");
    ar << static_cast<std::uint32_t>(v);
    if (v >= 33)
    {
        w.Int(35);
        w.Text("QOR");
    }
    ar << m.m_nSavedCounter;
    // The whole part counts days and the fraction is the time of day: 0.3541666 * 24 = 8.5 hours.
    const CDateTime clock(39115.354166666664); // 2 February 2007 08:30
    const CDateTime run(35796.0);
    ar << clock << clock.Format("%H:%M:%S") << run << run.Format("%H:%M:%S");
    w.Int(1); // fixed step
    w.Int(0); // real time
    for (float f : {0.2f, 0.3f, 0.2f})
        w.Float(f);
    // The spacing is a float up to version 18 and a double from 19. A spacing of 0.1 therefore
    // comes back slightly off from the older layout.
    if (v < 19)
        w.Float(static_cast<float>(m.m_dGridSpacing));
    else
        ar << m.m_dGridSpacing;
    for (int i = 0; i < 3; ++i)
        w.Int(0);
    ar << static_cast<std::uint32_t>(0); // current floor
    // Up to version 18 the four floors are written one after another, each with all its values;
    // from 19 the arrays further down hold them instead.
    if (v < 19)
    {
        for (int i = 0; i < 4; ++i)
        {
            ar << static_cast<std::uint32_t>(0xDEAD);
            // x size, z size, elevation, red, green, blue, (extra word), x offset, z offset, plate
            for (float f : {40.0f + i, 30.0f, 3.0f * i, 0.1f, 0.2f, 0.3f})
                w.Float(f);
            // The second floor alone has this extra word, so the four records are not equally
            // long.
            if (i == 1)
                ar << static_cast<std::uint32_t>(0xBEEF);
            w.Float(1.0f);
            w.Float(2.0f);
            w.Int(i);
        }
    }
    if (v > 2)
        for (int n : {1, 2, 0})
            w.Int(n);
    if (v > 4)
    {
        // The angle under which a length of 0.24 is seen from 0.4 away, in degrees: 2 * atan(0.3)
        // is about 33.4.
        const float fAngle = static_cast<float>(2.0 * std::atan(0.24 / (2.0 * 0.4)) * 180.0 /
                                                3.14159265358979323846);
        for (int i = 0; i < 10; ++i)
            for (float f : {0.065f, 0.4f, 0.24f, 0.065f, fAngle})
                w.Float(f);
    }
    std::uint32_t nFirstIndex = 0;
    if (v > 1)
    {
        // The archive writes an object in full where it first meets it. A selected first element
        // therefore has its whole record and tail here, and the element list further down refers
        // back to it by nFirstIndex; 0 means it has not been written yet.
        if (m.m_bSelectFirst && !m.m_Elements.empty())
        {
            ar.WriteCount(1);
            nFirstIndex = w.BeginObject(m.m_Elements.front().m_strClass);
            WriteElementRecord(w, m.m_nElementVersion, m.m_Elements.front());
            if (m.m_Elements.front().m_fnWriteTail)
                m.m_Elements.front().m_fnWriteTail(w);
        }
        else
            w.EmptyList();
    }
    if (v > 5)
    {
        if (v < 19)
            for (int i = 0; i < 4; ++i)
                ar << static_cast<std::uint32_t>(0);
        ar << static_cast<std::uint32_t>(4);
        for (int i = 0; i < 4; ++i)
        {
            CDXFDataEntry data;
            // When two drawings name one floor the later one wins, and a floor outside 0 to 3 is
            // ignored.
            for (const SFixtureModel::SFloorDrawing& d : m.m_aFloorDrawings)
                if (d.m_nFloor == i)
                {
                    data.m_strFileName = d.m_strFileName;
                    data.m_bActive = d.m_bActive;
                    data.m_fFactor1 = d.m_fScale;
                    data.m_fOffsetX = d.m_fOffsetX;
                    data.m_fOffsetZ = d.m_fOffsetZ;
                }
            data.Serialize(ar);
        }
        ar << static_cast<std::uint32_t>(4);
        for (int i = 0; i < 4; ++i)
        {
            CDXFFileEntry file;
            // Any version other than the class's own puts down that number alone, so the record
            // breaks off after it.
            if (m.m_nFloorFileVersion == file.m_nVersion)
                file.Serialize(ar);
            else
                ar << m.m_nFloorFileVersion;
        }
    }
    if (v > 6)
        ar << 0.05;
    if (v > 7 && v < 31)
        w.Int(3); // layer mask
    if (v > 8)
        for (int n : {1, 0, 13})
            w.Int(n);
    if (v > 9)
        ar << m.m_dMaxSubStep;
    if (v > 10)
        w.EmptyList();
    if (v > 11)
        w.Float(0.2f);
    if (v > 12)
        w.Text(clock.Format("%m/%d/%Y"));
    if (v > 13 && v < 31)
        for (float f : m.m_afOldEye)
            w.Float(f);
    if (v > 14)
        ar << CDateTime(39115.25);
    if (v > 15)
    {
        w.Text("Model");
        w.Text("Code");
        w.Text(m.m_strModelCode);
    }
    if (v > 16)
        w.EmptyList();
    if (v > 17)
        w.Int(m.m_nEndTime);
    // The floors by column: nine arrays with one entry for each of the four floors. The third
    // climbs 0, 3, 6, 9, as the third value of the old records does. The element types differ, so
    // an array written with another type changes the width of its entries.
    if (v > 18)
    {
        ar.WriteValueArray(std::vector<double>{50, 50, 50, 50});
        ar.WriteValueArray(std::vector<double>{50, 50, 50, 50});
        ar.WriteValueArray(std::vector<double>{0, 3, 6, 9});
        ar.WriteValueArray(std::vector<double>{0, 0, 0, 0});
        ar.WriteValueArray(std::vector<double>{0, 0, 0, 0});
        ar.WriteValueArray(std::vector<std::int32_t>{0, 0, 0, 0});
        ar.WriteValueArray(std::vector<float>{0.2f, 0.2f, 0.2f, 0.2f});
        ar.WriteValueArray(std::vector<float>{0.3f, 0.3f, 0.3f, 0.3f});
        ar.WriteValueArray(std::vector<float>{0.2f, 0.2f, 0.2f, 0.2f});
    }
    if (v > 19)
    {
        w.EmptyList();
        w.EmptyList();
    }
    if (v > 20)
    {
        w.Int(0);
        w.Int(0);
    }
    if (v > 21)
        w.Int(0);
    if (v > 22)
        ar.WriteValueArray(std::vector<float>{});
    if (v > 23)
        w.Int(50); // undo depth
    if (v > 24)
        w.Int(0);
    if (v > 25)
        w.Text("C:\\Library\\");
    if (v > 26)
        w.EmptyList(); // global variables
    if (v > 27)
    {
        w.Int(4);
        ar.WriteValueArray(m.m_aRebuildFlags);
    }
    if (v > 28)
        w.EmptyList(); // cameras
    if (v > 29)
    {
        w.Int(0);
        w.Text("");
    }
    if (v > 30)
        ar << static_cast<std::uint32_t>(0); // views
    if (v > 31)
    {
        w.Int(1); // order files: arrival, index, files, initialise twice, option, shipment
        for (int i = 0; i < 7; ++i)
            w.EmptyList();
        w.Int(2); // product masters: version, loaded, default, map
        w.Int(0);
        w.NullObject();
        w.EmptyList();
        w.Int(1); // ship schedules
        w.EmptyList();
    }
    if (v > 33)
    {
        ar.WriteValueArray(std::vector<std::int32_t>{0, 0, 0, 0});
        ar.WriteValueArray(std::vector<std::int32_t>{255, 255, 255, 255});
        ar.WriteValueArray(std::vector<float>{0, 0, 0, 0});
    }
    // This block depends on the model code as well as on the version, so changing m_strModelCode
    // alone adds or removes bytes here.
    if (v > 34 && m.m_strModelCode == "TEVRA Project")
    {
        if (m.m_bDefaultDevices)
        {
            // The tag uses up archive numbers for the class and the object, so elements written
            // later get higher ones.
            w.BeginObject("CDefaultDevicesList");
            w.Int(1);
            for (int i = 0; i < 6; ++i)
                w.Text("list text " + std::to_string(i + 1));
            ar << 1.5 << 2.5 << 3.5;
            w.Int(4);
            w.Int(5);
            // The callback has to fill all ten slots, each with an object or a null.
            if (m.m_fnWriteDefaultDeviceSlots)
                m.m_fnWriteDefaultDeviceSlots(w);
            else
                for (int i = 0; i < 10; ++i)
                    w.NullObject();
        }
        else
            w.NullObject();
    }
    if (v > 35)
    {
        w.Float(5.0f);
        w.Int(0);
    }
    if (v > 36)
        ar << static_cast<std::uint32_t>(0);
    if (v > 37)
    {
        w.Int(1);
        w.Int(1);
        w.NullObject();
        CTimer timer(300.0);
        timer.Serialize(ar);
        w.EmptyList();
        w.EmptyList();
    }
    if (v > 38)
        for (int i = 0; i < 3; ++i)
            w.Text("");
    if (v > 39)
        w.Text("");
    // The count includes a first element that was already written with the selection.
    ar.WriteCount(static_cast<std::uint32_t>(m.m_Elements.size()));
    for (std::size_t i = 0; i < m.m_Elements.size(); ++i)
    {
        if (i == 0 && nFirstIndex != 0)
        {
            // The tail is skipped along with the record, as both stand at the first place.
            w.BackReference(nFirstIndex);
            continue;
        }
        w.BeginObject(m.m_Elements[i].m_strClass);
        WriteElementRecord(w, m.m_nElementVersion, m.m_Elements[i]);
        if (m.m_Elements[i].m_fnWriteTail)
            m.m_Elements[i].m_fnWriteTail(w);
    }
    // Up to version 30 the view points come last, after the elements; from 31 a count of views
    // stands before them instead. Each point is an object of its own, so its class is spelled out
    // once and referred to after that.
    if (v <= 30)
    {
        for (const std::vector<float>& list : m.m_aLegacyViewLists)
        {
            w.m_ar.WriteCount(static_cast<std::uint32_t>(list.size()));
            for (float fDistance : list)
            {
                w.BeginObject("CViewPoint");
                w.Int(1); // version 1: the pose alone
                w.Float(fDistance);
                for (int i = 0; i < 5; ++i) // target x, y, z, elevation, azimuth
                    w.Float(0.0f);
            }
        }
    }
    return w.Bytes();
}

#pragma once

class CArchive;
class CDXFDataEntry;
class CDXFFileEntry;
class CGL3DSGraphic;
class CGLElement;
class CObject;
class CRuntimeRegistry;

// Versions of the element record: each added what its line says.
enum : int
{
    ELEMENT_V1 = 1,                   // the base items
    ELEMENT_V2_BOX = 2,               // + bounding box and pair table
    ELEMENT_V3_SAVED_FLOATS = 3,      // + the three saved floats
    ELEMENT_V4_CONNECTIONS = 4,       // + named connections, both directions
    ELEMENT_V5_EXTRA_TEXT = 5,        // + extra text
    ELEMENT_V6_MAX_ACCESS = 6,        // + maximum of access
    ELEMENT_V7_SCALE = 7,             // + scale
    ELEMENT_V8_DRAWING = 8,           // + drawing size; drawing records in place, no object header
    ELEMENT_V9_LAYER_BITS = 9,        // layers stored as a bit set (older: a layer number)
    ELEMENT_V10_XYZ_SCALE = 10,       // + scale per axis
    ELEMENT_V11_BRANCH2 = 11,         // + second branch links
    ELEMENT_V12_ATTRIBUTES = 12,      // + attribute map
    ELEMENT_V13_MESH = 13,            // + mesh
    ELEMENT_V15_COORDINATE = 15,      // + coordinate
    ELEMENT_V17_FLAG_WORD = 17,       // + flag word 0 after the coordinate (up to 28)
    ELEMENT_V19_DRAWING_PLACE = 19,   // + drawing offset and rotation
    ELEMENT_V20_DRAWING_OBJECTS = 20, // drawing records as objects
    ELEMENT_V21_ALPHA = 21,           // + alpha value
    ELEMENT_V22_SLOTS = 22,           // + numbered slots (when flag bit 19 is set)
    ELEMENT_V23_DEVICE_INFO = 23,     // + device information (when flag bit 21 is set)
    ELEMENT_V24_NO_OBSOLETE = 24,     // three obsolete items dropped
    ELEMENT_V26_EXTRA2 = 26,          // + free word 2
    ELEMENT_V27_EXTRA1 = 27,          // + free word 1
    ELEMENT_V28_ACCESS = 28,          // + access points
    ELEMENT_V29_FLAGS_AT_END = 29,    // flag words after the free words (29 only)
    ELEMENT_V30_FLAGS_FIRST = 30,     // flag words right after the version
    ELEMENT_VERSION = ELEMENT_V30_FLAGS_FIRST,
    // + moved in the running sub-step: written only by an element that has, so that a model
    // saved mid-run runs on alike; every other record is the format's version 30.
    ELEMENT_V31_STEP_MARK = 31,
};

// Bits of the write mask (CGLElement::m_nWriteMask): a masked link is stored as no object.
enum : unsigned int
{
    WRITE_MASK_NEXT = 1u << 0,
    WRITE_MASK_PREVIOUS = 1u << 1, // bits 1..4: previous devices 1..4
    WRITE_MASK_PREVIOUS_BRANCH = 1u << 5,
    WRITE_MASK_PREVIOUS_BRANCH2 = 1u << 6,
    WRITE_MASK_BRANCH_NEXT = 1u << 7,
    WRITE_MASK_BRANCH_NEXT2 = 1u << 8,
    WRITE_MASK_SUBSTITUTE_LISTS = 1u << 9,
    WRITE_MASK_PARENT = 1u << 10,
};

// Drawing records and the mesh belong to higher layers; elements hold them as objects of the
// classes the registry knows by these names.
CObject* AsObject(CDXFDataEntry* pData);
CObject* AsObject(CDXFFileEntry* pFile);
CObject* AsObject(CGL3DSGraphic* pGraphic);

// Reads an object reference that must be of the named registered class (or derived from it),
// and claims it for its owner. No object reads as null.
CObject* ReadOwnedObject(CArchive& ar, const char* pszClassName);

// Reads or writes the drawing pair of an element or a load as objects; a load stores its file
// entry first, an element its data entry first.
void SerializeDrawingData(CArchive& ar, CDXFDataEntry*& pData);
void SerializeDrawingFile(CArchive& ar, CDXFFileEntry*& pFile);

// Deletes what an element owns of its record: drawing pair, mesh, device information.
void DeleteElementRecords(CGLElement& element);

// Registers the record classes of the element folder (loads, placeholders, small records).
void RegisterElementRecordClasses(CRuntimeRegistry& reg);

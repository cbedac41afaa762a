#pragma once

#include "elements/GLElement.h"

#include <memory>
#include <string>
#include <vector>

class CElementDocServices;
class CRegexMatcher;
struct CRuntimeClass;

// Creates an element of the class at a place with a name and number; null for a class that is
// not an element. The caller adds it to the document.
CGLElement* CreateElementByClassName(const CRuntimeClass* pClass, float x, float fHeight, float y,
                                     const std::string& strName, int nNumber,
                                     CElementDocServices* pDocument);
// Makes the straight conveyor that joins two points (each X, depth Y, height Z): it takes its
// width, height and speed from the reference element and lays its carrying surface through both
// points, its end faces sloped with it. The conveyors live in a higher layer and install their
// maker when they are registered; until then no joining conveyor is made.
using PFN_NEW_JOINING_CONVEYOR = CGLElement* (*)(CGLElement* pReference, float x1, float y1,
                                                 float z1, float x2, float y2, float z2,
                                                 const std::string& strName, int nNumber,
                                                 CElementDocServices* pDocument);
void SetJoiningConveyorMaker(PFN_NEW_JOINING_CONVEYOR pfnMake);
// Destroys an element that never entered the document and gives its name back.
void DestroyElement(CElementDocServices* pDocument, CGLElement*& pReference);
bool CanTakeLoad(CGLElement* pElement, CGLElement* pLoad, CGLElement* pOther);
bool FileExists(const std::string& strPath);
// A pattern with a double-byte character must equal the text; any other pattern is a regular
// expression searched in the text (a non-empty match). An invalid pattern, or one whose search
// exceeds the matcher's work bound, matches nothing.
bool MatchName(const std::string& strText, const std::string& strPattern);
// MatchName for a pattern kept by an element and tried on every passing load: the pattern is
// compiled when its text first differs from the one compiled before, so a match with an unchanged
// pattern allocates nothing. A copy compiles its own.
class CNamePattern
{
public:
    CNamePattern();
    CNamePattern(const CNamePattern&);
    CNamePattern& operator=(const CNamePattern&);
    ~CNamePattern();
    bool Matches(const std::string& strText, const std::string& strPattern);
    // Compiles the pattern unless it is the one compiled before.
    void Prepare(const std::string& strPattern);

private:
    std::unique_ptr<CRegexMatcher> m_pMatcher; // null until compiled, or for an invalid pattern
    std::string m_strPattern;                  // the text compiled
    bool m_bCompiled = false;
    bool m_bWide = false; // a double-byte pattern, compared whole
};
bool ReadTextLines(const std::string& strPath, std::vector<std::string>& lines,
                   CGLElement* pElement);
// The folder for a log by the program's log-folder mode (qpath::GetLogFolderSettings): 0 the
// program's log folder (made when missing), 1 the proposed folder, 2 the first alternative
// folder. Folders of modes 1 and 2 are taken inside the program's log folder, so a model cannot
// send logs elsewhere.
std::string GetLogFolder(const std::string& strProposed);
// Index 0 copies the element's stored input (output) connection point; other indexes answer
// false and write nothing.
bool GetInputPoint(CGLElement* pElement, int nIndex, float* pX, float* pY, float* pZ);
bool GetOutputPoint(CGLElement* pElement, int nIndex, float* pX, float* pY, float* pZ);
// Mode 0 reads, mode 1 writes a size value of the element by kind: 1 length, 2 width, 3 height,
// 4 to 6 the X, Y and Z scales, other kinds the class's own values. Writing kinds 1-3 and 7-18
// then updates the dimension lines that measure the element. Answers the value read, or the
// class's answer to a write (0 for kinds 1 to 6).
float GetSetShapeValue(int nMode, int nKind, float fValue, CGLElement* pElement);
// The horizontal move (dx, dz) of an element on a parent in the parent's frame: turned by the
// heading of the parent and of the parent's parent, unless the element's placed-device flag is
// set (then it moves in its own axes, unturned).
void TurnMoveIntoParent(CGLElement* pElement, float dx, float dz, float& fX, float& fZ);
// Moves an element that is no sensor or stopper freely on its parent, by the turned move (the
// sensor and the stopper turn it the same way, then move as their modes say).
void MoveAlongParent(CGLElement* pSensor, float dx, float dy, float dz);

// The rotation about the height axis makes the element face the other way, as racks and stocks
// judge which side of an aisle a walker stands on: taken in whole degrees, 90 to 179 modulo 180
// and odd multiples of 180; not 0, whole turns, nor remainders of 1 to 89.
int IsRotationReversed(const CGLElement& element);
// The rear load of the placed element's parent's next element when it still reaches back onto
// the parent past x (along the parent); null without a parent, a next element or such a load.
CGLElement* FindRearLoadOverNext(CGLElement* pPlaced, float x);

#pragma once

#include <string>

class CGLElement;
class CObList;

// Order lines of the order-driven sources: each is an owned CStringArray of 20 texts built from
// one order record (0 batch text of the file, 1 list name, 2 barcode, 3 destination,
// 4 assortcode, 5 tracecode, 6 option, 7 route, 8 productid, 9 pack-unit word, 10..19 data1..10).

// Appends one line per order record of the order file stored under strPath in the document's
// order-file database, from every section meant for pSource (its sub device is the source's name
// and its kind "01"), lists and records in file order. Answers 1, also when the database does not
// hold the file (nothing is added): the scheduler then holds the file in work and the source stays
// idle.
int LoadOrderLines(CGLElement* pSource, const std::string& strPath, CObList& lines);

// True when an order scheduler (CGLOrderScheduler) holds the source as its "ControlConnect1":
// it then drives the source by order lines. The sources ask it again whenever their connections
// change.
bool IsOrderDriven(const CGLElement* pSource);

// The load's BarCode becomes the first line's barcode; the line stays queued.
void PeekOrderLineBarCode(const CObList& lines, CGLElement* pLoad);

// Removes the first line and dresses the load from it: batch, barcode, destination, sorting
// code, trace code, branch code, route, the product master's look of the product's unit (left
// alone when the master cannot supply it) and the named values Data1..Data10 of the non-empty
// data texts. Answers true when that line ended its batch (no line left, or the next one has
// another batch text): the order schedulers are then to be told.
bool ApplyOrderLine(CGLElement* pLoad, CObList& lines, CGLElement* pSource);

// Tells every order scheduler (and no plain in-track) that holds the source as its
// "ControlConnect1" that the source finished its order file.
void NotifyConnectedOrderSchedulers(CGLElement* pSource);

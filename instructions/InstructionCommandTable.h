#pragma once

#include <string>

class CGLElement;
class CGLInstructionListMan;
class CMessage;
class COrderData;

// The general commands of the instruction language: commands that run completely inside one
// line (control flow, variables, arithmetic, strings, ...) and never send the worker walking.
// Each worker owns one table; its line executor offers every line to it first. A handler that
// cannot carry out its line throws CResult 3.
class CInstructionCommandTable
{
public:
    using Handler = void (*)(CInstructionCommandTable& table, const std::string& strKeyword,
                             CMessage& line);

    explicit CInstructionCommandTable(CGLInstructionListMan& worker) : m_Worker(worker) {}
    virtual ~CInstructionCommandTable() = default;

    // True when the keyword is a general command, whatever its handler did; false, doing
    // nothing, for any other keyword.
    bool Execute(const std::string& strKeyword, CMessage& line);
    // Execute as the line executor does it: a line whose handler fails with CResult 3 is
    // reported as a device error with message 615 and the keyword, which stops the run; a
    // CResult of another value makes the line count as not general (false).
    bool ExecuteLine(CMessage& line);

    CGLInstructionListMan& GetWorker() const { return m_Worker; }
    // The element named by the line's "Device" argument (its first part), none when no element
    // has that name; the worker's current work when the argument is empty.
    CGLElement* GetDeviceArgument(const CMessage& line) const;
    // The "Device" and "Location" arguments as an element name and a cell: an empty device
    // means "STOCK" and the location's area prefix. Both empty (string 618) or a name that
    // names no element (string 619) is reported as a device error that lets the step go on,
    // and answers false. nSearch 1 lets a stock-pallet manager pick an empty cell for a
    // location of zeros.
    bool ResolveStockLocation(const CMessage& line, std::string& strDevice,
                              std::string& strLocation, int nSearch);
    // An order line's field by name in any case; a name that is no field fails the line.
    std::string GetOrderFieldText(const COrderData& order, const std::string& strField) const;
    // Writes the field (any case); with bKeepIfEmpty an empty text writes nothing and answers
    // false.
    bool SetOrderFieldText(COrderData& order, const std::string& strField,
                           const std::string& strText, bool bKeepIfEmpty) const;
    // The field into the variable the line's argument pszResult names.
    bool OrderFieldToVariable(const CMessage& line, const std::string& strField,
                              const COrderData& order, const char* pszResult) const;
    // The worker's work texts 17 and 18 from what it carries.
    void FillWorkTexts();
    // The planning log's header line of the worker's job manager: its name, "filename" and the
    // kind (0 or 1); "UnKnown Manager" when the manager is no task master, "UnKnown log" for
    // another kind.
    std::string ManagerLogHeader(int nKind) const;
    // The head of a planning log record: the document's three log texts, the task master's
    // process code, its name, the order, the order's code, the kind and the master's log code.
    std::string ManagerLogRecord(int nKind) const;

private:
    CGLInstructionListMan& m_Worker;
};

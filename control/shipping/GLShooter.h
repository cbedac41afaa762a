#pragma once

#include "elements/GLElement.h"
#include "platform/DateTime.h"
#include "platform/ObList.h"

#include <array>
#include <string>
#include <vector>

class CHomeNoInfo;

// What the shooter's host link may do, read from a settings file beside the program and never
// from a model: the link's own and host IDs, the account of the upload script, the host the
// script names, and the folders of the script, the batch file and the assignment files.
struct SShooterLinkSettings
{
    std::string m_strOwnID = "WMS010000";
    std::string m_strHostID = "WCS100000";
    // The upload account is a setting; its default is the account the host system expects.
    // A settings file that leaves either empty gets no upload script.
    std::string m_strFtpUser = "turfo";
    std::string m_strFtpPassword = "turfo";
    std::string m_strHostAddress;      // empty: no upload script is written
    std::string m_strScriptFolder;     // empty: the program's folder
    std::string m_strAssignmentFolder; // empty: the program's folder

    // Reads section "HostLink" of the file; absent keys keep their defaults.
    void Read(const std::string& strPath);
    static std::string DefaultPath(); // "shooterlink.ini" in the program's folder
};

// The chute sorter's feeder: codes every load that passes it from the order tables of the
// current order files (branch code, sorting code, line-complete mark), then hands it on. It also
// keeps the sorter's home records and exchanges host telegrams about them.
class CGLShooter : public CGLElement
{
    DECLARE_SERIAL(CGLShooter)
public:
    CGLShooter();
    ~CGLShooter() override;

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override; // section "Shooter Controller"
    int HasProfileDefaults() override { return 1; }
    int ResetForRun() override;
    void GetCreatedNames(std::vector<std::string>& names) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    // ---- Coding loads ----
    int AddBox(CGLElement* pLoad) override;
    // Loads the order tables of an order file; -1 (done) for a known file, 0 for an unknown ID.
    int GetBatchNo(const std::string& strOrderFileID) override;
    int ProcessOrderFile(const std::string& strOrderFileID) { return GetBatchNo(strOrderFileID); }
    void AddSorterRow(const std::string& strOrder, const std::string& strBarCode,
                      const std::string& strDestination, const std::string& strOption);
    void AddSorterGroupRow(const std::string& strOrder, const std::string& strBarCode,
                           const std::string& strDestination, const std::string& strOption);
    void AddProductRow(const std::string& strOrder, const std::string& strBarCode,
                       const std::string& strProduct, int nQuantity);
    // The Destination and Option of a barcode; an empty order ID searches every order's table
    // in the order the orders were loaded. False when none holds it.
    bool FindSorterRow(const std::string& strOrder, const std::string& strBarCode,
                       const std::string*& pDestination, const std::string*& pOption) const;
    // The one-position branch code of a chute: "1" at position n for chutes 1-29, else "0".
    static const std::string& BranchCodeOfChute(const std::string& strChute);
    // 33764: numbers the decision points on ControlConnect1 in connection order.
    void NumberDecisionPoints();
    // 33765: drops every ControlConnect1 connection, on both sides.
    void RemoveControlConnections();

    // ---- Home numbers and host telegrams ----
    void BuildHomeNumbers();
    void ClearTables();
    // The home of a code, for whatever asks it: nothing in a run does.
    virtual std::string GetActiveHomeNoOfCode(const std::string& strCode);
    virtual std::string GetStoredHomeNoOfCode(const std::string& strCode);
    virtual std::string GetHomeNoOfCode(const std::string& strCode);
    // The two receive operations are called by whatever carries the host's telegrams to the
    // shooter; no element of the model does.
    // Host telegram: texts = fields 1-8, then the data length, 1, the data.
    int HandleHostTelegram(const std::vector<std::string>& texts, int nLength, int nValue,
                           const std::string& strData) override;
    // Socket telegram: texts = fields 1-5, then the number and the data.
    int HandleHostTelegram2(const std::vector<std::string>& texts, int nValue,
                            const std::string& strData) override;
    int SendSocketMessage(const std::vector<std::string>& texts, int nLength, int nValue,
                          const std::string& strData) override;
    int SendSocketMessage2(const std::vector<std::string>& texts, int nValue,
                           const std::string& strData) override;
    // Writes the result file and the upload script, starts the batch file, replies.
    void ReportBatchEnd();
    std::string WriteResultFile();

    // Where the host-link settings are read (tests point it at their own file; empty: the
    // program's). Read again at every telegram.
    static void SetSettingsPath(const std::string& strPath);
    static SShooterLinkSettings LoadSettings();

    // ---- Accessors ----
    void SetDestinationElementName(const std::string& str) { m_strDestination = str; }
    std::string GetDestinationElementName() { return m_strDestination; }
    std::string GetBarCodeText() { return m_strBarCode; }
    void SetBarCodeText(const std::string& str) { m_strBarCode = str; }
    int GetSiwakeCode() { return m_nSiwakeCode; }
    void SetSiwakeCode(int n) { m_nSiwakeCode = n; }
    const std::vector<CHomeNoInfo*>& GetHomes() const { return m_listHomeNo; }
    std::vector<CHomeNoInfo*>& GetStoredHomes() { return m_listHomeNo2; }
    CMapStringToOb& GetResults() { return m_mapResults; }
    const CMapStringToOb& GetSorterTable() const { return m_mapSorterTable; }
    const CMapStringToOb& GetProductTable() const { return m_mapProductTable; }
    const CMapStringToOb& GetSorterGroups() const { return m_mapSorterGroups; }
    int IsBatchActive() const { return m_bBatchActive; }
    const std::string& GetStationNo() const { return m_strStationNo; }
    const CDateTime& GetBatchStart() const { return m_timeBatchStart; }
    int IsPlaced() const { return m_bPlaced; }
    const std::string& GetHostAddress() const { return m_strHostAddress; }
    void SetHostAddress(const std::string& str) { m_strHostAddress = str; }

private:
    bool IsOrderComplete(CGLElement* pLoad, const std::string& strOrder,
                         const std::string& strBarCode, std::vector<int>& undo);
    // Takes the barcode out of its group (bTaken: it was there); true when that emptied the
    // group, which is then removed.
    bool TakeFromGroup(const std::string& strOrder, const std::string& strDestination,
                       const std::string& strOption, const std::string& strBarCode, bool& bTaken);
    void PutBackIntoGroup(const std::string& strOrder, const std::string& strDestination,
                          const std::string& strOption, const std::string& strBarCode);
    int ReceiveAssignment(const std::string& strData);
    CHomeNoInfo* FindHome(const std::string& strHomeNo, std::size_t nFrom, std::size_t* pAt);
    void Trace(const std::string& strText, int nKind);
    void ReapBatchFiles();

    std::string m_strStationNo;
    int m_bBatchActive = 0;
    std::string m_strTelegramField4;
    std::string m_strTelegramField3;
    CDateTime m_timeBatchStart;
    std::vector<CHomeNoInfo*> m_listHomeNo;  // owned
    std::vector<CHomeNoInfo*> m_listHomeNo2; // owned
    CObList m_listSpare;                     // owned objects
    CMapStringToOb m_mapResults;             // text -> CStringArray, owned
    int m_nSiwakeCode = 0;
    int m_bPlaced = 0;
    std::string m_strBatchFile = "SHOOTER.BAT";
    std::string m_strHostAddress;
    CMapStringToOb m_mapSorterTable;  // order -> (barcode -> CStringArray{destination, option})
    CMapStringToOb m_mapProductTable; // order -> (barcode -> (product -> CWordArray{plan, done}))
    CMapStringToOb m_mapSorterGroups; // order -> (destination -> (option -> CStringList))
    int m_nVersion = 7;
    std::vector<int> m_aStartedBatchFiles; // batch files started at batch ends, not yet ended
    std::vector<int> m_aUndoScratch;       // the step's done counts to undo, kept to reuse
};

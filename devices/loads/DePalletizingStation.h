#pragma once

#include "devices/loads/PalletStation.h"

#include <string>
#include <vector>

class CShkoDataListEntry;

// A short roller deck that holds each arriving pallet at its output section, takes the pallet's
// children off one at a time and hands them to that section, then lets the emptied pallet run
// on. It answers text commands, reports "FinishDePalletizing" to its subscribers and files a job
// request for every finished pallet.
class CGLDePalletizingStation : public CGLPalletStation
{
    DECLARE_SERIAL(CGLDePalletizingStation)
public:
    CGLDePalletizingStation();
    ~CGLDePalletizingStation() override;

    // ---- Flow of loads ----
    int AddBox(CGLElement* pLoad) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int AddLoad(CGLElement* pLoad) override; // onto the one load on the deck
    const std::string& GetDestination() override;
    bool IsDepalletizer() override { return true; }
    // A load its output section gave up while the document hands loads over directly: counted
    // as a box taken by hand.
    void OnLoadTaken(CGLElement* pLoad) override { CountTakenBox(pLoad); }
    // Whether the one load on the deck is held: what an attached input section waits for before
    // it puts its loads onto that pallet.
    int IsReadyForLoad() const override;
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    // A load removed from the held pallet: the output section forgets it too.
    void ForgetHeldObject(CGLElement* pLoad) override;
    void DeleteHeldObjects() override;
    bool GetConnectionCounts(int* pInlets, int* pOutlets) override;
    // The link wizard shows the station as a straight conveyor (shape kind 1), its picture at
    // either end.
    int GetShapeKind() override { return 1; }

    // ---- Values and commands ----
    int GetValue(const std::string& strName, CMessageParam& param) override;
    int SetValue(const std::string& strName, CMessageParam& param) override;
    void ExecuteCommand(CMessage* pMessage) override; // takes the message over

    // ---- Archive, drawing, properties and type defaults ----
    void Serialize(CArchive& ar) override;
    // Once every record is in: whether the held pallet was already announced to its worker.
    void AfterLoad() override;
    void InitializeElement() override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;
    void AddClassProperties(CPropertyList& list) override;
    void WriteProfile(const std::string& strSection, const std::string& strFile) override;
    void ReadProfile(const std::string& strSection, const std::string& strFile) override;

    // ---- Own operations ----
    // A box a worker took by hand off the held pallet: counted when it was the pallet's last.
    virtual void CountTakenBox(CGLElement* pBox);
    virtual void AnswerGetValue(CMessage* pMessage);
    // Characters 10-11 and 8-9 of a shipping-information text (empty and traced when short).
    virtual std::string GetShippingDateDigits2(const std::string& strText);
    virtual std::string GetShippingDateDigits1(const std::string& strText);
    virtual void AddOrderRecord(CShkoDataListEntry* pRecord); // takes it over
    // A pallet of loose goods arriving for its order record: the record keyed by its BarCode
    // becomes the current one and its lines' quantities the count to take off. False (traced)
    // for other loads, without a record or with nothing to take.
    virtual bool BeginOrderRecord(CGLElement* pLoad);
    // The next item of the current record as a carton taken off the pallet of loose goods and
    // offered to the output section; false when the record is done or nothing could be taken.
    virtual bool TakeNextOrderCarton(CGLElement* pLoad);
    // Reports the event to every subscription of that event word; true when any matched.
    virtual bool ReportEvent(const std::string& strEvent, CGLElement* pLoad);
    virtual void FillReportValues(CGLElement* pLoad, CMessage& report);

    int GetGroupNo() { return m_nGroupNo; }
    void SetGroupNo(int n) { m_nGroupNo = n; }
    int GetDePalletCount() { return m_nDePalletCount; }
    void SetDePalletCount(int n) { m_nDePalletCount = n; }
    int GetDePalletCounter() const { return m_nDePalletCounter; }
    int GetLastMarkMode() const { return m_nLastMarkMode; }
    void SetLastMarkMode(int n) { m_nLastMarkMode = n; }
    int GetCountFromLoad() const { return m_bCountFromLoad; }
    void SetCountFromLoad(int b) { m_bCountFromLoad = b != 0 ? 1 : 0; }
    int GetInheritFlags() const { return m_nInheritFlags; }
    void SetInheritFlags(int n) { m_nInheritFlags = n; }
    int GetOrderCheck() const { return m_bOrderCheck; }
    void SetOrderCheck(int b) { m_bOrderCheck = b != 0 ? 1 : 0; }
    int IsHandedOver() const { return m_bHandedOver; }
    std::size_t GetOrderRecordCount() const { return m_OrderRecords.size(); }
    // The one load on the deck (null with none or more than one): what the worker commands
    // that wait at the output section read and release.
    CGLElement* GetHeldLoad();

    // Copies the pallet's attributes chosen by the flags (1 BarCode, 2 Destination,
    // 4 ShiwakeCode) to a child.
    static void CopyPalletAttributes(int nFlags, CGLElement* pChild, CGLElement* pPallet);

protected:
    // The station's field table, which binds the record to these fields.
    friend struct DePalletizingStationFields;
    // For a derived station, which sets its own defaults and reads its own profile section.
    struct SDerived
    {
    };
    explicit CGLDePalletizingStation(SDerived) { SetStationDefaults(); }
    // The defaults of the fields, without reading the type defaults.
    void SetStationDefaults();
    const char* GetProfileSection() const override;
    void UnloadStep(CGLElement* pHead);
    void Release(CGLElement* pHead);
    void RequestPalletJob(CGLElement* pPallet);
    // Hands a child taken off the pallet to the output section; a refused child goes back onto
    // the pallet, as does a taken one while the document keeps children on their pallet.
    enum class EHandedChild
    {
        REFUSED, // back on the pallet as it was
        KEPT,    // shown at the section, still on the pallet: only a box taken by hand counts
        COUNTED, // off the pallet
    };
    EHandedChild HandChildOn(CGLElement* pChild, CGLElement* pPallet);
    void FreeOrderState();
    // The line whose items are being taken: the one before the next line, or the last.
    CObject* CurrentLine() const;
    // Drops line and item references that do not lie in the current record (a damaged file).
    void CheckOrderReferences();
    // True when the loads were drawn (not in a pass that skips what the station holds, nor in
    // Form 4).
    bool DrawStation(CQoremuView* pView, bool bSections) const;

    int m_nDePalletCounter = 0;
    int m_nDePalletCount = 5;
    int m_bOrderCheck = 0;
    int m_nInheritFlags = 0;
    int m_nVersion = 10;
    int m_nLastMarkMode = 1;
    int m_bCountFromLoad = 0;
    std::vector<CShkoDataListEntry*> m_OrderRecords; // owned
    CShkoDataListEntry* m_pOrderRecord = nullptr;    // owned
    std::string m_strSpare = "00";
    // The current record's lines and the current line's items: the record owns them, these
    // only point into it. An order record keeps its pallet key in text 1 and its lines in list 1;
    // a line its product code, quantity and taken quantity in texts 1 to 3 and its items in
    // list 1; an item its quantity in text 1.
    int m_nNextLine = -1; // index into m_Lines; -1 none
    std::vector<CObject*> m_Lines;
    int m_nNextItem = -1; // index into m_Items; -1 none
    std::vector<CObject*> m_Items;
    int m_nLineQuantity = 0;
    int m_nGroupNo = 0;
    int m_nSpare = 0;
    int m_bHandedOver = 0;
};

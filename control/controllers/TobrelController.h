#pragma once

#include "elements/GLElement.h"

#include <string>

class CMessage;
class CTobrelMan;

// The common base of the customer's controllers: a small marker in the model that reads the
// installation's data files and instructs other devices. It holds the file names that every
// controller of the family shares (one value for the whole program), sends the family's
// instruction messages and finds the least busy worker among its linked elements.
class CTobrelController : public CGLElement
{
    DECLARE_SERIAL(CTobrelController)
public:
    // The shared file names, in their property and archive order.
    enum EFile : int
    {
        FILE_SEIHIN_MASTER,
        FILE_STOCK_LOC,
        FILE_HIRA_LOC,
        FILE_DP_LOC,
        FILE_STOCK_ZAIKO,
        FILE_HIRA_ZAIKO,
        FILE_DP_ZAIKO,
        FILE_KOJYO_NYUKO,
        FILE_HOTEN_NYUKO,
        FILE_HOTEN_SYUKO,
        FILE_KYAKUSAKI_SYUKO,
        FILE_WH_ZAIKO,
        FILE_WH_SYUKO,
        FILE_BATCH_DATA,
        FILE_NYUKO_KUBUN,
        FILE_SYUKO_KUBUN,
        FILE_RESERVED, // archived, no property
        FILE_COUNT
    };

    CTobrelController();
    ~CTobrelController() override;

    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void InitializeElement() override;
    void OnDoubleClick() override; // starts linking a referenced device
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    CGLElement* Create() override; // controllers are not duplicated
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; } // takes no loads
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool TakesSteps() override { return true; }

    // ---- Instructions to a device ----
    // Offered to the family's controllers; none of this library's controllers sends them, nor
    // asks for the least busy worker, so a run reaches them only through an installation's own.
    virtual void SendLoadCommand(CGLElement* pTarget, const std::string& strDevice,
                                 const std::string& strComment);
    virtual void SendUnloadCommand(CGLElement* pTarget, const std::string& strDevice,
                                   const std::string& strComment);
    virtual void SendDeliverCommand(CGLElement* pTarget, const std::string& strDevice,
                                    const std::string& strComment);
    virtual void SendPickupFromPalletCommand(CGLElement* pTarget, const std::string& strDevice,
                                             int nCount, const std::string& strNote,
                                             const std::string& strComment);
    virtual void SendAskPickupCommand(CGLElement* pTarget, const std::string& strServer,
                                      const std::string& strCode, int nCount,
                                      const std::string& strNote, const std::string& strComment,
                                      int bReverse);
    virtual void SendAskLoadCommand(CGLElement* pTarget, const std::string& strServer,
                                    const std::string& strCode, int nCount,
                                    const std::string& strComment, int bReverse);
    virtual void SendAskUnloadCommand(CGLElement* pTarget, const std::string& strServer,
                                      const std::string& strComment, int bReverse);
    // The point is in the controller's own frame (y the height); the message carries it in the
    // world frame, computed from the controller's placement, so a run without views sends the
    // same point.
    virtual void SendPositionCommand(CGLElement* pTarget, const std::string& strCommand, float x,
                                     float y, float z, const std::string& strComment);
    // The powered worker with the fewest objects among the linked elements; ties keep the first
    // met. nIndex gets its 1-based place among the linked workers; unchanged when none is found.
    virtual CTobrelMan* FindLeastBusyWorker(int& nIndex);
    virtual int QueryReserved(int /*a*/, int /*b*/) { return 0; }

    // ---- The shared settings ----
    virtual int GetReadyEmulation() { return s_bReadyEmulation; }
    virtual void SetReadyEmulation(int b) { s_bReadyEmulation = b != 0 ? 1 : 0; }
    virtual std::string GetSeihinMaster() { return s_aFiles[FILE_SEIHIN_MASTER]; }
    virtual void SetSeihinMaster(const std::string& str) { s_aFiles[FILE_SEIHIN_MASTER] = str; }
    virtual std::string GetStockLoc() { return s_aFiles[FILE_STOCK_LOC]; }
    virtual void SetStockLoc(const std::string& str) { s_aFiles[FILE_STOCK_LOC] = str; }
    virtual std::string GetHiraLoc() { return s_aFiles[FILE_HIRA_LOC]; }
    virtual void SetHiraLoc(const std::string& str) { s_aFiles[FILE_HIRA_LOC] = str; }
    virtual std::string GetDPLoc() { return s_aFiles[FILE_DP_LOC]; }
    virtual void SetDPLoc(const std::string& str) { s_aFiles[FILE_DP_LOC] = str; }
    virtual std::string GetStockZaiko() { return s_aFiles[FILE_STOCK_ZAIKO]; }
    virtual void SetStockZaiko(const std::string& str) { s_aFiles[FILE_STOCK_ZAIKO] = str; }
    virtual std::string GetHiraZaiko() { return s_aFiles[FILE_HIRA_ZAIKO]; }
    virtual void SetHiraZaiko(const std::string& str) { s_aFiles[FILE_HIRA_ZAIKO] = str; }
    virtual std::string GetDPZaiko() { return s_aFiles[FILE_DP_ZAIKO]; }
    virtual void SetDPZaiko(const std::string& str) { s_aFiles[FILE_DP_ZAIKO] = str; }
    virtual std::string GetKojyoNyuko() { return s_aFiles[FILE_KOJYO_NYUKO]; }
    virtual void SetKojyoNyuko(const std::string& str) { s_aFiles[FILE_KOJYO_NYUKO] = str; }
    virtual std::string GetHotenNyuko() { return s_aFiles[FILE_HOTEN_NYUKO]; }
    virtual void SetHotenNyuko(const std::string& str) { s_aFiles[FILE_HOTEN_NYUKO] = str; }
    virtual std::string GetHotenSyuko() { return s_aFiles[FILE_HOTEN_SYUKO]; }
    virtual void SetHotenSyuko(const std::string& str) { s_aFiles[FILE_HOTEN_SYUKO] = str; }
    virtual std::string GetKyakusakiSyuko() { return s_aFiles[FILE_KYAKUSAKI_SYUKO]; }
    virtual void SetKyakusakiSyuko(const std::string& str) { s_aFiles[FILE_KYAKUSAKI_SYUKO] = str; }
    virtual std::string GetWHZaiko() { return s_aFiles[FILE_WH_ZAIKO]; }
    virtual void SetWHZaiko(const std::string& str) { s_aFiles[FILE_WH_ZAIKO] = str; }
    virtual std::string GetWHSyuko() { return s_aFiles[FILE_WH_SYUKO]; }
    virtual void SetWHSyuko(const std::string& str) { s_aFiles[FILE_WH_SYUKO] = str; }
    virtual std::string GetBatchData() { return s_aFiles[FILE_BATCH_DATA]; }
    virtual void SetBatchData(const std::string& str) { s_aFiles[FILE_BATCH_DATA] = str; }
    virtual std::string GetNyukoKubun() { return s_aFiles[FILE_NYUKO_KUBUN]; }
    virtual void SetNyukoKubun(const std::string& str) { s_aFiles[FILE_NYUKO_KUBUN] = str; }
    virtual std::string GetSyukoKubun() { return s_aFiles[FILE_SYUKO_KUBUN]; }
    virtual void SetSyukoKubun(const std::string& str) { s_aFiles[FILE_SYUKO_KUBUN] = str; }
    static const std::string& GetFile(EFile e) { return s_aFiles[e]; }
    static void SetFile(EFile e, const std::string& str) { s_aFiles[e] = str; }
    // Back to the program's start: every name empty, the flag off (tests reset them so).
    static void ResetSharedSettings();

    // The line written for the last command sent.
    const std::string& GetLastCommandLine() const { return m_strLastCommandLine; }
    int IsConcreteClass() override { return 1; }
    int InitializeDeviceLink() override { return 1; }

    // The start of a run of the family; the base has nothing to start.
    virtual int StartEmulation(CGLElement* /*pStarter*/) { return 1; }

protected:
    // The message with that command word and this controller as sender; null for an empty word.
    CMessage* CreateCommandMessage(const std::string& strCommand);
    // Hands the message to the target, writes its command line and traces the sending.
    // Builds the trace line of a command handed to a target, from the target's name.
    using TraceTextBuilder = std::string (*)(const std::string&);
    void Deliver(CGLElement* pTarget, CMessage* pMessage, TraceTextBuilder pTrace);
    // Builds the command line of a message sent to the target (controller, "D", target, comment,
    // the command's declared text) and answers it.
    std::string LogCommand(CGLElement* pTarget, const std::string& strIgnored,
                           const CMessage& message);
    // The family's marker: a box, a half box on it and a full box again.
    void DrawMarker(int bThird) const;
    // The element base's defaults, then the family's.
    void InitializeController();

    int m_nClassVersion = 5;

private:
    // A command naming a device (a count when given), or one asking a server (a code and a count
    // when given); both end with the comment and are delivered with the trace text.
    void SendDeviceCommand(CGLElement* pTarget, const char* pszCommand,
                           const std::string& strDevice, const int* pCount,
                           const std::string& strComment, TraceTextBuilder pTrace);
    void SendAskCommand(CGLElement* pTarget, const char* pszCommand, const std::string& strServer,
                        const std::string* pCode, int nCount, const std::string& strComment,
                        int bReverse, TraceTextBuilder pTrace);

    std::string m_strLastCommandLine; // not stored
    static std::string s_aFiles[FILE_COUNT];
    static int s_bReadyEmulation;
};

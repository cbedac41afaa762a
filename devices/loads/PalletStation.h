#pragma once

#include "elements/GLElement.h"

#include <cstddef>
#include <optional>
#include <string>

class CGLEditLocationArrow;

// What the palletizing and depalletizing stations share: a short roller deck holding one pallet,
// an optional input and output section the station owns, the deck's conveyor speed, a turn given
// to each arriving load and the deck's style.
class CGLPalletStation : public CGLElement
{
    DECLARE_DYNAMIC(CGLPalletStation)
public:
    bool HoldsAnything() override { return !m_WorkList.empty(); }
    bool TakesSteps() override { return true; }
    // Room at the deck's start: its length when empty, the gap behind the last load while no
    // section serves the station, else none. Asking changes nothing.
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    // Forgets a deleted load or section.
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }

    // ---- Sections ----
    int AttachInputSection(CGLElement* pSection) override;
    int AttachOutputSection(CGLElement* pSection) override;
    // The attached section of that name: the input section when one is attached, else the
    // output section.
    CGLElement* GetControlConnectText(const std::string& strName) override;
    // Editor link points: the inlet at (0, Height, 0) turned back, the outlet at the deck's end.
    int GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    // The deck's ends in the world, answered as a conveyor answers them: the inlet and approach
    // point at (0, Height, 0), the outlet and exit point at (Length, Height, 0); the reference
    // point stays the station's origin. Index 0 only.
    int GetPosition(int nIndex, float* pX, float* pZ, float* pY) override;
    int GetOutletEnd(int nIndex, float* pX, float* pZ, float* pY) override;
    int GetEndPosition(int nIndex, float* pX, float* pZ, float* pY) override;
    int GetInletEnd(int nIndex, float* pX, float* pZ, float* pY) override;
    void GetBoxMax(float* pX, float* pZ, float* pY) override;
    void GetBoxMin(float* pX, float* pZ, float* pY) override;
    // The sections stand at a child place of their own kind (index 0 the input, 1 the output),
    // so that an undone delete of the station gives them back to it attached.
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    CGLElement* GetInputSection() const { return m_pInputSection; }
    CGLElement* GetOutputSection() const { return m_pOutputSection; }

    // ---- Values ----
    // The deck's values: Speed, EntrySpace, Power and ChildCount.
    int GetValue(const std::string& strName, CMessageParam& param) override;
    int SetValue(const std::string& strName, CMessageParam& param) override;
    void GetValueList(std::vector<std::string>& list) override;
    void GetSetValueList(std::vector<std::string>& list) override;
    // A peer's SetValue: the names the station does not take go back marked as an error.
    virtual void AnswerSetValue(CMessage* pMessage);
    float GetConveyerSpeed() override { return m_fConveyerSpeed; }
    void SetConveyerSpeed(float f) override { m_fConveyerSpeed = f; }

    int GetInputRotation() { return m_bInputRotation; }
    void SetInputRotation(int b) { m_bInputRotation = b != 0 ? 1 : 0; }
    float GetInputRotationAngle() const { return m_fInputRotationAngle; }
    void SetInputRotationAngle(float f) { m_fInputRotationAngle = f; }
    int GetDeckStyle() { return m_nDeckStyle; }
    void SetDeckStyle(int n) { m_nDeckStyle = n; }
    // The deck's arrow (the element's mark 1).
    int GetArrow() { return m_nShowMark1; }
    void SetArrow(int b) { m_nShowMark1 = b != 0 ? 1 : 0; }

    // ---- Type defaults ----
    // The station's own section (GetProfileSection), with the keys WriteProfile and ReadProfile
    // name.
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile) = 0;
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile) = 0;

protected:
    virtual const char* GetProfileSection() const = 0;
    // The world point of (x, Height, 0) in the station's frame.
    void DeckPointToWorld(float x, float* pX, float* pZ, float* pY);
    // The rows both stations' field tables hold, which bind the record to these fields.
    template <class> friend struct SPalletStationRows;

    // Removes the loads on the deck and the sections from the document; a station's destructor
    // calls it (unless the document is closing), so that the removal still sees the station
    // whole.
    void RemoveDeckAndSections();
    // The heading in degrees of an edit arrow at (x, y) of the deck that points at the deck's
    // middle line.
    static double ArrowHeadingToDeck(double x, double y);
    // The defaults of the deck both stations start with: its size, its second colour, form and
    // saved words, its conveyor speed, no input rotation and a plate deck.
    void SetDeckDefaults();
    // Puts an arriving load at the deck's start as the station's child with its release mark
    // cleared and, with the input rotation, turns it (wrapped to a full turn with bWrapTurn);
    // the arrival is traced. Taking it into the work list is the caller's.
    void PlaceArrivingLoad(CGLElement* pLoad, bool bWrapTurn);
    // The gap behind the last load on the deck (its X less half its length).
    float RoomBehindLast() const;
    // Whether half of pLoad fits into the room at the deck's start (GetFreeRoom).
    bool HasRoomToArrive(const CGLElement* pLoad) const;
    // Runs the head by fStep toward the deck's end when no element follows the station, and
    // stops it there; true when it was short of the end.
    bool RunHeadToDeckEnd(CGLElement* pHead, float fStep);
    // A load run past its hold position is put back there and marked held.
    static void StopAtHoldPosition(CGLElement* pLoad, float fHold);
    // The version word of a station's record, refused below nFirst or above nNewest (nCurrent
    // when 0): storing writes nCurrent.
    static int SerializeStationVersion(CArchive& ar, int nCurrent, int nFirst,
                                       const char* pszRecord, int nNewest = 0);
    // The station's two section references as its record holds them.
    void SerializeSections(CArchive& ar);
    // Starts drawing the station in its placement, for the caller's glPopMatrix: true when its
    // loads (bChildren) or its shape (bShape) are drawn and its form is not nHiddenForm.
    bool BeginDeckDrawing(CQoremuView* pView, int nHiddenForm, int& bChildren, int& bShape) const;
    // The deck itself, picked as the station.
    void DrawDeck(int bArrow) const;
    // Hands a message to the registered partner its origin names; a message to any other origin
    // cannot be answered: it is traced and freed.
    void DeliverToPartner(CMessage* pMessage);
    // With the station selected for deletion its sections go too; with bTheirLoads they select
    // what they hold as well.
    void SelectSectionsForDeletion(bool bTheirLoads);

    // ---- A deck whose pallet stops at its middle, served by an edit arrow ----
    // The room of such a deck: none at nMaxLoads loads (0 no limit) or while a section serves
    // the station, else the gap behind the last load; on an empty deck its length for a load
    // not longer than it, otherwise that and the next element's room.
    float RoomOfMiddleStopDeck(CGLElement* pLoad, int nMaxLoads);
    // The same asked without a load and without changing anything.
    float PeekRoomOfMiddleStopDeck(int nMaxLoads) const;
    // The room a load arriving at the deck finds: the gap behind the last load, or on an empty
    // deck its length and, for a load not shorter than it, the next element's room.
    float RoomForArrival(CGLElement* pLoad);
    // Runs the released load i of the deck by fStep behind the limit fLimit and hands it to the
    // next element once it reaches the deck's end; i and fLimit then name the next load and
    // its limit.
    void RunOrHandOn(std::size_t& i, float& fLimit, float fStep);
    // What the station does at once when a load it ran on was taken by the next element,
    // before the delivery is traced.
    virtual void OnLoadHandedOn(CGLElement* pLoad);
    // The station's edit arrow with the settings every station's arrow has, named from
    // pszPrefix; null while the station is in no document or has its arrow already.
    CGLEditLocationArrow* NewEditArrow(const char* pszPrefix);
    // Puts the new arrow beside the deck (at fY, turned by fTurn) as the station's first held
    // object and adds it to the document.
    void AddEditArrow(CGLEditLocationArrow* pArrow, float fY, float fTurn);
    // Names the arrow GetCreatedNames reports, once it is made.
    void AppendEditArrowName(std::vector<std::string>& names) const;
    // Turns the arrow toward the deck's middle line (and fExtraTurn further) at the deck's
    // height.
    // bWrap brings the turn into -180..180 degrees; without it the heading stays 0..360.
    void TurnEditArrow(double fExtraTurn, bool bWrap);
    // Removes the arrow from the document, as the station goes.
    void RemoveEditArrow();
    // The shown properties of such a station: the standard ones without the bar code and the
    // third colour, then the deck's style (right after Form with bForm2InForm, else at the end)
    // and the arrow.
    void BuildDeckStandardProperties(CPropertyList& list, bool bForm2InForm);
    // The element's speed, at which such a deck runs, as the first key of the station's section.
    void WriteDeckSpeedDefault(const std::string& strSection, const std::string& strFile);
    void ReadDeckSpeedDefault(const std::string& strSection, const std::string& strFile);

private:
    // The room the loads on the deck leave (see RoomOfMiddleStopDeck); nothing (no value) for an
    // empty deck.
    std::optional<float> RoomOfLoadsHeld(int nMaxLoads) const;

protected:
    CGLElement* m_pOutputSection = nullptr;
    CGLElement* m_pInputSection = nullptr;
    float m_fConveyerSpeed = 2.0f; // m/s
    int m_bInputRotation = 0;
    float m_fInputRotationAngle = 0.0f; // degrees
    int m_nDeckStyle = 0;               // 0 plate, 1 none, 2 rollers
};

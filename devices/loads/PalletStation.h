#pragma once

#include "elements/GLElement.h"

#include <string>

// What the palletizing and depalletizing stations share: a short roller deck holding one pallet,
// an optional input and output section the station owns, the deck's conveyor speed, a turn given
// to each arriving load and the deck's style.
class CGLPalletStation : public CGLElement
{
    DECLARE_DYNAMIC(CGLPalletStation)
public:
    bool HoldsAnything() override { return !m_WorkList.empty(); }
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
    CGLElement* GetInputSection() const { return m_pInputSection; }
    CGLElement* GetOutputSection() const { return m_pOutputSection; }

    // ---- Values ----
    // The deck's values: Speed, EntrySpace, Power and ChildCount.
    int GetValue(const std::string& strName, CMessageParam& param) override;
    int SetValue(const std::string& strName, CMessageParam& param) override;
    void GetValueList(std::vector<std::string>& list) override;
    void GetSetValueList(std::vector<std::string>& list) override;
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

protected:
    // The rows both stations' field tables hold, which bind the record to these fields.
    template <class> friend struct SPalletStationRows;

    // Removes the loads on the deck and the sections from the document; a station's destructor
    // calls it (unless the document is closing), so that the removal still sees the station
    // whole.
    void RemoveDeckAndSections();
    // The heading in degrees of an edit arrow at (x, y) of the deck that points at the deck's
    // middle line.
    static double ArrowHeadingToDeck(double x, double y);

    CGLElement* m_pOutputSection = nullptr;
    CGLElement* m_pInputSection = nullptr;
    float m_fConveyerSpeed = 2.0f; // m/s
    int m_bInputRotation = 0;
    float m_fInputRotationAngle = 0.0f; // degrees
    int m_nDeckStyle = 0;               // 0 plate, 1 none, 2 rollers
};

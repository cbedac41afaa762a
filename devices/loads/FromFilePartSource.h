#pragma once

#include "elements/GLElement.h"

#include <cstdio>
#include <string>

// Makes a box at a fixed interval and gives each the next barcode of a text file, one line per
// box, in file order. A box is handed over only when the next device has room for it; when the
// lines run out no more boxes are made.
class CGLFromFilePartSource : public CGLElement
{
    DECLARE_SERIAL(CGLFromFilePartSource)
public:
    CGLFromFilePartSource();
    ~CGLFromFilePartSource() override;
    CGLFromFilePartSource(const CGLFromFilePartSource&) = delete;
    CGLFromFilePartSource& operator=(const CGLFromFilePartSource&) = delete;

    // Simulation: no GL
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool TakesSteps() override { return true; }

    // Drawing
    void Draw(CQoremuView* pView) const override;

    // Archive, copy and properties
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void Copy(CGLElement* pTarget) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;

    // ---- Settings ----
    std::string GetDataFile() { return m_strDataFileName; }
    void SetDataFile(const std::string& str) { m_strDataFileName = str; }
    float GetPartFrequency() { return m_fPartFrequency; }
    void SetPartFrequency(float f) { m_fPartFrequency = f; }
    int GetAddBoxInterval() { return m_nAddBoxInterval; }
    void SetAddBoxInterval(int n) { m_nAddBoxInterval = n; }
    int GetRandom() { return m_bRandom; }
    void SetRandom(int b) { m_bRandom = b != 0 ? 1 : 0; }
    std::string GetSourceBarCode() { return m_strBarCode; }
    void SetSourceBarCode(const std::string& str) { SetBarCode(str); }
    float GetInterval() const { return m_fInterval; }
    void SetInterval(float f) { m_fInterval = f; }
    float GetBoxLength() { return m_fBoxLength; }
    float GetBoxHeight() { return m_fBoxHeight; }
    float GetBoxWidth() { return m_fBoxWidth; }
    void SetBoxSize(float fLength, float fHeight, float fWidth);

    // ---- State (tests, benchmarks) ----
    float GetElapsedTime() const { return m_fElapsed; }
    bool IsFileOpen() const { return m_bFileOpen != 0; }
    CGLElement* GetWaitingBox() const { return m_pWaitingBox; }

private:
    void DropWaitingBox();
    void NameWaitingBox();      // each try names the box as a new one would be named
    void GiveBackWaitingName(); // a try that made no box hands its name back to the document
    void CloseFile();

    int m_bRandom = 0; // stored only
    int m_nVersion = 2;
    std::string m_strDataFileName = ".\\partsource.dat";
    std::FILE* m_pFile = nullptr;
    int m_bFileOpen = 0;
    float m_fPartFrequency = 60.0f;                                     // stored and copied only
    float m_fElapsed = 0.0f;                                            // s since the last box
    float m_fInterval = 1.0f;                                           // s between boxes
    float m_fBoxHeight = 0.1f, m_fBoxLength = 0.1f, m_fBoxWidth = 0.1f; // m
    float m_fBoxColor[3] = {0.7f, 0.1f, 0.2f};
    int m_nAddBoxInterval = 0; // 1: the interval clock stops while the next device has no room
    // The box made for the next hand-over while it cannot go yet (no room, no data file, no line
    // left). Kept rather than made and deleted again every sub-step; it is not in the model
    // until handed over, and between tries it holds no name (each try takes one).
    CGLElement* m_pWaitingBox = nullptr;
};

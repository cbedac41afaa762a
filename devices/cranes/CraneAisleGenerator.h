#pragma once

#include "document/CraneAisleParameters.h"

#include <vector>

class CGLElement;
class CQoremuDoc;

// Lays out a whole storage block at a clicked point in one go: a row of stacker cranes along +X,
// each with an output and an input station, and per in/out level one closed conveyor loop on the
// +Y side that merges each crane's output into the line, branches the line at its input, turns
// at the far end, comes back on a return line and turns into its own start. Everything is built
// and added to the model while the generator is constructed; nothing is recorded for undo.
class CCraneAisleGenerator
{
public:
    // x, y: the clicked point (the clicked height is not used). The lists are copied and sized
    // to the counts (missing entries take their defaults); counts below 1 build nothing.
    CCraneAisleGenerator(float x, float fHeight, float y, CQoremuDoc& doc,
                         const SCraneAisleParameters& values);

    // The cranes made, in order along +X.
    const std::vector<CGLElement*>& GetCranes() const { return m_Cranes; }
    // The first piece of each level's loop (null where a level's first station was refused).
    const std::vector<CGLElement*>& GetLineStarts() const { return m_LineStarts; }
    float GetPitch() const { return m_fPitch; }

private:
    void BuildLoops();
    CGLElement* CreateCrane(float x, float y);
    CGLElement* MakeStation(CGLElement* pCrane, int bOutput, bool bByClassName);
    CGLElement* AddOutputJunction(CGLElement* pCrane, CGLElement* pPrev);
    CGLElement* AddInputJunction(CGLElement* pCrane, CGLElement* pPrev);
    CGLElement* AddFarTurn(CGLElement* pPrev);
    CGLElement* AddReturnLine(CGLElement* pPrev);
    CGLElement* AddNearTurn(CGLElement* pPrev);
    float GetConnectorLength() const;
    float GetReturnPieceLength() const;
    // Document, width and height, then the device link and the model.
    void Finish(CGLElement* p);
    // Forward loops link A to B; reverse loops B to A.
    void Link(CGLElement* pA, CGLElement* pB);

    CQoremuDoc& m_Doc;
    SCraneAisleParameters m_Values;
    bool m_bForward = true;
    float m_fX0 = 0.0f, m_fY0 = 0.0f;
    float m_fW = 1.1f;         // m, piece width
    float m_fHeight = 0.5f;    // m, the current level's conveyor height
    float m_fPitch = 0.0f;     // m, crane pitch
    float m_fAllowance = 1.5f; // m, turn allowance
    int m_bLastCrane = 0;
    CGLElement* m_pLineStart = nullptr;
    std::size_t m_nNextCrane = 0; // cursor into the CraneNo and BankStart lists
    std::vector<CGLElement*> m_Cranes;
    std::vector<CGLElement*> m_LineStarts;
};

// Registers command 33860: the layout dialog, then the aisle at the next click.
void RegisterCraneAisleCommand();

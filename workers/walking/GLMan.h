#pragma once

#include "elements/GLElement.h"

#include <array>
#include <string>

class CGL3DSGraphic;

// Replaces a figure's mesh (deleting the one it had) by the mesh read from strPath, scaled by
// scale thousandths and placed and turned by position and rotation; the mesh element tells the
// user about a file it cannot read.
void ReplaceFigureMesh(CGLElement& figure, CGL3DSGraphic*& pMesh,
                       const std::array<float, 3>& position, const std::array<float, 3>& scale,
                       const std::array<float, 3>& rotation, const std::string& strPath);

// A worker figure standing in a conveyor line like a short conveyor: the element before it
// hands it a load, it carries the load along its course (Length) during the first half of the
// cycle time, waits turned at the course end until the next device takes the load, and walks
// back during the second half. The course start is its input point, the course end its output
// point. It has no script and no job handling. The time into the cycle is the base's saved
// float.
class CGLMan : public CGLElement
{
    DECLARE_SERIAL(CGLMan)
public:
    CGLMan();
    ~CGLMan() override;

    // Motion states.
    enum : int
    {
        STATE_READY = 0,
        STATE_WALKING_BACK = 1,
        STATE_CARRYING = 2,
        STATE_HANDING_OVER = 3,
    };

    // Simulation: no GL, no Qt
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void OnElementDeleted(CGLElement* pGone) override;
    // A load given back to the figure (an undone delete) is carried on from the point of the
    // cycle where the delete found it (FindChildPlaceState keeps it for the undo); without that
    // point it is carried out from the start.
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    void FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal) override;
    void RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal) override;
    bool HearsOfEveryDeletion() const override { return true; }
    int IsWorker() override { return 1; }
    // The course start (reference and input point) and the course end (output point), in the
    // world, from the figure's placement.
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;
    void GetBoxMin(float* pX, float* pZ, float* pY) override;
    void GetBoxMax(float* pX, float* pZ, float* pY) override;
    // Where a load in the figure's hands sits relative to its position, turned with the figure.
    void GetLoadAnchorOffset(float* pX, float* pHeight, float* pY);

    // Where the figure stands along its course (0 at the start, -Length at the end) and how far
    // it is turned (degrees) at this point of the cycle.
    struct SCoursePose
    {
        float fAlong = 0.0f;
        float fTurn = 0.0f;
    };
    SCoursePose GetCoursePose() const;

    // Drawing: reads state only
    void Draw(CQoremuView* pView) const override;

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    int ReadDataFile(int nCount, const std::vector<std::string>& names) override;
    void ShowContextMenu() override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    void WriteProfileDefaults(const std::string& strSection, const std::string& strFile);
    void ReadProfileDefaults(const std::string& strSection, const std::string& strFile);

    int GetState() const { return m_nState; }
    CGLElement* GetHeldLoad() const { return m_pHeldObject1; }
    float GetElapsed() const { return m_fSavedFloat; }
    bool UsesMesh() const { return m_bUseMesh; }
    const CGL3DSGraphic* GetMesh() const { return m_pMesh; }
    float GetCourseLength() { return m_fLength; }
    void SetCourseLength(float fValue) { m_fLength = fValue; }
    float GetBoxXPosn() { return m_afBoxOffset[0]; }
    void SetBoxXPosn(float fValue) { m_afBoxOffset[0] = fValue; }
    float GetBoxYPosn() { return m_afBoxOffset[1]; }
    void SetBoxYPosn(float fValue) { m_afBoxOffset[1] = fValue; }
    float GetBoxZPosn() { return m_afBoxOffset[2]; }
    void SetBoxZPosn(float fValue) { m_afBoxOffset[2] = fValue; }

private:
    void WorldPoint(float fAlong, float* pX, float* pZ, float* pY);
    void DrawFigure(CQoremuView* pView, int bBody, int bContents) const;
    void DrawHeldLoadAt(CQoremuView* pView, float x, float y, float z) const;

    std::array<float, 3> m_afBoxOffset{}; // BoxXPosn, BoxYPosn, BoxZPosn
    int m_nState = STATE_READY;
    int m_nClassVersion = 4;
    std::array<int, 2> m_anReserved{}; // kept in the record only
    std::string m_strMeshFile = "man.3ds";
    CGL3DSGraphic* m_pMesh = nullptr;                     // owned
    std::array<float, 3> m_afMeshScale{1.0f, 1.0f, 1.0f}; // thousandths
    std::array<float, 3> m_afMeshPosition{};
    std::array<float, 3> m_afMeshRotation{};
    bool m_bUseMesh = false; // only a record sets it
};

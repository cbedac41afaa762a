#pragma once

#include "devices/conveyors/GLInputSection.h"

// An inlet of a compact sorter. It holds no load itself: a conveyor (mode 1) or a worker
// (mode 0) that wants to give a load asks it for room, the inlet asks its sorter section for a
// tray passing at the right moment, remembers that tray and passes the room question and then
// the load to it.
class CGLSorterInputSection : public CGLInputSection
{
    DECLARE_SERIAL(CGLSorterInputSection)
public:
    enum : int
    {
        MODE_WORKERS = 0,
        MODE_CONVEYORS = 1,
    };

    CGLSorterInputSection();
    CGLSorterInputSection(float x, float z, float y, const std::string& strName, int nNumber,
                          CElementDocServices* pDocument, CGLElement* pParent);

    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override
    {
        return 0.0f;
    } // finds a tray by the load
    int AddBox(CGLElement* pLoad) override;
    // A sorter inlet of its own (an input section's copy would be a plain section).
    CGLElement* Create() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    float GetSorterOffset() override { return GetLocalX(); }
    // Its centre point, where a walking figure heads: (h / 2, 0, Width / 2) in its own frame.
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;
    void Draw(CQoremuView* pView) const override;

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;

    CGLElement* GetReceiver() const { return m_pReceiver; }
    int GetInputMode() const { return m_nInputMode; }
    void SetInputMode(int n);
    // A conveyor-fed inlet keeps its Length at its wedge's long edge, Width / sin(angle), which the
    // sorter's tray window reads; a length typed for it gives way to that.
    void SetLength(float fValue) override;
    void SetWidth(float fValue) override;
    float GetInputAngle() const { return m_fInputAngle; }
    // On a conveyor-fed inlet an angle of no size becomes the global tolerance.
    void SetInputAngle(float fAngle);

private:
    // Whether the asker may give its load now: a conveyor whose load has reached its end, or a
    // worker standing ready to put it down.
    bool AskerIsReady(CGLElement* pFrom, CGLElement* pLoad);
    // Half the extent along the sorter line.
    float HalfExtent() const;
    // Its ends are those of what it draws, -h and +h along the line.
    bool GetEndPointsAlong(float& fEntryX, float& fExitX) const override;
    void FitLengthToWedge();

    int m_nInputMode = MODE_WORKERS;
    CGLElement* m_pReceiver = nullptr; // the tray chosen by the last room query
    float m_fInputAngle = 30.0f;       // degrees, where a conveyor meets the sorter line
    int m_nSorterInputVersion = 1;
};

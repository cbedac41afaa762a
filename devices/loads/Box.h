#pragma once

#include "elements/BASEWork.h"

#include <cstddef>
#include <new>
#include <string>
#include <vector>

// The simplest load: one box or cylinder that sources make, devices carry and sinks absorb.
class CGLBox : public CBASEWork
{
    DECLARE_SERIAL(CGLBox)
public:
    CGLBox();
    CGLBox(float x, float fHeight, float y, const std::string& strName,
           const std::string& strBarCode, int nId, float fLength, float fBoxHeight, float fWidth,
           float r, float g, float b, CGLElement* pParent);
    ~CGLBox() override;

    // Boxes are made and absorbed all through a run: the storage of an absorbed box is kept for
    // the next one instead of going back to the heap.
    static void* operator new(std::size_t nSize, std::align_val_t nAlign);
    static void operator delete(void* p, std::size_t nSize, std::align_val_t nAlign) noexcept;
    // Asks the memory for the storage the next box will be made in, to be written, and answers
    // where it lies (null where that is not known): a source that made a box asks it for the
    // next, whichever source makes that.
    static const void* PrefetchNextStorage();

    // Archive, life cycle and drawing
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void Draw(CQoremuView* pView) const override;
    void AddClassProperties(CPropertyList& list) override;
    int ResetForRun() override;
    int InitializeDeviceLink() override; // clamps the segment count

    // Own operations
    virtual int GetSegmentCount() { return m_nSegmentCount; }
    virtual void SetSegmentCount(int n) { m_nSegmentCount = n; }
    std::string GetPendingDestination() const { return m_strPendingDestination; }
    void SetPendingDestination(const std::string& str) { m_strPendingDestination = str; }
    std::vector<CObject*>& GetOwnedObjects() { return m_OwnedObjects; }

    // The three world-position values (what was last set; the box never computes them)
    float GetXworldPosition() { return m_fOriginX; }
    void SetXworldPosition(float f) { m_fOriginX = f; }
    float GetYworldPosition() { return m_fOriginY; }
    void SetYworldPosition(float f) { m_fOriginY = f; }
    float GetZworldPosition() { return m_fOriginZ; }
    void SetZworldPosition(float f) { m_fOriginZ = f; }

private:
    void DeleteOwnedObjects();

    int m_nSegmentCount = 20;             // sides of the cylinder forms
    int m_nVersion = 6;                   // record version written
    std::vector<CObject*> m_OwnedObjects; // owned; deleted with the box and at every run reset
    std::string m_strPendingDestination;  // not archived
};

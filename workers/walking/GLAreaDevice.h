#pragma once

#include "elements/GLElement.h"

#include <array>
#include <string>

// A flat region of a floor (Form 0 rectangle of Length x Width, 1 circle of radius Length, 2
// triangle of the sides Length and Width at the triangle angle, its centroid at the position)
// that names an instruction process and a priority. The document asks it whether a worker's
// floor point lies inside; it also answers whether a worker is beyond the admitted first
// entries of its worker list (its work list). It holds no loads and takes no steps.
class CGLAreaDevice : public CGLElement
{
    DECLARE_SERIAL(CGLAreaDevice)
public:
    CGLAreaDevice();
    ~CGLAreaDevice() override;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int ResetForRun() override;
    void DeleteHeldObjects() override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;
    float GetDimensionOffset(int nKind, int bUpper) override;
    float GetDimensionOffset2(int bWrite, int nKind, float fValue) override;
    void SetAngle(float fAngle) override { m_fTriangleAngle = fAngle; }
    float GetAngle() override { return m_fTriangleAngle; }

    std::string GetAreaName() override { return m_strProcessName; }
    int GetProcessPriority() override { return m_nPriority; }
    // x and y come as floats: every caller holds the worker's float position, so doubles would
    // carry nothing more.
    int IsPointInside(CGLElement* pWorker, float x, float y) override;
    int IsInstructionProcess() override { return 1; }

    virtual void UpdateCorners();
    virtual void SetProcessName(const std::string& strName) { m_strProcessName = strName; }
    virtual void SetProcessPriority(int nPriority) { m_nPriority = nPriority; }
    // True with no worker, or when the worker is not among the first (admission count) entries
    // of the worker list.
    bool IsOutsideAdmission(CGLElement* pWorker);
    void SetAdmissionCount(int n) { m_nAdmissionCount = n; }
    int GetAdmissionCount() const { return m_nAdmissionCount; }
    void SetNotPickable(int b) { m_bNotPickable = b; }
    double GetCornerX(int i) const { return m_adCornerX[static_cast<std::size_t>(i & 3)]; }
    double GetCornerY(int i) const { return m_adCornerY[static_cast<std::size_t>(i & 3)]; }

private:
    // The triangle's local corner offset, so that its centroid is at the origin.
    void TriangleOrigin(double& cx, double& cy) const;
    bool PlacementChanged() const;

    std::array<double, 4> m_adCornerX{};
    std::array<double, 4> m_adCornerY{};
    double m_dCentreX = 0.0, m_dCentreY = 0.0;
    // The document keeps its process areas in rising priority, so where areas overlap the
    // lowest priority number is the one a worker stands in.
    int m_nPriority = 0;
    std::string m_strProcessName;
    float m_fTriangleAngle = 90.0f;
    int m_bNotPickable = 0;
    int m_nAdmissionCount = 0;
    int m_nVersion = 4;
    // The placements the corners were computed for, the area's own and those of the frames it
    // is placed in (a group it belongs to): the corners follow the area when any of them
    // changes. A chain deeper than these entries is computed again on every question.
    static constexpr std::size_t kFrameEntries = 8;
    struct SFramePlacement
    {
        const CGLElement* pElement = nullptr;
        std::array<float, 6> afPlacement{};
    };
    std::array<float, 9> m_afCornerPlacement{};
    std::array<SFramePlacement, kFrameEntries> m_aFramePlacements{};
    bool m_bCornersValid = false;
};

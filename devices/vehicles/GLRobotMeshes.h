#pragma once

class CGL3DSGraphic;
class CGLElement;
class CQoremuView;

// The six meshes of the articulated robot's 3DS form (base, column, lower arm, upper arm, wrist,
// hand), made from the program's "CAD3ds" resources 426 to 430 and 432.
class CRobotMeshes
{
public:
    enum : int
    {
        BASE,
        COLUMN,
        LOWER_ARM,
        UPPER_ARM,
        WRIST,
        HAND,
        COUNT
    };

    CRobotMeshes() = default;
    ~CRobotMeshes() { Drop(); }
    CRobotMeshes(const CRobotMeshes&) = delete;
    CRobotMeshes& operator=(const CRobotMeshes&) = delete;

    // Makes each missing mesh for the robot (its document, number and name; the robot as parent)
    // and gives all six the robot mesh scale and no rotation.
    void Create(CGLElement* pRobot);
    void Drop();
    // Colours the materials by the robot's three colours.
    void Colour(const CGLElement* pRobot);
    bool Complete() const;
    const CGL3DSGraphic* Get(int nPart) const { return m_apMeshes[nPart]; }
    // Draws one mesh under the robot's pick name; nothing when it is missing.
    void Draw(int nPart, CQoremuView* pView, int nPickName) const;

private:
    CGL3DSGraphic* m_apMeshes[COUNT] = {};
};

#pragma once

#include <array>
#include <memory>

class CGL3DSGraphic;
class CGLElement;
class CQoremuView;

// The five meshes of a mesh-built worker figure, in the order body, upper arm of the +x arm,
// upper arm of the -x arm, forearm of the +x arm, forearm of the -x arm. A part may be missing
// (null): it is not drawn.
using CMeshWorkerParts = std::array<std::unique_ptr<CGL3DSGraphic>, 5>;

// Loads the parts of the figure of worker Form 20 or 21 from the program's meshes, each a mesh
// element of the worker (its document, number and name; the worker its parent device). Any
// other Form leaves no parts. Answers whether all five loaded.
bool LoadMeshWorkerParts(CGLElement* pWorker, int nForm, CMeshWorkerParts& parts);

// The person of Form 20 (A) or 21 (B) at the current matrix, each part drawn under the
// worker's pick name. The arms bend by fShoulder and fElbow (degrees) as the box figure's do;
// pose bit 0x10 puts the +x arm, bit 0x20 the -x arm into the carrying pose (130, -50). The
// hand-held device is not shown. The caller's matrix is unchanged afterwards.
void DrawMeshWorkerFigureA(const CGLElement* pWorker, const CMeshWorkerParts& parts,
                           CQoremuView* pView, int nDrawMode, int nSolid, float fShoulder,
                           float fElbow, const CGLElement* pDevice, unsigned char bPose);
void DrawMeshWorkerFigureB(const CGLElement* pWorker, const CMeshWorkerParts& parts,
                           CQoremuView* pView, int nDrawMode, int nSolid, float fShoulder,
                           float fElbow, const CGLElement* pDevice, unsigned char bPose);

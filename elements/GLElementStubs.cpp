#include "elements/GLElement.h"


CLocalMatrixCalculator* CGLElement::CreateLocalFrame(CQoremuView* /*pView*/)
{
    return nullptr;
}

void CGLElement::ClearLocalFrame()
{
    
}

void CGLElement::SaveGLMatrix()
{
    
}

int CGLElement::LoadGLMatrix()
{
    return 0;
}





void CGLElement::BuildFrameMatrixFrom(int /*nStart*/, double* /*pMatrix*/)
{
    
}






CElementUndoState* CGLElement::CreateUndoState()
{
    return nullptr;
}

void CGLElement::SaveUndoState(CElementUndoState& /*state*/)
{
    
}

void CGLElement::RestoreUndoState(const CElementUndoState& /*state*/)
{
    
}

void CGLElement::GetStorageLocation(int* /*pBank*/, int* /*pBay*/, int* /*pLevel*/)
{
    
}

CElementChildList* CGLElement::CreateChildList()
{
    return nullptr;
}

void CGLElement::UpdateChildList(const CElementList& /*elements*/)
{
    
}

void CGLElement::DeleteChildList()
{
    
}

void CGLElement::NotifyConnectionsDeleted()
{
    
}

void CGLElement::OnDoubleClick()
{
    
}

void CGLElement::RebuildNameMaps(const CElementList& /*elements*/, CElementList& /*dropped*/)
{
    
}

void CGLElement::ProjectToScreen(CQoremuView* /*pView*/, double /*x*/, double /*y*/, double /*z*/, float* /*pX*/, float* /*pY*/, float* /*pZ*/)
{
    
}

void CGLElement::UpdateScreenPosition(const float* /*pReference*/, const float* /*pRotation3x3*/)
{
    
}

int CGLElement::SelectWithGroup(int /*bSelect*/)
{
    return 0;
}

int CGLElement::ApplyStateColor(float /*r*/, float /*g*/, float /*b*/)
{
    return 0;
}

void CGLElement::ApplyColor()
{
    
}

void CGLElement::DrawOctagon(float /*fRadius*/, float /*fHeight*/, int /*bSolid*/)
{
    
}


float CGLElement::GetPlacedPositionX()
{
    return 0.0f;
}

float CGLElement::GetPlacedPositionZ()
{
    return 0.0f;
}

float CGLElement::GetPlacedPositionY()
{
    return 0.0f;
}

void CGLElement::DrawBoxShape(float /*fWidth*/, float /*fLength*/, float /*fHeight*/, int /*bSolid*/)
{
    
}

void CGLElement::DrawCylinderShape(float /*fRadius*/, float /*fHeight*/, int /*nSides*/, int /*bSolid*/)
{
    
}

void CGLElement::DrawSolidBox(float /*fWidth*/, float /*fLength*/, float /*fHeight*/, int /*bSolid*/)
{
    
}

void CGLElement::HighlightNeighbours(int /*bOn*/)
{
    
}

bool CGLElement::RemoveNeighbourEverywhere(CGLElement* /*pElement*/)
{
    return false;
}

CGLElement* CGLElement::ConnectWithConveyor(CGLElement* /*pTarget*/, int /*nOwnEnd*/, int /*nTargetEnd*/)
{
    return nullptr;
}

void CGLElement::SetGLColor(float /*r*/, float /*g*/, float /*b*/)
{
    
}

void CGLElement::SetGLColorD(double /*r*/, double /*g*/, double /*b*/)
{
    
}

void CGLElement::SetGLColorV(const float* /*pRGB*/)
{
    
}

void CGLElement::DrawDrawingData(CQoremuView* /*pView*/)
{
    
}

void CGLElement::RenderDrawingData(CQoremuView* /*pView*/, float /*sx*/, float /*sy*/, float /*sz*/)
{
    
}

void CGLElement::MeasureDrawingData(CDXFDataEntry* /*pData*/, float* /*pX*/, float* /*pZ*/, float* /*pY*/)
{
    
}

int CGLElement::AddControlConnection(int /*bConnect*/)
{
    return 0;
}

void CGLElement::RemoveFromLists(CGLElement* /*pElement*/)
{
    
}

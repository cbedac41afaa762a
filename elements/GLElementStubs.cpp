#include "elements/GLElement.h"

void CGLElement::SetFloor(int /*nFloor*/)
{
    
}

void CGLElement::SetTranslucency(int /*bOn*/, float /*fAlpha*/)
{
    
}

CGLElement* CGLElement::FindWorkAtX(double /*x*/)
{
    return nullptr;
}

int CGLElement::ResetStepMark()
{
    return 0;
}

bool CGLElement::LogPositionReceived(double /*dTime*/, int /*nReserved*/, double /*x*/, double /*z*/, double /*y*/)
{
    return false;
}

std::string CGLElement::GetMapText()
{
    return {};
}

bool CGLElement::CollectCartonBoxes(CElementList& /*out*/)
{
    return false;
}

bool CGLElement::HasNextLink(int /*nKind*/)
{
    return false;
}

bool CGLElement::HasPreviousLink(int /*nKind*/)
{
    return false;
}

CLocalMatrixCalculator* CGLElement::CreateLocalFrame(CQoremuView* /*pView*/)
{
    return nullptr;
}

void CGLElement::ClearLocalFrame()
{
    
}

void CGLElement::CompactSlots()
{
    
}

int CGLElement::CountSlotObjects()
{
    return 0;
}

bool CGLElement::HasLockedAncestor()
{
    return false;
}

CGLElement* CGLElement::GetSlotObject(int /*nSlot*/)
{
    return nullptr;
}

CGLElement* CGLElement::DetachFromSlot(int /*nSlot*/)
{
    return nullptr;
}

void CGLElement::SetSlotArray(CElementList* /*pArray*/)
{
    
}

void CGLElement::SaveGLMatrix()
{
    
}

int CGLElement::LoadGLMatrix()
{
    return 0;
}

void CGLElement::GetDefaultCameraPose(float* /*pX*/, float* /*pZ*/, float* /*pY*/, float* /*pRotX*/, float* /*pRotZ*/, float* /*pRotY*/)
{
    
}

int CGLElement::AttachToSlot(CGLElement* /*pObject*/, int* /*pSlot*/)
{
    return 0;
}

int CGLElement::GetAttachedDepth()
{
    return 0;
}

void CGLElement::BuildFrameMatrix(double* /*pMatrix*/)
{
    
}

void CGLElement::BuildInverseFrameMatrix(double* /*pMatrix*/)
{
    
}

void CGLElement::BuildFrameMatrixFrom(int /*nStart*/, double* /*pMatrix*/)
{
    
}

void CGLElement::LocalToWorld(CVect3f& /*point*/)
{
    
}

void CGLElement::WorldToLocalChain(CVect3f& /*point*/)
{
    
}

void CGLElement::WorldToLocalChainFrom(CVect3f& /*point*/, CGLElement* /*pChild*/)
{
    
}

void CGLElement::WorldToLocal(CVect3f& /*point*/)
{
    
}

void CGLElement::GetPlacedPosition(float* /*pX*/, float* /*pZ*/, float* /*pY*/)
{
    
}

CGLElement* CGLElement::GetTopParent()
{
    return nullptr;
}

bool CGLElement::RemoveUndoCommand(CUndoCommand* /*pCommand*/)
{
    return false;
}

void CGLElement::RemoveUndoCommands(const CUndoCommandList& /*commands*/)
{
    
}

bool CGLElement::RemoveRedoCommand(CUndoCommand* /*pCommand*/)
{
    return false;
}

void CGLElement::RemoveRedoCommands(const CUndoCommandList& /*commands*/)
{
    
}

bool CGLElement::HasUndoRecords()
{
    return false;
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

void CGLElement::PushUndo(CUndoCommand* /*pCommand*/)
{
    
}

CUndoCommand* CGLElement::GetLastUndo()
{
    return nullptr;
}

CUndoCommand* CGLElement::GetFirstUndo()
{
    return nullptr;
}

CUndoCommand* CGLElement::GetLastRedo()
{
    return nullptr;
}

int CGLElement::DropOldestRedo()
{
    return 0;
}

int CGLElement::DropOldestUndo()
{
    return 0;
}

void CGLElement::RedoLast()
{
    
}

void CGLElement::DeleteRedoList()
{
    
}

void CGLElement::DeleteUndoList()
{
    
}

void CGLElement::PushRedo(CUndoCommand* /*pCommand*/)
{
    
}

void CGLElement::DisconnectPrevious()
{
    
}

void CGLElement::DisconnectNext()
{
    
}

void CGLElement::GetStorageLocation(int* /*pBank*/, int* /*pBay*/, int* /*pLevel*/)
{
    
}

void CGLElement::TranslateBox(float /*dx*/, float /*dy*/, float /*dz*/)
{
    
}

void CGLElement::CopyPositionFrom(CGLElement* /*pSource*/)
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

int CGLElement::SetAttribute(const std::string& /*strKey*/, const std::string& /*strValue*/)
{
    return 0;
}

void CGLElement::RemoveAttribute(const std::string& /*strKey*/)
{
    
}

void CGLElement::DeleteAttributes()
{
    
}

CGLElement* CGLElement::FindWork(int /*nDepth*/, const std::string& /*strKey*/, int /*nRemove*/, int /*nKeyKind*/)
{
    return nullptr;
}

CGLElement* CGLElement::FindWorkInList(CElementList& /*list*/, int /*nDepth*/, const std::string& /*strKey*/, int /*nRemove*/, int /*nKeyKind*/)
{
    return nullptr;
}

bool CGLElement::CollectEmptyByKey(int /*nDepth*/, const std::string& /*strKey*/, CElementList& /*out*/)
{
    return false;
}

bool CGLElement::CollectByKey(int /*nDepth*/, const std::string& /*strKey*/, CElementList& /*out*/)
{
    return false;
}

bool CGLElement::SearchTree(int /*nDepth*/, const std::string& /*strKey*/, const std::string& /*strKey2*/, CElementList& /*out*/)
{
    return false;
}

void CGLElement::ForwardToNext(float /*fDt*/, int /*nFlag*/, CGLElement* /*pNext*/, CGLElement* /*pOrigin*/)
{
    
}

void CGLElement::MarkStepDone()
{
    
}

void CGLElement::NotifyConnectionsDeleted()
{
    
}

bool CGLElement::HoldsAnything()
{
    return false;
}

void CGLElement::OnDoubleClick()
{
    
}

void CGLElement::UndoLast()
{
    
}

void CGLElement::HighlightLinks(int /*bOn*/)
{
    
}

int CGLElement::FindWorkByBarCode(CGLElement** /*ppOut*/, const std::string& /*strCode*/)
{
    return 0;
}

CGLElement* CGLElement::FindLocationByBarCode(const std::string& /*strCode*/, int /*nWhich*/)
{
    return nullptr;
}

void CGLElement::RebuildNameMaps(const CElementList& /*elements*/, CElementList& /*dropped*/)
{
    
}

void CGLElement::DetachFromTargets()
{
    
}

void CGLElement::RemoveConnectionsNamed(const std::string& /*strName*/)
{
    
}

void CGLElement::RemoveIncomingConnectionsNamed(const std::string& /*strName*/)
{
    
}

int CGLElement::GetPosition(int /*nIgnored*/, float* /*pX*/, float* /*pZ*/, float* /*pY*/)
{
    return 0;
}

void CGLElement::GetPositionAsDouble(CGLElement* /*pIgnored*/, double* /*pX*/, double* /*pZ*/, double* /*pY*/)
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

int CGLElement::SetSelected(int /*bSelected*/)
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

void CGLElement::SetHighlight(int /*nCode*/)
{
    
}

void CGLElement::DeleteHeldObjects()
{
    
}

void CGLElement::RemoveNeighbour(const std::string& /*strName*/)
{
    
}

void CGLElement::DetachFromNeighbours()
{
    
}

void CGLElement::DetachFromSources()
{
    
}

void CGLElement::RemoveTarget(CGLElement* /*pElement*/)
{
    
}

void CGLElement::RemoveSource(CGLElement* /*pElement*/)
{
    
}

void CGLElement::RemoveConnectionsTo(CGLElement* /*pElement*/)
{
    
}

void CGLElement::RemoveIncomingConnectionsFrom(CGLElement* /*pElement*/)
{
    
}

void CGLElement::RemoveConnectionsNamedLocal(const std::string& /*strName*/)
{
    
}

void CGLElement::RemoveIncomingNamedLocal(const std::string& /*strName*/)
{
    
}

void CGLElement::RemoveNeighbour2(const std::string& /*strName*/)
{
    
}

void CGLElement::DetachFromNeighbours2()
{
    
}

void CGLElement::ExecuteCommand(CMessage* /*pMessage*/)
{
    
}

void CGLElement::DrawOctagon(float /*fRadius*/, float /*fHeight*/, int /*bSolid*/)
{
    
}

int CGLElement::GetWorkCount()
{
    return 0;
}

CGLElement* CGLElement::PopLastWork()
{
    return nullptr;
}

void CGLElement::InitializeElement()
{
    
}

void CGLElement::ClearPreviousLinksTo(CGLElement* /*pElement*/)
{
    
}

void CGLElement::ClearNextLinkTo(CGLElement* /*pElement*/)
{
    
}

void CGLElement::ClearBranchNextLinkTo(CGLElement* /*pElement*/)
{
    
}

void CGLElement::ClearBranchNext2LinkTo(CGLElement* /*pElement*/)
{
    
}

void CGLElement::ClearPreviousBranchLinkTo(CGLElement* /*pElement*/)
{
    
}

void CGLElement::ClearPreviousBranch2LinkTo(CGLElement* /*pElement*/)
{
    
}

void CGLElement::ReceiveTransportInstruction(CMessage* /*pMessage*/)
{
    
}

int CGLElement::ResetForRun()
{
    return 0;
}

void CGLElement::ShowContextMenu()
{
    
}

void CGLElement::MoveBy(float /*dx*/, float /*dz*/, float /*dy*/)
{
    
}

void CGLElement::SetNameNumber(int /*n*/)
{
    
}

int CGLElement::Rename(const std::string& /*strName*/, int /*bCheck*/)
{
    return 0;
}

void CGLElement::SetDocument(CElementDocServices* /*pDocument*/)
{
    
}

void CGLElement::SetPower(int /*nValue*/)
{
    
}

void CGLElement::AddNeighbour(const std::string& /*strName*/, CGLElement* /*pElement*/)
{
    
}

void CGLElement::AddNeighbour2(const std::string& /*strName*/, CGLElement* /*pElement*/)
{
    
}

void CGLElement::AddTarget(CGLElement* /*pElement*/)
{
    
}

void CGLElement::AddSource(CGLElement* /*pElement*/)
{
    
}

void CGLElement::AddConnection(const std::string& /*strName*/, CGLElement* /*pElement*/)
{
    
}

void CGLElement::AddIncomingConnection(const std::string& /*strName*/, CGLElement* /*pElement*/)
{
    
}

CGLElement* CGLElement::FindWorkByNumber(int /*nNumber*/)
{
    return nullptr;
}

CGLElement* CGLElement::FindWorkByName(const std::string& /*strName*/)
{
    return nullptr;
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

CQoremuDoc* CGLElement::GetDocument()
{
    return nullptr;
}

std::string CGLElement::GetParentDeviceName()
{
    return {};
}

void CGLElement::SetParentDeviceName(const std::string& /*strName*/)
{
    
}

void CGLElement::RotateBy(float /*rx*/, float /*rz*/, float /*ry*/)
{
    
}

int CGLElement::TransferStep(float /*fDt*/, int /*nFlag*/, CGLElement* /*pOrigin*/)
{
    return 0;
}

void CGLElement::Copy(CGLElement* /*pTarget*/)
{
    
}

void CGLElement::OnElementDeleted(CGLElement* /*pGone*/)
{
    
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

int CGLElement::ChangeLayer(int /*nLayer*/, int /*bOn*/)
{
    return 0;
}

int CGLElement::IsOnLayer(int /*nLayer*/)
{
    return 0;
}

CGLElement* CGLElement::ConnectWithConveyor(CGLElement* /*pTarget*/, int /*nOwnEnd*/, int /*nTargetEnd*/)
{
    return nullptr;
}

int CGLElement::RequestAccess(CGLElement* /*pRequester*/, const std::string& /*strKey*/, int* /*pFull*/, int* /*pBusy*/, int /*nPriority*/)
{
    return 0;
}

void CGLElement::ReleaseAccess(CGLElement* /*pRequester*/, const std::string& /*strKey*/, int* /*pFull*/, int* /*pBusy*/)
{
    
}

int CGLElement::GetAccessLimit(const std::string& /*strKey*/, CGLElement* /*pRequester*/)
{
    return 0;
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

void CGLElement::AddLinkPair(const std::string& /*strKey*/, CGLElement* /*pOther*/)
{
    
}

CGLElement* CGLElement::RemoveLinkPair(const std::string& /*strKey*/)
{
    return nullptr;
}

void CGLElement::ResetAttributes()
{
    
}

CGLElement* CGLElement::FindFlaggedWork()
{
    return nullptr;
}

CGLElement* CGLElement::GetLeadingWork(CGLElement* /*pAsker*/)
{
    return nullptr;
}

void CGLElement::RemoveAttributeKey(const std::string& /*strKey*/)
{
    
}

int CGLElement::GetAttribute(const std::string& /*strKey*/, std::string& /*strOut*/)
{
    return 0;
}

bool CGLElement::GetPreviousDevices(CElementList& /*out*/)
{
    return false;
}

CGLElement* CGLElement::GetTrailingWork(CGLElement* /*pAsker*/)
{
    return nullptr;
}

bool CGLElement::GetEndGap(double* /*pOut*/, int /*bFront*/)
{
    return false;
}

void CGLElement::RemoveFromLists(CGLElement* /*pElement*/)
{
    
}

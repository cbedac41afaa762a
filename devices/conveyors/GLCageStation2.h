#pragma once

#include "elements/GLElement.h"

#include <vector>

class CGLCageInput;
class CGLCageOutput;
class CMessage;
class CTobrelPallet;

// A station that holds one cage and moves loads into and out of it, with an input and an output
// section of its own. Way 0 stacks the loads arriving through the input section and releases
// the last one stacked to the next element whenever that has room; way 1 receives whole cages,
// stacks what it is offered, lets one load a step out through the output section and hands the
// cage on as soon as the next element has room. The colour shows how full the cage is.
class CGLCageStation2 : public CGLElement
{
    DECLARE_SERIAL(CGLCageStation2)
public:
    CGLCageStation2();
    CGLCageStation2(float x, float z, float y, const std::string& strName, int nNumber,
                    CElementDocServices* pDocument);
    ~CGLCageStation2() override;

    void Serialize(CArchive& ar) override;
    int IsPowered() override;
    void AddClassProperties(CPropertyList& list) override;
    bool TakesSteps() override { return true; }
    void InitializeElement() override;
    int InitializeDeviceLink() override { return 1; } // nothing to set up after a layout
    CGLElement* Create() override;                    // stations are not duplicated
    void ReceiveTransportInstruction(CMessage* pMessage) override;
    int ResetForRun() override;
    int AddLoad(CGLElement* pLoad) override; // stacks a load into the cage
    int AddBox(CGLElement* pLoad) override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    // The cage and both sections go with the station's delete, and come back with its undo.
    void DeleteHeldObjects() override;
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    // The count of the loads in the cage goes with the cage's undo place: its delete counted the
    // cage empty, and a cage given back full would otherwise take a whole capacity more.
    void FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal) override;
    void RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal) override;
    // The worker points, as the other cage station answers them.
    void GetBoxMin(float* pX, float* pZ, float* pY) override;
    void GetBoxMax(float* pX, float* pZ, float* pY) override;
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;
    // Makes the input section, the output section and the cage, named by the document.
    void GetCreatedNames(std::vector<std::string>& names) override;
    // The input section, else the output section, whose name is the text exactly; else none.
    CGLElement* GetControlConnectText(const std::string& strName) override;

    void SetDePalletCount(int n);
    int GetDePalletCount() { return m_nDePalletCount; }
    int GetNyukoFunction() { return m_nNyukoFunction; }
    void SetNyukoFunction(int n) { m_nNyukoFunction = n; }
    int GetPalletForm() { return m_nPalletForm; }
    void SetPalletForm(int n) { m_nPalletForm = n; }
    // The colour given to the cage the station makes.
    virtual float GetPalletColorR() const { return m_fPalletColor[0]; }
    virtual void SetPalletColorR(float f) { m_fPalletColor[0] = f; }
    virtual float GetPalletColorG() const { return m_fPalletColor[1]; }
    virtual void SetPalletColorG(float f) { m_fPalletColor[1] = f; }
    virtual float GetPalletColorB() const { return m_fPalletColor[2]; }
    virtual void SetPalletColorB(float f) { m_fPalletColor[2] = f; }
    int GetLoadCount() const { return m_nLoadCount; }
    // Customer-box mode is a switch of the model file; no property shows it.
    int IsCustomerBoxMode() const { return m_bCustomerBoxes; }
    void SetCustomerBoxMode(int bOn) { m_bCustomerBoxes = bOn != 0 ? 1 : 0; }
    CTobrelPallet* GetCage() const;
    CGLCageInput* GetInputSection() const { return m_pInputSection; }
    CGLCageOutput* GetOutputSection() const { return m_pOutputSection; }

private:
    void InitializeStation();
    // The way word takes any integer and a model file keeps it as given: every value but 1
    // works as way 0, as the conversion of older records also has it.
    bool HandlesCages() const { return m_nNyukoFunction == 1; }
    void HoldCage(CGLElement* pCage);
    // Customer-box mode: a load other than a customer box is replaced by one made like it (the
    // load leaves the model after the step); the box goes into the cage with its entry.
    int StackCustomerBox(CTobrelPallet* pCage, CGLElement* pLoad);
    // Takes the last load out of the cage and hands it to pTo; a refused load goes back.
    void ReleaseLastLoad(CGLElement* pTo);
    void UpdateFillColor();
    void FreeInstructions();

    int m_nClassVersion = 3;
    CGLCageInput* m_pInputSection = nullptr;
    CGLCageOutput* m_pOutputSection = nullptr;
    int m_nDePalletCount = 5;
    int m_nLoadCount = 0;
    int m_nNyukoFunction = 0;
    int m_nReserved = 1;
    int m_bCustomerBoxes = 0;
    int m_bFull = 0;
    int m_nPalletForm = 0;
    float m_fPalletColor[3] = {0.1f, 0.6f, 0.1f};
    std::vector<CMessage*> m_InstructionList; // owned
};

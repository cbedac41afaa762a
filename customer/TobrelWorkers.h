#pragma once

#include "customer/TobrelPallet.h"
#include "customer/TobrelProducts.h"
#include "elements/GLElement.h"

#include <memory>
#include <string>
#include <vector>

class CGotoAction;
class CLocalMatrixCalculator;
class CTobrelBox;

// The customer's picking worker: its settings (walking action, figure angles and their rates,
// texts, a command file name) are kept, initialised and stored; it has no step, drawing or
// commands of its own.
class CTobrelMan : public CGLElement
{
    DECLARE_SERIAL(CTobrelMan)
public:
    CTobrelMan();
    ~CTobrelMan() override;
    CTobrelMan(const CTobrelMan&) = delete;
    CTobrelMan& operator=(const CTobrelMan&) = delete;

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;

    // The objects the worker carries or is to handle.
    virtual int GetObjectCount() { return static_cast<int>(m_Objects.size()); }

    // Half periods of the figure's swing (never below 0.001 s); the rates follow them.
    void SetHalfPeriods(float f1, float f2);
    float GetHalfPeriod1() const { return m_fHalfPeriod1; }
    float GetHalfPeriod2() const { return m_fHalfPeriod2; }
    // Degrees per second of the four swings.
    float GetRate(int i) const { return m_afRates[i & 3]; }
    float GetSpeedValue() const { return m_fSpeedValue; }
    float GetTravelSpeed() const { return m_fTravelSpeed; }
    const std::string& GetCommandFileName() const { return m_strCommandFile; }
    void SetCommandFileName(const std::string& str) { m_strCommandFile = str; }
    void SetText(int i, const std::string& str) { m_astrTexts[i % 6] = str; } // texts 1 to 6 as 0-5
    const std::string& GetText(int i) const { return m_astrTexts[i % 6]; }
    float GetValueS(int i) const { return m_afValuesS[i % 3]; }
    void SetValueS(int i, float f) { m_afValuesS[i % 3] = f; }
    int GetRunWord() const { return m_nRunWord; }
    void SetRunWord(int n) { m_nRunWord = n; }
    CGotoAction* GetWalk() const { return m_pWalk.get(); }
    std::vector<CObject*>& GetObjects() { return m_Objects; }

private:
    void InitializeMan();
    void ComputeRates();
    void ApplyValueRules();

    std::vector<CObject*> m_Objects; // owned; stored last
    int m_nWordA = 0, m_nWordB = 0;
    std::string m_strCommandFile = ".\\tobrel_man1.dat";
    [[maybe_unused]] int m_anWords2[2] = {};
    float m_fHalfPeriod1 = 1.0f, m_fHalfPeriod2 = 1.0f;
    [[maybe_unused]] float m_fValue = 0.0f;
    int m_anWords3[3] = {}; // stored from version 7
    float m_afRates[4] = {};
    // Start angles 1 and 2, target angles 1 to 4, two further angles.
    float m_afAngles[8] = {150.0f, -70.0f, 180.0f, -20.0f, 140.0f, -20.0f, 150.0f, -70.0f};
    int m_nVersion = 7;
    int m_nWordAfterVersion = 0;
    std::unique_ptr<CGotoAction> m_pWalk;
    std::string m_astrTexts[6]; // texts 1 to 6
    int m_anCounters[3] = {};
    int m_bFlag = 1, m_nWordAfterFlag = 0, m_nRunWord = 0;
    std::unique_ptr<CLocalMatrixCalculator> m_pFrame; // the stored figure frame
    float m_afFigureAngles[2] = {150.0f, -70.0f};
    float m_afValues[2] = {15.0f, 15.0f};
    int m_anLinks[2] = {}; // stored as words; no element is linked
    int m_nWordAfterText6 = 0;
    float m_afValuesS[3] = {2.0f, 1.3f, 1.1f};
    int m_anWordsAfterS3[2] = {};
    int m_anFive[5] = {1, 1, 1, 1, 1};
    [[maybe_unused]] int m_anCounters24[6] = {};
    [[maybe_unused]] int m_nLastWord = -1;
    float m_fSpeedValue = 0.8f;
    float m_fTravelSpeed = 1.1f;
};

// The customer's load factory, one for the program: turns item records into model elements and
// back, and makes boxes and pallets for a quantity of a product. Its product table is filled by
// whoever supplies products (AddTobrelProduct); the controllers empty it. It also makes the
// record a cage takes for a load put into it.
class CTobrelDummyMaker
{
public:
    CTobrelDummyMaker();
    virtual ~CTobrelDummyMaker() = default;
    virtual CTobrelDummyPallet* MakeDummyPalletFromPallet(CTobrelPallet* pPallet);
    virtual CTobrelPallet* MakePalletFromDummyPallet(CTobrelDummyPallet* pDummy,
                                                     CElementDocServices* pDocument);

    // The record of a customer box (a dummy box) or pallet (a dummy pallet, with its items),
    // the item queued for removal from the model; null for any other item. The caller owns it.
    CTobrelDummyBox* MakeRecord(CGLElement& item);

    const CTobrelProduct* FindProduct(const std::string& strCode) const;
    // Empties the product table (every controller does so when it goes).
    void ClearProducts();
    // The pallets made for the quantity of the product (0 for an unknown product).
    int MakeLoadsForProduct(CElementDocServices* pDocument, const std::string& strCode,
                            int nQuantity, std::vector<CTobrelPallet*>& pallets);
    int MakePalletsForProduct(CElementDocServices* pDocument, const CTobrelProduct& product,
                              int nQuantity, std::vector<CTobrelPallet*>& pallets);
    // Boxes of the product's pieces per box, the last one holding the remainder; the caller owns
    // them.
    void MakeBoxes(const CTobrelProduct& product, int nQuantity,
                   std::vector<CTobrelDummyBox*>& boxes);
    CTobrelPallet* MakePallet(CElementDocServices* pDocument, const CTobrelProduct& product);
    // The dummy is deleted; the box is in the document.
    CTobrelBox* MakeBoxFromDummy(CTobrelDummyBox* pDummy, CElementDocServices* pDocument);
    // The box is queued for removal from the model.
    CTobrelDummyBox* MakeDummyBoxFromBox(CTobrelBox* pBox);

    // The factory's own record: the default pallet form, size and colour.
    CTobrelProduct& DefaultRecord() { return m_Default; }

private:
    CTobrelProduct m_Default;
};

// The program's one record maker. A replacement (a test's stand-in) stays the caller's; null puts
// the program's own back.
CTobrelDummyMaker& TobrelDummyMaker();
void SetTobrelDummyMaker(CTobrelDummyMaker* pMaker);

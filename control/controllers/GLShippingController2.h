#pragma once

#include "control/controllers/TobrelController.h"

#include <memory>
#include <string>
#include <vector>

class CGLShootShiwake;
class CGLStockProductSource;
class CTobrelBatchController;
class CTobrelStockController;

// A quantity of the shipping data: how many for the three keys.
struct CShippingQuantity
{
    int m_nQuantity = 0;
    int m_aKeys[3] = {};
};

// A shipping route: three elements of the model (null where the name is unknown) for three keys.
struct CShippingRoute
{
    CGLElement* m_apElements[3] = {};
    int m_aKeys[3] = {};
};

// The shipping side of a batch-picking area. A batch controller starts it: it connects to its
// stock controller and chute sorting controller, reads the quantity and route files named in the
// batch list and keeps their records; the stock product sources and the chutes ask it for
// quantities and routes. It has no step of its own.
class CGLShippingController2 : public CTobrelController
{
    DECLARE_SERIAL(CGLShippingController2)
public:
    CGLShippingController2();
    ~CGLShippingController2() override;

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void Draw(CQoremuView* pView) const override;

    virtual int StartWithBatchController(CGLElement* pController);
    // The names of the batch list (the family's BatchData), each in the list's folder; 1 when
    // more than five were read.
    virtual int ReadBatchFileList(std::vector<std::string>& paths);
    // The batch controller's highest next batch as a number (0 without one).
    virtual int GetNextBatch();
    virtual int ConnectControllers(int nFlag);
    // FindShippingRoute, FindStockProductSource and RestartSources are the controller's look-ups
    // for the family's devices; no device of this system asks them in a run yet.
    virtual const CShippingRoute* FindShippingRoute(int k1, int k2, int k3, const std::string& t1,
                                                    const std::string& t2, const std::string& t3);
    virtual int GetQuantity(int k1, int k2, int k3);
    virtual CGLStockProductSource* FindStockProductSource(int a, int b, int c, int d);
    virtual int ReadQuantityFile(const std::string& strPath);
    virtual int ReadRouteFile(const std::string& strPath);
    virtual void ClearQuantities() { m_Quantities.clear(); }
    virtual void ClearRoutes() { m_Routes.clear(); }
    virtual void RestartSources();
    virtual void ApplyQuantities();
    virtual void SetActiveBatch(const std::string& strBatch);

    const std::string& GetActiveBatch() const { return m_strActiveBatch; }
    int GetRunWord() const { return m_nRunWord; }
    int GetBatchSet() const { return m_bBatchSet; }
    CTobrelBatchController* GetBatchController() const { return m_pBatchController; }
    CTobrelStockController* GetStockController() const { return m_pStockController; }
    CGLShootShiwake* GetChuteController() const { return m_pChute; }
    const std::vector<CShippingQuantity>& GetQuantities() const { return m_Quantities; }
    const std::vector<CShippingRoute>& GetRoutes() const { return m_Routes; }

private:
    void InitializeShipping();
    // The lines of a data file that are not comments, split at tabs; 0 (traced) when the file
    // cannot be read.
    int ReadDataLines(const std::string& strPath, std::vector<std::vector<std::string>>& rows);

    int m_nRunWord = 0;
    int m_nShippingVersion = 1;
    int m_bBatchSet = 0;
    std::string m_strActiveBatch;
    std::string m_strSecond;
    CGLElement* m_pSpare = nullptr; // stored, always null
    CGLShootShiwake* m_pChute = nullptr;
    CTobrelBatchController* m_pBatchController = nullptr;
    CTobrelStockController* m_pStockController = nullptr;
    std::vector<CShippingRoute> m_Routes;
    std::vector<CShippingQuantity> m_Quantities;
};

#pragma once

#include <string>

class CGLElement;
class CQoremuDoc;

// What the connection wizard chose: the kind (1 straight, 2 turns, 3 curves), the kind codes of
// the two elements and their line choices (1 main, 2 branch or branch 1, 3 branch 2).
struct SConnectChoice
{
    int m_nKind = 1;
    int m_nSecondKind = 1;
    int m_nFirstKind = 1;
    int m_nSecondLine = 1;
    int m_nFirstLine = 1;
    // The line choices in the elements' own order: a second element of kind 13 and a first of
    // kind 9 order their branch lines the other way round (choices 2 and 3 swapped).
    SConnectChoice ToElementOrder() const;
};

// Joins two existing conveyors by new pieces: one straight conveyor (method 1), right-angle turn
// conveyors (method 2) or curves and straights (method 3). The route is computed in a plan frame
// in which the target's inflow runs along heading 0; the pieces are turned back into the model
// afterwards. Lives for one check or one build.
class CConveyerConnector
{
public:
    // Without a document the builder serves Check only.
    CConveyerConnector(CGLElement* pSource, CGLElement* pTarget, CQoremuDoc* pDocument = nullptr);

    // Ends are 1-based: outlet 1 main, 2 branch, 3 second branch; inlet = the target's index + 1.
    void Build(int nMethod, int nTargetShape, int nSourceShape, int nTargetInlet,
               int nSourceOutlet);
    // Whether the method can join the pair; a refusal shows its reason (GetReason) in a box.
    bool Check(int nMethod, int nTargetShape, int nSourceShape, int nTargetInlet,
               int nSourceOutlet);
    unsigned GetReason() const { return m_nReason; }
    // The wizard's choice (the source its first element, the target its second), its lines
    // taken in the elements' own order.
    bool Check(const SConnectChoice& choice);
    void Build(const SConnectChoice& choice);

    // A plan heading (degrees about the height axis) of an element in the model: its own
    // RotationZ, or for an attached element the world rotation through its holders.
    static double GetWorldHeading(CGLElement* pElement);
    // A heading difference reduced by whole turns toward zero, into (-360, 360).
    static double ReduceTurns(double dDegrees);

    // The route frame: the source's outlet point P1, the target's inlet point P2, the route
    // heading ref that was turned away and the two end headings in the frame.
    struct SRoute
    {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        double ref = 0;
        float a1 = 0, a2 = 0;
    };
    SRoute ToRouteFrame() const;
    // The same with the source's heading brought into [-180, 180] (the curve routes).
    SRoute ToCurveFrame() const;

private:
    struct SPoint
    {
        double x = 0, y = 0;
    };
    void StoreEnds(int nTargetShape, int nSourceShape, int nTargetInlet, int nSourceOutlet);
    // Heading difference of the two ends (method 2).
    double TurnDelta() const;
    bool CheckCurveRoute();
    bool CheckTurnRoute();
    void ConnectByCurves();
    void ConnectCorner(const SRoute& r, float d);
    void MakeSBend(const SRoute& r);
    void MakeCurveUTurn(const SRoute& r);
    void ConnectByTurns();

    // Piece makers; the pieces take the source's floor and height position.
    CGLElement* NewStraight(double x, double y);
    CGLElement* NewCurve(bool bRight, double x, double y, const char* pszPrefix);
    CGLElement* NewTurn(bool bRight, double x, double y, double dRotation, double dStart,
                        double dEnd);
    CGLElement* MakeStraight(SPoint q, SPoint p, double dHeading, int nDirection);
    CGLElement* MakeCurve(bool bRight, SPoint centre, SPoint tangent, double dSweep,
                          double dRotation);
    void TakeSourceLevel(CGLElement* pPiece);
    // Adds a new piece to the document, on the source's floor.
    void Register(CGLElement* pPiece);
    void RotateIntoModel(CGLElement* pPiece, double dRef);
    // Source -> pieces -> target, with the source's outlet and the target's inlet.
    void LinkChain(CGLElement* const* pPieces, int nCount);
    void RecordUndo(CGLElement* const* pCreated, int nCount, bool bTargetFirst);

    CGLElement* m_pSource;
    CGLElement* m_pTarget;
    CQoremuDoc* m_pDocument;
    int m_nTargetShape = 0;
    int m_nSourceShape = 0;
    int m_nTargetInlet = 1;
    int m_nSourceOutlet = 1;
    unsigned m_nReason = 0;
};

#pragma once

#include "elements/GLElement.h"
#include "platform/Object.h"

#include <memory>
#include <string>
#include <vector>

class CElementUndoState;
class CQoremuDoc;

// The kinds of undo commands; a recording asks for one by this number.
enum EUndoKind
{
    UNDO_ELEMENTS = 0,
    UNDO_MOVE = 1,
    UNDO_CREATE = 2,
    UNDO_DELETE = 4,
    UNDO_PROPERTY = 8,
    UNDO_CONNECT = 16,
    UNDO_DISCONNECT = 32,
    UNDO_GROUP = 64,
    UNDO_UNGROUP = 128,
    UNDO_SIZE = 256,
    UNDO_STATUS = 512,
};

// A conveyor whose pal/depal status an undo command swaps.
class CSectionStatusClient
{
public:
    virtual ~CSectionStatusClient() = default;
    virtual int GetSectionStatus() = 0;
    virtual void SetSectionStatus(int nStatus) = 0;
};

// One undoable change of one element. The command is held by its step and listed in its
// element's undo or redo records; the same swap serves undo and redo unless a class says else.
class CUndoCommand : public CObject
{
    DECLARE_DYNAMIC(CUndoCommand)
public:
    explicit CUndoCommand(CGLElement* pElement = nullptr) : m_pElement(pElement) {}

    virtual CGLElement* GetElement() { return m_pElement; }
    virtual int Undo() = 0; // non-zero on success
    virtual int Redo() { return Undo(); }
    virtual void BeforeUndo() {}
    virtual void BeforeRedo() {}
    virtual void OnDropRedo() {}
    virtual void OnDropUndo() {}
    virtual void DroppedFromRedo(int /*bFlag*/) {}
    virtual void DroppedFromUndo(int /*bFlag*/) {}
    virtual std::string GetName() = 0;
    virtual bool HasContent() { return true; }
    virtual bool OwnsElement() { return false; }
    virtual CGLElement* GetSavedParent() { return nullptr; }
    virtual void SetEnabled(int bEnabled) { m_bEnabled = bEnabled; }
    virtual int IsEnabled() { return m_bEnabled; }
    virtual int GetKind() { return UNDO_ELEMENTS; }

protected:
    CQoremuDoc* Document() const;
    // The element leaves the selection and loses its highlight, as after every undo or redo.
    void Unselect() const;

    CGLElement* m_pElement = nullptr;
    int m_bEnabled = 1; // 1 on the undo side, 0 on the redo side
};

// One step: the commands that one editing action recorded.
class CUndoElements : public CUndoCommand
{
    DECLARE_DYNAMIC(CUndoElements)
public:
    CUndoElements() = default;
    ~CUndoElements() override;
    CUndoElements(const CUndoElements&) = delete;
    CUndoElements& operator=(const CUndoElements&) = delete;

    int Undo() override;
    int Redo() override;
    void OnDropRedo() override;
    void OnDropUndo() override;
    std::string GetName() override { return "UNDO ELEMENTS"; }
    void SetEnabled(int bEnabled) override;

    virtual void AddCommand(CUndoCommand* pCommand) { m_Commands.push_back(pCommand); }
    virtual CUndoCommand* RemoveLast();
    virtual CUndoCommand* FindCommand(CGLElement* pElement, int nKind);
    // Drops the commands of the loads the element holds (or held when a command saved them);
    // the loads whose commands went are appended to pTaken when given.
    virtual void RemoveLoadCommandsOf(CGLElement* pElement, CElementList* pTaken = nullptr);
    virtual bool ContainsCommand(CGLElement* pElement, int nKind);
    virtual void DropUnchanged();
    virtual int RemoveCommand(CUndoCommand* pCommand);
    void RemoveElementCommands(CGLElement* pElement);

    const std::vector<CUndoCommand*>& GetCommands() const { return m_Commands; }
    bool IsEmpty() const { return m_Commands.empty(); }

    // Takes the commands out of their elements' records and deletes them. The elements that
    // only this step kept alive (out of the model) are added to the list: the caller destroys
    // them, together with those of the other steps it drops.
    void ReleaseCommands(CElementList& doomed);
    // Destroys the elements the history let go, each once. First none keeps a pointer to
    // another, and no element of the model keeps one to any of them: no destructor follows a
    // pointer to an element destroyed before it, and nothing left in the model points at them.
    static void DestroyDropped(CElementList& doomed);

private:
    // Takes the commands out of their elements' records and deletes them.
    static void DeleteCommands(const std::vector<CUndoCommand*>& commands);
    bool Check(CUndoCommand* pCommand, bool bRedo);
    void Trace(CUndoCommand* pCommand, int nLevel, bool bRedo, int bDone);

    std::vector<CUndoCommand*> m_Commands; // owned
};

class CUndoElementMove : public CUndoCommand
{
    DECLARE_DYNAMIC(CUndoElementMove)
public:
    explicit CUndoElementMove(CGLElement* pElement);
    int Undo() override;
    std::string GetName() override { return "MOVE"; }
    int GetKind() override { return UNDO_MOVE; }
    virtual bool HasChanged();

private:
    float m_aValues[6] = {};
};

// The base of the commands that keep the element's relations in an undo state record.
class CUndoStateCommand : public CUndoCommand
{
    DECLARE_DYNAMIC(CUndoStateCommand)
public:
    explicit CUndoStateCommand(CGLElement* pElement);
    ~CUndoStateCommand() override;
    CUndoStateCommand(const CUndoStateCommand&) = delete;
    CUndoStateCommand& operator=(const CUndoStateCommand&) = delete;
    CGLElement* GetSavedParent() override;
    CElementUndoState& GetState() { return *m_pState; }

protected:
    CElementUndoState* m_pState = nullptr; // owned
};

class CUndoElementCreate : public CUndoStateCommand
{
    DECLARE_DYNAMIC(CUndoElementCreate)
public:
    using CUndoStateCommand::CUndoStateCommand;
    int Undo() override;
    int Redo() override;
    void BeforeUndo() override;
    void BeforeRedo() override;
    void DroppedFromRedo(int bFlag) override
    {
        if (bFlag)
            m_bOwnsElement = 1;
    }
    void DroppedFromUndo(int bFlag) override
    {
        if (bFlag)
            m_bOwnsElement = 0;
    }
    std::string GetName() override { return "CREATE"; }
    bool OwnsElement() override { return m_bOwnsElement != 0; }
    int GetKind() override { return UNDO_CREATE; }

private:
    int m_bOwnsElement = 0;
};

class CUndoElementDelete : public CUndoStateCommand
{
    DECLARE_DYNAMIC(CUndoElementDelete)
public:
    using CUndoStateCommand::CUndoStateCommand;
    int Undo() override;
    int Redo() override;
    void BeforeUndo() override;
    void BeforeRedo() override;
    void DroppedFromRedo(int bFlag) override
    {
        if (bFlag)
            m_bOwnsElement = 0;
    }
    void DroppedFromUndo(int bFlag) override
    {
        if (bFlag)
            m_bOwnsElement = 1;
    }
    std::string GetName() override { return "DELETE"; }
    bool OwnsElement() override { return m_bOwnsElement != 0 && !m_bStateOnly; }
    int GetKind() override { return UNDO_DELETE; }
    bool CollectReferences(CElementList& list) const;
    void SetStateOnly(int bOn) { m_bStateOnly = bOn; }
    int IsStateOnly() const { return m_bStateOnly; }

private:
    int m_bStateOnly = 0; // keeps the element's relations only; the element stays in the model
    int m_bOwnsElement = 0;
};

class CUndoElementProperty : public CUndoCommand
{
    DECLARE_DYNAMIC(CUndoElementProperty)
public:
    explicit CUndoElementProperty(CGLElement* pElement);
    int Undo() override;
    std::string GetName() override;
    int GetKind() override { return UNDO_PROPERTY; }
    // Whether giving the element its saved name would take another element's name.
    bool SavedNameCollides();

private:
    std::string m_strName;
    std::string m_strPreviousName;
    int m_nLock = 0;
};

// Connect and disconnect: the element's relations swap with the record's.
class CUndoElementConnect : public CUndoStateCommand
{
    DECLARE_DYNAMIC(CUndoElementConnect)
public:
    using CUndoStateCommand::CUndoStateCommand;
    int Undo() override;
    std::string GetName() override { return "CONNECT"; }
    int GetKind() override { return UNDO_CONNECT; }
};

class CUndoElementDisconnect : public CUndoElementConnect
{
    DECLARE_DYNAMIC(CUndoElementDisconnect)
public:
    using CUndoElementConnect::CUndoElementConnect;
    std::string GetName() override { return "DISCONNECT"; }
    int GetKind() override { return UNDO_DISCONNECT; }
};

class CUndoElementGroup : public CUndoCommand
{
    DECLARE_DYNAMIC(CUndoElementGroup)
public:
    explicit CUndoElementGroup(CGLElement* pGroup, CGLElement* pParent = nullptr)
        : CUndoCommand(pGroup), m_pParent(pParent)
    {
    }
    int Undo() override { return TakeApart(); }
    int Redo() override { return PutTogether(); }
    void DroppedFromRedo(int bFlag) override
    {
        if (bFlag)
            m_bOwnsElement = 1;
    }
    void DroppedFromUndo(int bFlag) override
    {
        if (bFlag)
            m_bOwnsElement = 0;
    }
    std::string GetName() override { return "GROUP"; }
    bool OwnsElement() override { return m_bOwnsElement != 0; }
    CGLElement* GetSavedParent() override { return m_pParent; }
    int GetKind() override { return UNDO_GROUP; }
    void ForgetParent(const CGLElement* pElement)
    {
        if (m_pParent == pElement)
            m_pParent = nullptr;
    }

protected:
    int TakeApart();   // dissolves the group and takes it out of the model
    int PutTogether(); // rebuilds the group and puts it back
    CGLElement* m_pParent = nullptr;
    int m_bOwnsElement = 0;
};

class CUndoElementUngroup : public CUndoElementGroup
{
    DECLARE_DYNAMIC(CUndoElementUngroup)
public:
    explicit CUndoElementUngroup(CGLElement* pGroup)
        : CUndoElementGroup(pGroup, pGroup ? pGroup->GetParentDevice() : nullptr)
    {
    }
    int Undo() override { return PutTogether(); }
    int Redo() override { return TakeApart(); }
    void DroppedFromRedo(int bFlag) override
    {
        if (bFlag)
            m_bOwnsElement = 0;
    }
    void DroppedFromUndo(int bFlag) override
    {
        if (bFlag)
            m_bOwnsElement = 1;
    }
    std::string GetName() override { return "UNGROUP"; }
    int GetKind() override { return UNDO_UNGROUP; }
};

class CUndoElementSizeProperty : public CUndoCommand
{
    DECLARE_DYNAMIC(CUndoElementSizeProperty)
public:
    explicit CUndoElementSizeProperty(CGLElement* pElement);
    int Undo() override;
    std::string GetName() override { return "SIZE"; }
    int GetKind() override { return UNDO_SIZE; }
    virtual bool HasChanged();

private:
    float m_aValues[18] = {};
};

class CUndoElementStatusProperty : public CUndoCommand
{
    DECLARE_DYNAMIC(CUndoElementStatusProperty)
public:
    explicit CUndoElementStatusProperty(CGLElement* pElement);
    int Undo() override;
    std::string GetName() override { return "STATUS_PROPERTY"; }
    int GetKind() override { return UNDO_STATUS; }

private:
    int m_nStatus = 0;
};

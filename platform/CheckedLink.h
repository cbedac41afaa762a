#pragma once

#include <memory>

// What a checked link may point at: its life token expires when the object is deleted, so a
// link held elsewhere (a copied order line, an entity naming a block) never leads to a deleted
// record. Copies get their own token.
class CLinkTarget
{
public:
    CLinkTarget() = default;
    CLinkTarget(const CLinkTarget&) : CLinkTarget() {}
    CLinkTarget& operator=(const CLinkTarget&) { return *this; }
    std::weak_ptr<const char> GetLifeToken() const { return m_pLife; }

private:
    std::shared_ptr<const char> m_pLife = std::make_shared<const char>(0);
};

// A link to a record that the holder does not own: reads null once the record is gone.
template <class T> class CCheckedLink
{
public:
    T* Get() const { return m_life.expired() ? nullptr : m_pTarget; }
    void Set(T* pTarget)
    {
        m_pTarget = pTarget;
        m_life = pTarget != nullptr ? pTarget->GetLifeToken() : std::weak_ptr<const char>();
    }

private:
    T* m_pTarget = nullptr;
    std::weak_ptr<const char> m_life;
};

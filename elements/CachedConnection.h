#pragma once

#include <cstdint>

class CGLElement;

// The element an element finds among its own connections, kept between steps. The answer is
// sought again once the holder's connections have changed (its connection-change count moved)
// or the element found was deleted; a copy starts with nothing kept, as its holder is another.
class CCachedConnection
{
public:
    CCachedConnection() = default;
    // A copy (a copied element) has connections of its own: it keeps nothing of the original's.
    CCachedConnection(const CCachedConnection& /*other*/) {}
    CCachedConnection& operator=(const CCachedConnection& /*other*/)
    {
        m_bKnown = false;
        return *this;
    }

    // find() gives the answer for the holder's connections as they are now.
    template <class THolder, class TFind> CGLElement* Get(const THolder& holder, TFind find)
    {
        const std::uint32_t nChanges = holder.GetConnectionChanges();
        if (!m_bKnown || nChanges != m_nChanges)
        {
            m_pFound = find();
            m_nChanges = nChanges;
            m_bKnown = true;
        }
        return m_pFound;
    }

    void OnElementDeleted(const CGLElement* pGone)
    {
        if (pGone == m_pFound)
            m_bKnown = false;
    }

private:
    CGLElement* m_pFound = nullptr;
    std::uint32_t m_nChanges = 0;
    bool m_bKnown = false;
};

// Whether an element has a connection of some kind among its own or those to it, kept between
// steps like the element above: asked again once either has changed (the change count counts
// both).
class CCachedConnectionTest
{
public:
    CCachedConnectionTest() = default;
    // A copy (a copied element) has connections of its own: it keeps no answer of the original's.
    CCachedConnectionTest(const CCachedConnectionTest& /*other*/) {}
    CCachedConnectionTest& operator=(const CCachedConnectionTest& /*other*/)
    {
        m_bKnown = false;
        return *this;
    }

    // test() gives the answer for the holder's connections as they are now.
    template <class THolder, class TTest> bool Get(const THolder& holder, TTest test)
    {
        const std::uint32_t nChanges = holder.GetConnectionChanges();
        if (!m_bKnown || nChanges != m_nChanges)
        {
            m_bAnswer = test();
            m_nChanges = nChanges;
            m_bKnown = true;
        }
        return m_bAnswer;
    }

private:
    std::uint32_t m_nChanges = 0;
    bool m_bKnown = false;
    bool m_bAnswer = false;
};

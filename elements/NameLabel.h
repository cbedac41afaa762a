#pragma once

#include <string>

// The small window that shows a text (an element's name) next to the cursor in a view: it
// appears one second after the request and closes by itself five seconds later unless it stays.
// The view's window makes them; the view and the element model only ask through this.
class CNameLabel
{
public:
    virtual ~CNameLabel() = default;

    // Shows strText near the point (x, y) of the view's client area a second from now; false
    // when the text is empty or the window cannot be prepared.
    virtual bool Show(int x, int y, const std::string& strText) = 0;
    // Closes the window at once (a pending request never shows).
    virtual bool Hide() = 0;
    // Whether a request is under way (pending or shown).
    virtual bool IsActive() const = 0;
    // Whether the window stays until hidden, else for how many seconds it shows.
    virtual void SetDisplay(bool bStay, float fSeconds) = 0;
};

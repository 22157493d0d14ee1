#pragma once
// Signs that the user is acting in some application, where the keyboard itself cannot be
// watched (a Wayland session shows no client the keys): a caret that moves, a focus that
// changes. They stand in for "some other key was pressed". GUI thread.
#include <functional>

class UserActivity
{
public:
    virtual ~UserActivity() = default;

    // `handler` runs for every sign from then on.
    virtual void start(std::function<void()> handler) = 0;
    // The caret moves of the next `ms` milliseconds are this process's own doing (the paste of
    // an insertion just made) and are not counted; a change of focus still is.
    virtual void ownCaretMovesFor(int ms) = 0;
};

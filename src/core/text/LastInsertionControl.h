#pragma once
// How command handling reaches the last insertion. Every false answer means nothing was
// changed in the application; the implementation gives its own feedback and logs why.
#include <QString>

#include <optional>

class LastInsertionControl
{
public:
    virtual ~LastInsertionControl() = default;

    // The body of the last insertion while it may still be edited, else nothing.
    virtual std::optional<QString> lastText() const = 0;
    // Replaces the body by the raw transcript.
    virtual bool revertLast() = 0;
    // Deletes the last insertion from the application.
    virtual bool deleteLast() = 0;
    // Replaces the body by `text`.
    virtual bool replaceLast(const QString& text) = 0;
    // Undoes the most recent edit.
    virtual bool undoEdit() = 0;
};

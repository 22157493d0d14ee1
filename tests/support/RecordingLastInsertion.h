/*
 * Stands in for the real control: each call is logged in order, then answered from the public
 * fields, which a test sets beforehand and may change between calls.
 */
#pragma once
// A last-insertion control that answers as told and records every call, as
// "replaceLast:<text>", "deleteLast", ...
#include "core/text/LastInsertionControl.h"

#include <QStringList>

class RecordingLastInsertion : public LastInsertionControl
{
public:
    std::optional<QString> text;
    bool answer = true;
    // Mutable because lastText() is const and still has to log itself.
    mutable QStringList calls;

    std::optional<QString> lastText() const override
    {
        calls << QStringLiteral("lastText");
        return text;
    }
    bool revertLast() override { return record(QStringLiteral("revertLast")); }
    bool deleteLast() override { return record(QStringLiteral("deleteLast")); }
    bool replaceLast(const QString& with) override
    {
        return record(QStringLiteral("replaceLast:") + with);
    }
    bool undoEdit() override { return record(QStringLiteral("undoEdit")); }

private:
    // The four editing calls share this path and so the one answer; replaceLast("hi") is logged as
    // "replaceLast:hi" even when the answer is false.
    bool record(const QString& call)
    {
        calls << call;
        return answer;
    }
};

#pragma once
// The undo of the one most recent edit of the last insertion.
#include "core/text/LastInsertion.h"

#include <QString>

#include <variant>

struct EditUndo
{
    // The body was replaced; undoing puts `previousBody` back in place of the current one.
    struct Replaced
    {
        QString previousBody;
        bool operator==(const Replaced&) const = default;
    };
    // The insertion was deleted; `insertion` has `at` set to the deletion, `location` is
    // where its text began.
    struct Deleted
    {
        LastInsertion insertion;
        qsizetype location = 0;
        bool operator==(const Deleted&) const = default;
    };

    std::variant<Replaced, Deleted> value;

    bool operator==(const EditUndo&) const = default;
};

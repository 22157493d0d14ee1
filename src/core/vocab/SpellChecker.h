#pragma once
// The common-word test of the vocabulary engine: whether a word is an ordinary word of
// everyday English, that is whether the spell checker finds no misspelling in it. A project
// scan asks it for candidate terms that no cheaper rule decides.
#include <QString>

class SpellChecker
{
public:
    virtual ~SpellChecker() = default;
    // True when the word is spelled correctly in English. An implementation is used from one
    // thread at a time: the one that owns it.
    virtual bool isCommon(const QString& word) = 0;
};

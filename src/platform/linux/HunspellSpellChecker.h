#pragma once
// The common-word test backed by Hunspell and the installed English dictionary. A Hunspell
// object is not thread-safe: each thread that asks keeps a checker of its own.
#include "core/vocab/SpellChecker.h"

#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;

class HunspellSpellChecker : public SpellChecker
{
public:
    // The folders searched for "en_US.aff" and "en_US.dic" (then any other English
    // dictionary), in order.
    static QStringList defaultFolders();

    explicit HunspellSpellChecker(const QStringList& folders = defaultFolders());
    ~HunspellSpellChecker() override;

    // Whether a dictionary was found; without one no word is common.
    bool isLoaded() const { return m_hunspell != nullptr; }

    bool isCommon(const QString& word) override;

private:
    std::unique_ptr<Hunspell> m_hunspell;
    QByteArray m_encoding; // of the dictionary's words
};

#pragma once
// The spell checker's double: a fixed set of common words (compared ignoring case, as a
// spell checker accepts a capitalised word), and a record of every word asked.
#include "core/vocab/SpellChecker.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>

class FakeSpellChecker : public SpellChecker
{
public:
    FakeSpellChecker(std::initializer_list<QString> common = {})
    {
        for (const QString& word : common) {
            m_common.insert(word.toLower());
        }
    }

    bool isCommon(const QString& word) override
    {
        m_asked.append(word);
        return m_common.contains(word.toLower());
    }

    const QStringList& asked() const { return m_asked; }

private:
    QSet<QString> m_common;
    QStringList m_asked;
};

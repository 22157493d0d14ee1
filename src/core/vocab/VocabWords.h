#pragma once
// The word tokenizer and the stop-word set of the vocabulary engine, shared by suggestions
// from dictation, the project scan's term acceptance and prompt-history mining. Callable
// from any thread at once: the patterns and the set are built once, on first use.
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace VocabWords {

// The distinct candidate words of a text, in text order, each in the spelling of its first
// occurrence (compared without regard to case): runs of Latin letters and digits that begin
// with a letter (pieces joined by ".", "_" or "-", trailing "+" kept) and katakana runs of
// three or more, 3 to 40 characters long, not stop words. Web and e-mail addresses give
// nothing.
QStringList words(QStringView text);

// Lower-case stop words (English and katakana); test with a word's lower-case form.
const QSet<QString>& stopwords();

} // namespace VocabWords

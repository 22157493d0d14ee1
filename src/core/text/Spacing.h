#pragma once
// Whether one space goes in front of dictated text: only after a sentence end, never in
// front of whitespace, punctuation, kana or CJK ideographs.
#include <QString>

namespace Spacing {

// What precedes the caret, as the text inserter found it.
struct Before
{
    enum class Kind {
        character,   // the character (one grapheme cluster) just before the caret
        unknown,     // the caret context could not be read
        startOfText, // nothing is before the caret
    };

    Kind kind = Kind::unknown;
    QString character; // set only for Kind::character

    static Before characterBefore(const QString& character) { return {Kind::character, character}; }
    static Before unknown() { return {Kind::unknown, {}}; }
    static Before startOfText() { return {Kind::startOfText, {}}; }

    // Characters compare under canonical equivalence, as characters the user sees do.
    bool operator==(const Before& other) const;
};

// "" or " " to put before `text`. `lastInsertEndedSentence` stands in when the caret
// context is unknown: whether the previous insertion into the same application ended one.
QString prefix(const QString& text, const Before& before, bool lastInsertEndedSentence);

// Whether the last character of `text` ends a sentence (".", "?", "!", "…" or "。").
bool endsSentence(const QString& text);

} // namespace Spacing

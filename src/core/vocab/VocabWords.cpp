/*
 * Extracts candidate vocabulary words from free text. The text passes through two patterns in
 * turn: the first blanks out addresses, the second picks Latin and katakana words from what is
 * left. Each match is then tested for length, against the stop words and against words already
 * found. The patterns and the stop-word set are function-local statics, which C++ initializes once
 * even when several threads arrive together.
 */
#include "core/vocab/VocabWords.h"

#include <QRegularExpression>

namespace {

// Web addresses and e-mail-like tokens; they give no words, not even from their parts.
const QRegularExpression& skipPattern()
{
    // The Unicode option makes \S stop at spaces outside ASCII as well, so an ideographic space
    // ends an address.
    static const QRegularExpression pattern(QStringLiteral(R"re((?:https?://|www\.)\S+|\S+@\S+)re"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// A Latin word, or a katakana run of three or more. The two never start on the same
// character, so one alternation finds the matches of both in text order.
const QRegularExpression& wordPattern()
{
    // A joining character counts only when a letter or digit follows: node.js is one word, while
    // the full stop after a sentence's last word stays out.
    static const QRegularExpression pattern(QStringLiteral(
        R"re([A-Za-z][A-Za-z0-9]*(?:[._\-][A-Za-z0-9]+)*\+*|[\x{30A1}-\x{30FA}\x{30FC}]{3,})re"));
    return pattern;
}

QSet<QString> buildStopwords()
{
    static const char* const english =
        "the and for are but not you all any can had her was one our out day get has him his "
        "how man new now old see two way who boy did its let put say she too use that with "
        "have this will your from they know want been good much some time very when come here "
        "just like long make many more only over such take than them well were what about "
        "after again also back because before being between both could each even first going "
        "into last most must never other really should since still then there these think "
        "those through under until where which while would yeah okay yes please thanks thank "
        "sorry maybe actually something anything everything nothing someone already always "
        "file files code test tests error errors data function server client app apps user "
        "users page pages text line lines list item items name value values type types build "
        "run fix add update change changes check issue issues bug bugs feature version branch "
        "commit merge push pull review api apis url json html css ";
    QSet<QString> set;
    for (const QString& word :
         QString::fromLatin1(english).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        set.insert(word);
    }
    // The katakana words are UTF-16 literals because the Latin-1 conversion above could not carry
    // them.
    for (const char16_t* word :
         {u"テスト", u"ファイル", u"エラー", u"データ", u"コード", u"サーバー", u"ユーザー",
          u"ページ", u"メール", u"メッセージ", u"ボタン", u"アプリ", u"バージョン"}) {
        set.insert(QString::fromUtf16(word));
    }
    return set;
}

} // namespace

namespace VocabWords {

const QSet<QString>& stopwords()
{
    static const QSet<QString> set = buildStopwords();
    return set;
}

QStringList words(QStringView text)
{
    QString cleaned = text.toString();
    // This must come before the matching, or wordPattern would take https and the parts of a host
    // name as words.
    cleaned.replace(skipPattern(), QStringLiteral(" "));
    const QSet<QString>& stops = stopwords();
    QStringList result;
    QSet<QString> seen;
    QRegularExpressionMatchIterator it = wordPattern().globalMatch(cleaned);
    while (it.hasNext()) {
        const QString word = it.next().captured(0);
        // The length is that of the whole match, so an overlong word is dropped, not cut. C++ just
        // passes with its 3 characters; Go does not.
        if (word.size() < 3 || word.size() > 40) {
            continue;
        }
        // The lower-case form serves only the lookups; the result keeps the text's spelling, so
        // Redis followed by REDIS gives Redis alone.
        const QString lower = word.toLower();
        if (stops.contains(lower) || seen.contains(lower)) {
            continue;
        }
        seen.insert(lower);
        result.append(word);
    }
    return result;
}

} // namespace VocabWords

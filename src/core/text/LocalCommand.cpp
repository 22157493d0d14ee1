/*
 * Decides whether a transcript is the import command by reducing it to a bare string and testing
 * that against one anchored pattern per language. The reduction and the patterns depend on each
 * other: a character class dropped in the first must not be required by the second. A pattern hit
 * gives the same command whatever the language, and no hit gives an empty optional.
 */
#include "core/text/LocalCommand.h"

#include <QRegularExpression>

#include <array>

namespace {

// Written for the normalised text, which has no spaces: words follow each other directly.
const std::array<QRegularExpression, 3>& patterns()
{
    // Built on the first call and shared afterwards, so the expressions are not constructed again
    // for each transcript.
    static const std::array<QRegularExpression, 3> list{
        // Korean; up to three further syllables may follow the verb (polite endings).
        QRegularExpression(QStringLiteral(
            "^(이|지금|현재|this)?(프로젝트|project)(의)?(사전|낱말|단어|용어|vocab|dictionary)"
            "(을|를|들|들을)?(설정)?(을|를)?(좀)?"
            "(가져와|가져오|불러와|불러오|찾아|켜|설정해|설정|만들어|구성해)[가-힣]{0,3}$")),
        // Japanese; the particles are optional.
        QRegularExpression(QStringLiteral(
            "^(この|今の|いまの)?(プロジェクト|project)の?(辞書|単語|用語)を?"
            "(取り込|とりこ|読み込|よみこ|入れ|いれ)(んで|て|む)(ください|くだ|下さい|くれ)?$")),
        // English
        QRegularExpression(
            QStringLiteral("^(import|load|get|setup|set ?up|turnon)(the|this)?project"
                           "(words|vocab|vocabulary|dictionary)$")),
    };
    return list;
}

bool isKept(char32_t scalar)
{
    switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return false;
    }
}

// "Import the project vocab." becomes "importtheprojectvocab", which the English pattern accepts.
QString normalizedTranscript(const QString& transcript)
{
    const QString lower = transcript.toLower();
    QString kept;
    kept.reserve(lower.size());
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const QChar c = lower.at(i);
        // A pair is judged by its combined scalar, because each half alone has the surrogate
        // category and would be dropped.
        if (c.isHighSurrogate() && i + 1 < lower.size() && lower.at(i + 1).isLowSurrogate()) {
            const char32_t scalar = QChar::surrogateToUcs4(c, lower.at(i + 1));
            if (isKept(scalar))
                kept.append(lower.mid(i, 2));
            // Steps over the low half, which was handled with the high one.
            ++i;
        } else if (isKept(c.unicode())) { // an unpaired surrogate is category Cs: dropped
            kept.append(c);
        }
    }
    return kept;
}

} // namespace

std::optional<LocalCommand> LocalCommand::match(const QString& transcript)
{
    const QString text = normalizedTranscript(transcript);
    // Punctuation or spaces alone end up here; no pattern accepts an empty text.
    if (text.isEmpty())
        return std::nullopt;
    for (const QRegularExpression& pattern : patterns()) {
        if (pattern.match(text).hasMatch())
            return importProjectVocab;
    }
    return std::nullopt;
}

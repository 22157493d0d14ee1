/*
 * Carries an approval request and its answer as variant maps, understands a spoken answer and
 * writes the line that describes a tool call. The two Info functions build the maps and the two
 * parse functions read them back, answering none for a missing map or a wrong type. A spoken text
 * is normalised, stripped of polite endings step by step and compared with word lists that went
 * through the same normalize.
 */
#include "core/handoff/HandoffApproval.h"

#include "core/common/JsonWriter.h"
#include "core/text/Graphemes.h"

#include <QStringList>

#include <array>

namespace HandoffApproval {

namespace {

// Lower-cased, without white space, punctuation and symbols: «모두 허용!» is «모두허용».
QString normalize(const QString& text)
{
    // Whole code points, so that a character outside the BMP is classified as one and not as two
    // surrogates.
    const QList<uint> scalars = text.toLower().toUcs4();
    QString out;
    out.reserve(text.size());
    for (const uint scalar : scalars) {
        const char32_t c = scalar;
        if (QChar::isSpace(c) || QChar::isPunct(c) || QChar::isSymbol(c))
            continue;
        out.append(QString::fromUcs4(&c, 1));
    }
    return out;
}

// Tried in this order, as written (they are not normalised).
constexpr std::array endings{
    u"주세요", u"세요",         u"줘요",     u"줘",   u"요",     u"please",
    u"해",     u"してください", u"ください", u"して", u"します", u"です",
};

constexpr std::array allowAllWords{
    u"모두 허용",  u"전부 허용", u"다 허용",    u"계속 허용", u"allow all",
    u"yes to all", u"全部許可",  u"すべて許可", u"全て許可",  u"全部OK",
};

constexpr std::array denyWords{
    u"거부", u"거부해", u"아니", u"아니요", u"안 돼",  u"하지 마",    u"취소", u"취소해",   u"중단",
    u"멈춰", u"no",     u"deny", u"stop",   u"cancel", u"don't",      u"拒否", u"いいえ",   u"いや",
    u"だめ", u"ダメ",   u"駄目", u"やめて", u"止めて", u"キャンセル", u"中止", u"ストップ",
};

constexpr std::array allowWords{
    u"허용",   u"허용해", u"허락",   u"승인",     u"응",     u"어",     u"네",     u"예",
    u"그래",   u"좋아",   u"해",     u"해 줘",    u"진행",   u"진행해", u"오케이", u"ok",
    u"okay",   u"yes",    u"allow",  u"go ahead", u"do it",  u"許可",   u"はい",   u"うん",
    u"いいよ", u"お願い", u"どうぞ", u"実行",     u"進めて",
};

// The tables are written readably and must pass through normalize to be comparable: "go ahead"
// becomes goahead and "don't" becomes dont.
template <std::size_t N> QStringList normalizedList(const std::array<const char16_t*, N>& words)
{
    QStringList out;
    for (const char16_t* word : words)
        out << normalize(QString::fromUtf16(word));
    return out;
}

// Each variant n ends with the ending, which is shorter than n.
QStringList variants(QString n)
{
    // Starts with the full text and adds a shorter form for each ending removed: 허용해줘 gives 허용해줘,
    // 허용해, 허용. Each round shortens n, so the loop ends.
    QStringList out{n};
    for (;;) {
        bool stripped = false;
        for (const char16_t* raw : endings) {
            const QString ending = QString::fromUtf16(raw);
            // The first ending that fits wins, so a longer one must stand before its own tail:
            // with 요 ahead of 주세요, 거부해주세요 would become 거부해주세 and match nothing. The length test
            // keeps a text that is itself an ending, such as 해, from becoming empty.
            if (n.endsWith(ending) && Graphemes::count(ending) < Graphemes::count(n)) {
                n.chop(ending.size());
                out << n;
                stripped = true;
                break;
            }
        }
        if (!stripped)
            return out;
    }
}

// Lines joined by single spaces, empty ones dropped; beyond max characters, cut to max - 1
// and an ellipsis.
QString clip(const QString& text, qsizetype max)
{
    const QString joined = text.split(u'\n', Qt::SkipEmptyParts).join(u' ');
    if (Graphemes::count(joined) <= max)
        return joined;
    return Graphemes::left(joined, max - 1) + QChar(0x2026);
}

} // namespace

QVariantMap requestInfo(const QString& id, const QString& summary)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("summary"), summary}};
}

std::optional<std::pair<QString, QString>> parseRequest(const QVariantMap* info)
{
    if (!info)
        return std::nullopt;
    const QVariant id = info->value(QStringLiteral("id"));
    // The id is needed to match an answer to its request, so a request without one is refused. A
    // missing summary only leaves the text empty.
    if (id.typeId() != QMetaType::QString || id.toString().isEmpty())
        return std::nullopt;
    const QVariant summary = info->value(QStringLiteral("summary"));
    return std::pair{id.toString(),
                     summary.typeId() == QMetaType::QString ? summary.toString() : QString()};
}

QVariantMap answerInfo(const QString& id, Answer answer)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("behavior"), toRaw(answer)}};
}

std::optional<Answer> parseAnswer(const QVariantMap* info, const QString& id)
{
    if (!info)
        return std::nullopt;
    const QVariant answerId = info->value(QStringLiteral("id"));
    // An answer that carries another request's id gives none.
    if (answerId.typeId() != QMetaType::QString || answerId.toString() != id)
        return std::nullopt;
    const QVariant behavior = info->value(QStringLiteral("behavior"));
    if (behavior.typeId() != QMetaType::QString)
        return std::nullopt;
    return fromRaw<Answer>(behavior.toString());
}

std::optional<Answer> spokenAnswer(const QString& text)
{
    // The lists are normalised once, at the first call.
    static const QStringList allowAll = normalizedList(allowAllWords);
    static const QStringList deny = normalizedList(denyWords);
    static const QStringList allow = normalizedList(allowWords);
    // The longest form is tried first and a match must be the whole text, not a part: "don't
    // allow" becomes dontallow, which is in no list, and gives no answer although it contains
    // allow. "OK, please!" becomes okplease, then ok, and allows.
    for (const QString& variant : variants(normalize(text))) {
        // A text of only blanks and punctuation normalises to nothing.
        if (variant.isEmpty())
            continue;
        if (allowAll.contains(variant))
            return Answer::allowAll;
        if (deny.contains(variant))
            return Answer::deny;
        if (allow.contains(variant))
            return Answer::allow;
    }
    return std::nullopt;
}

QString summary(const QString& toolName, const QJsonObject& input)
{
    if (toolName == u"Bash" && !input.isEmpty() && input.value(u"command").isString()) {
        QString text = input.value(u"command").toString();
        const QJsonValue description = input.value(u"description");
        // The command leads: the prompt shows only the start of the line, and the
        // description is the agent's own text, which must not push what will run out of
        // sight.
        if (description.isString() && !description.toString().trimmed().isEmpty())
            text = clip(text, 120) + QStringLiteral(" — ") + clip(description.toString(), 160);
        // With a description the line can reach 120 + 3 + 160 = 283 characters before this last
        // cut. Without one, the command alone has the whole of maxSummary.
        return clip(text, maxSummary);
    }
    static const QStringList fileTools{"Write", "Edit", "MultiEdit", "NotebookEdit"};
    if (fileTools.contains(toolName)) {
        // file_path wins whenever the key is present, even if its value is no string; the call is
        // then described by the general form below.
        const QJsonValue path = input.contains(u"file_path") ? input.value(u"file_path")
                                                             : input.value(u"notebook_path");
        // The limit holds for the path alone; the tool name and the colon come on top.
        if (path.isString())
            return toolName + QStringLiteral(": ") + clip(path.toString(), maxSummary);
    }
    // Other tools, and calls without the expected fields, show their whole input. The canonical
    // form has sorted keys, so the same input gives the same line; an empty one reads like "Bash
    // {}".
    return clip(toolName + u' ' + QString::fromUtf8(Json::canonical(input)), maxSummary);
}

} // namespace HandoffApproval

/*
 * Checks how prompts are picked from a history with one JSON record per line, by project folder,
 * age, line length and number, and how their text is cut and their words counted. line() builds a
 * record and fromFile() passes raw bytes through readPrompts, so the same history can go in as a
 * list of lines or as a stream and must give the same prompts. Later lines come out first.
 */
#include "core/vocab/ClaudeHistory.h"

#include "VocabPrinters.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// One fixed instant serves both the records and the reader, so cases at the exact age limit do not
// depend on the clock.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC);

// An age of nullopt leaves the timestamp out, and a negative age puts the record in the future.
QString line(const QString& project, const QString& display, std::optional<double> ageSeconds = 0)
{
    QJsonObject object{
        {"project", project}, {"display", display}, {"pastedContents", QJsonObject()}};
    if (ageSeconds) {
        // Timestamps are in milliseconds, hence the factor of 1000 on the seconds.
        object.insert("timestamp", (double(now.toSecsSinceEpoch()) - *ageSeconds) * 1000.0);
    }
    // Compact output keeps the record on one line; indented JSON would spread it over several.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QStringList fromFile(const QByteArray& bytes, const QString& root)
{
    QBuffer buffer;
    // The data must be set before open, because QBuffer ignores setData on an open device.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ClaudeHistory::readPrompts(buffer, root, now);
}

} // namespace

TEST(ClaudeHistory, PromptsOfTheProjectAndItsFolders)
{
    // Only the folder itself and those below it match: /src/application merely shares the prefix
    // and /SRC/app differs in case. A missing or unreadable timestamp does not exclude a record,
    // and an age of exactly maxAge is still accepted.
    const QStringList lines = {
        line("/src/app", "one"),
        line("/src/app/lib", "two"),
        line("/src/application", "three"),
        line("/SRC/app", "four"),
        R"({"project":"\/src\/app","display":"five"})",
        "not json /src/app",
        R"(["/src/app"])",
        R"({"project":"/src/app","display":3})",
        R"({"project":"/src/app","display":"six","timestamp":"yesterday"})",
        line("/src/app", "seven", std::nullopt),
        line("/src/app", "old enough", ClaudeHistory::maxAge),
        line("/src/app", "too old", ClaudeHistory::maxAge + 1),
        line("/src/app", "from the future", -3600),
    };
    // The order is that of the lines reversed, not that of the timestamps: "old enough" stands
    // before "seven" because its line comes later.
    const QStringList expected = {
        "from the future", "old enough", "seven", "six", "five", "two", "one"};
    EXPECT_EQ(ClaudeHistory::prompts(lines, "/src/app", now), expected);
    EXPECT_EQ(ClaudeHistory::prompts(lines, "/src/app/", now), expected);
    EXPECT_EQ(fromFile(lines.join('\n').toUtf8(), "/src/app"), expected);
}

TEST(ClaudeHistory, TheNewestPromptsUpToTheCap)
{
    QStringList lines;
    for (int i = 0; i < 3500; ++i) {
        lines.append(line("/p", QString::number(i)));
    }
    const QStringList prompts = ClaudeHistory::prompts(lines, "/p", now);
    ASSERT_EQ(prompts.size(), ClaudeHistory::maxPrompts);
    EXPECT_EQ(prompts.first(), QString("3499"));
    // Prompts 3499 down to 500 are 3000 in number, so the oldest 500 of the 3500 fall away.
    EXPECT_EQ(prompts.last(), QString("500"));
    EXPECT_EQ(fromFile(lines.join("\r\n").toUtf8(), "/p"), prompts);
}

TEST(ClaudeHistory, FileLinesSplitAtEveryBreakAndLongLinesAreSkipped)
{
    // The text alone fills the limit, so the JSON around it pushes the line over.
    const QByteArray huge = line("/p", QString(ClaudeHistory::maxLineBytes, u'x')).toUtf8();
    const QByteArray bytes = line("/p", "a").toUtf8() + "\xc2\x85" + line("/p", "b").toUtf8() +
                             "\xe2\x80\xa8" + line("/p", "c").toUtf8() + "\n" + huge + "\n" +
                             line("/p", "d").toUtf8() + "\xe2\x80\xa9\n\n" + huge + "\v" +
                             line("/p", "e\xff").toUtf8() + "\f";
    EXPECT_EQ(fromFile(bytes, "/p"), QStringList({"e\uFFFD", "d", "c", "b", "a"}));
    EXPECT_TRUE(fromFile(QByteArray(), "/p").isEmpty());
}

TEST(ClaudeHistory, ALineOfTheLimitIsReadOneByteMoreIsNot)
{
    // The size of a record with empty text. Each ASCII letter adds one byte, so maxLineBytes -
    // base letters make a line of exactly the limit.
    const qsizetype base = line("/p", "").toUtf8().size();
    const QByteArray fits = line("/p", QString(ClaudeHistory::maxLineBytes - base, u'f')).toUtf8();
    const QByteArray over =
        line("/p", QString(ClaudeHistory::maxLineBytes - base + 1, u'o')).toUtf8();
    ASSERT_EQ(fits.size(), ClaudeHistory::maxLineBytes);
    // One break takes one byte and the other three; neither may count towards the length of the
    // line.
    for (const QByteArray& lineBreak : {QByteArray("\n"), QByteArray("\xe2\x80\xa8")}) {
        // The empty ending checks a last line that stops at the end of the data without a break.
        for (const QByteArray& end : {lineBreak, QByteArray()}) {
            const QStringList prompts = fromFile(over + lineBreak + fits + end, "/p");
            ASSERT_EQ(prompts.size(), 1) << lineBreak.toHex().toStdString();
            EXPECT_TRUE(prompts[0].startsWith(u'f'));
        }
    }
}

TEST(ClaudeHistory, PromptTexts)
{
    // A leading slash word is cut together with the whitespace after it, be it a space or a tab.
    // If nothing remains, the result is nullopt and not an empty string.
    const struct
    {
        QString display;
        std::optional<QString> text;
    } cases[] = {
        {"/clear", std::nullopt},
        {"/compact   ", std::nullopt},
        {"/review check the parser", "check the parser"},
        {"  fix the build \n", "fix the build"},
        {"/model\topus now", "opus now"},
        {" \n ", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClaudeHistory::promptText(c.display), c.text) << c.display.toStdString();
    }
    EXPECT_EQ(ClaudeHistory::filePath("/home/u"), QString("/home/u/.claude/history.jsonl"));
}

TEST(ClaudeHistory, WordCountsCountPrompts)
{
    const ClaudeHistory::WordCounts counts =
        ClaudeHistory::wordCounts({"fix the Parser", "parser parser again", "rename Widget"});
    // Keys are in lower case and a word counts once per prompt, so "parser parser again" adds one
    // to the count from "fix the Parser".
    EXPECT_EQ(counts.value("parser"), 2);
    EXPECT_EQ(counts.value("widget"), 1);
    EXPECT_FALSE(counts.contains("the"));
    EXPECT_TRUE(ClaudeHistory::wordCounts({}).isEmpty());
}

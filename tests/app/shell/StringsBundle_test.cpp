// The string tables: which language is picked, lookups with fallbacks, a missing table, and
// that the tables of every language agree on their keys and format arguments.
#include "app/shell/StringsBundle.h"
#include "core/protocol/Failure.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

QString tableSource(const QString& lang)
{
    return QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/shell/translations/ombrix_%1.ts").arg(lang);
}

// id -> translation, read from a translation source file.
QMap<QString, QString> readTable(const QString& lang)
{
    QFile file(tableSource(lang));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QMap<QString, QString> table;
    QXmlStreamReader xml(&file);
    QString id;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"message") {
            id = xml.attributes().value(QStringLiteral("id")).toString();
            EXPECT_FALSE(id.isEmpty()) << "a message without id in " << lang.toStdString();
            EXPECT_FALSE(table.contains(id)) << "duplicate id " << id.toStdString();
        } else if (xml.name() == u"translation") {
            table.insert(id, xml.readElementText());
        }
    }
    EXPECT_FALSE(xml.hasError()) << lang.toStdString() << ": " << xml.errorString().toStdString();
    return table;
}

QSet<QString> placeholders(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("%\\d"));
    QSet<QString> found;
    for (const auto& m : re.globalMatch(text))
        found.insert(m.captured());
    return found;
}

} // namespace

TEST(StringsBundle, PicksTheFirstPreferredLanguageThatHasATable)
{
    struct Case
    {
        QStringList preferred;
        QString chosen;
        bool korean;
    };
    const Case cases[] = {
        {{"ko-KR"}, "ko", true},
        {{"ko"}, "ko", true},
        {{"KO_kr.UTF-8"}, "ko", true},
        {{"en-US", "ko-KR"}, "en", false},
        {{"fr-FR", "ja-JP", "ko"}, "ja", false},
        {{"fr-FR", "de"}, "en", false},
        {{"C"}, "en", false},
        {{}, "en", false},
    };
    for (const Case& c : cases) {
        const StringsBundle bundle(c.preferred);
        SCOPED_TRACE(c.preferred.join(u',').toStdString());
        EXPECT_EQ(bundle.preferredLocalizations().first(), c.chosen);
        EXPECT_EQ(isKoreanLocalization(bundle), c.korean);
    }
}

TEST(StringsBundle, LooksUpInTheChosenTableThenEnglishThenAnswersTheKey)
{
    const StringsBundle korean({"ko-KR"});
    EXPECT_EQ(korean.text("menu.quit"), QStringLiteral("Parlora 종료"));
    EXPECT_EQ(korean.text(QStringLiteral("fail.") + QStringLiteral("signIn")),
              readTable("ko").value("fail.signIn"));

    const StringsBundle japanese({"ja-JP"});
    EXPECT_EQ(japanese.text("onb.welcomeTitle"), QStringLiteral("Parloraへようこそ"));
    EXPECT_EQ(japanese.text("menu.quit"), QStringLiteral("Quit Parlora"));

    EXPECT_EQ(korean.text("no.such.key"), QStringLiteral("no.such.key"));
}

TEST(StringsBundle, MissingTablesShowTheKeysAndLogOnlyWhenBuilt)
{
    static int messages = 0;
    messages = 0;
    const auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString&) { ++messages; });
    {
        const StringsBundle bundle({"ko"}, QStringLiteral("/nonexistent/folder"));
        const int whenBuilt = messages;
        EXPECT_GE(whenBuilt, 1);
        EXPECT_EQ(bundle.text("fail.signIn"), QStringLiteral("fail.signIn"));
        EXPECT_EQ(bundle.text("menu.quit"), QStringLiteral("menu.quit"));
        EXPECT_EQ(messages, whenBuilt);
    }
    qInstallMessageHandler(previous);
}

TEST(StringsBundle, EveryLanguageHasTheKeysAndArgumentsOfTheEnglishTable)
{
    const auto english = readTable("en");
    ASSERT_FALSE(english.isEmpty());
    for (const QString& lang : StringsBundle::availableLocalizations()) {
        SCOPED_TRACE(lang.toStdString());
        const auto table = readTable(lang);
        // Korean is complete; other languages may cover part and fall back to English.
        if (lang == u"ko") {
            EXPECT_EQ(QSet<QString>(table.keyBegin(), table.keyEnd()),
                      QSet<QString>(english.keyBegin(), english.keyEnd()));
        }
        const StringsBundle bundle({lang});
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            EXPECT_TRUE(english.contains(it.key()));
            EXPECT_FALSE(it.value().isEmpty());
            EXPECT_EQ(placeholders(it.value()), placeholders(english.value(it.key())));
            // The embedded tables are the sources, compiled.
            EXPECT_EQ(bundle.text(it.key()), it.value());
        }
    }
}

TEST(StringsBundle, FormatsArgumentsInOrderInOnePass)
{
    const StringsBundle english({"en"});
    EXPECT_EQ(
        english.text("cmd.setModeApp").arg(QStringLiteral("Terminal"), QStringLiteral("Developer")),
        QStringLiteral("Terminal now uses Developer mode"));
    // The process bundle follows the environment; only the filling is checked here.
    const QString filled = localized("cmd.setModeApp", QStringLiteral("%2"), "x");
    EXPECT_TRUE(filled.startsWith(u"%2")) << filled.toStdString();
    EXPECT_TRUE(localized("menu.vocabSuggest", 3).contains(u'3'));
}

TEST(StringsBundle, EveryFailureHasItsTextInKoreanAndEnglish)
{
    for (const char* lang : {"ko", "en"}) {
        const StringsBundle bundle({lang});
        for (const Failure failure : allFailures()) {
            const QString key = QStringLiteral("fail.") + toRaw(failure);
            SCOPED_TRACE(std::string(lang) + " " + key.toStdString());
            EXPECT_NE(bundle.text(key), key);
        }
    }
}

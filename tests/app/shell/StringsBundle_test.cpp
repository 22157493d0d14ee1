// The string tables: which language is picked, lookups with fallbacks, a missing table, and
// that the tables of every language agree on their keys and format arguments.
#include "app/shell/StringsBundle.h"
#include "core/protocol/Failure.h"

#include <QFile>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Reads the XML translation sources directly and holds them against what StringsBundle answers, so
// the expected texts come from the sources and not from the class under test. readMessages parses
// a language, readTable flattens the result to one text per id, and placeholders reduces a text to
// its format marks for comparison. Most checks build a bundle from an explicit language list;
// those through localized and localizedCount use the process bundle and so check only how
// arguments are filled in. The sources are found through OMBRIX_SOURCE_DIR, so the source tree
// must be present when the tests run.
QString tableSource(const QString& lang)
{
    return QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/shell/translations/ombrix_%1.ts").arg(lang);
}

// A message of a translation source: its text, or the plural forms of one that counts.
struct Message
{
    QString text;
    QStringList forms; // empty unless the message is numerus="yes"
    bool numerus = false;
};

// id -> message, read from a translation source file.
QMap<QString, Message> readMessages(const QString& lang)
{
    QFile file(tableSource(lang));
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has a
    // result.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QMap<QString, Message> table;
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
            // The entry is made before its translation is seen, so a message without one stays in
            // the table with an empty text. The flag must be set here, since the branches below
            // depend on it.
            table[id].numerus = xml.attributes().value(QStringLiteral("numerus")) == u"yes";
        } else if (xml.name() == u"translation") {
            // A numerus translation holds numerusform elements, and readElementText reports an
            // error when it meets a child element. The loop therefore goes on to the forms by
            // itself.
            if (!table[id].numerus)
                table[id].text = xml.readElementText();
        } else if (xml.name() == u"numerusform") {
            table[id].forms << xml.readElementText();
        }
    }
    // atEnd() is also true after a parse error, so the loop ends on broken XML too; only this
    // check tells a cut-off table from a whole one.
    EXPECT_FALSE(xml.hasError()) << lang.toStdString() << ": " << xml.errorString().toStdString();
    return table;
}

// id -> translation (the first plural form of a numerus message).
QMap<QString, QString> readTable(const QString& lang)
{
    QMap<QString, QString> table;
    const auto messages = readMessages(lang);
    // value(0) gives an empty string when a counting message has no forms, which the check for
    // empty texts then catches.
    for (auto it = messages.cbegin(); it != messages.cend(); ++it)
        table.insert(it.key(), it->numerus ? it->forms.value(0) : it->text);
    return table;
}

// The result is a set, so a translation may reorder or repeat its arguments: "%2: %1" equals "%1
// in %2". A single digit is read, so "%10" would count as "%1".
QSet<QString> placeholders(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("%\\d|%L?n"));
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
    // Case, an underscore and an encoding suffix do not matter. A language without a table is
    // skipped, so Japanese wins over the later Korean; with no match or an empty list the choice
    // is English.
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
    // A key put together at run time must find the same entry as a literal one.
    EXPECT_EQ(korean.text(QStringLiteral("fail.") + QStringLiteral("signIn")),
              readTable("ko").value("fail.signIn"));

    const StringsBundle japanese({"ja-JP"});
    EXPECT_EQ(japanese.text("onb.welcomeTitle"), QStringLiteral("Parloraへようこそ"));
    // The fallback works key by key: the same Japanese bundle answers one key in Japanese and this
    // one in English.
    EXPECT_EQ(japanese.text("menu.quit"), QStringLiteral("Quit Parlora"));

    EXPECT_EQ(korean.text("no.such.key"), QStringLiteral("no.such.key"));
}

TEST(StringsBundle, MissingTablesShowTheKeysAndLogOnlyWhenBuilt)
{
    // Static because a message handler is a plain function pointer, so the lambda cannot capture.
    // The reset below keeps a repeated run in the same process from starting with the old count.
    static int messages = 0;
    messages = 0;
    const auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString&) { ++messages; });
    {
        const StringsBundle bundle({"ko"}, QStringLiteral("/nonexistent/folder"));
        const int whenBuilt = messages;
        // Only EXPECT is used until the handler is restored; an ASSERT would return early and
        // leave the counting handler installed for later tests.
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
    // Without this, tables that could not be read would be equal in being empty, and the loops
    // below would check nothing.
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
        const auto messages = readMessages(lang);
        const auto englishMessages = readMessages("en");
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            EXPECT_TRUE(english.contains(it.key()));
            EXPECT_FALSE(it.value().isEmpty());
            EXPECT_EQ(placeholders(it.value()), placeholders(english.value(it.key())));
            // Indexing a const QMap returns a value, not a reference into the map; binding it to a
            // const reference keeps that value alive for the rest of the loop body.
            const Message& message = messages[it.key()];
            const Message& source = englishMessages[it.key()];
            EXPECT_EQ(message.numerus, source.numerus);
            if (!message.numerus) {
                // The embedded tables are the sources, compiled.
                EXPECT_EQ(bundle.text(it.key()), it.value());
                continue;
            }
            // Every plural form counts: English has one and other, Korean and Japanese one.
            EXPECT_EQ(message.forms.size(), lang == u"en" ? 2 : 1);
            for (const QString& form : message.forms) {
                EXPECT_EQ(placeholders(form), placeholders(english.value(it.key())));
                // The comparison above would also pass if the English text and this form both
                // lacked the count, so its presence is checked separately.
                EXPECT_TRUE(placeholders(form).contains(u"%n"_qs) ||
                            placeholders(form).contains(u"%Ln"_qs))
                    << form.toStdString();
            }
            const auto filled = [](QString form, int n) {
                return form.replace(u"%Ln"_qs, QLocale().toString(n))
                    .replace(u"%n"_qs, QString::number(n));
            };
            for (const int n : {0, 1, 2, 21}) {
                // English takes form 0 for 1 and form 1 otherwise, so 21 gives form 1. A language
                // with one form has no index 1 and falls back to form 0 for every number.
                const QString form =
                    message.forms.value(lang == u"en" && n == 1 ? 0 : 1, message.forms.value(0));
                EXPECT_EQ(bundle.text(it.key(), n), filled(form, n)) << n;
            }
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

TEST(StringsBundle, CountsTakeThePluralFormOfTheirNumber)
{
    const StringsBundle english({"en"});
    const StringsBundle korean({"ko"});
    EXPECT_EQ(english.text("hist.count", 1), QStringLiteral("1 item"));
    EXPECT_EQ(english.text("hist.count", 0), QStringLiteral("0 items"));
    EXPECT_EQ(english.text("hist.count", 2), QStringLiteral("2 items"));
    EXPECT_EQ(korean.text("hist.count", 1), QStringLiteral("1개 항목"));
    EXPECT_EQ(korean.text("hist.count", 20), QStringLiteral("20개 항목"));
    // The count and the other arguments: "%n" is the count, %1 the first of the others.
    EXPECT_EQ(english.text("modes.projectDetail", 1).arg(u"3/4/25"_qs),
              QStringLiteral("1 term · scanned 3/4/25"));
    // A message has one count, so the second number comes from its own counted lookup, "4 files",
    // and goes in as an ordinary argument.
    EXPECT_EQ(english.text("dict.srcConversation", 1).arg(english.text("dict.fileCount", 4)),
              QStringLiteral("In 1 prompt, 4 files"));
    EXPECT_EQ(english.text("no.such.key", 3), QStringLiteral("no.such.key"));
    // A number past an int still takes a form.
    EXPECT_EQ(english.text("hist.count", qint64(1) << 40),
              QString::number(qint64(1) << 40) + QStringLiteral(" items"));
    const QString filled = localizedCount("modes.projectNever", 5);
    EXPECT_TRUE(filled.contains(u'5')) << filled.toStdString();
    EXPECT_FALSE(filled.contains(u"%n"_qs));
}

TEST(StringsBundle, OneNameForASettingOrAPageWhereverItShows)
{
    for (const char* lang : {"ko", "en"}) {
        SCOPED_TRACE(lang);
        const StringsBundle bundle({lang});
        // The tray's item and the General pane's switch; menus capitalise each word.
        EXPECT_EQ(bundle.text("menu.cleanup").toLower(), bundle.text("general.cleanup").toLower());
        // The legal pages as the About box links them, and as the sign-in and first run do.
        const QString terms = u'[' + bundle.text("link.terms") + u']';
        const QString privacy = u'[' + bundle.text("link.privacy") + u']';
        EXPECT_TRUE(bundle.text("account.agree").contains(terms));
        EXPECT_TRUE(bundle.text("account.agree").contains(privacy));
        EXPECT_TRUE(bundle.text("onb.voiceNotice").contains(privacy));
    }
}

TEST(StringsBundle, EveryFailureHasItsTextInKoreanAndEnglish)
{
    for (const char* lang : {"ko", "en"}) {
        const StringsBundle bundle({lang});
        for (const Failure failure : allFailures()) {
            const QString key = QStringLiteral("fail.") + toRaw(failure);
            SCOPED_TRACE(std::string(lang) + " " + key.toStdString());
            // A failed lookup answers the key itself, so a different text proves that an entry was
            // found in the chosen table or in English.
            EXPECT_NE(bundle.text(key), key);
        }
    }
}

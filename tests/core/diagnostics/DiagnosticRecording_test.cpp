/*
 * Fixes how a diagnostic recording is stored: the exact bytes of its JSON sidecar, how that
 * sidecar is read back, the stem of the file names and which old files are pruned. The JSON tests
 * share one entry with a fixed UTC time and go from entry to bytes and from bytes back to an equal
 * entry. Stems have the form date-time-id, so sorting them as text sorts them by time, and the
 * pruning test depends on that order.
 */
#include "core/diagnostics/DiagnosticRecording.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Held in UTC so that the expected date strings do not depend on the time zone of the machine
// running the tests.
const QDateTime kStart(QDate(2025, 3, 1), QTime(8, 15, 30), QTimeZone::utc());

// Both optional members, reason and error, are left empty. The raw and final texts differ by a
// blank and a full stop, so swapping them would show, and 1.5 has an exact binary form, so it
// compares equal after a round trip.
DiagnosticEntry entry()
{
    return DiagnosticEntry{kStart,
                           SessionKind::dictation,
                           DictationMode::daily,
                           QStringLiteral("안녕 하세요"),
                           QStringLiteral("안녕하세요."),
                           std::nullopt,
                           std::nullopt,
                           1.5};
}

} // namespace

TEST(DiagnosticRecording, SidecarIsSortedPrettyJsonWithoutAbsentMembers)
{
    const QByteArray json = DiagnosticRecording::jsonData(entry());
    EXPECT_EQ(QString::fromUtf8(json), QStringLiteral("{\n"
                                                      "    \"date\": \"2025-03-01T08:15:30Z\",\n"
                                                      "    \"kind\": \"dictation\",\n"
                                                      "    \"mode\": \"daily\",\n"
                                                      "    \"raw\": \"안녕 하세요\",\n"
                                                      "    \"seconds\": 1.5,\n"
                                                      "    \"text\": \"안녕하세요.\"\n"
                                                      "}\n"));

    // A present but empty reason is kept as an empty string; the order stays sorted.
    DiagnosticEntry ended = entry();
    // A null QString inside the optional still counts as present: whether the optional is set
    // decides if the member is written, not whether the text is empty.
    ended.reason = QString();
    ended.error = QStringLiteral("server error busy: later");
    const QString text = QString::fromUtf8(DiagnosticRecording::jsonData(ended));
    EXPECT_TRUE(text.contains(QStringLiteral("\"reason\": \"\"")));
    const QStringList order{QStringLiteral("\"date\""),    QStringLiteral("\"error\""),
                            QStringLiteral("\"kind\""),    QStringLiteral("\"mode\""),
                            QStringLiteral("\"raw\""),     QStringLiteral("\"reason\""),
                            QStringLiteral("\"seconds\""), QStringLiteral("\"text\"")};
    // Starting at -1 lets the first key sit anywhere. A missing key also fails, since indexOf then
    // returns -1, which is never greater than the last position. The quotes in the keys keep
    // "error" from matching the word inside the error's own message.
    qsizetype at = -1;
    for (const QString& key : order) {
        const qsizetype next = text.indexOf(key);
        EXPECT_GT(next, at) << key.toStdString();
        at = next;
    }
}

TEST(DiagnosticRecording, SidecarReadsBackAndRequiresAllButReasonAndError)
{
    DiagnosticEntry full = entry();
    full.kind = SessionKind::command;
    full.reason = QStringLiteral("stop");
    full.error = QString();
    for (const DiagnosticEntry& e : {entry(), full}) {
        const auto back = DiagnosticEntry::fromJson(
            QJsonDocument::fromJson(DiagnosticRecording::jsonData(e)).object());
        // Stops the test here, since the next line dereferences the optional.
        ASSERT_TRUE(back);
        // Qt compares a null and an empty QString as equal, so the null error set above may come
        // back as "" and still match.
        EXPECT_EQ(*back, e);
    }
    const QJsonObject object = entry().toJson().toObject();
    for (const char* key : {"date", "kind", "mode", "raw", "text", "seconds"}) {
        // A new copy in each round, so that exactly one member is missing at a time.
        QJsonObject missing = object;
        missing.remove(QLatin1String(key));
        EXPECT_FALSE(DiagnosticEntry::fromJson(missing)) << key;
    }
    QJsonObject badDate = object;
    badDate.insert(QStringLiteral("date"), QStringLiteral("yesterday"));
    EXPECT_FALSE(DiagnosticEntry::fromJson(badDate));
}

TEST(DiagnosticRecording, BaseNameUsesTheLocalTimeAndTheId)
{
    const QTimeZone seoul(QByteArrayLiteral("Asia/Seoul"));
    // The zone comes from the system's time zone data; without it the expected local time would
    // make no sense.
    ASSERT_TRUE(seoul.isValid());
    // 08:15:30 UTC is 17:15:30 in Seoul, nine hours ahead.
    EXPECT_EQ(DiagnosticRecording::baseName(kStart, QStringLiteral("3f9a1c"), seoul),
              QStringLiteral("20250301-171530-3f9a1c"));
    EXPECT_EQ(DiagnosticRecording::baseName(kStart, QStringLiteral("000000"), QTimeZone::utc()),
              QStringLiteral("20250301-081530-000000"));

    const QString id = DiagnosticRecording::newId();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{6}$")).match(id).hasMatch())
        << id.toStdString();
}

TEST(DiagnosticRecording, PruningKeepsTheNewestStems)
{
    const auto stem = [](int n) {
        // The number is padded to two digits, so n = 3 gives 20250301-100003-aaaaaa. Without the
        // padding, 10 would sort before 2 and the oldest stems would be the wrong ones.
        return QStringLiteral("20250301-1000%1-aaaaaa").arg(n, 2, 10, QChar(u'0'));
    };
    // Twenty-one recordings; the oldest has both files, the second only its WAV file.
    QStringList names{QStringLiteral("notes.txt"), QStringLiteral("A.WAV"),
                      QStringLiteral("old.Json")};
    for (int n = 0; n < 21; ++n) {
        names << stem(n) + QStringLiteral(".wav");
        if (n != 1)
            names << stem(n) + QStringLiteral(".json");
    }
    // The limit counts stems, not files: of 21 stems the 20 newest stay, and stem 0 goes with both
    // its files. A change of the limit constant has to be followed here.
    EXPECT_EQ(DiagnosticRecording::filesToDelete(names, DiagnosticRecording::limit),
              (QStringList{stem(0) + QStringLiteral(".json"), stem(0) + QStringLiteral(".wav")}));
    EXPECT_EQ(DiagnosticRecording::filesToDelete(names, 19),
              (QStringList{stem(0) + QStringLiteral(".json"), stem(0) + QStringLiteral(".wav"),
                           stem(1) + QStringLiteral(".wav")}));
    EXPECT_TRUE(DiagnosticRecording::filesToDelete(names, 30).isEmpty());

    // Limit 0 takes every recording file, ascending, and nothing else.
    const QStringList all = DiagnosticRecording::filesToDelete(names, 0);
    // 21 WAV files plus 20 JSON files, since stem 1 has none. The exact count also shows that
    // old.Json was left out.
    EXPECT_EQ(all.size(), 41);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_FALSE(all.contains(QStringLiteral("notes.txt")));
    EXPECT_FALSE(all.contains(QStringLiteral("A.WAV")));

    // Two recordings in one second are ordered by their ids.
    EXPECT_EQ(DiagnosticRecording::filesToDelete({QStringLiteral("20250301-100000-bbbbbb.wav"),
                                                  QStringLiteral("20250301-100000-aaaaaa.wav")},
                                                 1),
              QStringList{QStringLiteral("20250301-100000-aaaaaa.wav")});
}

// services: kwin atspi
// The data-control pasteboard under a headless KWin, against the desktop's own clipboard
// tools (wl-copy, wl-paste) as the other clients.
#include "platform/linux/DataControlPasteboard.h"

#include "TestEnv.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>

namespace {

using Selection = DataControlPasteboard::Selection;

struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
};

// Runs a tool to its end. The GUI thread is blocked meanwhile, as it may be in the
// application: whatever the tool asks of us is served by the pasteboard's own thread.
ToolRun run(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return {};
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitCode(), p.readAllStandardOutput()};
}

QStringList selectionFlag(Selection s)
{
    return s == Selection::primary ? QStringList{QStringLiteral("--primary")} : QStringList{};
}

struct Tools : ::testing::Test
{
    Selection sel = Selection::clipboard;
    std::unique_ptr<DataControlPasteboard> board;

    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("kwin");
        if (QStandardPaths::findExecutable(QStringLiteral("wl-paste")).isEmpty())
            GTEST_SKIP() << "wl-clipboard is not installed";
        board = std::make_unique<DataControlPasteboard>(sel);
        ASSERT_TRUE(board->available());
    }
    QByteArray paste(const QString& type)
    {
        const ToolRun r = run(QStringLiteral("wl-paste"),
                              selectionFlag(sel) + QStringList{"--no-newline", "--type", type});
        return r.exitCode == 0 ? r.out : QByteArray("<nothing>");
    }
    QStringList types()
    {
        const ToolRun r =
            run(QStringLiteral("wl-paste"), selectionFlag(sel) + QStringList{"--list-types"});
        return QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    }
    bool copy(const QByteArray& text)
    {
        return run(QStringLiteral("wl-copy"),
                   selectionFlag(sel) + QStringList{"--type", "text/plain"}, text)
                   .exitCode == 0;
    }
};

struct Board : Tools, ::testing::WithParamInterface<Selection>
{
    void SetUp() override
    {
        sel = GetParam();
        Tools::SetUp();
    }
};

struct BoardOwner : Tools
{
};

// What another client copied: several formats, held by a connection of its own.
const Pasteboard::Snapshot usersContents{{
    {QStringLiteral("text/plain"), QByteArrayLiteral("user's text")},
    {QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    {QStringLiteral("application/x-ombrix-test"), QByteArrayLiteral("kept as it was")},
}};

} // namespace

TEST_P(Board, OurTextIsPastedElsewhereWithTheSecretMarkerBesideIt)
{
    const qint64 before = board->changeCount();
    board->setTransientText(QStringLiteral("dictated ü"));
    EXPECT_GT(board->changeCount(), before);
    EXPECT_TRUE(board->ownsContents());
    EXPECT_EQ(board->text(), u"dictated ü");

    const QStringList offered = types();
    EXPECT_TRUE(offered.contains("text/plain;charset=utf-8")) << offered.join(' ').toStdString();
    EXPECT_TRUE(offered.contains("UTF8_STRING")) << offered.join(' ').toStdString();
    EXPECT_TRUE(offered.contains(DataControlPasteboard::secretMarker));
    EXPECT_EQ(paste(DataControlPasteboard::secretMarker), "secret");
    EXPECT_EQ(paste("text/plain;charset=utf-8"), QString("dictated ü").toUtf8());
    EXPECT_TRUE(board->ownsContents());
    // The selection event of our own write came back meanwhile: no change of anyone else's.
    EXPECT_EQ(board->changeCount(), before + 1);

    board->setText(QStringLiteral("left for the user"));
    EXPECT_FALSE(types().contains(DataControlPasteboard::secretMarker));
    EXPECT_EQ(paste("text/plain"), "left for the user");
}

TEST_P(Board, SnapshotAndRestoreKeepEveryFormatOfAnotherOwner)
{
    DataControlPasteboard other(sel);
    const qint64 before = board->changeCount();
    other.restore(usersContents);
    ASSERT_TRUE(testenv::waitFor([&] { return board->changeCount() > before; }));
    EXPECT_FALSE(board->ownsContents());
    EXPECT_EQ(board->text(), u"user's text");

    const auto snap = board->snapshot();
    ASSERT_TRUE(snap);
    EXPECT_EQ(*snap, usersContents); // every format, its bytes, in the owner's order

    board->setTransientText(QStringLiteral("dictated"));
    ASSERT_TRUE(testenv::waitFor([&] { return !other.ownsContents(); }));
    EXPECT_EQ(paste("text/plain"), "dictated");

    board->restore(*snap);
    EXPECT_EQ(paste("image/png"), usersContents.formats[1].second);
    EXPECT_EQ(paste("application/x-ombrix-test"), "kept as it was");
    EXPECT_FALSE(types().contains(DataControlPasteboard::secretMarker));

    board->restore({}); // an empty snapshot clears
    EXPECT_EQ(DataControlPasteboard(sel).snapshot(), Pasteboard::Snapshot{});
}

TEST_P(Board, ACopyElsewhereMovesTheCounterAndEndsOurOwnership)
{
    board->setTransientText(QStringLiteral("dictated"));
    const qint64 ours = board->changeCount();
    ASSERT_TRUE(copy("copied meanwhile"));
    ASSERT_TRUE(testenv::waitFor([&] { return board->changeCount() > ours; }));
    EXPECT_TRUE(testenv::waitFor([&] { return !board->ownsContents(); }));
    EXPECT_EQ(board->text(), u"copied meanwhile");
    EXPECT_FALSE(board->contentsDelivered());
}

TEST_P(Board, AReadByAnotherClientMarksOurContentsDelivered)
{
    board->setTransientText(QStringLiteral("dictated"));
    // Our own reads, and a clipboard manager reading the marker only, are no delivery.
    EXPECT_EQ(board->text(), u"dictated");
    ASSERT_TRUE(board->snapshot());
    EXPECT_EQ(paste(DataControlPasteboard::secretMarker), "secret");
    EXPECT_FALSE(board->contentsDelivered());

    EXPECT_EQ(paste("text/plain"), "dictated");
    EXPECT_TRUE(testenv::waitFor([&] { return board->contentsDelivered(); }));

    board->setTransientText(QStringLiteral("again")); // each write waits for its own read
    EXPECT_FALSE(board->contentsDelivered());
    EXPECT_EQ(paste("UTF8_STRING"), "again");
    EXPECT_TRUE(testenv::waitFor([&] { return board->contentsDelivered(); }));
}

INSTANTIATE_TEST_SUITE_P(Selections, Board,
                         ::testing::Values(Selection::clipboard, Selection::primary),
                         [](const auto& info) {
                             return info.param == Selection::primary ? "Primary" : "Clipboard";
                         });

// Contents beyond the limit are not kept at all: restoring part of them would lose the rest.
TEST_F(BoardOwner, ContentsBeyondTheLimitGiveNoSnapshot)
{
    qint64 total = 0;
    for (const auto& [format, bytes] : usersContents.formats)
        total += bytes.size();
    DataControlPasteboard other;
    other.restore(usersContents);
    DataControlPasteboard exact(Selection::clipboard, total);
    DataControlPasteboard tight(Selection::clipboard, total - 1);
    ASSERT_TRUE(testenv::waitFor([&] { return exact.text() == u"user's text"; }));
    EXPECT_EQ(exact.snapshot(), usersContents);
    EXPECT_EQ(tight.snapshot(), std::nullopt);
}

// Contents larger than a pipe holds are written as the reader takes them, while the
// thread goes on serving, and come back whole.
TEST_F(BoardOwner, LargeContentsAreServedWhole)
{
    QByteArray image(3 * 1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = char(i * 7 % 251);
    board->restore({{{QStringLiteral("image/png"), image}}});
    EXPECT_EQ(paste("image/png"), image);
    DataControlPasteboard reader; // another client, which finds the contents at its start
    EXPECT_EQ(reader.snapshot(), (Pasteboard::Snapshot{{{QStringLiteral("image/png"), image}}}));
}

// An owner that stops answering mid-read gives no snapshot rather than half of one.
TEST_F(BoardOwner, AnOwnerThatStopsAnsweringGivesNoSnapshot)
{
    QProcess owner;
    owner.start(
        QStringLiteral("wl-copy"),
        {QStringLiteral("--foreground"), QStringLiteral("--type"), QStringLiteral("text/plain")});
    ASSERT_TRUE(owner.waitForStarted());
    owner.write("user's text");
    owner.closeWriteChannel();
    ASSERT_TRUE(testenv::waitFor([&] { return board->text() == u"user's text"; }));
    ASSERT_EQ(::kill(pid_t(owner.processId()), SIGSTOP), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(board->snapshot(), std::nullopt);
    EXPECT_LT(timer.elapsed(), 3 * DataControlPasteboard::stalledReadMs);
    ::kill(pid_t(owner.processId()), SIGCONT);
    owner.kill();
    owner.waitForFinished();
}

// One round of an insertion (snapshot, our text, the user's contents back) through our own
// client, against one wl-paste or wl-copy per operation, with an application's contents of
// three formats (held by a client that answers at once). The figures are printed; each round
// must also give the user's text back, and ours every format.
TEST_F(BoardOwner, ARoundOfOurOwnAgainstOneChildProcessPerOperation)
{
    constexpr int rounds = 15;
    auto median = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const QString wlPaste = QStringLiteral("wl-paste"), wlCopy = QStringLiteral("wl-copy");
    DataControlPasteboard owner;
    auto ownerHoldsTheUsersContents = [&] {
        owner.restore(usersContents);
        return testenv::waitFor(
            [&] { return !board->ownsContents() && board->text() == u"user's text"; });
    };

    QList<double> ours, children;
    for (int i = 0; i < rounds; ++i) {
        ASSERT_TRUE(ownerHoldsTheUsersContents());
        QElapsedTimer t;
        t.start();
        const auto snap = board->snapshot();
        board->setTransientText(QStringLiteral("dictated"));
        board->restore(snap.value_or(Pasteboard::Snapshot{}));
        ours.append(double(t.nsecsElapsed()) / 1e6);
        ASSERT_EQ(snap, usersContents);
        ASSERT_EQ(paste("text/plain"), "user's text");

        ASSERT_TRUE(ownerHoldsTheUsersContents());
        t.restart();
        const QStringList listed =
            QString::fromUtf8(run(wlPaste, {"--list-types"}).out).split(u'\n', Qt::SkipEmptyParts);
        QList<std::pair<QString, QByteArray>> formats;
        for (const QString& type : listed)
            formats.append({type, run(wlPaste, {"--no-newline", "--type", type}).out});
        run(wlCopy, {"--type", "text/plain"}, "dictated");
        // wl-copy offers one type: the first format is all it can put back.
        if (!formats.isEmpty())
            run(wlCopy, {"--type", formats.front().first}, formats.front().second);
        children.append(double(t.nsecsElapsed()) / 1e6);
        ASSERT_EQ(formats.size(), usersContents.formats.size());
        ASSERT_EQ(paste("text/plain"), "user's text");
    }
    std::printf("snapshot+set+restore of three formats, median of %d: data-control client "
                "%.2f ms, wl-paste/wl-copy processes %.2f ms\n",
                rounds, median(ours), median(children));
    RecordProperty("dataControlMs", QString::number(median(ours), 'f', 2).toStdString());
    RecordProperty("childProcessesMs", QString::number(median(children), 'f', 2).toStdString());
}

// services: mutter
// The clipboard held through mutter's remote-desktop session, against another client of the
// same clipboard (a session of the peer's own, tests/support/mutter-session-peer).
#include "platform/linux/MutterClipboardPasteboard.h"

#include "MutterSessionPeer.h"
#include "TestEnv.h"

#include <QJsonArray>
#include <QProcess>

#include <csignal>

namespace {

using Formats = QList<std::pair<QString, QByteArray>>;
Formats sorted(Formats formats)
{
    std::sort(formats.begin(), formats.end());
    return formats;
}

const QByteArray png = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlE"
                                              "QVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");

struct MutterBoard : ::testing::Test
{
    MutterSessionPeer peer;
    std::unique_ptr<MutterClipboardPasteboard> board;
    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("mutter");
        ASSERT_TRUE(peer.start());
        board = std::make_unique<MutterClipboardPasteboard>();
        ASSERT_TRUE(board->isReady());
    }
    // The peer copies; the board has heard of it.
    void peerCopies(const QList<std::pair<QString, QByteArray>>& formats)
    {
        const qint64 before = board->changeCount();
        ASSERT_TRUE(peer.copy(formats));
        ASSERT_TRUE(testenv::waitFor([&] { return board->changeCount() > before; }));
    }
};

} // namespace

TEST(MutterRoad, MuttersSessionIsTheRoadWhereThePortalHasNoClipboard)
{
    OMBRIX_REQUIRE_SERVICE("mutter");
    // The installed portal (1.16) has no Clipboard interface; a newer one would win.
    EXPECT_EQ(MutterClipboardPasteboard::road(QDBusConnection::sessionBus()),
              MutterClipboardPasteboard::Road::mutter);
}

TEST_F(MutterBoard, SnapshotAndRestoreKeepEveryFormatOfAnotherOwner)
{
    peerCopies({{"text/plain;charset=utf-8", "user's text"}, {"image/png", png}});
    EXPECT_FALSE(board->ownsContents());
    EXPECT_EQ(board->text(), u"user's text");
    const auto snap = board->snapshot();
    ASSERT_TRUE(snap);
    EXPECT_EQ(sorted(snap->formats),
              (Formats{{"image/png", png}, {"text/plain;charset=utf-8", "user's text"}}));

    const qint64 beforeWrite = board->changeCount();
    board->setTransientText("dictated");
    EXPECT_GT(board->changeCount(), beforeWrite);
    EXPECT_TRUE(board->ownsContents());
    EXPECT_EQ(board->text(), u"dictated");
    EXPECT_EQ(peer.read("text/plain;charset=utf-8"), "dictated");
    EXPECT_EQ(peer.read("text/plain"), "dictated");
    EXPECT_EQ(peer.read(MutterClipboardPasteboard::secretMarker), "secret");
    EXPECT_EQ(peer.read("image/png").value_or(""), ""); // not offered
    // Our own echo of the write is no change by someone else.
    testenv::pumpFor(200);
    EXPECT_TRUE(board->ownsContents());
    const qint64 afterWrite = board->changeCount();

    board->restore(*snap);
    EXPECT_EQ(peer.read("image/png"), png);
    EXPECT_EQ(peer.read("text/plain;charset=utf-8"), "user's text");
    EXPECT_EQ(peer.read(MutterClipboardPasteboard::secretMarker).value_or(""), "");
    testenv::pumpFor(200);
    EXPECT_EQ(board->changeCount(), afterWrite + 1);
}

TEST_F(MutterBoard, PlainTextCarriesNoMarkerAndAnEmptySnapshotLeavesNothing)
{
    board->setText("left for the user");
    EXPECT_EQ(peer.read("text/plain;charset=utf-8"), "left for the user");
    EXPECT_EQ(peer.read(MutterClipboardPasteboard::secretMarker).value_or(""), "");

    // mutter keeps a copy of the last text for when its owner goes: a clear must not bring
    // the dictated text back that way.
    board->setTransientText("dictated");
    board->restore({});
    EXPECT_FALSE(board->ownsContents());
    ASSERT_TRUE(peer.sawOwner([](const QJsonObject& o) { return o["types"].toArray().isEmpty(); }));
    testenv::pumpFor(200);
    EXPECT_EQ(peer.read("text/plain;charset=utf-8"), std::nullopt);
    EXPECT_EQ(board->text(), std::nullopt);
    EXPECT_EQ(board->snapshot(), Pasteboard::Snapshot{});
}

TEST_F(MutterBoard, ACopyElsewhereMovesTheCounterAndEndsOurOwnership)
{
    board->setTransientText("dictated");
    const qint64 ours = board->changeCount();
    ASSERT_TRUE(board->ownsContents());
    peerCopies({{"text/plain", "copied meanwhile"}});
    EXPECT_GT(board->changeCount(), ours);
    EXPECT_FALSE(board->ownsContents());
    EXPECT_EQ(board->text(), u"copied meanwhile");
}

TEST_F(MutterBoard, AReadByAnotherClientMarksOurContentsDelivered)
{
    board->setTransientText("dictated");
    EXPECT_FALSE(board->contentsDelivered());
    // mutter's own copy of the text, taken at once, and our own reads are no delivery; nor
    // is a read of the marker alone, as a clipboard manager does.
    EXPECT_EQ(board->text(), u"dictated");
    ASSERT_TRUE(board->snapshot());
    EXPECT_EQ(peer.read(MutterClipboardPasteboard::secretMarker), "secret");
    testenv::pumpFor(300);
    EXPECT_FALSE(board->contentsDelivered());

    EXPECT_EQ(peer.read("text/plain;charset=utf-8"), "dictated");
    EXPECT_TRUE(testenv::waitFor([&] { return board->contentsDelivered(); }));

    board->setTransientText("again"); // each write waits for its own read
    EXPECT_FALSE(board->contentsDelivered());
    testenv::pumpFor(300);
    EXPECT_FALSE(board->contentsDelivered());
    EXPECT_EQ(peer.read("text/plain"), "again");
    EXPECT_TRUE(testenv::waitFor([&] { return board->contentsDelivered(); }));

    // Contents another client copied are not ours to have delivered.
    peerCopies({{"text/plain", "copied meanwhile"}});
    EXPECT_FALSE(board->contentsDelivered());
}

TEST_F(MutterBoard, AnOwnerThatStopsAnsweringGivesNoSnapshot)
{
    peerCopies({{"text/plain", "user's text"}, {"image/png", png}});
    ASSERT_EQ(::kill(pid_t(peer.pid()), SIGSTOP), 0);
    EXPECT_EQ(board->snapshot(), std::nullopt); // never half of it
    ::kill(pid_t(peer.pid()), SIGCONT);
}

TEST_F(MutterBoard, ContentsBeyondTheLimitGiveNoSnapshot)
{
    const QByteArray big(200 * 1024, 'x'); // more than a pipe holds at once
    const qint64 total = big.size() + 11;
    MutterClipboardPasteboard exact(total), tight(total - 1);
    ASSERT_TRUE(exact.isReady() && tight.isReady());
    peerCopies({{"text/plain", "user's text"}, {"application/octet-stream", big}});
    // Each new board first hears of the owner before the peer's copy (mutter's kept text, or
    // the previous case's), so its first change need not be the peer's: wait for the peer's.
    std::optional<Pasteboard::Snapshot> whole;
    ASSERT_TRUE(testenv::waitFor([&] {
        whole = exact.snapshot();
        return whole && whole->formats.size() == 2;
    }));
    EXPECT_EQ(sorted(whole->formats),
              (Formats{{"application/octet-stream", big}, {"text/plain", "user's text"}}));
    // One byte short: never a part of it.
    EXPECT_TRUE(testenv::waitFor([&] { return !tight.snapshot().has_value(); }));

    // Ours, as large, goes out whole.
    board->restore(*whole);
    EXPECT_EQ(peer.read("application/octet-stream"), big);
}

// What the board holds reaches a real application's paste while that application, not we,
// has the focus: a GTK 3 entry, the paste chord typed as a user would.
TEST_F(MutterBoard, AGtk3EntryPastesWhatWeHoldWithoutTheFocus)
{
    ASSERT_TRUE(peer.startSession()); // windows get the focus only while a device exists
    QProcess entry;
    entry.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    entry.start(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/support/gtk-window"),
                {"3", "paste-probe", "entry"});
    QByteArray out;
    const auto saw = [&](const QByteArray& line) {
        out += entry.readAllStandardOutput();
        return out.contains(line);
    };
    ASSERT_TRUE(testenv::waitFor([&] { return saw("shown"); }, 10000));

    board->setTransientText("dictated");
    EXPECT_FALSE(board->contentsDelivered());
    // The window may take a moment to get the focus: the chord is pressed until it pastes.
    constexpr quint32 controlL = 0xffe3, v = 0x0076;
    EXPECT_TRUE(testenv::waitFor(
        [&] {
            peer.chord({controlL, v});
            return testenv::waitFor([&] { return saw("TEXT:dictated"); }, 500);
        },
        10000));
    EXPECT_TRUE(board->contentsDelivered());
    EXPECT_TRUE(board->ownsContents());
    entry.kill();
    entry.waitForFinished(2000);
}

// services: x11
// The QClipboard pasteboard against another application that owns the clipboard.
#include "platform/linux/ClipboardPasteboard.h"

#include "TestEnv.h"
#include "TextFieldPeer.h"

#include <QJsonArray>

#include <csignal>

namespace {

struct Board : ::testing::TestWithParam<QClipboard::Mode>
{
    TextFieldPeer peer;
    std::unique_ptr<ClipboardPasteboard> board;
    QString mode() const
    {
        return GetParam() == QClipboard::Selection ? QStringLiteral("selection")
                                                   : QStringLiteral("clipboard");
    }
    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        ASSERT_TRUE(peer.start());
        board = std::make_unique<ClipboardPasteboard>(GetParam());
    }
    bool waitForPeerText(const QString& expected)
    {
        return testenv::waitFor(
            [&] { return peer.clipboard(mode()).value("text").toString() == expected; });
    }
};

} // namespace

TEST_P(Board, SnapshotAndRestoreKeepEveryFormatOfAnotherOwner)
{
    const qint64 before = board->changeCount();
    ASSERT_TRUE(peer.copy("user's text", true, mode()));
    ASSERT_TRUE(testenv::waitFor([&] { return board->changeCount() > before; }));
    EXPECT_FALSE(board->ownsContents());
    EXPECT_EQ(board->text(), u"user's text");

    const auto snap = board->snapshot();
    ASSERT_TRUE(snap);
    QStringList formats;
    for (const auto& f : snap->formats)
        formats.append(f.first);
    EXPECT_TRUE(formats.contains("text/plain")) << formats.join(' ').toStdString();
    EXPECT_TRUE(formats.contains("image/png")) << formats.join(' ').toStdString();

    const qint64 beforeWrite = board->changeCount();
    board->setTransientText("dictated");
    EXPECT_GT(board->changeCount(), beforeWrite);
    EXPECT_TRUE(board->ownsContents());
    EXPECT_EQ(board->text(), u"dictated");
    const QJsonObject seen = peer.clipboard(mode());
    EXPECT_EQ(seen.value("text").toString(), u"dictated");
    EXPECT_EQ(seen.value("marker").toString(), u"secret"); // clipboard managers skip it
    EXPECT_FALSE(seen.contains("image"));

    board->restore(*snap);
    ASSERT_TRUE(waitForPeerText("user's text"));
    const QJsonObject back = peer.clipboard(mode());
    EXPECT_EQ(back.value("image").toArray(), (QJsonArray{4, 3}));
    EXPECT_FALSE(back.contains("marker"));
}

TEST_P(Board, PlainTextCarriesNoMarkerAndAnEmptySnapshotClears)
{
    board->setText("left for the user");
    ASSERT_TRUE(waitForPeerText("left for the user"));
    EXPECT_FALSE(peer.clipboard(mode()).contains("marker"));

    board->restore({});
    ASSERT_TRUE(testenv::waitFor([&] { return !peer.clipboard(mode()).contains("text"); }));
}

TEST_P(Board, ACopyElsewhereMovesTheCounterAndEndsOurOwnership)
{
    board->setTransientText("dictated");
    const qint64 ours = board->changeCount();
    ASSERT_TRUE(board->ownsContents());
    ASSERT_TRUE(peer.copy("copied meanwhile", false, mode()));
    ASSERT_TRUE(testenv::waitFor([&] { return board->changeCount() > ours; }));
    EXPECT_FALSE(board->ownsContents());
}

TEST_P(Board, AReadByAnotherClientMarksOurContentsDelivered)
{
    board->setTransientText("dictated");
    EXPECT_FALSE(board->contentsDelivered());
    // Our own reads go through the same contents and do not count.
    EXPECT_EQ(board->text(), u"dictated");
    ASSERT_TRUE(board->snapshot());
    EXPECT_FALSE(board->contentsDelivered());

    EXPECT_EQ(peer.clipboard(mode()).value("text").toString(), u"dictated");
    EXPECT_TRUE(testenv::waitFor([&] { return board->contentsDelivered(); }));

    board->setTransientText("again"); // each write waits for its own read
    EXPECT_FALSE(board->contentsDelivered());
    EXPECT_EQ(peer.clipboard(mode()).value("text").toString(), u"again");
    EXPECT_TRUE(testenv::waitFor([&] { return board->contentsDelivered(); }));

    // Contents another client copied are not ours to have delivered.
    ASSERT_TRUE(peer.copy("copied meanwhile", false, mode()));
    ASSERT_TRUE(testenv::waitFor([&] { return !board->ownsContents(); }));
    EXPECT_FALSE(board->contentsDelivered());
}

INSTANTIATE_TEST_SUITE_P(Modes, Board,
                         ::testing::Values(QClipboard::Clipboard, QClipboard::Selection),
                         [](const auto& info) {
                             return info.param == QClipboard::Selection ? "Selection" : "Clipboard";
                         });

// One mode is enough: the wait is the toolkit's own time-out.
TEST(BoardOwner, AnOwnerThatStopsAnsweringGivesNoSnapshot)
{
    OMBRIX_REQUIRE_SERVICE("x11");
    TextFieldPeer peer;
    ASSERT_TRUE(peer.start());
    ClipboardPasteboard board;
    ASSERT_TRUE(peer.copy("user's text", true));
    ASSERT_TRUE(testenv::waitFor([&] { return board.text() == u"user's text"; }));
    ASSERT_EQ(::kill(pid_t(peer.pid()), SIGSTOP), 0);
    EXPECT_EQ(board.snapshot(), std::nullopt); // never half of it
    ::kill(pid_t(peer.pid()), SIGCONT);
}

// Contents beyond the snapshot's limit are not kept at all: restoring part of them would
// lose the rest, so the dictated text stays instead.
TEST(BoardOwner, ContentsBeyondTheLimitGiveNoSnapshot)
{
    OMBRIX_REQUIRE_SERVICE("x11");
    TextFieldPeer peer;
    ASSERT_TRUE(peer.start());
    ASSERT_TRUE(peer.copy("user's text", true)); // the text in several formats and an image
    ClipboardPasteboard roomy(QClipboard::Clipboard);
    ASSERT_TRUE(testenv::waitFor([&] { return roomy.text() == u"user's text"; }));
    const auto whole = roomy.snapshot();
    ASSERT_TRUE(whole);
    qint64 total = 0;
    for (const auto& [format, bytes] : whole->formats)
        total += bytes.size();

    // Images are converted afresh for each read, so their sizes vary a little between reads.
    const auto within = ClipboardPasteboard(QClipboard::Clipboard, 2 * total).snapshot();
    ASSERT_TRUE(within);
    EXPECT_EQ(within->formats.size(), whole->formats.size());
    EXPECT_EQ(ClipboardPasteboard(QClipboard::Clipboard, total / 2).snapshot(), std::nullopt);
}

// services: mutter
// A compositor without the data-control protocol (mutter): the pasteboard says so, holds
// nothing and takes nothing, so the desktop's composition can choose another one.
#include "platform/linux/DataControlPasteboard.h"

#include "TestEnv.h"

TEST(DataControlMissing, APasteboardWithoutTheProtocolIsUnavailableAndInert)
{
    OMBRIX_REQUIRE_SERVICE("mutter");
    for (auto selection :
         {DataControlPasteboard::Selection::clipboard, DataControlPasteboard::Selection::primary}) {
        DataControlPasteboard board(selection);
        EXPECT_FALSE(board.available());
        board.setTransientText(QStringLiteral("dictated"));
        EXPECT_FALSE(board.ownsContents());
        EXPECT_FALSE(board.contentsDelivered());
        EXPECT_EQ(board.changeCount(), 0);
        EXPECT_EQ(board.snapshot(), std::nullopt); // nothing to restore, rather than a clear
        EXPECT_EQ(board.text(), std::nullopt);
    }
}

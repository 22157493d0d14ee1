// The history file, read at start-up, kept within the limit, written back and shown as menu
// titles.
#include "FuzzSupport.h"

#include "core/history/InsertionHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QList<HistoryEntry> entries = InsertionHistory::entries(fuzz::bytes(data, size));
    const InsertionHistory history(true, entries);
    (void)history.fileData();
    for (const HistoryEntry& entry : history.entries()) {
        (void)InsertionHistory::menuTitle(entry.text, 40);
    }
    return 0;
}

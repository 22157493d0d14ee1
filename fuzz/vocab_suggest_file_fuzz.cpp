// The suggestion file, read at start-up and written after every dictation: a state that
// reads writes bytes that read as the same state, and counting over it never fails.
#include "FuzzSupport.h"

#include "core/vocab/VocabSuggest.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VocabSuggestState state = VocabSuggest::state(fuzz::bytes(data, size));
    const QByteArray written = VocabSuggest::fileData(state);
    const VocabSuggestState again = VocabSuggest::state(written);
    if (!(again == state) || VocabSuggest::fileData(again) != written)
        std::abort();

    const QDateTime now = state.samples.isEmpty()
                              ? QDateTime::fromSecsSinceEpoch(1'740'000'000, Qt::UTC)
                              : state.samples.first().date;
    QList<UserVocabEntry> vocabulary;
    for (const QString& word : state.dismissed)
        vocabulary.append(UserVocabEntry{word, {word}});
    (void)VocabSuggest::suggestions(state, vocabulary, now);
    VocabSuggestState changed = state;
    for (const VocabSample& sample : state.samples)
        VocabSuggest::record(sample.words.join(u' '), now, changed);
    for (const QString& word : state.dismissed)
        VocabSuggest::dismiss(word, changed);
    return 0;
}

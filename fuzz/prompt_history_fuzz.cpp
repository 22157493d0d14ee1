// The coding agent's prompt history as the vocabulary engine reads it: the file streamed line by
// line for one project, the prompts' word counts, and the same lines given as a list.
#include "FuzzSupport.h"

#include "core/vocab/ClaudeHistory.h"
#include "core/vocab/VocabText.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QDateTime now = QDateTime::fromSecsSinceEpoch(1750000000, Qt::UTC);
    QBuffer file;
    file.setData(fuzz::bytes(data, size));
    file.open(QIODevice::ReadOnly);
    const QStringList prompts = ClaudeHistory::readPrompts(file, QStringLiteral("/p"), now);
    (void)ClaudeHistory::wordCounts(prompts);
    QStringList lines;
    const QString text = QString::fromUtf8(file.data());
    for (QStringView line : VocabText::lines(text)) {
        lines.append(line.toString());
    }
    if (ClaudeHistory::prompts(lines, QStringLiteral("/p"), now) != prompts) {
        __builtin_trap(); // the file reader and the list reader disagree
    }
    return 0;
}

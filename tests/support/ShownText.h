#pragma once
// What a window leaves to Qt's guess: the labels whose text Qt reads as markup whenever it
// looks like markup. A label shows its text plain (PlainText) or, for a text of our own with
// links, as rich text set on purpose; a label in the automatic format is one a pane made
// without PlainText, and the first outside text that looks like markup would be rendered.
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace testenv {

// The texts of the window's labels in the automatic format (a label without text, an image,
// does not count).
inline QStringList labelsLeftToGuess(const QWidget* window)
{
    QStringList found;
    QList<const QLabel*> labels = window->findChildren<const QLabel*>();
    if (auto* self = qobject_cast<const QLabel*>(window))
        labels.prepend(self);
    for (const QLabel* label : std::as_const(labels))
        if (!label->text().isEmpty() && label->textFormat() == Qt::AutoText)
            found << label->text();
    return found;
}

} // namespace testenv

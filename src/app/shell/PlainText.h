#pragma once
// Labels, message boxes and tooltips that show their text as it is written. Qt reads such a
// text as rich text whenever it looks like markup, and then loads whatever the markup names:
// a term, a file or a folder called <img src="/dev/zero"> reads that device until memory
// runs out. Terms, aliases, project names, paths, the agent's and the gateway's words reach
// every pane, so every label, message box and tooltip of the application is made here, plain.
// Only a text of our own may carry markup: such a label is switched to Qt::RichText by its
// maker, with every outside value in it escaped (QString::toHtmlEscaped) first.
#include <QMessageBox>
#include <QString>

class QAction;
class QLabel;
class QWidget;

namespace PlainText {

// A label that shows its text, now and after every setText(), as plain text.
QLabel* label(const QString& text = {}, QWidget* parent = nullptr);

// A message box whose text is plain; its buttons are added by the caller.
QMessageBox* messageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                        QWidget* parent = nullptr);

// A tooltip's text that Qt shows as written: a text that Qt would take for markup is
// escaped into a paragraph that keeps its spaces and line breaks; any other is unchanged.
QString toolTip(const QString& text);
// Sets that tooltip. A widget whose tooltip had to be escaped keeps the text itself as its
// accessible description, which otherwise reads the tooltip's markup.
void setToolTip(QWidget* widget, const QString& text);
void setToolTip(QAction* action, const QString& text);

} // namespace PlainText

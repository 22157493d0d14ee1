#include "app/shell/PlainText.h"

#include <QAction>
#include <QLabel>
#include <QTextDocument>
#include <QWidget>

namespace PlainText {

QLabel* label(const QString& text, QWidget* parent)
{
    auto* shown = new QLabel(parent);
    // Before the text: a label reads an automatic-format text as soon as it gets it.
    shown->setTextFormat(Qt::PlainText);
    shown->setText(text);
    return shown;
}

QMessageBox* messageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                        QWidget* parent)
{
    auto* box = new QMessageBox(icon, title, QString(), QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    return box;
}

QString toolTip(const QString& text)
{
    // Qt's tooltip takes the text for rich text by this very test.
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(text.toHtmlEscaped());
}

void setToolTip(QWidget* widget, const QString& text)
{
    // The description this function set, to tell it from one the widget's maker set.
    static const char* const described = "plainTextToolTipDescription";
    const QString tip = toolTip(text);
    widget->setToolTip(tip);
    const bool ours = widget->property(described).toBool();
    if (!ours && !widget->accessibleDescription().isEmpty())
        return;
    widget->setAccessibleDescription(tip != text ? text : QString());
    widget->setProperty(described, tip != text);
}

void setToolTip(QAction* action, const QString& text)
{
    action->setToolTip(toolTip(text));
}

} // namespace PlainText

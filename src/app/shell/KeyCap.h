#pragma once
// A short text drawn as a keyboard key cap: a small rounded plate with a hairline border, in
// the colours of the widget's palette, so it follows light and dark. It takes the size of
// its text plus the padding and stays on one line; the caller places it.
#include <QString>
#include <QWidget>

class KeyCap : public QWidget
{
    Q_OBJECT
public:
    explicit KeyCap(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont capFont() const;

    QString m_text;
};

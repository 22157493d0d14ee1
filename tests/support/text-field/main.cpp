// Text-field peer: a window with a line edit, a text edit and a password field, accessible
// over AT-SPI like any Qt application. A test drives it with one JSON command per line on
// standard input and reads one JSON report per line on standard output.
//
// Commands: {"cmd":"set","field":F,"text":T}   replace a field's text (caret at its end)
//           {"cmd":"focus","field":F}           give F the keyboard focus
//           {"cmd":"caret","field":F,"pos":N}   caret at N (UTF-16 units), no selection
//           {"cmd":"select","field":F,"start":S,"end":E}
//           {"cmd":"get"}                        report every field
//           {"cmd":"copy","text":T,"image":B,"mode":M} own the clipboard (or, with mode
//                                                "selection", the primary selection) with
//                                                text T and, when B, a 4x3 red PNG image
//           {"cmd":"clipboard","mode":M}         report what the clipboard holds
//           {"cmd":"quit"}
// Reports:  {"event":"ready","active":B} once the window is shown and active,
//           {"event":"done","cmd":C} after each command,
//           {"event":"text","field":F,"text":T} on every change and for "get",
//           {"event":"focus","field":F} when a field gains focus,
//           {"event":"clipboard","formats":[...],"text":T,"image":[W,H],"marker":S},
//           {"event":"error","message":M} for a command it cannot read.
// Fields: "line", "text", "password" and "button" (focusable, without text).
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

void report(const QJsonObject& o)
{
    const QByteArray line = QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

class Window : public QWidget
{
public:
    Window()
    {
        setWindowTitle(QStringLiteral("Text fields"));
        auto* layout = new QVBoxLayout(this);
        m_line.setObjectName(QStringLiteral("line"));
        m_line.setAccessibleName(QStringLiteral("line"));
        m_text.setObjectName(QStringLiteral("text"));
        m_text.setAccessibleName(QStringLiteral("text"));
        m_text.setAcceptRichText(false);
        m_password.setObjectName(QStringLiteral("password"));
        m_password.setAccessibleName(QStringLiteral("password"));
        m_password.setEchoMode(QLineEdit::Password);
        layout->addWidget(&m_line);
        layout->addWidget(&m_text);
        layout->addWidget(&m_password);
        m_button.setObjectName(QStringLiteral("button"));
        m_button.setText(QStringLiteral("Button"));
        layout->addWidget(&m_button);
        QObject::connect(&m_line, &QLineEdit::textChanged, this,
                         [this] { reportText(QStringLiteral("line")); });
        QObject::connect(&m_text, &QTextEdit::textChanged, this,
                         [this] { reportText(QStringLiteral("text")); });
        QObject::connect(&m_password, &QLineEdit::textChanged, this,
                         [this] { reportText(QStringLiteral("password")); });
        QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && !now->objectName().isEmpty())
                report({{"event", "focus"}, {"field", now->objectName()}});
        });
    }

    void command(const QByteArray& raw)
    {
        QJsonParseError err{};
        const QJsonObject c = QJsonDocument::fromJson(raw, &err).object();
        const QString cmd = c.value(QStringLiteral("cmd")).toString();
        const QString f = c.value(QStringLiteral("field")).toString();
        QWidget* w = field(f);
        if (cmd == u"get") {
            for (const char* name : {"line", "text", "password"})
                reportText(QString::fromLatin1(name));
        } else if (cmd == u"quit") {
            qApp->quit();
        } else if (cmd == u"copy") {
            auto* data = new QMimeData;
            data->setText(c.value(QStringLiteral("text")).toString());
            if (c.value(QStringLiteral("image")).toBool()) {
                QImage image(4, 3, QImage::Format_RGB32);
                image.fill(Qt::red);
                data->setImageData(image);
            }
            QGuiApplication::clipboard()->setMimeData(data, mode(c));
        } else if (cmd == u"clipboard") {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode(c));
            QJsonObject r{{"event", "clipboard"}};
            if (data) {
                r.insert(QStringLiteral("formats"), QJsonArray::fromStringList(data->formats()));
                if (data->hasText())
                    r.insert(QStringLiteral("text"), data->text());
                if (data->hasImage()) {
                    const QImage image = qvariant_cast<QImage>(data->imageData());
                    r.insert(QStringLiteral("image"), QJsonArray{image.width(), image.height()});
                }
                const QByteArray marker = data->data(QStringLiteral("x-kde-passwordManagerHint"));
                if (!marker.isEmpty())
                    r.insert(QStringLiteral("marker"), QString::fromLatin1(marker));
            }
            report(r);
        } else if (!w) {
            report({{"event", "error"}, {"message", QStringLiteral("unknown command or field")}});
        } else if (cmd == u"set") {
            const QString t = c.value(QStringLiteral("text")).toString();
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                e->setText(t);
            } else if (w == &m_text) {
                m_text.setPlainText(t);
                m_text.moveCursor(QTextCursor::End);
            }
        } else if (cmd == u"focus") {
            activateWindow();
            w->setFocus(Qt::OtherFocusReason);
        } else if (cmd == u"caret" || cmd == u"select") {
            const int start =
                c.value(cmd == u"caret" ? QStringLiteral("pos") : QStringLiteral("start")).toInt();
            const int end = cmd == u"caret" ? start : c.value(QStringLiteral("end")).toInt();
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                e->setSelection(start, end - start);
                if (start == end)
                    e->setCursorPosition(start);
            } else if (w == &m_text) {
                QTextCursor cur = m_text.textCursor();
                cur.setPosition(start);
                cur.setPosition(end, QTextCursor::KeepAnchor);
                m_text.setTextCursor(cur);
            }
        }
        report({{"event", "done"}, {"cmd", cmd}});
    }

private:
    static QClipboard::Mode mode(const QJsonObject& c)
    {
        return c.value(QStringLiteral("mode")).toString() == u"selection" ? QClipboard::Selection
                                                                          : QClipboard::Clipboard;
    }

    QWidget* field(const QString& name)
    {
        if (name == u"line")
            return &m_line;
        if (name == u"text")
            return &m_text;
        if (name == u"password")
            return &m_password;
        if (name == u"button")
            return &m_button;
        return nullptr;
    }

    void reportText(const QString& name)
    {
        QString t;
        if (name == u"text")
            t = m_text.toPlainText();
        else if (auto* e = qobject_cast<QLineEdit*>(field(name)))
            t = e->text();
        report({{"event", "text"}, {"field", name}, {"text", t}});
    }

    QLineEdit m_line;
    QTextEdit m_text;
    QLineEdit m_password;
    QPushButton m_button;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("ombrix-text-field"));
    // A test may pose it as another application: the desktop file name is a Wayland app id.
    const QString appId = qEnvironmentVariable("OMBRIX_TEXT_FIELD_APP_ID");
    app.setDesktopFileName(appId.isEmpty() ? QStringLiteral("ombrix-text-field") : appId);
    Window window;
    window.resize(400, 300);
    window.show();
    window.activateWindow();

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &window, [&] {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buf, n);
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0;) {
            const QByteArray one = pending.left(nl);
            pending.remove(0, nl + 1);
            if (!one.trimmed().isEmpty())
                window.command(one);
        }
    });
    // Ready once the window holds the keyboard focus (or, failing that, after a while, so
    // a test without a focus-giving display still gets an answer).
    QTimer poll;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (window.isActiveWindow() || ++polls > 150) {
            poll.stop();
            report({{"event", "ready"}, {"active", window.isActiveWindow()}});
        }
    });
    poll.start(20);
    return app.exec();
}

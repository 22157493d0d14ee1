#pragma once
// The multiplexer's workspace-picker keys, read from the [keys] table of its configuration
// file, and the key strokes the workspace switch types. Key codes are the core's (macOS
// virtual key codes on the ANSI layout). Pure apart from nothing: the caller reads the file.
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <optional>

// One synthetic key press.
struct KeyStroke
{
    quint16 keyCode = 0;
    bool control = false;
    bool option = false;
    bool shift = false;
    bool command = false;

    bool operator==(const KeyStroke&) const = default;

    // Return, which ends every picker sequence.
    static const KeyStroke enter;
};

namespace PlexoKeys {

struct Bindings
{
    QList<KeyStroke> picker; // opens the workspace picker: prefix then key, or one key
    KeyStroke up;
    KeyStroke down;

    bool operator==(const Bindings&) const = default;
};

// "enter", "tab", "up", "f5"... -> key code (22 names).
const QMap<QString, quint16>& named();
// a-z, 0-9 and - = [ ] \ ; ' , . / ` -> key code (47 characters).
const QMap<QChar, quint16>& chars();

// PLEXO_CONFIG_PATH when set and not empty, else home + "/.config/plexo/config.toml".
QString configPath(const std::optional<QString>& configPathVariable, const QString& home);

// The key/value pairs of the [keys] table. A line reader for this one table, not a TOML
// parser: quoted keys and escapes are taken as written, single-quoted values are not read.
// Lines end with LF or CRLF.
QMap<QString, QString> keyValues(const QString& toml);

// "ctrl+b", "cmd+shift+f5"...; none when a piece is unknown or empty.
std::optional<KeyStroke> parse(const QString& binding);

// The three bindings, with the defaults for keys the table lacks (or no file at all); none
// when any of them cannot be read.
std::optional<Bindings> bindings(const std::optional<QString>& toml);

} // namespace PlexoKeys

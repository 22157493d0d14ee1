/*
 * Finds out which keys drive the multiplexer's workspace picker, from the text of its
 * configuration file. keyValues pulls the quoted settings out of the [keys] section, bindings adds
 * the defaults for those not set, and parse turns each binding into a key code with modifiers by
 * way of the tables in named and chars. The result is all or nothing: one binding that cannot be
 * read makes bindings return none. Reading the file is left to the caller, who gets its place from
 * configPath.
 */
#include "core/handoff/PlexoKeys.h"

#include <QStringList>

const KeyStroke KeyStroke::enter{36};

namespace PlexoKeys {

namespace {

// Blanks and tabs only: other white space is part of the text.
QStringView trimmedBlanks(QStringView text)
{
    // The result is a view into the caller's text and is valid only as long as that text is. The
    // second loop stops at begin, so a text of blanks alone gives an empty view.
    qsizetype begin = 0, end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

// macOS virtual key codes. They follow no usable order (f1 is 122, f5 is 96), so they are looked
// up and not computed. The names are lower case because parse lowers the binding first. The table
// is static, so the iterators that parse compares belong to the same map.
const QMap<QString, quint16>& named()
{
    static const QMap<QString, quint16> table{
        {QStringLiteral("enter"), 36}, {QStringLiteral("return"), 36},
        {QStringLiteral("tab"), 48},   {QStringLiteral("space"), 49},
        {QStringLiteral("esc"), 53},   {QStringLiteral("escape"), 53},
        {QStringLiteral("left"), 123}, {QStringLiteral("right"), 124},
        {QStringLiteral("down"), 125}, {QStringLiteral("up"), 126},
        {QStringLiteral("f1"), 122},   {QStringLiteral("f2"), 120},
        {QStringLiteral("f3"), 99},    {QStringLiteral("f4"), 118},
        {QStringLiteral("f5"), 96},    {QStringLiteral("f6"), 97},
        {QStringLiteral("f7"), 98},    {QStringLiteral("f8"), 100},
        {QStringLiteral("f9"), 101},   {QStringLiteral("f10"), 109},
        {QStringLiteral("f11"), 103},  {QStringLiteral("f12"), 111},
    };
    return table;
}

// Codes of the unshifted keys, by their place on a US keyboard. A shifted character such as "?"
// has no entry and has to be written as "shift+/"; "+" cannot be a key at all, since parse splits
// at it.
const QMap<QChar, quint16>& chars()
{
    static const QMap<QChar, quint16> table{
        {u'a', 0},  {u's', 1},  {u'd', 2},   {u'f', 3},  {u'h', 4},  {u'g', 5},   {u'z', 6},
        {u'x', 7},  {u'c', 8},  {u'v', 9},   {u'b', 11}, {u'q', 12}, {u'w', 13},  {u'e', 14},
        {u'r', 15}, {u'y', 16}, {u't', 17},  {u'1', 18}, {u'2', 19}, {u'3', 20},  {u'4', 21},
        {u'6', 22}, {u'5', 23}, {u'=', 24},  {u'9', 25}, {u'7', 26}, {u'-', 27},  {u'8', 28},
        {u'0', 29}, {u']', 30}, {u'o', 31},  {u'u', 32}, {u'[', 33}, {u'i', 34},  {u'p', 35},
        {u'l', 37}, {u'j', 38}, {u'\'', 39}, {u'k', 40}, {u';', 41}, {u'\\', 42}, {u',', 43},
        {u'/', 44}, {u'n', 45}, {u'm', 46},  {u'.', 47}, {u'`', 50},
    };
    return table;
}

QString configPath(const std::optional<QString>& configPathVariable, const QString& home)
{
    // A variable that is set but empty counts as not set. Whether the file exists is not checked
    // here.
    if (configPathVariable && !configPathVariable->isEmpty())
        return *configPathVariable;
    return home + QStringLiteral("/.config/plexo/config.toml");
}

QMap<QString, QString> keyValues(const QString& toml)
{
    QMap<QString, QString> pairs;
    bool inside = false;
    for (QStringView raw : QStringView(toml).split(u'\n', Qt::SkipEmptyParts)) {
        // A file written with CRLF line ends: the CR is part of the line end, not of the
        // line, or "[keys]" would never be found and the user's keys never read.
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        const QStringView line = trimmedBlanks(raw);
        if (line.startsWith(u'[')) {
            // Any other heading ends the section, "[keys.extra]" included, so a setting of the
            // same name elsewhere in the file is not picked up.
            inside = line == u"[keys]";
            continue;
        }
        if (!inside || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        // Only a value in double quotes is taken, and what follows the closing quote is ignored:
        // prefix = "ctrl+a" # mine gives the key prefix and the value ctrl+a. A line without both
        // quotes is skipped, which leaves that setting at its default.
        const qsizetype open = line.indexOf(u'"', eq + 1);
        if (open < 0)
            continue;
        const qsizetype close = line.indexOf(u'"', open + 1);
        if (close < 0)
            continue;
        // insert replaces, so the last of several lines with the same key counts.
        pairs.insert(trimmedBlanks(line.left(eq)).toString(),
                     line.mid(open + 1, close - open - 1).toString());
    }
    return pairs;
}

std::optional<KeyStroke> parse(const QString& binding)
{
    // The last piece is the key and those before it are modifiers. "Ctrl+Alt+Left" gives the code
    // 123 with control and option set. Since the text is lowered first, "A" means the plain key a,
    // not shift and a.
    const QStringList pieces = binding.toLower().split(u'+');
    const QString last = trimmedBlanks(pieces.last()).toString();
    if (last.isEmpty())
        return std::nullopt;
    KeyStroke stroke;
    // Whole names are tried before single characters. front() needs the test for an empty piece
    // above, and the size test keeps a word such as "abc" from being taken as "a".
    if (const auto it = named().constFind(last); it != named().cend())
        stroke.keyCode = *it;
    else if (const auto c = chars().constFind(last.front());
             last.size() == 1 && c != chars().cend())
        stroke.keyCode = *c;
    else
        return std::nullopt;
    // An unknown or empty modifier, as in "ctrl++a", rejects the whole binding, because a stroke
    // without it would be a different key.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        const QStringView word = trimmedBlanks(pieces[i]);
        if (word == u"ctrl" || word == u"control")
            stroke.control = true;
        else if (word == u"alt" || word == u"option" || word == u"opt")
            stroke.option = true;
        else if (word == u"shift")
            stroke.shift = true;
        else if (word == u"cmd" || word == u"command" || word == u"super" || word == u"meta")
            stroke.command = true;
        else
            return std::nullopt;
    }
    return stroke;
}

std::optional<Bindings> bindings(const std::optional<QString>& toml)
{
    const QMap<QString, QString> kv = toml ? keyValues(*toml) : QMap<QString, QString>();
    // The fallback is for a missing key only. A binding that is present but unreadable does not
    // fall back: it ends in none.
    const auto value = [&](const char* key, const char* fallback) {
        return kv.value(QLatin1String(key), QLatin1String(fallback));
    };
    const std::optional<KeyStroke> prefix = parse(value("prefix", "ctrl+b"));
    if (!prefix)
        return std::nullopt;
    Bindings result;
    const QString picker = value("workspace_picker", "prefix+w");
    // "prefix+" is seven characters long, so mid(7) leaves "w" of "prefix+w". The default picker
    // is thus two strokes, ctrl+b and then w, while a binding such as "ctrl+p" gives one. The
    // prefix has to be readable in either case, as it is parsed first.
    if (picker.toLower().startsWith(u"prefix+")) {
        const std::optional<KeyStroke> key = parse(picker.mid(7));
        if (!key)
            return std::nullopt;
        result.picker = {*prefix, *key};
    } else {
        const std::optional<KeyStroke> key = parse(picker);
        if (!key)
            return std::nullopt;
        result.picker = {*key};
    }
    // These two are parsed directly, so "prefix+..." is not understood here: "prefix" is no
    // modifier, and the result is none.
    const std::optional<KeyStroke> up = parse(value("navigate_workspace_up", "up"));
    const std::optional<KeyStroke> down = parse(value("navigate_workspace_down", "down"));
    if (!up || !down)
        return std::nullopt;
    result.up = *up;
    result.down = *down;
    return result;
}

} // namespace PlexoKeys

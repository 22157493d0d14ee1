/*
 * Turns one project file's path and text into candidate terms, each tagged with the kind of place
 * it was found in. forEachItem directs the flow: the file's name decides whether dependency names
 * are read from it, and kind decides separately whether its text goes through declarations and
 * identifierViews as source code or through docTerms as documentation. Source code is walked by
 * hand, one character at a time, while documentation goes line by line through regular
 * expressions. Nothing is kept between calls except constant word sets and patterns, built on
 * first use. Several functions return views into the text they were given, so that text must
 * outlive their results.
 */
#include "core/vocab/ProjectTermExtraction.h"

#include "core/common/JsonFields.h"
#include "core/vocab/ProjectDeps.h"
#include "core/vocab/VocabText.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace {

bool isAsciiLetter(char16_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAsciiDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

bool isIdentifierStart(char16_t c)
{
    return isAsciiLetter(c) || c == '_';
}

bool isIdentifierChar(char16_t c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '_';
}

// ASCII letters, digits and "_": the identifier characters, and the ASCII word characters.
constexpr auto asciiWordTable = [] {
    // Filled at compile time. It covers only codes below 128, so isWordChar tests the range before
    // it looks a character up.
    std::array<bool, 128> table{};
    for (int c = 0; c < 128; ++c) {
        table[std::size_t(c)] =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    }
    return table;
}();

bool isWordCharSlow(QChar c)
{
    if (c.isSurrogate()) {
        return true; // letters outside the basic plane; no keyword follows one anyway
    }
    return c.isLetterOrNumber() || c.isMark() || c.category() == QChar::Punctuation_Connector ||
           c.unicode() == 0x200C || c.unicode() == 0x200D;
}

// A word character as a regular expression's \b sees it (letters, marks, decimal digits,
// connector punctuation, the joiners).
inline bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x80 ? asciiWordTable[u] : isWordCharSlow(c);
}

// White space as the patterns' \s sees it: tab, line feed, form feed, carriage return and
// the Unicode separators.
bool isPatternSpace(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80) {
        return u == '\t' || u == '\n' || u == '\f' || u == '\r' || u == ' ';
    }
    const QChar::Category category = c.category();
    return category == QChar::Separator_Space || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

// Returns the first position at or after `from` that holds no identifier character, or the text's
// size. Callers check the starting character themselves and pass the position after it, because a
// digit is accepted here but not as a start.
qsizetype identifierEnd(QStringView text, qsizetype from)
{
    while (from < text.size() && isIdentifierChar(text[from].unicode())) {
        ++from;
    }
    return from;
}

// The comparison is exact and case-sensitive. declarations calls this only for words of 2 to 9
// characters, the lengths of "fn" and "interface", so a longer keyword added here would never
// match until that range is widened too.
bool isDeclarationKeyword(QStringView word)
{
    static constexpr std::u16string_view keywords[] = {
        u"class",     u"struct",   u"enum",      u"protocol", u"actor",  u"extension",
        u"interface", u"trait",    u"typealias", u"type",     u"record", u"object",
        u"func",      u"function", u"fn",        u"fun",      u"def"};
    const std::u16string_view view(word.utf16(), std::size_t(word.size()));
    for (std::u16string_view keyword : keywords) {
        if (keyword == view) {
            return true;
        }
    }
    return false;
}

// A dot or hyphen counts only between letters or digits, and plus signs only at the end: "Node.js"
// and "C++" match whole, while "end." gives "end". An underscore is not part of a word, so
// "foo_bar" gives "foo" and "bar".
const QRegularExpression& docWordPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re([A-Za-z][A-Za-z0-9]*(?:[.\-][A-Za-z0-9]+)*\+*)re"));
    return pattern;
}

const QRegularExpression& inlineCodePattern()
{
    static const QRegularExpression pattern(QStringLiteral("`([^`\n]+)`"));
    return pattern;
}

// Covers web addresses, anything with an "@" inside it, and the "](target)" tail of a Markdown
// link. The link's visible text stays, since only the part from the closing bracket on is matched.
const QRegularExpression& noisePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re((?:https?://|www\.)\S+|\S+@\S+|\]\([^)]*\))re"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& listMarkerPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"re(^\s*(?:[-*+>]|\d+[.)])\s+)re"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Splits on spaces and line feeds alike. A word listed twice, such as "impl" among the keywords,
// ends up in the set once.
QSet<QString> wordSet(const char* text)
{
    QSet<QString> set;
    for (const QString& word : QString::fromLatin1(text).split(
             QRegularExpression(QStringLiteral("[ \n]")), Qt::SkipEmptyParts)) {
        set.insert(word);
    }
    return set;
}

// The words of a heading or a code span that docWord finds, in order.
QList<QStringView> docWords(QStringView text)
{
    QList<QStringView> result;
    QRegularExpressionMatchIterator it = docWordPattern().globalMatch(text);
    while (it.hasNext()) {
        result.append(it.next().capturedView(0));
    }
    return result;
}

} // namespace

namespace ProjectScan {

const QSet<QString>& codeExtensions()
{
    static const QSet<QString> set = wordSet("swift ts tsx js jsx mjs cjs py go rs kt kts java cs");
    return set;
}

// dottedOK uses this to tell file names from dotted product names. "js" is absent, which lets
// "Node.js" through, while "go" makes "main.go" a file name.
const QSet<QString>& fileExtensions()
{
    static const QSet<QString> set = wordSet("swift ts tsx py md json go rs kt java cs yml yaml "
                                             "toml txt html css sh plist strings png svg mjs cjs "
                                             "lock xml app dmg zip");
    return set;
}

const QSet<QString>& keywords()
{
    // Adjacent literals are joined with nothing between them, so every piece but the last must end
    // in a space or a line feed; otherwise its last word would fuse with the first word of the
    // next.
    static const QSet<QString> set = wordSet(
        "func var let class struct enum protocol extension import public private internal "
        "fileprivate open static final override mutating init deinit self super nil true false\n"
        "guard defer return throw throws rethrows try catch async await some inout where case "
        "default switch break continue repeat while else\n"
        "associatedtype typealias subscript lazy weak unowned convenience required optional "
        "dynamic indirect operator precedencegroup actor nonisolated isolated sendable\n"
        "function const undefined null typeof instanceof void interface implements extends "
        "readonly declare namespace module export require yield delete\n"
        "def elif except finally lambda pass raise none global nonlocal assert del print len str "
        "int float bool dict tuple\n"
        "package fmt chan map range defer go goto select fallthrough rune byte uint error errors "
        "string\n"
        "impl trait pub mut crate use mod impl fn loop match ref move unsafe usize isize vec box "
        "option result\n"
        "fun val object companion sealed data inner tailrec suspend inline reified vararg\n"
        "new this java lang abstract native synchronized transient volatile strictfp boolean char "
        "short long double\n"
        "namespace using virtual sealed partial get set value var dynamic event delegate decimal "
        "sbyte ushort ulong nint\n"
        "array set dictionary any anyobject never uuid date url data foundation swiftui appkit "
        "uikit combine xctest xctassert xctassertequal xctasserttrue xctassertfalse xctassertnil\n"
        "main args argv test tests todo fixme mark http https localhost");
    return set;
}

std::optional<Kind> kind(QStringView path)
{
    const QList<QStringView> components = path.split(u'/', Qt::SkipEmptyParts);
    if (components.isEmpty()) {
        return std::nullopt;
    }
    const QStringView name = components.back();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place does not start an extension, so a file named ".ts" has none. Only the
    // part after the last dot counts, in lower case: "Types.d.TS" gives "ts".
    const QString extension = dot > 0 ? name.sliced(dot + 1).toString().toLower() : QString();
    if (extension == u"md" || extension == u"mdx") {
        const QString lower = name.toString().toLower();
        if (lower.startsWith(u"readme") || lower == u"claude.md" || lower == u"agents.md") {
            return Kind::doc;
        }
        // The last component is left out because it is the file itself; a folder named "docs" at
        // any depth is enough.
        for (qsizetype i = 0; i + 1 < components.size(); ++i) {
            if (components[i].compare(u"docs", Qt::CaseInsensitive) == 0) {
                return Kind::doc;
            }
        }
        return std::nullopt;
    }
    // This must come before the extension test, which would see only "js" in "app.min.js" and take
    // it for source code.
    if (name.endsWith(u".min.js")) {
        return std::nullopt;
    }
    if (codeExtensions().contains(extension)) {
        return Kind::code;
    }
    return std::nullopt;
}

// The views come in order of first occurrence and differ by case, so "Foo" and "foo" are both
// listed. Identifiers shorter than three characters are left out.
QList<QStringView> identifierViews(QStringView text)
{
    // Each spelling once: an open-addressing set of (start, length) slices of the text, which
    // hashes every occurrence without making a string of it (a large file repeats a few
    // thousand identifiers hundreds of thousands of times).
    struct Slot
    {
        // A negative start marks an empty slot, since 0 is a valid position in the text.
        qsizetype start = -1;
        qsizetype length = 0;
        quint32 hash = 0;
    };
    // The size must stay a power of two, because `hash & mask` stands in for a remainder: 64 slots
    // give the mask 63, and doubling keeps the property.
    std::vector<Slot> slots(64);
    std::size_t mask = slots.size() - 1;
    qsizetype used = 0;
    const QChar* data = text.data();
    // Places a slot without looking for an equal one, which is enough when growing because the
    // entries moved are already distinct. The target table must have an empty slot, or the probing
    // would not end.
    auto insert = [&](const Slot& slot, std::vector<Slot>& table, std::size_t tableMask) {
        std::size_t at = slot.hash & tableMask;
        while (table[at].start >= 0) {
            at = (at + 1) & tableMask;
        }
        table[at] = slot;
    };

    QList<QStringView> result;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = data[i].unicode();
        // A digit cannot start an identifier but does not hide what follows it: "0xFF" gives
        // "xFF".
        if (!isIdentifierStart(c)) {
            ++i;
            continue;
        }
        quint32 hash = 2166136261u; // FNV-1a over the characters
        qsizetype end = i;
        while (end < n && isIdentifierChar(data[end].unicode())) {
            hash = (hash ^ data[end].unicode()) * 16777619u;
            ++end;
        }
        const qsizetype length = end - i;
        if (length >= 3) {
            std::size_t at = hash & mask;
            bool seen = false;
            while (slots[at].start >= 0) {
                const Slot& slot = slots[at];
                // Hash and length rule out most slots cheaply; the characters are still compared
                // because two different identifiers can share both.
                if (slot.hash == hash && slot.length == length &&
                    std::equal(data + slot.start, data + slot.start + length, data + i)) {
                    seen = true;
                    break;
                }
                at = (at + 1) & mask;
            }
            if (!seen) {
                slots[at] = {i, length, hash};
                result.append(text.sliced(i, length));
                // The table doubles once more than half of it is used: the 33rd distinct
                // identifier makes 66 > 64, and 64 slots become 128. This keeps probe runs short
                // and guarantees the empty slot that ends the search above. Every entry is placed
                // anew because its position depends on the mask.
                if (++used * 2 > qsizetype(slots.size())) {
                    std::vector<Slot> grown(slots.size() * 2);
                    const std::size_t grownMask = grown.size() - 1;
                    for (const Slot& slot : slots) {
                        if (slot.start >= 0) {
                            insert(slot, grown, grownMask);
                        }
                    }
                    slots.swap(grown);
                    mask = grownMask;
                }
            }
        }
        i = end;
    }
    return result;
}

// Makes owned copies, so unlike the views this result does not depend on the text staying alive.
QStringList identifiers(QStringView text)
{
    QStringList result;
    for (QStringView identifier : identifierViews(text)) {
        result.append(identifier.toString());
    }
    return result;
}

// Returns the names that follow a keyword, then the names of receiver methods, each group in text
// order and with repeats kept. "class Foo" gives "Foo"; in "func (s *Server) Start()" the keyword
// is followed by "(", so the name is taken after the next ")" and gives "Start".
QStringList declarations(QStringView text)
{
    // The declaration pattern
    //   \b(?:class|struct|...|def)\s+([A-Za-z_][A-Za-z0-9_]*)
    // and the receiver-method pattern
    //   \bfunc\s+\([^)]*\)\s*([A-Za-z_][A-Za-z0-9_]*)
    // matched by hand: both run over every source file, and a keyword is a run of
    // lower-case letters at a word boundary followed by white space.
    QStringList declared;
    QStringList methods;
    const qsizetype n = text.size();
    qsizetype methodResume = 0; // where the receiver pattern may match next
    qsizetype nextClose = -1;   // the first ")" at or after the last receiver's "("
    // Matches of one pattern may not overlap, as in a global regular expression search. In "class
    // func run" the first match takes "func" as the name and sets this to 10; the keyword "func"
    // at 6 lies before that and starts no match of its own.
    qsizetype declResume = 0;
    qsizetype i = 0;
    while (i < n) {
        // A keyword is a whole word: a run of word characters that begins at a word boundary
        // and ends before white space.
        if (!isWordChar(text[i])) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && isWordChar(text[end])) {
            ++end;
        }
        // The end test comes first so that text[end] is never read past the text. The length and
        // space tests then reject most words before the keyword list is searched.
        if (end >= n || end - i < 2 || end - i > 9 || !isPatternSpace(text[end]) ||
            !isDeclarationKeyword(text.sliced(i, end - i))) {
            i = end;
            continue;
        }
        qsizetype at = end;
        while (at < n && isPatternSpace(text[at])) {
            ++at;
        }
        if (i >= declResume && at < n && isIdentifierStart(text[at].unicode())) {
            const qsizetype nameEnd = identifierEnd(text, at + 1);
            declared.append(text.sliced(at, nameEnd - at).toString());
            declResume = nameEnd;
        }
        if (i >= methodResume && at < n && text[at] == u'(' && text.sliced(i, end - i) == u"func") {
            // A ")" found earlier is reused while it still lies after the current "(", so many
            // receivers before one distant ")" do not each scan the same stretch. The starting
            // value -1 forces the first search.
            if (nextClose < at) {
                nextClose = text.indexOf(u')', at + 1);
            }
            if (nextClose >= 0) {
                // Once nextClose has been set to n, this begins at n + 1 and both bounds tests
                // below fail, so no character past the end is read.
                qsizetype name = nextClose + 1;
                while (name < n && isPatternSpace(text[name])) {
                    ++name;
                }
                if (name < n && isIdentifierStart(text[name].unicode())) {
                    const qsizetype nameEnd = identifierEnd(text, name + 1);
                    methods.append(text.sliced(name, nameEnd - name).toString());
                    methodResume = nameEnd;
                }
            } else {
                nextClose = n; // no ")" to the end: no receiver method can match any more
            }
        }
        // Goes on from the end of this word, not of the name found, so that each pattern can still
        // consider the words in between; declResume and methodResume hold back the overlaps
        // separately.
        i = end;
    }
    return declared + methods;
}

// Decides whether a dotted word reads as a name. The part after the last dot must have at most
// three characters, contain no capitals and not be a known file extension: "Node.js" passes,
// "main.go" fails on the extension, "Foo.Bar" on the capital and "config.yaml" on the length. A
// word without a dot passes.
bool dottedOK(QStringView word)
{
    if (!word.contains(u'.')) {
        return true;
    }
    const QList<QStringView> pieces = word.split(u'.', Qt::SkipEmptyParts);
    if (pieces.isEmpty()) {
        return true;
    }
    const QString last = pieces.back().toString();
    return last.size() <= 3 && last == last.toLower() && !fileExtensions().contains(last);
}

// Walks back from the word over spaces, emphasis marks, quotes and opening brackets to the first
// character that decides. In "Use Redis" that is "e", so the word is inside a sentence; in "Done.
// **Redis" it is the full stop, so the word starts one. There a capital says nothing about the
// word being a name.
bool sentenceStart(QStringView line, qsizetype location)
{
    for (qsizetype i = std::min(location, line.size()) - 1; i >= 0; --i) {
        const QChar c = line[i];
        // Characters outside the basic plane, such as most emoji, are stored as surrogates;
        // skipping them lets a word after a leading emoji still count as the start.
        if (c.isSurrogate()) {
            continue;
        }
        switch (c.unicode()) {
        case u' ':
        case u'\t':
        case u'*':
        case u'_':
        case u'"':
        case u'\'':
        case u'(':
        case u'[':
            continue;
        case u'.':
        case u'!':
        case u'?':
        case u':':
        case u'|':
        // The full stop, exclamation mark and question mark of Chinese and Japanese text.
        case u'\u3002':
        case u'\uFF01':
        case u'\uFF1F':
            return true;
        default:
            return false;
        }
    }
    return true;
}

// Reduces a scoped name to its last part: "@scope/tool" becomes "tool". A name with slashes but no
// leading "@" is returned whole.
QString depName(const QString& name)
{
    if (!name.startsWith(u'@')) {
        return name;
    }
    const QList<QStringView> pieces = QStringView(name).split(u'/', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? name : pieces.back().toString();
}

// Gives nothing when the text does not parse as a JSON object or no name can be read from it as a
// string.
std::optional<QString> packageName(const QString& contents)
{
    const std::optional<QJsonObject> top = Json::parseObject(contents.toUtf8());
    if (!top) {
        return std::nullopt;
    }
    const std::optional<QString> name = Json::read<QString>(top->value(u"name"));
    if (!name) {
        return std::nullopt;
    }
    return depName(*name);
}

// The whole term must fit, and an underscore may join parts here, unlike in docWordPattern.
// "foo_bar" and "c++" pass; "foo.", "a--b" and "c++11" fail, because the scan stops before the
// end.
bool hasTermShape(QStringView term)
{
    // ^[A-Za-z][A-Za-z0-9]*(?:[._\-][A-Za-z0-9]+)*\+*$
    auto isAlnum = [](QChar c) { return isAsciiLetter(c.unicode()) || isAsciiDigit(c.unicode()); };
    const qsizetype n = term.size();
    if (n == 0 || !isAsciiLetter(term[0].unicode())) {
        return false;
    }
    qsizetype i = 1;
    while (true) {
        while (i < n && isAlnum(term[i])) {
            ++i;
        }
        // A separator is taken only with a letter or digit right after it; the bound is checked
        // first so that the look ahead stays inside the term.
        if (i + 1 < n && (term[i] == u'.' || term[i] == u'_' || term[i] == u'-') &&
            isAlnum(term[i + 1])) {
            ++i;
            continue;
        }
        break;
    }
    while (i < n && term[i] == u'+') {
        ++i;
    }
    return i == n;
}

// Each line outside a fence is read twice: first its code spans, then the rest with the spans
// removed. A code span or heading word may be in any case, while a word of running text must start
// with a capital away from a sentence's start. Repeats are kept.
QList<Item> docTerms(const QString& text, bool isTopReadme)
{
    QList<Item> items;
    bool inFence = false;
    // Starting as taken keeps headings of other documents from ever naming the project. In a top
    // readme only the first "# " heading does; a "## " heading before it does not use up the
    // chance.
    bool titleTaken = !isTopReadme;
    for (QStringView line : VocabText::lines(text)) {
        // Every line that starts with three backticks flips the state and gives no terms itself. A
        // fence left open hides the remaining lines.
        if (VocabText::trimmed(line).startsWith(u"```")) {
            inFence = !inFence;
            continue;
        }
        if (inFence) {
            continue;
        }
        // Code spans: one word of the documentation's shape, not a file name.
        QRegularExpressionMatchIterator spans = inlineCodePattern().globalMatch(line);
        while (spans.hasNext()) {
            const QStringView span = VocabText::trimmed(spans.next().capturedView(1));
            const QRegularExpressionMatch word = docWordPattern().match(span);
            // The match must cover the entire span: in `npm install` it stops after 3 of 11
            // characters, so the command is not taken as a term.
            if (word.hasMatch() && word.capturedStart(0) == 0 &&
                word.capturedLength(0) == span.size() && dottedOK(span)) {
                items.append({span.toString(), ProjectTermSource::docs});
            }
        }
        QString rest = line.toString();
        // Spans go first so that their words are not collected again as prose; the space keeps the
        // words on either side apart.
        rest.replace(inlineCodePattern(), QStringLiteral(" "));
        // The "]" restores the bracket that the link pattern consumed. It also stands where an
        // address was, and sentenceStart treats it as ordinary text before the next word.
        rest.replace(noisePattern(), QStringLiteral("] "));
        // This view points into `rest`, so it must not be used after the list marker is removed
        // below, which changes that string.
        const QStringView trimmedRest = VocabText::trimmed(rest);
        if (trimmedRest.startsWith(u'#')) {
            const ProjectTermSource source = !titleTaken && trimmedRest.startsWith(u"# ")
                                                 ? ProjectTermSource::projectName
                                                 : ProjectTermSource::docs;
            if (source == ProjectTermSource::projectName) {
                titleTaken = true;
            }
            for (QStringView word : docWords(trimmedRest)) {
                if (dottedOK(word)) {
                    items.append({word.toString(), source});
                }
            }
            continue;
        }
        // Without this, the "-" or the digits of a marker would make the first word of a list item
        // look like the middle of a sentence. It must run before the matching, since the positions
        // given to sentenceStart refer to the shortened line.
        rest.replace(listMarkerPattern(), QString());
        QRegularExpressionMatchIterator words = docWordPattern().globalMatch(rest);
        while (words.hasNext()) {
            const QRegularExpressionMatch match = words.next();
            const QStringView word = match.capturedView(0);
            const char16_t first = word[0].unicode();
            if (first < 'A' || first > 'Z' || !dottedOK(word) ||
                sentenceStart(rest, match.capturedStart(0))) {
                continue;
            }
            items.append({word.toString(), ProjectTermSource::docs});
        }
    }
    return items;
}

// Calls the sink once per find, in a fixed order: dependencies, project name, then the contents.
// Some views point to temporary strings that die when the call returns, so a sink must copy what
// it keeps, as items does.
void forEachItem(QStringView path, const QString& contents, const ItemSink& sink)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QStringView name = slash >= 0 ? path.sliced(slash + 1) : path;
    if (ProjectDeps::isDependencyFile(name)) {
        for (const QString& dependency : ProjectDeps::names(name, contents)) {
            // Tested before depName, which would turn "@types/node" into plain "node" and hide
            // that it is a package of type declarations.
            if (!dependency.startsWith(u"@types/")) {
                sink(depName(dependency), ProjectTermSource::dependency);
            }
        }
        // Compares the full path, so a package.json in a subfolder adds its dependencies but does
        // not name the project.
        if (path == u"package.json") {
            if (const std::optional<QString> package = packageName(contents)) {
                sink(*package, ProjectTermSource::projectName);
            }
        }
    }
    const std::optional<Kind> fileKind = kind(path);
    if (fileKind == Kind::code) {
        // A declared name of three or more characters normally reaches the sink again from the
        // identifier loop, so one term can carry both sources. Declarations are sent at each
        // occurrence, identifiers once per spelling and file.
        for (const QString& declared : declarations(contents)) {
            sink(declared, ProjectTermSource::declaration);
        }
        for (QStringView identifier : identifierViews(contents)) {
            sink(identifier, ProjectTermSource::identifier);
        }
    } else if (fileKind == Kind::doc) {
        const bool isTopReadme = slash < 0 && name.toString().toLower().startsWith(u"readme");
        for (const Item& item : docTerms(contents, isTopReadme)) {
            sink(item.term, item.source);
        }
    }
}

QList<Item> items(QStringView path, const QString& contents)
{
    QList<Item> result;
    forEachItem(path, contents, [&](QStringView term, ProjectTermSource source) {
        result.append({term.toString(), source});
    });
    return result;
}

} // namespace ProjectScan

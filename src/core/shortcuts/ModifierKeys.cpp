/*
 * Builds modifier sets from event flags or JSON and renders them as labels. Both the flag reading
 * and the labels walk small tables, so the order of the label table, not the bits, fixes the order
 * of names. The words for left and right are shared by all labels and guarded by one mutex, which
 * leftWord, rightWord and setLabelWords each take for themselves.
 */
#include "core/shortcuts/ModifierKeys.h"

#include "core/common/JsonFields.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace {

struct DeviceBit
{
    quint64 flag;
    ModifierKeys member;
};

// Device-dependent modifier bits of a keyboard event's flags.
constexpr DeviceBit deviceBits[] = {
    {0x0001, ModifierKeys::leftControl}, {0x2000, ModifierKeys::rightControl},
    {0x0020, ModifierKeys::leftOption},  {0x0040, ModifierKeys::rightOption},
    {0x0002, ModifierKeys::leftShift},   {0x0004, ModifierKeys::rightShift},
    {0x0008, ModifierKeys::leftCommand}, {0x0010, ModifierKeys::rightCommand},
};

struct Kind
{
    const char16_t* name;
    ModifierKeys left;
    ModifierKeys right;
};

// Display order and names of labels, as a Linux keyboard names its keys: Option is Alt and
// Command is the Super (logo) key.
constexpr Kind kinds[] = {
    {u"Ctrl", ModifierKeys::leftControl, ModifierKeys::rightControl},
    {u"Alt", ModifierKeys::leftOption, ModifierKeys::rightOption},
    {u"Shift", ModifierKeys::leftShift, ModifierKeys::rightShift},
    {u"Super", ModifierKeys::leftCommand, ModifierKeys::rightCommand},
};

QMutex wordsMutex;
QString sharedLeftWord = QStringLiteral("왼쪽");
QString sharedRightWord = QStringLiteral("오른쪽");

} // namespace

ModifierKeys ModifierKeys::fromDeviceFlags(quint64 deviceFlags, bool fnDown)
{
    ModifierKeys keys;
    // Event bits are laid out differently from the stored mask, so each is mapped singly: flags
    // 0x0009 give leftControl (1) and leftCommand (64), a mask of 65. Bits not in the table are
    // skipped.
    for (const DeviceBit& bit : deviceBits) {
        if (deviceFlags & bit.flag) {
            keys.insert(bit.member);
        }
    }
    if (fnDown) {
        keys.insert(fn);
    }
    return keys;
}

QString ModifierKeys::label(bool sides) const
{
    if (!sides) {
        QStringList names;
        if (contains(fn)) {
            names << QStringLiteral("Fn");
        }
        for (const Kind& kind : kinds) {
            // Overlap with either side is enough, and both sides held still give one name: mask 3
            // reads "Ctrl".
            if (!isDisjoint(kind.left | kind.right)) {
                names << QString::fromUtf16(kind.name);
            }
        }
        return names.join(u'+');
    }
    // Fetched once before the loop, so the mutex is not taken again for every key.
    const QString left = leftWord();
    const QString right = rightWord();
    QStringList parts;
    if (contains(fn)) {
        parts << QStringLiteral("Fn");
    }
    for (const Kind& kind : kinds) {
        // The two sides are tested independently, so mask 3 gives two parts here, left before
        // right. An empty set gives an empty text.
        if (contains(kind.left)) {
            parts << left + QLatin1Char(' ') + QString::fromUtf16(kind.name);
        }
        if (contains(kind.right)) {
            parts << right + QLatin1Char(' ') + QString::fromUtf16(kind.name);
        }
    }
    return parts.join(QStringLiteral(" + "));
}

std::optional<ModifierKeys> ModifierKeys::fromJson(const QJsonValue& json)
{
    // The test is whether an integer was read, not its value, so a stored 0 is an empty set rather
    // than none. Unknown bits are kept.
    if (const auto raw = Json::read<qint64>(json)) {
        return ModifierKeys(*raw);
    }
    return std::nullopt;
}

QString ModifierKeys::leftWord()
{
    QMutexLocker lock(&wordsMutex);
    return sharedLeftWord;
}

QString ModifierKeys::rightWord()
{
    QMutexLocker lock(&wordsMutex);
    return sharedRightWord;
}

void ModifierKeys::setLabelWords(const QString& left, const QString& right)
{
    // One lock covers both assignments; labels already built are not updated.
    QMutexLocker lock(&wordsMutex);
    sharedLeftWord = left;
    sharedRightWord = right;
}

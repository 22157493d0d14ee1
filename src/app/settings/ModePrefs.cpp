/*
 * Holds the automatic and manual mode settings and turns the stored per-application overrides into
 * a sorted list of rows. The setters update the copy, signal, and then store, without comparing
 * first; reload() does the comparing, so it writes only a value that differs. The rows are not
 * edited here: a caller changes the stored overrides and then calls reload().
 */
#include "app/settings/ModePrefs.h"

#include "core/settings/Settings.h"
#include "platform/AppNames.h"

#include <QCollator>

#include <algorithm>

namespace {

// Names compared as a file manager orders them: runs of digits by their value, the text
// between by the user's locale, letters before their case. (The collator's own numeric mode
// needs ICU, which not every Qt build has.)
int fileNameOrder(const QCollator& collator, const QString& a, const QString& b)
{
    // Each pass takes one run from either name, all digits or all other characters, and stops at
    // the first difference. "App 9" comes before "App 10": "App " ties, then 9 has fewer digits
    // than 10.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = a[i].isDigit(), digitB = b[j].isDigit();
        qsizetype endA = i, endB = j;
        while (endA < a.size() && a[endA].isDigit() == digitA)
            ++endA;
        while (endB < b.size() && b[endB].isDigit() == digitB)
            ++endB;
        const QStringView runA = QStringView(a).sliced(i, endA - i);
        const QStringView runB = QStringView(b).sliced(j, endB - j);
        int order = 0;
        if (digitA && digitB) {
            // Leading zeros do not count; a longer run of digits is a larger number.
            const auto trimmed = [](QStringView run) {
                while (run.size() > 1 && run.front() == u'0')
                    run = run.sliced(1);
                return run;
            };
            const QStringView numA = trimmed(runA), numB = trimmed(runB);
            // Comparing lengths first avoids converting to an integer, so a run of digits of any
            // length cannot overflow. "007" is trimmed to "7" and ties with it.
            order = numA.size() != numB.size() ? (numA.size() < numB.size() ? -1 : 1)
                                               : numA.compare(numB);
        } else {
            order = collator.compare(runA, runB);
        }
        if (order != 0)
            return order;
        i = endA;
        j = endB;
    }
    // All shared runs tied, so the name with something left comes later: "App" against "App2"
    // gives 0 - 1 = -1. Two names used up together give 0.
    return (i < a.size()) - (j < b.size());
}

} // namespace

ModePrefs::ModePrefs(AppNames* names, QObject* parent)
    : QObject(parent)
    , m_names(names)
    , m_autoMode(Settings::autoModeEnabled.get())
    , m_manualMode(Settings::manualMode.get())
{
    reload();
}

void ModePrefs::setAutoMode(bool on)
{
    m_autoMode = on;
    Q_EMIT autoModeChanged();
    Settings::autoModeEnabled.set(on);
}

void ModePrefs::setManualMode(DictationMode mode)
{
    m_manualMode = mode;
    Q_EMIT manualModeChanged();
    Settings::manualMode.set(mode);
}

void ModePrefs::reload()
{
    if (const bool stored = Settings::autoModeEnabled.get(); stored != m_autoMode)
        setAutoMode(stored);
    if (const DictationMode stored = Settings::manualMode.get(); stored != m_manualMode)
        setManualMode(stored);

    QList<Rule> rules;
    const QMap<QString, DictationMode> overrides = Settings::appModeOverrides.get();
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        const std::optional<QString> name = m_names ? m_names->displayName(it.key()) : std::nullopt;
        rules.append(Rule{it.key(), name.value_or(it.key()), it.value()});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The map yields its keys in order, and the stable sort keeps that order for equal names, so
    // two applications of one name stay in bundle identifier order.
    std::stable_sort(rules.begin(), rules.end(), [&](const Rule& a, const Rule& b) {
        return fileNameOrder(collator, a.name, b.name) < 0;
    });
    m_rules = std::move(rules);
    // Emitted even if the rows came out the same, so a listener rebuilds its list on each reload.
    Q_EMIT rulesChanged();
}

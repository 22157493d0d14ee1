/*
 * Turns the results of a workspace switch into finished Korean sentences, without sending a key or
 * keeping any state. The one-line outcomes fill their arguments into fixed templates, while the
 * dry run assembles a longer report from a filled-in DryRun. For its key line the report calls the
 * step and key rules in WorkspaceSwitch instead of working them out itself, then passes the
 * resulting strokes through describe. A missing machine means the local computer throughout, so
 * the texts substitute a fixed name for it.
 */
#include "core/handoff/WorkspaceLines.h"

namespace WorkspaceLines {

// Modifiers are appended in a fixed order before the key, so equal strokes give equal text:
// control with code 11 reads "⌃b".
QString describe(const KeyStroke& key)
{
    QString text;
    if (key.control)
        text += QChar(u'⌃');
    if (key.option)
        text += QChar(u'⌥');
    if (key.shift)
        text += QChar(u'⇧');
    if (key.command)
        text += QChar(u'⌘');
    switch (key.keyCode) {
    case 36:
        return text + QStringLiteral("Enter");
    case 53:
        return text + QStringLiteral("Esc");
    case 123:
        return text + QChar(u'←');
    case 124:
        return text + QChar(u'→');
    case 125:
        return text + QChar(u'↓');
    case 126:
        return text + QChar(u'↑');
    case 9:
        return text + u'v';
    case 11:
        return text + u'b';
    case 13:
        return text + u'w';
    // Codes without a name above still print, as their number: code 96 becomes "key96".
    default:
        return text + QStringLiteral("key") + QString::number(key.keyCode);
    }
}

QString describe(const QList<KeyStroke>& keys)
{
    // Strokes are separated by one space, so a prefix followed by a key reads as two items, such
    // as "⌃b w". An empty list gives an empty string.
    QStringList texts;
    for (const KeyStroke& key : keys)
        texts << describe(key);
    return texts.join(u' ');
}

QString targetName(const SidebarWorkspace& target)
{
    return target.machine.value_or(thisComputer) + QStringLiteral("의 ") + target.label;
}

QString machineNotEnabled(const QString& machine, const QStringList& enabled)
{
    // Both values go into a single arg call, which substitutes them in one pass. A "%2" inside the
    // machine name is therefore left as text.
    return QStringLiteral("머신 %1을 찾지 못했어요(켜진 머신: %2).")
        .arg(machine, enabled.join(QStringLiteral(", ")));
}

QString notFound(const std::optional<QString>& machine, const QString& name,
                 const QList<SidebarWorkspace>& sidebar)
{
    QStringList labels;
    // Lists only the labels of the machine that was searched. With no machine given, the
    // comparison selects the local entries, because two empty optionals are equal.
    for (const SidebarWorkspace& entry : sidebar)
        if (entry.machine == machine)
            labels << entry.label;
    return QStringLiteral("%1에서 워크스페이스 %2를 찾지 못했어요(있는 것: %3).")
        .arg(machine.value_or(thisComputer), name, labels.join(QStringLiteral(", ")));
}

QString alreadyThere(const QString& target)
{
    return QStringLiteral("이미 %1 화면이에요.").arg(target);
}

QString keySettingsUnreadable()
{
    return QStringLiteral("Plexo 키 설정을 해석하지 못해 키를 보내지 않았어요.");
}

QString focusFailed(const QString& target)
{
    return target + QStringLiteral("(으)로 옮기지 못했어요(plexo workspace focus 실패).");
}

QString moved(const QString& target)
{
    return target + QStringLiteral("(으)로 옮겼어요.");
}

QString notATerminal(const QString& frontName)
{
    return QStringLiteral("터미널이 맨 앞이 아니라 키를 보내지 않았어요(맨 앞: %1).")
        .arg(frontName.isEmpty() ? QStringLiteral("-") : frontName);
}

QString frontLeft(const QString& frontName, int sent)
{
    return QStringLiteral(
               "터미널이 맨 앞이 아니게 되어 키를 더 보내지 않았어요(맨 앞: %1, 보낸 키: %2개).")
        .arg(frontName.isEmpty() ? QStringLiteral("-") : frontName)
        .arg(sent);
}

QString noKeyDisplay()
{
    return QStringLiteral("키를 보낼 X 화면이 없어 키를 보내지 않았어요.");
}

QString notReached(const QString& target, const QString& lastTitle)
{
    return target + QStringLiteral("(으)로 옮기지 못했어요(마지막 제목: %1).").arg(lastTitle);
}

QStringList dryRun(const DryRun& run)
{
    // The target index must lie within the sidebar, because at() requires a valid position; an
    // empty sidebar cannot be reported.
    const SidebarWorkspace& target = run.sidebar.at(run.targetIndex);
    QStringList lines;
    lines << QStringLiteral("길: ") + (run.direct ? QStringLiteral("plexo workspace focus ") +
                                                        target.id + QStringLiteral("(키 없음)")
                                                  : QStringLiteral("키 입력"));
    QStringList entries;
    // Positions count from zero, the same numbering as the target and current index in the next
    // line. A local "main" in first place shows as "0:local/main".
    for (qsizetype i = 0; i < run.sidebar.size(); ++i)
        entries << QStringLiteral("%1:%2/%3")
                       .arg(QString::number(i),
                            run.sidebar[i].machine.value_or(QStringLiteral("local")),
                            run.sidebar[i].label);
    lines << QStringLiteral("사이드바 추정: ") + entries.join(u' ');
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    lines << QStringLiteral("목표: %1 %2, 호스트 확인: %3, 지금: %4, 제목: %5, 맨 앞 터미널: %6, "
                            "권한: %7")
                 .arg(QString::number(run.targetIndex), targetName(target),
                      run.hostHint.value_or(QStringLiteral("-")),
                      run.current ? QString::number(*run.current) : QStringLiteral("모름"),
                      run.title.value_or(QStringLiteral("-")), flag(run.frontIsTerminal),
                      flag(run.canSendKeys));
    // A known position allows the whole sequence to be shown at once. From 0 to 3 among 4 entries,
    // steps gives -1, so the line shows the picker keys, one up and Enter.
    if (run.current) {
        const int steps = WorkspaceSwitch::steps(int(*run.current), int(run.targetIndex),
                                                 int(run.sidebar.size()));
        lines << QStringLiteral("보낼 키: ") + describe(WorkspaceSwitch::keys(steps, run.bindings));
    } else {
        // Without a starting position no distance can be computed, so the line shows a single
        // round: picker, one down, Enter. The sidebar size is given as the upper bound, since that
        // many single steps go once round the list.
        QList<KeyStroke> one = run.bindings.picker;
        one << run.bindings.down << KeyStroke::enter;
        lines << QStringLiteral("보낼 키: 지금 위치를 몰라 한 칸씩(%1)을 최대 %2번")
                     .arg(describe(one), QString::number(run.sidebar.size()));
    }
    lines << QStringLiteral("(dry-run) 키를 보내지 않았어요.");
    return lines;
}

} // namespace WorkspaceLines

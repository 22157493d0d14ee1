/*
 * Presents one import as a window-modal sheet: progress during the scan, then either a row per
 * candidate or a line saying that there are none. The picks and aliases belong to the ImportFlow;
 * the rows write edits to it, and its changed() runs sync(), which copies its state back into the
 * widgets. The sheet itself remembers just its rows, which terms have their files unfolded and
 * whether the project was gone at the last attempt to add. Rejecting the sheet closes the import.
 */
#include "app/dictionary/ImportCandidatesView.h"

#include "app/dictionary/DictionarySettingsView.h"
#include "app/dictionary/DictionarySources.h"
#include "app/settings/SettingsForm.h"
#include "app/shell/PlainText.h"
#include "app/shell/StringsBundle.h"
#include "core/common/RawText.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

// The resources of a static library are registered by hand, outside any namespace.
static void initDictionaryResources()
{
    // Without this call the linker may leave the library's resource data out, and the rows' icons
    // under ":/dictionary/" would not load.
    Q_INIT_RESOURCE(dictionary);
}

// One candidate's record. `widget` holds the other widgets and takes them along when it is
// deleted, but the record itself is plain memory that syncRows() or the destructor must free.
struct ImportCandidatesView::Row
{
    QString term;
    QWidget* widget = nullptr;
    QCheckBox* tick = nullptr;
    QLineEdit* aliases = nullptr;
    QToolButton* files = nullptr;
    QVBoxLayout* fileLines = nullptr;
    QStringList paths;
};

namespace {

// A notice in the caption font and the secondary colour, with an information icon.
QWidget* infoLine(const char* key)
{
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = PlainText::label();
    const int size = line->style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(SettingsForm::icon("dialog-information", QStyle::SP_MessageBoxInformation)
                        .pixmap(size, size));
    layout->addWidget(icon);
    layout->addWidget(SettingsForm::hint(localized(key)), 1);
    line->setAccessibleName(localized(key));
    return line;
}

} // namespace

ImportCandidatesView::ImportCandidatesView(ImportFlow& import, QWidget* parent)
    : QDialog(parent)
    , m_import(import)
{
    initDictionaryResources();
    setWindowModality(Qt::WindowModal);
    setWindowTitle(localized("dict.importTitle"));
    // With the width fixed, the later adjustSize() calls change only the height.
    setFixedWidth(520);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(10);

    m_title = PlainText::label(localized("dict.importTitle"));
    QFont headline = m_title->font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() * 1.15);
    m_title->setFont(headline);
    stack->addWidget(m_title);

    m_progress = new QWidget;
    m_progress->setMinimumHeight(120);
    auto* progressRow = new QHBoxLayout(m_progress);
    progressRow->setSpacing(8);
    m_spinner = new QProgressBar;
    m_spinner->setRange(0, 0); // indeterminate
    m_spinner->setTextVisible(false);
    m_spinner->setFixedWidth(80);
    m_progressText = PlainText::label();
    m_progressText->setForegroundRole(QPalette::PlaceholderText);
    progressRow->addStretch(1);
    progressRow->addWidget(m_spinner);
    progressRow->addWidget(m_progressText);
    progressRow->addStretch(1);
    stack->addWidget(m_progress);

    m_pickHint = SettingsForm::hint(QString());
    stack->addWidget(m_pickHint);
    m_agentFailed = infoLine("dict.agentFailed");
    m_codeOnly = infoLine("dict.codeOnly");
    m_partial = infoLine("dict.scanPartial");
    stack->addWidget(m_agentFailed);
    stack->addWidget(m_codeOnly);
    stack->addWidget(m_partial);

    m_list = new QScrollArea;
    m_list->setWidgetResizable(true);
    m_list->setMinimumHeight(320);
    m_list->setAccessibleName(localized("dict.candidates"));
    auto* rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setSpacing(8);
    // This stretch stays the last item and keeps a short list at the top; makeRow() inserts in
    // front of it.
    m_rowsLayout->addStretch(1);
    m_list->setWidget(rows);
    stack->addWidget(m_list, 1);

    m_none = PlainText::label(localized("dict.importNone"));
    m_none->setForegroundRole(QPalette::PlaceholderText);
    m_none->setWordWrap(true);
    stack->addWidget(m_none);

    // The project's file could not be saved: what is added or hidden here lasts only until
    // the application ends.
    m_unsaved = SettingsForm::notice(
        localized("dict.unsaved"),
        SettingsForm::icon("dialog-warning", QStyle::SP_MessageBoxWarning), "red");
    stack->addWidget(m_unsaved);

    m_error = SettingsForm::notice(
        QString(), SettingsForm::icon("dialog-warning", QStyle::SP_MessageBoxWarning), "red");
    m_errorText = m_error->findChildren<QLabel*>().constLast();
    stack->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(localized("dict.cancel"));
    // An auto-default button takes over Return while it has the focus. Switched off here, so
    // Return stays with the add button.
    m_cancel->setAutoDefault(false);
    m_add = new QPushButton;
    m_add->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_add);
    stack->addLayout(buttons);

    // Cancel, Escape and the window's close button all end up here.
    connect(this, &QDialog::rejected, &m_import, &ImportFlow::close);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &ImportCandidatesView::addPicked);
    connect(&m_import, &ImportFlow::changed, this, &ImportCandidatesView::sync);
    sync();
}

QString ImportCandidatesView::sourceLabel(const ProjectTerm& term)
{
    // A term with several sources is labelled by the first one; a term with none is treated as an
    // identifier.
    const ProjectTermSource source =
        term.sources.isEmpty() ? ProjectTermSource::identifier : term.sources.first();
    if (source == ProjectTermSource::conversation)
        return localizedCount("dict.srcConversation", term.prompts,
                              localizedCount("dict.fileCount", term.fileCount));
    // The key is put together from the source's raw value, so a new source needs its own
    // "dict.src." string. The file count is added from two files on.
    const QString text = localized(QStringLiteral("dict.src.") + toRaw(source));
    if (term.fileCount >= 2)
        return localizedCount("dict.srcFiles", term.fileCount, text);
    return text;
}

int ImportCandidatesView::room() const
{
    // A missing project counts as an empty list, which leaves the whole maximum free. The add
    // button can then stay enabled, and addPicked() gets to say that the project is gone. A list
    // above the maximum gives a negative number, which sync() turns into a disabled button.
    return int(UserVocab::maxEntries -
               m_import.targetList().value_or(QList<UserVocabEntry>{}).size());
}

void ImportCandidatesView::sync()
{
    const bool scanning = m_import.scanning();
    // No candidates yet and an empty result both count 0. That leaves three states: scanning,
    // results to pick from, and nothing found.
    const qsizetype count = m_import.candidates() ? m_import.candidates()->size() : 0;
    const bool results = !scanning && count > 0;

    m_progress->setVisible(scanning);
    m_progressText->setText(m_import.agentRunning()
                                ? localized("dict.agentRunning")
                                : localized("dict.scanning", m_import.scannedFiles()));
    m_spinner->setAccessibleName(m_progressText->text());

    const int free = room();
    m_pickHint->setText(localized("dict.importPick", free));
    m_pickHint->setVisible(results);
    m_agentFailed->setVisible(results && m_import.agentFailed());
    m_codeOnly->setVisible(results && m_import.codeOnly());
    m_partial->setVisible(results && m_import.partial());
    m_list->setVisible(results);
    m_none->setVisible(!scanning && count == 0);

    m_unsaved->setVisible(m_import.unsaved());

    QString error;
    // Comes before the import's own error, which may date from an earlier attempt.
    if (m_projectGone)
        error = localized("dict.errProjectGone");
    else if (m_import.importError())
        error = DictionarySettingsView::message(*m_import.importError());
    m_errorText->setText(error);
    m_error->setAccessibleName(error);
    m_error->setVisible(!error.isEmpty());

    const qsizetype ticked = m_import.picked().size();
    m_add->setText(localized("dict.addPicked", ticked));
    m_add->setVisible(results);
    // Too many ticks disable the button instead of being cut down: with 3 places free, 3 ticks can
    // be added and 4 cannot.
    m_add->setEnabled(results && ticked > 0 && ticked <= free);

    syncRows();
    adjustSize();
}

void ImportCandidatesView::syncRows()
{
    QList<ProjectTerm> candidates;
    // While a scan runs the list counts as empty, so rows of an earlier result are dropped.
    if (m_import.candidates() && !m_import.scanning())
        candidates = *m_import.candidates();
    QStringList terms;
    for (const ProjectTerm& term : std::as_const(candidates))
        terms << term.term;
    // A row may go while its own button's click is being handled: its widget is deleted later.
    const auto drop = [this](Row* row) {
        // Frees the record but leaves its pointer in m_rows; the caller has to erase it there.
        m_rowsLayout->removeWidget(row->widget);
        row->widget->hide();
        row->widget->deleteLater();
        delete row;
    };
    // Rows of terms that left the list go; the rest keep their widgets (and the focus).
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (!terms.contains((*it)->term)) {
            drop(*it);
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    // Compares terms and their order after the removals. With rows A, B, C and B hidden, A, C is
    // left and matches, so nothing is rebuilt. A result of C, A or A, C, D does not match and
    // replaces all the rows.
    QStringList shown;
    for (const Row* row : std::as_const(m_rows))
        shown << row->term;
    if (shown != terms) {
        // A new result: build the rows again in its order.
        for (Row* row : std::as_const(m_rows))
            drop(row);
        m_rows.clear();
        for (const ProjectTerm& term : std::as_const(candidates))
            m_rows << makeRow(term);
        // A keyboard user starts at the first candidate.
        if (!m_rows.isEmpty())
            m_rows.first()->tick->setFocus();
    }
    // Both setters emit signals that write to the import, so they are called only on a difference.
    // This also keeps the cursor in place in an alias being typed.
    for (Row* row : std::as_const(m_rows)) {
        const bool ticked = m_import.picked().contains(row->term);
        if (row->tick->isChecked() != ticked)
            row->tick->setChecked(ticked);
        const QString alias = m_import.aliases().value(row->term);
        if (row->aliases->text() != alias)
            row->aliases->setText(alias);
    }
}

// The rows' widgets go with the sheet; their records are the sheet's own.
ImportCandidatesView::~ImportCandidatesView()
{
    qDeleteAll(m_rows);
}

ImportCandidatesView::Row* ImportCandidatesView::makeRow(const ProjectTerm& term)
{
    auto* row = new Row;
    row->term = term.term;
    // At most the first three files are kept for display; a shorter list is taken whole.
    row->paths = term.files.mid(0, 3);
    row->widget = new QWidget;
    auto* lines = new QVBoxLayout(row->widget);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);

    auto* first = new QHBoxLayout;
    auto* label = new QVBoxLayout;
    label->setSpacing(1);
    row->tick = new QCheckBox(term.term);
    const QString source = sourceLabel(term);
    row->tick->setAccessibleDescription(source);
    QLabel* sourceLine = SettingsForm::hint(source);
    sourceLine->setWordWrap(false);
    // Indents the source line to start under the tick's text: an indicator 16 wide with a spacing
    // of 6 gives 22.
    sourceLine->setContentsMargins(
        row->tick->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
            row->tick->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing),
        0, 0, 0);
    label->addWidget(row->tick);
    label->addWidget(sourceLine);
    first->addLayout(label);
    first->addStretch(1);

    row->aliases = new QLineEdit;
    row->aliases->setFixedWidth(140);
    row->aliases->setPlaceholderText(localized("dict.aliases"));
    PlainText::setToolTip(row->aliases, localized("dict.aliases"));
    row->aliases->setAccessibleName(localized("dict.aliasesFor", term.term));
    first->addWidget(row->aliases);

    row->files = new QToolButton;
    row->files->setAutoRaise(true);
    PlainText::setToolTip(row->files, localized("dict.showFiles"));
    row->files->setAccessibleName(localized("dict.showFilesFor", term.term));
    first->addWidget(row->files);

    auto* hide = new QToolButton;
    hide->setAutoRaise(true);
    hide->setIcon(QIcon(QStringLiteral(":/dictionary/hide.svg")));
    PlainText::setToolTip(hide, localized("dict.hide"));
    hide->setAccessibleName(localized("dict.hideFor", term.term));
    first->addWidget(hide);
    lines->addLayout(first);

    row->fileLines = new QVBoxLayout;
    row->fileLines->setContentsMargins(22, 0, 0, 0);
    row->fileLines->setSpacing(0);
    lines->addLayout(row->fileLines);
    // m_expanded is keyed by term and outlives the rows, so a term that was unfolded stays so when
    // its row is rebuilt.
    syncFiles(*row);

    // The handlers capture a copy of the term, since `term` refers to a list local to syncRows().
    // They do not capture `row` either: its record is deleted at once, while the widget lives on
    // for a while.
    const QString name = term.term;
    connect(row->tick, &QCheckBox::toggled, this, [this, name](bool on) {
        // A tick set by syncRows() already agrees with the picks and stops here; a user's click
        // differs and is written back.
        QSet<QString> picked = m_import.picked();
        if (on == picked.contains(name))
            return;
        if (on)
            picked.insert(name);
        else
            picked.remove(name);
        m_import.setPicked(picked);
    });
    connect(row->aliases, &QLineEdit::textChanged, this,
            [this, name](const QString& text) { m_import.setAlias(name, text); });
    connect(row->files, &QToolButton::clicked, this, [this, name] {
        if (m_expanded.contains(name))
            m_expanded.remove(name);
        else
            m_expanded.insert(name);
        for (Row* shown : std::as_const(m_rows)) {
            if (shown->term == name)
                syncFiles(*shown);
        }
        adjustSize();
    });
    connect(hide, &QToolButton::clicked, this, [this, name] { m_import.hide(name); });

    // The last index is the stretch's: with no rows the count is 1 and the row goes in at 0, with
    // two rows it is 3 and the row goes in at 2.
    m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row->widget);
    return row;
}

void ImportCandidatesView::syncFiles(Row& row)
{
    const bool open = m_expanded.contains(row.term);
    row.files->setIcon(QIcon(open ? QStringLiteral(":/dictionary/chevron-up.svg")
                                  : QStringLiteral(":/dictionary/chevron-down.svg")));
    while (QLayoutItem* item = row.fileLines->takeAt(0)) {
        // Deleting at once is possible here because the click being handled belongs to the unfold
        // button, not to these labels.
        delete item->widget();
        delete item;
    }
    if (!open)
        return;
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() * 0.85);
    const QFontMetrics metrics(mono);
    for (const QString& path : std::as_const(row.paths)) {
        // Cutting the middle keeps the start of the path and the file name visible within 400
        // pixels. The tooltip and the accessible name carry the full path. The metrics must be
        // those of the font set on the label below.
        auto* line = PlainText::label(metrics.elidedText(path, Qt::ElideMiddle, 400));
        line->setFont(mono);
        line->setForegroundRole(QPalette::PlaceholderText);
        line->setAccessibleName(path);
        PlainText::setToolTip(line, path);
        row.fileLines->addWidget(line);
    }
}

void ImportCandidatesView::addPicked()
{
    if (!m_add->isEnabled())
        return;
    // Adding to a project that is gone would store nothing: say so and keep every pick.
    m_projectGone = !m_import.targetList().has_value();
    // The import was not touched and so sends no signal: sync() is called by hand to show the
    // message. A later attempt that finds the project again resets the flag.
    if (m_projectGone) {
        sync();
        return;
    }
    m_import.addPicked();
}

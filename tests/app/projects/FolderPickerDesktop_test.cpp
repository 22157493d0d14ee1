// services: x11
// The import's folder picker in a Korean interface: Qt's own texts of the dialog and of its
// text field's context menu come from Qt's Korean catalogue, and every column is as wide as
// its heading. With OMBRIX_SCREENSHOT_DIR set the dialog is saved there as
// folder-picker-<language>.png.
#include "app/projects/VocabImport.h"
#include "app/shell/StringsBundle.h"

#include "TestEnv.h"

#include <QAbstractItemModel>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeView>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Qt's catalogue for a language, installed for one test and removed after it.
struct QtTexts
{
    explicit QtTexts(const char* language)
        : table(installQtTranslations(StringsBundle({QString::fromLatin1(language)})))
    {}
    ~QtTexts()
    {
        if (table) {
            QCoreApplication::removeTranslator(table);
            delete table;
        }
    }
    QTranslator* table;
};

QStringList actionTexts(QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0); // without the shortcut
    return texts;
}

} // namespace

TEST(QtTexts, EnglishNeedsNoCatalogueAndKoreanHasOne)
{
    {
        const QtTexts english("en-US");
        EXPECT_EQ(english.table, nullptr);
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
    }
    const QtTexts korean("ko-KR");
    ASSERT_NE(korean.table, nullptr) << "Qt's catalogues (qt6-translations-l10n) are missing";
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "다음에서 찾기:");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Directory:"), "디렉터리:");
    // A text field's context menu.
    QLineEdit field;
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    const QStringList texts = actionTexts(*menu);
    EXPECT_TRUE(texts.contains("실행 취소(&U)")) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains("붙여넣기(&P)")) << texts.join(u'|').toStdString();
}

TEST(FolderPicker, AKoreanPickerSpeaksKoreanAndItsColumnsFit)
{
    const QtTexts korean("ko-KR");
    ASSERT_NE(korean.table, nullptr);
    QTemporaryDir root;
    for (const char* name : {"backend", "docs", "프로젝트"})
        ASSERT_TRUE(QDir(root.path()).mkdir(QString::fromUtf8(name)));

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog); // Qt's own dialog, as on a bare desktop
    VocabImport::prepareFolderDialog(dialog);
    dialog.setDirectory(root.path());
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    ASSERT_TRUE(testenv::waitFor(
        [&] { return dialog.windowHandle() && dialog.windowHandle()->isExposed(); }));

    const auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_TRUE(lookIn);
    EXPECT_EQ(lookIn->text(), "다음에서 찾기:");
    const auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(buttons && buttons->button(QDialogButtonBox::Cancel));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "취소");

    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(details);
    ASSERT_TRUE(
        testenv::waitFor([&] { return details->model()->rowCount(details->rootIndex()) == 3; }));
    const QHeaderView* header = details->header();
    const QFontMetrics metrics(header->font());
    int shown = 0;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        ++shown;
        const QString heading = details->model()->headerData(i, Qt::Horizontal).toString();
        SCOPED_TRACE(heading.toStdString());
        EXPECT_FALSE(heading.isEmpty());
        // The heading with the header's own margins; the last column ends inside the view.
        EXPECT_GE(header->sectionSize(i), metrics.horizontalAdvance(heading) + 8);
        EXPECT_LE(header->sectionViewportPosition(i) + header->sectionSize(i),
                  details->viewport()->width());
    }
    // Of folders only, the size and type columns would be empty or "Folder" on every row.
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(header->isSectionHidden(0));
    EXPECT_EQ(details->model()->headerData(3, Qt::Horizontal).toString(), "수정한 날짜");
    EXPECT_FALSE(header->isSectionHidden(3));

    if (const QString dir = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR"); !dir.isEmpty())
        dialog.grab().save(dir + QStringLiteral("/folder-picker-ko.png"));
}

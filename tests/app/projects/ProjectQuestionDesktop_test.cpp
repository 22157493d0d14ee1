// services: x11 dbus atspi
// The question before a linked folder is imported, on a real desktop, answered through the
// accessibility bus as a screen-reader user would (tests/support/atspi-client). With
// OMBRIX_SCREENSHOT_DIR set the dialog is saved there as question-<language>-<light|dark>.png;
// OMBRIX_DARK=1 gives it a dark palette first.
#include "app/projects/ProjectVocabOpener.h"
#include "app/shell/StringsBundle.h"

#include "DarkPalette.h"
#include "TestEnv.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>

namespace {

// Puts the import question on screen twice, answered once with yes and once with no, and checks
// that the callback receives that answer. The button is pressed by a helper process that is given
// this process's pid and reaches the dialog from outside. Each round keeps a strict order: ask,
// wait for the visible box, wait until the helper finds the import button's text, press, wait for
// the callback, wait for the box to go. Without the last wait the next round could pick up the old
// box.
std::optional<QString> client(const QStringList& args)
{
    QProcess process;
    process.setProgram(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/support/atspi-client"));
    process.setArguments(QStringList{QString::number(QCoreApplication::applicationPid())} + args);
    process.start();
    // The helper queries this same process, so events must keep being handled while it runs; a
    // blocking wait would leave it without answers until the limit.
    const bool done =
        testenv::waitFor([&] { return process.state() == QProcess::NotRunning; }, 20000);
    if (!done) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Null while no box is visible; a box that is hidden but not yet destroyed is passed over.
QMessageBox* shownBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

TEST(ProjectQuestionDesktop, TheQuestionNamesTheFolderAndTakesEitherAnswer)
{
    OMBRIX_REQUIRE_SERVICE("x11");
    OMBRIX_REQUIRE_SERVICE("atspi");
    const bool dark = testenv::darkRun();
    if (const auto palette = testenv::darkPalette())
        QApplication::setPalette(*palette);
    const QString folder = QStringLiteral("/home/user/src/quillmark");
    for (const bool accept : {true, false}) {
        std::optional<bool> answer;
        ProjectVocabOpener::askToImport(folder, [&](bool yes) { answer = yes; });
        ASSERT_TRUE(testenv::waitFor([] { return shownBox() != nullptr; }));
        QMessageBox* box = shownBox();
        EXPECT_TRUE(box->text().contains(folder));
        // A failed helper run gives nullopt, which is unequal to "yes", so it counts as not there
        // yet and is tried again.
        ASSERT_TRUE(testenv::waitFor(
            [&] {
                return client({"showing", localized("cmdx.projectAskImport")}) == "yes";
            },
            10000));
        const QString shots = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR");
        if (accept && !shots.isEmpty())
            box->grab().save(QStringLiteral("%1/question-%2-%3.png")
                                 .arg(shots, stringsBundle().preferredLocalizations().value(0),
                                      dark ? "dark" : "light"));
        const QString button =
            localized(accept ? "cmdx.projectAskImport" : "cmdx.projectAskCancel");
        ASSERT_TRUE(client({"press", button})) << button.toStdString();
        ASSERT_TRUE(testenv::waitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, accept);
        EXPECT_TRUE(testenv::waitFor([] { return shownBox() == nullptr; }));
    }
    if (dark)
        QApplication::setPalette(QPalette());
}

} // namespace

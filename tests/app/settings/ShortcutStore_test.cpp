// The shortcut store: captures from key events as the X server delivers them to a window
// (X key codes and keysyms), the refusal of a shortcut already bound, the edits and resets,
// what a save writes and hands on, and what a later launch reads back.
#include "app/settings/ShortcutStore.h"
#include "app/shell/ShortcutCapture.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"

#include "RecordingAnnouncer.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// X key codes (evdev + 8) and the keysyms X gives them.
struct XKey
{
    quint32 code;
    quint32 keysym;
};
constexpr XKey controlL{37, 0xffe3}, controlR{105, 0xffe4}, altL{64, 0xffe9}, altR{108, 0xffea},
    shiftL{50, 0xffe1}, superL{133, 0xffeb}, superR{134, 0xffec}, escape{9, 0xff1b},
    letterK{45, 0x6b}, letterD{40, 0x64}, left{113, 0xff51},
    // Alt pressed while Shift is held: X names it Meta_L.
    metaL{64, 0xffe7},
    // The Fn key of a keyboard that reports it, on a code the key table does not know.
    fnKey{247, 0x100811d0};

const ModifierKeys lCtrl = ModifierKeys::leftControl, rCtrl = ModifierKeys::rightControl,
                   lAlt = ModifierKeys::leftOption, lShift = ModifierKeys::leftShift,
                   lSuper = ModifierKeys::leftCommand, rSuper = ModifierKeys::rightCommand,
                   fn = ModifierKeys::fn;

struct ShortcutStoreTest : ::testing::Test
{
    RecordingAnnouncer announcer;
    ShortcutCapture capture;
    QWindow window;
    std::unique_ptr<ShortcutStore> store;
    QList<QList<ShortcutBinding>> changes;
    QList<bool> recordingChanges;

    void SetUp() override
    {
        testenv::freshXdgHome();
        announcer.running = true;
        launch();
    }

    // A new store over what the settings hold, as at the next launch.
    void launch()
    {
        store = std::make_unique<ShortcutStore>(announcer, capture);
        store->onChange = [this](const QList<ShortcutBinding>& bindings,
                                 const std::optional<ShortcutBinding>&,
                                 double) { changes << bindings; };
        store->onRecordingChange = [this](bool on) { recordingChanges << on; };
    }

    void send(QEvent::Type type, XKey key, Qt::KeyboardModifiers mods = {}, bool repeat = false)
    {
        QKeyEvent event(type, 0, mods, key.code, key.keysym, 0, QString(), repeat);
        QCoreApplication::sendEvent(&window, &event);
    }
    void down(XKey key, Qt::KeyboardModifiers mods = {}, bool repeat = false)
    {
        send(QEvent::KeyPress, key, mods, repeat);
    }
    void up(XKey key, Qt::KeyboardModifiers mods = {}) { send(QEvent::KeyRelease, key, mods); }

    std::optional<Shortcut> lastAdded() const
    {
        if (store->bindings().isEmpty())
            return std::nullopt;
        return store->bindings().last().shortcut;
    }
};

TEST_F(ShortcutStoreTest, ModifierOnlyShortcutIsTheLargestChordHeldWithItsSides)
{
    const int before = int(store->bindings().size());
    store->startRecording(false);
    down(controlL);
    down(superL, Qt::ControlModifier);
    up(controlL, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_TRUE(store->recording()); // one key still held
    up(superL, Qt::MetaModifier);
    EXPECT_FALSE(store->recording());
    // left Ctrl + left Super is a default binding already: refused, with its sided label.
    EXPECT_EQ(store->message(),
              localized("settings.duplicate", Shortcut(ModifierKeys{lCtrl, lSuper}).label(true)));
    EXPECT_EQ(announcer.posted.value(0), *store->message());
    EXPECT_EQ(store->bindings().size(), before);
    EXPECT_TRUE(changes.isEmpty());

    // The right-hand keys are another shortcut, stored with their sides.
    store->startRecording(false);
    EXPECT_EQ(store->message(), std::nullopt);
    down(controlR);
    down(superR, Qt::ControlModifier);
    up(superR, Qt::ControlModifier | Qt::MetaModifier);
    up(controlR, Qt::ControlModifier);
    EXPECT_EQ(lastAdded(), Shortcut(ModifierKeys{rCtrl, rSuper}));
    EXPECT_EQ(store->bindings().last().mode, TriggerMode::hold);
    EXPECT_EQ(Settings::shortcutBindings.get(), store->bindings());
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0], store->bindings());
    EXPECT_EQ(recordingChanges, (QList<bool>{true, false, true, false}));

    // Stored in the core's JSON form: modifier-only, the sided bits.
    const QJsonArray stored =
        QJsonDocument::fromJson(DefaultsStore::standard()
                                    .value(QLatin1String(Settings::shortcutBindings.name))
                                    .value_or(QJsonValue())
                                    .toString()
                                    .toUtf8())
            .array();
    const QJsonObject last = stored.last().toObject().value("shortcut").toObject();
    EXPECT_EQ(last, (QJsonObject{{"modifiers", 130}}));
}

TEST_F(ShortcutStoreTest, KeyShortcutIsSidelessTakesFirstPressAndIgnoresRepeats)
{
    struct Case
    {
        const char* name;
        std::vector<XKey> held;
        Qt::KeyboardModifiers qt; // what X reports held as the key goes down
        XKey key;
        Shortcut expected;
    };
    const Case cases[] = {
        {"right Alt folds onto the left bit",
         {altR},
         Qt::AltModifier,
         letterK,
         Shortcut(40, ModifierKeys{lAlt})},
        {"a key alone is a shortcut", {}, {}, letterD, Shortcut(2, ModifierKeys())},
        {"Control with Escape is an ordinary key",
         {controlL},
         Qt::ControlModifier,
         escape,
         Shortcut(53, ModifierKeys{lCtrl})},
        {"an arrow key has no Fn", {}, Qt::KeypadModifier, left, Shortcut(123, ModifierKeys())},
        {"Fn held from its own key", {fnKey}, {}, letterK, Shortcut(40, ModifierKeys{fn})},
        {"Alt after Shift is still Alt",
         {shiftL, metaL},
         Qt::ShiftModifier | Qt::AltModifier,
         letterK,
         Shortcut(40, ModifierKeys{lShift, lAlt})},
        {"a modifier held since before the capture",
         {},
         Qt::ControlModifier,
         letterK,
         Shortcut(40, ModifierKeys{lCtrl})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->startRecording(false);
        for (XKey k : c.held)
            down(k);
        down(c.key, c.qt);
        down(c.key, c.qt, true); // auto-repeat
        EXPECT_FALSE(store->recording());
        EXPECT_EQ(lastAdded(), c.expected);
        EXPECT_EQ(store->message(), std::nullopt);
        for (XKey k : c.held)
            up(k);
        up(c.key);
    }
    // One binding per capture, the releases after it taking nothing.
    EXPECT_EQ(store->bindings().size(), 2 + std::size(cases));
}

TEST_F(ShortcutStoreTest, EscapeAloneCancelsAndASecondStartChangesNothing)
{
    const QList<ShortcutBinding> before = store->bindings();
    store->startRecording(true);
    store->startRecording(false); // ignored: the command capture goes on
    EXPECT_TRUE(store->recordingCommand());
    down(escape);
    EXPECT_FALSE(store->recording());
    EXPECT_EQ(store->bindings(), before);
    EXPECT_EQ(store->message(), std::nullopt);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_FALSE(
        DefaultsStore::standard().contains(QLatin1String(Settings::shortcutBindings.name)));
    EXPECT_EQ(recordingChanges, (QList<bool>{true, false}));
    store->stopRecording(); // none runs: nothing
    EXPECT_EQ(recordingChanges.size(), 2);
}

TEST_F(ShortcutStoreTest, TheCommandShortcutCountsAsTakenExceptWhileItIsReplaced)
{
    const ShortcutBinding command = *store->commandBinding(); // left Ctrl + Shift + Super
    const auto pressCommandChord = [&] {
        down(controlL);
        down(shiftL, Qt::ControlModifier);
        down(superL, Qt::ControlModifier | Qt::ShiftModifier);
        up(superL);
        up(shiftL);
        up(controlL);
    };
    store->startRecording(false);
    pressCommandChord();
    EXPECT_EQ(store->message(), localized("settings.duplicate", command.shortcut.label(true)));
    EXPECT_TRUE(changes.isEmpty());

    // Re-captured for the command itself: a new identity, the mode kept.
    store->setCommandBinding(ShortcutBinding{command.id, command.shortcut, TriggerMode::toggle});
    store->startRecording(true);
    pressCommandChord();
    ASSERT_TRUE(store->commandBinding());
    EXPECT_EQ(store->commandBinding()->shortcut, command.shortcut);
    EXPECT_NE(store->commandBinding()->id, command.id);
    EXPECT_EQ(store->commandBinding()->mode, TriggerMode::toggle);
    EXPECT_EQ(store->message(), std::nullopt);
    EXPECT_EQ(changes.size(), 1);

    // A dictation shortcut is taken for the command too.
    store->startRecording(true);
    down(controlL);
    down(superL, Qt::ControlModifier);
    up(superL);
    up(controlL);
    EXPECT_TRUE(store->message().has_value());
    EXPECT_TRUE(store->recordingCommand()); // the refusal belongs to the command section
}

TEST_F(ShortcutStoreTest, EditsResetsAndWhatTheNextLaunchReads)
{
    EXPECT_FALSE(store->fnWarning()); // nothing computed at creation
    // An unknown id: setMode saves nothing, remove saves all the same.
    store->setMode(QUuid::createUuid(), TriggerMode::toggle);
    EXPECT_TRUE(changes.isEmpty());
    const QList<ShortcutBinding> before = store->bindings();
    store->remove(QUuid::createUuid());
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0], before);

    store->setMode(before[0].id, TriggerMode::toggle);
    EXPECT_EQ(Settings::shortcutBindings.get()[0].mode, TriggerMode::toggle);

    // Fn alone (a default) warns; it goes with its binding.
    store->updateFnWarning();
    EXPECT_TRUE(store->fnWarning());
    store->remove(before[0].id);
    EXPECT_FALSE(store->fnWarning());

    // Everything deleted stays deleted after a relaunch.
    store->remove(before[1].id);
    store->setCommandBinding(std::nullopt);
    store->save();
    launch();
    EXPECT_TRUE(store->bindings().isEmpty());
    EXPECT_EQ(store->commandBinding(), std::nullopt);

    store->setMaxToggleSeconds(45);
    EXPECT_EQ(Settings::maxToggleSeconds.get(), 45);
    store->resetDefaults();
    EXPECT_EQ(store->maxToggleSeconds(), 120);
    EXPECT_EQ(store->commandBinding(), std::nullopt); // the command shortcut is not touched
    ASSERT_EQ(store->bindings().size(), 2);
    EXPECT_EQ(store->bindings()[0].shortcut, Shortcut(ModifierKeys{fn}));
    EXPECT_EQ(store->bindings()[0].mode, TriggerMode::hold);
    EXPECT_EQ(store->bindings()[1].shortcut, Shortcut(ModifierKeys{lCtrl, lSuper}));
    EXPECT_EQ(store->bindings()[1].mode, TriggerMode::toggle);
    EXPECT_TRUE(store->fnWarning());
    store->resetCommand();
    EXPECT_EQ(Settings::commandShortcut.get()->shortcut,
              Shortcut(ModifierKeys{lCtrl, lShift, lSuper}));
}

} // namespace

// Edits of the settings made outside (another process, the user's editor) reach the store
// and the engine when the window reads again, and a change in the pane writes back only the
// setting it changed.
TEST_F(ShortcutStoreTest, OutsideEditsAreReadAgainAndNeverOverwrittenByAnotherKeysChange)
{
    struct Handed
    {
        QList<ShortcutBinding> bindings;
        std::optional<ShortcutBinding> command;
        double limit;
    };
    QList<Handed> handed;
    store->onChange = [&](const QList<ShortcutBinding>& bindings,
                          const std::optional<ShortcutBinding>& command, double limit) {
        handed << Handed{bindings, command, limit};
    };

    // Nothing changed outside: a reload hands nothing on.
    store->reload();
    EXPECT_TRUE(handed.isEmpty());

    const ShortcutBinding outside{QUuid::createUuid(), Shortcut(2, ModifierKeys{lCtrl, lAlt}),
                                  TriggerMode::toggle};
    Settings::shortcutBindings.set({outside});
    Settings::maxToggleSeconds.set(45);
    store->reload();
    EXPECT_EQ(store->bindings(), QList{outside});
    EXPECT_EQ(store->maxToggleSeconds(), 45);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0].bindings, QList{outside});
    EXPECT_EQ(handed[0].limit, 45);

    // Edited outside again, and not read since: the pane's change of another key keeps it.
    Settings::maxToggleSeconds.set(300);
    Settings::commandShortcut.set(std::nullopt);
    store->setMode(outside.id, TriggerMode::hold);
    EXPECT_EQ(Settings::maxToggleSeconds.get(), 300);
    EXPECT_EQ(Settings::commandShortcut.get(), std::nullopt);
    EXPECT_EQ(Settings::shortcutBindings.get().value(0).mode, TriggerMode::hold);
    ASSERT_EQ(handed.size(), 2);
    EXPECT_EQ(handed[1].limit, 300);
    EXPECT_EQ(handed[1].command, std::nullopt);
    EXPECT_EQ(store->maxToggleSeconds(), 300);
    EXPECT_EQ(store->commandBinding(), std::nullopt);

    // The limit changed in the pane: the bindings edited outside meanwhile stay as they are.
    Settings::shortcutBindings.set({});
    store->setMaxToggleSeconds(60);
    EXPECT_EQ(Settings::shortcutBindings.get(), QList<ShortcutBinding>{});
    EXPECT_EQ(Settings::maxToggleSeconds.get(), 60);
    ASSERT_EQ(handed.size(), 3);
    EXPECT_TRUE(handed[2].bindings.isEmpty());
    EXPECT_EQ(handed[2].limit, 60);
}

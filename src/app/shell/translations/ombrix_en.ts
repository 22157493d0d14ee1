<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="fail.offline">
        <source>You are offline. Check your network connection.</source>
        <translation>You are offline. Check your network connection.</translation>
    </message>
    <message id="fail.unreachable">
        <source>Could not reach the dictation server.</source>
        <translation>Could not reach the dictation server.</translation>
    </message>
    <message id="fail.dropped">
        <source>The connection to the server was lost.</source>
        <translation>The connection to the server was lost.</translation>
    </message>
    <message id="fail.failed">
        <source>Dictation failed. Please try again.</source>
        <translation>Dictation failed. Please try again.</translation>
    </message>
    <message id="fail.empty">
        <source>Nothing was heard.</source>
        <translation>Nothing was heard.</translation>
    </message>
    <message id="fail.outdated">
        <source>This version of Parlora is out of date. Please update it.</source>
        <translation>This version of Parlora is out of date. Please update it.</translation>
    </message>
    <message id="fail.signIn">
        <source>Sign in to start dictating.</source>
        <translation>Sign in to start dictating.</translation>
    </message>
    <message id="fail.signInExpired">
        <source>Your sign-in has expired. Please sign in again.</source>
        <translation>Your sign-in has expired. Please sign in again.</translation>
    </message>
    <message id="app.noDisplay">
        <source>Parlora cannot start: there is no display (neither WAYLAND_DISPLAY nor DISPLAY is set). It needs a Wayland or an X11 session.</source>
        <translation>Parlora cannot start: there is no display (neither WAYLAND_DISPLAY nor DISPLAY is set). It needs a Wayland or an X11 session.</translation>
    </message>
    <message id="app.displayUnreachable">
        <source>Parlora cannot start: the X display %1 does not answer. It needs a Wayland or an X11 session, or a running X server.</source>
        <translation>Parlora cannot start: the X display %1 does not answer. It needs a Wayland or an X11 session, or a running X server.</translation>
    </message>
    <message id="app.waylandUnreachable">
        <source>Parlora cannot start: the Wayland display %1 does not answer.</source>
        <translation>Parlora cannot start: the Wayland display %1 does not answer.</translation>
    </message>
    <message id="app.notForwarded">
        <source>Parlora is already running but did not take this start (%1); nothing was handed over.</source>
        <translation>Parlora is already running but did not take this start (%1); nothing was handed over.</translation>
    </message>
    <message id="cli.usageTestFile">
        <source>Usage: ombrix --test-file &lt;16kHz mono 16bit WAV&gt;</source>
        <translation>Usage: ombrix --test-file &lt;16kHz mono 16bit WAV&gt;</translation>
    </message>
    <message id="cli.usageTestHandoff">
        <source>Usage: ombrix --test-handoff "&lt;sentence&gt;" [--bypass]</source>
        <translation>Usage: ombrix --test-handoff "&lt;sentence&gt;" [--bypass]</translation>
    </message>
    <message id="cli.usageRenderOverlay">
        <source>Usage: ombrix --render-overlay &lt;folder&gt;</source>
        <translation>Usage: ombrix --render-overlay &lt;folder&gt;</translation>
    </message>
    <message id="cli.notRunning">
        <source>Parlora is not running; start it first.</source>
        <translation>Parlora is not running; start it first.</translation>
    </message>
    <message id="cli.requestFailed">
        <source>Parlora is running but did not take the request (%1).</source>
        <translation>Parlora is running but did not take the request (%1).</translation>
    </message>
    <message id="cli.version">
        <source>Parlora %1</source>
        <translation>Parlora %1</translation>
    </message>
    <message id="cli.help">
        <source>Parlora %1: voice dictation for the desktop

Usage:
  ombrix                                 start Parlora in the tray (or hand links to the one running)
  ombrix --test-file &lt;16kHz mono 16bit WAV&gt;
                                         dictate a WAV file through the gateway and print the exchange
  ombrix --test-handoff "&lt;sentence&gt;" [--bypass]
                                         hand a sentence to the coding agent and print the result
  ombrix --handoff-mcp ...               the approval server the coding agent starts
  ombrix --handoff-tool ...              the helper tools the coding agent runs
  ombrix --render-overlay &lt;folder&gt;       save pictures of the recording overlay into a folder
  ombrix --toggle                        start or stop a dictation in the running Parlora
  ombrix --command-toggle                start or stop a command in the running Parlora
  ombrix --revert-last                   put the last dictation back to what was said
  ombrix --help                          show this help
  ombrix --version                       show the version</source>
        <translation>Parlora %1: voice dictation for the desktop

Usage:
  ombrix                                 start Parlora in the tray (or hand links to the one running)
  ombrix --test-file &lt;16kHz mono 16bit WAV&gt;
                                         dictate a WAV file through the gateway and print the exchange
  ombrix --test-handoff "&lt;sentence&gt;" [--bypass]
                                         hand a sentence to the coding agent and print the result
  ombrix --handoff-mcp ...               the approval server the coding agent starts
  ombrix --handoff-tool ...              the helper tools the coding agent runs
  ombrix --render-overlay &lt;folder&gt;       save pictures of the recording overlay into a folder
  ombrix --toggle                        start or stop a dictation in the running Parlora
  ombrix --command-toggle                start or stop a command in the running Parlora
  ombrix --revert-last                   put the last dictation back to what was said
  ombrix --help                          show this help
  ombrix --version                       show the version</translation>
    </message>
    <message id="testFile.server">
        <source>Server: %1</source>
        <translation>Server: %1</translation>
    </message>
    <message id="testFile.file">
        <source>File: %1 (%2 s, %3 chunks)</source>
        <translation>File: %1 (%2 s, %3 chunks)</translation>
    </message>
    <message id="testFile.token">
        <source>Token: %1</source>
        <translation>Token: %1</translation>
    </message>
    <message id="testFile.tokenFound">
        <source>found</source>
        <translation>found</translation>
    </message>
    <message id="testFile.tokenMissing">
        <source>none (not signed in)</source>
        <translation>none (not signed in)</translation>
    </message>
    <message id="testFile.stop">
        <source>→ {"type":"stop"} (audio %1 bytes)</source>
        <translation>→ {"type":"stop"} (audio %1 bytes)</translation>
    </message>
    <message id="testFile.timeout">
        <source>Timed out: no result 30 s after stop</source>
        <translation>Timed out: no result 30 s after stop</translation>
    </message>
    <message id="testFile.userText">
        <source>User text: %1</source>
        <translation>User text: %1</translation>
    </message>
    <message id="testFile.closed">
        <source>Closed</source>
        <translation>Closed</translation>
    </message>
    <message id="testFile.closedError">
        <source>Closed: %1</source>
        <translation>Closed: %1</translation>
    </message>
    <message id="testFile.unreadable">
        <source>Could not read the WAV: %1</source>
        <translation>Could not read the WAV: %1</translation>
    </message>
    <message id="testFile.wrongFormat">
        <source>Not a 16kHz mono 16bit WAV (%1Hz, %2ch, %3bit)</source>
        <translation>Not a 16kHz mono 16bit WAV (%1Hz, %2ch, %3bit)</translation>
    </message>
    <message id="testFile.missingChunk">
        <source>no %1 chunk</source>
        <translation>no %1 chunk</translation>
    </message>
    <message id="testFile.unsupportedFormat">
        <source>unsupported format: %1</source>
        <translation>unsupported format: %1</translation>
    </message>
    <message id="testFile.notRIFF">
        <source>not a RIFF/WAVE file</source>
        <translation>not a RIFF/WAVE file</translation>
    </message>
    <message id="testFile.connectFailed">
        <source>could not connect to the server (%1)</source>
        <translation>could not connect to the server (%1)</translation>
    </message>
    <message id="testFile.connectionLost">
        <source>the connection to the server was lost (%1)</source>
        <translation>the connection to the server was lost (%1)</translation>
    </message>
    <message id="testFile.closedWithoutResult">
        <source>the connection ended without a result</source>
        <translation>the connection ended without a result</translation>
    </message>
    <message id="handoffTest.setup">
        <source>Model: %1, front app: %2, PATH prefix: %3, approval: %4</source>
        <translation>Model: %1, front app: %2, PATH prefix: %3, approval: %4</translation>
    </message>
    <message id="handoffTest.bypass">
        <source>none (full access)</source>
        <translation>none (full access)</translation>
    </message>
    <message id="handoffTest.ask">
        <source>ask in the app</source>
        <translation>ask in the app</translation>
    </message>
    <message id="handoffTest.denied">
        <source>Denied: %1 %2</source>
        <translation>Denied: %1 %2</translation>
    </message>
    <message id="handoffTest.result">
        <source>Result: %1</source>
        <translation>Result: %1</translation>
    </message>
    <message id="handoffTest.time">
        <source>Time: %1 s</source>
        <translation>Time: %1 s</translation>
    </message>
    <message id="fail.micOff">
        <source>Microphone access is off. Allow it in the settings.</source>
        <translation>Microphone access is off. Allow it in the settings.</translation>
    </message>
    <message id="fail.micAskAgain">
        <source>Allow microphone access, then try again.</source>
        <translation>Allow microphone access, then try again.</translation>
    </message>
    <message id="fail.micUnavailable">
        <source>The microphone could not be started. Check that an input device is connected.</source>
        <translation>The microphone could not be started. Check that an input device is connected.</translation>
    </message>
    <message id="fail.secureInput">
        <source>A password field is active, so the text was not pasted: it is in the history until Parlora quits.</source>
        <translation>A password field is active, so the text was not pasted: it is in the history until Parlora quits.</translation>
    </message>
    <message id="fail.axOff">
        <source>Pasting needs accessibility turned on. The text is on the clipboard.</source>
        <translation>Pasting needs accessibility turned on. The text is on the clipboard.</translation>
    </message>
    <message id="typing.askNotice">
        <source>To paste your text, GNOME will ask whether Parlora may type into your windows. Tick “Allow remote interaction” and choose Share. It asks once per login.</source>
        <translation>To paste your text, GNOME will ask whether Parlora may type into your windows. Tick “Allow remote interaction” and choose Share. It asks once per login.</translation>
    </message>
    <message id="typing.declined">
        <source>Typing was not allowed, so the text was not pasted. It is on the clipboard and in the history.</source>
        <translation>Typing was not allowed, so the text was not pasted. It is on the clipboard and in the history.</translation>
    </message>
    <message id="ax.switchedOn">
        <source>Accessibility is now on. Apps that were already open may need a restart before text can be pasted into them. The text is on the clipboard.</source>
        <translation>Accessibility is now on. Apps that were already open may need a restart before text can be pasted into them. The text is on the clipboard.</translation>
    </message>
    <message id="ax.switchedOnMenu">
        <source>Accessibility is now on. Apps that were already open may need a restart before text can be pasted into them.</source>
        <translation>Accessibility is now on. Apps that were already open may need a restart before text can be pasted into them.</translation>
    </message>
    <message id="fail.loginFailed">
        <source>Sign-in failed.</source>
        <translation>Sign-in failed.</translation>
    </message>
    <message id="fail.restartToSignIn">
        <source>The server was changed since Parlora started. Quit Parlora and open it again to sign in.</source>
        <translation>The server was changed since Parlora started. Quit Parlora and open it again to sign in.</translation>
    </message>
    <message id="fail.deleteFailed">
        <source>The account could not be deleted.</source>
        <translation>The account could not be deleted.</translation>
    </message>
    <message id="status.ready">
        <source>Ready: %1</source>
        <translation>Ready: %1</translation>
    </message>
    <message id="status.noShortcuts">
        <source>No dictation shortcut is set</source>
        <translation>No dictation shortcut is set</translation>
    </message>
    <message id="status.signInNeeded">
        <source>Sign in to start dictating</source>
        <translation>Sign in to start dictating</translation>
    </message>
    <message id="status.hold">
        <source>hold %1 and speak</source>
        <translation>hold %1 and speak</translation>
    </message>
    <message id="status.toggle">
        <source>press %1 to start and stop</source>
        <translation>press %1 to start and stop</translation>
    </message>
    <message id="status.recording">
        <source>Recording…</source>
        <translation>Recording…</translation>
    </message>
    <message id="status.recordingHold">
        <source>Recording: release the shortcut to finish</source>
        <translation>Recording: release the shortcut to finish</translation>
    </message>
    <message id="status.recordingToggle">
        <source>Recording: press %1 again to finish</source>
        <translation>Recording: press %1 again to finish</translation>
    </message>
    <message id="status.processing">
        <source>Transcribing…</source>
        <translation>Transcribing…</translation>
    </message>
    <message id="icon.idle">
        <source>Parlora</source>
        <translation>Parlora</translation>
    </message>
    <message id="icon.recording">
        <source>Parlora: recording</source>
        <translation>Parlora: recording</translation>
    </message>
    <message id="icon.processing">
        <source>Parlora: transcribing</source>
        <translation>Parlora: transcribing</translation>
    </message>
    <message id="icon.error">
        <source>Parlora: something went wrong</source>
        <translation>Parlora: something went wrong</translation>
    </message>
    <message id="icon.attention">
        <source>Parlora: needs your attention</source>
        <translation>Parlora: needs your attention</translation>
    </message>
    <message id="ax.recording">
        <source>Recording</source>
        <translation>Recording</translation>
    </message>
    <message id="ax.processing">
        <source>Transcribing</source>
        <translation>Transcribing</translation>
    </message>
    <message id="ax.inserted">
        <source>Text inserted</source>
        <translation>Text inserted</translation>
    </message>
    <message id="shortcut.left">
        <source>Left</source>
        <translation>Left</translation>
    </message>
    <message id="shortcut.right">
        <source>Right</source>
        <translation>Right</translation>
    </message>
    <message id="shortcut.key">
        <source>Key</source>
        <translation>Key</translation>
    </message>
    <message id="modes.dev">
        <source>Developer</source>
        <translation>Developer</translation>
    </message>
    <message id="modes.daily">
        <source>Everyday</source>
        <translation>Everyday</translation>
    </message>
    <message id="modes.command">
        <source>Command</source>
        <translation>Command</translation>
    </message>
    <message id="modes.projectTooBroad">
        <source>That folder is too broad for a project. Choose a project folder.</source>
        <translation>That folder is too broad for a project. Choose a project folder.</translation>
    </message>
    <message id="menu.cancelRecording">
        <source>Cancel Recording</source>
        <translation>Cancel Recording</translation>
    </message>
    <message id="menu.handoffAllow">
        <source>Allow</source>
        <translation>Allow</translation>
    </message>
    <message id="menu.handoffDeny">
        <source>Deny</source>
        <translation>Deny</translation>
    </message>
    <message id="menu.micNeeded">
        <source>Allow Microphone Access…</source>
        <translation>Allow Microphone Access…</translation>
    </message>
    <message id="menu.accessibilityNeeded">
        <source>Turn On Accessibility…</source>
        <translation>Turn On Accessibility…</translation>
    </message>
    <message id="menu.inputMonitoringNeeded">
        <source>Global Shortcuts Need an X11 Session…</source>
        <translation>Global Shortcuts Need an X11 Session…</translation>
    </message>
    <message id="menu.fnWarning">
        <source>Fn key: %1…</source>
        <translation>Fn key: %1…</translation>
    </message>
    <message id="menu.shortcutRefused">
        <source>Shortcut not available: %1…</source>
        <translation>Shortcut not available: %1…</translation>
    </message>
    <message id="menu.copyResult">
        <source>Copy Last Result</source>
        <translation>Copy Last Result</translation>
    </message>
    <message id="menu.copyRaw">
        <source>Copy Last Raw Transcript</source>
        <translation>Copy Last Raw Transcript</translation>
    </message>
    <message id="menu.copyEmpty">
        <source>Nothing dictated yet</source>
        <translation>Nothing dictated yet</translation>
    </message>
    <message id="menu.autoMode">
        <source>Choose Mode by App</source>
        <translation>Choose Mode by App</translation>
    </message>
    <message id="menu.mode">
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message id="menu.modeForApp">
        <source>Mode for %1</source>
        <translation>Mode for %1</translation>
    </message>
    <message id="menu.cleanup">
        <source>Clean Up Text</source>
        <translation>Clean Up Text</translation>
    </message>
    <message id="menu.settings">
        <source>Settings…</source>
        <translation>Settings…</translation>
    </message>
    <message id="menu.vocabSuggest">
        <source>Word Suggestions (%1)…</source>
        <translation>Word Suggestions (%1)…</translation>
    </message>
    <message id="menu.signIn">
        <source>Sign In…</source>
        <translation>Sign In…</translation>
    </message>
    <message id="menu.account">
        <source>Account…</source>
        <translation>Account…</translation>
    </message>
    <message id="menu.tokensUnsaved">
        <source>Signed in until Parlora quits (not kept in the keyring)</source>
        <translation>Signed in until Parlora quits (not kept in the keyring)</translation>
    </message>
    <message id="menu.help">
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message id="menu.about">
        <source>About Parlora</source>
        <translation>About Parlora</translation>
    </message>
    <message id="menu.devServer">
        <source>Using a Custom Server</source>
        <translation>Using a Custom Server</translation>
    </message>
    <message id="account.signedIn">
        <source>Signed in</source>
        <translation>Signed in</translation>
    </message>
    <message id="account.signInTitle">
        <source>Sign in to Parlora</source>
        <translation>Sign in to Parlora</translation>
    </message>
    <message id="account.signInBody">
        <source>Dictation with the Parlora server needs an account. Sign in in your browser.</source>
        <translation>Dictation with the Parlora server needs an account. Sign in in your browser.</translation>
    </message>
    <message id="account.apple">
        <source>Continue with Apple</source>
        <translation>Continue with Apple</translation>
    </message>
    <message id="account.google">
        <source>Continue with Google</source>
        <translation>Continue with Google</translation>
    </message>
    <message id="account.waitingBrowser">
        <source>Waiting for the browser…</source>
        <translation>Waiting for the browser…</translation>
    </message>
    <message id="account.signingIn">
        <source>Signing in…</source>
        <translation>Signing in…</translation>
    </message>
    <message id="account.cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="account.agree">
        <source>By signing in you agree to the [Terms of Service](%1) and the [Privacy Policy](%2).</source>
        <translation>By signing in you agree to the [Terms of Service](%1) and the [Privacy Policy](%2).</translation>
    </message>
    <message id="account.devServerNote">
        <source>A custom server is set. Dictation with it needs no sign-in.</source>
        <translation>A custom server is set. Dictation with it needs no sign-in.</translation>
    </message>
    <message id="account.signedInAs">
        <source>Signed in as</source>
        <translation>Signed in as</translation>
    </message>
    <message id="account.signOut">
        <source>Sign Out</source>
        <translation>Sign Out</translation>
    </message>
    <message id="account.delete">
        <source>Delete Account Now…</source>
        <translation>Delete Account Now…</translation>
    </message>
    <message id="account.deleteTitle">
        <source>Delete your account?</source>
        <translation>Delete your account?</translation>
    </message>
    <message id="account.deleteMessage">
        <source>Your account and its usage records are deleted on the server. This cannot be undone.</source>
        <translation>Your account and its usage records are deleted on the server. This cannot be undone.</translation>
    </message>
    <message id="account.deleteConfirm">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="account.deleted">
        <source>Your account was deleted.</source>
        <translation>Your account was deleted.</translation>
    </message>
    <message id="account.tokensUnsaved">
        <source>The keyring did not keep this sign-in: it lasts only until Parlora quits.</source>
        <translation>The keyring did not keep this sign-in: it lasts only until Parlora quits.</translation>
    </message>
    <message id="usage.title">
        <source>Usage</source>
        <translation>Usage</translation>
    </message>
    <message id="usage.week">
        <source>This week</source>
        <translation>This week</translation>
    </message>
    <message id="usage.month">
        <source>This month</source>
        <translation>This month</translation>
    </message>
    <message id="usage.value" numerus="yes">
        <source>%1 min · %n dictations</source>
        <translation>
            <numerusform>%1 min · %n dictation</numerusform>
            <numerusform>%1 min · %n dictations</numerusform>
        </translation>
    </message>
    <message id="usage.typed" numerus="yes">
        <source>%Ln characters typed on this computer this month</source>
        <translation>
            <numerusform>%Ln character typed on this computer this month</numerusform>
            <numerusform>%Ln characters typed on this computer this month</numerusform>
        </translation>
    </message>
    <message id="account.appleRelay">
        <source>Signed in with a private e-mail address</source>
        <translation>Signed in with a private e-mail address</translation>
    </message>
    <message id="menu.quit">
        <source>Quit Parlora</source>
        <translation>Quit Parlora</translation>
    </message>
    <message id="menu.welcome">
        <source>Welcome Guide…</source>
        <translation>Welcome Guide…</translation>
    </message>
    <message id="link.support">
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message id="link.contact">
        <source>Contact Us…</source>
        <translation>Contact Us…</translation>
    </message>
    <message id="link.contactSubject">
        <source>Parlora %1</source>
        <translation>Parlora %1</translation>
    </message>
    <message id="link.privacy">
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message id="link.terms">
        <source>Terms of Service</source>
        <translation>Terms of Service</translation>
    </message>
    <message id="link.licenses">
        <source>Open-Source Licences</source>
        <translation>Open-Source Licences</translation>
    </message>
    <message id="link.deleteAccount">
        <source>Delete Account…</source>
        <translation>Delete Account…</translation>
    </message>
    <message id="upd.check">
        <source>Check for Updates…</source>
        <translation>Check for Updates…</translation>
    </message>
    <message id="polishx.rawInserted">
        <source>Inserted the raw text without polishing.</source>
        <translation>Inserted the raw text without polishing.</translation>
    </message>
    <message id="hist.savedSecure">
        <source>A password field is active, so the text was kept in the history until Parlora quits.</source>
        <translation>A password field is active, so the text was kept in the history until Parlora quits.</translation>
    </message>
    <message id="hist.secureSkipped">
        <source>A password field is active, so nothing was typed.</source>
        <translation>A password field is active, so nothing was typed.</translation>
    </message>
    <message id="hist.reverted">
        <source>Restored the raw text.</source>
        <translation>Restored the raw text.</translation>
    </message>
    <message id="hist.revertCopied">
        <source>Could not edit the text; the raw text is on the clipboard.</source>
        <translation>Could not edit the text; the raw text is on the clipboard.</translation>
    </message>
    <message id="hist.menu">
        <source>Recent Dictations</source>
        <translation>Recent Dictations</translation>
    </message>
    <message id="hist.menuHint">
        <source>Choose a text to type it again</source>
        <translation>Choose a text to type it again</translation>
    </message>
    <message id="hist.notInserted">
        <source>%1 (not typed)</source>
        <translation>%1 (not typed)</translation>
    </message>
    <message id="hist.rawItem">
        <source>    Raw: %1</source>
        <translation>    Raw: %1</translation>
    </message>
    <message id="hist.revert">
        <source>Revert Last Text to Raw</source>
        <translation>Revert Last Text to Raw</translation>
    </message>
    <message id="hist.revertWithKey">
        <source>Revert Last Text to Raw (%1)</source>
        <translation>Revert Last Text to Raw (%1)</translation>
    </message>
    <message id="hist.nothing">
        <source>Nothing to revert</source>
        <translation>Nothing to revert</translation>
    </message>
    <message id="hist.alreadyRaw">
        <source>The text is already the raw text</source>
        <translation>The text is already the raw text</translation>
    </message>
    <message id="cmd.axSwitchedOn">
        <source>Accessibility is now on: say the command again. Apps that were already open may need a restart first.</source>
        <translation>Accessibility is now on: say the command again. Apps that were already open may need a restart first.</translation>
    </message>
    <message id="cmd.axOff">
        <source>Turn on accessibility to use this command.</source>
        <translation>Turn on accessibility to use this command.</translation>
    </message>
    <message id="cmd.unknown">
        <source>Unknown command: “%1”</source>
        <translation>Unknown command: “%1”</translation>
    </message>
    <message id="cmd.autoOn">
        <source>The mode now follows the app</source>
        <translation>The mode now follows the app</translation>
    </message>
    <message id="cmd.autoOff">
        <source>The mode is now always %1</source>
        <translation>The mode is now always %1</translation>
    </message>
    <message id="cmd.setMode">
        <source>Switched to %1 mode</source>
        <translation>Switched to %1 mode</translation>
    </message>
    <message id="cmd.setModeApp">
        <source>%1 now uses %2 mode</source>
        <translation>%1 now uses %2 mode</translation>
    </message>
    <message id="cmdx.nothing">
        <source>Nothing to edit</source>
        <translation>Nothing to edit</translation>
    </message>
    <message id="cmdx.enterOff">
        <source>The Enter command is turned off</source>
        <translation>The Enter command is turned off</translation>
    </message>
    <message id="cmdx.replaced">
        <source>Replaced</source>
        <translation>Replaced</translation>
    </message>
    <message id="cmdx.replacedEn">
        <source>Replaced with English</source>
        <translation>Replaced with English</translation>
    </message>
    <message id="cmdx.replacedKo">
        <source>Replaced with Korean</source>
        <translation>Replaced with Korean</translation>
    </message>
    <message id="cmdx.replacedJa">
        <source>Replaced with Japanese</source>
        <translation>Replaced with Japanese</translation>
    </message>
    <message id="cmdx.reverted">
        <source>Restored the raw text</source>
        <translation>Restored the raw text</translation>
    </message>
    <message id="cmdx.deleted">
        <source>Deleted</source>
        <translation>Deleted</translation>
    </message>
    <message id="cmdx.undone">
        <source>Undone</source>
        <translation>Undone</translation>
    </message>
    <message id="cmdx.undoNothing">
        <source>Nothing to undo</source>
        <translation>Nothing to undo</translation>
    </message>
    <message id="cmdx.undoCopied">
        <source>Could not undo; the earlier text is on the clipboard.</source>
        <translation>Could not undo; the earlier text is on the clipboard.</translation>
    </message>
    <message id="cmdx.sent">
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message id="cmdx.newline">
        <source>New line</source>
        <translation>New line</translation>
    </message>
    <message id="cmdx.polishOn">
        <source>Polishing is on</source>
        <translation>Polishing is on</translation>
    </message>
    <message id="cmdx.polishOff">
        <source>Polishing is off</source>
        <translation>Polishing is off</translation>
    </message>
    <message id="cmdx.projectFinding">
        <source>Looking for the current project…</source>
        <translation>Looking for the current project…</translation>
    </message>
    <message id="cmdx.projectVocabOn">
        <source>Using the words of %1 (%2)</source>
        <translation>Using the words of %1 (%2)</translation>
    </message>
    <message id="cmdx.projectMissing">
        <source>The linked project folder doesn't exist</source>
        <translation>The linked project folder doesn't exist</translation>
    </message>
    <message id="cmdx.projectAskTitle">
        <source>Import project words?</source>
        <translation>Import project words?</translation>
    </message>
    <message id="cmdx.projectAsk">
        <source>A link asks to import the words of %1, which is not one of your projects yet. Scan this folder and add it as a project?</source>
        <translation>A link asks to import the words of %1, which is not one of your projects yet. Scan this folder and add it as a project?</translation>
    </message>
    <message id="cmdx.projectAskImport">
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message id="cmdx.projectAskCancel">
        <source>Don't Import</source>
        <translation>Don't Import</translation>
    </message>
    <message id="dict.importPanel">
        <source>Choose the project folder to take words from</source>
        <translation>Choose the project folder to take words from</translation>
    </message>
    <message id="dict.importChoose">
        <source>Choose</source>
        <translation>Choose</translation>
    </message>
    <message id="handoff.askPrompt">
        <source>Allow this? %1 (say yes or no)</source>
        <translation>Allow this? %1 (say yes or no)</translation>
    </message>
    <message id="handoff.askAgain">
        <source>Please say yes or no</source>
        <translation>Please say yes or no</translation>
    </message>
    <message id="handoff.allowed">
        <source>Allowed</source>
        <translation>Allowed</translation>
    </message>
    <message id="handoff.allowedAll">
        <source>Allowed for the rest of this task</source>
        <translation>Allowed for the rest of this task</translation>
    </message>
    <message id="handoff.denied">
        <source>Denied</source>
        <translation>Denied</translation>
    </message>
    <message id="handoff.busy">
        <source>Another request is still running</source>
        <translation>Another request is still running</translation>
    </message>
    <message id="handoff.started">
        <source>Handed to the coding agent</source>
        <translation>Handed to the coding agent</translation>
    </message>
    <message id="handoff.startedBypass">
        <source>Handed to the coding agent, without approvals</source>
        <translation>Handed to the coding agent, without approvals</translation>
    </message>
    <message id="handoff.notFound">
        <source>The coding agent was not found</source>
        <translation>The coding agent was not found</translation>
    </message>
    <message id="handoff.timeout">
        <source>The coding agent took too long</source>
        <translation>The coding agent took too long</translation>
    </message>
    <message id="handoff.failed">
        <source>The coding agent could not finish</source>
        <translation>The coding agent could not finish</translation>
    </message>
    <message id="onb.welcomeTitle">
        <source>Welcome to Parlora</source>
        <translation>Welcome to Parlora</translation>
    </message>
    <message id="onb.welcomeBody">
        <source>Hold a shortcut, speak, and your words appear where you type.</source>
        <translation>Hold a shortcut, speak, and your words appear where you type.</translation>
    </message>
    <message id="onb.windowTitle">
        <source>Welcome to Parlora</source>
        <translation>Welcome to Parlora</translation>
    </message>
    <message id="onb.permTitle">
        <source>What dictation needs</source>
        <translation>What dictation needs</translation>
    </message>
    <message id="onb.permBody">
        <source>Parlora listens only while you hold or tap your shortcut, and types where your cursor is.</source>
        <translation>Parlora listens only while you hold or tap your shortcut, and types where your cursor is.</translation>
    </message>
    <message id="onb.voiceNotice">
        <source>Your recording is sent to the Parlora service to be transcribed and is not kept. [Privacy Policy](%1)</source>
        <translation>Your recording is sent to the Parlora service to be transcribed and is not kept. [Privacy Policy](%1)</translation>
    </message>
    <message id="perm.mic">
        <source>Microphone</source>
        <translation>Microphone</translation>
    </message>
    <message id="perm.micWhy">
        <source>To hear what you say.</source>
        <translation>To hear what you say.</translation>
    </message>
    <message id="perm.ax">
        <source>Accessibility</source>
        <translation>Accessibility</translation>
    </message>
    <message id="perm.axWhy">
        <source>To put the text where your cursor is.</source>
        <translation>To put the text where your cursor is.</translation>
    </message>
    <message id="perm.axRestart">
        <source>Accessibility is on. Applications that were already running may need a restart before text can be put into them.</source>
        <translation>Accessibility is on. Applications that were already running may need a restart before text can be put into them.</translation>
    </message>
    <message id="perm.im">
        <source>Global Shortcut</source>
        <translation>Global Shortcut</translation>
    </message>
    <message id="perm.imWhy">
        <source>To notice your dictation shortcut in any application.</source>
        <translation>To notice your dictation shortcut in any application.</translation>
    </message>
    <message id="perm.imGnome">
        <source>GNOME lets no application watch the keyboard. GNOME needs a keyboard shortcut of its own for Parlora: make one in Settings › Shortcuts. It starts and stops dictation; hold-to-talk does not work here.</source>
        <translation>GNOME lets no application watch the keyboard. GNOME needs a keyboard shortcut of its own for Parlora: make one in Settings › Shortcuts. It starts and stops dictation; hold-to-talk does not work here.</translation>
    </message>
    <message id="perm.imWayland">
        <source>This Wayland session lets no application watch a global shortcut. The dictation shortcut works in an X11 session or a Plasma Wayland session.</source>
        <translation>This Wayland session lets no application watch a global shortcut. The dictation shortcut works in an X11 session or a Plasma Wayland session.</translation>
    </message>
    <message id="perm.imKWin">
        <source>In a Plasma Wayland session the desktop registers the shortcuts without asking. This row turns on once they are registered.</source>
        <translation>In a Plasma Wayland session the desktop registers the shortcuts without asking. This row turns on once they are registered.</translation>
    </message>
    <message id="perm.allow">
        <source>Allow</source>
        <translation>Allow</translation>
    </message>
    <message id="perm.allowed">
        <source>Allowed</source>
        <translation>Allowed</translation>
    </message>
    <message id="onb.tryTitle">
        <source>Try it</source>
        <translation>Try it</translation>
    </message>
    <message id="onb.tryBody">
        <source>Click into the box below and dictate: %1.</source>
        <translation>Click into the box below and dictate: %1.</translation>
    </message>
    <message id="onb.tryMissingPerms">
        <source>Some permissions are still missing, so dictation may not work yet.</source>
        <translation>Some permissions are still missing, so dictation may not work yet.</translation>
    </message>
    <message id="onb.backToPerms">
        <source>Back to Permissions</source>
        <translation>Back to Permissions</translation>
    </message>
    <message id="onb.tryPlaceholder">
        <source>Dictate here…</source>
        <translation>Dictate here…</translation>
    </message>
    <message id="onb.trySuccess">
        <source>It works! Your words arrived.</source>
        <translation>It works! Your words arrived.</translation>
    </message>
    <message id="onb.changeShortcut">
        <source>Change shortcut…</source>
        <translation>Change shortcut…</translation>
    </message>
    <message id="onb.doneTitle">
        <source>You're all set</source>
        <translation>You're all set</translation>
    </message>
    <message id="onb.doneBody">
        <source>Parlora waits in the panel. Use your shortcut in any application.</source>
        <translation>Parlora waits in the panel. Use your shortcut in any application.</translation>
    </message>
    <message id="onb.back">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="onb.next">
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message id="onb.later">
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message id="onb.finish">
        <source>Finish</source>
        <translation>Finish</translation>
    </message>
    <message id="gnomeKeys.header">
        <source>GNOME Shortcuts</source>
        <translation>GNOME Shortcuts</translation>
    </message>
    <message id="gnomeKeys.needs">
        <source>This GNOME session lets no application watch the keyboard, so GNOME needs a keyboard shortcut of its own for Parlora. Make one here: GNOME keeps it in its keyboard settings and runs Parlora with it.</source>
        <translation>This GNOME session lets no application watch the keyboard, so GNOME needs a keyboard shortcut of its own for Parlora. Make one here: GNOME keeps it in its keyboard settings and runs Parlora with it.</translation>
    </message>
    <message id="gnomeKeys.limits">
        <source>Hold-to-talk and Escape cannot work here: GNOME 43 tells no key release and cannot give Escape to Parlora. The shortcut starts a dictation and the next press ends it; to abandon one, choose Cancel Recording in Parlora's menu.</source>
        <translation>Hold-to-talk and Escape cannot work here: GNOME 43 tells no key release and cannot give Escape to Parlora. The shortcut starts a dictation and the next press ends it; to abandon one, choose Cancel Recording in Parlora's menu.</translation>
    </message>
    <message id="gnomeKeys.unavailable">
        <source>GNOME's keyboard settings are not installed, so no shortcut can be made here.</source>
        <translation>GNOME's keyboard settings are not installed, so no shortcut can be made here.</translation>
    </message>
    <message id="gnomeKeys.toggle">
        <source>Start or stop dictation</source>
        <translation>Start or stop dictation</translation>
    </message>
    <message id="gnomeKeys.command">
        <source>Start or stop a command</source>
        <translation>Start or stop a command</translation>
    </message>
    <message id="gnomeKeys.revert">
        <source>Revert the last dictation</source>
        <translation>Revert the last dictation</translation>
    </message>
    <message id="gnomeKeys.change">
        <source>Other Keys…</source>
        <translation>Other Keys…</translation>
    </message>
    <message id="gnomeKeys.changeOf">
        <source>Other keys for %1</source>
        <translation>Other keys for %1</translation>
    </message>
    <message id="gnomeKeys.create">
        <source>Create</source>
        <translation>Create</translation>
    </message>
    <message id="gnomeKeys.createOf">
        <source>Create GNOME shortcut: %1</source>
        <translation>Create GNOME shortcut: %1</translation>
    </message>
    <message id="gnomeKeys.remove">
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message id="gnomeKeys.removeOf">
        <source>Remove GNOME shortcut: %1</source>
        <translation>Remove GNOME shortcut: %1</translation>
    </message>
    <message id="gnomeKeys.entryName">
        <source>Parlora: %1</source>
        <translation>Parlora: %1</translation>
    </message>
    <message id="gnomeKeys.needsModifier">
        <source>GNOME takes a key with Ctrl, Alt or Super (no Fn, no modifier keys alone).</source>
        <translation>GNOME takes a key with Ctrl, Alt or Super (no Fn, no modifier keys alone).</translation>
    </message>
    <message id="gnomeKeys.notWritten">
        <source>GNOME's keyboard settings could not be changed.</source>
        <translation>GNOME's keyboard settings could not be changed.</translation>
    </message>
    <message id="settings.windowTitle">
        <source>Parlora Settings</source>
        <translation>Parlora Settings</translation>
    </message>
    <message id="settings.menuButton">
        <source>Menu</source>
        <translation>Menu</translation>
    </message>
    <message id="tab.general">
        <source>General</source>
        <translation>General</translation>
    </message>
    <message id="tab.modes">
        <source>Modes</source>
        <translation>Modes</translation>
    </message>
    <message id="tab.shortcuts">
        <source>Shortcuts</source>
        <translation>Shortcuts</translation>
    </message>
    <message id="tab.dictionary">
        <source>Dictionary</source>
        <translation>Dictionary</translation>
    </message>
    <message id="tab.account">
        <source>Account</source>
        <translation>Account</translation>
    </message>
    <message id="tab.advanced">
        <source>Advanced</source>
        <translation>Advanced</translation>
    </message>
    <message id="hist.tab">
        <source>History</source>
        <translation>History</translation>
    </message>
    <message id="general.launchAtLogin">
        <source>Start Parlora when you log in</source>
        <translation>Start Parlora when you log in</translation>
    </message>
    <message id="general.launchAtLoginApproval">
        <source>Starting at login waits for your approval in the system settings.</source>
        <translation>Starting at login waits for your approval in the system settings.</translation>
    </message>
    <message id="general.openLoginItems">
        <source>Open Login Items…</source>
        <translation>Open Login Items…</translation>
    </message>
    <message id="general.launchAtLoginFailed">
        <source>Could not change starting at login.</source>
        <translation>Could not change starting at login.</translation>
    </message>
    <message id="general.cleanup">
        <source>Clean up text</source>
        <translation>Clean up text</translation>
    </message>
    <message id="general.cleanupHint">
        <source>Removes filler words and fixes punctuation before the text is typed.</source>
        <translation>Removes filler words and fixes punctuation before the text is typed.</translation>
    </message>
    <message id="general.duck">
        <source>Lower other audio while recording</source>
        <translation>Lower other audio while recording</translation>
    </message>
    <message id="general.duckHint">
        <source>Music and videos play quieter while you speak.</source>
        <translation>Music and videos play quieter while you speak.</translation>
    </message>
    <message id="general.overlay">
        <source>Show the recording overlay</source>
        <translation>Show the recording overlay</translation>
    </message>
    <message id="general.overlayHint">
        <source>A small pill near the bottom of the screen shows that Parlora is listening.</source>
        <translation>A small pill near the bottom of the screen shows that Parlora is listening.</translation>
    </message>
    <message id="general.overlayUnavailable">
        <source>On GNOME with Wayland the pill would take the keyboard focus and with it your text, so it is not shown. Messages appear as notifications instead.</source>
        <translation>On GNOME with Wayland the pill would take the keyboard focus and with it your text, so it is not shown. Messages appear as notifications instead.</translation>
    </message>
    <message id="general.language">
        <source>Dictation language</source>
        <translation>Dictation language</translation>
    </message>
    <message id="general.languageHint">
        <source>The language you speak when you dictate.</source>
        <translation>The language you speak when you dictate.</translation>
    </message>
    <message id="general.languageKo">
        <source>Korean</source>
        <translation>Korean</translation>
    </message>
    <message id="general.languageJa">
        <source>Japanese</source>
        <translation>Japanese</translation>
    </message>
    <message id="general.mic">
        <source>Microphone</source>
        <translation>Microphone</translation>
    </message>
    <message id="general.micHint">
        <source>Parlora records from this microphone.</source>
        <translation>Parlora records from this microphone.</translation>
    </message>
    <message id="general.micSystem">
        <source>System default (%1)</source>
        <translation>System default (%1)</translation>
    </message>
    <message id="general.micMissing">
        <source>Chosen microphone (not connected)</source>
        <translation>Chosen microphone (not connected)</translation>
    </message>
    <message id="advanced.server">
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message id="advanced.serverDefault">
        <source>Default server</source>
        <translation>Default server</translation>
    </message>
    <message id="advanced.serverHint">
        <source>The dictation server Parlora sends your recordings to.</source>
        <translation>The dictation server Parlora sends your recordings to.</translation>
    </message>
    <message id="advanced.diagnostics">
        <source>Diagnostics</source>
        <translation>Diagnostics</translation>
    </message>
    <message id="advanced.copyDiagnostics">
        <source>Copy Diagnostics</source>
        <translation>Copy Diagnostics</translation>
    </message>
    <message id="advanced.copied">
        <source>Copied</source>
        <translation>Copied</translation>
    </message>
    <message id="advanced.diagnosticsHint">
        <source>A plain-text report of versions and settings, without your dictated text, to paste into a support request.</source>
        <translation>A plain-text report of versions and settings, without your dictated text, to paste into a support request.</translation>
    </message>
    <message id="advanced.diagRecording">
        <source>Keep diagnostic recordings</source>
        <translation>Keep diagnostic recordings</translation>
    </message>
    <message id="advanced.diagRecordingHint">
        <source>Keeps the audio and result of the last 20 dictations on this computer only. Nothing is sent anywhere.</source>
        <translation>Keeps the audio and result of the last 20 dictations on this computer only. Nothing is sent anywhere.</translation>
    </message>
    <message id="advanced.showInFinder">
        <source>Show Folder</source>
        <translation>Show Folder</translation>
    </message>
    <message id="advanced.deleteAll">
        <source>Delete All Recordings</source>
        <translation>Delete All Recordings</translation>
    </message>
    <message id="hist.keep">
        <source>Keep history</source>
        <translation>Keep history</translation>
    </message>
    <message id="hist.keepHint">
        <source>Keeps the last 20 dictations on this computer, to type again from the menu.</source>
        <translation>Keeps the last 20 dictations on this computer, to type again from the menu.</translation>
    </message>
    <message id="hist.clear">
        <source>Clear History</source>
        <translation>Clear History</translation>
    </message>
    <message id="hist.cleared">
        <source>History cleared</source>
        <translation>History cleared</translation>
    </message>
    <message id="hist.count" numerus="yes">
        <source>%n items</source>
        <translation>
            <numerusform>%n item</numerusform>
            <numerusform>%n items</numerusform>
        </translation>
    </message>
    <message id="hist.shortcut">
        <source>Revert shortcut</source>
        <translation>Revert shortcut</translation>
    </message>
    <message id="hist.shortcutHint">
        <source>Turns the last dictation back into what you actually said, in any application.</source>
        <translation>Turns the last dictation back into what you actually said, in any application.</translation>
    </message>
    <message id="hist.shortcutNone">
        <source>No shortcut</source>
        <translation>No shortcut</translation>
    </message>
    <message id="hist.shortcutChange">
        <source>Change…</source>
        <translation>Change…</translation>
    </message>
    <message id="hist.needsModifier">
        <source>The shortcut needs at least one modifier key (Control, Alt, Shift or Super).</source>
        <translation>The shortcut needs at least one modifier key (Control, Alt, Shift or Super).</translation>
    </message>
    <message id="settings.pressKeys">
        <source>Press keys…</source>
        <translation>Press keys…</translation>
    </message>
    <message id="settings.reset">
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message id="settings.delete">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="settings.deleteShortcut">
        <source>Delete shortcut %1</source>
        <translation>Delete shortcut %1</translation>
    </message>
    <message id="settings.duplicate">
        <source>%1 is already used by another shortcut.</source>
        <translation>%1 is already used by another shortcut.</translation>
    </message>
    <message id="fn.systemDefault">
        <source>not reported by most keyboards</source>
        <translation>not reported by most keyboards</translation>
    </message>
    <message id="settings.fnWarning">
        <source>A dictation shortcut uses the Fn key (%1). Most Linux keyboards handle Fn inside the keyboard and never report it, so such a shortcut may never start dictation. Add a shortcut without Fn, or check the keyboard settings.</source>
        <translation>A dictation shortcut uses the Fn key (%1). Most Linux keyboards handle Fn inside the keyboard and never report it, so such a shortcut may never start dictation. Add a shortcut without Fn, or check the keyboard settings.</translation>
    </message>
    <message id="settings.desktopRefused">
        <source>The desktop did not accept %1 as a global shortcut, so it will not start anything. Choose another shortcut.</source>
        <translation>The desktop did not accept %1 as a global shortcut, so it will not start anything. Choose another shortcut.</translation>
    </message>
    <message id="settings.openKeyboard">
        <source>Open Keyboard Settings…</source>
        <translation>Open Keyboard Settings…</translation>
    </message>
    <message id="settings.keyHint">
        <source>Hold records while the keys are held; toggle starts with one press and stops with the next. Modifier keys alone are taken when you let go of them, left and right apart.</source>
        <translation>Hold records while the keys are held; toggle starts with one press and stops with the next. Modifier keys alone are taken when you let go of them, left and right apart.</translation>
    </message>
    <message id="settings.empty">
        <source>No dictation shortcut</source>
        <translation>No dictation shortcut</translation>
    </message>
    <message id="settings.mode">
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message id="settings.hold">
        <source>Hold</source>
        <translation>Hold</translation>
    </message>
    <message id="settings.toggle">
        <source>Toggle</source>
        <translation>Toggle</translation>
    </message>
    <message id="settings.modeOf">
        <source>Mode of %1</source>
        <translation>Mode of %1</translation>
    </message>
    <message id="settings.add">
        <source>Add Shortcut…</source>
        <translation>Add Shortcut…</translation>
    </message>
    <message id="settings.command">
        <source>Command shortcut</source>
        <translation>Command shortcut</translation>
    </message>
    <message id="settings.commandHint">
        <source>Speak a command instead of text: switch the mode, correct or delete the last dictation, press Enter.</source>
        <translation>Speak a command instead of text: switch the mode, correct or delete the last dictation, press Enter.</translation>
    </message>
    <message id="settings.commandNone">
        <source>No command shortcut</source>
        <translation>No command shortcut</translation>
    </message>
    <message id="settings.commandChange">
        <source>Change…</source>
        <translation>Change…</translation>
    </message>
    <message id="settings.resetCommand">
        <source>Reset command shortcut</source>
        <translation>Reset command shortcut</translation>
    </message>
    <message id="settings.modeHint">
        <source>A toggle recording stops by itself after this long.</source>
        <translation>A toggle recording stops by itself after this long.</translation>
    </message>
    <message id="settings.maxToggle">
        <source>Toggle recording limit</source>
        <translation>Toggle recording limit</translation>
    </message>
    <message id="settings.seconds">
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message id="settings.minutes">
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message id="cmdx.enterSetting">
        <source>Spoken Enter command</source>
        <translation>Spoken Enter command</translation>
    </message>
    <message id="cmdx.enterSettingHint">
        <source>Saying “Enter” as a command presses the Enter key in the app in front.</source>
        <translation>Saying “Enter” as a command presses the Enter key in the app in front.</translation>
    </message>
    <message id="handoff.setting">
        <source>Hand unknown commands to the coding agent</source>
        <translation>Hand unknown commands to the coding agent</translation>
    </message>
    <message id="handoff.settingHint">
        <source>A spoken command Parlora does not know runs through the coding agent in your work folder.</source>
        <translation>A spoken command Parlora does not know runs through the coding agent in your work folder.</translation>
    </message>
    <message id="handoff.bypass">
        <source>Run without asking for approval</source>
        <translation>Run without asking for approval</translation>
    </message>
    <message id="handoff.bypassHint">
        <source>The agent uses its tools without asking you first. Only for work you trust it with.</source>
        <translation>The agent uses its tools without asking you first. Only for work you trust it with.</translation>
    </message>
    <message id="handoff.bypassTitle">
        <source>Run the agent without approval?</source>
        <translation>Run the agent without approval?</translation>
    </message>
    <message id="handoff.bypassMessage">
        <source>The coding agent will change files and run commands without asking you. A misheard command can do real damage.</source>
        <translation>The coding agent will change files and run commands without asking you. A misheard command can do real damage.</translation>
    </message>
    <message id="handoff.bypassOn">
        <source>Turn On</source>
        <translation>Turn On</translation>
    </message>
    <message id="handoff.bypassCancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="modes.auto">
        <source>Choose the mode by app</source>
        <translation>Choose the mode by app</translation>
    </message>
    <message id="modes.autoHint">
        <source>Terminals and code editors get the developer mode, other apps the everyday mode, unless a rule below says otherwise.</source>
        <translation>Terminals and code editors get the developer mode, other apps the everyday mode, unless a rule below says otherwise.</translation>
    </message>
    <message id="modes.manual">
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message id="modes.modesHint">
        <source>The developer mode keeps code words and symbols; the everyday mode writes plain sentences.</source>
        <translation>The developer mode keeps code words and symbols; the everyday mode writes plain sentences.</translation>
    </message>
    <message id="modes.rules">
        <source>Rules by app</source>
        <translation>Rules by app</translation>
    </message>
    <message id="modes.rulesHint">
        <source>A rule is made when you say a mode's name, or choose one in the tray menu, while that app is in front.</source>
        <translation>A rule is made when you say a mode's name, or choose one in the tray menu, while that app is in front.</translation>
    </message>
    <message id="modes.rulesEmpty">
        <source>No rules yet</source>
        <translation>No rules yet</translation>
    </message>
    <message id="modes.modeOf">
        <source>Mode for %1</source>
        <translation>Mode for %1</translation>
    </message>
    <message id="modes.deleteRule">
        <source>Delete rule for %1</source>
        <translation>Delete rule for %1</translation>
    </message>
    <message id="modes.projects">
        <source>Project vocabulary</source>
        <translation>Project vocabulary</translation>
    </message>
    <message id="modes.projectsHint">
        <source>Terms of the current project ride along with each dictation, so names from your code are written correctly.</source>
        <translation>Terms of the current project ride along with each dictation, so names from your code are written correctly.</translation>
    </message>
    <message id="modes.projectAuto">
        <source>Follow the current project</source>
        <translation>Follow the current project</translation>
    </message>
    <message id="modes.projectAutoHint">
        <source>Finds the project from the folder of the editor or terminal in front.</source>
        <translation>Finds the project from the folder of the editor or terminal in front.</translation>
    </message>
    <message id="modes.agent">
        <source>Filter scans with the coding agent</source>
        <translation>Filter scans with the coding agent</translation>
    </message>
    <message id="modes.agentHint">
        <source>The coding agent picks the useful terms from each folder scan before they are shown.</source>
        <translation>The coding agent picks the useful terms from each folder scan before they are shown.</translation>
    </message>
    <message id="modes.projectsEmpty">
        <source>No projects yet</source>
        <translation>No projects yet</translation>
    </message>
    <message id="modes.projectAdd">
        <source>Add Project Folder…</source>
        <translation>Add Project Folder…</translation>
    </message>
    <message id="modes.projectActive">
        <source>Current</source>
        <translation>Current</translation>
    </message>
    <message id="modes.projectRescan">
        <source>Rescan</source>
        <translation>Rescan</translation>
    </message>
    <message id="modes.projectRescanFor">
        <source>Rescan %1</source>
        <translation>Rescan %1</translation>
    </message>
    <message id="modes.projectDelete">
        <source>Delete project %1</source>
        <translation>Delete project %1</translation>
    </message>
    <message id="modes.agentConsentTitle">
        <source>Send terms to the coding agent?</source>
        <translation>Send terms to the coding agent?</translation>
    </message>
    <message id="modes.agentConsentBody">
        <source>The terms found in a scanned folder, with the names of the files they come from, are sent to the coding agent on this computer, which may pass them to its online service.</source>
        <translation>The terms found in a scanned folder, with the names of the files they come from, are sent to the coding agent on this computer, which may pass them to its online service.</translation>
    </message>
    <message id="modes.agentConsentOK">
        <source>Allow</source>
        <translation>Allow</translation>
    </message>
    <message id="modes.projectNever" numerus="yes">
        <source>%n terms · never scanned</source>
        <translation>
            <numerusform>%n term · never scanned</numerusform>
            <numerusform>%n terms · never scanned</numerusform>
        </translation>
    </message>
    <message id="modes.projectDetail" numerus="yes">
        <source>%n terms · scanned %1</source>
        <translation>
            <numerusform>%n term · scanned %1</numerusform>
            <numerusform>%n terms · scanned %1</numerusform>
        </translation>
    </message>
    <message id="settings.segment">
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message id="dict.importTitle">
        <source>Import words from a folder</source>
        <translation>Import words from a folder</translation>
    </message>
    <message id="dict.agentRunning">
        <source>The coding agent is choosing the words…</source>
        <translation>The coding agent is choosing the words…</translation>
    </message>
    <message id="dict.scanning">
        <source>Reading files… %1 so far</source>
        <translation>Reading files… %1 so far</translation>
    </message>
    <message id="dict.importPick">
        <source>Tick the words to add. Room for %1 more.</source>
        <translation>Tick the words to add. Room for %1 more.</translation>
    </message>
    <message id="dict.agentFailed">
        <source>The coding agent gave no words; these come from the scan.</source>
        <translation>The coding agent gave no words; these come from the scan.</translation>
    </message>
    <message id="dict.codeOnly">
        <source>Only code was found: the words are names from the code.</source>
        <translation>Only code was found: the words are names from the code.</translation>
    </message>
    <message id="dict.scanPartial">
        <source>The folder is large; only part of it was read.</source>
        <translation>The folder is large; only part of it was read.</translation>
    </message>
    <message id="dict.candidates">
        <source>Candidate words</source>
        <translation>Candidate words</translation>
    </message>
    <message id="dict.importNone">
        <source>No new words were found in this folder.</source>
        <translation>No new words were found in this folder.</translation>
    </message>
    <message id="dict.cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="dict.addPicked">
        <source>Add %1</source>
        <translation>Add %1</translation>
    </message>
    <message id="dict.srcConversation" numerus="yes">
        <source>In %n prompts, %1</source>
        <translation>
            <numerusform>In %n prompt, %1</numerusform>
            <numerusform>In %n prompts, %1</numerusform>
        </translation>
    </message>
    <message id="dict.fileCount" numerus="yes">
        <source>%n files</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message id="dict.src.agent">
        <source>Picked by the coding agent</source>
        <translation>Picked by the coding agent</translation>
    </message>
    <message id="dict.src.conversation">
        <source>In your prompts</source>
        <translation>In your prompts</translation>
    </message>
    <message id="dict.src.projectName">
        <source>Project name</source>
        <translation>Project name</translation>
    </message>
    <message id="dict.src.dependency">
        <source>Dependency</source>
        <translation>Dependency</translation>
    </message>
    <message id="dict.src.docs">
        <source>Documentation</source>
        <translation>Documentation</translation>
    </message>
    <message id="dict.src.declaration">
        <source>Declared in code</source>
        <translation>Declared in code</translation>
    </message>
    <message id="dict.src.identifier">
        <source>Name in code</source>
        <translation>Name in code</translation>
    </message>
    <message id="dict.srcFiles" numerus="yes">
        <source>%1 · %n files</source>
        <translation>
            <numerusform>%1 · %n file</numerusform>
            <numerusform>%1 · %n files</numerusform>
        </translation>
    </message>
    <message id="dict.aliases">
        <source>Aliases</source>
        <translation>Aliases</translation>
    </message>
    <message id="dict.aliasesFor">
        <source>Aliases for %1</source>
        <translation>Aliases for %1</translation>
    </message>
    <message id="dict.showFiles">
        <source>Show the files</source>
        <translation>Show the files</translation>
    </message>
    <message id="dict.showFilesFor">
        <source>Show the files of %1</source>
        <translation>Show the files of %1</translation>
    </message>
    <message id="dict.hide">
        <source>Don't suggest again</source>
        <translation>Don't suggest again</translation>
    </message>
    <message id="dict.hideFor">
        <source>Don't suggest %1 again</source>
        <translation>Don't suggest %1 again</translation>
    </message>
    <message id="dict.errEmpty">
        <source>Type a word first.</source>
        <translation>Type a word first.</translation>
    </message>
    <message id="dict.errTooLong" numerus="yes">
        <source>Words and aliases can have at most %n characters.</source>
        <translation>
            <numerusform>Words and aliases can have at most %n character.</numerusform>
            <numerusform>Words and aliases can have at most %n characters.</numerusform>
        </translation>
    </message>
    <message id="dict.errTooManyAliases" numerus="yes">
        <source>A word can have at most %n aliases.</source>
        <translation>
            <numerusform>A word can have at most %n alias.</numerusform>
            <numerusform>A word can have at most %n aliases.</numerusform>
        </translation>
    </message>
    <message id="dict.errDuplicate">
        <source>This word is already in the list.</source>
        <translation>This word is already in the list.</translation>
    </message>
    <message id="dict.errFull" numerus="yes">
        <source>The list is full (%n words). Remove a word first.</source>
        <translation>
            <numerusform>The list is full (%n word). Remove a word first.</numerusform>
            <numerusform>The list is full (%n words). Remove a word first.</numerusform>
        </translation>
    </message>
    <message id="dict.errProjectGone">
        <source>This project was removed, so its words can't be added.</source>
        <translation>This project was removed, so its words can't be added.</translation>
    </message>
    <message id="dict.unsaved">
        <source>Couldn't save the project's words. Your changes last only until you quit Parlora.</source>
        <translation>Couldn't save the project's words. Your changes last only until you quit Parlora.</translation>
    </message>
    <message id="suggest.title">
        <source>Suggestions from your dictation</source>
        <translation>Suggestions from your dictation</translation>
    </message>
    <message id="suggest.count" numerus="yes">
        <source>%n times</source>
        <translation>
            <numerusform>%n time</numerusform>
            <numerusform>%n times</numerusform>
        </translation>
    </message>
    <message id="dict.add">
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message id="suggest.addFor">
        <source>Add %1</source>
        <translation>Add %1</translation>
    </message>
    <message id="suggest.dismiss">
        <source>Dismiss</source>
        <translation>Dismiss</translation>
    </message>
    <message id="suggest.dismissFor">
        <source>Dismiss %1</source>
        <translation>Dismiss %1</translation>
    </message>
    <message id="suggest.unsaved">
        <source>Couldn't save the suggestions. Your changes last only until you quit Parlora.</source>
        <translation>Couldn't save the suggestions. Your changes last only until you quit Parlora.</translation>
    </message>
    <message id="suggest.hint" numerus="yes">
        <source>Words you dictated at least %n times recently that aren't in your lists yet.</source>
        <translation>
            <numerusform>Words you dictated at least %n time recently that aren't in your lists yet.</numerusform>
            <numerusform>Words you dictated at least %n times recently that aren't in your lists yet.</numerusform>
        </translation>
    </message>
    <message id="dict.term">
        <source>Word</source>
        <translation>Word</translation>
    </message>
    <message id="dict.termPrompt">
        <source>e.g. Kubernetes</source>
        <translation>e.g. Kubernetes</translation>
    </message>
    <message id="dict.aliasesPrompt">
        <source>How it sounds, separated by commas</source>
        <translation>How it sounds, separated by commas</translation>
    </message>
    <message id="dict.hint">
        <source>Words here are sent with every dictation so they are recognised as you spell them.</source>
        <translation>Words here are sent with every dictation so they are recognised as you spell them.</translation>
    </message>
    <message id="dict.count">
        <source>My words (%1 of %2)</source>
        <translation>My words (%1 of %2)</translation>
    </message>
    <message id="dict.empty">
        <source>No words yet.</source>
        <translation>No words yet.</translation>
    </message>
    <message id="dict.delete">
        <source>Delete %1</source>
        <translation>Delete %1</translation>
    </message>
    <message id="dict.privacy">
        <source>Your words are stored on this computer and sent only with your dictations.</source>
        <translation>Your words are stored on this computer and sent only with your dictations.</translation>
    </message>
    <message id="dict.projectCount">
        <source>%1 words (%2 of %3)</source>
        <translation>%1 words (%2 of %3)</translation>
    </message>
    <message id="dict.projectEmpty">
        <source>This project has no words yet.</source>
        <translation>This project has no words yet.</translation>
    </message>
    <message id="dict.overLimit">
        <source>Left out of each dictation: %1 (it carries at most 50 words).</source>
        <translation>Left out of each dictation: %1 (it carries at most 50 words).</translation>
    </message>
    <message id="dict.projectHint">
        <source>Sent with your words while you work in %1.</source>
        <translation>Sent with your words while you work in %1.</translation>
    </message>
    <message id="dict.import">
        <source>Import from a folder…</source>
        <translation>Import from a folder…</translation>
    </message>
    <message id="dict.importHint">
        <source>Scans a folder for names and terms and lets you pick which to add to your words.</source>
        <translation>Scans a folder for names and terms and lets you pick which to add to your words.</translation>
    </message>
    <message id="suggest.toggle">
        <source>Suggest words from my dictation</source>
        <translation>Suggest words from my dictation</translation>
    </message>
    <message id="suggest.toggleHint">
        <source>Turning this off forgets what was collected.</source>
        <translation>Turning this off forgets what was collected.</translation>
    </message>
</context>
</TS>

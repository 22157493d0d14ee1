<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko">
<context>
    <name></name>
    <message id="fail.offline">
        <source>You are offline. Check your network connection.</source>
        <translation>인터넷에 연결되어 있지 않습니다. 네트워크를 확인해 주세요.</translation>
    </message>
    <message id="fail.unreachable">
        <source>Could not reach the dictation server.</source>
        <translation>받아쓰기 서버에 연결할 수 없습니다.</translation>
    </message>
    <message id="fail.dropped">
        <source>The connection to the server was lost.</source>
        <translation>서버 연결이 끊겼습니다.</translation>
    </message>
    <message id="fail.failed">
        <source>Dictation failed. Please try again.</source>
        <translation>받아쓰기에 실패했습니다. 다시 시도해 주세요.</translation>
    </message>
    <message id="fail.empty">
        <source>Nothing was heard.</source>
        <translation>아무 말도 들리지 않았습니다.</translation>
    </message>
    <message id="fail.outdated">
        <source>This version of Parlora is out of date. Please update it.</source>
        <translation>Parlora가 오래된 버전입니다. 업데이트해 주세요.</translation>
    </message>
    <message id="fail.signIn">
        <source>Sign in to start dictating.</source>
        <translation>받아쓰려면 먼저 로그인해 주세요.</translation>
    </message>
    <message id="fail.signInExpired">
        <source>Your sign-in has expired. Please sign in again.</source>
        <translation>로그인이 만료되었습니다. 다시 로그인해 주세요.</translation>
    </message>
    <message id="app.noDisplay">
        <source>Parlora cannot start: there is no display (neither WAYLAND_DISPLAY nor DISPLAY is set). It needs a Wayland or an X11 session.</source>
        <translation>Parlora를 시작할 수 없습니다: 디스플레이가 없습니다(WAYLAND_DISPLAY도 DISPLAY도 설정되지 않음). Wayland 세션이나 X11 세션이 필요합니다.</translation>
    </message>
    <message id="app.displayUnreachable">
        <source>Parlora cannot start: the X display %1 does not answer. It needs a Wayland or an X11 session, or a running X server.</source>
        <translation>Parlora를 시작할 수 없습니다: X 디스플레이 %1이(가) 응답하지 않습니다. Wayland 세션이나 X11 세션, 또는 실행 중인 X 서버가 필요합니다.</translation>
    </message>
    <message id="app.waylandUnreachable">
        <source>Parlora cannot start: the Wayland display %1 does not answer.</source>
        <translation>Parlora를 시작할 수 없습니다: Wayland 디스플레이 %1이(가) 응답하지 않습니다.</translation>
    </message>
    <message id="app.notForwarded">
        <source>Parlora is already running but did not take this start (%1); nothing was handed over.</source>
        <translation>Parlora가 이미 실행 중이지만 이번 실행의 요청을 받지 않았습니다(%1). 아무것도 전달하지 못했습니다.</translation>
    </message>
    <message id="cli.usageTestFile">
        <source>Usage: ombrix --test-file &lt;16kHz mono 16bit WAV&gt;</source>
        <translation>사용법: ombrix --test-file &lt;16kHz mono 16bit WAV&gt;</translation>
    </message>
    <message id="cli.usageTestHandoff">
        <source>Usage: ombrix --test-handoff "&lt;sentence&gt;" [--bypass]</source>
        <translation>사용법: ombrix --test-handoff "&lt;문장&gt;" [--bypass]</translation>
    </message>
    <message id="cli.usageRenderOverlay">
        <source>Usage: ombrix --render-overlay &lt;folder&gt;</source>
        <translation>사용법: ombrix --render-overlay &lt;폴더&gt;</translation>
    </message>
    <message id="cli.notRunning">
        <source>Parlora is not running; start it first.</source>
        <translation>Parlora가 실행 중이 아닙니다. 먼저 Parlora를 시작하세요.</translation>
    </message>
    <message id="cli.requestFailed">
        <source>Parlora is running but did not take the request (%1).</source>
        <translation>Parlora가 실행 중이지만 요청을 받지 않았습니다(%1).</translation>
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
        <translation>Parlora %1: 데스크톱 음성 받아쓰기

사용법:
  ombrix                                 알림 영역에서 Parlora 시작(실행 중이면 링크를 넘김)
  ombrix --test-file &lt;16kHz mono 16bit WAV&gt;
                                         WAV 파일을 게이트웨이로 받아쓰고 주고받은 내용을 출력
  ombrix --test-handoff "&lt;문장&gt;" [--bypass]
                                         문장을 코딩 에이전트에 넘기고 결과를 출력
  ombrix --handoff-mcp ...               코딩 에이전트가 시작하는 승인 서버
  ombrix --handoff-tool ...              코딩 에이전트가 실행하는 도우미 도구
  ombrix --render-overlay &lt;폴더&gt;         녹음 오버레이의 그림을 폴더에 저장
  ombrix --toggle                        실행 중인 Parlora에서 받아쓰기 시작 또는 끝내기
  ombrix --command-toggle                실행 중인 Parlora에서 명령 시작 또는 끝내기
  ombrix --revert-last                   마지막 받아쓰기를 말한 그대로 되돌리기
  ombrix --help                          이 도움말 보기
  ombrix --version                       버전 보기</translation>
    </message>
    <message id="testFile.server">
        <source>Server: %1</source>
        <translation>서버: %1</translation>
    </message>
    <message id="testFile.file">
        <source>File: %1 (%2 s, %3 chunks)</source>
        <translation>파일: %1 (%2초, 청크 %3개)</translation>
    </message>
    <message id="testFile.token">
        <source>Token: %1</source>
        <translation>토큰: %1</translation>
    </message>
    <message id="testFile.tokenFound">
        <source>found</source>
        <translation>있음</translation>
    </message>
    <message id="testFile.tokenMissing">
        <source>none (not signed in)</source>
        <translation>없음(로그인 안 됨)</translation>
    </message>
    <message id="testFile.stop">
        <source>→ {"type":"stop"} (audio %1 bytes)</source>
        <translation>→ {"type":"stop"} (오디오 %1바이트)</translation>
    </message>
    <message id="testFile.timeout">
        <source>Timed out: no result 30 s after stop</source>
        <translation>시간 초과: stop 뒤 30초 동안 결과가 없습니다</translation>
    </message>
    <message id="testFile.userText">
        <source>User text: %1</source>
        <translation>사용자 문구: %1</translation>
    </message>
    <message id="testFile.closed">
        <source>Closed</source>
        <translation>닫힘</translation>
    </message>
    <message id="testFile.closedError">
        <source>Closed: %1</source>
        <translation>닫힘: %1</translation>
    </message>
    <message id="testFile.unreadable">
        <source>Could not read the WAV: %1</source>
        <translation>WAV를 읽지 못했습니다: %1</translation>
    </message>
    <message id="testFile.wrongFormat">
        <source>Not a 16kHz mono 16bit WAV (%1Hz, %2ch, %3bit)</source>
        <translation>16kHz mono 16bit WAV가 아닙니다(%1Hz, %2ch, %3bit)</translation>
    </message>
    <message id="testFile.missingChunk">
        <source>no %1 chunk</source>
        <translation>%1 청크가 없습니다</translation>
    </message>
    <message id="testFile.unsupportedFormat">
        <source>unsupported format: %1</source>
        <translation>지원하지 않는 형식: %1</translation>
    </message>
    <message id="testFile.notRIFF">
        <source>not a RIFF/WAVE file</source>
        <translation>RIFF/WAVE 파일이 아닙니다</translation>
    </message>
    <message id="testFile.connectFailed">
        <source>could not connect to the server (%1)</source>
        <translation>서버에 연결하지 못했습니다(%1)</translation>
    </message>
    <message id="testFile.connectionLost">
        <source>the connection to the server was lost (%1)</source>
        <translation>서버 연결이 끊겼습니다(%1)</translation>
    </message>
    <message id="testFile.closedWithoutResult">
        <source>the connection ended without a result</source>
        <translation>결과 없이 연결이 끝났습니다</translation>
    </message>
    <message id="handoffTest.setup">
        <source>Model: %1, front app: %2, PATH prefix: %3, approval: %4</source>
        <translation>모델: %1, 맨 앞 앱: %2, PATH 앞: %3, 확인: %4</translation>
    </message>
    <message id="handoffTest.bypass">
        <source>none (full access)</source>
        <translation>없음(전체 권한)</translation>
    </message>
    <message id="handoffTest.ask">
        <source>ask in the app</source>
        <translation>앱에 묻기</translation>
    </message>
    <message id="handoffTest.denied">
        <source>Denied: %1 %2</source>
        <translation>거부: %1 %2</translation>
    </message>
    <message id="handoffTest.result">
        <source>Result: %1</source>
        <translation>결과: %1</translation>
    </message>
    <message id="handoffTest.time">
        <source>Time: %1 s</source>
        <translation>시간: %1초</translation>
    </message>
    <message id="fail.micOff">
        <source>Microphone access is off. Allow it in the settings.</source>
        <translation>마이크 사용이 꺼져 있습니다. 설정에서 허용해 주세요.</translation>
    </message>
    <message id="fail.micAskAgain">
        <source>Allow microphone access, then try again.</source>
        <translation>마이크 사용을 허용한 뒤 다시 시도해 주세요.</translation>
    </message>
    <message id="fail.micUnavailable">
        <source>The microphone could not be started. Check that an input device is connected.</source>
        <translation>마이크를 켜지 못했습니다. 입력 장치가 연결되어 있는지 확인해 주세요.</translation>
    </message>
    <message id="fail.secureInput">
        <source>A password field is active, so the text was not pasted: it is in the history until Parlora quits.</source>
        <translation>암호 입력 중이라 붙여 넣지 않았습니다. 글은 Parlora를 끝낼 때까지만 기록에 남습니다.</translation>
    </message>
    <message id="fail.axOff">
        <source>Pasting needs accessibility turned on. The text is on the clipboard.</source>
        <translation>붙여 넣으려면 접근성을 켜야 합니다. 글은 클립보드에 있습니다.</translation>
    </message>
    <message id="typing.askNotice">
        <source>To paste your text, GNOME will ask whether Parlora may type into your windows. Tick “Allow remote interaction” and choose Share. It asks once per login.</source>
        <translation>글을 붙여 넣으려면 GNOME이 Parlora가 창에 입력해도 되는지 묻습니다. “Allow remote interaction”을 선택하고 Share를 누르세요. 로그인할 때마다 한 번 묻습니다.</translation>
    </message>
    <message id="typing.declined">
        <source>Typing was not allowed, so the text was not pasted. It is on the clipboard and in the history.</source>
        <translation>입력이 허락되지 않아 글을 붙여 넣지 못했습니다. 글은 클립보드와 기록에 있습니다.</translation>
    </message>
    <message id="ax.switchedOn">
        <source>Accessibility is now on. Apps that were already open may need a restart before text can be pasted into them. The text is on the clipboard.</source>
        <translation>접근성을 켰습니다. 이미 열려 있던 앱에 글을 붙여 넣으려면 그 앱을 다시 시작해야 할 수 있습니다. 글은 클립보드에 있습니다.</translation>
    </message>
    <message id="ax.switchedOnMenu">
        <source>Accessibility is now on. Apps that were already open may need a restart before text can be pasted into them.</source>
        <translation>접근성을 켰습니다. 이미 열려 있던 앱에 글을 붙여 넣으려면 그 앱을 다시 시작해야 할 수 있습니다.</translation>
    </message>
    <message id="fail.loginFailed">
        <source>Sign-in failed.</source>
        <translation>로그인하지 못했습니다.</translation>
    </message>
    <message id="fail.restartToSignIn">
        <source>The server was changed since Parlora started. Quit Parlora and open it again to sign in.</source>
        <translation>Parlora를 시작한 뒤 서버가 바뀌었습니다. 로그인하려면 Parlora를 종료하고 다시 여세요.</translation>
    </message>
    <message id="fail.deleteFailed">
        <source>The account could not be deleted.</source>
        <translation>계정을 삭제하지 못했습니다.</translation>
    </message>
    <message id="status.ready">
        <source>Ready: %1</source>
        <translation>준비됨: %1</translation>
    </message>
    <message id="status.noShortcuts">
        <source>No dictation shortcut is set</source>
        <translation>받아쓰기 단축키가 없습니다</translation>
    </message>
    <message id="status.signInNeeded">
        <source>Sign in to start dictating</source>
        <translation>받아쓰려면 로그인하세요</translation>
    </message>
    <message id="status.hold">
        <source>hold %1 and speak</source>
        <translation>%1 누른 채 말하기</translation>
    </message>
    <message id="status.toggle">
        <source>press %1 to start and stop</source>
        <translation>%1 눌러 시작·중지</translation>
    </message>
    <message id="status.recording">
        <source>Recording…</source>
        <translation>녹음 중…</translation>
    </message>
    <message id="status.recordingHold">
        <source>Recording: release the shortcut to finish</source>
        <translation>녹음 중: 단축키를 놓으면 끝납니다</translation>
    </message>
    <message id="status.recordingToggle">
        <source>Recording: press %1 again to finish</source>
        <translation>녹음 중: 끝내려면 %1 다시 누르세요</translation>
    </message>
    <message id="status.processing">
        <source>Transcribing…</source>
        <translation>받아쓰는 중…</translation>
    </message>
    <message id="icon.idle">
        <source>Parlora</source>
        <translation>Parlora</translation>
    </message>
    <message id="icon.recording">
        <source>Parlora: recording</source>
        <translation>Parlora: 녹음 중</translation>
    </message>
    <message id="icon.processing">
        <source>Parlora: transcribing</source>
        <translation>Parlora: 받아쓰는 중</translation>
    </message>
    <message id="icon.error">
        <source>Parlora: something went wrong</source>
        <translation>Parlora: 문제가 생겼습니다</translation>
    </message>
    <message id="icon.attention">
        <source>Parlora: needs your attention</source>
        <translation>Parlora: 확인이 필요합니다</translation>
    </message>
    <message id="ax.recording">
        <source>Recording</source>
        <translation>녹음을 시작합니다</translation>
    </message>
    <message id="ax.processing">
        <source>Transcribing</source>
        <translation>받아쓰는 중입니다</translation>
    </message>
    <message id="ax.inserted">
        <source>Text inserted</source>
        <translation>글을 넣었습니다</translation>
    </message>
    <message id="shortcut.left">
        <source>Left</source>
        <translation>왼쪽</translation>
    </message>
    <message id="shortcut.right">
        <source>Right</source>
        <translation>오른쪽</translation>
    </message>
    <message id="shortcut.key">
        <source>Key</source>
        <translation>키</translation>
    </message>
    <message id="modes.dev">
        <source>Developer</source>
        <translation>개발자</translation>
    </message>
    <message id="modes.daily">
        <source>Everyday</source>
        <translation>일상</translation>
    </message>
    <message id="modes.command">
        <source>Command</source>
        <translation>명령</translation>
    </message>
    <message id="modes.projectTooBroad">
        <source>That folder is too broad for a project. Choose a project folder.</source>
        <translation>프로젝트로 쓰기에는 너무 넓은 폴더입니다. 프로젝트 폴더를 골라 주세요.</translation>
    </message>
    <message id="menu.cancelRecording">
        <source>Cancel Recording</source>
        <translation>녹음 취소</translation>
    </message>
    <message id="menu.handoffAllow">
        <source>Allow</source>
        <translation>허용</translation>
    </message>
    <message id="menu.handoffDeny">
        <source>Deny</source>
        <translation>거부</translation>
    </message>
    <message id="menu.micNeeded">
        <source>Allow Microphone Access…</source>
        <translation>마이크 사용 허용…</translation>
    </message>
    <message id="menu.accessibilityNeeded">
        <source>Turn On Accessibility…</source>
        <translation>접근성 켜기…</translation>
    </message>
    <message id="menu.inputMonitoringNeeded">
        <source>Global Shortcuts Need an X11 Session…</source>
        <translation>전역 단축키에는 X11 세션이 필요합니다…</translation>
    </message>
    <message id="menu.fnWarning">
        <source>Fn key: %1…</source>
        <translation>Fn 키: %1…</translation>
    </message>
    <message id="menu.shortcutRefused">
        <source>Shortcut not available: %1…</source>
        <translation>쓸 수 없는 단축키: %1…</translation>
    </message>
    <message id="menu.copyResult">
        <source>Copy Last Result</source>
        <translation>마지막 결과 복사</translation>
    </message>
    <message id="menu.copyRaw">
        <source>Copy Last Raw Transcript</source>
        <translation>마지막 원문 복사</translation>
    </message>
    <message id="menu.copyEmpty">
        <source>Nothing dictated yet</source>
        <translation>아직 받아쓴 글이 없습니다</translation>
    </message>
    <message id="menu.autoMode">
        <source>Choose Mode by App</source>
        <translation>앱에 따라 모드 고르기</translation>
    </message>
    <message id="menu.mode">
        <source>Mode</source>
        <translation>모드</translation>
    </message>
    <message id="menu.modeForApp">
        <source>Mode for %1</source>
        <translation>%1에서 쓸 모드</translation>
    </message>
    <message id="menu.cleanup">
        <source>Clean Up Text</source>
        <translation>텍스트 다듬기</translation>
    </message>
    <message id="menu.settings">
        <source>Settings…</source>
        <translation>설정…</translation>
    </message>
    <message id="menu.vocabSuggest">
        <source>Word Suggestions (%1)…</source>
        <translation>단어 제안 %1개…</translation>
    </message>
    <message id="menu.signIn">
        <source>Sign In…</source>
        <translation>로그인…</translation>
    </message>
    <message id="menu.account">
        <source>Account…</source>
        <translation>계정…</translation>
    </message>
    <message id="menu.tokensUnsaved">
        <source>Signed in until Parlora quits (not kept in the keyring)</source>
        <translation>Parlora를 종료할 때까지만 로그인됨 (키링에 저장되지 않음)</translation>
    </message>
    <message id="menu.help">
        <source>Help</source>
        <translation>도움말</translation>
    </message>
    <message id="menu.about">
        <source>About Parlora</source>
        <translation>Parlora 정보</translation>
    </message>
    <message id="menu.devServer">
        <source>Using a Custom Server</source>
        <translation>사용자 지정 서버 사용 중</translation>
    </message>
    <message id="account.signedIn">
        <source>Signed in</source>
        <translation>로그인됨</translation>
    </message>
    <message id="account.signInTitle">
        <source>Sign in to Parlora</source>
        <translation>Parlora에 로그인</translation>
    </message>
    <message id="account.signInBody">
        <source>Dictation with the Parlora server needs an account. Sign in in your browser.</source>
        <translation>Parlora 서버로 받아쓰려면 계정이 필요합니다. 브라우저에서 로그인하세요.</translation>
    </message>
    <message id="account.apple">
        <source>Continue with Apple</source>
        <translation>Apple로 계속하기</translation>
    </message>
    <message id="account.google">
        <source>Continue with Google</source>
        <translation>Google로 계속하기</translation>
    </message>
    <message id="account.waitingBrowser">
        <source>Waiting for the browser…</source>
        <translation>브라우저를 기다리는 중…</translation>
    </message>
    <message id="account.signingIn">
        <source>Signing in…</source>
        <translation>로그인하는 중…</translation>
    </message>
    <message id="account.cancel">
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message id="account.agree">
        <source>By signing in you agree to the [Terms of Service](%1) and the [Privacy Policy](%2).</source>
        <translation>로그인하면 [이용약관](%1)과 [개인정보 처리방침](%2)에 동의하게 됩니다.</translation>
    </message>
    <message id="account.devServerNote">
        <source>A custom server is set. Dictation with it needs no sign-in.</source>
        <translation>사용자 지정 서버가 설정되어 있습니다. 이 서버로 받아쓸 때는 로그인이 필요 없습니다.</translation>
    </message>
    <message id="account.signedInAs">
        <source>Signed in as</source>
        <translation>로그인 계정</translation>
    </message>
    <message id="account.signOut">
        <source>Sign Out</source>
        <translation>로그아웃</translation>
    </message>
    <message id="account.delete">
        <source>Delete Account Now…</source>
        <translation>지금 계정 삭제…</translation>
    </message>
    <message id="account.deleteTitle">
        <source>Delete your account?</source>
        <translation>계정을 삭제할까요?</translation>
    </message>
    <message id="account.deleteMessage">
        <source>Your account and its usage records are deleted on the server. This cannot be undone.</source>
        <translation>서버에서 계정과 사용 기록이 삭제됩니다. 되돌릴 수 없습니다.</translation>
    </message>
    <message id="account.deleteConfirm">
        <source>Delete</source>
        <translation>삭제</translation>
    </message>
    <message id="account.deleted">
        <source>Your account was deleted.</source>
        <translation>계정을 삭제했습니다.</translation>
    </message>
    <message id="account.tokensUnsaved">
        <source>The keyring did not keep this sign-in: it lasts only until Parlora quits.</source>
        <translation>키링에 로그인 정보를 저장하지 못했습니다. Parlora를 종료하면 로그아웃됩니다.</translation>
    </message>
    <message id="usage.title">
        <source>Usage</source>
        <translation>사용량</translation>
    </message>
    <message id="usage.week">
        <source>This week</source>
        <translation>이번 주</translation>
    </message>
    <message id="usage.month">
        <source>This month</source>
        <translation>이번 달</translation>
    </message>
    <message id="usage.value" numerus="yes">
        <source>%1 min · %n dictations</source>
        <translation>
            <numerusform>%1분 · %n회</numerusform>
        </translation>
    </message>
    <message id="usage.typed" numerus="yes">
        <source>%Ln characters typed on this computer this month</source>
        <translation>
            <numerusform>이번 달 이 컴퓨터에서 입력한 글자 %Ln자</numerusform>
        </translation>
    </message>
    <message id="account.appleRelay">
        <source>Signed in with a private e-mail address</source>
        <translation>비공개 이메일 주소로 로그인됨</translation>
    </message>
    <message id="menu.quit">
        <source>Quit Parlora</source>
        <translation>Parlora 종료</translation>
    </message>
    <message id="menu.welcome">
        <source>Welcome Guide…</source>
        <translation>시작 안내…</translation>
    </message>
    <message id="link.support">
        <source>Support</source>
        <translation>지원</translation>
    </message>
    <message id="link.contact">
        <source>Contact Us…</source>
        <translation>문의하기…</translation>
    </message>
    <message id="link.contactSubject">
        <source>Parlora %1</source>
        <translation>Parlora %1 문의</translation>
    </message>
    <message id="link.privacy">
        <source>Privacy Policy</source>
        <translation>개인정보 처리방침</translation>
    </message>
    <message id="link.terms">
        <source>Terms of Service</source>
        <translation>이용약관</translation>
    </message>
    <message id="link.licenses">
        <source>Open-Source Licences</source>
        <translation>오픈 소스 라이선스</translation>
    </message>
    <message id="link.deleteAccount">
        <source>Delete Account…</source>
        <translation>계정 삭제…</translation>
    </message>
    <message id="upd.check">
        <source>Check for Updates…</source>
        <translation>업데이트 확인…</translation>
    </message>
    <message id="polishx.rawInserted">
        <source>Inserted the raw text without polishing.</source>
        <translation>다듬지 못해 원문을 그대로 넣었습니다.</translation>
    </message>
    <message id="hist.savedSecure">
        <source>A password field is active, so the text was kept in the history until Parlora quits.</source>
        <translation>암호 입력 중이라 글을 Parlora를 끝낼 때까지만 기록에 남겼습니다.</translation>
    </message>
    <message id="hist.secureSkipped">
        <source>A password field is active, so nothing was typed.</source>
        <translation>암호 입력 중이라 아무것도 입력하지 않았습니다.</translation>
    </message>
    <message id="hist.reverted">
        <source>Restored the raw text.</source>
        <translation>원문으로 되돌렸습니다.</translation>
    </message>
    <message id="hist.revertCopied">
        <source>Could not edit the text; the raw text is on the clipboard.</source>
        <translation>글을 고치지 못해 원문을 클립보드에 넣었습니다.</translation>
    </message>
    <message id="hist.menu">
        <source>Recent Dictations</source>
        <translation>최근 받아쓰기</translation>
    </message>
    <message id="hist.menuHint">
        <source>Choose a text to type it again</source>
        <translation>다시 입력할 글을 고르세요</translation>
    </message>
    <message id="hist.notInserted">
        <source>%1 (not typed)</source>
        <translation>%1 (입력 안 됨)</translation>
    </message>
    <message id="hist.rawItem">
        <source>    Raw: %1</source>
        <translation>    원문: %1</translation>
    </message>
    <message id="hist.revert">
        <source>Revert Last Text to Raw</source>
        <translation>방금 넣은 글을 원문으로 되돌리기</translation>
    </message>
    <message id="hist.revertWithKey">
        <source>Revert Last Text to Raw (%1)</source>
        <translation>방금 넣은 글을 원문으로 되돌리기 (%1)</translation>
    </message>
    <message id="hist.nothing">
        <source>Nothing to revert</source>
        <translation>되돌릴 글이 없습니다</translation>
    </message>
    <message id="hist.alreadyRaw">
        <source>The text is already the raw text</source>
        <translation>이미 원문입니다</translation>
    </message>
    <message id="cmd.axSwitchedOn">
        <source>Accessibility is now on: say the command again. Apps that were already open may need a restart first.</source>
        <translation>접근성을 켰습니다. 명령을 다시 말해 주세요. 이미 열려 있던 앱은 먼저 다시 시작해야 할 수 있습니다.</translation>
    </message>
    <message id="cmd.axOff">
        <source>Turn on accessibility to use this command.</source>
        <translation>이 명령을 쓰려면 접근성을 켜야 합니다.</translation>
    </message>
    <message id="cmd.unknown">
        <source>Unknown command: “%1”</source>
        <translation>알 수 없는 명령: “%1”</translation>
    </message>
    <message id="cmd.autoOn">
        <source>The mode now follows the app</source>
        <translation>이제 앱에 따라 모드를 고릅니다</translation>
    </message>
    <message id="cmd.autoOff">
        <source>The mode is now always %1</source>
        <translation>이제 항상 %1 모드입니다</translation>
    </message>
    <message id="cmd.setMode">
        <source>Switched to %1 mode</source>
        <translation>%1 모드로 바꿨습니다</translation>
    </message>
    <message id="cmd.setModeApp">
        <source>%1 now uses %2 mode</source>
        <translation>%1에서는 이제 %2 모드입니다</translation>
    </message>
    <message id="cmdx.nothing">
        <source>Nothing to edit</source>
        <translation>고칠 글이 없습니다</translation>
    </message>
    <message id="cmdx.enterOff">
        <source>The Enter command is turned off</source>
        <translation>엔터 명령이 꺼져 있습니다</translation>
    </message>
    <message id="cmdx.replaced">
        <source>Replaced</source>
        <translation>바꿨습니다</translation>
    </message>
    <message id="cmdx.replacedEn">
        <source>Replaced with English</source>
        <translation>영어로 바꿨습니다</translation>
    </message>
    <message id="cmdx.replacedKo">
        <source>Replaced with Korean</source>
        <translation>한국어로 바꿨습니다</translation>
    </message>
    <message id="cmdx.replacedJa">
        <source>Replaced with Japanese</source>
        <translation>일본어로 바꿨습니다</translation>
    </message>
    <message id="cmdx.reverted">
        <source>Restored the raw text</source>
        <translation>원문으로 되돌렸습니다</translation>
    </message>
    <message id="cmdx.deleted">
        <source>Deleted</source>
        <translation>지웠습니다</translation>
    </message>
    <message id="cmdx.undone">
        <source>Undone</source>
        <translation>되돌렸습니다</translation>
    </message>
    <message id="cmdx.undoNothing">
        <source>Nothing to undo</source>
        <translation>실행 취소할 것이 없습니다</translation>
    </message>
    <message id="cmdx.undoCopied">
        <source>Could not undo; the earlier text is on the clipboard.</source>
        <translation>실행 취소하지 못해 이전 글을 클립보드에 넣었습니다.</translation>
    </message>
    <message id="cmdx.sent">
        <source>Done</source>
        <translation>실행했습니다</translation>
    </message>
    <message id="cmdx.newline">
        <source>New line</source>
        <translation>줄을 바꿨습니다</translation>
    </message>
    <message id="cmdx.polishOn">
        <source>Polishing is on</source>
        <translation>다듬기를 켰습니다</translation>
    </message>
    <message id="cmdx.polishOff">
        <source>Polishing is off</source>
        <translation>다듬기를 껐습니다</translation>
    </message>
    <message id="cmdx.projectFinding">
        <source>Looking for the current project…</source>
        <translation>현재 프로젝트를 찾는 중…</translation>
    </message>
    <message id="cmdx.projectVocabOn">
        <source>Using the words of %1 (%2)</source>
        <translation>%1의 단어 %2개를 씁니다</translation>
    </message>
    <message id="cmdx.projectMissing">
        <source>The linked project folder doesn't exist</source>
        <translation>링크가 가리키는 프로젝트 폴더가 없습니다</translation>
    </message>
    <message id="cmdx.projectAskTitle">
        <source>Import project words?</source>
        <translation>프로젝트 단어를 가져올까요?</translation>
    </message>
    <message id="cmdx.projectAsk">
        <source>A link asks to import the words of %1, which is not one of your projects yet. Scan this folder and add it as a project?</source>
        <translation>링크가 아직 프로젝트가 아닌 %1 폴더의 단어를 가져오려고 합니다. 이 폴더를 살펴보고 프로젝트로 추가할까요?</translation>
    </message>
    <message id="cmdx.projectAskImport">
        <source>Import</source>
        <translation>가져오기</translation>
    </message>
    <message id="cmdx.projectAskCancel">
        <source>Don't Import</source>
        <translation>가져오지 않기</translation>
    </message>
    <message id="dict.importPanel">
        <source>Choose the project folder to take words from</source>
        <translation>단어를 가져올 프로젝트 폴더를 고르세요</translation>
    </message>
    <message id="dict.importChoose">
        <source>Choose</source>
        <translation>선택</translation>
    </message>
    <message id="handoff.askPrompt">
        <source>Allow this? %1 (say yes or no)</source>
        <translation>허용할까요? %1 (네 또는 아니요)</translation>
    </message>
    <message id="handoff.askAgain">
        <source>Please say yes or no</source>
        <translation>네 또는 아니요로 말해 주세요</translation>
    </message>
    <message id="handoff.allowed">
        <source>Allowed</source>
        <translation>허용했습니다</translation>
    </message>
    <message id="handoff.allowedAll">
        <source>Allowed for the rest of this task</source>
        <translation>이 작업이 끝날 때까지 모두 허용합니다</translation>
    </message>
    <message id="handoff.denied">
        <source>Denied</source>
        <translation>거부했습니다</translation>
    </message>
    <message id="handoff.busy">
        <source>Another request is still running</source>
        <translation>다른 요청을 처리하는 중입니다</translation>
    </message>
    <message id="handoff.started">
        <source>Handed to the coding agent</source>
        <translation>코딩 에이전트에게 맡겼습니다</translation>
    </message>
    <message id="handoff.startedBypass">
        <source>Handed to the coding agent, without approvals</source>
        <translation>코딩 에이전트에게 승인 없이 맡겼습니다</translation>
    </message>
    <message id="handoff.notFound">
        <source>The coding agent was not found</source>
        <translation>코딩 에이전트를 찾지 못했습니다</translation>
    </message>
    <message id="handoff.timeout">
        <source>The coding agent took too long</source>
        <translation>코딩 에이전트가 제때 끝내지 못했습니다</translation>
    </message>
    <message id="handoff.failed">
        <source>The coding agent could not finish</source>
        <translation>코딩 에이전트가 작업을 마치지 못했습니다</translation>
    </message>
    <message id="onb.welcomeTitle">
        <source>Welcome to Parlora</source>
        <translation>Parlora에 오신 것을 환영합니다</translation>
    </message>
    <message id="onb.welcomeBody">
        <source>Hold a shortcut, speak, and your words appear where you type.</source>
        <translation>단축키를 누른 채 말하면 입력하던 자리에 글이 들어갑니다.</translation>
    </message>
    <message id="onb.windowTitle">
        <source>Welcome to Parlora</source>
        <translation>Parlora 시작하기</translation>
    </message>
    <message id="onb.permTitle">
        <source>What dictation needs</source>
        <translation>받아쓰기에 필요한 권한</translation>
    </message>
    <message id="onb.permBody">
        <source>Parlora listens only while you hold or tap your shortcut, and types where your cursor is.</source>
        <translation>Parlora는 단축키를 누르는 동안에만 듣고, 커서가 있는 자리에 글을 넣습니다.</translation>
    </message>
    <message id="onb.voiceNotice">
        <source>Your recording is sent to the Parlora service to be transcribed and is not kept. [Privacy Policy](%1)</source>
        <translation>녹음은 받아쓰기를 위해 Parlora 서비스로 보내지며 보관되지 않습니다. [개인정보 처리방침](%1)</translation>
    </message>
    <message id="perm.mic">
        <source>Microphone</source>
        <translation>마이크</translation>
    </message>
    <message id="perm.micWhy">
        <source>To hear what you say.</source>
        <translation>말하는 내용을 듣기 위해 필요합니다.</translation>
    </message>
    <message id="perm.ax">
        <source>Accessibility</source>
        <translation>접근성</translation>
    </message>
    <message id="perm.axWhy">
        <source>To put the text where your cursor is.</source>
        <translation>커서 위치에 글을 넣기 위해 필요합니다.</translation>
    </message>
    <message id="perm.axRestart">
        <source>Accessibility is on. Applications that were already running may need a restart before text can be put into them.</source>
        <translation>접근성을 켰습니다. 이미 실행 중이던 앱에 글을 넣으려면 그 앱을 다시 시작해야 할 수 있습니다.</translation>
    </message>
    <message id="perm.im">
        <source>Global Shortcut</source>
        <translation>전역 단축키</translation>
    </message>
    <message id="perm.imWhy">
        <source>To notice your dictation shortcut in any application.</source>
        <translation>어느 앱에서든 받아쓰기 단축키를 알아채기 위해 필요합니다.</translation>
    </message>
    <message id="perm.imGnome">
        <source>GNOME lets no application watch the keyboard. GNOME needs a keyboard shortcut of its own for Parlora: make one in Settings › Shortcuts. It starts and stops dictation; hold-to-talk does not work here.</source>
        <translation>GNOME은 어떤 앱도 키보드를 지켜보게 하지 않습니다. GNOME에 Parlora만의 키보드 단축키가 필요합니다. 설정 › 단축키에서 만드세요. 받아쓰기를 시작하고 끝내며, 누르고 말하기는 여기서 작동하지 않습니다.</translation>
    </message>
    <message id="perm.imWayland">
        <source>This Wayland session lets no application watch a global shortcut. The dictation shortcut works in an X11 session or a Plasma Wayland session.</source>
        <translation>이 Wayland 세션에서는 어떤 앱도 전역 단축키를 감지할 수 없습니다. 받아쓰기 단축키는 X11 세션이나 Plasma Wayland 세션에서 작동합니다.</translation>
    </message>
    <message id="perm.imKWin">
        <source>In a Plasma Wayland session the desktop registers the shortcuts without asking. This row turns on once they are registered.</source>
        <translation>Plasma Wayland 세션에서는 데스크톱이 묻지 않고 단축키를 등록합니다. 등록되면 이 항목이 켜집니다.</translation>
    </message>
    <message id="perm.allow">
        <source>Allow</source>
        <translation>허용</translation>
    </message>
    <message id="perm.allowed">
        <source>Allowed</source>
        <translation>허용됨</translation>
    </message>
    <message id="onb.tryTitle">
        <source>Try it</source>
        <translation>직접 해 보세요</translation>
    </message>
    <message id="onb.tryBody">
        <source>Click into the box below and dictate: %1.</source>
        <translation>아래 칸을 클릭한 뒤 받아써 보세요: %1</translation>
    </message>
    <message id="onb.tryMissingPerms">
        <source>Some permissions are still missing, so dictation may not work yet.</source>
        <translation>아직 허용되지 않은 권한이 있어 받아쓰기가 작동하지 않을 수 있습니다.</translation>
    </message>
    <message id="onb.backToPerms">
        <source>Back to Permissions</source>
        <translation>권한으로 돌아가기</translation>
    </message>
    <message id="onb.tryPlaceholder">
        <source>Dictate here…</source>
        <translation>여기에 받아써 보세요…</translation>
    </message>
    <message id="onb.trySuccess">
        <source>It works! Your words arrived.</source>
        <translation>성공했습니다! 말한 내용이 들어왔습니다.</translation>
    </message>
    <message id="onb.changeShortcut">
        <source>Change shortcut…</source>
        <translation>단축키 바꾸기…</translation>
    </message>
    <message id="onb.doneTitle">
        <source>You're all set</source>
        <translation>준비가 끝났습니다</translation>
    </message>
    <message id="onb.doneBody">
        <source>Parlora waits in the panel. Use your shortcut in any application.</source>
        <translation>Parlora는 패널에서 기다립니다. 어느 앱에서든 단축키를 사용하세요.</translation>
    </message>
    <message id="onb.back">
        <source>Back</source>
        <translation>이전</translation>
    </message>
    <message id="onb.next">
        <source>Next</source>
        <translation>다음</translation>
    </message>
    <message id="onb.later">
        <source>Later</source>
        <translation>나중에</translation>
    </message>
    <message id="onb.finish">
        <source>Finish</source>
        <translation>완료</translation>
    </message>
    <message id="gnomeKeys.header">
        <source>GNOME Shortcuts</source>
        <translation>GNOME 단축키</translation>
    </message>
    <message id="gnomeKeys.needs">
        <source>This GNOME session lets no application watch the keyboard, so GNOME needs a keyboard shortcut of its own for Parlora. Make one here: GNOME keeps it in its keyboard settings and runs Parlora with it.</source>
        <translation>이 GNOME 세션은 어떤 앱도 키보드를 지켜보게 하지 않으므로, GNOME에 Parlora만의 키보드 단축키가 필요합니다. 여기서 만드세요. GNOME이 키보드 설정에 보관하고 그 단축키로 Parlora를 실행합니다.</translation>
    </message>
    <message id="gnomeKeys.limits">
        <source>Hold-to-talk and Escape cannot work here: GNOME 43 tells no key release and cannot give Escape to Parlora. The shortcut starts a dictation and the next press ends it; to abandon one, choose Cancel Recording in Parlora's menu.</source>
        <translation>여기서는 누르고 말하기와 Esc가 작동하지 않습니다. GNOME 43은 키를 뗀 것을 알려 주지 않고 Esc를 Parlora에 넘기지 못합니다. 단축키를 누르면 받아쓰기가 시작되고 한 번 더 누르면 끝납니다. 취소하려면 Parlora 메뉴에서 녹음 취소를 고르세요.</translation>
    </message>
    <message id="gnomeKeys.unavailable">
        <source>GNOME's keyboard settings are not installed, so no shortcut can be made here.</source>
        <translation>GNOME 키보드 설정이 설치되어 있지 않아 여기서 단축키를 만들 수 없습니다.</translation>
    </message>
    <message id="gnomeKeys.toggle">
        <source>Start or stop dictation</source>
        <translation>받아쓰기 시작 또는 끝내기</translation>
    </message>
    <message id="gnomeKeys.command">
        <source>Start or stop a command</source>
        <translation>명령 시작 또는 끝내기</translation>
    </message>
    <message id="gnomeKeys.revert">
        <source>Revert the last dictation</source>
        <translation>마지막 받아쓰기 되돌리기</translation>
    </message>
    <message id="gnomeKeys.change">
        <source>Other Keys…</source>
        <translation>다른 키…</translation>
    </message>
    <message id="gnomeKeys.changeOf">
        <source>Other keys for %1</source>
        <translation>%1의 다른 키</translation>
    </message>
    <message id="gnomeKeys.create">
        <source>Create</source>
        <translation>만들기</translation>
    </message>
    <message id="gnomeKeys.createOf">
        <source>Create GNOME shortcut: %1</source>
        <translation>GNOME 단축키 만들기: %1</translation>
    </message>
    <message id="gnomeKeys.remove">
        <source>Remove</source>
        <translation>제거</translation>
    </message>
    <message id="gnomeKeys.removeOf">
        <source>Remove GNOME shortcut: %1</source>
        <translation>GNOME 단축키 제거: %1</translation>
    </message>
    <message id="gnomeKeys.entryName">
        <source>Parlora: %1</source>
        <translation>Parlora: %1</translation>
    </message>
    <message id="gnomeKeys.needsModifier">
        <source>GNOME takes a key with Ctrl, Alt or Super (no Fn, no modifier keys alone).</source>
        <translation>GNOME은 Ctrl, Alt 또는 Super와 함께 누르는 키만 받습니다(Fn이나 보조 키만으로는 안 됩니다).</translation>
    </message>
    <message id="gnomeKeys.notWritten">
        <source>GNOME's keyboard settings could not be changed.</source>
        <translation>GNOME 키보드 설정을 바꾸지 못했습니다.</translation>
    </message>
    <message id="settings.windowTitle">
        <source>Parlora Settings</source>
        <translation>Parlora 설정</translation>
    </message>
    <message id="settings.menuButton">
        <source>Menu</source>
        <translation>메뉴</translation>
    </message>
    <message id="tab.general">
        <source>General</source>
        <translation>일반</translation>
    </message>
    <message id="tab.modes">
        <source>Modes</source>
        <translation>모드</translation>
    </message>
    <message id="tab.shortcuts">
        <source>Shortcuts</source>
        <translation>단축키</translation>
    </message>
    <message id="tab.dictionary">
        <source>Dictionary</source>
        <translation>사전</translation>
    </message>
    <message id="tab.account">
        <source>Account</source>
        <translation>계정</translation>
    </message>
    <message id="tab.advanced">
        <source>Advanced</source>
        <translation>고급</translation>
    </message>
    <message id="hist.tab">
        <source>History</source>
        <translation>기록</translation>
    </message>
    <message id="general.launchAtLogin">
        <source>Start Parlora when you log in</source>
        <translation>로그인할 때 Parlora 시작</translation>
    </message>
    <message id="general.launchAtLoginApproval">
        <source>Starting at login waits for your approval in the system settings.</source>
        <translation>로그인 시 시작은 시스템 설정에서 승인해야 합니다.</translation>
    </message>
    <message id="general.openLoginItems">
        <source>Open Login Items…</source>
        <translation>로그인 항목 열기…</translation>
    </message>
    <message id="general.launchAtLoginFailed">
        <source>Could not change starting at login.</source>
        <translation>로그인 시 시작을 바꾸지 못했습니다.</translation>
    </message>
    <message id="general.cleanup">
        <source>Clean up text</source>
        <translation>텍스트 다듬기</translation>
    </message>
    <message id="general.cleanupHint">
        <source>Removes filler words and fixes punctuation before the text is typed.</source>
        <translation>입력하기 전에 군말을 빼고 문장 부호를 고칩니다.</translation>
    </message>
    <message id="general.duck">
        <source>Lower other audio while recording</source>
        <translation>녹음하는 동안 다른 소리 줄이기</translation>
    </message>
    <message id="general.duckHint">
        <source>Music and videos play quieter while you speak.</source>
        <translation>말하는 동안 음악과 영상 소리를 줄입니다.</translation>
    </message>
    <message id="general.overlay">
        <source>Show the recording overlay</source>
        <translation>녹음 표시 보이기</translation>
    </message>
    <message id="general.overlayHint">
        <source>A small pill near the bottom of the screen shows that Parlora is listening.</source>
        <translation>화면 아래쪽의 작은 표시가 Parlora가 듣고 있음을 알려 줍니다.</translation>
    </message>
    <message id="general.overlayUnavailable">
        <source>On GNOME with Wayland the pill would take the keyboard focus and with it your text, so it is not shown. Messages appear as notifications instead.</source>
        <translation>Wayland를 쓰는 GNOME에서는 표시가 키보드 포커스와 함께 받아쓴 글을 가져가므로 보이지 않습니다. 대신 메시지가 알림으로 나타납니다.</translation>
    </message>
    <message id="general.language">
        <source>Dictation language</source>
        <translation>받아쓰기 언어</translation>
    </message>
    <message id="general.languageHint">
        <source>The language you speak when you dictate.</source>
        <translation>받아쓸 때 말하는 언어입니다.</translation>
    </message>
    <message id="general.languageKo">
        <source>Korean</source>
        <translation>한국어</translation>
    </message>
    <message id="general.languageJa">
        <source>Japanese</source>
        <translation>일본어</translation>
    </message>
    <message id="general.mic">
        <source>Microphone</source>
        <translation>마이크</translation>
    </message>
    <message id="general.micHint">
        <source>Parlora records from this microphone.</source>
        <translation>Parlora가 이 마이크로 녹음합니다.</translation>
    </message>
    <message id="general.micSystem">
        <source>System default (%1)</source>
        <translation>시스템 기본값 (%1)</translation>
    </message>
    <message id="general.micMissing">
        <source>Chosen microphone (not connected)</source>
        <translation>선택한 마이크 (연결되지 않음)</translation>
    </message>
    <message id="advanced.server">
        <source>Server</source>
        <translation>서버</translation>
    </message>
    <message id="advanced.serverDefault">
        <source>Default server</source>
        <translation>기본 서버</translation>
    </message>
    <message id="advanced.serverHint">
        <source>The dictation server Parlora sends your recordings to.</source>
        <translation>Parlora가 녹음을 보내는 받아쓰기 서버입니다.</translation>
    </message>
    <message id="advanced.diagnostics">
        <source>Diagnostics</source>
        <translation>진단</translation>
    </message>
    <message id="advanced.copyDiagnostics">
        <source>Copy Diagnostics</source>
        <translation>진단 정보 복사</translation>
    </message>
    <message id="advanced.copied">
        <source>Copied</source>
        <translation>복사했습니다</translation>
    </message>
    <message id="advanced.diagnosticsHint">
        <source>A plain-text report of versions and settings, without your dictated text, to paste into a support request.</source>
        <translation>버전과 설정을 담은 보고서입니다. 받아쓴 내용은 들어 있지 않으며, 문의할 때 붙여 넣을 수 있습니다.</translation>
    </message>
    <message id="advanced.diagRecording">
        <source>Keep diagnostic recordings</source>
        <translation>진단용 녹음 보관</translation>
    </message>
    <message id="advanced.diagRecordingHint">
        <source>Keeps the audio and result of the last 20 dictations on this computer only. Nothing is sent anywhere.</source>
        <translation>최근 20번의 받아쓰기 음성과 결과를 이 컴퓨터에만 보관합니다. 어디로도 보내지 않습니다.</translation>
    </message>
    <message id="advanced.showInFinder">
        <source>Show Folder</source>
        <translation>폴더 보기</translation>
    </message>
    <message id="advanced.deleteAll">
        <source>Delete All Recordings</source>
        <translation>녹음 모두 삭제</translation>
    </message>
    <message id="hist.keep">
        <source>Keep history</source>
        <translation>기록 보관</translation>
    </message>
    <message id="hist.keepHint">
        <source>Keeps the last 20 dictations on this computer, to type again from the menu.</source>
        <translation>최근 20번의 받아쓰기를 이 컴퓨터에 보관해 메뉴에서 다시 입력할 수 있습니다.</translation>
    </message>
    <message id="hist.clear">
        <source>Clear History</source>
        <translation>기록 지우기</translation>
    </message>
    <message id="hist.cleared">
        <source>History cleared</source>
        <translation>기록을 지웠습니다</translation>
    </message>
    <message id="hist.count" numerus="yes">
        <source>%n items</source>
        <translation>
            <numerusform>%n개 항목</numerusform>
        </translation>
    </message>
    <message id="hist.shortcut">
        <source>Revert shortcut</source>
        <translation>되돌리기 단축키</translation>
    </message>
    <message id="hist.shortcutHint">
        <source>Turns the last dictation back into what you actually said, in any application.</source>
        <translation>어느 앱에서나 마지막 받아쓰기를 실제로 말한 그대로 되돌립니다.</translation>
    </message>
    <message id="hist.shortcutNone">
        <source>No shortcut</source>
        <translation>단축키 없음</translation>
    </message>
    <message id="hist.shortcutChange">
        <source>Change…</source>
        <translation>변경…</translation>
    </message>
    <message id="hist.needsModifier">
        <source>The shortcut needs at least one modifier key (Control, Alt, Shift or Super).</source>
        <translation>단축키에는 보조 키(Control, Alt, Shift, Super)가 하나 이상 필요합니다.</translation>
    </message>
    <message id="settings.pressKeys">
        <source>Press keys…</source>
        <translation>키를 누르세요…</translation>
    </message>
    <message id="settings.reset">
        <source>Reset</source>
        <translation>초기화</translation>
    </message>
    <message id="settings.delete">
        <source>Delete</source>
        <translation>삭제</translation>
    </message>
    <message id="settings.deleteShortcut">
        <source>Delete shortcut %1</source>
        <translation>%1 단축키 삭제</translation>
    </message>
    <message id="settings.duplicate">
        <source>%1 is already used by another shortcut.</source>
        <translation>%1은(는) 이미 다른 단축키에서 쓰고 있습니다.</translation>
    </message>
    <message id="fn.systemDefault">
        <source>not reported by most keyboards</source>
        <translation>대부분의 키보드가 알리지 않음</translation>
    </message>
    <message id="settings.fnWarning">
        <source>A dictation shortcut uses the Fn key (%1). Most Linux keyboards handle Fn inside the keyboard and never report it, so such a shortcut may never start dictation. Add a shortcut without Fn, or check the keyboard settings.</source>
        <translation>받아쓰기 단축키가 Fn 키를 씁니다(%1). 대부분의 Linux 키보드는 Fn을 키보드 안에서 처리하고 알리지 않으므로, 이 단축키로는 받아쓰기가 시작되지 않을 수 있습니다. Fn 없는 단축키를 추가하거나 키보드 설정을 확인하세요.</translation>
    </message>
    <message id="settings.desktopRefused">
        <source>The desktop did not accept %1 as a global shortcut, so it will not start anything. Choose another shortcut.</source>
        <translation>데스크톱이 %1을(를) 전역 단축키로 받아들이지 않아, 이 단축키로는 아무것도 시작되지 않습니다. 다른 단축키를 고르세요.</translation>
    </message>
    <message id="settings.openKeyboard">
        <source>Open Keyboard Settings…</source>
        <translation>키보드 설정 열기…</translation>
    </message>
    <message id="settings.keyHint">
        <source>Hold records while the keys are held; toggle starts with one press and stops with the next. Modifier keys alone are taken when you let go of them, left and right apart.</source>
        <translation>누르고 있기는 키를 누르는 동안 녹음하고, 켜고 끄기는 한 번 눌러 시작하고 다시 눌러 멈춥니다. 보조 키만 누른 단축키는 키를 놓을 때 정해지며 왼쪽과 오른쪽을 구별합니다.</translation>
    </message>
    <message id="settings.empty">
        <source>No dictation shortcut</source>
        <translation>받아쓰기 단축키가 없습니다</translation>
    </message>
    <message id="settings.mode">
        <source>Mode</source>
        <translation>방식</translation>
    </message>
    <message id="settings.hold">
        <source>Hold</source>
        <translation>누르고 있기</translation>
    </message>
    <message id="settings.toggle">
        <source>Toggle</source>
        <translation>켜고 끄기</translation>
    </message>
    <message id="settings.modeOf">
        <source>Mode of %1</source>
        <translation>%1 방식</translation>
    </message>
    <message id="settings.add">
        <source>Add Shortcut…</source>
        <translation>단축키 추가…</translation>
    </message>
    <message id="settings.command">
        <source>Command shortcut</source>
        <translation>명령 단축키</translation>
    </message>
    <message id="settings.commandHint">
        <source>Speak a command instead of text: switch the mode, correct or delete the last dictation, press Enter.</source>
        <translation>글 대신 명령을 말합니다: 모드 바꾸기, 마지막 받아쓰기 고치기나 지우기, Enter 누르기.</translation>
    </message>
    <message id="settings.commandNone">
        <source>No command shortcut</source>
        <translation>명령 단축키 없음</translation>
    </message>
    <message id="settings.commandChange">
        <source>Change…</source>
        <translation>변경…</translation>
    </message>
    <message id="settings.resetCommand">
        <source>Reset command shortcut</source>
        <translation>명령 단축키 초기화</translation>
    </message>
    <message id="settings.modeHint">
        <source>A toggle recording stops by itself after this long.</source>
        <translation>켜고 끄기 방식의 녹음은 이 시간이 지나면 저절로 멈춥니다.</translation>
    </message>
    <message id="settings.maxToggle">
        <source>Toggle recording limit</source>
        <translation>켜고 끄기 녹음 한도</translation>
    </message>
    <message id="settings.seconds">
        <source>%1 s</source>
        <translation>%1초</translation>
    </message>
    <message id="settings.minutes">
        <source>%1 min</source>
        <translation>%1분</translation>
    </message>
    <message id="cmdx.enterSetting">
        <source>Spoken Enter command</source>
        <translation>말로 하는 Enter 명령</translation>
    </message>
    <message id="cmdx.enterSettingHint">
        <source>Saying “Enter” as a command presses the Enter key in the app in front.</source>
        <translation>명령으로 “엔터”라고 말하면 앞에 있는 앱에서 Enter 키를 누릅니다.</translation>
    </message>
    <message id="handoff.setting">
        <source>Hand unknown commands to the coding agent</source>
        <translation>모르는 명령을 코딩 에이전트에 넘기기</translation>
    </message>
    <message id="handoff.settingHint">
        <source>A spoken command Parlora does not know runs through the coding agent in your work folder.</source>
        <translation>Parlora가 모르는 음성 명령을 작업 폴더에서 코딩 에이전트로 실행합니다.</translation>
    </message>
    <message id="handoff.bypass">
        <source>Run without asking for approval</source>
        <translation>승인 없이 실행</translation>
    </message>
    <message id="handoff.bypassHint">
        <source>The agent uses its tools without asking you first. Only for work you trust it with.</source>
        <translation>에이전트가 먼저 묻지 않고 도구를 씁니다. 믿고 맡길 수 있는 작업에만 켜세요.</translation>
    </message>
    <message id="handoff.bypassTitle">
        <source>Run the agent without approval?</source>
        <translation>승인 없이 에이전트를 실행할까요?</translation>
    </message>
    <message id="handoff.bypassMessage">
        <source>The coding agent will change files and run commands without asking you. A misheard command can do real damage.</source>
        <translation>코딩 에이전트가 묻지 않고 파일을 바꾸고 명령을 실행합니다. 잘못 알아들은 명령이 실제 피해를 줄 수 있습니다.</translation>
    </message>
    <message id="handoff.bypassOn">
        <source>Turn On</source>
        <translation>켜기</translation>
    </message>
    <message id="handoff.bypassCancel">
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message id="modes.auto">
        <source>Choose the mode by app</source>
        <translation>앱에 따라 모드 고르기</translation>
    </message>
    <message id="modes.autoHint">
        <source>Terminals and code editors get the developer mode, other apps the everyday mode, unless a rule below says otherwise.</source>
        <translation>터미널과 코드 편집기에는 개발자 모드, 다른 앱에는 일상 모드를 씁니다. 아래 규칙이 있으면 규칙을 따릅니다.</translation>
    </message>
    <message id="modes.manual">
        <source>Mode</source>
        <translation>모드</translation>
    </message>
    <message id="modes.modesHint">
        <source>The developer mode keeps code words and symbols; the everyday mode writes plain sentences.</source>
        <translation>개발자 모드는 코드 용어와 기호를 살리고, 일상 모드는 평범한 문장으로 씁니다.</translation>
    </message>
    <message id="modes.rules">
        <source>Rules by app</source>
        <translation>앱별 규칙</translation>
    </message>
    <message id="modes.rulesHint">
        <source>A rule is made when you say a mode's name, or choose one in the tray menu, while that app is in front.</source>
        <translation>앱이 앞에 있을 때 모드 이름을 말하거나 트레이 메뉴에서 고르면 그 앱의 규칙이 생깁니다.</translation>
    </message>
    <message id="modes.rulesEmpty">
        <source>No rules yet</source>
        <translation>아직 규칙이 없습니다</translation>
    </message>
    <message id="modes.modeOf">
        <source>Mode for %1</source>
        <translation>%1에서 쓸 모드</translation>
    </message>
    <message id="modes.deleteRule">
        <source>Delete rule for %1</source>
        <translation>%1 규칙 삭제</translation>
    </message>
    <message id="modes.projects">
        <source>Project vocabulary</source>
        <translation>프로젝트 어휘</translation>
    </message>
    <message id="modes.projectsHint">
        <source>Terms of the current project ride along with each dictation, so names from your code are written correctly.</source>
        <translation>현재 프로젝트의 용어가 받아쓰기마다 함께 전달되어 코드 속 이름이 올바르게 적힙니다.</translation>
    </message>
    <message id="modes.projectAuto">
        <source>Follow the current project</source>
        <translation>현재 프로젝트 따라가기</translation>
    </message>
    <message id="modes.projectAutoHint">
        <source>Finds the project from the folder of the editor or terminal in front.</source>
        <translation>앞에 있는 편집기나 터미널의 폴더에서 프로젝트를 찾습니다.</translation>
    </message>
    <message id="modes.agent">
        <source>Filter scans with the coding agent</source>
        <translation>코딩 에이전트로 스캔 결과 거르기</translation>
    </message>
    <message id="modes.agentHint">
        <source>The coding agent picks the useful terms from each folder scan before they are shown.</source>
        <translation>폴더를 스캔할 때마다 코딩 에이전트가 쓸모 있는 용어를 먼저 골라 보여 줍니다.</translation>
    </message>
    <message id="modes.projectsEmpty">
        <source>No projects yet</source>
        <translation>아직 프로젝트가 없습니다</translation>
    </message>
    <message id="modes.projectAdd">
        <source>Add Project Folder…</source>
        <translation>프로젝트 폴더 추가…</translation>
    </message>
    <message id="modes.projectActive">
        <source>Current</source>
        <translation>현재</translation>
    </message>
    <message id="modes.projectRescan">
        <source>Rescan</source>
        <translation>다시 스캔</translation>
    </message>
    <message id="modes.projectRescanFor">
        <source>Rescan %1</source>
        <translation>%1 다시 스캔</translation>
    </message>
    <message id="modes.projectDelete">
        <source>Delete project %1</source>
        <translation>%1 프로젝트 삭제</translation>
    </message>
    <message id="modes.agentConsentTitle">
        <source>Send terms to the coding agent?</source>
        <translation>코딩 에이전트에 용어를 보낼까요?</translation>
    </message>
    <message id="modes.agentConsentBody">
        <source>The terms found in a scanned folder, with the names of the files they come from, are sent to the coding agent on this computer, which may pass them to its online service.</source>
        <translation>스캔한 폴더에서 찾은 용어와 그 파일 이름이 이 컴퓨터의 코딩 에이전트로 보내지며, 에이전트가 이를 온라인 서비스로 전달할 수 있습니다.</translation>
    </message>
    <message id="modes.agentConsentOK">
        <source>Allow</source>
        <translation>허용</translation>
    </message>
    <message id="modes.projectNever" numerus="yes">
        <source>%n terms · never scanned</source>
        <translation>
            <numerusform>용어 %n개 · 스캔한 적 없음</numerusform>
        </translation>
    </message>
    <message id="modes.projectDetail" numerus="yes">
        <source>%n terms · scanned %1</source>
        <translation>
            <numerusform>용어 %n개 · %1 스캔</numerusform>
        </translation>
    </message>
    <message id="settings.segment">
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message id="dict.importTitle">
        <source>Import words from a folder</source>
        <translation>폴더에서 단어 가져오기</translation>
    </message>
    <message id="dict.agentRunning">
        <source>The coding agent is choosing the words…</source>
        <translation>코딩 에이전트가 단어를 고르고 있습니다…</translation>
    </message>
    <message id="dict.scanning">
        <source>Reading files… %1 so far</source>
        <translation>파일을 읽는 중… 지금까지 %1개</translation>
    </message>
    <message id="dict.importPick">
        <source>Tick the words to add. Room for %1 more.</source>
        <translation>추가할 단어를 선택하세요. %1개 더 넣을 수 있습니다.</translation>
    </message>
    <message id="dict.agentFailed">
        <source>The coding agent gave no words; these come from the scan.</source>
        <translation>코딩 에이전트가 단어를 주지 않아 스캔 결과를 보여 줍니다.</translation>
    </message>
    <message id="dict.codeOnly">
        <source>Only code was found: the words are names from the code.</source>
        <translation>코드만 있어 코드 속 이름을 보여 줍니다.</translation>
    </message>
    <message id="dict.scanPartial">
        <source>The folder is large; only part of it was read.</source>
        <translation>폴더가 커서 일부만 읽었습니다.</translation>
    </message>
    <message id="dict.candidates">
        <source>Candidate words</source>
        <translation>후보 단어</translation>
    </message>
    <message id="dict.importNone">
        <source>No new words were found in this folder.</source>
        <translation>이 폴더에서 새 단어를 찾지 못했습니다.</translation>
    </message>
    <message id="dict.cancel">
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message id="dict.addPicked">
        <source>Add %1</source>
        <translation>%1개 추가</translation>
    </message>
    <message id="dict.srcConversation" numerus="yes">
        <source>In %n prompts, %1</source>
        <translation>
            <numerusform>프롬프트 %n개, %1</numerusform>
        </translation>
    </message>
    <message id="dict.fileCount" numerus="yes">
        <source>%n files</source>
        <translation>
            <numerusform>파일 %n개</numerusform>
        </translation>
    </message>
    <message id="dict.src.agent">
        <source>Picked by the coding agent</source>
        <translation>코딩 에이전트가 고름</translation>
    </message>
    <message id="dict.src.conversation">
        <source>In your prompts</source>
        <translation>프롬프트에서</translation>
    </message>
    <message id="dict.src.projectName">
        <source>Project name</source>
        <translation>프로젝트 이름</translation>
    </message>
    <message id="dict.src.dependency">
        <source>Dependency</source>
        <translation>의존성</translation>
    </message>
    <message id="dict.src.docs">
        <source>Documentation</source>
        <translation>문서</translation>
    </message>
    <message id="dict.src.declaration">
        <source>Declared in code</source>
        <translation>코드에서 선언됨</translation>
    </message>
    <message id="dict.src.identifier">
        <source>Name in code</source>
        <translation>코드 속 이름</translation>
    </message>
    <message id="dict.srcFiles" numerus="yes">
        <source>%1 · %n files</source>
        <translation>
            <numerusform>%1 · 파일 %n개</numerusform>
        </translation>
    </message>
    <message id="dict.aliases">
        <source>Aliases</source>
        <translation>별칭</translation>
    </message>
    <message id="dict.aliasesFor">
        <source>Aliases for %1</source>
        <translation>%1의 별칭</translation>
    </message>
    <message id="dict.showFiles">
        <source>Show the files</source>
        <translation>파일 보기</translation>
    </message>
    <message id="dict.showFilesFor">
        <source>Show the files of %1</source>
        <translation>%1이(가) 나온 파일 보기</translation>
    </message>
    <message id="dict.hide">
        <source>Don't suggest again</source>
        <translation>다시 제안하지 않기</translation>
    </message>
    <message id="dict.hideFor">
        <source>Don't suggest %1 again</source>
        <translation>%1 다시 제안하지 않기</translation>
    </message>
    <message id="dict.errEmpty">
        <source>Type a word first.</source>
        <translation>단어를 입력하세요.</translation>
    </message>
    <message id="dict.errTooLong" numerus="yes">
        <source>Words and aliases can have at most %n characters.</source>
        <translation>
            <numerusform>단어와 별칭은 %n자까지입니다.</numerusform>
        </translation>
    </message>
    <message id="dict.errTooManyAliases" numerus="yes">
        <source>A word can have at most %n aliases.</source>
        <translation>
            <numerusform>별칭은 %n개까지입니다.</numerusform>
        </translation>
    </message>
    <message id="dict.errDuplicate">
        <source>This word is already in the list.</source>
        <translation>이미 목록에 있는 단어입니다.</translation>
    </message>
    <message id="dict.errFull" numerus="yes">
        <source>The list is full (%n words). Remove a word first.</source>
        <translation>
            <numerusform>목록이 가득 찼습니다(%n개). 먼저 단어를 지우세요.</numerusform>
        </translation>
    </message>
    <message id="dict.errProjectGone">
        <source>This project was removed, so its words can't be added.</source>
        <translation>프로젝트가 삭제되어 단어를 추가할 수 없습니다.</translation>
    </message>
    <message id="dict.unsaved">
        <source>Couldn't save the project's words. Your changes last only until you quit Parlora.</source>
        <translation>프로젝트 단어를 저장하지 못했습니다. 바꾼 내용은 Parlora를 종료할 때까지만 유지됩니다.</translation>
    </message>
    <message id="suggest.title">
        <source>Suggestions from your dictation</source>
        <translation>받아쓰기에서 찾은 제안</translation>
    </message>
    <message id="suggest.count" numerus="yes">
        <source>%n times</source>
        <translation>
            <numerusform>%n회</numerusform>
        </translation>
    </message>
    <message id="dict.add">
        <source>Add</source>
        <translation>추가</translation>
    </message>
    <message id="suggest.addFor">
        <source>Add %1</source>
        <translation>%1 추가</translation>
    </message>
    <message id="suggest.dismiss">
        <source>Dismiss</source>
        <translation>무시</translation>
    </message>
    <message id="suggest.dismissFor">
        <source>Dismiss %1</source>
        <translation>%1 무시</translation>
    </message>
    <message id="suggest.unsaved">
        <source>Couldn't save the suggestions. Your changes last only until you quit Parlora.</source>
        <translation>제안 목록을 저장하지 못했습니다. 바꾼 내용은 Parlora를 종료할 때까지만 유지됩니다.</translation>
    </message>
    <message id="suggest.hint" numerus="yes">
        <source>Words you dictated at least %n times recently that aren't in your lists yet.</source>
        <translation>
            <numerusform>최근 받아쓰기에 %n번 이상 나왔지만 아직 목록에 없는 단어입니다.</numerusform>
        </translation>
    </message>
    <message id="dict.term">
        <source>Word</source>
        <translation>단어</translation>
    </message>
    <message id="dict.termPrompt">
        <source>e.g. Kubernetes</source>
        <translation>예: Kubernetes</translation>
    </message>
    <message id="dict.aliasesPrompt">
        <source>How it sounds, separated by commas</source>
        <translation>들리는 대로, 쉼표로 구분</translation>
    </message>
    <message id="dict.hint">
        <source>Words here are sent with every dictation so they are recognised as you spell them.</source>
        <translation>여기 있는 단어는 받아쓰기마다 함께 보내져 적어 둔 대로 인식됩니다.</translation>
    </message>
    <message id="dict.count">
        <source>My words (%1 of %2)</source>
        <translation>내 단어 (%1/%2)</translation>
    </message>
    <message id="dict.empty">
        <source>No words yet.</source>
        <translation>아직 단어가 없습니다.</translation>
    </message>
    <message id="dict.delete">
        <source>Delete %1</source>
        <translation>%1 삭제</translation>
    </message>
    <message id="dict.privacy">
        <source>Your words are stored on this computer and sent only with your dictations.</source>
        <translation>단어는 이 컴퓨터에 저장되고 받아쓰기할 때만 보내집니다.</translation>
    </message>
    <message id="dict.projectCount">
        <source>%1 words (%2 of %3)</source>
        <translation>%1의 단어 (%2/%3)</translation>
    </message>
    <message id="dict.projectEmpty">
        <source>This project has no words yet.</source>
        <translation>이 프로젝트에는 아직 단어가 없습니다.</translation>
    </message>
    <message id="dict.overLimit">
        <source>Left out of each dictation: %1 (it carries at most 50 words).</source>
        <translation>단어 %1개는 받아쓰기에서 빠집니다. 받아쓰기 한 번에 50개까지 보냅니다.</translation>
    </message>
    <message id="dict.projectHint">
        <source>Sent with your words while you work in %1.</source>
        <translation>%1에서 작업하는 동안 내 단어와 함께 보냅니다.</translation>
    </message>
    <message id="dict.import">
        <source>Import from a folder…</source>
        <translation>폴더에서 가져오기…</translation>
    </message>
    <message id="dict.importHint">
        <source>Scans a folder for names and terms and lets you pick which to add to your words.</source>
        <translation>폴더에서 이름과 용어를 찾아, 내 단어에 추가할 것을 고를 수 있게 합니다.</translation>
    </message>
    <message id="suggest.toggle">
        <source>Suggest words from my dictation</source>
        <translation>받아쓰기에서 단어 제안</translation>
    </message>
    <message id="suggest.toggleHint">
        <source>Turning this off forgets what was collected.</source>
        <translation>끄면 지금까지 모은 단어를 지웁니다.</translation>
    </message>
</context>
</TS>

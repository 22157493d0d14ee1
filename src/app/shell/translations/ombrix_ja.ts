<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name></name>
    <message id="onb.welcomeTitle">
        <source>Welcome to Parlora</source>
        <translation>Parloraへようこそ</translation>
    </message>
    <message id="onb.welcomeBody">
        <source>Hold a shortcut, speak, and your words appear where you type.</source>
        <translation>ショートカットを押したまま話すと、入力中の場所に文字が入ります。</translation>
    </message>
</context>
</TS>

#pragma once
// Log categories of the application, one per area, under the "dev.ombrix.mac" subsystem.
// Messages never carry keystrokes, dictated text, tokens or clipboard contents.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(logApp)         // "dev.ombrix.mac.app"
Q_DECLARE_LOGGING_CATEGORY(logDiagnostics) // "dev.ombrix.mac.diagnostics"
Q_DECLARE_LOGGING_CATEGORY(logHandoff)     // "dev.ombrix.mac.handoff"
Q_DECLARE_LOGGING_CATEGORY(logHistory)     // "dev.ombrix.mac.history"
Q_DECLARE_LOGGING_CATEGORY(logProject)     // "dev.ombrix.mac.project"
Q_DECLARE_LOGGING_CATEGORY(logVocab)       // "dev.ombrix.mac.vocab"

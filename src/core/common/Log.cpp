/*
 * Defines the log categories, each with info as its lowest default level, so debug messages stay
 * off until filter rules enable them.
 */
#include "core/common/Log.h"

Q_LOGGING_CATEGORY(logApp, "dev.ombrix.mac.app", QtInfoMsg)
Q_LOGGING_CATEGORY(logDiagnostics, "dev.ombrix.mac.diagnostics", QtInfoMsg)
Q_LOGGING_CATEGORY(logHandoff, "dev.ombrix.mac.handoff", QtInfoMsg)
Q_LOGGING_CATEGORY(logHistory, "dev.ombrix.mac.history", QtInfoMsg)
Q_LOGGING_CATEGORY(logProject, "dev.ombrix.mac.project", QtInfoMsg)
Q_LOGGING_CATEGORY(logVocab, "dev.ombrix.mac.vocab", QtInfoMsg)

#pragma once
// Display names of key codes for shortcut labels. Codes are the core's virtual key codes
// (macOS values; the platform layer translates).
#include <QString>

namespace KeyNames {

inline constexpr quint16 escape = 53;

// The key's label, or the word for "key" and the code ("키 52") for a key without one.
QString name(quint16 keyCode);

// The word for "key" in fallback names; replaced once at launch with the localised one.
QString keyWord();
void setKeyWord(const QString& word);

} // namespace KeyNames

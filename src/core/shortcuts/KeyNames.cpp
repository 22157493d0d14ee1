/*
 * Turns key codes into labels by indexing an array built at compile time, and falls back to a
 * shared word followed by the number. The word can be replaced while the program runs, so a mutex
 * guards it for callers on different threads. Labels made earlier keep the word they were built
 * with.
 */
#include "core/shortcuts/KeyNames.h"

#include <QMutex>
#include <QMutexLocker>

#include <array>

namespace KeyNames {
namespace {

struct Named
{
    quint16 code;
    const char16_t* label;
};

constexpr Named namedKeys[] = {
    {0, u"A"},          {1, u"S"},       {2, u"D"},      {3, u"F"},      {4, u"H"},
    {5, u"G"},          {6, u"Z"},       {7, u"X"},      {8, u"C"},      {9, u"V"},
    {10, u"§"},         {11, u"B"},      {12, u"Q"},     {13, u"W"},     {14, u"E"},
    {15, u"R"},         {16, u"Y"},      {17, u"T"},     {18, u"1"},     {19, u"2"},
    {20, u"3"},         {21, u"4"},      {22, u"6"},     {23, u"5"},     {24, u"="},
    {25, u"9"},         {26, u"7"},      {27, u"-"},     {28, u"8"},     {29, u"0"},
    {30, u"]"},         {31, u"O"},      {32, u"U"},     {33, u"["},     {34, u"I"},
    {35, u"P"},         {36, u"Return"}, {37, u"L"},     {38, u"J"},     {39, u"'"},
    {40, u"K"},         {41, u";"},      {42, u"\\"},    {43, u","},     {44, u"/"},
    {45, u"N"},         {46, u"M"},      {47, u"."},     {48, u"Tab"},   {49, u"Space"},
    {50, u"`"},         {51, u"Delete"}, {53, u"Esc"},   {122, u"F1"},   {120, u"F2"},
    {99, u"F3"},        {118, u"F4"},    {96, u"F5"},    {97, u"F6"},    {98, u"F7"},
    {100, u"F8"},       {101, u"F9"},    {109, u"F10"},  {103, u"F11"},  {111, u"F12"},
    {105, u"F13"},      {107, u"F14"},   {113, u"F15"},  {106, u"F16"},  {64, u"F17"},
    {79, u"F18"},       {80, u"F19"},    {90, u"F20"},   {123, u"←"},    {124, u"→"},
    {125, u"↓"},        {126, u"↑"},     {115, u"Home"}, {119, u"End"},  {116, u"PageUp"},
    {121, u"PageDown"}, {117, u"⌦"},     {76, u"Enter"}, {102, u"英数"}, {104, u"かな"},
};
static_assert(std::size(namedKeys) == 85);
// Each code must match only itself. A repeated code would silently overwrite the earlier label in
// the array below, and one of 128 or more would fall outside it.
static_assert([] {
    for (const Named& a : namedKeys) {
        int same = 0;
        for (const Named& b : namedKeys) {
            same += a.code == b.code;
        }
        if (same != 1 || a.code >= 128) {
            return false;
        }
    }
    return true;
}());

// Every listed code is below 128, so the table is a direct index.
constexpr std::array<const char16_t*, 128> table = [] {
    // Starts as null pointers, so a code that is not listed, such as 52, stays null and name()
    // takes the fallback.
    std::array<const char16_t*, 128> t{};
    for (const Named& n : namedKeys) {
        t[n.code] = n.label;
    }
    return t;
}();

QMutex wordMutex;
QString sharedKeyWord = QStringLiteral("키");

} // namespace

QString name(quint16 keyCode)
{
    // The range test must come first, because a quint16 can reach 65535 and the array ends at 127.
    if (keyCode < table.size() && table[keyCode]) {
        return QString::fromUtf16(table[keyCode]);
    }
    // keyWord() takes the mutex itself, so this function must not hold it: QMutex is not recursive
    // and would deadlock.
    return keyWord() + QLatin1Char(' ') + QString::number(keyCode);
}

QString keyWord()
{
    QMutexLocker lock(&wordMutex);
    // The returned copy is made before the lock is released, so a later setKeyWord() cannot change
    // it under the caller.
    return sharedKeyWord;
}

void setKeyWord(const QString& word)
{
    QMutexLocker lock(&wordMutex);
    sharedKeyWord = word;
}

} // namespace KeyNames

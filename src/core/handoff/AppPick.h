#pragma once
// Picking an application by a spoken name among candidates, each an item with its names. An
// exact name (ignoring case, surrounding blanks and a trailing ".app") wins over any number of
// names that merely contain the spoken one. Pure; any thread.
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace Handoff {

template <class Item> struct AppPick
{
    enum class Kind { found, ambiguous, notFound };
    Kind kind = Kind::notFound;
    std::vector<Item> items; // found: the one item; ambiguous: all of them in candidate order

    bool operator==(const AppPick&) const = default;
};

template <class Item> struct AppCandidate
{
    Item item;
    QStringList names;
};

// Trimmed, lower-cased, and without a trailing ".app" (what remains is not trimmed again).
QString normalisedAppName(const QString& name);

namespace detail {
template <class Item, class Matches>
AppPick<Item> pickBy(const std::vector<AppCandidate<Item>>& candidates, Matches matches)
{
    std::vector<Item> items;
    for (const AppCandidate<Item>& candidate : candidates) {
        const bool hit = std::any_of(candidate.names.cbegin(), candidate.names.cend(),
                                     [&](const QString& name) { return matches(name); });
        if (hit && std::find(items.cbegin(), items.cend(), candidate.item) == items.cend())
            items.push_back(candidate.item);
    }
    using Kind = typename AppPick<Item>::Kind;
    if (items.empty())
        return {Kind::notFound, {}};
    return {items.size() == 1 ? Kind::found : Kind::ambiguous, std::move(items)};
}
} // namespace detail

template <class Item>
AppPick<Item> pickApp(const QString& spoken, const std::vector<AppCandidate<Item>>& candidates)
{
    const QString wanted = normalisedAppName(spoken);
    if (wanted.isEmpty())
        return {};
    AppPick<Item> exact = detail::pickBy(
        candidates, [&](const QString& name) { return normalisedAppName(name) == wanted; });
    if (exact.kind != AppPick<Item>::Kind::notFound)
        return exact;
    return detail::pickBy(
        candidates, [&](const QString& name) { return normalisedAppName(name).contains(wanted); });
}

} // namespace Handoff

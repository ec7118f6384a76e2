#pragma once
// The limit on clients of one kind: when a newcomer finds every place
// taken, one of the others makes room, so idle or half-open connections
// never lock the next client out.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace hlc20 {

// How many of `items` count towards a limit, and the one of them whose
// `age(item)` is the oldest: the one to make room.
template <class Item, class Counts, class Age>
std::pair<size_t, Item*> countAndOldest(const std::vector<std::unique_ptr<Item>>& items,
                                        Counts counts, Age age)
{
    size_t n = 0;
    Item* oldest = nullptr;
    for (const auto& item : items) {
        if (!counts(*item))
            continue;
        ++n;
        if (!oldest || age(*item) < age(*oldest))
            oldest = item.get();
    }
    return {n, oldest};
}

} // namespace hlc20

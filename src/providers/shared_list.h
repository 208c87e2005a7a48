#pragma once

// Catalogue lists are shared, never copied: a holder keeps one immutable vector per list and hands
// out pointers to it, so a screen's list model and the holder's cache see the same records.

#include <memory>
#include <vector>

template <typename T> using SharedList = std::shared_ptr<const std::vector<T>>;

// One empty list per record type, so "nothing loaded" compares equal across calls.
template <typename T> const SharedList<T>& emptySharedList() {
    static const SharedList<T> empty = std::make_shared<const std::vector<T>>();
    return empty;
}

template <typename T> SharedList<T> makeSharedList(std::vector<T>&& list) {
    return std::make_shared<const std::vector<T>>(std::move(list));
}

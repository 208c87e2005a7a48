#pragma once

// Catalogue lists are shared, never copied: a holder keeps one immutable vector per list and hands
// out pointers to it, so a screen's list model and the holder's cache see the same records.

#include <QMetaType>
#include <QVariant>

#include <memory>
#include <vector>

class XtreamApi;

template <typename T> using SharedList = std::shared_ptr<const std::vector<T>>;

// One empty list per record type, so "nothing loaded" compares equal across calls.
template <typename T> const SharedList<T>& emptySharedList() {
    static const SharedList<T> empty = std::make_shared<const std::vector<T>>();
    return empty;
}

template <typename T> SharedList<T> makeSharedList(std::vector<T>&& list) {
    return std::make_shared<const std::vector<T>>(std::move(list));
}

// The panel client as QML passes it around: an opaque value taken from ServerProvider.api and handed
// back to the holders' loads. An empty value means "not connected".
using ApiPtr = std::shared_ptr<XtreamApi>;
Q_DECLARE_METATYPE(ApiPtr)

inline ApiPtr apiFromVariant(const QVariant& value) {
    return value.canConvert<ApiPtr>() ? value.value<ApiPtr>() : ApiPtr{};
}

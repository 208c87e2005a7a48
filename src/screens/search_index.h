#pragma once

// Case-insensitive name search over a whole catalogue.
//
// The names are lower-cased once, when the catalogue arrives, and kept one after another in a
// single buffer (each followed by a NUL), so a filter pass is a handful of memmem scans over
// contiguous memory instead of a lower-casing of 100,000 names at every keystroke.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Unicode lower case without locale rules, with accents removed ("Café" -> "cafe"), the same
// folding as the programme search. ASCII text takes a byte-wise fast path that gives the same result.
std::string lowerText(std::string_view utf8);

class NameIndex {
public:
    NameIndex() = default;

    template <typename Items, typename NameOf> static NameIndex build(const Items& items, NameOf nameOf) {
        NameIndex index;
        index._starts.reserve(items.size() + 1);
        for (const auto& item : items)
            index.append(nameOf(item));
        index._starts.push_back(std::uint32_t(index._text.size()));
        return index;
    }

    std::size_t size() const { return _starts.empty() ? 0 : _starts.size() - 1; }

    // Positions, in catalogue order, of the first `limit` names that contain `loweredQuery`
    // (already lower-cased with lowerText). An empty query matches nothing.
    std::vector<std::size_t> firstMatches(std::string_view loweredQuery, std::size_t limit) const;

private:
    void append(std::string_view name);
    std::string_view nameAt(std::size_t i) const {
        return std::string_view(_text).substr(_starts[i], _starts[i + 1] - _starts[i] - 1);
    }

    std::string _text;                  // lower-cased names, each followed by '\0'
    std::vector<std::uint32_t> _starts; // where each name begins, plus the end of the buffer
};

#include "screens/search_index.h"

#include "services/guide/guide_text.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <stdexcept>

std::string lowerText(std::string_view utf8) {
    std::string out(utf8);
    bool ascii = true;
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) {
            ascii = false;
            break;
        }
        if (b >= 'A' && b <= 'Z')
            c = char(b + ('a' - 'A'));
    }
    if (ascii)
        return out;
    // Accents fold away as in the programme search, so "cafe" finds "Café".
    return guide_text::searchKey(utf8);
}

void NameIndex::append(std::string_view name) {
    _starts.push_back(std::uint32_t(_text.size()));
    _text += lowerText(name);
    _text.push_back('\0');
    if (_text.size() > UINT32_MAX)
        throw std::length_error("catalogue names too large to index");
}

std::vector<std::size_t> NameIndex::firstMatches(std::string_view q, std::size_t limit) const {
    std::vector<std::size_t> found;
    if (q.empty() || limit == 0 || size() == 0)
        return found;
    if (q.find('\0') != std::string_view::npos) {
        // A NUL in the query could match across the separators: look at each name on its own.
        for (std::size_t i = 0; i < size() && found.size() < limit; ++i)
            if (nameAt(i).find(q) != std::string_view::npos)
                found.push_back(i);
        return found;
    }
    const char* base = _text.data();
    std::size_t from = 0;
    while (found.size() < limit && from < _text.size()) {
        const void* hit = memmem(base + from, _text.size() - from, q.data(), q.size());
        if (!hit)
            break;
        const auto offset = std::uint32_t(static_cast<const char*>(hit) - base);
        // The name holding the hit: the last one starting at or before it. The NUL separators keep a
        // hit from spanning two names.
        const auto next = std::upper_bound(_starts.begin(), _starts.end(), offset);
        const auto i = std::size_t(next - _starts.begin()) - 1;
        found.push_back(i);
        from = _starts[i + 1];
    }
    return found;
}

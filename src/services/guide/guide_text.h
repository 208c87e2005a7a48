#pragma once

// Text rules of the full guide: how channel ids are compared, how titles are folded for search,
// and how broken UTF-8 is mended before the XML reader sees it.

#include <cstdint>
#include <string>
#include <string_view>

namespace guide_text {

// White space (space, tab, CR, LF) removed at both ends.
std::string_view trimmed(std::string_view text);

// The form under which two channel ids are the same: trimmed and case-folded.
std::string channelKey(std::string_view id);

// The form under which texts are searched: lower case, accents removed ("Café" -> "cafe"),
// white space runs kept as they are. The catalogue search folds names the same way.
std::string searchKey(std::string_view text);

// A display name made comparable for mapping: searchKey, then every run of characters that are
// neither letters nor digits becomes one space, trimmed ("BBC One HD " -> "bbc one hd").
std::string nameKey(std::string_view name);

// Mends a UTF-8 stream piece by piece: each malformed sequence (also overlong forms, surrogates,
// code points above U+10FFFF) and each character XML forbids (C0 controls other than tab, CR,
// LF; U+FFFE, U+FFFF) becomes U+FFFD. A sequence cut at the end of a piece is completed by the
// next one.
class Utf8Mender {
public:
    // Appends the mended form of `bytes` to `out`.
    void feed(std::string_view bytes, std::string& out);
    // Ends the stream: an incomplete trailing sequence becomes U+FFFD.
    void finish(std::string& out);

private:
    void _appendPending(std::string_view& bytes, std::string& out);
    unsigned char _pending[4] = {};
    int _pendingSize = 0;
};

} // namespace guide_text

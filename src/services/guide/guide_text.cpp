/*
 * Cleans raw guide bytes into UTF-8 that an XML reader accepts, and turns ids, titles and names
 * into keys that compare as plain bytes. Utf8Mender works as a stream: pieces go through feed in
 * document order, the bytes of a cut character wait in the object between calls, and finish
 * settles what is left. The key functions hold no state; channelKey and searchKey handle pure
 * ASCII directly and use Qt's Unicode rules otherwise, while nameKey builds on searchKey.
 */
#include "services/guide/guide_text.h"

#include <QString>

namespace guide_text {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

const char kReplacement[] = "\xEF\xBF\xBD";

enum class Sequence { Complete, Incomplete, Invalid };

// Looks at the sequence that starts at `p` (`available` bytes). Complete: `length` bytes form
// one allowed character. Invalid: the first `length` bytes are the longest broken prefix, to be
// replaced by one U+FFFD. Incomplete: the bytes are a valid beginning that needs more.
Sequence classify(const unsigned char* p, std::size_t available, std::size_t& length) {
    const unsigned char lead = p[0];
    if (lead < 0x80) {
        length = 1;
        return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? Sequence::Complete
                                                                            : Sequence::Invalid;
    }
    std::size_t need;
    // The second byte decides whether a longer form is overlong, a surrogate or above U+10FFFF, so
    // its range is narrowed by the lead byte. ED A0 80 would be the surrogate U+D800; with high at
    // 9F it fails at A0.
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        length = 1;
        return Sequence::Invalid;
    }
    for (std::size_t i = 1; i < need; ++i) {
        if (i >= available) {
            length = i;
            return Sequence::Incomplete;
        }
        const unsigned char c = p[i];
        const bool ok = i == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
        if (!ok) {
            // The byte that broke the sequence is not counted, so it is examined again as a
            // possible start: E2 82 41 gives length 2, one U+FFFD, and 41 survives as 'A'.
            length = i;
            return Sequence::Invalid;
        }
    }
    length = need;
    // U+FFFE and U+FFFF are not XML characters.
    if (need == 3 && lead == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF))
        return Sequence::Invalid;
    return Sequence::Complete;
}

// Decomposition comes first because it splits a letter such as é into e and a combining mark,
// which the loop can then drop.
QString folded(std::string_view text) {
    QString decomposed =
        QString::fromUtf8(text.data(), qsizetype(text.size())).normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

} // namespace

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Accents stay significant here, unlike in searchKey: "CAFÉ.fr" becomes "café.fr", not "cafe.fr".
std::string channelKey(std::string_view id) {
    id = trimmed(id);
    if (isAscii(id)) {
        std::string key(id);
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return key;
    }
    return QString::fromUtf8(id.data(), qsizetype(id.size())).toCaseFolded().toStdString();
}

std::string searchKey(std::string_view text) {
    if (isAscii(text)) {
        std::string key(text);
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return key;
    }
    return folded(text).toStdString();
}

std::string nameKey(std::string_view name) {
    const QString key = QString::fromStdString(searchKey(name));
    QString out;
    bool gap = false;
    for (const QChar c : key) {
        if (c.isLetterOrNumber()) {
            // The space is written when the next letter or digit arrives, not when the gap is
            // seen, so gaps at either end vanish: " BBC--One!" becomes "bbc one".
            if (gap && !out.isEmpty())
                out.append(QLatin1Char(' '));
            gap = false;
            out.append(c);
        } else {
            gap = true;
        }
    }
    return out.toStdString();
}

void Utf8Mender::_appendPending(std::string_view& bytes, std::string& out) {
    unsigned char buffer[4];
    std::size_t size = std::size_t(_pendingSize);
    for (std::size_t i = 0; i < size; ++i)
        buffer[i] = _pending[i];
    std::size_t taken = 0;
    // Four bytes are enough to decide any sequence, so Incomplete below means that the piece ran
    // out and is wholly in the buffer.
    while (size < 4 && taken < bytes.size())
        buffer[size++] = static_cast<unsigned char>(bytes[taken++]);
    std::size_t length = 0;
    switch (classify(buffer, size, length)) {
    case Sequence::Incomplete:
        // Still not whole: everything given so far waits for the next piece.
        for (std::size_t i = std::size_t(_pendingSize); i < size; ++i)
            _pending[i] = buffer[i];
        _pendingSize = int(size);
        bytes.remove_prefix(bytes.size());
        return;
    case Sequence::Complete:
        out.append(reinterpret_cast<const char*>(buffer), length);
        break;
    case Sequence::Invalid:
        out.append(kReplacement);
        break;
    }
    // The pending bytes were a valid beginning, so the sequence ends at or after them.
    bytes.remove_prefix(length - std::size_t(_pendingSize));
    // Cleared last because the line above needs the old count: with E2 82 waiting and AC 41
    // arriving, length is 3, one byte is taken off and 41 is left for feed.
    _pendingSize = 0;
}

void Utf8Mender::feed(std::string_view bytes, std::string& out) {
    if (_pendingSize > 0)
        _appendPending(bytes, out);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    // runStart marks the first byte not yet copied. Good characters just extend the run, which is
    // appended in one go when a sequence must be replaced or held back, or when the piece ends.
    std::size_t i = 0, runStart = 0;
    while (i < size) {
        const unsigned char c = p[i];
        if (c >= 0x20 && c < 0x80) { // the common case: printable ASCII
            ++i;
            continue;
        }
        std::size_t length = 0;
        const Sequence kind = classify(p + i, size - i, length);
        if (kind == Sequence::Complete) {
            i += length;
            continue;
        }
        out.append(bytes.data() + runStart, i - runStart);
        if (kind == Sequence::Incomplete) {
            for (std::size_t k = 0; k < length; ++k)
                _pending[k] = p[i + k];
            _pendingSize = int(length);
            return;
        }
        out.append(kReplacement);
        i += length;
        runStart = i;
    }
    out.append(bytes.data() + runStart, size - runStart);
}

// However many bytes wait, they give one U+FFFD. The count returns to zero, so the object can
// start another stream.
void Utf8Mender::finish(std::string& out) {
    if (_pendingSize > 0)
        out.append(kReplacement);
    _pendingSize = 0;
}

} // namespace guide_text

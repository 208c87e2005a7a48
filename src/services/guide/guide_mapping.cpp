/*
 * Indexes the stored channels once in two hash tables; a lookup tries the id first and the name
 * only when the id finds nothing.
 */
#include "services/guide/guide_mapping.h"

#include "services/guide/guide_text.h"

GuideMapping::GuideMapping(const std::vector<StoredGuideChannel>& channels) {
    for (const auto& channel : channels) {
        _byKey.emplace(channel.key, channel.key);
        const std::string name = guide_text::nameKey(channel.displayName);
        // An empty name key would match every channel without a usable name.
        if (!name.empty())
            _byName.emplace(name, channel.key); // the first channel of a name keeps it
    }
}

std::optional<std::string> GuideMapping::channelKey(const std::string& epgChannelId,
                                                    const std::string& name) const {
    // The same folding the guide reader applies to stored ids, without which equal ids would miss.
    const std::string key = guide_text::channelKey(epgChannelId);
    if (!key.empty())
        if (const auto it = _byKey.find(key); it != _byKey.end())
            return it->second;
    const std::string nameKey = guide_text::nameKey(name);
    if (!nameKey.empty())
        if (const auto it = _byName.find(nameKey); it != _byName.end())
            return it->second;
    return std::nullopt;
}

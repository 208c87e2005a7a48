#pragma once

// Which stored guide channel a catalogue channel is: by its guide id (trimmed, case-folded),
// else by its display name (lower case, accents and punctuation removed).

#include "services/guide/guide_store.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class GuideMapping {
public:
    GuideMapping() = default;
    explicit GuideMapping(const std::vector<StoredGuideChannel>& channels);

    // The guide channel's key, or nothing when the guide does not cover the channel.
    std::optional<std::string> channelKey(const std::string& epgChannelId, const std::string& name) const;
    bool empty() const { return _byKey.empty(); }

private:
    std::unordered_map<std::string, std::string> _byKey;  // key -> key
    std::unordered_map<std::string, std::string> _byName; // name key -> key of the first such channel
};

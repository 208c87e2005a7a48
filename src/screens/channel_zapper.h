#pragma once

#include "core/timer_source.h"
#include "screens/channel_ring.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Changing live channels inside the player: the list the page was opened from, the channel
// playing, the one the keys point at while they move (loaded once they rest), the previous
// channel, number entry, the banner, a short message and the channel list. What a channel change
// means for the picture is the page's: `load` is asked to play a position of the list.
class ChannelZapper {
public:
    struct Hooks {
        // Play the channel at this position; the position playing is already set.
        std::function<void(int index)> load;
        // The channel playing has failed: choosing it again opens it again.
        std::function<bool()> playingFailed;
        // The banner, the number entry, the message or the channel list changed.
        std::function<void()> uiChanged;
        // The list itself was replaced.
        std::function<void()> listChanged;
    };

    ChannelZapper(std::shared_ptr<TimerSource> timers, Hooks hooks);

    // The list and the position playing, before the page opens.
    void setChannels(std::vector<RingChannel> channels, int playing);
    void setPlayingIndex(int index) { _playingIndex = index; }
    // Channel changes work only while this is on (a live page that is open).
    void setActive(bool active) { _active = active; }
    // Stops every timer: nothing changes by itself any more.
    void stop();

    const ChannelRing& ring() const { return _ring; }
    bool hasChannels() const { return _active && _playingIndex >= 0 && _playingIndex < _ring.size(); }
    // The same, whether or not the page is open yet.
    bool holdsChannel() const { return _playingIndex >= 0 && _playingIndex < _ring.size(); }
    int playingIndex() const { return _playingIndex; }
    int previousIndex() const { return _previousIndex; }
    int pendingIndex() const { return _pendingIndex; }
    bool bannerVisible() const { return _bannerVisible; }
    int bannerIndex() const { return _bannerIndex; }
    const std::string& digits() const { return _digits; }
    const std::string& message() const { return _message; }
    bool listVisible() const { return _listVisible; }

    // A step moves the banner at once and loads once the keys rest (or on commit, the release).
    void step(int delta);
    void commitPending();
    // Loads the channel at this position (closing the channel list).
    void choose(int index);
    void previous();
    // Plays the channel at `index` of another list (the guide's rows): the position of this list
    // when the channel is in it, otherwise that list takes this one's place.
    void playFrom(std::vector<RingChannel> channels, int index);
    void enterDigit(int digit);
    // The banner for 4 s, on the channel the keys point at.
    void showInfo();
    void showBanner(int index);
    // A short message in the number box, for 2 s.
    void showMessage(std::string text);
    void toggleList();
    void closeList();

private:
    void zapTo(int index);
    void playIndex(int index);
    void finishNumberEntry();
    Timer& timer(std::unique_ptr<Timer>& slot);

    std::shared_ptr<TimerSource> _timers;
    Hooks _hooks;
    ChannelRing _ring;
    bool _active = false;
    int _playingIndex = -1;
    int _pendingIndex = -1; // where stepping keys point; loaded when they rest
    int _previousIndex = -1;
    std::unique_ptr<Timer> _settleTimer;
    bool _bannerVisible = false;
    int _bannerIndex = -1;
    std::unique_ptr<Timer> _bannerTimer;
    std::string _digits;
    std::unique_ptr<Timer> _numberTimer;
    std::string _message;
    std::unique_ptr<Timer> _messageTimer;
    bool _listVisible = false;
};

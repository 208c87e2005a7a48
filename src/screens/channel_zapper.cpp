/*
 * Drives channel changes in the player from keys, digits, the channel list and other pages' lists.
 * Stepping moves only _pendingIndex and the banner, and commitPending() later passes that position
 * to zapTo(). Number entry, choose() and previous() also end in zapTo(), which decides whether
 * anything must load and records the previous channel. playIndex() then sets the position and
 * calls the load hook. The class holds no picture state: the page learns of changes through the
 * hooks and reads the getters.
 */
#include "screens/channel_zapper.h"

#include <utility>

using std::chrono::milliseconds;

namespace {
// A held channel key loads only once the keys rest this long (or the key is released).
constexpr auto settleDelay = milliseconds(300);
constexpr auto bannerDelay = std::chrono::seconds(4);
constexpr auto numberEntryDelay = milliseconds(1500);
constexpr auto messageDelay = std::chrono::seconds(2);
constexpr size_t longestNumber = 6;
} // namespace

ChannelZapper::ChannelZapper(std::shared_ptr<TimerSource> timers, Hooks hooks)
    : _timers(std::move(timers)), _hooks(std::move(hooks)) {}

// Timers are made on first use, so code that only stops one must check the slot for null first.
Timer& ChannelZapper::timer(std::unique_ptr<Timer>& slot) {
    if (!slot)
        slot = _timers->createTimer();
    return *slot;
}

void ChannelZapper::setChannels(std::vector<RingChannel> channels, int playing) {
    _ring = ChannelRing(std::move(channels));
    _playingIndex = playing;
}

void ChannelZapper::stop() {
    for (auto* slot : {&_settleTimer, &_bannerTimer, &_numberTimer, &_messageTimer})
        if (*slot)
            (*slot)->stop();
}

void ChannelZapper::step(int delta) {
    if (!hasChannels())
        return;
    // Quick presses add up from the pending position: with channel 3 playing, three steps of 1 in
    // a longer list point at 6, and only 6 is loaded.
    const int from = _pendingIndex >= 0 ? _pendingIndex : _playingIndex;
    _pendingIndex = _ring.step(from, delta);
    showBanner(_pendingIndex);
    timer(_settleTimer).start(settleDelay, false, [this] { commitPending(); });
}

void ChannelZapper::commitPending() {
    if (_settleTimer)
        _settleTimer->stop();
    if (_pendingIndex < 0)
        return;
    // Cleared as it is taken, so when both the key release and the timer commit, the second finds
    // -1 and does nothing.
    const int index = std::exchange(_pendingIndex, -1);
    zapTo(index);
}

void ChannelZapper::choose(int index) {
    if (_listVisible) {
        _listVisible = false;
        _hooks.uiChanged();
    }
    zapTo(index);
}

void ChannelZapper::previous() {
    // zapTo() stores the channel being left as the new previous one, so repeated calls switch
    // between two channels.
    if (_previousIndex >= 0)
        zapTo(_previousIndex);
}

void ChannelZapper::zapTo(int index) {
    if (!hasChannels() || index < 0 || index >= _ring.size())
        return;
    // A direct choice overrides a step still waiting, which would otherwise load its own channel
    // afterwards.
    _pendingIndex = -1;
    if (_settleTimer)
        _settleTimer->stop();
    // The channel already playing stays as it is; after a failure it is opened again.
    if (index == _playingIndex && !_hooks.playingFailed()) {
        showBanner(index);
        return;
    }
    // Reopening a failed channel keeps the previous one, so previous() still leads to a different
    // position.
    if (index != _playingIndex)
        _previousIndex = _playingIndex;
    playIndex(index);
}

// index must be a position in channels. The stream id is read before the list is moved from, and
// an id of 0 is not looked up.
void ChannelZapper::playFrom(std::vector<RingChannel> channels, int index) {
    const long long streamId = channels[size_t(index)].streamId;
    if (const int at = _ring.indexOf(streamId); hasChannels() && streamId > 0 && at >= 0) {
        zapTo(at);
        return;
    }
    _ring = ChannelRing(std::move(channels));
    // Both are positions in the replaced list and would point at unrelated channels in the new
    // one.
    _pendingIndex = -1;
    _previousIndex = -1;
    if (_settleTimer)
        _settleTimer->stop();
    _hooks.listChanged();
    playIndex(index);
}

void ChannelZapper::playIndex(int index) {
    // Set before the hook runs, since load may read playingIndex().
    _playingIndex = index;
    _hooks.load(index);
    showBanner(index);
}

void ChannelZapper::showBanner(int index) {
    const bool shown = _bannerVisible && _bannerIndex == index;
    _bannerIndex = index;
    _bannerVisible = true;
    timer(_bannerTimer).start(bannerDelay, false, [this] {
        _bannerVisible = false;
        _hooks.uiChanged();
    });
    // The key's release commits the channel its press showed: the banner only stays longer.
    if (!shown)
        _hooks.uiChanged();
}

void ChannelZapper::showInfo() {
    showBanner(_pendingIndex >= 0 ? _pendingIndex : _playingIndex);
}

void ChannelZapper::enterDigit(int digit) {
    if (!hasChannels() || digit < 0 || digit > 9)
        return;
    // A seventh digit starts a new entry instead of being dropped.
    if (_digits.size() >= longestNumber)
        _digits.clear();
    _digits += char('0' + digit);
    _message.clear();
    _hooks.uiChanged();
    // A channel's number, and no longer number begins with it: play it now instead of waiting.
    if (const auto match = _ring.matchNumber(_digits); match.index >= 0 && !match.longerPossible) {
        finishNumberEntry();
        return;
    }
    // With channels 1 and 12, "1" waits here: a 2 in time plays 12 at once, otherwise the timer
    // plays 1. Each digit restarts the wait.
    timer(_numberTimer).start(numberEntryDelay, false, [this] { finishNumberEntry(); });
}

void ChannelZapper::finishNumberEntry() {
    if (_numberTimer)
        _numberTimer->stop();
    if (_digits.empty())
        return;
    // Emptied before uiChanged, so the page already sees the entry closed when it reads digits().
    const std::string typed = std::exchange(_digits, {});
    const int index = _ring.matchNumber(typed).index;
    _hooks.uiChanged();
    if (index >= 0)
        zapTo(index);
    else
        showMessage("No channel " + typed + " in this list");
}

void ChannelZapper::showMessage(std::string text) {
    _message = std::move(text);
    timer(_messageTimer).start(messageDelay, false, [this] {
        _message.clear();
        _hooks.uiChanged();
    });
    _hooks.uiChanged();
}

void ChannelZapper::toggleList() {
    if (!hasChannels())
        return;
    _listVisible = !_listVisible;
    _hooks.uiChanged();
}

void ChannelZapper::closeList() {
    if (!_listVisible)
        return;
    _listVisible = false;
    _hooks.uiChanged();
}

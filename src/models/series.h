/*
 * Plain value types for the series part of the catalogue: a series by itself, and seasons that own
 * their episodes. Series and episodes are read from panel JSON by their fromJson methods, while a
 * season is put together by its caller from a number and a finished list. None has setters, so a
 * change means building or assigning a whole object.
 */
#pragma once

#include "core/panel_json_types.h"

#include <optional>
#include <string>
#include <vector>

// One series of the catalogue.
class Series {
public:
    Series() = default;
    Series(long long seriesId, std::string name, std::string cover, std::optional<std::string> plot,
           std::optional<std::string> rating)
        : _seriesId(seriesId), _name(std::move(name)), _cover(std::move(cover)), _plot(std::move(plot)),
          _rating(std::move(rating)) {}

    long long seriesId() const { return _seriesId; }
    const std::string& name() const { return _name; }
    const std::string& cover() const { return _cover; }
    const std::optional<std::string>& plot() const { return _plot; }
    // Kept as text and not parsed here, so a caller that sorts or compares by rating must convert
    // it first.
    const std::optional<std::string>& rating() const { return _rating; }

    static Series fromJson(panel_json::Object json);

    // Compares every field, not just the id: the same series with a changed plot is unequal.
    bool operator==(const Series&) const = default;

private:
    long long _seriesId = 0;
    std::string _name;
    std::string _cover;
    std::optional<std::string> _plot;
    std::optional<std::string> _rating;
};

// One episode of a series, from the series-info answer.
class Episode {
public:
    Episode() = default;
    Episode(long long id, long long episodeNum, long long season, std::string title,
            std::string containerExtension, std::optional<std::string> directSource)
        : _id(id), _episodeNum(episodeNum), _season(season), _title(std::move(title)),
          _containerExtension(std::move(containerExtension)), _directSource(std::move(directSource)) {}

    // The episode's stream id.
    long long id() const { return _id; }
    long long episodeNum() const { return _episodeNum; }
    // The season the episode itself names. Nothing here ties it to the seasonNumber() of the
    // Season holding the episode, so the two may differ.
    long long season() const { return _season; }
    const std::string& title() const { return _title; }
    const std::string& containerExtension() const { return _containerExtension; }
    // When present and not empty, the address the episode plays from.
    const std::optional<std::string>& directSource() const { return _directSource; }

    static Episode fromJson(panel_json::Object json);

    bool operator==(const Episode&) const = default;

private:
    long long _id = 0;
    long long _episodeNum = 0;
    long long _season = 0;
    std::string _title;
    // The same fallback that fromJson passes for "container_extension"; change both together.
    std::string _containerExtension = "mp4";
    std::optional<std::string> _directSource;
};

// One season: the member key of the panel's "episodes" object and its episodes in the panel's order.
class Season {
public:
    Season() = default;
    Season(long long seasonNumber, std::vector<Episode> episodes)
        : _seasonNumber(seasonNumber), _episodes(std::move(episodes)) {}

    long long seasonNumber() const { return _seasonNumber; }
    // Refers to the season's own list, so it must not outlive the season.
    const std::vector<Episode>& episodes() const { return _episodes; }

    bool operator==(const Season&) const = default;

private:
    long long _seasonNumber = 0;
    std::vector<Episode> _episodes;
};

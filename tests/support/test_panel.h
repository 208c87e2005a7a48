#pragma once

// The demo panel as tests set it up. Tests name the catalogue they need in one PanelOptions{...};
// these are the set-ups several of them share.
#include "build_tree.h"
#include "panel_server.h"

// A few of everything: enough for a configuration or a login, made at once.
inline PanelOptions smallPanel() {
    return PanelOptions{.channels = 5, .movies = 5, .series = 2};
}

// Live channels with `guideDays` of full guide, and no films or series: what guide and playlist
// tests read.
inline PanelOptions liveOnlyPanel(int channels, int guideDays) {
    return PanelOptions{.channels = channels, .movies = 0, .series = 0, .guideDays = guideDays};
}

// The same panel serving the generated streams, logos and subtitle files (made once for every test
// program of a build tree).
inline PanelOptions withDemoStreams(PanelOptions options) {
    options.mediaDir = orv::demo::demoMediaCache();
    return options;
}

#pragma once

// Makes the player pages that QML creates use the application's parts: libmpv drawing into the
// window, Qt timers, HTTP subtitle downloads and the watch history in the storage service.
void installPlayerEnvironment();

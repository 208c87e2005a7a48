#pragma once

// The address a source gives for an item it knows to be protected by DRM, which the player cannot
// decode: the player refuses it with `protectedStreamMessage` instead of trying the stream.
inline constexpr const char* protectedStreamAddress = "orv-protected:";
inline constexpr const char* protectedStreamMessage = "This channel is protected (DRM) and cannot be played";

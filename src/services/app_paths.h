#pragma once

#include <QString>

// The folder that holds the application's own files (preferences store, key file, caches).
// Order: an override set at start (--data-dir), then ORV_DATA_DIR, then the platform's
// per-user application data folder.
QString dataDirectory();

// Set by main for --data-dir; an empty text removes the override.
void setDataDirectoryOverride(const QString& dir);

// The data folder holds passwords (sealed), the key file and panel data: only its owner may enter
// it or read what is in it, whatever the umask.
//
// Creates the folder (and missing parents) and sets it to 0700; false when that fails.
bool makePrivateDirectory(const QString& dir);
// Creates the file when missing, and sets it to 0600; false when that fails.
bool makePrivateFile(const QString& path);
// Sets `dir` to 0700 and, below it, every folder to 0700 and every file to 0600 (files left by
// earlier versions or other programs). Creates `dir` when missing. False when a mode cannot be set.
bool securePrivateTree(const QString& dir);

// The rule every program of the system keeps for its data folder (the application and orv-cli):
// from now on this process creates files for its user alone (umask 077), and `dir` with everything
// below it is brought in line as securePrivateTree does. False when a mode cannot be set.
bool claimPrivateDataDirectory(const QString& dir);

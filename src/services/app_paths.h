#pragma once

#include <QString>

// The folder that holds the application's own files (preferences store, key file).
// Order: an override set at start (--data-dir), then ORV_DATA_DIR, then the platform's
// per-user application data folder.
QString dataDirectory();

// Set by main for --data-dir; an empty text removes the override.
void setDataDirectoryOverride(const QString& dir);

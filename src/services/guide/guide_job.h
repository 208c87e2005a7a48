#pragma once

// Runs a guide ingest on its own worker thread and hands its outcome back to the caller's thread.

#include "services/guide/guide_ingest.h"

#include <QCoro/QCoroTask>

#include <atomic>
#include <memory>
#include <string>

// Throws what the ingest throws. `progress` is called on the worker thread; `cancel` may be set
// from any thread. Ingests queue behind each other: one runs at a time.
QCoro::Task<GuideIngestResult> ingestGuideInBackground(std::string url, std::string guidePath,
                                                       GuideIngestOptions options,
                                                       GuideProgressCallback progress,
                                                       std::shared_ptr<std::atomic<bool>> cancel);

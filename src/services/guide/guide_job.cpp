#include "services/guide/guide_job.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <exception>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The ingest's own thread, so a long download never takes a thread the decoders share.
QThreadPool& ingestPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

// The ingest keeps both cores busy (reading on one, writing rows on the other) for seconds; at a
// lower priority the window's thread gets a core the moment it needs one. The thread that writes
// the rows is started from this one and inherits it.
void lowerThisThreadsPriority() {
    setpriority(PRIO_PROCESS, id_t(gettid()), 10);
}

struct Outcome {
    std::optional<GuideIngestResult> result;
    std::exception_ptr error;
};

QFuture<void> start(std::shared_ptr<Outcome> outcome, std::string url, std::string guidePath,
                    GuideIngestOptions options, GuideProgressCallback progress,
                    std::shared_ptr<std::atomic<bool>> cancel) {
    return QtConcurrent::run(&ingestPool(), [=] {
        lowerThisThreadsPriority();
        try {
            outcome->result = ingestGuide(url, guidePath, options, progress, cancel.get());
        } catch (...) {
            outcome->error = std::current_exception();
        }
    });
}

} // namespace

QCoro::Task<GuideIngestResult> ingestGuideInBackground(std::string url, std::string guidePath,
                                                       GuideIngestOptions options,
                                                       GuideProgressCallback progress,
                                                       std::shared_ptr<std::atomic<bool>> cancel) {
    auto outcome = std::make_shared<Outcome>();
    QFuture<void> job =
        start(outcome, std::move(url), std::move(guidePath), options, std::move(progress), std::move(cancel));
    co_await job;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return *outcome->result;
}

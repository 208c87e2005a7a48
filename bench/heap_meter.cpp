/*
 * Replaces the global operator new and delete with versions over malloc and free that keep a total
 * of live bytes and its peak while counting is on. Sizes come from malloc_usable_size on both
 * sides, so a block adds and subtracts the same amount. A meter switches the counting on,
 * remembers the total at its start and reports differences from it.
 */
#include "heap_meter.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};
std::atomic<bool> tracking{false};

void noteAllocation(void* p) {
    if (!p || !tracking.load(std::memory_order_relaxed))
        return;
    const long long now = liveBytes += (long long)malloc_usable_size(p);
    long long peak = peakBytes.load();
    // A failed exchange reloads peak, so the loop ends once this or another thread has stored a
    // value at least as high.
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}
} // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    noteAllocation(p);
    return p;
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    void* p = std::malloc(size ? size : 1);
    noteAllocation(p);
    return p;
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    if (!p)
        return;
    // A block allocated before counting began is still subtracted here, so the total can fall
    // below zero.
    if (tracking.load(std::memory_order_relaxed))
        liveBytes -= (long long)malloc_usable_size(p);
    std::free(p);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}

HeapMeter::HeapMeter() {
    tracking = true;
    restart();
}

HeapMeter::~HeapMeter() {
    tracking = false;
}

long long HeapMeter::added() const {
    return liveBytes.load() - _start;
}

long long HeapMeter::peakAdded() const {
    return peakBytes.load() - _start;
}

void HeapMeter::restart() {
    _start = liveBytes.load();
    peakBytes = _start;
}

#pragma once

// Heap accounting for a benchmark's memory figures. A program that links heap_meter.cpp sends every
// operator new and delete through a counter, which counts only while a HeapMeter lives, so that
// timings taken outside one pay nothing.
class HeapMeter {
public:
    // Starts counting from what the heap holds now.
    HeapMeter();
    ~HeapMeter();
    HeapMeter(const HeapMeter&) = delete;
    HeapMeter& operator=(const HeapMeter&) = delete;

    // Bytes held now beyond the start.
    long long added() const;
    // The most held at any moment since the start, beyond the start.
    long long peakAdded() const;
    // Starts again from what is held now.
    void restart();

private:
    long long _start = 0;
};

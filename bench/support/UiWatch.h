#pragma once
// What a user would notice while a benchmark runs on the user-interface thread: the longest time that
// thread went without serving a 10 ms timer, and the highest resident memory of the process (sampled
// every half second). Runs from Start until Stop (or its end); needs a running event loop in between.
//
//   TUiWatch watch;
//   watch.Start();
//   … work, with the event loop running …
//   watch.Stop();
//   watch.LongestGapMs(), watch.PeakResidentMB()

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>

// Resident memory of this process in MB (0 when it cannot be read).
inline double ResidentMB() {
    std::FILE* status = std::fopen("/proc/self/statm", "r");
    if (!status) return 0;
    long long size = 0, resident = 0;
    const bool read = std::fscanf(status, "%lld %lld", &size, &resident) == 2;
    std::fclose(status);
    return read ? double(resident) * 4096 / 1e6 : 0;
}

class TUiWatch {
public:
    TUiWatch() {
        FTicker.setInterval(10);
        QObject::connect(&FTicker, &QTimer::timeout, [this] { tick(); });
    }
    void Start() {
        FLongestGap = 0;
        FPeakResident = ResidentMB();
        FSinceTick.start();
        FSinceSample.start();
        FTicker.start();
    }
    void Stop() {
        FTicker.stop();
        FPeakResident = std::max(FPeakResident, ResidentMB());
    }
    qint64 LongestGapMs() const { return FLongestGap; }
    double PeakResidentMB() const { return FPeakResident; }

private:
    void tick() {
        FLongestGap = std::max(FLongestGap, FSinceTick.restart());
        if (FSinceSample.elapsed() >= 500) {
            FSinceSample.restart();
            FPeakResident = std::max(FPeakResident, ResidentMB());
        }
    }
    QTimer FTicker;
    QElapsedTimer FSinceTick;
    QElapsedTimer FSinceSample;
    qint64 FLongestGap = 0;
    double FPeakResident = 0;
};

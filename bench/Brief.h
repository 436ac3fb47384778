#pragma once
// The brief run that CI makes of every benchmark program (YLIB_BENCH_BRIEF
// set in the environment): each benchmark runs on a tiny minimum time, so
// that a crash or a failed side-by-side check shows, not to measure.
#include <cstdlib>

namespace ybench {

inline bool Brief() {
    static const bool brief = std::getenv("YLIB_BENCH_BRIEF") != nullptr;
    return brief;
}

// A minimum or warm-up time in seconds, a millisecond in the brief run.
inline double Seconds(double seconds) { return Brief() ? 0.001 : seconds; }

}  // namespace ybench

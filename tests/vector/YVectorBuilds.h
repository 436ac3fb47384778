#pragma once
// The processor builds a suite of tests runs over: the parameter is the
// build's index in the dispatch tables (YVec::Build), and a build the
// processor cannot run is left out of the suite.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "vector/YVectorDispatch.h"

namespace YVecBuilds {

inline const char* Name(int build) {
  switch (build) {
    case YVec::kBuildSse2: return "sse2";
    case YVec::kBuildSse3: return "sse3";
    case YVec::kBuildSsse3: return "ssse3";
    case YVec::kBuildSse41: return "sse41";
    default: return "generic";
  }
}

inline bool Runs(int build) {
  switch (build) {
    case YVec::kBuildSse2: return __builtin_cpu_supports("sse2");
    case YVec::kBuildSse3: return __builtin_cpu_supports("sse3");
    case YVec::kBuildSsse3:
    case YVec::kBuildSse41: return __builtin_cpu_supports("ssse3");  // the SSE4.1 build uses nothing newer
    default: return true;
  }
}

// The given builds that the processor runs.
inline std::vector<int> Runnable(std::initializer_list<int> builds) {
  std::vector<int> runnable;
  for (int build : builds) {
    if (Runs(build)) runnable.push_back(build);
  }
  return runnable;
}

// The value of four, one per processor build, that belongs to `build` (the
// SSSE3 build's for any other).
template <typename T>
const T& ByBuild(int build, const T& sse2, const T& sse3, const T& ssse3, const T& sse41) {
  switch (build) {
    case YVec::kBuildSse2: return sse2;
    case YVec::kBuildSse3: return sse3;
    case YVec::kBuildSse41: return sse41;
    default: return ssse3;
  }
}

// The four processor builds that the processor runs.
inline std::vector<int> RunnableSimd() {
  return Runnable({YVec::kBuildSse2, YVec::kBuildSse3, YVec::kBuildSsse3, YVec::kBuildSse41});
}

inline std::string ParamName(const ::testing::TestParamInfo<int>& info) { return Name(info.param); }

// A suite over builds whose members a test file gathers per build with
// `Of`: M() is those of the running test's build.
template <typename Members, const Members& (*Of)(int)>
class MembersSuite : public ::testing::TestWithParam<int> {
 protected:
  static const Members& M() { return Of(GetParam()); }
};

// Points the dispatcher at one build for the life of the object.
class Selected {
 public:
  explicit Selected(int build) : saved_(ippJumpIndexForMergedLibs) { ippJumpIndexForMergedLibs = build; }
  ~Selected() { ippJumpIndexForMergedLibs = saved_; }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  int32_t saved_;
};

}  // namespace YVecBuilds


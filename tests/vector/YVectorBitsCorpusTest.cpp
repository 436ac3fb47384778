// Every build's outputs over a fixed corpus, held to the bits recorded in
// YVectorBitsCorpus.inc: every dispatched function at lengths -1 to 70 and a
// few long ones, at every float position within a 32-byte block, on finite
// values and on NaNs with payloads, infinities, signed zeros and subnormals;
// the real FFT of every order to 19 with every scaling flag; the image
// functions at every byte offset. Rewriting a kernel must leave these bits
// alone. Run with YVEC_PRINT_BITS_CORPUS=1 to print the table afresh.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "tests/vector/YVectorBuilds.h"
#include "tests/vector/YVectorDispatchedCases.h"

namespace {

using namespace YVecCases;

struct CorpusEntry {
  const char* function;
  int build;
  const char* kind;
  uint64_t digest;
};

#include "tests/vector/YVectorBitsCorpus.inc"

// Eight bytes at a time, every bit counted.
uint64_t Fnv(uint64_t h, const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, b + i, 8);
    h = (h ^ w) * 0x100000001B3ull;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ b[i]) * 0x100000001B3ull;
  return h;
}

constexpr uint64_t kFnvStart = 0xCBF29CE484222325ull;

uint64_t Digest(uint64_t h, const Record& r) {
  h = Fnv(h, r.statuses.data(), r.statuses.size() * sizeof(int32_t));
  return Fnv(h, r.bytes.data(), r.bytes.size());
}

// Values where kernels part ways: NaNs of both signs with payloads (quiet and
// signalling), infinities, signed zeros, subnormals, the largest finite
// values, and ordinary numbers between them.
std::vector<float> Specials(std::mt19937& rng, size_t n) {
  const float special[] = {0.0f,
                           -0.0f,
                           FromBits(0x7F800000u),
                           FromBits(0xFF800000u),
                           FromBits(0x7FC00000u),
                           FromBits(0x7FC12345u),
                           FromBits(0xFFC00001u),
                           FromBits(0x7F800001u),
                           FromBits(0xFFBFFFFFu),
                           FromBits(0x00000001u),
                           FromBits(0x807FFFFFu),
                           FromBits(0x00400000u),
                           FromBits(0x7F7FFFFFu),
                           FromBits(0xFF7FFFFFu),
                           FromBits(0x00800000u),
                           1.0f};
  std::uniform_real_distribution<float> wide(-100.0f, 100.0f);
  std::vector<float> v(n);
  for (float& x : v) x = rng() % 3 == 0 ? wide(rng) : special[rng() % 16];
  return v;
}

// Finite values over a wide range of magnitudes, signs mixed.
std::vector<float> Finite(std::mt19937& rng, size_t n) {
  std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::vector<float> v(n);
  for (float& x : v) x = std::ldexp(mantissa(rng), exponent(rng));
  return v;
}

using Generator = std::vector<float> (*)(std::mt19937&, size_t);
const std::pair<const char*, Generator> kKinds[] = {{"finite", Finite}, {"specials", Specials}};

// Functions whose kernels start from the processor's reciprocal estimates,
// whose bits the processor's maker sets: they are held to the recorded bits
// only on a processor whose estimates are those recorded with them.
bool UsesEstimates(const std::string& function, int build) {
  return build != YVec::kBuildGeneric &&
         (function == "Magnitude_32fc" || function == "Phase_32fc" || function == "Sqrt_32f_A24");
}

uint64_t EstimateFingerprint() {
  uint64_t h = kFnvStart;
  for (uint32_t e : {126u, 127u}) {
    for (uint32_t m = 0; m < 4096; m += 4) {
      alignas(16) float in[4], out[8];
      for (uint32_t k = 0; k < 4; ++k) in[k] = FromBits(e << 23 | (m + k) << 11 | 0x3FFu);
      _mm_store_ps(out, _mm_rsqrt_ps(_mm_load_ps(in)));
      _mm_store_ps(out + 4, _mm_rcp_ps(_mm_load_ps(in)));
      h = Fnv(h, out, sizeof out);
    }
  }
  return h;
}

using Key = std::tuple<std::string, int, std::string>;

Cases CorpusCases() {
  Cases cases = DispatchedCases();
  cases.push_back({"Sqrt_32f_A24", Unary([](int b, const float* s, float* d, int32_t n) {
                     return ippsSqrt_32f_A24_arraddr[b](s, d, n);
                   })});
  cases.push_back({"MulC_32f_I by 2^-24", InPlace([](int b, float* v, int32_t n) {
                     return ippsMulC_32f_I_arraddr[b](5.9604645e-8f, v, n);
                   })});
  cases.push_back({"IIR_32f", [](int b, const Sample& in, Record& out) { FilterTwice<float>(b, in, out, false, true); }});
  cases.push_back({"IIR64f_32f", [](int b, const Sample& in, Record& out) { FilterTwice<double>(b, in, out, true, true); }});
  return cases;
}

void RunDispatched(std::map<Key, uint64_t>& digests) {
  std::vector<int32_t> lengths;
  for (int32_t len = -1; len <= 70; ++len) lengths.push_back(len);
  for (int32_t len : {255, 1023, 4099, 20011}) lengths.push_back(len);
  const Cases cases = CorpusCases();
  for (const auto& kind : kKinds) {
    std::mt19937 rng(2024);
    for (int32_t len : lengths) {
      const size_t n = static_cast<size_t>(len > 0 ? len : 1) * 2 + 8;
      // Every float position within 32 bytes: some kernels go by 32-byte blocks.
      for (int offset = 0; offset < 8; ++offset) {
        if (len > 5000 && offset % 5 != 0) continue;
        const std::vector<float> va = kind.second(rng, n + 8), vb = kind.second(rng, n + 8);
        const Buffer<float> a(va.begin(), va.end()), b(vb.begin(), vb.end());
        const Sample in{a.data() + offset, b.data() + offset, len, a[0]};
        for (const auto& c : cases) {
          for (int build = 0; build < YVec::kBuildCount; ++build) {
            if (!YVecBuilds::Runs(build)) continue;
            Record r;
            c.second(build, in, r);
            uint64_t& d = digests.emplace(Key{c.first, build, kind.first}, kFnvStart).first->second;
            d = Digest(d, r);
          }
        }
      }
    }
  }
}

void RunFft(std::map<Key, uint64_t>& digests) {
  for (const auto& kind : kKinds) {
    std::mt19937 rng(99);
    for (int32_t order = 0; order <= 19; ++order) {
      // Past order 14 one flag per order (the scaling is the same pass at
      // every order), past 16 one kind of values per order.
      if (order > 16 && kind.second != kKinds[order % 2].second) continue;
      for (int32_t flag : {1, 2, 4, 8}) {
        if (order > 14 && flag != 1 << (order % 4)) continue;
        const size_t n = size_t(1) << order;
        const std::vector<float> signal = kind.second(rng, n);
        const size_t offset = size_t(order + flag) % 4;
        for (int build = 0; build < YVec::kBuildCount; ++build) {
          if (!YVecBuilds::Runs(build)) continue;
          Record out;
          RealFftRoundTrip(build, signal.data(), order, flag, offset, order % 2 == 0, out);
          uint64_t& d = digests.emplace(Key{"FFT_R_32f", build, kind.first}, kFnvStart).first->second;
          d = Digest(d, out);
        }
      }
    }
  }
}

// Rows of 1 to 70 pixels and a wide one, source and destination at every
// byte offset within a 16-byte block.
void RunImages(std::map<Key, uint64_t>& digests) {
  std::mt19937 rng(5);
  for (int32_t width : {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 31, 33, 64, 70, 1000}) {
    const int32_t height = 3, step = 4 * width + 20;
    const size_t bytes = static_cast<size_t>(step * height) + 32;
    Buffer<uint8_t> src(bytes);
    for (uint8_t& x : src) x = static_cast<uint8_t>(rng());
    for (int so = 0; so < 16; ++so) {
      for (int dOff = 0; dOff < 16; ++dOff) {
        for (int build = 0; build < YVec::kBuildCount; ++build) {
          if (!YVecBuilds::Runs(build)) continue;
          Record copy, set;
          Buffer<uint8_t> d(bytes, 0xA5);
          copy.Status(ippiCopy_8u_C4R_arraddr[build](src.data() + so, step, d.data() + dOff, step, YVecSize{width, height}));
          copy.Bytes(d.data(), d.size());
          const uint8_t value[4] = {uint8_t(so), 0xFF, 0, uint8_t(dOff)};
          std::fill(d.begin(), d.end(), 0x5A);
          set.Status(ippiSet_8u_C4R_arraddr[build](value, d.data() + dOff, step, YVecSize{width, height}));
          set.Bytes(d.data(), d.size());
          uint64_t& dc = digests.emplace(Key{"ippiCopy_8u_C4R", build, "offsets"}, kFnvStart).first->second;
          dc = Digest(dc, copy);
          uint64_t& ds = digests.emplace(Key{"ippiSet_8u_C4R", build, "offsets"}, kFnvStart).first->second;
          ds = Digest(ds, set);
        }
      }
    }
  }
}

// The bits are those of the default floating-point state (round to nearest,
// no flushing of subnormals), whatever an earlier test left behind.
class DefaultFloatingPointState {
 public:
  DefaultFloatingPointState() : saved_(_mm_getcsr()) { _mm_setcsr(0x1F80u); }
  ~DefaultFloatingPointState() { _mm_setcsr(saved_); }

 private:
  unsigned saved_;
};

TEST(YVectorBitsCorpus, EveryBuildWritesTheRecordedBits) {
  const DefaultFloatingPointState state;
  std::map<Key, uint64_t> digests;
  RunDispatched(digests);
  RunFft(digests);
  RunImages(digests);
  const uint64_t estimates = EstimateFingerprint();
  if (std::getenv("YVEC_PRINT_BITS_CORPUS") != nullptr) {
    std::printf("const uint64_t kRecordedEstimates = 0x%016llXull;\nconst CorpusEntry kRecorded[] = {\n",
                static_cast<unsigned long long>(estimates));
    for (const auto& e : digests) {
      std::printf("    {\"%s\", %d, \"%s\", 0x%016llXull},\n", std::get<0>(e.first).c_str(), std::get<1>(e.first),
                  std::get<2>(e.first).c_str(), static_cast<unsigned long long>(e.second));
    }
    std::printf("};\n");
  }
  size_t compared = 0;
  for (const CorpusEntry& e : kRecorded) {
    if (UsesEstimates(e.function, e.build) && estimates != kRecordedEstimates) continue;
    if (!YVecBuilds::Runs(e.build)) continue;
    const auto found = digests.find(Key{e.function, e.build, e.kind});
    ASSERT_NE(found, digests.end()) << e.function << " build " << e.build << " " << e.kind;
    EXPECT_EQ(found->second, e.digest) << e.function << " build " << e.build << " " << e.kind;
    ++compared;
  }
  // Every function of every build that runs here has its recorded bits.
  for (const auto& d : digests) {
    bool recorded = false;
    for (const CorpusEntry& e : kRecorded) {
      recorded = recorded || (std::get<0>(d.first) == e.function && std::get<1>(d.first) == e.build &&
                              std::get<2>(d.first) == e.kind);
    }
    EXPECT_TRUE(recorded) << std::get<0>(d.first) << " build " << std::get<1>(d.first) << " " << std::get<2>(d.first);
  }
  EXPECT_GT(compared, 0u);
}

}  // namespace

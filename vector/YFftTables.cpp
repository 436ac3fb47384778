/*
 * Builds lookup tables for the transforms and runs the passes that read them. A quarter sine wave,
 * fixed or computed, supplies the recombination factors, while a list of index pairs drives the
 * two bit-reversal permutations. Builders return the address where a following table can start, so
 * a caller can stack tables in one block. The recombination passes convert between a half-length
 * complex spectrum and the packed real one, working on values k and n - k together and leaving
 * value 0 to the caller. A pass must be given a table built for its own length.
 */
#include "vector/YFftTables.h"

#include <cmath>
#include <cstring>

#include "vector/YFftComplex.h"

using YFft::AlignUp32;
using YFft::Twiddle;

// Entry k is sin(2*pi*k/1024) for k = 0 to 256, a quarter wave with both ends included. Entry 128
// is therefore sin(pi/4), about 0.7071, and a cosine can be read from the far end as entry 256 -
// k.
extern "C" const float fft_fix_twiddle_table_32f[257] = {
    0x0p+0f, 0x1.921f1p-8f, 0x1.921d2p-7f, 0x1.2d936cp-6f, 0x1.92156p-6f, 0x1.f69374p-6f,
    0x1.2d8658p-5f, 0x1.5fc00ep-5f, 0x1.91f66p-5f, 0x1.c428d2p-5f, 0x1.f656e8p-5f, 0x1.144014p-4f,
    0x1.2d520ap-4f, 0x1.466118p-4f, 0x1.5f6dp-4f, 0x1.787586p-4f, 0x1.917a6cp-4f, 0x1.aa7b72p-4f,
    0x1.c3785cp-4f, 0x1.dc70ecp-4f, 0x1.f564e6p-4f, 0x1.072a04p-3f, 0x1.139f0cp-3f, 0x1.20116ep-3f,
    0x1.2c8106p-3f, 0x1.38edbcp-3f, 0x1.45576cp-3f, 0x1.51bdf8p-3f, 0x1.5e2144p-3f, 0x1.6a813p-3f,
    0x1.76dd9ep-3f, 0x1.83366ep-3f, 0x1.8f8b84p-3f, 0x1.9bdccp-3f, 0x1.a82a02p-3f, 0x1.b4732ep-3f,
    0x1.c0b826p-3f, 0x1.ccf8ccp-3f, 0x1.d934fep-3f, 0x1.e56ca2p-3f, 0x1.f19f98p-3f, 0x1.fdcdc2p-3f,
    0x1.04fb8p-2f, 0x1.0b0d9cp-2f, 0x1.111d26p-2f, 0x1.172a0ep-2f, 0x1.1d3444p-2f, 0x1.233bbap-2f,
    0x1.294062p-2f, 0x1.2f422ep-2f, 0x1.35410cp-2f, 0x1.3b3cfp-2f, 0x1.4135cap-2f, 0x1.472b8ap-2f,
    0x1.4d1e24p-2f, 0x1.530d88p-2f, 0x1.58f9a8p-2f, 0x1.5ee274p-2f, 0x1.64c7dep-2f, 0x1.6aa9d8p-2f,
    0x1.708854p-2f, 0x1.76634p-2f, 0x1.7c3a94p-2f, 0x1.820e3cp-2f, 0x1.87de2ap-2f, 0x1.8daa52p-2f,
    0x1.9372a6p-2f, 0x1.993716p-2f, 0x1.9ef794p-2f, 0x1.a4b412p-2f, 0x1.aa6c82p-2f, 0x1.b020d6p-2f,
    0x1.b5d1p-2f, 0x1.bb7cf2p-2f, 0x1.c1249ep-2f, 0x1.c6c7f4p-2f, 0x1.cc66eap-2f, 0x1.d2016ep-2f,
    0x1.d79776p-2f, 0x1.dd28f2p-2f, 0x1.e2b5d4p-2f, 0x1.e83e0ep-2f, 0x1.edc196p-2f, 0x1.f3405ap-2f,
    0x1.f8ba4ep-2f, 0x1.fe2f64p-2f, 0x1.01cfc8p-1f, 0x1.048562p-1f, 0x1.07387ap-1f, 0x1.09e908p-1f,
    0x1.0c9704p-1f, 0x1.0f426cp-1f, 0x1.11eb36p-1f, 0x1.14915ap-1f, 0x1.1734d6p-1f, 0x1.19d5ap-1f,
    0x1.1c73b4p-1f, 0x1.1f0f08p-1f, 0x1.21a79ap-1f, 0x1.243d6p-1f, 0x1.26d054p-1f, 0x1.296072p-1f,
    0x1.2bedb2p-1f, 0x1.2e780ep-1f, 0x1.30ff8p-1f, 0x1.3384p-1f, 0x1.36058cp-1f, 0x1.388418p-1f,
    0x1.3affa2p-1f, 0x1.3d7824p-1f, 0x1.3fed96p-1f, 0x1.425ff2p-1f, 0x1.44cf32p-1f, 0x1.473b52p-1f,
    0x1.49a44ap-1f, 0x1.4c0a14p-1f, 0x1.4e6cacp-1f, 0x1.50cc0ap-1f, 0x1.53282ap-1f, 0x1.558104p-1f,
    0x1.57d694p-1f, 0x1.5a28d2p-1f, 0x1.5c77bcp-1f, 0x1.5ec34ap-1f, 0x1.610b76p-1f, 0x1.63503ap-1f,
    0x1.659192p-1f, 0x1.67cf78p-1f, 0x1.6a09e6p-1f, 0x1.6c40d8p-1f, 0x1.6e7446p-1f, 0x1.70a42cp-1f,
    0x1.72d084p-1f, 0x1.74f948p-1f, 0x1.771e76p-1f, 0x1.794006p-1f, 0x1.7b5df2p-1f, 0x1.7d7836p-1f,
    0x1.7f8ecep-1f, 0x1.81a1b4p-1f, 0x1.83b0ep-1f, 0x1.85bc52p-1f, 0x1.87c4p-1f, 0x1.89c7eap-1f,
    0x1.8bc806p-1f, 0x1.8dc454p-1f, 0x1.8fbccap-1f, 0x1.91b166p-1f, 0x1.93a224p-1f, 0x1.958efep-1f,
    0x1.9777fp-1f, 0x1.995cf2p-1f, 0x1.9b3e04p-1f, 0x1.9d1b2p-1f, 0x1.9ef43ep-1f, 0x1.a0c95ep-1f,
    0x1.a29a7ap-1f, 0x1.a4678cp-1f, 0x1.a63092p-1f, 0x1.a7f586p-1f, 0x1.a9b662p-1f, 0x1.ab7326p-1f,
    0x1.ad2bcap-1f, 0x1.aee04cp-1f, 0x1.b090a6p-1f, 0x1.b23cd4p-1f, 0x1.b3e4d4p-1f, 0x1.b588ap-1f,
    0x1.b72834p-1f, 0x1.b8c38ep-1f, 0x1.ba5aa6p-1f, 0x1.bbed7cp-1f, 0x1.bd7c0ap-1f, 0x1.bf064ep-1f,
    0x1.c08c42p-1f, 0x1.c20de4p-1f, 0x1.c38b3p-1f, 0x1.c5042p-1f, 0x1.c678b4p-1f, 0x1.c7e8e6p-1f,
    0x1.c954b2p-1f, 0x1.cabc16p-1f, 0x1.cc1f1p-1f, 0x1.cd7d98p-1f, 0x1.ced7bp-1f, 0x1.d02d5p-1f,
    0x1.d17e78p-1f, 0x1.d2cb22p-1f, 0x1.d4134ep-1f, 0x1.d556f6p-1f, 0x1.d69618p-1f, 0x1.d7d0bp-1f,
    0x1.d906bcp-1f, 0x1.da383ap-1f, 0x1.db6526p-1f, 0x1.dc8d7cp-1f, 0x1.ddb13cp-1f, 0x1.ded06p-1f,
    0x1.dfeae6p-1f, 0x1.e100ccp-1f, 0x1.e2121p-1f, 0x1.e31eaep-1f, 0x1.e426a4p-1f, 0x1.e529fp-1f,
    0x1.e6288ep-1f, 0x1.e7227ep-1f, 0x1.e817bap-1f, 0x1.e90844p-1f, 0x1.e9f416p-1f, 0x1.eadb2ep-1f,
    0x1.ebbd8cp-1f, 0x1.ec9b2ep-1f, 0x1.ed740ep-1f, 0x1.ee482ep-1f, 0x1.ef178ap-1f, 0x1.efe22p-1f,
    0x1.f0a7fp-1f, 0x1.f168f6p-1f, 0x1.f2253p-1f, 0x1.f2dc9cp-1f, 0x1.f38f3ap-1f, 0x1.f43d08p-1f,
    0x1.f4e604p-1f, 0x1.f58a2cp-1f, 0x1.f6297cp-1f, 0x1.f6c3f8p-1f, 0x1.f7599ap-1f, 0x1.f7ea62p-1f,
    0x1.f8765p-1f, 0x1.f8fd6p-1f, 0x1.f97f92p-1f, 0x1.f9fce6p-1f, 0x1.fa7558p-1f, 0x1.fae8e8p-1f,
    0x1.fb5798p-1f, 0x1.fbc162p-1f, 0x1.fc2648p-1f, 0x1.fc8646p-1f, 0x1.fce16p-1f, 0x1.fd3792p-1f,
    0x1.fd88dap-1f, 0x1.fdd53ap-1f, 0x1.fe1cbp-1f, 0x1.fe5f3ap-1f, 0x1.fe9cdap-1f, 0x1.fed58ep-1f,
    0x1.ff0956p-1f, 0x1.ff383p-1f, 0x1.ff621ep-1f, 0x1.ff871ep-1f, 0x1.ffa72ep-1f, 0x1.ffc252p-1f,
    0x1.ffd886p-1f, 0x1.ffe9ccp-1f, 0x1.fff622p-1f, 0x1.fffd88p-1f, 0x1p+0f,
};

namespace {

// Complex values travel through the permutations as 8-byte patterns, so a NaN
// payload or a negative zero comes out exactly as it went in.
inline uint64_t Load8(const float* base, int64_t index) {
  uint64_t v;
  // Copying through memcpy avoids treating floats as a 64-bit integer in place, which would break
  // the aliasing rules and could need 8-byte alignment.
  std::memcpy(&v, base + 2 * index, 8);
  return v;
}

inline void Store8(float* base, int64_t index, uint64_t v) { std::memcpy(base + 2 * index, &v, 8); }

inline void Swap8(float* base, int64_t a, int64_t b) {
  uint64_t va = Load8(base, a);
  uint64_t vb = Load8(base, b);
  Store8(base, a, vb);
  Store8(base, b, va);
}

inline void Copy8(const float* src, int64_t from, float* dst, int64_t to) { Store8(dst, to, Load8(src, from)); }

}  // namespace

// Writes sin(2*pi*k/2^order) for k = 0 to 2^order / 4, so the table needs room for a quarter of
// the length plus one float.
extern "C" uint8_t* px_ipps_initTabTwdBase_32f(int order, float* table) {
  const int64_t nb = int64_t(1) << order;
  const int64_t quarter = nb / 4;
  if (order <= 10) {
    // Shorter lengths pick evenly spaced entries of the fixed table: order 8 has step 4, so its
    // entry 1 is fixed entry 4, since 4/1024 = 1/256.
    const int64_t step = int64_t(1) << (10 - order);
    for (int64_t k = 0; k < quarter; ++k) table[k] = fft_fix_twiddle_table_32f[k * step];
  } else {
    const double x = 6.283185307179586 / double(nb);
    const int64_t eighth = nb / 8;
    for (int64_t k = 0; k <= eighth; ++k) table[k] = float(std::sin(double(k) * x));
    // Past the middle the sine is taken as the cosine of the complementary angle, so neither call
    // gets an angle above pi/4. For order 11 the quarter is 512, and entry 300 is the cosine of
    // 212 steps.
    for (int64_t k = eighth + 1; k < quarter; ++k) table[k] = float(std::cos(double(quarter - k) * x));
  }
  table[quarter] = 1.0f;
  return AlignUp32(table + quarter + 1);
}

// Lists the reversals of the middle order - 2 index bits; the permutations handle the top and
// bottom bits themselves. Pairs k < d fill the table from the front and self-reversed indexes from
// the back. Indexes 1 to count - 1 take one slot each, leaving exactly one free for the zero
// between the groups. Order 5 gives 4, 16, 12, 24, 0, 28, 20, 8, 0. Entries are indexes times 4,
// which the readers divide out.
extern "C" uint8_t* px_ipps_initTabBitRev(int order, int32_t* table) {
  if (order < 2) return reinterpret_cast<uint8_t*>(table);
  const int32_t count = int32_t(1) << (order - 2);
  int32_t front = 0;
  int32_t back = count - 1;
  int32_t d = 0;
  for (int32_t k = 1; k < count; ++k) {
    int32_t e = count / 2;
    // d counts in reversed bit order: one is added at the top bit and the carry runs downward.
    // With count = 8, d goes 4, 2, 6, 1, 5, 3, 7 as k goes from 1 to 7.
    while (e <= d && e > 0) {
      d -= e;
      e /= 2;
    }
    d += e;
    // A pair is recorded only from its smaller side; listing it twice would make the in-place
    // swaps cancel out.
    if (k < d) {
      table[front++] = 4 * k;
      table[front++] = 4 * d;
    } else if (k == d) {
      table[back--] = 4 * k;
    }
  }
  table[front] = 0;
  table[count] = 0;
  return AlignUp32(table + count + 1);
}

// An index is h * top + 2 * k + low, and its reversal is h * low + 2 * d + top, where d is k
// reversed. One table pair thus yields four swaps. For n = 32, k = 1 and d = 4 these are 2 with 8,
// 3 with 24, 18 with 9, and 19 with 25.
extern "C" void px_ipps_BitRev1_8(float* data, int n, const int32_t* table) {
  if (n < 4) return;
  const int64_t h = n / 2;
  const int32_t* p = table;
  for (; *p != 0; p += 2) {
    const int64_t k = p[0] / 4;
    const int64_t d = p[1] / 4;
    Swap8(data, 2 * k, 2 * d);
    Swap8(data, 2 * k + 1, h + 2 * d);
    Swap8(data, h + 2 * k, 2 * d + 1);
    Swap8(data, h + 2 * k + 1, h + 2 * d + 1);
  }
  // The zero word that ends the pairs stands for index 0, which reverses onto
  // itself; the self-reversed indexes follow it up to the closing zero.
  Swap8(data, 1, h);
  for (++p; *p != 0; ++p) {
    const int64_t k = *p / 4;
    // When k reverses onto itself, only indexes whose top and bottom bits differ have to move.
    Swap8(data, 2 * k + 1, h + 2 * k);
  }
}

// Same permutation and table as px_ipps_BitRev1_8, but each value is copied straight to its place,
// so src and dst must not overlap.
extern "C" void px_ipps_BitRev2_8(const float* src, float* dst, int n, const int32_t* table) {
  // Lengths below 8 never read the table. The first and last values stay put, and for n = 4 the
  // middle two trade places.
  if (n < 8) {
    Copy8(src, 0, dst, 0);
    Copy8(src, n - 1, dst, n - 1);
    if (n > 2) {
      Copy8(src, 2, dst, 1);
      Copy8(src, 1, dst, 2);
    }
    return;
  }
  const int64_t h = n / 2;
  const int32_t* p = table;
  for (; *p != 0; p += 2) {
    const int64_t k = p[0] / 4;
    const int64_t d = p[1] / 4;
    Copy8(src, 2 * k, dst, 2 * d);
    Copy8(src, 2 * d, dst, 2 * k);
    Copy8(src, 2 * k + 1, dst, h + 2 * d);
    Copy8(src, h + 2 * d, dst, 2 * k + 1);
    Copy8(src, h + 2 * k, dst, 2 * d + 1);
    Copy8(src, 2 * d + 1, dst, h + 2 * k);
    Copy8(src, h + 2 * k + 1, dst, h + 2 * d + 1);
    Copy8(src, h + 2 * d + 1, dst, h + 2 * k + 1);
  }
  // Four copies for an index k that reverses onto itself; index 0 is one of them but has no entry
  // of its own, hence the separate call.
  auto self = [&](int64_t k) {
    Copy8(src, 2 * k, dst, 2 * k);
    Copy8(src, h + 2 * k + 1, dst, h + 2 * k + 1);
    Copy8(src, 2 * k + 1, dst, h + 2 * k);
    Copy8(src, h + 2 * k, dst, 2 * k + 1);
  };
  self(0);
  for (++p; *p != 0; ++p) self(*p / 4);
}

namespace {

// Stores N/4 pairs, entry k at floats 2k and 2k + 1, so the passes can index by k directly.
uint8_t* BuildRecombination(int order, const float* sine, int sineOrder, float* table, bool forward) {
  const int64_t quarter = (int64_t(1) << order) / 4;
  const int64_t entries = quarter > 1 ? quarter : 1;
  for (int64_t k = 0; k < entries; ++k) {
    float re, im;
    Twiddle(sine, sineOrder, order, k, &re, &im);
    if (forward) {
      // re is the cosine and -im the sine of 2*pi*k/N.
      table[2 * k] = 0.5f * re;
      // The forward pair is half the cosine and half of one minus the sine, which builds the
      // pass's halving into the table. At 45 degrees it is about 0.3536 and 0.1464. The
      // subtraction is done in double and rounded to float once.
      table[2 * k + 1] = float(0.5 - double(-im) * 0.5);
    } else {
      table[2 * k] = re;
      table[2 * k + 1] = im;
    }
  }
  return AlignUp32(table + 2 * entries);
}

}  // namespace

extern "C" uint8_t* px_ipps_initTabTwdRealRec_32f(int order, const float* sine, int sineOrder, float* table) {
  return BuildRecombination(order, sine, sineOrder, table, true);
}

extern "C" uint8_t* px_ipps_initTabTwdCcsRec_32f(int order, const float* sine, int sineOrder, float* table) {
  return BuildRecombination(order, sine, sineOrder, table, false);
}

using YFft::Minus;
using YFft::Plus;
using YFft::Times;

// Splits the half-length spectrum into the parts due to even and odd samples and joins them with
// the twiddle for k. Values k and n - k need the same sums, so one step makes both, reading all
// four floats before writing any; that is what lets it run in place.
extern "C" void px_ipps_cRealRecombine_32f(float* z, int n, int direction, const float* table) {
  // With n = 1 there is no middle value, and the last line would reach past the single complex
  // value.
  if (n == 1) return;
  for (int64_t k = 1; k < n / 2; ++k) {
    const int64_t m = n - k;
    const float h = table[2 * k];
    const float g = table[2 * k + 1];
    const float zkr = z[2 * k], zki = z[2 * k + 1];
    const float zmr = z[2 * m], zmi = z[2 * m + 1];
    const float d = Minus(zkr, zmr);
    const float s = Plus(zki, zmi);
    const float l = Plus(Times(g, d), Times(h, s));
    const float u = Minus(Times(g, s), Times(h, d));
    z[2 * k] = Plus(zmr, l);
    z[2 * k + 1] = Minus(u, zmi);
    z[2 * m] = Minus(zkr, l);
    z[2 * m + 1] = Minus(u, zki);
  }
  // At k = n/2 the formula reduces to conjugation, so only the imaginary part changes sign.
  z[n + 1] = -z[n + 1];
}

// Reverses px_ipps_cRealRecombine_32f but omits the halving, so its results are twice the
// half-length spectrum. The caller sets value 0. dst may be x, since each step loads its pair
// before storing it.
extern "C" void px_ipps_cCcsRecombine_32f(const float* x, float* dst, int n, int direction, const float* table) {
  if (n == 1) return;
  for (int64_t k = 1; k < n / 2; ++k) {
    const int64_t m = n - k;
    const float cr = table[2 * k];
    const float ci = table[2 * k + 1];
    const float xkr = x[2 * k], xki = x[2 * k + 1];
    const float xmr = x[2 * m], xmi = x[2 * m + 1];
    const float a = Plus(xkr, xmr);
    const float e = Minus(xkr, xmr);
    const float hh = Plus(xki, xmi);
    const float f = Minus(xki, xmi);
    const float o = Minus(Times(ci, e), Times(cr, hh));
    const float u = Plus(Times(cr, e), Times(ci, hh));
    dst[2 * k] = Plus(a, o);
    dst[2 * k + 1] = Plus(f, u);
    dst[2 * m] = Minus(a, o);
    dst[2 * m + 1] = Minus(u, f);
  }
  // The loop stops short of n/2 and writes only k and n - k, so x[n] and x[n + 1] are still intact
  // in place. This value is doubled like the rest and conjugated.
  dst[n] = Times(2.0f, x[n]);
  dst[n + 1] = Times(-2.0f, x[n + 1]);
}

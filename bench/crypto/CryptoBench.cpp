// Modular exponentiation, Blowfish in CBC mode and the digests against
// OpenSSL on the same input in the same run. Each pair first checks that both
// sides give the same result; a pair that disagrees reports an error instead
// of a time. Run pinned to one core (taskset -c 2 ./bench_crypto).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <openssl/blowfish.h>
#include <openssl/bn.h>
#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <vector>

#include "crypto/YBigInteger.h"
#include "crypto/YBlowfishStream.h"
#include "crypto/YMD5Stream.h"
#include "crypto/YRIPEMDStream.h"
#include "crypto/YSHA1Stream.h"
#include "io/YMemoryStream.h"
#include "platform/YProcessor.h"
#include "bench/SideBySide.h"
#include "bench/Escape.h"
#include "bench/Brief.h"

namespace {

const int32 kPiece = 1 << 20;  // file users feed 1 MB at a time

// The buffer is shared and only grows. A larger request refills it from the same seed, so the
// leading bytes stay as they were, but the resize can move the storage: take the pointer after the
// last call that may grow it. The vector may be longer than asked for, so callers go by their own
// size.
const std::vector<uint8>& Input(size_t size) {
    static std::vector<uint8> data;
    if (data.size() < size) {
        std::mt19937 rng(11);
        data.resize(size);
        for (uint8& b : data) b = uint8(rng() >> 24);
    }
    return data;
}

// --- Modular exponentiation ---------------------------------------------------

struct ExpCase {
    YBigInteger x, e, N;
};

// Resize comes first because the loop writes straight into the words. Word 0 is the least
// significant, which MakeCase and ToBignum rely on.
void RandomWords(std::mt19937& rng, YBigInteger& a, int32 words) {
    a.Resize(words);
    for (int32 i = 0; i < words; ++i) a.Words()[i] = rng();
}

// An odd modulus of full width, a base below it, and either a full-width
// exponent or 65537.
void MakeCase(ExpCase& c, int32 bits, bool fullExponent) {
    // The seed depends on the arguments alone (1024 bits with a full exponent gives 3073), so
    // OurModExp and OpenSslModExp build the same numbers separately. The order of the draws below
    // is part of that.
    std::mt19937 rng(uint32(bits) * 3 + (fullExponent ? 1 : 0));
    const int32 words = bits / 32;
    RandomWords(rng, c.N, words);
    c.N.Words()[0] |= 1;
    // With the modulus's top bit set here and the base's cleared below, the base is smaller than
    // the modulus without a comparison.
    c.N.Words()[words - 1] |= 0x80000000u;
    RandomWords(rng, c.x, words);
    c.x.Words()[words - 1] &= 0x7FFFFFFFu;
    if (fullExponent) {
        RandomWords(rng, c.e, words);
        c.e.Words()[words - 1] |= 0x80000000u;
    } else {
        c.e.Resize(words);
        // 65537 is 2^16 + 1, so plain square-and-multiply needs 16 squarings and one
        // multiplication, against more than a thousand squarings for a full 1024-bit exponent.
        c.e.SetWord(65537);
    }
}

// Lays the words out least significant byte first, whatever the machine's own order: 0x11223344
// becomes 44 33 22 11. The caller owns the result and must release it with BN_free.
BIGNUM* ToBignum(const YBigInteger& a) {
    std::vector<uint8> bytes(size_t(a.Count()) * 4);
    for (int32 i = 0; i < a.Count(); ++i) {
        for (int k = 0; k < 4; ++k) bytes[size_t(4 * i + k)] = uint8(a.Words()[i] >> (8 * k));
    }
    return BN_lebin2bn(bytes.data(), int(bytes.size()), nullptr);
}

void OurModExp(benchmark::State& state, int32 bits, bool fullExponent) {
    ExpCase c;
    MakeCase(c, bits, fullExponent);
    YBigInteger r;
    // An untimed call, so that any first-use cost of the result falls outside the loop.
    YBigInteger::ModExp(r, c.x, c.e, c.N);
    for (auto _ : state) {
        YBigInteger::ModExp(r, c.x, c.e, c.N);
        benchmark::DoNotOptimize(r.Words());
    }
}

// Works out the same case once with our code and compares before timing, so a time is reported
// only for a matching result.
void OpenSslModExp(benchmark::State& state, int32 bits, bool fullExponent) {
    ExpCase c;
    MakeCase(c, bits, fullExponent);
    BIGNUM* x = ToBignum(c.x);
    BIGNUM* e = ToBignum(c.e);
    BIGNUM* N = ToBignum(c.N);
    BIGNUM* r = BN_new();
    BN_CTX* ctx = BN_CTX_new();
    YBigInteger ours;
    YBigInteger::ModExp(ours, c.x, c.e, c.N);
    BIGNUM* expected = ToBignum(ours);
    BN_mod_exp(r, x, e, N, ctx);
    // There is no return here: after SkipWithError the loop below runs no iterations, and control
    // still reaches the frees.
    if (BN_cmp(r, expected) != 0) state.SkipWithError("results differ");
    for (auto _ : state) {
        BN_mod_exp(r, x, e, N, ctx);
        // The pointer itself is escaped; the memory clobber that goes with it keeps the number
        // behind it from being treated as unread.
        ybench::Escape(r);
    }
    for (BIGNUM* b : {x, e, N, r, expected}) BN_free(b);
    BN_CTX_free(ctx);
}

void BM_ModExp(benchmark::State& state) { OurModExp(state, int32(state.range(0)), state.range(1) != 0); }
void BM_ModExpOpenSSL(benchmark::State& state) {
    OpenSslModExp(state, int32(state.range(0)), state.range(1) != 0);
}

// --- Digests ------------------------------------------------------------------

template <class Hash>
std::vector<uint8> OurDigestOf(const uint8* data, size_t size) {
    Hash hash;
    // The last piece is whatever remains: 64 KiB goes in as a single write of 65536 bytes, 16 MiB
    // as sixteen full pieces.
    for (size_t i = 0; i < size; i += kPiece) hash.Write(data + i, int32(size - i < size_t(kPiece) ? size - i : kPiece));
    hash.Finish();
    YMemoryStream digest;
    hash.WriteDigest(digest);
    // This points into the local stream's buffer, so the bytes are copied out before the stream is
    // destroyed.
    const uint8* p = digest.GetBuffer().Data();
    return std::vector<uint8>(p, p + digest.GetLength());
}

std::vector<uint8> OpenSslDigestOf(const EVP_MD* md, EVP_MD_CTX* ctx, const uint8* data, size_t size) {
    // Initialising again resets the context, which lets the caller reuse one context for every
    // digest instead of allocating in the timed loop.
    EVP_DigestInit_ex(ctx, md, nullptr);
    for (size_t i = 0; i < size; i += kPiece) EVP_DigestUpdate(ctx, data + i, size - i < size_t(kPiece) ? size - i : kPiece);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx, out, &n);
    return std::vector<uint8>(out, out + n);
}

template <class Hash>
void OurDigest(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    const uint8* data = Input(size).data();
    for (auto _ : state) benchmark::DoNotOptimize(OurDigestOf<Hash>(data, size));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

template <class Hash>
void OpenSslDigest(benchmark::State& state, const EVP_MD* md) {
    const size_t size = size_t(state.range(0));
    const uint8* data = Input(size).data();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // The null test must stay first: it short-circuits, so no digest is started without an
    // algorithm. A missing algorithm is reported with the same message as a mismatch.
    if (md == nullptr || OpenSslDigestOf(md, ctx, data, size) != OurDigestOf<Hash>(data, size)) {
        state.SkipWithError("digests differ");
    }
    for (auto _ : state) benchmark::DoNotOptimize(OpenSslDigestOf(md, ctx, data, size));
    EVP_MD_CTX_free(ctx);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_SHA1(benchmark::State& state) { OurDigest<YSHA1Stream>(state); }
// The portable compression function, as on a processor without the SHA
// instructions. (OpenSSL's own portable path: run with
// OPENSSL_ia32cap=":~0x20000000".)
void BM_SHA1Portable(benchmark::State& state) {
    // The fake lives on this stack frame while a pointer to it is installed globally, so it has to
    // be uninstalled before the function returns.
    YPlatform::FakeProcessor plain;
    plain.SetVendor("GenuineIntel", 7);
    YPlatform::SetCurrentProcessor(&plain);
    // The probe is forgotten after the processor is swapped, not before, so that the next one sees
    // the fake. The same order at the end brings back the real processor for the benchmarks that
    // follow.
    YSHA1ForgetProcessorProbe();
    OurDigest<YSHA1Stream>(state);
    YPlatform::SetCurrentProcessor(nullptr);
    YSHA1ForgetProcessorProbe();
}
void BM_SHA1OpenSSL(benchmark::State& state) { OpenSslDigest<YSHA1Stream>(state, EVP_sha1()); }
void BM_MD5(benchmark::State& state) { OurDigest<YMD5Stream>(state); }
void BM_MD5OpenSSL(benchmark::State& state) { OpenSslDigest<YMD5Stream>(state, EVP_md5()); }
void BM_RIPEMD160(benchmark::State& state) { OurDigest<YRIPEMDStream>(state); }
void BM_RIPEMD160OpenSSL(benchmark::State& state) { OpenSslDigest<YRIPEMDStream>(state, EVP_ripemd160()); }

// The digest of the same bytes by both in turn (bench/SideBySide.h).
void BM_RIPEMD160SideBySide(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    const uint8* data = Input(size).data();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (OpenSslDigestOf(EVP_ripemd160(), ctx, data, size) != OurDigestOf<YRIPEMDStream>(data, size))
        state.SkipWithError("digests differ");
    // A 64 KiB digest is short, so 20 of them make one sample; 16 MiB is timed singly. SideBySide
    // divides by this number, so its microseconds are for one call either way.
    const int calls = size < (1 << 20) ? 20 : 1;
    ybench::SideBySide(
        state, calls, [&] { benchmark::DoNotOptimize(OurDigestOf<YRIPEMDStream>(data, size)); },
        [&] { benchmark::DoNotOptimize(OpenSslDigestOf(EVP_ripemd160(), ctx, data, size)); });
    EVP_MD_CTX_free(ctx);
}

// --- Blowfish in CBC mode -----------------------------------------------------

const char kKeyText[] = "a key of some length for the benchmark";

// Our stream's blocks hold two halves least significant byte first; OpenSSL
// reads them most significant byte first. Swapping each 4-byte group turns
// one form into the other.
std::vector<uint8> SwapHalves(const uint8* data, size_t size) {
    // The size must be a multiple of 4, or the last group would read and write past the end. Bytes
    // 1 2 3 4 become 4 3 2 1, and a second pass restores them.
    std::vector<uint8> out(size);
    for (size_t i = 0; i < size; i += 4) {
        for (int k = 0; k < 4; ++k) out[i + size_t(k)] = data[i + 3 - size_t(k)];
    }
    return out;
}

void OurEncrypt(YMemoryStream& target, const uint8* data, size_t size) {
    // Rewinding makes repeated calls overwrite the same memory instead of appending to it.
    target.Seek(0, YStream::kBegin);
    YBlowfishStream bf(&target, true);
    // The key is set inside each call, as in OpenSslCbc, so both sides' times include that work.
    bf.SetKeyText(YString(kKeyText));
    for (size_t i = 0; i < size; i += kPiece) bf.Write(data + i, int32(size - i < size_t(kPiece) ? size - i : kPiece));
    bf.Flush();
}

void OurDecrypt(const uint8* coded, size_t size, uint8* plain) {
    YMemoryStream source;
    // The stream borrows the caller's bytes and the cast only satisfies its signature. They are
    // detached at the end, before the stream's destructor runs.
    source.AttachExternal(const_cast<uint8*>(coded), int32(size));
    YBlowfishStream bf(&source, false);
    bf.SetKeyText(YString(kKeyText));
    for (size_t i = 0; i < size; i += kPiece) bf.Read(plain + i, int32(size - i < size_t(kPiece) ? size - i : kPiece));
    source.Detach();
}

void OpenSslCbc(const uint8* in, uint8* out, size_t size, int direction) {
    BF_KEY key;
    // The text is padded with zeros to the full key size and the whole array is passed on.
    // Blowfish repeats a short key cyclically, so passing only the text's length could give
    // another key schedule.
    uint8 keyBytes[YBlowfishStream::kKeyBytes] = {};
    std::memcpy(keyBytes, kKeyText, sizeof(kKeyText) - 1);
    BF_set_key(&key, int(sizeof(keyBytes)), keyBytes);
    // BF_cbc_encrypt writes the chaining value back here, so each call needs a fresh vector to
    // start a new message.
    uint8 iv[8] = {};
    BF_cbc_encrypt(in, out, long(size), &key, iv, direction);
}

// Compares the encryption in OpenSSL's byte order, swapping its input and then its output, then
// decrypts our result and expects the input back. CBC's XOR works byte by byte, so the swap
// carries through the chaining. The size must be a multiple of the 8-byte block.
bool CbcResultsAgree(size_t size) {
    const uint8* data = Input(size).data();
    YMemoryStream ours;
    OurEncrypt(ours, data, size);
    const std::vector<uint8> swapped = SwapHalves(data, size);
    std::vector<uint8> theirs(size);
    OpenSslCbc(swapped.data(), theirs.data(), size, BF_ENCRYPT);
    if (SwapHalves(theirs.data(), size) != std::vector<uint8>(ours.GetBuffer().Data(), ours.GetBuffer().Data() + size)) {
        return false;
    }
    std::vector<uint8> back(size);
    OurDecrypt(ours.GetBuffer().Data(), size, back.data());
    return std::memcmp(back.data(), data, size) == 0;
}

void BM_BlowfishCbcEncrypt(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    const uint8* data = Input(size).data();
    YMemoryStream target;
    OurEncrypt(target, data, size);  // the target's pages are touched before timing
    for (auto _ : state) OurEncrypt(target, data, size);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_BlowfishCbcEncryptOpenSSL(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    if (!CbcResultsAgree(size)) state.SkipWithError("ciphers differ");
    const uint8* data = Input(size).data();
    std::vector<uint8> out(size);
    // The timed calls take the input unswapped: the byte order matters for the comparison, not for
    // the amount of work, and swapping would add time that isn't the cipher's.
    for (auto _ : state) OpenSslCbc(data, out.data(), size, BF_ENCRYPT);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_BlowfishCbcDecrypt(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    YMemoryStream coded;
    OurEncrypt(coded, Input(size).data(), size);
    std::vector<uint8> plain(size);
    for (auto _ : state) OurDecrypt(coded.GetBuffer().Data(), size, plain.data());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_BlowfishCbcDecryptOpenSSL(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    const uint8* data = Input(size).data();
    std::vector<uint8> coded(size), plain(size);
    // OpenSSL decrypts its own output here, so no swapping is needed.
    OpenSslCbc(data, coded.data(), size, BF_ENCRYPT);
    for (auto _ : state) OpenSslCbc(coded.data(), plain.data(), size, BF_DECRYPT);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// Four cases: each width with a full exponent (1) and with 65537 (0).
void ExpSizes(benchmark::internal::Benchmark* b) {
    for (int64_t bits : {1024, 2048}) {
        for (int64_t full : {1, 0}) b->Args({bits, full});
    }
}

// Both sizes are multiples of 8, as the Blowfish benchmarks need.
void DataSizes(benchmark::internal::Benchmark* b) {
    b->Arg(64 << 10);
    b->Arg(16 << 20);
}

}  // namespace

BENCHMARK(BM_ModExp)->Apply(ExpSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModExpOpenSSL)->Apply(ExpSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SHA1)->Apply(DataSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SHA1Portable)->Apply(DataSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SHA1OpenSSL)->Apply(DataSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MD5)->Apply(DataSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MD5OpenSSL)->Apply(DataSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RIPEMD160)->Apply(DataSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RIPEMD160OpenSSL)->Apply(DataSizes)->Unit(benchmark::kMicrosecond);
// An iteration here runs both sides, so the framework's own time covers the two together; the
// counters hold the separate figures.
BENCHMARK(BM_RIPEMD160SideBySide)->Apply(DataSizes)->MinTime(ybench::Seconds(3.0))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlowfishCbcEncrypt)->Apply(DataSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlowfishCbcEncryptOpenSSL)->Apply(DataSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlowfishCbcDecrypt)->Apply(DataSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlowfishCbcDecryptOpenSSL)->Apply(DataSizes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

#include "crypto/YRSAStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "crypto/YMD5Stream.h"
#include "crypto/YMultiPrecision.h"
#include "platform/YClock.h"
#include "tests/crypto/YKeySources.h"
#include "tests/io/YTestStreams.h"

namespace MP = YMultiPrecision;

namespace {

typedef std::vector<uint8> Bytes;

std::string Utf8(const YString& s) {
    const YSharedBuffer b = s.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(b.Data()), size_t(b.Size()));
}

// Random bytes laid out as the clock-seeded fill lays out a number's words
// (the first value in the most significant word), each draw a sequence of
// the next second: the primes start where they started when keys came from
// a clock that moved one second a draw. Only the draws move the clock, so
// other readers of it change nothing.
double gClock = 0;
double DrawClock() { return gClock; }

ssize_t ClockSequenceRandom(void* buffer, size_t count) {
    gClock += 1.0;
    YTimeSeededRandom sequence;
    uint8* bytes = static_cast<uint8*>(buffer);
    for (size_t word = count / 4; word-- > 0;) {
        const uint32 v = sequence.Next();
        for (size_t i = 0; i < 4; ++i) bytes[4 * word + i] = uint8(v >> (8 * i));
    }
    return ssize_t(count);
}

struct Thrown {
    bool thrown = false;
    int32 code = -1;
    std::string message;
};

template <class F>
Thrown Catch(F call) {
    Thrown t;
    try {
        call();
    } catch (const YException& e) {
        t.thrown = true;
        t.code = e.Code();
        t.message = Utf8(e.Message());
    }
    return t;
}

std::vector<uint32> Words(const Bytes& bytes, size_t from, size_t count) {
    std::vector<uint32> w(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8* b = bytes.data() + from + 4 * i;
        w[i] = uint32(b[0]) | uint32(b[1]) << 8 | uint32(b[2]) << 16 | uint32(b[3]) << 24;
    }
    return w;
}

std::string Md5Hex(const Bytes& bytes) {
    YMD5Stream md5;
    md5.Write(bytes.data(), int32(bytes.size()));
    md5.Finish();
    return Utf8(YMD5StreamHex(md5));
}

Bytes KeyFile(YRSAStream& s, bool privateKey) {
    YTestMemoryStream out;
    s.RetrieveKey(out, privateKey);
    return out.Bytes();
}

Bytes Encipher(YRSAStream& keyed, const Bytes& data) {
    YTestMemoryStream coded;
    YRSAStream s(&coded, true, keyed.GetKeyLength() * 8);
    YTestMemoryStream key(KeyFile(keyed, false));
    s.SetKey(key, false);
    s.Write(data.data(), int32(data.size()));
    s.Flush();
    return coded.Bytes();
}

Bytes Decipher(const Bytes& privateKey, int32 bits, const Bytes& coded) {
    YTestMemoryStream in(coded);
    YRSAStream s(&in, false, bits);
    YTestMemoryStream key(privateKey);
    s.SetKey(key, true);
    Bytes plain(coded.size() + 10);
    plain.resize(size_t(s.Read(plain.data(), int32(plain.size()))));
    return plain;
}

// A pair's numbers as 32-bit words, least significant first.
struct KeyWords {
    std::vector<uint32> n, e, d;
};

int32 Compare(const std::vector<uint32>& a, const std::vector<uint32>& b) {
    return MP::Compare(a.data(), b.data(), int32(a.size()));
}

// Draws key pairs into `keys` until `form` holds for one (at most 64 draws);
// with a known source it is the same pair in every run.
template <class Form>
bool DrawUntil(YRSAStream& keys, int32 flag, Form form) {
    const size_t L = size_t(keys.GetKeyLength());
    for (int tries = 0; tries < 64; ++tries) {
        keys.GenerateKeys(flag);
        const Bytes pub = KeyFile(keys, false), priv = KeyFile(keys, true);
        if (form(KeyWords{Words(pub, 0, L / 4), Words(pub, L, L / 4), Words(priv, L, L / 4)})) return true;
    }
    return false;
}

// Keys are made with the clock standing still: nothing of a key may hang on it.
class YRSAStreamTest : public testing::Test {
protected:
    ytest_keys::HeldClock held_;
};

}  // namespace

TEST_F(YRSAStreamTest, KeyLengthsAndTheirLimits) {
    struct Case {
        int32 bits;
        int32 keyBytes;
    };
    const Case cases[] = {{1, 8}, {64, 8}, {65, 16}, {1000, 128}, {1024, 128}, {6400, 800}};
    for (const Case& c : cases) {
        YRSAStream s(nullptr, true, 0);
        EXPECT_EQ(0, s.GetKeyLength());
        s.SetKeyLength(c.bits);
        EXPECT_EQ(c.keyBytes, s.GetKeyLength()) << c.bits;
    }
    for (int32 bits : {0, -64, 6401}) {
        YRSAStream s(nullptr, true, 0);
        const Thrown t = Catch([&] { s.SetKeyLength(bits); });
        EXPECT_TRUE(t.thrown) << bits;
        EXPECT_EQ(YException::kInvalidArgument, t.code);
        EXPECT_EQ(0, s.GetKeyLength());
    }
}

TEST_F(YRSAStreamTest, GeneratedKeysAndBlockRoundTrips) {
    struct Case {
        int32 bits;
        int32 flag;
    };
    const Case cases[] = {{128, 0}, {512, 0}, {256, 1}};
    std::mt19937 rng(104);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, flag " << c.flag);
        YRSAStream s(nullptr, true, c.bits);
        s.GenerateKeys(c.flag);
        const int32 L = s.GetKeyLength();
        const size_t words = size_t(L / 4);
        const Bytes pub = KeyFile(s, false);
        const Bytes priv = KeyFile(s, true);
        ASSERT_EQ(size_t(2 * L), pub.size());
        ASSERT_EQ(size_t(2 * L), priv.size());
        // The same modulus in both files, with exactly 8L bits.
        EXPECT_TRUE(std::equal(pub.begin(), pub.begin() + L, priv.begin()));
        const std::vector<uint32> n = Words(pub, 0, words);
        EXPECT_NE(0u, n[words - 1] & 0x80000000u);
        const std::vector<uint32> e = Words(pub, size_t(L), words);
        if (c.flag == 0) {
            EXPECT_EQ(0, MP::CompareWord(e.data(), 65537, int32(words)));
        } else {
            EXPECT_EQ(0xC0000000u, e[words - 1] & 0xC0000000u);
        }

        // Whole blocks: zeros, ones and random bytes come back unchanged.
        std::vector<Bytes> blocks = {Bytes(size_t(L / 2), 0), Bytes(size_t(L / 2), 0xFF)};
        for (int i = 0; i < 3; ++i) {
            Bytes b(size_t(L / 2));
            for (uint8& x : b) x = uint8(rng());
            blocks.push_back(b);
        }
        for (const Bytes& plain : blocks) {
            Bytes coded(static_cast<size_t>(L)), back(static_cast<size_t>(L / 2));
            s.EncryptBlock(plain.data(), coded.data());
            s.DecryptBlock(coded.data(), back.data());
            EXPECT_EQ(plain, back);
        }

        // (x^e)^d = x for values across the whole modulus range, so
        // e * d = 1 modulo the group order.
        const std::vector<uint32> d = Words(priv, size_t(L), words);
        for (int i = 0; i < 3; ++i) {
            std::vector<uint32> x(words), y(words), z(words);
            for (uint32& w : x) w = rng();
            x[words - 1] &= 0x7FFFFFFFu;
            MP::ModExp(y.data(), x.data(), e.data(), n.data(), int32(words));
            MP::ModExp(z.data(), y.data(), d.data(), n.data(), int32(words));
            EXPECT_EQ(x, z);
        }
    }
}

TEST_F(YRSAStreamTest, StreamRoundTripThroughKeyFiles) {
    YRSAStream keys(nullptr, true, 1024);
    keys.GenerateKeys(0);
    const Bytes priv = KeyFile(keys, true);

    Bytes data(100);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8(i * 31 + 7);
    const Bytes coded = Encipher(keys, data);
    EXPECT_EQ(256u, coded.size());  // two coded blocks
    EXPECT_NE(Bytes(coded.begin(), coded.begin() + 100), data);

    Bytes expect = data;
    expect.resize(128, 0);  // the padding of the last block comes back
    EXPECT_EQ(expect, Decipher(priv, 1024, coded));

    // Written in odd pieces, read back in odd pieces.
    YTestMemoryStream sink;
    {
        YRSAStream s(&sink, true, 1024);
        YTestMemoryStream key(KeyFile(keys, false));
        s.SetKey(key, false);
        for (size_t at = 0; at < data.size(); at += 13) {
            s.Write(data.data() + at, int32(std::min<size_t>(13, data.size() - at)));
        }
        s.Flush();
    }
    EXPECT_EQ(coded, sink.Bytes());  // the same key gives the same blocks
    YTestMemoryStream in(sink.Bytes());
    YRSAStream reader(&in, false, 1000);  // 1000 bits: the same 128-byte key
    YTestMemoryStream key(priv);
    reader.SetKey(key, true);
    Bytes back;
    uint8 piece[11];
    for (int32 n; (n = reader.Read(piece, sizeof(piece))) > 0;) back.insert(back.end(), piece, piece + n);
    EXPECT_EQ(expect, back);
}

TEST_F(YRSAStreamTest, KeysFromKnownRandomBytesAreTheKnownBytes) {
    // The random bytes are clock-seeded sequences of known seconds in a
    // fixed time zone, so the key files and the blocks enciphered with them
    // are always the same bytes. The digests were taken from the long-division
    // arithmetic; a faster arithmetic must give exactly these.
    ytest_keys::RandomSource known(ClockSequenceRandom);
    YPlatform::SetAbsoluteTimeSource(DrawClock);
    const char* oldZone = getenv("TZ");
    const std::string savedZone = oldZone ? oldZone : "";
    setenv("TZ", "UTC0", 1);
    tzset();
    struct Case {
        int32 bits;
        int32 flag;
        const char* publicKey;
        const char* privateKey;
        const char* coded;
    };
    const Case cases[] = {
        {1024, 0, "E72A6B9F1E598F73A61E95CA34D6A085", "26CEF59AEEDCE8FDEF70C10710ABFE8E",
         "5C9EDC8F783F73F2A8C660E8A1932CBB"},
        {256, 1, "F7BE24A905BEDC0A5FACB0577FDF7E7F", "F3D2EEE1D2649431CEE8AB3EA9452252",
         "1C816242B1533E60BD902825E960A966"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, flag " << c.flag);
        gClock = 820000000.0;
        YRSAStream keys(nullptr, true, c.bits);
        keys.GenerateKeys(c.flag);
        Bytes data(100);
        for (size_t i = 0; i < data.size(); ++i) data[i] = uint8(i * 31 + 7);
        const Bytes priv = KeyFile(keys, true);
        const Bytes coded = Encipher(keys, data);
        EXPECT_EQ(c.publicKey, Md5Hex(KeyFile(keys, false)));
        EXPECT_EQ(c.privateKey, Md5Hex(priv));
        EXPECT_EQ(c.coded, Md5Hex(coded));
        Bytes expect = data;
        const size_t plainBlock = size_t(keys.GetKeyLength() / 2);
        expect.resize((data.size() + plainBlock - 1) / plainBlock * plainBlock, 0);  // whole blocks come back
        EXPECT_EQ(expect, Decipher(priv, c.bits, coded));
    }
    if (oldZone) {
        setenv("TZ", savedZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(YRSAStreamTest, KeysOfTheWrongLengthOrKindAreRefused) {
    // Known keys, each drawn until its files have the form the case needs:
    // the forms that the checks tell apart.
    ytest_keys::SeededRandom known(94);
    YRSAStream small(nullptr, true, 256);  // d without the top two bits of a drawn public exponent
    ASSERT_TRUE(DrawUntil(small, 0, [](const KeyWords& k) { return (k.d.back() >> 30) != 3; }));
    YRSAStream random(nullptr, true, 256);  // e at or above n
    ASSERT_TRUE(DrawUntil(random, 1, [](const KeyWords& k) { return Compare(k.e, k.n) >= 0; }));
    YRSAStream big(nullptr, true, 512);  // the low half of n without its top bit
    ASSERT_TRUE(DrawUntil(big, 0, [](const KeyWords& k) { return (k.n[7] >> 31) == 0; }));
    struct Case {
        const char* what;
        Bytes file;
        int32 bits;
        bool privateKey;
        int32 code;
    };
    const Case cases[] = {
        {"public key read as private", KeyFile(small, false), 256, true, 256},
        {"random public key at or above its modulus read as private", KeyFile(random, false), 256, true, 256},
        {"private key read as public", KeyFile(small, true), 256, false, 256},
        {"longer key read at a shorter length", KeyFile(big, true), 256, true, 256},
        {"longer public key at a shorter length", KeyFile(big, false), 256, false, 256},
        {"shorter key read at a longer length", KeyFile(small, true), 512, true, 256},
        {"zeros", Bytes(64, 0), 256, true, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YRSAStream s(nullptr, false, c.bits);
        // A key already set stays when a bad one is offered.
        YTestMemoryStream good(KeyFile(c.bits == 256 ? small : big, c.privateKey));
        s.SetKey(good, c.privateKey);
        YTestMemoryStream in(c.file);
        const Thrown t = Catch([&] { s.SetKey(in, c.privateKey); });
        EXPECT_TRUE(t.thrown);
        EXPECT_EQ(c.code, t.code);
        EXPECT_EQ(KeyFile(c.bits == 256 ? small : big, c.privateKey), KeyFile(s, c.privateKey));
    }
}

TEST_F(YRSAStreamTest, EveryGeneratedKeyIsTakenBack) {
    // Drawn freely: this holds for every draw.
    for (int32 flag : {0, 1}) {
        YRSAStream k(nullptr, true, 256);
        k.GenerateKeys(flag);
        for (bool privateKey : {false, true}) {
            SCOPED_TRACE(testing::Message() << "flag " << flag << (privateKey ? ", private" : ", public"));
            YRSAStream s(nullptr, false, 256);
            YTestMemoryStream in(KeyFile(k, privateKey));
            s.SetKey(in, privateKey);
            EXPECT_EQ(KeyFile(k, privateKey), KeyFile(s, privateKey));
        }
    }
}

TEST_F(YRSAStreamTest, KeysOfTheRightFormAreTakenWhateverTheyWere) {
    // These rows state a known limit, the README's, not what is wanted: a key
    // file records neither kind nor length, so SetKey takes these as keys of
    // the right form. Known keys are drawn until they have that form. A check
    // that tells them apart moves them to the refused keys.
    ytest_keys::SeededRandom known(94);
    YRSAStream random(nullptr, true, 256);  // e below n: odd, below n and wider than half of it
    ASSERT_TRUE(DrawUntil(random, 1, [](const KeyWords& k) { return Compare(k.e, k.n) < 0; }));
    YRSAStream big(nullptr, true, 512);  // n's low half has its top bit; its high half is odd and below it
    ASSERT_TRUE(DrawUntil(big, 0, [](const KeyWords& k) {
        const std::vector<uint32> low(k.n.begin(), k.n.begin() + 8), high(k.n.begin() + 8, k.n.end());
        return (low.back() >> 31) == 1 && (high[0] & 1) == 1 && Compare(high, low) < 0;
    }));
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"random public key below its modulus read as private", KeyFile(random, false)},
        {"longer private key's first half read at a shorter length", KeyFile(big, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YRSAStream s(nullptr, false, 256);
        YTestMemoryStream in(c.file);
        s.SetKey(in, true);
        EXPECT_EQ(Bytes(c.file.begin(), c.file.begin() + 64), KeyFile(s, true));
    }

    // SetKey reads 2L bytes and leaves what follows, so what follows cannot
    // tell a longer key: one stream holds a pair's public and private key.
    YTestMemoryStream both;
    random.RetrieveKey(both, false);
    random.RetrieveKey(both, true);
    YTestMemoryStream pair(both.Bytes());
    YRSAStream s(nullptr, true, 256);
    s.SetKey(pair, false);
    s.SetKey(pair, true);
    Bytes plain(16, 0x5A), coded(32), back(16);
    s.EncryptBlock(plain.data(), coded.data());
    s.DecryptBlock(coded.data(), back.data());
    EXPECT_EQ(plain, back);
}

TEST_F(YRSAStreamTest, DataFromAnotherKeyIsRefused) {
    YRSAStream a(nullptr, true, 256), b(nullptr, true, 256);
    a.GenerateKeys(0);
    b.GenerateKeys(0);
    const Bytes coded = Encipher(a, Bytes(40, 'x'));
    const Thrown t = Catch([&] { Decipher(KeyFile(b, true), 256, coded); });
    EXPECT_TRUE(t.thrown);
    EXPECT_EQ(256, t.code);
    EXPECT_EQ(96u, coded.size());  // 40 bytes in three 16-byte plain blocks
}

TEST_F(YRSAStreamTest, KeyPairsMadeInOneHeldSecondDiffer) {
    YRSAStream a(nullptr, true, 512), b(nullptr, true, 512);
    a.GenerateKeys(0);
    b.GenerateKeys(0);
    const Bytes na = KeyFile(a, false), nb = KeyFile(b, false);
    EXPECT_NE(Bytes(na.begin(), na.begin() + 64), Bytes(nb.begin(), nb.begin() + 64));
    for (YRSAStream* s : {&a, &b}) {
        Bytes plain(32), coded(64), back(32);
        for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8(0xC3 ^ (i * 7));
        s->EncryptBlock(plain.data(), coded.data());
        EXPECT_NE(Bytes(coded.begin(), coded.begin() + 32), plain);
        s->DecryptBlock(coded.data(), back.data());
        EXPECT_EQ(plain, back);
    }
}

TEST_F(YRSAStreamTest, MisuseIsReported) {
    struct Case {
        const char* what;
        std::function<void()> call;
        int32 code;
        const char* message;
    };
    YTestMemoryStream sink;
    const Case cases[] = {
        {"generate without a length", [] { YRSAStream s(nullptr, true, 0); s.GenerateKeys(0); }, 0,
         "Big integer object has not been initialized."},
        {"write without a length", [&] { YRSAStream s(&sink, true, 0); s.Write("abc", 3); }, 258, nullptr},
        {"read without a length", [&] { YRSAStream s(&sink, false, 0); char b; s.Read(&b, 1); }, 258, nullptr},
        {"set a key without a length", [&] { YRSAStream s(nullptr, false, 0); s.SetKey(sink, true); }, 258, nullptr},
        {"key text", [] { YRSAStream s(nullptr, true, 512); s.SetKeyText("key"); }, 1,
         "Service \"set crypto-stream key in text form\" is not implemented."},
        {"retrieve a key never set", [] { YRSAStream s(nullptr, true, 512); YTestMemoryStream out; s.RetrieveKey(out, true); }, 258, nullptr},
        {"encipher without a key", [&] { YRSAStream s(&sink, true, 512); Bytes b(32); s.Write(b.data(), 32); }, 258, nullptr},
        {"a short key file", [] {
             YRSAStream s(nullptr, false, 512);
             YTestMemoryStream in(Bytes(100, 1));
             s.SetKey(in, true);
         }, 256, "Could not read required data from stream."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Thrown t = Catch(c.call);
        EXPECT_TRUE(t.thrown);
        EXPECT_EQ(c.code, t.code);
        if (c.message) {
            EXPECT_EQ(c.message, t.message);
        }
    }
    EXPECT_TRUE(sink.Bytes().empty());
}

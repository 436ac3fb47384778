/*
 * Covers what crypto streams have in common, beside a simple byte-wise cipher and a random
 * sequence seeded from the clock. The streams are judged from outside, by the bytes that reach a
 * memory sink, the key that RetrieveKey hands out and the code of the exception that refuses.
 * ViewKey turns the last two into one comparable value, so a stream can be compared with itself
 * before and after a failed key generation. The clock test reads the time while it is pinned and
 * computes its own expected sequence from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "crypto/YBlowfishStream.h"
#include "crypto/YCryptoStream.h"
#include "crypto/YRSAStream.h"
#include "io/YMemoryStream.h"
#include "platform/YClock.h"
#include "tests/crypto/YKeySources.h"

namespace {

typedef std::vector<uint8> Bytes;

std::string Utf8(const YString& s) {
    const YSharedBuffer b = s.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(b.Data()), size_t(b.Size()));
}

TEST(YSimpleCryptoStreamTest, IncrementFollowsTheSeedsUpperHalf) {
    struct Case {
        uint32 seed;
        uint32 increment;
    };
    // The upper half of the seed counts as a signed 16-bit number. For 0x80000000 it is -32768,
    // plus 1 is -32767, and the product wraps modulo 2^32. A factor of 0 would give an increment
    // of 0, so 1 takes its place.
    const Case cases[] = {
        {0x0000FFFFu, 2531011u},                        // factor 0 + 1
        {0x00020000u, 3u * 2531011u},                   // factor 2 + 1
        {0xFFFF1234u, 2531011u},                        // -1 + 1 = 0 gives 1
        {0x80000000u, uint32(-32767) * 2531011u},      // negative factor
    };
    for (const Case& c : cases) {
        YMemoryStream sink;
        YSimpleCryptoStream stream(&sink, int32(c.seed));
        EXPECT_EQ(stream.GetIncrement(), c.increment) << std::hex << c.seed;
        EXPECT_EQ(stream.GetState(), c.seed);
    }
}

TEST(YSimpleCryptoStreamTest, KeyStreamStartsWithTheSeedsLowByteAndRoundTrips) {
    const int32 seed = 0x12345678;
    YMemoryStream coded;
    YSimpleCryptoStream writer(&coded, seed);
    const uint8 zero = 0;
    writer.Write(&zero, 0);
    EXPECT_EQ(writer.GetState(), uint32(seed));
    writer.Write(&zero, 1);
    const YSharedBuffer first = coded.GetBufferCopy();
    ASSERT_EQ(first.Size(), 1);
    // Enciphering a zero byte lays the key stream bare: the low byte of 0x12345678 is 0x78.
    EXPECT_EQ(first.Data()[0], 0x78);

    // A zero-length write reaches the inner stream and keeps the state.
    const uint32 state = writer.GetState();
    writer.Write(&zero, 0);
    EXPECT_EQ(writer.GetState(), state);

    Bytes data;
    for (int i = 0; i < 997; ++i) data.push_back(uint8(i * 31));
    YMemoryStream stored;
    YSimpleCryptoStream w(&stored, seed);
    // 997 bytes go out as 76 pieces of 13 and one of 9, while the reader uses other sizes. The key
    // stream must therefore depend on the byte position and not on where the calls divide.
    for (size_t at = 0; at < data.size(); at += 13)
        w.Write(data.data() + at, int32(std::min<size_t>(13, data.size() - at)));
    stored.Seek(0, 0);
    YSimpleCryptoStream r(&stored, seed);
    Bytes back;
    uint8 buffer[64];
    // The sizes run 1, 8, 15 and on to 50, then 7, 14 and so on. piece % 50 + 7 is at most 56, so
    // the 64-byte buffer is large enough.
    for (int32 piece = 1;; piece = piece % 50 + 7) {
        const int32 n = r.Read(buffer, piece);
        back.insert(back.end(), buffer, buffer + n);
        if (n < piece) break;
    }
    EXPECT_EQ(back, data);
}

// Overrides just the two block transforms, so every key operation called on it runs the base
// class's own version. The bodies can stay empty because no data is sent through.
class NoKeyCipher : public YCryptoStream {
public:
    explicit NoKeyCipher(YStream* inner) : YCryptoStream(inner, true) {}
    void EncryptBlock(const uint8*, uint8*) override {}
    void DecryptBlock(const uint8*, uint8*) override {}
};

TEST(YCryptoStreamTest, KeyOperationsThatACipherLacksNameThemselves) {
    YMemoryStream sink;
    NoKeyCipher cipher(&sink);
    struct Case {
        std::function<void()> call;
        const char* phrase;
    };
    // The calls are wrapped so that each runs inside the try block of the loop. They refer to the
    // local cipher and sink, which must outlive the table.
    const Case cases[] = {
        {[&] { cipher.SetKeyLength(64); }, "set crypto key length"},
        {[&] { cipher.GenerateKeys(0); }, "generate crypto-stream keys"},
        {[&] { cipher.RetrieveKey(sink, true); }, "retrieve crypto-stream key"},
        {[&] { cipher.SetKey(sink, false); }, "set crypto-stream key"},
        {[&] { cipher.SetKeyText("x"); }, "set crypto-stream key in text form"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.phrase;
        } catch (const YException& e) {
            EXPECT_EQ(Utf8(e.Message()), std::string("Service \"") + c.phrase + "\" is not implemented.");
            EXPECT_EQ(e.Code(), 1);
        }
    }
}

// What a stream's key looks like from outside: the private key it hands
// out, or the code with which it refuses to.
struct KeyView {
    Bytes key;
    // -1 means that the key was handed out. Comparing this field too tells a refusal from a key
    // that happens to be empty.
    int32 refused = -1;
    bool operator==(const KeyView& o) const { return key == o.key && refused == o.refused; }
};

KeyView ViewKey(YCryptoStream& cipher) {
    KeyView view;
    YMemoryStream out;
    try {
        // Asks for the private key, so a change in any part that is written out shows in the
        // comparison.
        cipher.RetrieveKey(out, true);
        const YSharedBuffer copy = out.GetBufferCopy();
        view.key.assign(copy.Data(), copy.Data() + copy.Size());
    } catch (const YException& e) {
        view.refused = e.Code();
    }
    return view;
}

TEST(YCryptoStreamTest, KeysThatCannotBeDrawnLeaveTheStreamAsItWas) {
    struct Case {
        const char* what;
        std::function<YCryptoStream*(YStream*)> make;
        bool keyed;
    };
    const Case cases[] = {
        {"Blowfish without a key", [](YStream* s) { return new YBlowfishStream(s, true); }, false},
        {"Blowfish with a key",
         [](YStream* s) {
             YBlowfishStream* c = new YBlowfishStream(s, true);
             c->SetKeyText("the key before");
             return c;
         },
         true},
        {"RSA without a key", [](YStream* s) { return new YRSAStream(s, true, 256); }, false},
        {"RSA with a key",
         [](YStream* s) {
             YRSAStream* c = new YRSAStream(s, true, 256);
             c->GenerateKeys(0);
             return c;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YMemoryStream sink;
        // make returns a bare pointer and ownership passes to cipher here. The keyed RSA stream
        // draws its first key during this call, so the failing source may be installed only
        // afterwards.
        std::unique_ptr<YCryptoStream> cipher(c.make(&sink));
        const KeyView before = ViewKey(*cipher);
        {
            ytest_keys::RandomSource failing(ytest_keys::FailingRandom);
            for (int32 flag : {0, 1}) {
                try {
                    cipher->GenerateKeys(flag);
                    ADD_FAILURE() << "no exception, flag " << flag;
                } catch (const YException& e) {
                    EXPECT_EQ(Utf8(e.Message()), "The keys could not be made: the system's random source failed.");
                    EXPECT_EQ(e.Code(), YException::kDataFailure);
                }
            }
        }
        EXPECT_TRUE(ViewKey(*cipher) == before);
        // A stream without a key still refuses to move data; one with a key
        // still enciphers.
        bool refused = false;
        try {
            const Bytes data(64, 'k');
            cipher->Write(data.data(), int32(data.size()));
            cipher->Flush();
        } catch (const YException& e) {
            refused = true;
            EXPECT_EQ(e.Code(), YException::kNotInitialized);
        }
        EXPECT_EQ(!c.keyed, refused);
        // The sink must stay empty for a stream without a key: throwing is not enough if some
        // bytes have already passed through.
        EXPECT_EQ(c.keyed, sink.GetSize() > 0);
    }
}

double PinnedClock() { return 7.5e8 + 0.5; }

TEST(YTimeSeededRandomTest, SequenceFollowsTheLocalSecond) {
    // The time is pinned so that both generators and now take the same reading; otherwise their
    // seeds could differ.
    YPlatform::SetAbsoluteTimeSource(&PinnedClock);
    YTimeSeededRandom a;
    YTimeSeededRandom b;
    YDateTime now;
    now.SetNow();
    // The real clock is back before the first Next, so the sequence has to rest on the seed taken
    // at construction.
    YPlatform::SetAbsoluteTimeSource(nullptr);
    const uint64 t = uint64(now.ToMicroseconds());
    // The arithmetic is unsigned and wraps modulo 2^64. The state keeps all 64 bits from step to
    // step, while Next returns its low 32.
    uint64 s = 0xABCDEF12ull * t * (t + 1);
    for (int i = 0; i < 5; ++i) {
        s = s * 214013ull + 2531011ull;
        const uint32 va = a.Next();
        EXPECT_EQ(va, uint32(s));
        EXPECT_EQ(b.Next(), va);
    }
}

}  // namespace

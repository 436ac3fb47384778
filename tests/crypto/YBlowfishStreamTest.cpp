/*
 * Checks a block cipher stream at two levels: the bare 8-byte transform against published vectors,
 * and whole messages written and read through memory streams. A message test sets a key, writes in
 * pieces, flushes so that the short last block is out, and then reads the stored bytes back
 * through a second stream with the same key. ChainedByHand rebuilds the chaining from the
 * single-block transform and gives the long runs an independent expectation. The key tests cover
 * padding, sources that deliver slowly or too little, refusals that must keep the old key, and
 * keys drawn from the random source.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "crypto/YBlowfishStream.h"
#include "crypto/YCryptoStream.h"
#include "io/YMemoryStream.h"
#include "tests/crypto/YKeySources.h"

namespace {

typedef std::vector<uint8> Bytes;

// Takes two digits for each byte; an odd digit at the end is dropped, since the loop needs a full
// pair.
Bytes Hex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The published form of a block (two big-endian halves) in this cipher's
// byte order (each half least significant byte first).
Bytes Halves(const std::string& hex) {
    // The text must hold 16 digits, because eight bytes are indexed without a check.
    // 4EF997456198DD78 becomes 45 97 F9 4E 78 DD 98 61.
    Bytes b = Hex(hex);
    return Bytes{b[3], b[2], b[1], b[0], b[7], b[6], b[5], b[4]};
}

// Works from a copy of the buffer and not through Read, so no Seek is needed before the call.
Bytes Content(YMemoryStream& stream) {
    const YSharedBuffer copy = stream.GetBufferCopy();
    return Bytes(copy.Data(), copy.Data() + copy.Size());
}

void KeyFromBytes(YBlowfishStream& cipher, const Bytes& key) {
    YMemoryStream source;
    source.Write(key.data(), int32(key.size()));
    // Writing leaves the position at the end; without going back, SetKey would find no bytes to
    // read.
    source.Seek(0, 0);
    cipher.SetKey(source, false);
}

TEST(YBlowfishStreamTest, PublishedVectorsWithTheHalvesStoredLittleEndian) {
    struct Vector {
        const char* key;
        const char* plain;
        const char* coded;
    };
    // Published 8-byte-key vectors; the schedule cycles over the 56-byte key,
    // so a key repeated seven times gives the published result.
    const Vector vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.key);
        Bytes key;
        for (int i = 0; i < 7; ++i) {
            const Bytes k = Hex(v.key);
            key.insert(key.end(), k.begin(), k.end());
        }
        YMemoryStream sink;
        YBlowfishStream cipher(&sink, true);
        KeyFromBytes(cipher, key);
        const Bytes plain = Halves(v.plain);
        // EncryptBlock writes through a bare pointer, so the vector must have its eight bytes
        // beforehand.
        Bytes coded(8);
        cipher.EncryptBlock(plain.data(), coded.data());
        EXPECT_EQ(coded, Halves(v.coded));
        Bytes back(8);
        // A stream opened for writing also serves to decipher a block, because the block transform
        // does not depend on the direction of the stream.
        cipher.DecryptBlock(coded.data(), back.data());
        EXPECT_EQ(back, plain);
    }
}

TEST(YBlowfishStreamTest, TextKeysArePaddedToFiftySixBytes) {
    YMemoryStream sink;
    YBlowfishStream empty(&sink, true);
    empty.SetKeyText("");
    Bytes coded(8);
    const Bytes zero(8, 0);
    empty.EncryptBlock(zero.data(), coded.data());
    EXPECT_EQ(coded, Halves("4EF997456198DD78"));

    // A short key is the zero-padded 56-byte key, not the cipher's usual
    // short key: "abc" differs from "abc" repeated.
    YBlowfishStream shortKey(&sink, true);
    shortKey.SetKeyText("abc");
    YBlowfishStream padded(&sink, true);
    Bytes key(56, 0);
    key[0] = 'a';
    key[1] = 'b';
    key[2] = 'c';
    KeyFromBytes(padded, key);
    Bytes a(8), b(8);
    shortKey.EncryptBlock(zero.data(), a.data());
    padded.EncryptBlock(zero.data(), b.data());
    EXPECT_EQ(a, b);

    // Only the low byte of each character and only the first 56 count.
    YString wide;
    for (int i = 0; i < 60; ++i) {
        // For i = 0 the character is 0x4141, whose low byte is 'A'; the 0x41 in the high byte must
        // have no effect. Sixty characters are appended, so the last four lie beyond the 56 that
        // count.
        const char16 c = char16(0x4100 + 'A' + i % 26);
        wide.AppendChars(&c, 1);
    }
    YBlowfishStream fromWide(&sink, true);
    fromWide.SetKeyText(wide);
    for (int i = 0; i < 56; ++i)
        EXPECT_EQ(fromWide.GetKeyBytes()[i], uint8('A' + i % 26));

    // RetrieveKey gives the padded bytes; SetKey from them gives the same tables.
    YMemoryStream keyBytes;
    shortKey.RetrieveKey(keyBytes, true);
    EXPECT_EQ(Content(keyBytes), key);
    // RetrieveKey has just written the 56 bytes and left the position behind them, so the source
    // must be rewound before it can serve as a key.
    keyBytes.Seek(0, 0);
    YBlowfishStream again(&sink, true);
    again.SetKey(keyBytes, false);
    again.EncryptBlock(zero.data(), b.data());
    EXPECT_EQ(a, b);
}

// A source that hands out at most `piece` bytes per Read, as a socket or a
// decompressor may.
class PieceSource : public YStream {
public:
    PieceSource(Bytes bytes, int32 piece) : bytes_(std::move(bytes)), piece_(piece) {}
    int32 Read(void* data, int32 count) override {
        // The smallest of the request, the piece size and what remains is handed out, so at_
        // cannot pass the end and an exhausted source returns 0.
        const int32 n = std::min({count, piece_, int32(bytes_.size()) - at_});
        std::copy_n(bytes_.begin() + at_, n, static_cast<uint8*>(data));
        at_ += n;
        return n;
    }
    // Tells how far the source was consumed, which shows whether a reader went past the bytes it
    // needed.
    int32 Taken() const { return at_; }

private:
    Bytes bytes_;
    int32 piece_;
    int32 at_ = 0;
};

// Values wrap at 256, and any run of up to 256 bytes has no repeats, so a byte lost or moved while
// reading would show.
Bytes Counting(size_t n, uint8 first) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8(first + i);
    return b;
}

TEST(YBlowfishStreamTest, AKeySourceIsReadUntilItHoldsFiftySixBytes) {
    YMemoryStream sink;
    YBlowfishStream whole(&sink, true);
    KeyFromBytes(whole, Counting(56, 1));
    // The same key coming 5 bytes at a time, with more data behind it that
    // stays unread.
    PieceSource source(Counting(70, 1), 5);
    YBlowfishStream pieces(&sink, true);
    pieces.SetKey(source, false);
    EXPECT_EQ(Bytes(pieces.GetKeyBytes(), pieces.GetKeyBytes() + 56), Counting(56, 1));
    EXPECT_EQ(source.Taken(), 56);
    const Bytes zero(8, 0);
    Bytes a(8), b(8);
    whole.EncryptBlock(zero.data(), a.data());
    pieces.EncryptBlock(zero.data(), b.data());
    EXPECT_EQ(a, b);
}

TEST(YBlowfishStreamTest, AShortKeySourceIsRefusedAndTheKeyKept) {
    struct Case {
        size_t bytes;
        int32 piece;
    } cases[] = {{30, 56}, {0, 56}, {55, 8}};
    const Bytes zero(8, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        YMemoryStream sink;
        YBlowfishStream keyed(&sink, true);
        keyed.SetKeyText("the previous key");
        const Bytes before(keyed.GetKeyBytes(), keyed.GetKeyBytes() + 56);
        Bytes expected(8), coded(8);
        keyed.EncryptBlock(zero.data(), expected.data());

        YBlowfishStream unkeyed(&sink, true);
        // The keyed stream shows that a refusal keeps the old key, the unkeyed one that a partial
        // key is not accepted. Each needs a fresh source, since the first attempt uses it up.
        for (YBlowfishStream* cipher : {&keyed, &unkeyed}) {
            PieceSource source(Counting(c.bytes, 0xA0), c.piece);
            try {
                cipher->SetKey(source, false);
                ADD_FAILURE() << "no exception";
            } catch (const YException& e) {
                EXPECT_EQ(e.Code(), 256);
                const YSharedBuffer text = e.Message().ToUtf8(false);
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.Data()), size_t(text.Size())),
                          "The key holds " + std::to_string(c.bytes) + " bytes where 56 are needed.");
            }
        }
        // The old key and its tables are still the stream's.
        EXPECT_EQ(Bytes(keyed.GetKeyBytes(), keyed.GetKeyBytes() + 56), before);
        // Comparing the key bytes alone would miss tables already rebuilt from the partial key, so
        // a block is enciphered again as well.
        keyed.EncryptBlock(zero.data(), coded.data());
        EXPECT_EQ(coded, expected);
        // A stream without a key still has none.
        uint8 byte = 1;
        try {
            unkeyed.Write(&byte, 1);
            ADD_FAILURE() << "an unkeyed stream took data";
        } catch (const YException& e) {
            EXPECT_EQ(e.Code(), 258);
        }
    }
}

TEST(YBlowfishStreamTest, StreamsOfAnyLengthRoundTripAndOnlyWithTheRightKey) {
    // The lengths lie below, at and above the 8-byte block, with and without a remainder.
    for (int32 length : {0, 1, 7, 8, 13, 16, 100, 1001}) {
        SCOPED_TRACE(length);
        Bytes plain;
        for (int32 i = 0; i < length; ++i) plain.push_back(uint8(i * 7 + 3));
        YMemoryStream coded;
        {
            YBlowfishStream cipher(&coded, true);
            cipher.SetKeyText("secret key");
            // Pieces of 5 bytes meet a block boundary only every 40 bytes, so the stream has to
            // carry partial blocks over from one Write to the next.
            for (int32 at = 0; at < length; at += 5)
                cipher.Write(plain.data() + at, length - at < 5 ? length - at : 5);
            cipher.Flush();
        }
        const Bytes stored = Content(coded);
        // The coded data is exactly as long as the plain data: the short last block is masked, not
        // padded.
        ASSERT_EQ(stored.size(), plain.size());
        // Messages under 8 bytes are stored unchanged whatever the key is, so a difference can be
        // expected only from one full block on. The wrong-key check below has the same limit.
        if (length >= 8) {
            EXPECT_NE(stored, plain);
        }

        for (const char* key : {"secret key", "secret kez"}) {
            YMemoryStream input;
            input.Write(stored.data(), int32(stored.size()));
            input.Seek(0, 0);
            YBlowfishStream reader(&input, false);
            reader.SetKeyText(key);
            // Four spare bytes make the request larger than the data, so the returned count has to
            // report the true length.
            Bytes back(plain.size() + 4);
            const int32 n = reader.Read(back.data(), int32(back.size()));
            back.resize(size_t(n));
            if (std::string(key) == "secret key") {
                EXPECT_EQ(back, plain);
            } else if (length >= 8) {
                EXPECT_NE(back, plain);
            }
        }
    }
}

// Chains by hand over the single-block transform: each full block is
// E(plain XOR previous coded block), the short last block is XORed with the
// last full plain block.
Bytes ChainedByHand(YBlowfishStream& cipher, const Bytes& plain) {
    // With 13 bytes, bytes 0 to 7 are enciphered as one block and bytes 8 to 12 are XORed with
    // plain bytes 0 to 4. Below 8 bytes the loop does not run, lastPlain is still zero and the
    // data comes out unchanged.
    Bytes coded(plain.size());
    uint8 previous[8] = {}, lastPlain[8] = {};
    size_t at = 0;
    for (; at + 8 <= plain.size(); at += 8) {
        uint8 block[8];
        for (int i = 0; i < 8; ++i) block[i] = plain[at + i] ^ previous[i];
        cipher.EncryptBlock(block, coded.data() + at);
        // Two different blocks are carried on: the coded one feeds the next full block, the plain
        // one masks the tail.
        std::copy(coded.begin() + std::ptrdiff_t(at), coded.begin() + std::ptrdiff_t(at + 8), previous);
        std::copy(plain.begin() + std::ptrdiff_t(at), plain.begin() + std::ptrdiff_t(at + 8), lastPlain);
    }
    for (size_t i = 0; at + i < plain.size(); ++i) coded[at + i] = plain[at + i] ^ lastPlain[i];
    return coded;
}

TEST(YBlowfishStreamTest, LongWritesAndReadsChainAsBlockByBlock) {
    // Long pieces are enciphered in runs of many blocks, short ones block by
    // block; mixing them switches between the two in mid-chain.
    const std::vector<int32> pieces[] = {{5}, {1 << 16}, {3, 4096, 1, 20000, 7, 8, 999}};
    // 16384 + 29 is 2051 full blocks and a tail of 5 bytes; 16 is the one length here without a
    // tail.
    for (int32 length : {9, 16, 1001, 16384 + 29}) {
        SCOPED_TRACE(length);
        Bytes plain(static_cast<size_t>(length));
        // i * 11 alone would repeat every 256 bytes. Adding i / 300 breaks that period, so blocks
        // taken from the wrong place do not pass unnoticed.
        for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8(i * 11 + i / 300);
        YMemoryStream unused;
        YBlowfishStream single(&unused, true);
        single.SetKeyText("run key");
        const Bytes expected = ChainedByHand(single, plain);
        for (const std::vector<int32>& piece : pieces) {
            SCOPED_TRACE(piece.size());
            YMemoryStream coded;
            {
                YBlowfishStream cipher(&coded, true);
                cipher.SetKeyText("run key");
                size_t at = 0;
                for (size_t i = 0; at < plain.size(); ++i) {
                    const size_t n = std::min(size_t(piece[i % piece.size()]), plain.size() - at);
                    cipher.Write(plain.data() + at, int32(n));
                    at += n;
                }
                cipher.Flush();
            }
            EXPECT_EQ(Content(coded), expected);

            coded.Seek(0, 0);
            YBlowfishStream reader(&coded, false);
            reader.SetKeyText("run key");
            Bytes back;
            // The buffer holds 1 << 16 bytes, as many as the largest piece asked for below.
            Bytes buffer(1 << 16);
            for (size_t i = 0;; ++i) {
                const int32 want = piece[i % piece.size()];
                const int32 n = reader.Read(buffer.data(), want);
                back.insert(back.end(), buffer.begin(), buffer.begin() + n);
                // A Read that returns less than was asked marks the end of the data. A full one
                // says nothing about the end, so the loop goes on even if exactly everything has
                // been read, and then gets 0.
                if (n < want) break;
            }
            EXPECT_EQ(back, plain);
        }
    }
}

TEST(YBlowfishStreamTest, AShortStreamIsOnlyMasked) {
    // Fewer than 8 bytes are XORed with zeros: stored as they are.
    const Bytes plain{1, 2, 3, 4, 5};
    YMemoryStream coded;
    YBlowfishStream cipher(&coded, true);
    cipher.SetKeyText("k");
    cipher.Write(plain.data(), 5);
    cipher.Flush();
    EXPECT_EQ(Content(coded), plain);
}

TEST(YBlowfishStreamTest, UnkeyedStreamsAndUnsupportedOperationsAreRefused) {
    YMemoryStream sink;
    YBlowfishStream cipher(&sink, true);
    uint8 b = 1;
    try {
        cipher.Write(&b, 1);
        ADD_FAILURE();
    } catch (const YException& e) {
        // This is the same refusal that the tests over several ciphers check as
        // YException::kNotInitialized.
        EXPECT_EQ(e.Code(), 258);
    }
    try {
        // The key of this cipher has a fixed 56 bytes, so setting a length is refused, with the
        // phrase that the base class uses.
        cipher.SetKeyLength(128);
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), 1);
        const YSharedBuffer text = e.Message().ToUtf8(false);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.Data()), size_t(text.Size())),
                  "Service \"set crypto key length\" is not implemented.");
    }
}

Bytes KeyOf(const YBlowfishStream& cipher) {
    return Bytes(cipher.GetKeyBytes(), cipher.GetKeyBytes() + YBlowfishStream::kKeyBytes);
}

TEST(YBlowfishStreamTest, GeneratedKeysComeFromTheRandomSourceNotTheClock) {
    {
        ytest_keys::HeldClock held;
        // Equal keys collapse in a set, so a size of 64 means that no two of the 64 keys were the
        // same, although the clock was held throughout.
        std::set<Bytes> keys;
        for (int32 i = 0; i < 64; ++i) {
            YMemoryStream sink;
            YBlowfishStream cipher(&sink, true);
            cipher.GenerateKeys(i % 2);  // the flag is ignored
            keys.insert(KeyOf(cipher));
        }
        EXPECT_EQ(64u, keys.size());
    }

    // The key is the source's 56 bytes as they come, and enciphers as the
    // same bytes set as a key do.
    Bytes drawn(YBlowfishStream::kKeyBytes);
    for (size_t i = 0; i < drawn.size(); ++i) drawn[i] = uint8(3 * i + 1);
    // The bytes are put in place before the source that hands them out is installed, so no draw
    // can come in between.
    ytest_keys::SetFixedBytes(drawn);
    ytest_keys::RandomSource fixed(ytest_keys::FixedRandom);
    YMemoryStream a, b;
    YBlowfishStream generated(&a, true), set(&b, true);
    generated.GenerateKeys(0);
    EXPECT_EQ(drawn, KeyOf(generated));
    KeyFromBytes(set, drawn);
    const char plain[] = "twenty-one characters";
    // The 21 characters, without the terminating zero, make two full blocks and a tail of 5 bytes,
    // so both the chaining and the masking are compared.
    generated.Write(plain, 21);
    set.Write(plain, 21);
    generated.Flush();
    set.Flush();
    EXPECT_EQ(Content(a), Content(b));
}

}  // namespace

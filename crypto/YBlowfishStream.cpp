/*
 * Encrypts and decrypts a stream in 8-byte Blowfish blocks, chained as CBC unless another block
 * modification is set. SetKeyText, SetKey and GenerateKeys all end in KeySchedule, which expands
 * key_ into the subkeys p_ and the boxes s_; until one of them has run, Read and Write throw.
 * EncodeBlocks and DecodeBlocks handle plain CBC themselves on 32-bit halves and leave other cases
 * to YCryptoStream. Both paths share the last blocks stored in the chain object, so they must
 * leave it in the same state.
 */
#include "crypto/YBlowfishStream.h"

#include <string.h>

#include <typeinfo>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "crypto/YBlowfishTables.h"

namespace {

// The halves are stored least significant byte first, the host's order here.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the block halves are read in host order");

inline uint32 LoadLittle(const uint8* p) {
    uint32 v;
    // The pointer may have any alignment; memcpy is valid there, where a cast to a word pointer
    // would not be.
    memcpy(&v, p, 4);
    return v;
}

inline void StoreLittle(uint8* p, uint32 v) { memcpy(p, &v, 4); }

}  // namespace

YBlowfishStream::YBlowfishStream(YStream* inner, bool direction) : YCryptoStream(inner, direction) {
    SetBlockModification(new CBCBlockModification);
    SetBlockSizes(8, 8);
}

YBlowfishStream::~YBlowfishStream() {
    // Has to happen in this destructor: once the base destructor runs, virtual calls no longer
    // reach this class's cipher. Without a key nothing can have been written, as Write throws
    // first.
    if (keyed_)
        FlushPending();
}

void YBlowfishStream::CheckKeyed() const {
    if (!keyed_)
        throw YException(YString(), YTranslate("Cipher key has not been set."), YException::kNotInitialized);
}

void YBlowfishStream::Write(const void* data, int32 count) {
    CheckKeyed();
    YCryptoStream::Write(data, count);
}

int32 YBlowfishStream::Read(void* data, int32 count) {
    CheckKeyed();
    return YCryptoStream::Read(data, count);
}

void YBlowfishStream::SetKeyText(const YString& text) {
    memset(key_, 0, sizeof(key_));
    const int32 n = text.Length() < kKeyBytes ? text.Length() : kKeyBytes;
    for (int32 i = 0; i < n; ++i)
        key_[i] = uint8(text.CharAt(i));
    KeySchedule();
}

void YBlowfishStream::SetKey(YStream& source, bool privateKey) {
    // Read whole before the key changes: a short source leaves the old key.
    uint8 key[kKeyBytes];
    int32 got = 0;
    // A stream may deliver fewer bytes than asked for, so reading goes on until the key is full or
    // nothing more comes.
    while (got < kKeyBytes) {
        const int32 n = source.Read(key + got, kKeyBytes - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (got < kKeyBytes)
        throw YException(YString(),
                         YFormat::Create(YTranslate("The key holds {0} bytes where {1} are needed."))
                             .ArgInt64(got)
                             .ArgInt64(kKeyBytes)
                             .GetResult(),
                         YException::kDataFailure);
    memcpy(key_, key, sizeof(key_));
    KeySchedule();
}

// Writes the raw key bytes in the form SetKey reads. The flag makes no difference in either
// method, since a symmetric cipher has one key for both directions.
void YBlowfishStream::RetrieveKey(YStream& target, bool privateKey) { target.Write(key_, kKeyBytes); }

void YBlowfishStream::GenerateKeys(int32 flag) {
    // Drawn aside, so that a failed draw leaves the key as it was.
    uint8 drawn[kKeyBytes];
    YFillKeyRandom(drawn, kKeyBytes);
    memcpy(key_, drawn, kKeyBytes);
    KeySchedule();
}

void YBlowfishStream::Encipher(uint32& l, uint32& r) const {
#define Y_ROUND(i)          \
    l ^= p_[i];             \
    r ^= F(l);              \
    std::swap(l, r);
    Y_ROUND(0) Y_ROUND(1) Y_ROUND(2) Y_ROUND(3) Y_ROUND(4) Y_ROUND(5) Y_ROUND(6) Y_ROUND(7)
    Y_ROUND(8) Y_ROUND(9) Y_ROUND(10) Y_ROUND(11) Y_ROUND(12) Y_ROUND(13) Y_ROUND(14) Y_ROUND(15)
    std::swap(l, r);
    // The swap just above undoes the one at the end of the last round, so the final two subkeys
    // meet the halves in the order Decipher expects.
    r ^= p_[16];
    l ^= p_[17];
}

void YBlowfishStream::Decipher(uint32& l, uint32& r) const {
    // The same rounds with the subkeys in reverse order. F needs no inverse: XORing the same value
    // a second time removes it.
    Y_ROUND(17) Y_ROUND(16) Y_ROUND(15) Y_ROUND(14) Y_ROUND(13) Y_ROUND(12) Y_ROUND(11) Y_ROUND(10)
    Y_ROUND(9) Y_ROUND(8) Y_ROUND(7) Y_ROUND(6) Y_ROUND(5) Y_ROUND(4) Y_ROUND(3) Y_ROUND(2)
#undef Y_ROUND
    std::swap(l, r);
    r ^= p_[1];
    l ^= p_[0];
}

// Must give the same result as two Decipher calls. The rounds are interleaved because the blocks
// do not depend on each other, which lets the processor overlap their work.
void YBlowfishStream::DecipherTwo(uint32& l0, uint32& r0, uint32& l1, uint32& r1) const {
#define Y_ROUND(i)     \
    l0 ^= p_[i];       \
    l1 ^= p_[i];       \
    r0 ^= F(l0);       \
    r1 ^= F(l1);       \
    std::swap(l0, r0); \
    std::swap(l1, r1);
    Y_ROUND(17) Y_ROUND(16) Y_ROUND(15) Y_ROUND(14) Y_ROUND(13) Y_ROUND(12) Y_ROUND(11) Y_ROUND(10)
    Y_ROUND(9) Y_ROUND(8) Y_ROUND(7) Y_ROUND(6) Y_ROUND(5) Y_ROUND(4) Y_ROUND(3) Y_ROUND(2)
#undef Y_ROUND
    std::swap(l0, r0);
    std::swap(l1, r1);
    r0 ^= p_[1];
    l0 ^= p_[0];
    r1 ^= p_[1];
    l1 ^= p_[0];
}

void YBlowfishStream::EncryptBlock(const uint8* plain, uint8* coded) {
    // Both halves are loaded before anything is stored, so the two pointers may be equal.
    uint32 l = LoadLittle(plain);
    uint32 r = LoadLittle(plain + 4);
    Encipher(l, r);
    StoreLittle(coded, l);
    StoreLittle(coded + 4, r);
}

void YBlowfishStream::DecryptBlock(const uint8* coded, uint8* plain) {
    uint32 l = LoadLittle(coded);
    uint32 r = LoadLittle(coded + 4);
    Decipher(l, r);
    StoreLittle(plain, l);
    StoreLittle(plain + 4, r);
}

YBufferingStream::CBCBlockModification* YBlowfishStream::OwnChain() const {
    BlockModificationProcessor* processor = GetBlockModification();
    // Compares the exact type, because a derived class could chain differently and the direct path
    // would bypass its overrides.
    if (typeid(*processor) != typeid(CBCBlockModification))
        return nullptr;
    CBCBlockModification* chain = static_cast<CBCBlockModification*>(processor);
    return chain->ChainLength() == 8 ? chain : nullptr;
}

void YBlowfishStream::EncodeBlocks(const uint8* plain, uint8* coded, int32 count) {
    CBCBlockModification* chain = OwnChain();
    // The direct path needs at least one block: at its end it reads the 8 bytes before the
    // advanced pointers.
    if (chain == nullptr || count < 1) {
        YCryptoStream::EncodeBlocks(plain, coded, count);
        return;
    }
    // The halves are XORed as words: the same bytes as XORing byte by byte.
    uint32 l = LoadLittle(chain->LastCoded());
    uint32 r = LoadLittle(chain->LastCoded() + 4);
    for (int32 i = 0; i < count; ++i, plain += 8, coded += 8) {
        // After each pass l and r hold the block just coded, which is the value CBC mixes into the
        // next plain block, so nothing has to be reloaded.
        l ^= LoadLittle(plain);
        r ^= LoadLittle(plain + 4);
        Encipher(l, r);
        StoreLittle(coded, l);
        StoreLittle(coded + 4, r);
    }
    memcpy(chain->LastPlain(), plain - 8, 8);
    memcpy(chain->LastCoded(), coded - 8, 8);
}

void YBlowfishStream::DecodeBlocks(const uint8* coded, uint8* plain, int32 count) {
    CBCBlockModification* chain = OwnChain();
    if (chain == nullptr || count < 1) {
        YCryptoStream::DecodeBlocks(coded, plain, count);
        return;
    }
    uint32 previousL = LoadLittle(chain->LastCoded());
    uint32 previousR = LoadLittle(chain->LastCoded() + 4);
    // Deciphering does not wait on the block before: two blocks at a time.
    int32 i = 0;
    // Five blocks make two pairs here and leave one for the loop below. The buffers must not
    // overlap, since coded is read again after the first plain half is stored.
    for (; i + 2 <= count; i += 2, plain += 16, coded += 16) {
        uint32 l0 = LoadLittle(coded), r0 = LoadLittle(coded + 4);
        uint32 l1 = LoadLittle(coded + 8), r1 = LoadLittle(coded + 12);
        DecipherTwo(l0, r0, l1, r1);
        StoreLittle(plain, l0 ^ previousL);
        StoreLittle(plain + 4, r0 ^ previousR);
        StoreLittle(plain + 8, l1 ^ LoadLittle(coded));
        StoreLittle(plain + 12, r1 ^ LoadLittle(coded + 4));
        // The second block of the pair becomes the chain value for whatever follows.
        previousL = LoadLittle(coded + 8);
        previousR = LoadLittle(coded + 12);
    }
    for (; i < count; ++i, plain += 8, coded += 8) {
        // Kept apart because Decipher overwrites its arguments, while the coded halves are still
        // needed for the next block.
        const uint32 codedL = LoadLittle(coded);
        const uint32 codedR = LoadLittle(coded + 4);
        uint32 l = codedL;
        uint32 r = codedR;
        Decipher(l, r);
        StoreLittle(plain, l ^ previousL);
        StoreLittle(plain + 4, r ^ previousR);
        previousL = codedL;
        previousR = codedR;
    }
    memcpy(chain->LastPlain(), plain - 8, 8);
    // Lets the next call continue the chain where this one stopped.
    memcpy(chain->LastCoded(), coded - 8, 8);
}

void YBlowfishStream::KeySchedule() {
    // Starts from the constants each time, so nothing of an earlier key remains in the tables.
    memcpy(p_, kYBlowfishInitialP, sizeof(p_));
    memcpy(s_, kYBlowfishInitialS, sizeof(s_));
    for (int32 i = 0; i < 18; ++i) {
        const int32 b = 4 * i;
        // Key bytes enter with the first one in the top byte, unlike the data blocks. The modulo
        // repeats a short key: with 16 bytes, entry 4 starts again at byte 0.
        p_[i] ^= (uint32(key_[b % kKeyBytes]) << 24) | (uint32(key_[(b + 1) % kKeyBytes]) << 16) |
                 (uint32(key_[(b + 2) % kKeyBytes]) << 8) | uint32(key_[(b + 3) % kKeyBytes]);
    }
    uint32 l = 0;
    uint32 r = 0;
    for (int32 i = 0; i < 18; i += 2) {
        // Each result replaces table entries that the following call already uses, and l and r run
        // on into the boxes. The order is therefore part of the algorithm: 9 calls here and 512
        // below.
        Encipher(l, r);
        p_[i] = l;
        p_[i + 1] = r;
    }
    for (int32 box = 0; box < 4; ++box) {
        for (int32 i = 0; i < 256; i += 2) {
            Encipher(l, r);
            s_[box][i] = l;
            s_[box][i + 1] = r;
        }
    }
    // Set last, once the tables are complete. The chain's stored blocks are not reset by a new
    // key.
    keyed_ = true;
}

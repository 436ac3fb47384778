#pragma once

#include "core/YTypes.h"
#include "crypto/YBigInteger.h"
#include "crypto/YCryptoStream.h"

// Plain RSA over blocks, without randomised padding. For a key of L bytes
// (the modulus width rounded up to 64 bits) plain blocks hold L/2 bytes and
// coded blocks L bytes, so every plain value lies below the modulus; the last
// plain block is padded with zeros, which reading hands back as data.
// Numbers are 32-bit words, least significant first, each least significant
// byte first.
//
// A key file holds the modulus and then one exponent, L bytes each; neither
// the key length nor the kind of key is recorded in it.
class YRSAStream : public YCryptoStream {
public:
    static constexpr int32 kMaxKeyBits = 6400;

    // keyBits 0 leaves the stream without a key length.
    YRSAStream(YStream* inner, bool direction, int32 keyBits);
    // Writes a pending partial block; errors are swallowed.
    ~YRSAStream() override;

    // 1 to 6400 bits; others are refused (code 2). Sizes the blocks and the
    // numbers (new words zero, low words kept).
    void SetKeyLength(int32 bits) override;
    // A new key pair of the current length; flag 0 takes the public exponent
    // 65537, any other flag a random prime of the modulus width.
    void GenerateKeys(int32 flag) override;
    // The modulus, then the private or the public exponent.
    void RetrieveKey(YStream& target, bool privateKey) override;
    // Reads the modulus and one exponent, 2L bytes, and leaves what follows.
    // Numbers that cannot be a key of this length and kind, as GenerateKeys
    // makes them, are refused (code 256) and the key stays as it was: the
    // modulus must be odd with its top bit set, a private exponent odd, below
    // the modulus and wider than half of it, a public one 65537 or a probable
    // prime with its two top bits set. These checks read the numbers' form
    // only, since the file records neither kind nor length, so some keys of
    // the wrong kind or length are taken: a drawn public exponent below the
    // modulus reads as a private one, and the first half of a longer key
    // (its modulus, read as modulus and exponent) can have the right form.
    void SetKey(YStream& source, bool privateKey) override;

    void EncryptBlock(const uint8* plain, uint8* coded) override;
    // A block whose result does not fit a plain block was not enciphered
    // with the matching key: refused (code 256).
    void DecryptBlock(const uint8* coded, uint8* plain) override;

    // L in bytes; 0 before SetKeyLength.
    int32 GetKeyLength() const { return keyLength_; }

private:
    void CheckKeyLength() const;

    int32 keyLength_ = 0;
    YBigInteger e_;
    YBigInteger d_;
    YBigInteger n_;
    YBigInteger x_;
    YBigInteger y_;
};

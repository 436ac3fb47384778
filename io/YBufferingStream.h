#pragma once

#include "core/YByteBuffer.h"
#include "core/YTypes.h"
#include "io/YStream.h"

// Turns a byte stream into fixed-size blocks and back: written bytes collect
// into a plain block of P bytes, each full plain block becomes one coded
// block of C bytes through the subclass's transform and goes to the inner
// stream; reading does the reverse. A block modification processor prepares
// and finishes every block (zero padding by default, chaining for ciphers).
//
// After the last Write, call Flush to write the last partial block. A
// concrete subclass's destructor calls FlushPending, so that bytes still
// held are not lost when a caller forgets it.
class YBufferingStream : public YStream {
public:
    // Prepares and finishes each block around the transform. The default
    // pads a partial last block with zeros.
    class BlockModificationProcessor {
    public:
        BlockModificationProcessor() {}
        virtual ~BlockModificationProcessor() {}
        virtual void Init(int32 plainSize, int32 codedSize);
        // Prepares a plain block holding length bytes; false: write the
        // length bytes untransformed.
        virtual bool PrepareEncode(uint8* block, int32& length);
        virtual void FinishEncode(uint8* coded);
        // Prepares a coded block of length bytes; false: hand the length
        // bytes out untransformed.
        virtual bool PrepareDecode(uint8* block, int32& length);
        virtual void FinishDecode(uint8* plain);

    protected:
        int32 plainSize_ = 0;
        int32 codedSize_ = 0;
    };

    // Cipher-block chaining from a zero vector; a partial last block is not
    // transformed but XORed with the last full plain block, so the coded
    // data is exactly as long as the plain data.
    class CBCBlockModification : public BlockModificationProcessor {
    public:
        void Init(int32 plainSize, int32 codedSize) override;
        bool PrepareEncode(uint8* block, int32& length) override;
        void FinishEncode(uint8* coded) override;
        bool PrepareDecode(uint8* block, int32& length) override;
        void FinishDecode(uint8* plain) override;

        // The chain, for ciphers that chain whole runs of blocks themselves:
        // the last full plain block and the last coded block, ChainLength()
        // bytes each.
        int32 ChainLength() const { return chainLength_; }
        uint8* LastPlain() { return x_.Data(); }
        uint8* LastCoded() { return y_.Data(); }

    private:
        int32 chainLength_ = 0;
        YByteBuffer x_;
        YByteBuffer y_;
        int32 lastLength_ = 0;
    };

    // direction: true when made for writing; kept for the subclasses.
    YBufferingStream(YStream* inner, bool direction);
    ~YBufferingStream() override;
    YBufferingStream(const YBufferingStream&) = delete;
    YBufferingStream& operator=(const YBufferingStream&) = delete;

    // Sizes the two blocks, drops pending bytes and restarts the processor.
    void SetBlockSizes(int32 plainSize, int32 codedSize);
    // Takes ownership of the processor (null: a new default one).
    void SetBlockModification(BlockModificationProcessor* processor);

    void Write(const void* data, int32 count) override;
    int32 Read(void* data, int32 count) override;
    // Writes the pending partial block; nothing when no written bytes wait.
    void Flush() override;

    // Plain block of P bytes to coded block of C bytes, and back.
    virtual void EncryptBlock(const uint8* plain, uint8* coded) = 0;
    virtual void DecryptBlock(const uint8* coded, uint8* plain) = 0;

    bool GetDirection() const { return direction_; }
    YStream* GetSubStream() override { return inner_; }

protected:
    // Flush for destructors: errors are swallowed there.
    void FlushPending() noexcept;

    BlockModificationProcessor* GetBlockModification() const { return processor_; }

    // Whole blocks that the caller's data holds go through these in runs,
    // with one Write or Read of the inner stream per run, when the processor
    // is one of the two above (both take every full block). The base codes
    // block by block through the processor and the block transform, exactly
    // as single blocks; a cipher may do the same work in one loop.
    virtual void EncodeBlocks(const uint8* plain, uint8* coded, int32 count);
    virtual void DecodeBlocks(const uint8* coded, uint8* plain, int32 count);

private:
    void CheckSizes() const;
    void WriteBlock(int32 length);
    bool CodesRuns() const;
    int32 RunBlocks() const;
    // Hands out the coded block of n bytes the inner stream gave, as
    // decoded or as left untransformed; returns the bytes handed out.
    int32 HandOutBlock(int32 n, uint8* out, int32 remaining);

    bool direction_;
    YStream* inner_;
    YByteBuffer plain_;
    YByteBuffer coded_;
    YByteBuffer run_;
    int32 plainIndex_ = 0;
    int32 codedIndex_ = 0;
    // The length PrepareDecode left for an untransformed block.
    int32 codedLength_ = 0;
    // True while the plain block holds written bytes (not decoded ones).
    bool writePending_ = false;
    BlockModificationProcessor* processor_ = nullptr;
};

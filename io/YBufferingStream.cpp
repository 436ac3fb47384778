/*
 * Cuts written bytes into plain blocks, codes them through a virtual transform and passes the
 * result to the inner stream; Read pulls coded blocks and undoes this. The modification processor
 * prepares a block before the transform and finishes it afterwards, or has it passed on
 * untransformed. SetBlockSizes has to come before Write or Read, as it sizes the buffers and
 * provides the processor. The plain buffer serves both directions: writePending_ tells whether
 * plainIndex_ counts bytes collected for writing or bytes already handed out by Read.
 */
#include "io/YBufferingStream.h"

#include <string.h>

#include <typeinfo>

#include "core/YException.h"
#include "core/YTranslation.h"

// --- Processors --------------------------------------------------------------

void YBufferingStream::BlockModificationProcessor::Init(int32 plainSize, int32 codedSize) {
    plainSize_ = plainSize;
    codedSize_ = codedSize;
}

// The padding is not recorded: 5 bytes in a 16-byte block are coded as 16, and reading gives back
// all 16, with 11 zeros at the end.
bool YBufferingStream::BlockModificationProcessor::PrepareEncode(uint8* block, int32& length) {
    if (length < plainSize_)
        memset(block + length, 0, size_t(plainSize_ - length));
    return true;
}

void YBufferingStream::BlockModificationProcessor::FinishEncode(uint8* coded) {}

bool YBufferingStream::BlockModificationProcessor::PrepareDecode(uint8* block, int32& length) { return true; }

void YBufferingStream::BlockModificationProcessor::FinishDecode(uint8* plain) {}

// Runs again whenever sizes are set or the processor is installed, and each time the chain
// restarts from zeros.
void YBufferingStream::CBCBlockModification::Init(int32 plainSize, int32 codedSize) {
    BlockModificationProcessor::Init(plainSize, codedSize);
    // The sizes may differ, so only the bytes that both blocks have are chained: 16 for a plain
    // block of 16 and a coded one of 20.
    chainLength_ = plainSize < codedSize ? plainSize : codedSize;
    x_.Resize(chainLength_);
    y_.Resize(chainLength_);
    if (chainLength_ > 0) {
        memset(x_.Data(), 0, size_t(chainLength_));
        memset(y_.Data(), 0, size_t(chainLength_));
    }
}

bool YBufferingStream::CBCBlockModification::PrepareEncode(uint8* block, int32& length) {
    lastLength_ = length;
    uint8* x = x_.Data();
    if (length < plainSize_) {
        // Never beyond the chain, whatever the sizes.
        const int32 n = length < chainLength_ ? length : chainLength_;
        for (int32 i = 0; i < n; ++i)
            block[i] ^= x[i];
        return false;
    }
    const uint8* y = y_.Data();
    for (int32 i = 0; i < chainLength_; ++i) {
        // Kept before the XOR changes it: a partial last block is XORed with this plain block,
        // which the decoding side also has by then.
        x[i] = block[i];
        block[i] ^= y[i];
    }
    return true;
}

// The coded block just made is what the next full plain block is XORed with.
void YBufferingStream::CBCBlockModification::FinishEncode(uint8* coded) {
    if (chainLength_ > 0)
        memcpy(y_.Data(), coded, size_t(chainLength_));
}

bool YBufferingStream::CBCBlockModification::PrepareDecode(uint8* block, int32& length) {
    lastLength_ = length;
    uint8* x = x_.Data();
    if (length < codedSize_) {
        const int32 n = length < chainLength_ ? length : chainLength_;
        for (int32 i = 0; i < n; ++i)
            block[i] ^= x[i];
        return false;
    }
    // x_ only lends its space here: it carries the coded block past the transform to FinishDecode,
    // which moves it to y_ and leaves the plain block in x_.
    if (chainLength_ > 0)
        memcpy(x, block, size_t(chainLength_));
    return true;
}

void YBufferingStream::CBCBlockModification::FinishDecode(uint8* plain) {
    uint8* x = x_.Data();
    uint8* y = y_.Data();
    for (int32 i = 0; i < chainLength_; ++i) {
        // Undoes the XOR with the previous coded block: 0x3C from the transform and 0x0F in y give
        // 0x33. Then y has to take the coded byte from x before x is overwritten with the plain
        // one.
        const uint8 p = plain[i] ^ y[i];
        plain[i] = p;
        y[i] = x[i];
        x[i] = p;
    }
}

// --- The stream ----------------------------------------------------------------

YBufferingStream::YBufferingStream(YStream* inner, bool direction) : direction_(direction), inner_(inner) {}

// Held bytes cannot be written here: the subclass part with the block transform is already
// destroyed, so the subclass's own destructor has to call FlushPending.
YBufferingStream::~YBufferingStream() { delete processor_; }

void YBufferingStream::SetBlockSizes(int32 plainSize, int32 codedSize) {
    if (plainSize < 1 || codedSize < 1)
        throw YException(YString(), YString("Block sizes must be positive."), YException::kInvalidArgument);
    plain_.Resize(plainSize);
    coded_.Resize(codedSize);
    plainIndex_ = 0;
    codedIndex_ = 0;
    codedLength_ = 0;
    writePending_ = false;
    // A processor installed earlier is kept and only restarted with the new sizes.
    if (!processor_)
        processor_ = new BlockModificationProcessor;
    processor_->Init(plainSize, codedSize);
}

void YBufferingStream::SetBlockModification(BlockModificationProcessor* processor) {
    delete processor_;
    processor_ = processor ? processor : new BlockModificationProcessor;
    // Without sizes there is nothing to pass on yet; SetBlockSizes then calls Init itself.
    if (plain_.Size() > 0 && coded_.Size() > 0)
        processor_->Init(plain_.Size(), coded_.Size());
}

// The sizes are only set together with a processor, so passing this check also means that
// processor_ is not null.
void YBufferingStream::CheckSizes() const {
    if (plain_.Size() <= 0 || coded_.Size() <= 0)
        throw YException(YString(), YTranslate("Buffering stream has not been initialized."),
                         YException::kNotInitialized);
}

void YBufferingStream::WriteBlock(int32 length) {
    // The processor may change the length; the changed value counts only for a block written
    // untransformed.
    int32 n = length;
    if (processor_->PrepareEncode(plain_.Data(), n)) {
        EncryptBlock(plain_.Data(), coded_.Data());
        processor_->FinishEncode(coded_.Data());
        inner_->Write(coded_.Data(), coded_.Size());
    } else {
        inner_->Write(plain_.Data(), n);
    }
}

namespace {

// Runs of blocks are coded this many bytes at a time.
const int32 kRunBytes = 16384;

}  // namespace

// Compares exact types, so a class derived from either processor goes block by block. EncodeBlocks
// and DecodeBlocks ignore what PrepareEncode and PrepareDecode return, which is right only for
// processors that accept every full block.
bool YBufferingStream::CodesRuns() const {
    const std::type_info& kind = typeid(*processor_);
    return kind == typeid(BlockModificationProcessor) || kind == typeid(CBCBlockModification);
}

// Plain blocks of 16 and coded blocks of 20 bytes give 16384 / 20 = 819 blocks a run. Blocks of
// 16384 bytes or more go one at a time, so the result is never 0.
int32 YBufferingStream::RunBlocks() const {
    const int32 larger = plain_.Size() > coded_.Size() ? plain_.Size() : coded_.Size();
    return larger < kRunBytes ? kRunBytes / larger : 1;
}

void YBufferingStream::EncodeBlocks(const uint8* plain, uint8* coded, int32 count) {
    const int32 p = plain_.Size();
    const int32 c = coded_.Size();
    for (int32 i = 0; i < count; ++i) {
        // The processor works on the block in place.
        memcpy(plain_.Data(), plain + i * p, size_t(p));
        int32 n = p;
        processor_->PrepareEncode(plain_.Data(), n);
        EncryptBlock(plain_.Data(), coded + i * c);
        processor_->FinishEncode(coded + i * c);
    }
}

void YBufferingStream::DecodeBlocks(const uint8* coded, uint8* plain, int32 count) {
    const int32 p = plain_.Size();
    const int32 c = coded_.Size();
    for (int32 i = 0; i < count; ++i) {
        // Copied because PrepareDecode may change the block in place, and the coded data passed in
        // is const.
        memcpy(coded_.Data(), coded + i * c, size_t(c));
        int32 n = c;
        processor_->PrepareDecode(coded_.Data(), n);
        DecryptBlock(coded_.Data(), plain + i * p);
        processor_->FinishDecode(plain + i * p);
    }
}

// With 16-byte blocks and one of the two standard processors, 40 bytes go out as one run of two
// blocks and leave 8 held; 10 more fill and write the held block and leave 2.
void YBufferingStream::Write(const void* data, int32 count) {
    CheckSizes();
    const uint8* p = static_cast<const uint8*>(data);
    const int32 size = plain_.Size();
    while (count > 0) {
        // With no written bytes pending, plainIndex_ can only be a read position, so decoded bytes
        // not yet handed out are dropped here.
        if (!writePending_)
            plainIndex_ = 0;
        // A run can start only at a block boundary, since bytes already held come earlier in the
        // data.
        if (plainIndex_ == 0 && count >= size && CodesRuns()) {
            const int32 whole = count / size;
            const int32 blocks = whole < RunBlocks() ? whole : RunBlocks();
            const int32 codedBytes = blocks * coded_.Size();
            if (run_.Size() < codedBytes)
                run_.Resize(codedBytes);
            EncodeBlocks(p, run_.Data(), blocks);
            inner_->Write(run_.Data(), codedBytes);
            p += blocks * size;
            count -= blocks * size;
            writePending_ = false;
            continue;
        }
        const int32 space = size - plainIndex_;
        if (count < space) {
            memcpy(plain_.Data() + plainIndex_, p, size_t(count));
            plainIndex_ += count;
            writePending_ = true;
            return;
        }
        memcpy(plain_.Data() + plainIndex_, p, size_t(space));
        plainIndex_ = size;
        writePending_ = true;
        WriteBlock(size);
        p += space;
        count -= space;
        plainIndex_ = 0;
        writePending_ = false;
    }
}

// Closes the held block early, so it belongs at the end of the data: bytes written later begin a
// new block. The inner stream's own Flush is not called.
void YBufferingStream::Flush() {
    if (!writePending_ || plainIndex_ <= 0)
        return;
    WriteBlock(plainIndex_);
    plainIndex_ = 0;
    codedIndex_ = 0;
    writePending_ = false;
}

void YBufferingStream::FlushPending() noexcept {
    try {
        Flush();
    } catch (...) {
    }
}

// Hands out what an earlier Read left over, then new blocks. The result is less than count only
// when the inner stream gives nothing more.
int32 YBufferingStream::Read(void* data, int32 count) {
    CheckSizes();
    if (count < 1)
        return 0;
    uint8* out = static_cast<uint8*>(data);
    int32 remaining = count;
    const int32 plainSize = plain_.Size();
    if (!writePending_ && plainIndex_ > 0) {
        // The bytes from plainIndex_ to the end of the block were decoded earlier but not asked
        // for yet.
        int32 k = plainSize - plainIndex_;
        if (k > remaining)
            k = remaining;
        memcpy(out, plain_.Data() + plainIndex_, size_t(k));
        out += k;
        if (k == remaining) {
            plainIndex_ += k;
            if (plainIndex_ >= plainSize)
                plainIndex_ = 0;
            return count;
        }
        plainIndex_ = 0;
        remaining -= k;
    }
    if (codedIndex_ > 0) {
        // The rest of a block that was left untransformed ends at codedLength_, which can be less
        // than the buffer's size.
        int32 k = codedLength_ - codedIndex_;
        if (k > remaining)
            k = remaining;
        if (k > 0)
            memcpy(out, coded_.Data() + codedIndex_, size_t(k));
        out += k;
        if (k == remaining) {
            codedIndex_ += k;
            if (codedIndex_ >= codedLength_)
                codedIndex_ = 0;
            return count;
        }
        codedIndex_ = 0;
        remaining -= k;
    }
    const int32 codedSize = coded_.Size();
    while (remaining > 0) {
        int32 n;
        if (remaining >= plainSize && CodesRuns()) {
            // Takes only blocks that fit whole into the caller's buffer, since DecodeBlocks writes
            // there directly. With 16-byte blocks, a request for 40 bytes decodes two this way;
            // the last 8 come from a single block whose other 8 wait in plain_.
            const int32 wanted = remaining / plainSize < RunBlocks() ? remaining / plainSize : RunBlocks();
            if (run_.Size() < wanted * codedSize)
                run_.Resize(wanted * codedSize);
            n = inner_->Read(run_.Data(), wanted * codedSize);
            if (n <= 0)
                return count - remaining;
            // The inner stream may give less than wanted: 40 bytes are two coded blocks of 16 and
            // a rest of 8.
            const int32 blocks = n / codedSize;
            if (blocks > 0) {
                DecodeBlocks(run_.Data(), out, blocks);
                out += blocks * plainSize;
                remaining -= blocks * plainSize;
                plainIndex_ = 0;
                codedIndex_ = 0;
                writePending_ = false;
            }
            n -= blocks * codedSize;
            if (n == 0)
                continue;
            // A short block ends the data.
            memcpy(coded_.Data(), run_.Data() + blocks * codedSize, size_t(n));
        } else {
            n = inner_->Read(coded_.Data(), codedSize);
            if (n <= 0)
                return count - remaining;
        }
        const int32 k = HandOutBlock(n, out, remaining);
        out += k;
        remaining -= k;
    }
    return count;
}

int32 YBufferingStream::HandOutBlock(int32 n, uint8* out, int32 remaining) {
    const int32 plainSize = plain_.Size();
    int32 k;
    if (processor_->PrepareDecode(coded_.Data(), n)) {
        DecryptBlock(coded_.Data(), plain_.Data());
        processor_->FinishDecode(plain_.Data());
        k = plainSize < remaining ? plainSize : remaining;
        memcpy(out, plain_.Data(), size_t(k));
        // An index of 0 means that nothing is left over, so a block handed out in full stores 0
        // and not its length.
        plainIndex_ = k < plainSize ? k : 0;
        codedIndex_ = 0;
        writePending_ = false;
    } else {
        k = n < remaining ? n : remaining;
        memcpy(out, coded_.Data(), size_t(k));
        codedLength_ = n;
        codedIndex_ = k < n ? k : 0;
        plainIndex_ = 0;
    }
    return k;
}

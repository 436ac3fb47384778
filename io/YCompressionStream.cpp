/*
 * Drives a codec between the caller's memory and an inner stream, in the one direction chosen at
 * Init. Write and Finish run compressing steps and pass each step's output on at once; Read
 * refills the input buffer from the inner stream and decompresses straight into the caller's
 * buffer. The codec's presence marks an open stream: Init creates it, Finish drops it after the
 * end is written, and Close drops it when reading.
 */
#include "io/YCompressionStream.h"

#include <utility>

#include "core/YException.h"
#include "core/YTranslation.h"

namespace {

[[noreturn]] void Throw(const char* message, int32 code) { throw YException("", YTranslate(message), code); }

}  // namespace

YCompressionStream::YCompressionStream(const Parameters& parameters) : parameters_(parameters) {}

// The codec's own destructor releases the library's state: an unfinished
// writing stream's data is incomplete either way, and a destructor must not
// throw.
YCompressionStream::~YCompressionStream() = default;

void YCompressionStream::Init(YStream* inner, bool compress, int32 quality) {
    // Throws for an unfinished writing stream before anything is changed, so that stream can still
    // be finished.
    Close();
    compress_ = compress;
    inner_ = inner;
    position_ = 0;
    ended_ = false;
    failed_ = false;
    if (!inner) return;
    // One allocation holds the input chunk and, behind it, the output chunk. It is kept for later
    // Inits, as the sizes never change.
    if (!buffers_) buffers_.reset(new uint8[parameters_.inputChunk + parameters_.outputChunk]);
    std::unique_ptr<Codec> codec = NewCodec(compress);
    if (!codec->Start(quality)) {
        // Leaves the stream idle, so that a later Close or Init finds nothing to end.
        inner_ = nullptr;
        Throw(compress ? "Could not initialize deflating." : "Could not initialize inflating.",
              YException::kCannotCreate);
    }
    codec_ = std::move(codec);
}

void YCompressionStream::Close() {
    if (!inner_) return;
    // Finish drops the codec, so one still present means that the end of the data was not written.
    if (compress_ && codec_) Throw(parameters_.unterminated, YException::kDataFailure);
    codec_.reset();
    inner_ = nullptr;
}

YStream* YCompressionStream::GetSubStream() { return inner_; }

YCompressionStream::Codec::Step YCompressionStream::CompressStep(bool finishing, int32 failure) {
    uint8* output = buffers_.get() + parameters_.inputChunk;
    codec_->SetOutput(output, parameters_.outputChunk);
    const Codec::Step step = codec_->Compress(finishing);
    if (step == Codec::Step::kFailed) Throw("Data could not be compressed.", failure);
    const int32 produced = parameters_.outputChunk - codec_->OutputLeft();
    if (produced > 0) inner_->Write(output, produced);
    return step;
}

void YCompressionStream::Write(const void* data, int32 count) {
    if (count < 0 || (count > 0 && !data)) Throw("Invalid data to be written.", YException::kInvalidArgument);
    if (!compress_ || !codec_) Throw("Compression stream is not open for writing.", YException::kNotInitialized);
    // A step without input can count as an error: libbzip2 refuses BZ_RUN when it makes no
    // progress.
    if (count == 0) return;
    codec_->SetInput(data, count);
    // The codec works directly on the caller's memory, so the steps that need this data must all
    // run before returning.
    do {
        CompressStep(false, YException::kDataFailure);
    } while (codec_->WriteGoesOn());
    position_ += count;
}

void YCompressionStream::Finish() {
    if (!compress_ || !codec_) Throw("Compression stream is not open for writing.", YException::kNotInitialized);
    codec_->SetInput(nullptr, 0);
    // Each step yields at most one output chunk: 40000 remaining bytes with chunks of 16384 take
    // three steps, the last giving 7232.
    while (CompressStep(true, parameters_.finishFailure) != Codec::Step::kEnd) {
    }
    const bool ended = codec_->EndCompressing();
    // Dropped before the throw, so even after a failure here Finish cannot run twice and Close no
    // longer throws.
    codec_.reset();
    if (!ended) Throw("Data could not be compressed.", parameters_.finishFailure);
}

int32 YCompressionStream::Read(void* data, int32 count) {
    if (count < 0 || (count > 0 && !data)) Throw("Invalid buffer to be read into.", YException::kInvalidArgument);
    if (compress_ || !codec_) Throw("Compression stream is not open for reading.", YException::kNotInitialized);
    if (count == 0 || ended_) return 0;
    // After a failure the codec is not run again; only a new Init clears this.
    if (failed_) Throw("Source compressed stream has invalid content.", YException::kDataFailure);
    codec_->SetOutput(data, count);
    do {
        // Input left by an earlier Read is used up first. As input is read ahead in chunks, the
        // inner stream may already stand past the end of the compressed data when that end is
        // found.
        if (codec_->InputLeft() == 0) {
            uint8* input = buffers_.get();
            const int32 got = inner_->Read(input, parameters_.inputChunk);
            if (got <= 0) {
                failed_ = true;
                Throw("Source compressed stream has invalid content.", YException::kGeneral);
            }
            codec_->SetInput(input, got);
        }
        const Codec::Step step = codec_->Decompress();
        if (step == Codec::Step::kEnd) {
            ended_ = true;
            const int32 produced = count - codec_->OutputLeft();
            position_ += produced;
            return produced;
        }
        if (step == Codec::Step::kFailed) {
            failed_ = true;
            Throw("Source compressed stream has invalid content.", YException::kDataFailure);
        }
    } while (codec_->OutputLeft() > 0);
    // The buffer became full before the codec reported the end. Even if these were the last bytes,
    // ended_ stays false until a further Read finds the end and returns 0.
    position_ += count;
    return count;
}

int64 YCompressionStream::GetPosition() { return position_; }

void YCompressionStream::Flush() {
    if (inner_) inner_->Flush();
}

bool YCompressionStream::IsEnd() { return ended_; }

/*
 * Decodes FLAC into a YAudioBuffer through the callback interface of libFLAC. LoadFLAC passes a
 * FlacClient that the decoder hands back to the callbacks: some serve the source stream,
 * FlacMetadata records the format, and FlacWrite appends every decoded block to one memory stream
 * per channel. Only when decoding has ended does LoadFLAC set up the buffer and convert the
 * collected samples to float. Callbacks that touch streams turn a YException into a status code,
 * which LoadFLAC raises again as its own error.
 */
#include <FLAC/stream_decoder.h>

#include <vector>

#include "audio/YAudioBuffer.h"
#include "audio/YAudioFile.h"
#include "audio/YSampleConversion.h"
#include "core/YException.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"

namespace {

// Client data of one decoding: the source and the decoded samples of each
// channel as int32 at full scale.
struct FlacClient {
    YStream* stream = nullptr;
    // Eight is the most channels FLAC allows; FlacWrite and LoadFLAC both check against it before
    // indexing.
    YMemoryStream channels[8];
    // The announced length, where zero means unknown; LoadFLAC counts the decoded samples instead.
    int32 totalSamples = 0;
    int32 sampleRate = 0;
    int32 channelCount = 0;
    int32 bitsPerSample = 0;
    int32 shift = 0;  // samples move up by this many bits to full scale
    // Kept between blocks so that its storage can be reused.
    std::vector<int32> scratch;
};

FlacClient& Client(void* data) { return *static_cast<FlacClient*>(data); }

FLAC__StreamDecoderReadStatus FlacRead(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data) {
    // A request for no bytes could never make progress, so decoding ends.
    if (*bytes == 0) return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    try {
        // Read takes an int32, so larger requests are cut to 1 GiB; the decoder accepts fewer
        // bytes than it asked for and calls again.
        const int32 want = *bytes > 0x40000000 ? 0x40000000 : int32(*bytes);
        const int32 got = Client(data).stream->Read(buffer, want);
        *bytes = size_t(got > 0 ? got : 0);
        return got <= 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    } catch (const YException&) {
        // An exception may not cross the decoder; the failure is reported
        // through its result instead.
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
}

FLAC__StreamDecoderSeekStatus FlacSeek(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data) {
    try {
        Client(data).stream->Seek(int64(offset), YStream::kBegin);
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    } catch (const YException&) {
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }
}

FLAC__StreamDecoderTellStatus FlacTell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data) {
    try {
        *offset = FLAC__uint64(Client(data).stream->GetPosition());
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    } catch (const YException&) {
        return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
    }
}

FLAC__StreamDecoderLengthStatus FlacLength(const FLAC__StreamDecoder*, FLAC__uint64* length, void* data) {
    try {
        *length = FLAC__uint64(Client(data).stream->GetSize());
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    } catch (const YException&) {
        return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
    }
}

FLAC__bool FlacEof(const FLAC__StreamDecoder*, void* data) {
    try {
        return Client(data).stream->IsEnd();
    } catch (const YException&) {
        // Claiming the end makes the decoder stop instead of asking a failing stream for more.
        return true;
    }
}

void FlacMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data) {
    // The stream information precedes the audio frames, so the channel count and shift are in
    // place when FlacWrite first runs. Without it channelCount stays 0, FlacWrite stores nothing
    // and LoadFLAC refuses the stream.
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    FlacClient& c = Client(data);
    const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
    c.totalSamples = int32(uint32(info.total_samples));
    c.sampleRate = int32(info.sample_rate);
    c.channelCount = int32(info.channels);
    c.bitsPerSample = int32(info.bits_per_sample);
    // Every width is brought to full 32-bit scale (8 bits up by 24, 16 by
    // 16, 24 by 8, and the odd widths alike).
    c.shift = (c.bitsPerSample >= 4 && c.bitsPerSample < 32) ? 32 - c.bitsPerSample : 0;
}

FLAC__StreamDecoderWriteStatus FlacWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const buffer[], void* data) {
    FlacClient& c = Client(data);
    const int32 n = int32(frame->header.blocksize);
    // Takes the smaller of the announced and the actual channel count, so neither buffer nor
    // channels is indexed past its end. A frame with fewer channels leaves the other streams
    // shorter.
    int32 channels = c.channelCount < int32(frame->header.channels) ? c.channelCount : int32(frame->header.channels);
    if (channels > 8) channels = 8;
    c.scratch.resize(size_t(n));
    try {
        for (int32 ch = 0; ch < channels; ++ch) {
            // The shift is done unsigned because samples may be negative. At 16 bits, 16384
            // becomes 1073741824, half of full scale, and -1 becomes -65536.
            for (int32 i = 0; i < n; ++i) c.scratch[size_t(i)] = int32(uint32(buffer[ch][i]) << c.shift);
            if (n > 0) c.channels[ch].Write(c.scratch.data(), n * 4);
        }
    } catch (const YException&) {
        // Aborting makes the decoding call in LoadFLAC return false.
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// Problems the decoder reports here are left to its overall result.
void FlacError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

// Throws a YException, so YAudioFile::Load can catch it and go on when it is trying the readers in
// turn.
void Fail(const char* message) { throw YException(YString(), YString(message), 0); }

}  // namespace

void YAudioFile::LoadFLAC(YAudioBuffer& buffer, YStream* stream) {
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    if (!decoder) Fail("Error allocating flac decoder.");
    FLAC__stream_decoder_set_md5_checking(decoder, true);
    FlacClient client;
    client.stream = stream;
    const FLAC__StreamDecoderInitStatus init =
        FLAC__stream_decoder_init_stream(decoder, FlacRead, FlacSeek, FlacTell, FlacLength, FlacEof, FlacWrite,
                                         FlacMetadata, FlacError, &client);
    if (init != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        // Fail throws, so the decoder has to be deleted first.
        FLAC__stream_decoder_delete(decoder);
        Fail("Error initializing flac decoder.");
    }
    // Runs all callbacks before it returns, which is why client can live on the stack.
    const bool decoded = FLAC__stream_decoder_process_until_end_of_stream(decoder);
    // Deleted before the result is examined, so the throw below does not leak it.
    FLAC__stream_decoder_delete(decoder);
    // Data without a stream information block is no FLAC stream, even when
    // the decoder reached its end without complaint.
    if (!decoded || client.channelCount < 1 || client.channelCount > 8) Fail("Could not load flac file.");

    // Each sample takes 4 bytes. The shortest channel sets the length, so the conversion never
    // reads past the data of another channel.
    int64 frames = client.channels[0].GetSize() / 4;
    for (int32 ch = 1; ch < client.channelCount; ++ch) {
        const int64 f = client.channels[ch].GetSize() / 4;
        if (f < frames) frames = f;
    }
    // The buffer is first touched here, so a failed decode leaves its earlier contents alone. It
    // records the source width although the samples now have 32 bits.
    buffer.bitsPerSample = client.bitsPerSample;
    buffer.Prepare(client.channelCount, client.sampleRate, int32(frames), false);
    for (int32 ch = 0; ch < client.channelCount && frames > 0; ++ch) {
        client.channels[ch].Seek(0, YStream::kBegin);
        // The width is always 32 here because FlacWrite has already shifted the samples to full
        // scale.
        YConvertChannelToFloat(buffer.data[ch], client.channels[ch].GetData(), int32(frames * 4), 32, false);
    }
}

void YAudioFile::LoadFLAC(YAudioBuffer& buffer, const YString& path) {
    YFileStream file(path, 1);
    LoadFLAC(buffer, &file);
}

void YAudioFile::LoadFLACFile(YAudioBuffer& buffer, const YString& path) { LoadFLAC(buffer, path); }

#include "capture/video/in_process_ffv1.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include "capture/video/output_kinds.h"

namespace {

// The calls this unit makes, found in the libraries of the major versions
// these headers describe: another major may lay its structures out otherwise.
struct Libav {
    decltype(&::av_frame_alloc) frameAlloc;
    decltype(&::av_frame_free) frameFree;
    decltype(&::av_frame_unref) frameUnref;
    decltype(&::av_buffer_pool_init) poolInit;
    decltype(&::av_buffer_pool_get) poolGet;
    decltype(&::av_buffer_pool_uninit) poolUninit;
    decltype(&::av_buffer_ref) bufferRef;
    decltype(&::av_buffer_unref) bufferUnref;
    decltype(&::av_opt_set_int) optSetInt;
    decltype(&::av_dict_set) dictSet;
    decltype(&::av_malloc) malloc;
    decltype(&::av_freep) freep;
    decltype(&::avcodec_find_encoder_by_name) findEncoder;
    decltype(&::avcodec_alloc_context3) codecAlloc;
    decltype(&::avcodec_open2) codecOpen;
    decltype(&::avcodec_free_context) codecFree;
    decltype(&::avcodec_send_frame) sendFrame;
    decltype(&::avcodec_receive_packet) receivePacket;
    decltype(&::avcodec_parameters_from_context) parametersFromContext;
    decltype(&::av_packet_alloc) packetAlloc;
    decltype(&::av_packet_free) packetFree;
    decltype(&::av_packet_rescale_ts) packetRescale;
    decltype(&::av_packet_ref) packetRef;
    decltype(&::av_packet_unref) packetUnref;
    decltype(&::avformat_alloc_output_context2) containerAlloc;
    decltype(&::avformat_free_context) containerFree;
    decltype(&::avformat_new_stream) newStream;
    decltype(&::avio_alloc_context) ioAlloc;
    decltype(&::avio_context_free) ioFree;
    decltype(&::avformat_write_header) writeHeader;
    decltype(&::av_interleaved_write_frame) writeFrame;
    decltype(&::av_write_trailer) writeTrailer;
};

#define QUENMAR_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)

template <typename Call>
bool Find(void* library, const char* name, Call* call) {
    *call = reinterpret_cast<Call>(dlsym(library, name));
    return *call != nullptr;
}

bool Load(Libav* av) {
    // Loaded for good: a second segment only finds them again.
    void* util = dlopen(QUENMAR_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    void* codec = dlopen(QUENMAR_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    void* format = dlopen(QUENMAR_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    if (util == nullptr || codec == nullptr || format == nullptr) return false;
    return Find(util, "av_frame_alloc", &av->frameAlloc) && Find(util, "av_frame_free", &av->frameFree) &&
           Find(util, "av_frame_unref", &av->frameUnref) && Find(util, "av_buffer_pool_init", &av->poolInit) &&
           Find(util, "av_buffer_pool_get", &av->poolGet) && Find(util, "av_buffer_pool_uninit", &av->poolUninit) &&
           Find(util, "av_buffer_ref", &av->bufferRef) && Find(util, "av_buffer_unref", &av->bufferUnref) &&
           Find(util, "av_opt_set_int", &av->optSetInt) && Find(util, "av_dict_set", &av->dictSet) &&
           Find(util, "av_malloc", &av->malloc) && Find(util, "av_freep", &av->freep) &&
           Find(codec, "avcodec_find_encoder_by_name", &av->findEncoder) &&
           Find(codec, "avcodec_alloc_context3", &av->codecAlloc) && Find(codec, "avcodec_open2", &av->codecOpen) &&
           Find(codec, "avcodec_free_context", &av->codecFree) && Find(codec, "avcodec_send_frame", &av->sendFrame) &&
           Find(codec, "avcodec_receive_packet", &av->receivePacket) &&
           Find(codec, "avcodec_parameters_from_context", &av->parametersFromContext) &&
           Find(codec, "av_packet_alloc", &av->packetAlloc) && Find(codec, "av_packet_free", &av->packetFree) &&
           Find(codec, "av_packet_rescale_ts", &av->packetRescale) && Find(codec, "av_packet_ref", &av->packetRef) &&
           Find(codec, "av_packet_unref", &av->packetUnref) &&
           Find(format, "avformat_alloc_output_context2", &av->containerAlloc) &&
           Find(format, "avformat_free_context", &av->containerFree) &&
           Find(format, "avformat_new_stream", &av->newStream) && Find(format, "avio_alloc_context", &av->ioAlloc) &&
           Find(format, "avio_context_free", &av->ioFree) && Find(format, "avformat_write_header", &av->writeHeader) &&
           Find(format, "av_interleaved_write_frame", &av->writeFrame) &&
           Find(format, "av_write_trailer", &av->writeTrailer);
}

// The libraries' calls, or null when they are not there.
const Libav* Library() {
    static Libav calls;
    static const bool loaded = Load(&calls);
    return loaded ? &calls : nullptr;
}

// The segment's file as the muxer writes it: at offsets of its own, since the
// descriptor's shared offset belongs to whoever else holds the file.
struct SegmentFile {
    int fd;
    int64_t position;
    int64_t end;
};

int WriteToSegment(void* opaque, uint8_t* bytes, int size) {
    SegmentFile& file = *static_cast<SegmentFile*>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t written = pwrite(file.fd, bytes + done, static_cast<size_t>(size - done), file.position);
        if (written < 0) {
            if (errno == EINTR) continue;
            return AVERROR(errno);
        }
        done += static_cast<int>(written);
        file.position += written;
    }
    if (file.position > file.end) file.end = file.position;
    return size;
}

int64_t SeekInSegment(void* opaque, int64_t offset, int whence) {
    SegmentFile& file = *static_cast<SegmentFile*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return file.end;
    int64_t to = offset;
    if (whence == SEEK_CUR) to += file.position;
    if (whence == SEEK_END) to += file.end;
    if (to < 0) return AVERROR(EINVAL);
    file.position = to;
    return to;
}

// The muxer's I/O buffer, as ffmpeg gives a file it writes.
constexpr int kIoBufferBytes = 32768;

}  // namespace

struct InProcessFfv1 {
    const Libav* av;
    SegmentFile file;
    AVCodecContext* codec;
    AVFormatContext* container;
    AVStream* stream;
    AVFrame* frame;
    AVPacket* packet;
    AVPacket* lastPacket;  // the last frame's, in the encoder's time base
    // The frames' pixels as the encoder takes them: a buffer is used again only
    // once the encoder and `lastFrame` have let it go.
    AVBufferPool* frames;
    AVBufferRef* lastFrame;  // the last frame encoded, to compare the next with
    int64_t framesIn;
    int64_t packetsOut;
};

namespace {

void Free(InProcessFfv1* encoder) {
    const Libav& av = *encoder->av;
    if (encoder->container != nullptr) {
        AVIOContext* io = encoder->container->pb;
        if (io != nullptr) {
            av.freep(&io->buffer);
            av.ioFree(&io);
        }
        av.containerFree(encoder->container);
    }
    av.codecFree(&encoder->codec);
    av.frameFree(&encoder->frame);
    av.bufferUnref(&encoder->lastFrame);
    av.poolUninit(&encoder->frames);
    av.packetFree(&encoder->packet);
    av.packetFree(&encoder->lastPacket);
    delete encoder;
}

// 1, with errno saying what libav's error code does (ENOMEM when an
// allocation failed, ENOSPC from our writes), or EIO for libav's own codes.
int Failed(int averror) {
    errno = averror < 0 && averror > -4096 ? -averror : EIO;
    return 1;
}

// The packet into the segment, kept as the last. 0, or 1 with errno set.
int WritePacket(InProcessFfv1* encoder) {
    const Libav& av = *encoder->av;
    av.packetUnref(encoder->lastPacket);
    const int referenced = av.packetRef(encoder->lastPacket, encoder->packet);
    if (referenced < 0) return Failed(referenced);
    ++encoder->packetsOut;
    av.packetRescale(encoder->packet, encoder->codec->time_base, encoder->stream->time_base);
    encoder->packet->stream_index = encoder->stream->index;
    const int written = av.writeFrame(encoder->container, encoder->packet);
    return written < 0 ? Failed(written) : 0;
}

// Every packet the encoder has ready, into the segment. 0, or 1 with errno set.
int WritePackets(InProcessFfv1* encoder) {
    const Libav& av = *encoder->av;
    for (;;) {
        const int received = av.receivePacket(encoder->codec, encoder->packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return 0;
        if (received < 0) return Failed(received);
        if (WritePacket(encoder) != 0) return 1;
    }
}

// The encoder, opened with ffmpeg's options for a segment. 0, or 1.
int OpenCodec(InProcessFfv1* encoder, const VideoSettings& settings) {
    const Libav& av = *encoder->av;
    const AVCodec* ffv1 = av.findEncoder("ffv1");
    if (ffv1 == nullptr) return 1;
    encoder->codec = av.codecAlloc(ffv1);
    if (encoder->codec == nullptr) return 1;
    AVCodecContext& c = *encoder->codec;
    c.width = settings.width;
    c.height = settings.height;
    c.pix_fmt = AV_PIX_FMT_BGR0;
    c.time_base = {static_cast<int>(settings.rate.denominator), static_cast<int>(settings.rate.numerator)};
    c.framerate = {static_cast<int>(settings.rate.numerator), static_cast<int>(settings.rate.denominator)};
    c.field_order = AV_FIELD_PROGRESSIVE;  // as ffmpeg tags frames that say nothing of fields
    c.gop_size = 1;
    c.level = kFfv1Level;
    c.slices = kFfv1Slices;
    c.thread_count = kVideoEncoderThreads;
    c.flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_GLOBAL_HEADER;
    if (av.optSetInt(c.priv_data, "slicecrc", 1, 0) < 0) return 1;
    return av.codecOpen(encoder->codec, ffv1, nullptr) < 0 ? 1 : 0;
}

// The Matroska container over the segment's file, its header written. 0, or 1.
int OpenContainer(InProcessFfv1* encoder) {
    const Libav& av = *encoder->av;
    if (av.containerAlloc(&encoder->container, nullptr, "matroska", nullptr) < 0) return 1;
    AVFormatContext& container = *encoder->container;
    container.flags |= AVFMT_FLAG_BITEXACT | AVFMT_FLAG_CUSTOM_IO;
    auto* buffer = static_cast<unsigned char*>(av.malloc(kIoBufferBytes));
    if (buffer == nullptr) return 1;
    container.pb = av.ioAlloc(buffer, kIoBufferBytes, 1, &encoder->file, nullptr, WriteToSegment, SeekInSegment);
    if (container.pb == nullptr) {
        av.freep(&buffer);
        return 1;
    }
    encoder->stream = av.newStream(encoder->container, nullptr);
    if (encoder->stream == nullptr) return 1;
    encoder->stream->time_base = encoder->codec->time_base;
    encoder->stream->avg_frame_rate = encoder->codec->framerate;
    if (av.parametersFromContext(encoder->stream->codecpar, encoder->codec) < 0) return 1;
    // As ffmpeg names a bit-exact encoder in the track's tags.
    if (av.dictSet(&encoder->stream->metadata, "encoder", "Lavc ffv1", 0) < 0) return 1;
    return av.writeHeader(encoder->container, nullptr) < 0 ? 1 : 0;
}

}  // namespace

InProcessFfv1* StartInProcessFfv1(const VideoSettings& settings) {
    const Libav* av = Library();
    if (av == nullptr || settings.container->inProcessEncoder == 0) return nullptr;
    auto* encoder = new InProcessFfv1{};
    encoder->av = av;
    encoder->file = {settings.segmentFd, 0, 0};
    const size_t frameBytes = static_cast<size_t>(settings.width) * static_cast<size_t>(settings.height) * 4;
    encoder->frames = av->poolInit(frameBytes, nullptr);
    encoder->frame = av->frameAlloc();
    encoder->packet = av->packetAlloc();
    encoder->lastPacket = av->packetAlloc();
    if (encoder->frames == nullptr || encoder->frame == nullptr || encoder->packet == nullptr ||
        encoder->lastPacket == nullptr || OpenCodec(encoder, settings) != 0 || OpenContainer(encoder) != 0) {
        Free(encoder);
        return nullptr;
    }
    return encoder;
}

int EncodeInProcessFfv1(InProcessFfv1* encoder, const uint8_t* pixels, size_t bytes) {
    if (encoder == nullptr) return 1;
    const Libav& av = *encoder->av;
    const AVCodecContext& codec = *encoder->codec;
    if (bytes != static_cast<size_t>(codec.width) * static_cast<size_t>(codec.height) * 4) return 1;
    const int64_t pts = encoder->framesIn++;
    // Most of the show's frames repeat the one before. An FFV1 frame is coded
    // from its own pixels alone (each is a key frame whose slices start from
    // fresh states), so the same pixels make the same packet: it is written
    // again at the new time instead of being encoded again.
    const bool repeat = encoder->packetsOut == pts && encoder->lastFrame != nullptr &&
                        std::memcmp(pixels, encoder->lastFrame->data, bytes) == 0;
    if (repeat) {
        const int referenced = av.packetRef(encoder->packet, encoder->lastPacket);
        if (referenced < 0) return Failed(referenced);
        encoder->packet->pts = pts;
        encoder->packet->dts = pts;
        return WritePacket(encoder);
    }
    // One copy of the pixels, which the encoder takes a reference to and which
    // stays to compare the next frame with.
    AVBufferRef* buffer = av.poolGet(encoder->frames);
    if (buffer == nullptr) return Failed(AVERROR(ENOMEM));
    std::memcpy(buffer->data, pixels, bytes);
    av.bufferUnref(&encoder->lastFrame);
    encoder->lastFrame = av.bufferRef(buffer);
    AVFrame& frame = *encoder->frame;
    frame.buf[0] = buffer;
    frame.data[0] = buffer->data;
    frame.linesize[0] = codec.width * 4;
    frame.format = AV_PIX_FMT_BGR0;
    frame.width = codec.width;
    frame.height = codec.height;
    frame.pts = pts;
    frame.pkt_duration = 1;
    const int sent = encoder->lastFrame == nullptr ? AVERROR(ENOMEM) : av.sendFrame(encoder->codec, &frame);
    av.frameUnref(&frame);
    return sent < 0 ? Failed(sent) : WritePackets(encoder);
}

int FinishInProcessFfv1(InProcessFfv1* encoder) {
    if (encoder == nullptr) return 1;
    const Libav& av = *encoder->av;
    const int sent = av.sendFrame(encoder->codec, nullptr);
    int failed = sent < 0 ? Failed(sent) : WritePackets(encoder);
    if (failed == 0) {
        const int trailer = av.writeTrailer(encoder->container);
        if (trailer < 0) failed = Failed(trailer);
    }
    if (failed == 0 && encoder->container->pb->error < 0) failed = Failed(encoder->container->pb->error);
    const int error = errno;
    Free(encoder);
    errno = error;
    return failed;
}

void AbortInProcessFfv1(InProcessFfv1* encoder) {
    if (encoder != nullptr) Free(encoder);
}

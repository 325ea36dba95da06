// Video files through FFmpeg's libraries: our pictures and samples go to its encoders, and
// the container's bytes come back through a callback into a file written whole or not at all.
#include "studio/video_file.h"
#include "sound/sound.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>

namespace {

// A kind of video: its container, and the encoders of its picture and sound with their
// settings (FFmpeg's own option names).
struct video_kind {
    // Matched against the end of the path whatever its case, and also what video_kind_of returns
    // and missing_encoder names.
    const char* extension;
    const char* container; // FFmpeg's name of the muxer
    const char* video_encoder;
    const char* video_name;
    AVPixelFormat pixels;
    // Pairs of name=value with a colon between them, split by open_encoder:
    // "preset=veryfast:tune=animation:crf=20" gives three options.
    const char* video_settings;
    const char* audio_encoder;
    const char* audio_name;
    AVSampleFormat samples;
    int64_t audio_bit_rate; // 0: lossless, no rate to set
};

// Our pictures are 0x??RRGGBB words: in memory B, G, R and a byte to ignore, FFmpeg's bgr0.
// The lossless kind takes them as they are; the others are made 4:2:0 YUV, as players expect.
// H.264 is tuned for flat colours and sharp edges; VP9 goes for speed at a fixed quality.
constexpr video_kind kinds[] = {
    {".mkv", "matroska", "ffv1", "FFV1", AV_PIX_FMT_BGR0, "level=3:slicecrc=1", "flac", "FLAC", AV_SAMPLE_FMT_S16, 0},
    {".mp4", "mp4", "libx264", "H.264", AV_PIX_FMT_YUV420P, "preset=veryfast:tune=animation:crf=20", "aac", "AAC",
     AV_SAMPLE_FMT_FLTP, 128000},
    {".webm", "webm", "libvpx-vp9", "VP9", AV_PIX_FMT_YUV420P, "deadline=realtime:cpu-used=8:row-mt=1:crf=32:b=0",
     "libopus", "Opus", AV_SAMPLE_FMT_S16, 96000},
};

// The kind whose extension ends `path`, or nullptr. The result points into `kinds`, so it outlives
// any call. The name must be longer than the extension: "a.MP4" (5 characters against 4) matches
// from offset 1, a bare ".mp4" does not.
const video_kind* kind_of(const char* path)
{
    const size_t length = std::strlen(path);
    for (const video_kind& kind : kinds) {
        const size_t suffix = std::strlen(kind.extension);
        if (length > suffix && strcasecmp(path + length - suffix, kind.extension) == 0) {
            return &kind;
        }
    }
    return nullptr;
}

std::string ffmpeg_error(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// What failed: a write of ours, said as the system says it, or FFmpeg's own reason.
std::string failure(const video_file& video, const char* what, int error)
{
    // A failed write reaches us again as an error of whichever FFmpeg call was under way, so the
    // errno that write_io kept is looked at first.
    if (video.write_error != 0) {
        return std::strerror(video.write_error);
    }
    return std::string(what) + ": " + ffmpeg_error(error);
}

// ---------------------------------------------------------------- FFmpeg's bytes into our file

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using io_bytes = const uint8_t*;
#else
using io_bytes = uint8_t*;
#endif

// FFmpeg calls this when its buffer is full or flushed. A negative result is how it learns that
// the write failed; the errno kept in the video is for failure() and close_video_file.
int write_io(void* opaque, io_bytes bytes, int size)
{
    video_file* video = static_cast<video_file*>(opaque);
    // Cleared first, so that a short write that sets no errno is reported as EIO and not as some
    // older error.
    errno = 0;
    if (std::fwrite(bytes, 1, static_cast<size_t>(size), video->out.stream) != static_cast<size_t>(size)) {
        video->write_error = errno != 0 ? errno : EIO;
        return AVERROR(video->write_error);
    }
    return size;
}

// Lets a muxer go back over what it has written, as mp4 does to fill in sizes known only at the
// end. Returns the new position, as FFmpeg expects.
int64_t seek_io(void* opaque, int64_t offset, int whence)
{
    std::FILE* stream = static_cast<video_file*>(opaque)->out.stream;
    // A question about the size, not a move: it must be answered before `whence` reaches fseeko.
    if (whence == AVSEEK_SIZE) {
        return -1; // not known: FFmpeg does without
    }
    // AVSEEK_FORCE is a flag added to the ordinary SEEK_ values; fseeko would not know the sum.
    if (fseeko(stream, offset, whence & ~AVSEEK_FORCE) != 0) {
        return AVERROR(errno);
    }
    return ftello(stream);
}

// A target written in place that cannot seek (a pipe) gets what a stream can have.
bool open_io(video_file* video)
{
    constexpr int buffer_size = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(buffer_size));
    // A move by nothing: it leaves the stream where it is and fails on a pipe.
    const bool seekable = fseeko(video->out.stream, 0, SEEK_CUR) == 0;
    // The 1 makes the context one for writing. It keeps `video` for the callbacks, so the
    // video_file must stay at the same address until free_encoding.
    video->io = avio_alloc_context(buffer, buffer_size, 1, video, nullptr, write_io, seekable ? seek_io : nullptr);
    if (video->io == nullptr) {
        // The context owns the buffer only once it exists; until then it is ours to free.
        av_free(buffer);
        return false;
    }
    video->format->pb = video->io;
    // Tells libavformat that `pb` is the caller's, so it leaves closing it to us; free_encoding
    // does that.
    video->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
}

// ---------------------------------------------------------------- the encoders

// Opens `codec` for the stream that `set_up` describes; "" or what failed.
template <class F>
std::string open_encoder(video_file* video, const AVCodec* codec, const char* settings, AVCodecContext** context,
                         AVStream** stream, F&& set_up)
{
    *stream = avformat_new_stream(video->format, nullptr);
    *context = avcodec_alloc_context3(codec);
    // Whichever of the two was made is already reachable from the video (the stream through its
    // container), so the caller's abandon_video_file frees it.
    if (*stream == nullptr || *context == nullptr) {
        return "not enough memory";
    }
    // Must come before avcodec_open2, which reads these fields and fixes them.
    set_up(*context);
    // Some containers keep the encoder's headers once, at the front, instead of in the stream of
    // packets. The encoder has to know that before it is opened.
    if (video->format->oformat->flags & AVFMT_GLOBALHEADER) {
        (*context)->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* options = nullptr;
    av_dict_parse_string(&options, settings, "=", ":", 0);
    const int opened = avcodec_open2(*context, codec, &options);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed whether or
    // not the encoder opened.
    av_dict_free(&options);
    if (opened < 0) {
        return std::string("cannot start FFmpeg's ") + codec->name + " encoder: " + ffmpeg_error(opened);
    }
    (*stream)->time_base = (*context)->time_base;
    // Only after opening: the headers that the container needs are made by avcodec_open2.
    const int copied = avcodec_parameters_from_context((*stream)->codecpar, *context);
    return copied < 0 ? ffmpeg_error(copied) : "";
}

// Opens the picture's encoder, then makes the one frame that every picture goes through and, where
// the pixels differ, the converter. On failure what was made stays in the video for the caller to
// free.
std::string open_picture_encoder(video_file* video, const video_kind& kind, const AVCodec* codec,
                                 int32_t frames_per_unit, int32_t unit_seconds)
{
    std::string problem =
        open_encoder(video, codec, kind.video_settings, &video->video, &video->video_stream, [&](AVCodecContext* c) {
            // libx264 refuses an odd width or height in 4:2:0, which then shows as an encoder that
            // cannot start.
            c->width = video->width;
            c->height = video->height;
            c->pix_fmt = kind.pixels;
            // One tick is one picture, so a frame's pts is just its number: at 60 / 5 a tick is
            // 5/60 s, a twelfth of a second.
            c->time_base = AVRational{unit_seconds, frames_per_unit};
            c->framerate = AVRational{frames_per_unit, unit_seconds};
            // In whole frames: 60 / 1 gives 120 and 60 / 5 gives 24. At 1 / 5 the division gives
            // 0, which the max raises to 1.
            c->gop_size = std::max(1, 2 * frames_per_unit / unit_seconds); // a key frame every 2 s
            c->thread_count = 0;                                           // as many as the machine has
            // These only label the stream, they convert nothing. Without the labels a player has
            // to guess the matrix and range, and may show other colours.
            if (kind.pixels == AV_PIX_FMT_YUV420P) {
                c->colorspace = AVCOL_SPC_SMPTE170M; // what libswscale converts with
                c->color_range = AVCOL_RANGE_MPEG;
            }
        });
    if (!problem.empty()) {
        return problem;
    }
    video->picture = av_frame_alloc();
    if (video->picture == nullptr) {
        return "not enough memory";
    }
    video->picture->format = kind.pixels;
    video->picture->width = video->width;
    video->picture->height = video->height;
    // Needs the format and size set above. FFmpeg may pad the rows, so linesize can be more than
    // the width's bytes.
    if (av_frame_get_buffer(video->picture, 0) < 0) {
        return "not enough memory";
    }
    // For bgr0 `convert` stays null, which add_video_frame takes as the sign to copy the rows
    // unchanged.
    if (kind.pixels != AV_PIX_FMT_BGR0) {
        video->convert = sws_getContext(video->width, video->height, AV_PIX_FMT_BGR0, video->width, video->height,
                                        kind.pixels, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (video->convert == nullptr) {
            return "libswscale cannot convert the pictures";
        }
    }
    return "";
}

std::string open_sound_encoder(video_file* video, const video_kind& kind, const AVCodec* codec)
{
    std::string problem = open_encoder(video, codec, "", &video->audio, &video->audio_stream, [&](AVCodecContext* c) {
        c->sample_fmt = kind.samples;
        c->sample_rate = sound_sample_rate;
        av_channel_layout_default(&c->ch_layout, 1);
        // One tick is one sample, so a block's pts is the number of samples sent before it.
        c->time_base = AVRational{1, sound_sample_rate};
        if (kind.audio_bit_rate != 0) {
            c->bit_rate = kind.audio_bit_rate;
        }
    });
    if (!problem.empty()) {
        return problem;
    }
    video->sound = av_frame_alloc();
    if (video->sound == nullptr) {
        return "not enough memory";
    }
    video->sound->format = kind.samples;
    video->sound->sample_rate = sound_sample_rate;
    av_channel_layout_copy(&video->sound->ch_layout, &video->audio->ch_layout);
    // frame_size is known only once the encoder is open; 0 means it takes blocks of any size, and
    // 1024 is then our choice. From here on nb_samples is also where the other functions read the
    // block size.
    video->sound->nb_samples = video->audio->frame_size > 0 ? video->audio->frame_size : 1024;
    return av_frame_get_buffer(video->sound, 0) < 0 ? "not enough memory" : "";
}

// Everything the encoders have made so far into the file.
std::string write_packets(video_file* video, AVCodecContext* encoder, AVStream* stream)
{
    while (true) {
        const int received = avcodec_receive_packet(encoder, video->packet);
        // Both are ordinary ends: EAGAIN means the encoder wants more input first, EOF that it was
        // told to end and has given everything.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return "";
        }
        if (received < 0) {
            return failure(*video, "encoding", received);
        }
        // Writing the header may have changed the stream's time base from the encoder's. Matroska
        // counts milliseconds, so picture 30 at 60 a second goes from pts 30 to 500.
        av_packet_rescale_ts(video->packet, encoder->time_base, stream->time_base);
        video->packet->stream_index = stream->index;
        // Takes over the packet's data and leaves the packet blank for the next round. It holds
        // packets back until it can order pictures and sound by time, so the two should be fed
        // about evenly.
        const int written = av_interleaved_write_frame(video->format, video->packet);
        if (written < 0) {
            return failure(*video, "writing", written);
        }
    }
}

// A null `frame` tells the encoder that no more input comes, and write_packets then fetches what
// it was still holding back. Since the packets are emptied after each frame, the encoder has room
// for the next.
std::string send(video_file* video, AVCodecContext* encoder, AVStream* stream, const AVFrame* frame)
{
    const int sent = avcodec_send_frame(encoder, frame);
    if (sent < 0) {
        return failure(*video, "encoding", sent);
    }
    return write_packets(video, encoder, stream);
}

// One block of `count` samples from the front of those waiting.
std::string send_sound_block(video_file* video, int32_t count)
{
    // The encoder may still hold the block sent before; in that case the frame gets a buffer of
    // its own, so that the old samples are not overwritten.
    if (av_frame_make_writable(video->sound) < 0) {
        return "not enough memory";
    }
    AVFrame* frame = video->sound;
    const int32_t block = frame->nb_samples;
    frame->nb_samples = count;
    const int16_t* samples = video->waiting.data();
    if (frame->format == AV_SAMPLE_FMT_FLTP) {
        float* to = reinterpret_cast<float*>(frame->data[0]);
        for (int32_t i = 0; i < count; i++) {
            // Scales 16-bit samples to -1.0 up to just under 1.0: -32768 becomes -1.0 and 16384
            // becomes 0.5.
            to[i] = static_cast<float>(samples[i]) / 32768.0f;
        }
    } else {
        std::memcpy(frame->data[0], samples, static_cast<size_t>(count) * sizeof(int16_t));
    }
    // The count before this block is its start time: blocks of 1024 get pts 0, 1024, 2048.
    frame->pts = video->samples;
    video->samples += count;
    std::string problem = send(video, video->audio, video->audio_stream, frame);
    // Put back even after a failure, since nb_samples holds the block size that add_video_sound
    // and send_last_sound go by.
    frame->nb_samples = block;
    video->waiting.erase(video->waiting.begin(), video->waiting.begin() + count);
    return problem;
}

// The last samples: a block of their own where the encoder takes a short last block, else
// made whole with silence.
std::string send_last_sound(video_file* video)
{
    // add_video_sound sends each whole block at once, so what waits here is less than one block.
    if (video->waiting.empty()) {
        return "";
    }
    const int32_t block = video->sound->nb_samples;
    const bool short_allowed =
        (video->audio->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) != 0;
    const int32_t count = static_cast<int32_t>(video->waiting.size());
    if (!short_allowed) {
        // With 300 samples waiting and blocks of 1024, 724 zeros are added. They count as sent
        // samples too.
        video->waiting.resize(static_cast<size_t>(block), 0);
    }
    return send_sound_block(video, short_allowed ? count : block);
}

// Frees everything but the output file, from any stage of opening: members still null are passed
// over. The streams belong to the container and go with it.
void free_encoding(video_file* video)
{
    sws_freeContext(video->convert);
    av_frame_free(&video->picture);
    av_frame_free(&video->sound);
    av_packet_free(&video->packet);
    avcodec_free_context(&video->video);
    avcodec_free_context(&video->audio);
    if (video->format != nullptr) {
        avformat_free_context(video->format);
    }
    if (video->io != nullptr) {
        // The buffer is taken from the context, not remembered from open_io, because FFmpeg may
        // have replaced it. Freeing the context does not free it.
        av_freep(&video->io->buffer);
        avio_context_free(&video->io);
    }
    // These two were freed through plain pointers, which the calls cannot clear as the other free
    // functions do. Nulled here, they are not freed twice by a later call.
    video->convert = nullptr;
    video->format = nullptr;
    video->waiting.clear();
}

const AVCodec* encoder_named(const char* name)
{
    return avcodec_find_encoder_by_name(name);
}

std::string missing_encoder(const video_kind& kind, const char* what, const char* encoder)
{
    return std::string("this FFmpeg has no ") + what + " encoder (" + encoder + "), which " + kind.extension +
           " files need";
}

} // namespace

const char* video_kind_of(const char* path)
{
    const video_kind* kind = kind_of(path);
    return kind != nullptr ? kind->extension : "";
}

std::string open_video_file(video_file* video, const char* path, int32_t width, int32_t height, int32_t frames_per_unit,
                            int32_t unit_seconds)
{
    av_log_set_level(AV_LOG_ERROR); // FFmpeg's chatter off; its errors still reach stderr
    const video_kind* kind = kind_of(path);
    if (kind == nullptr) {
        return "no kind of video this writes: the name must end in .mkv, .mp4 or .webm";
    }
    // Both encoders are looked up before the output file is opened, so a missing one leaves
    // nothing to clean up.
    const AVCodec* picture_codec = encoder_named(kind->video_encoder);
    const AVCodec* sound_codec = encoder_named(kind->audio_encoder);
    if (picture_codec == nullptr) {
        return missing_encoder(*kind, kind->video_name, kind->video_encoder);
    }
    if (sound_codec == nullptr) {
        return missing_encoder(*kind, kind->audio_name, kind->audio_encoder);
    }
    video->width = width;
    video->height = height;
    if (!open_output_file(&video->out, path)) {
        return video->out.error;
    }
    std::string problem;
    // The order matters: open_io puts its context into the container made just before, and a
    // failure skips the rest.
    if (avformat_alloc_output_context2(&video->format, nullptr, kind->container, nullptr) < 0 || !open_io(video) ||
        (video->packet = av_packet_alloc()) == nullptr) {
        problem = "not enough memory";
    }
    if (problem.empty()) {
        problem = open_picture_encoder(video, *kind, picture_codec, frames_per_unit, unit_seconds);
    }
    if (problem.empty()) {
        problem = open_sound_encoder(video, *kind, sound_codec);
    }
    if (problem.empty()) {
        // Only after both encoders are open, because the header describes both streams.
        const int started = avformat_write_header(video->format, nullptr);
        if (started < 0) {
            problem = failure(*video, "starting the file", started);
        }
    }
    // The video has been freed and its file dropped when an error is returned from here.
    if (!problem.empty()) {
        abandon_video_file(video);
    }
    return problem;
}

std::string add_video_frame(video_file* video, const uint32_t* pixels, int32_t pitch)
{
    if (av_frame_make_writable(video->picture) < 0) {
        return "not enough memory";
    }
    AVFrame* frame = video->picture;
    if (video->convert != nullptr) {
        // One plane is enough, as bgr0 keeps all its bytes together.
        const uint8_t* from[1] = {reinterpret_cast<const uint8_t*>(pixels)};
        const int from_pitch[1] = {pitch};
        sws_scale(video->convert, from, from_pitch, 0, video->height, frame->data, frame->linesize);
    } else {
        // Row by row, because our pitch and the frame's linesize can differ. The offsets are
        // widened first so that a large picture does not overflow 32 bits.
        for (int32_t y = 0; y < video->height; y++) {
            std::memcpy(frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0],
                        reinterpret_cast<const uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch,
                        static_cast<size_t>(video->width) * 4);
        }
    }
    frame->pts = video->frames++;
    return send(video, video->video, video->video_stream, frame);
}

std::string add_video_sound(video_file* video, const int16_t* samples, int32_t count)
{
    video->waiting.insert(video->waiting.end(), samples, samples + count);
    const int32_t block = video->sound->nb_samples;
    // Sends as many whole blocks as there are and leaves the rest waiting: with blocks of 1024,
    // 700 samples waiting and 800 new ones make one block and leave 476.
    while (static_cast<int32_t>(video->waiting.size()) >= block) {
        std::string problem = send_sound_block(video, block);
        if (!problem.empty()) {
            return problem;
        }
    }
    return "";
}

int64_t pictures_for_sound(const video_file& video, int32_t frames_per_unit, int32_t unit_seconds)
{
    // Samples still waiting count as well, since they will be in the file in the end.
    const int64_t samples = video.samples + static_cast<int64_t>(video.waiting.size());
    const int64_t per = int64_t{sound_sample_rate} * unit_seconds;
    // Rounded up, so the pictures do not end before the sound: at 60 / 5, exactly 2 s of sound
    // needs 24 pictures, and one sample more needs 25.
    return (samples * frames_per_unit + per - 1) / per;
}

std::string close_video_file(video_file* video)
{
    std::string problem = send_last_sound(video);
    if (problem.empty()) {
        // Both encoders must be drained before the trailer, as they may still hold frames; the
        // remaining sound had to go in before that.
        problem = send(video, video->video, video->video_stream, nullptr);
    }
    if (problem.empty()) {
        problem = send(video, video->audio, video->audio_stream, nullptr);
    }
    if (problem.empty()) {
        const int ended = av_write_trailer(video->format);
        if (ended < 0) {
            problem = failure(*video, "ending the file", ended);
        }
    }
    if (problem.empty()) {
        // The flush returns nothing, so a write that fails in it shows only in write_error.
        avio_flush(video->io);
        if (video->write_error != 0) {
            problem = std::strerror(video->write_error);
        }
    }
    if (!problem.empty()) {
        abandon_video_file(video);
        return problem;
    }
    // FFmpeg's side goes first, while the stream it writes to is still open; only then does the
    // file take its place.
    free_encoding(video);
    return commit_output_file(&video->out) ? "" : video->out.error;
}

void abandon_video_file(video_file* video)
{
    free_encoding(video);
    abandon_output_file(&video->out);
}

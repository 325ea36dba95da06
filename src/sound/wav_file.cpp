// WAV files: the RIFF header, then the samples, little-endian whatever the machine.
#include "sound/wav_file.h"
#include "sound/sound.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Writes a WAV as a stream: a header with the largest lengths goes out first, then the samples as
// they come, and closing goes back to the start to put in the true lengths before the output file
// is committed. The order is open, add as often as needed, then close or abandon. Failures come
// back as text, and wav->samples counts the batches written whole.
constexpr int64_t header_bytes = 44;
// The RIFF size also counts the 36 header bytes after its own field, so data of this size brings
// it to exactly 0xFFFFFFFF.
constexpr int64_t most_data_bytes = 0xFFFFFFFFLL - (header_bytes - 8); // RIFF's sizes are 32 bits
constexpr int32_t bytes_per_sample = 2;

void put_u32(uint8_t* to, uint32_t value)
{
    // Lowest byte first: 48000 (0xBB80) becomes 80 BB 00 00.
    for (int i = 0; i < 4; i++) {
        to[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void put_u16(uint8_t* to, uint32_t value)
{
    to[0] = static_cast<uint8_t>(value);
    to[1] = static_cast<uint8_t>(value >> 8);
}

// A chunk's four letters, without the string's end.
void put_tag(uint8_t* to, const char (&tag)[5])
{
    std::copy_n(tag, 4, to);
}

// The header for `data_bytes` of samples.
void make_header(uint8_t* header, uint32_t data_bytes)
{
    put_tag(header, "RIFF");
    // One second of sound is 96000 data bytes, so 96036 here.
    put_u32(header + 4, data_bytes + static_cast<uint32_t>(header_bytes - 8));
    put_tag(header + 8, "WAVE");
    put_tag(header + 12, "fmt ");
    put_u32(header + 16, 16);                                   // the format chunk's size
    put_u16(header + 20, 1);                                    // PCM
    put_u16(header + 22, 1);                                    // one channel
    put_u32(header + 24, sound_sample_rate);                    // samples a second
    put_u32(header + 28, sound_sample_rate * bytes_per_sample); // bytes a second
    put_u16(header + 32, bytes_per_sample);                     // bytes a sample frame
    put_u16(header + 34, 16);                                   // bits a sample
    put_tag(header + 36, "data");
    put_u32(header + 40, data_bytes);
}

std::string write_error_text(wav_file* wav)
{
    return std::strerror(wav->write_error != 0 ? wav->write_error : EIO);
}

bool write_bytes(wav_file* wav, const void* bytes, size_t size)
{
    // Cleared so that an older error is not reported when fwrite falls short without setting
    // errno.
    errno = 0;
    if (std::fwrite(bytes, 1, size, wav->out.stream) != size) {
        wav->write_error = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

} // namespace

std::string open_wav_file(wav_file* wav, const char* path)
{
    *wav = wav_file{};
    if (!open_output_file(&wav->out, path)) {
        return wav->out.error;
    }
    uint8_t header[header_bytes];
    make_header(header, static_cast<uint32_t>(most_data_bytes)); // a stream's lengths, until the end
    if (!write_bytes(wav, header, sizeof header)) {
        abandon_output_file(&wav->out);
        // The reason was kept in write_error, so it outlasts whatever abandoning does to errno.
        return write_error_text(wav);
    }
    return "";
}

std::string add_wav_samples(wav_file* wav, const int16_t* samples, int32_t count)
{
    // Checked for the whole batch before a byte of it is written.
    if ((wav->samples + count) * bytes_per_sample > most_data_bytes) {
        return "the sound is longer than a WAV file can hold (4 GiB)";
    }
    uint8_t bytes[4096];
    for (int32_t done = 0; done < count;) {
        // At most 2048 samples a turn: 5000 go out as 2048, 2048 and 904.
        const int32_t n = std::min<int32_t>(count - done, sizeof bytes / bytes_per_sample);
        for (int32_t i = 0; i < n; i++) {
            put_u16(bytes + bytes_per_sample * i, static_cast<uint16_t>(samples[done + i]));
        }
        if (!write_bytes(wav, bytes, static_cast<size_t>(n) * bytes_per_sample)) {
            // Unlike open and close, this does not abandon the file: that is left to the caller.
            return write_error_text(wav);
        }
        done += n;
    }
    wav->samples += count;
    return "";
}

std::string close_wav_file(wav_file* wav)
{
    uint8_t header[header_bytes];
    make_header(header, static_cast<uint32_t>(wav->samples * bytes_per_sample));
    const bool in_place = wav->out.temporary.empty();
    if (std::fseek(wav->out.stream, 0, SEEK_SET) == 0) {
        if (!write_bytes(wav, header, sizeof header)) {
            abandon_output_file(&wav->out);
            return write_error_text(wav);
        }
    } else if (!in_place) {
        // Taken before the file is abandoned, which may change errno.
        std::string problem = std::strerror(errno);
        abandon_output_file(&wav->out);
        return problem;
    }
    if (!commit_output_file(&wav->out)) {
        return wav->out.error;
    }
    return "";
}

void abandon_wav_file(wav_file* wav)
{
    if (wav->out.stream != nullptr) {
        abandon_output_file(&wav->out);
    }
}

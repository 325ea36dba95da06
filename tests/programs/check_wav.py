"""Checks morvat-replay's -wav of a log: the format, the length, and in which frames sound starts.

    check_wav.py WAV LOG FPS TAIL

The WAV must be 16-bit mono at 48000 Hz, as long as the log's frames (one more than its bytes:
frame f shows position f) or as the last effect's end, whichever is later, where the last byte's
effect lasts TAIL samples beyond the start of the last frame (-1: the last byte makes none). At a
frame rate slow enough that every effect ends within a frame, frame f sounds if and only if byte
f - 1 is a command: frame 0 and the frames after any other byte are silence.
"""
import struct
import sys
import wave

COMMANDS = b"WSADZXC[]"


def main():
    path, log_path, fps, tail = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    log = open(log_path, "rb").read()
    with wave.open(path) as wav:
        format_ = (wav.getnchannels(), wav.getsampwidth(), wav.getframerate(), wav.getcomptype())
        if format_ != (1, 2, 48000, "NONE"):
            sys.exit(f"{path}: format {format_}, not 16-bit mono PCM at 48000 Hz")
        count = wav.getnframes()
        samples = struct.unpack(f"<{count}h", wav.readframes(count))

    def start(frame):
        return frame * 48000 // fps

    frames = len(log) + 1
    want = max(start(frames), start(len(log)) + tail)
    if count != want:
        sys.exit(f"{path}: {count} samples, want {want} ({frames} frames at {fps} a second, tail {tail})")
    problems = []
    for frame in range(frames):
        span = samples[start(frame):start(frame + 1)]
        heard = any(span)
        command = frame > 0 and log[frame - 1] in COMMANDS
        if heard != command:
            problems.append(f"frame {frame} ({'after ' + repr(chr(log[frame - 1])) if frame else 'the start'}): "
                            f"{'sound' if heard else 'silence'}")
        elif command and not any(span[: 48000 // 50]):
            problems.append(f"frame {frame}: its sound does not start with it")
    if problems:
        sys.exit(f"{path}: " + "; ".join(problems[:10]))


main()

#pragma once
// The program's sound engine: output devices, file streams decoded by FFmpeg, a mixer per device,
// volume slides on the device clock, end and slide-end notices, the damping (AGC) effect.
//
// Threads: every public call may come from any thread (in practice the GUI thread and the
// notice thread). Streams decode ahead on a worker each; the device's audio callback mixes what
// is ready and never waits for a decoder, allocates, or takes a lock: calls reach it as queued
// commands and read back what it publishes, or what they asked until it has taken that in. No
// call on a stream opened with openAsync() reads its file or waits for the thread that does
// (opening, seeking, decoding ahead). Notices run on the engine's notice thread (in manual-clock
// mode on the thread that calls advance() or slideVolume()).
//
// Positions and lengths are bytes of 44100 Hz 16-bit stereo (4 bytes a frame), whatever the
// file's own format. Handles are never reused; 0 is "none".
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace audio
{

using StreamId = std::uint32_t;
using SyncId = std::uint32_t;
using FxId = std::uint32_t;

inline constexpr int kRate = 44100;
inline constexpr int kBytesPerFrame = 4;

// Fixed numbers: messages show them to the operator, with the words of ErrorText.h after them
// ("E1555[2] File not found- opening file: ...").
enum class Error : int {
    Ok = 0,
    Memory = 1,
    FileOpen = 2,
    Driver = 3,
    Handle = 5,
    Position = 7,
    Init = 8,
    Already = 14,
    IllegalParam = 20,
    Device = 23,
    NotPlaying = 24,
    NotAvailable = 37,
    FileFormat = 41,
    Codec = 44,
    Unknown = -1,
};

// Stopped also covers a stream that was never started and one that reached its end.
enum class Activity : int { Stopped = 0, Playing = 1, Stalled = 2, Paused = 3 };

enum class Event : int {
    End = 1,         // the last frame of the stream was played
    SlideEnd = 2,    // a volume slide reached its target
    OpenFailed = 3,  // the file of an openAsync() stream could not be opened (see openError())
    LengthFinal = 4, // an openAsync() stream's exact length is there (lengthFinal()), told once
};

enum class OpenState : int { Open, Opening, Failed };

struct Notice {
    StreamId stream = 0;
    SyncId sync = 0;
    Event event = Event::End;
};
using NoticeCallback = std::function<void(const Notice &)>;

struct DeviceInfo {
    std::string name;
    bool enabled = true;
};

// Peak of the last ~20 ms per side, 0..32768, after the damping and before the volume.
struct Level {
    int left = 0;
    int right = 0;
};

// The damping effect. The gain starts at `gain`; whenever input peak x gain would exceed `target`
// the gain drops to target/peak, and while it reaches `target` the `delay` hold (seconds)
// restarts; after the hold the gain
// rises by `rate` every 20 ms toward target/peak, never above target/quiet; input whose peak is
// below `quiet` holds the gain. `channel`: -1 all channels, else a bit mask (1 left, 2 right).
struct DampParams {
    float target = 1.0f;
    float quiet = 0.0f;
    float rate = 0.0f;
    float gain = 1.0f;
    float delay = 0.0f;
    int channel = -1;
};

// Called on the audio thread with each mixed period of a device (interleaved stereo float).
// It must not block or allocate; benchmarks use it to see what reaches the device.
using OutputTap = std::function<void(const float *frames, int count)>;

struct Config {
    // Tests: every device is a null output driven only by advance(), decoding runs inline and
    // notices are delivered on the calling thread.
    bool manualClock = false;
    int manualDevices = 4; // devices 0..manualDevices-1 exist in manual-clock mode
    int periodFrames = 512;
    int ringMs = 5000;
    // Tests (manual clock): openAsync() leaves the open to the end of the next advance(), as a
    // worker would do it a moment later; otherwise the manual clock opens at once.
    bool opensOnAdvance = false;
    // Tests (manual clock): the decoder moves to a place asked by setPosition() at the end of the
    // next advance(), the stream standing silent there meanwhile; otherwise at its start.
    bool seeksOnAdvance = false;
    // Tests: stands in for SDL's word on whether an output device is still there (an unplugged
    // one is gone). Called on the audio thread.
    std::function<bool(int device)> deviceGone = {};
    // Benchmarks: told how long each period's mixing took. Called on the audio thread.
    std::function<void(int device, std::chrono::nanoseconds took)> renderTime = {};
};

class Engine;

class System
{
public:
    explicit System(Config config = {});
    ~System();
    System(const System &) = delete;
    System &operator=(const System &) = delete;

    // Devices: 0 = no sound (a real-time null output), 1 = the system default output,
    // 2... = the system's output devices in their order. Empty when the device does not exist.
    std::optional<DeviceInfo> deviceInfo(int device) const;
    bool init(int device); // 44100 Hz; a second init of the same device fails with Already
    bool free(int device); // closes the device and frees its streams
    bool isInitialized(int device) const;

    // A file stream on an initialised device, left stopped at its start; 0 on failure.
    // Its length is exact at once wherever headers tell (MPEG audio by a frame-header walk);
    // where only counting packets tells (raw AAC, AC3...) it starts as the container's estimate
    // and a worker corrects it (in manual-clock mode the next advance()). prescan adds a seek
    // index of every frame to an MPEG audio stream. Never decodes the file whole.
    StreamId open(int device, const std::string &path, bool prescan);
    // The same, returning at once: the stream exists now and its file opens on the stream's
    // worker, which also buffers the start; an MPEG file whose header tells no exact length opens
    // with an estimate and walks its frames afterwards, like a count. Every call works meanwhile:
    // play() sounds from the start once the file is open, length() is 0 until then. A failure
    // comes as an OpenFailed notice (openError() tells why) and leaves the stream standing still
    // until it is freed. 0 (with the error) only when the device or the stream count refuses.
    // In manual-clock mode the open happens here (see opensOnAdvance) and a failure returns 0.
    // prescanIf, when given, is asked on the thread that opens the file whether to pre-scan too
    // (a check that reads the file, kept off the caller's thread).
    StreamId openAsync(int device, const std::string &path, bool prescan,
                       std::function<bool()> prescanIf = {});
    OpenState openState(StreamId s) const; // Failed also for a stream that does not exist
    Error openError(StreamId s) const;     // why the open failed; Ok while it has not
    bool play(StreamId s);                 // starts, or resumes where the stream is
    bool pause(StreamId s);                // NotPlaying for a stream that was never started
    bool stop(StreamId s);                 // stops where it is
    bool freeStream(StreamId s);
    bool exists(StreamId s) const;

    Activity activity(StreamId s) const;
    std::int64_t length(StreamId s) const;   // bytes, see open(); -1 on failure
    bool lengthFinal(StreamId s) const;      // false while the file opens or its exact length is counted
    std::int64_t position(StreamId s) const; // bytes; -1 on failure
    // Returns at once: the stream's worker moves the decoder and buffers from there. From the
    // call on position() reads the new place, and the stream stands silent there, playing or
    // not, until its frames are decoded; nothing more of the old place is heard. Past the end:
    // Position, nothing changes; while the file still opens the place is checked once it is open
    // (past the end, nothing changes then). A place the decoder cannot reach ends the stream.
    bool setPosition(StreamId s, std::int64_t bytes);
    // Repeat: at its end the stream goes on from its start with no gap and sends no End; switched
    // off, it ends at the next end of the file. A stream whose last frame is already out ends.
    // Returns at once; an end already decoded is reopened by the stream's worker.
    bool setLoop(StreamId s, bool on);
    double toSeconds(StreamId s, std::int64_t bytes) const; // negative on failure
    std::int64_t toBytes(StreamId s, double seconds) const; // -1 on failure
    Level level(StreamId s) const;                          // zeros when not playing

    bool setVolume(StreamId s, float volume);      // clamped to 0..1; a running slide goes on
    std::optional<float> volume(StreamId s) const; // the live value, also during a slide
    // Linear slide from the current volume to target over ms of the device clock, in any state;
    // replaces a running slide, which then sends no SlideEnd of its own (a fade-out begun during
    // another slide waits for its own end); ends with SlideEnd notices (at once for 0 ms).
    bool slideVolume(StreamId s, float target, int ms);

    // One-time notices; several per stream; a freed stream sends nothing more.
    SyncId onEvent(StreamId s, Event event, NoticeCallback callback);
    bool removeSync(StreamId s, SyncId sync);

    FxId attachDamp(StreamId s); // 0 on failure
    std::optional<DampParams> damp(FxId fx) const;
    bool setDamp(FxId fx, const DampParams &params);
    // Takes the damping effect off a stream; true also when it had none.
    bool removeDamp(StreamId s);

    // Error of the calling thread's last call (Ok after a success).
    static Error lastError();

    // Manual-clock mode only: renders exactly ms of every initialised device, delivering notices
    // in order. False (NotAvailable) in real-time mode.
    bool advance(int ms);
    // Manual-clock mode only: keep the mixed output of a device (interleaved stereo float).
    bool capture(int device, bool on);
    std::vector<float> takeCaptured(int device);

    bool setOutputTap(int device, OutputTap tap);

private:
    std::unique_ptr<Engine> engine_;
};

} // namespace audio

#pragma once
// The file kinds the program knows by extension: what the browser lists, and which carts are
// audio, video or pictures. One table for the browser, the channels and the settings.
#include <QString>
#include <algorithm>
#include <array>
#include <cstddef>

namespace mediakinds
{

namespace detail
{
// Joins string literals at compile time, so each extension is written once.
template <std::size_t... N>
constexpr std::array<char, (N + ...) - sizeof...(N) + 1> join(const char (&...parts)[N])
{
    std::array<char, (N + ...) - sizeof...(N) + 1> out{};
    std::size_t i = 0;
    ((std::copy_n(parts, N - 1, out.begin() + i), i += N - 1), ...);
    return out;
}
inline constexpr char kAudio[] =
    ".mp3;.wma;.wav;.ogg;.aac;.m4a;.flac;.ac3;.aif;.aiff;.mp1;.mp2;.mpa;.ram;.wv;.opus;";
inline constexpr char kMovingPictures[] =
    ".3gp;.asf;.avi;.avm;.avs;.flv;.mkv;.mov;.mp4;.mpeg;.mpg;.nsv;.ogm;.rm;.rmvb;.tp;.ts;.vob;.wmv;.mts;";
inline constexpr char kPictures[] = ".bmp;.gif;.jpeg;.jpg;.png;";
inline constexpr char kPageFiles[] = ".rot;";
inline constexpr auto kVideo = join(kMovingPictures, kPictures);
inline constexpr auto kListed = join(kPageFiles, kAudio, kMovingPictures, kPictures);
} // namespace detail

// ".ext;" lists: an extension is listed when ext + ";" occurs in the list. Pictures play as video
// carts (the video window shows them), so the video list holds them too.
inline constexpr const char *kAudioExtensions = detail::kAudio;
inline constexpr const char *kPictureExtensions = detail::kPictures;
inline constexpr const char *kVideoExtensions = detail::kVideo.data();
inline constexpr const char *kListedExtensions = detail::kListed.data();

// True when the lower-case extension (with its dot) is in the ".ext;" list.
bool inList(const QString &ext, const QString &list);
// Extension from the last "." on, lower case; empty when the name has none.
QString extensionOf(const QString &name);
} // namespace mediakinds

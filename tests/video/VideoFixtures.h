#pragma once
// Clips made by the ffmpeg tool for the video tests and benchmarks.
#include <QString>

namespace vtest
{

// testsrc2 pictures of w x h at 25 fps with a 440 Hz tone, `seconds` long,
// H.264 + AAC in MP4. Fails the test when ffmpeg is missing or fails.
bool makeClip(const QString &path, int w, int h, double seconds);
// A single w x h picture (PNG, from the file name's extension) of testsrc2.
bool makePicture(const QString &path, int w, int h);

} // namespace vtest

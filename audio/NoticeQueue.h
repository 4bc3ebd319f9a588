#pragma once
// Notices from the audio callback to the notice thread. A full queue drops the notice (it holds
// hundreds).
#include "audio/SpscQueue.h"
#include "audio/System.h"

namespace audio
{

using NoticeQueue = SpscQueue<Notice, 512>;

} // namespace audio

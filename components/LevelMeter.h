#pragma once
// The level meter of a player: a thin bar 0..100, green to yellow to red. One look for the channel
// strips and the cue window.
#include <QString>

class QProgressBar;
class QWidget;

namespace components
{

QProgressBar *levelMeter(const QString &name, QWidget *parent);

} // namespace components

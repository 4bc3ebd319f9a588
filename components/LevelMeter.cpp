/*
 * Builds the shared level-meter bar: a QProgressBar on 0..100 that starts empty, shows no text, is
 * at most 8 pixels tall and is coloured by a style sheet.
 */
#include "components/LevelMeter.h"

#include <QProgressBar>

namespace components
{

QProgressBar *levelMeter(const QString &name, QWidget *parent)
{
    auto *b = new QProgressBar(parent);
    b->setObjectName(name);
    b->setRange(0, 100);
    b->setValue(0);
    b->setTextVisible(false);
    b->setMaximumHeight(8);
    b->setStyleSheet(QStringLiteral("QProgressBar{background:#101010;border:0}"
                                    "QProgressBar::chunk{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
                                    "stop:0 #00c000, stop:0.75 #e0e000, stop:1 #ff2000)}"));
    return b;
}

} // namespace components

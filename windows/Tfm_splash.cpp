/*
 * Draws the shared product picture and runs the splash window. The window is a frameless dialog
 * centred on the primary screen. One second after it is shown, it sets the shared start flag
 * libera_inicio and accepts itself. The constructor also writes the program and data folders into
 * the settings, so both are known as soon as the splash exists, before it shows.
 */
#include "Tfm_splash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "platform/Paths.h"
#include "settings/Pgglobal.h"

// A vertical gradient with the name centred in bold yellow. The text is a quarter of the picture's
// height, so a picture 113 px high gets 28 px text.
QPixmap productPicture(QSize size)
{
    QPixmap p(size);
    QPainter painter(&p);
    QLinearGradient grad(0, 0, 0, size.height());
    grad.setColorAt(0, QColor(0x19, 0x19, 0x70));
    grad.setColorAt(1, Qt::black);
    painter.fillRect(p.rect(), grad);
    painter.setPen(Qt::yellow);
    QFont f = painter.font();
    f.setBold(true);
    f.setPixelSize(size.height() / 4);
    painter.setFont(f);
    painter.drawText(p.rect(), Qt::AlignCenter, QStringLiteral("Zorvant2"));
    return p;
}

Tfm_splash::Tfm_splash(PgSettings &settings, PgState &state, QWidget *parent)
    : QDialog(parent), cfg_(settings), g_(state)
{
    setObjectName(QStringLiteral("fm_splash"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(187, 115);
    setStyleSheet(QStringLiteral("QDialog { background: black; }"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(1, 1, 185, 113);
    Image1->setPixmap(productPicture(QSize(185, 113)));
    Timer_close = new QTimer(this);
    Timer_close->setObjectName(QStringLiteral("Timer_close"));
    Timer_close->setInterval(1000);
    Timer_close->setSingleShot(true);
    connect(Timer_close, &QTimer::timeout, this, &Tfm_splash::Timer_closeTimer);
    // Centres the window on the primary screen; with no screen it keeps its default position.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());

    // FormCreate
    cfg_.pasta_exe = platform::programFolder();
    cfg_.pasta_dados = platform::dataFolder();
}

// Started when shown rather than on activation: a desktop may never activate a splash.
void Tfm_splash::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Timer_close->start();
}

void Tfm_splash::Timer_closeTimer()
{
    // The flag is set before accept, so code that waits on the dialog finds the gate already open
    // when exec returns.
    g_.libera_inicio = true;
    accept();
}

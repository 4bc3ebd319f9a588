#pragma once
// The splash shown while the program starts; when its second is over it opens the start gate.
#include <QDialog>

class QLabel;
class QTimer;
struct PgSettings;
struct PgState;

class Tfm_splash : public QDialog
{
    Q_OBJECT
public:
    Tfm_splash(PgSettings &settings, PgState &state, QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QTimer *Timer_close = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void Timer_closeTimer();
    PgSettings &cfg_; // writable for the program's and data folders it finds at start only
    PgState &g_;
};

// The product picture of the splash and About windows, drawn at the given size.
QPixmap productPicture(QSize size);

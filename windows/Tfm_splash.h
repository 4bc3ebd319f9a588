#pragma once
// The splash shown while the program starts; when its second is over it opens the start gate.
#include <QDialog>

class QLabel;
class QTimer;
struct Pgglobal;

class Tfm_splash : public QDialog
{
    Q_OBJECT
public:
    explicit Tfm_splash(Pgglobal &g, QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QTimer *Timer_close = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void Timer_closeTimer();
    Pgglobal &g_;
};

// The product picture of the splash and About windows, drawn at the given size.
QPixmap productPicture(QSize size);

#pragma once
// The message-text window: never shown; its labels hold the translatable texts of the user
// messages, so a language file translates them like any other caption.
#include <QWidget>

class QLabel;
namespace components
{
class TjanLanguage;
}

class Tfm_msg : public QWidget
{
    Q_OBJECT
public:
    explicit Tfm_msg(QWidget *parent = nullptr);

    QLabel *msg07 = nullptr;  // a playing cart got a drop
    QLabel *msg08 = nullptr;  // a drop from a source not accepted
    QLabel *msg101 = nullptr; // msg101 + cart number + msg102: that cart still plays
    QLabel *msg102 = nullptr;
    QLabel *msg13 = nullptr;  // a cued cart cannot move
    QLabel *msg103 = nullptr; // msg101 + cart number + msg103: that cart is cued
    QLabel *msg11 = nullptr;  // delete the selected files?
    QLabel *msg12 = nullptr;  // quit?
    components::TjanLanguage *janLanguage1 = nullptr;
};

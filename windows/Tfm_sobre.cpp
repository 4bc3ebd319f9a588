/*
 * Builds the About dialog with every control at a fixed position: the product picture, the support
 * address, a version line, read-only keyboard help and an underlined site label. A QLabel has no
 * click signal, so the dialog filters the site label's events and turns a mouse release on it into
 * lbl_dealerClick. That method hands the site address to openUrl_, which is the desktop opener
 * unless setUrlOpener replaced it. OK accepts the dialog.
 */
#include "Tfm_sobre.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include "windows/Tfm_splash.h"

Tfm_sobre::Tfm_sobre(QWidget *parent)
    : QDialog(parent), openUrl_([](const QUrl &u) { QDesktopServices::openUrl(u); })
{
    setObjectName(QStringLiteral("fm_sobre"));
    setWindowTitle(QStringLiteral("Zorvant2"));
    setFixedSize(457, 480);
    // Creates a named label that the dialog owns and places it at the given rectangle.
    const auto label = [this](const char *name, const QString &text, QRect at) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(at);
        return l;
    };
    Image1 = label("Image1", QString(), QRect(136, 8, 185, 113));
    Image1->setPixmap(productPicture(QSize(185, 113)));
    // kSupport and kSite are shown exactly as the header defines them.
    Label1 = label("Label1", kSupport, QRect(16, 130, 425, 20));
    Label2 = label("Label2", QStringLiteral("Version : "), QRect(16, 152, 425, 20));
    Label3 = label("Label3", QStringLiteral("Help: "), QRect(16, 176, 425, 20));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(16, 198, 425, 210);
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringList{
        QStringLiteral("PLAY/STOP: space bar, left click, F1...F12, 0...9 or keys A...P"),
        QString(),
        QStringLiteral("CHANNEL 1:"),
        QStringLiteral("  PAUSE: key  Z"),
        QStringLiteral("  FADE   : key  X "),
        QStringLiteral("  STOP   : key  S "),
        QString(),
        QStringLiteral("CHANNEL 2:"),
        QStringLiteral("  PAUSE: key  <"),
        QStringLiteral("  FADE   : key  >"),
        QStringLiteral("  STOP   : key  :  "),
        QString(),
        QStringLiteral("TALK: key T"),
        QString(),
        QStringLiteral("COPY FILES: key ENTER"),
        QStringLiteral("RENAME/DELETE FILE: right click over file name;"),
    }
                            .join(QLatin1Char('\n')));
    lbl_dealer = label("lbl_dealer", kSite, QRect(16, 416, 300, 20));
    lbl_dealer->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    lbl_dealer->setToolTip(QStringLiteral("Click aqui para entrar no site"));
    lbl_dealer->setCursor(Qt::PointingHandCursor);
    // Without this filter a click on the label would do nothing, because QLabel emits no clicked
    // signal.
    lbl_dealer->installEventFilter(this);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(366, 444, 75, 26);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void Tfm_sobre::showEvent(QShowEvent *e)
{
    // Set on each show, so the placeholder text from the constructor is never what the operator
    // sees.
    Label2->setText(QStringLiteral("Version : v6.00 - 19apr2024"));
    QDialog::showEvent(e);
}

void Tfm_sobre::lbl_dealerClick()
{
    openUrl_(QUrl(kSite));
}

bool Tfm_sobre::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == lbl_dealer && e->type() == QEvent::MouseButtonRelease) {
        lbl_dealerClick();
        // Returning true consumes the release, so the label's normal handling does not also
        // process it.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

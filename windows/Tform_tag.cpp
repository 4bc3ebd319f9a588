#include "Tform_tag.h"

#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSizeGrip>

namespace windows
{

namespace
{

// Takes back an edit of the operator that makes the text longer than the limit, unless it was
// longer already (set from a file): a stock maximum length would cut such a text on its own.
class TypingLimit final : public QObject
{
public:
    TypingLimit(QLineEdit *edit, int limit) : QObject(edit), edit_(edit), limit_(limit)
    {
        // textEdited comes before textChanged, so accepted_ still holds the text before the edit.
        connect(edit, &QLineEdit::textEdited, this, [this](const QString &t) {
            if (t.size() > limit_ && t.size() > accepted_.size()) {
                const int cursor = edit_->cursorPosition() - int(t.size() - accepted_.size());
                edit_->setText(accepted_);
                edit_->setCursorPosition(qMax(0, cursor));
            }
        });
        connect(edit, &QLineEdit::textChanged, this, [this] { accepted_ = edit_->text(); });
    }

private:
    QLineEdit *edit_;
    int limit_;
    QString accepted_;
};

// VrGradient1: the window's background, from RGB(0,84,155) down to a darker blue.
class Gradient final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0, 84, 155));
        g.setColorAt(1, QColor(0, 20, 50));
        p.fillRect(rect(), g);
    }
};

} // namespace

void setTypingLimit(QLineEdit *edit, int limit)
{
    new TypingLimit(edit, limit);
}

Tform_tag::Tform_tag(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("form_tag"));
    setWindowTitle(QStringLiteral("Tag Edition"));
    resize(kWidth, kHeight);
    setMinimumSize(kWidth, kHeight);

    // Painel_Aux_TAG fills the window: a teal frame around the gradient and the controls.
    Painel_Aux_TAG = new QWidget(this);
    Painel_Aux_TAG->setObjectName(QStringLiteral("Painel_Aux_TAG"));
    Painel_Aux_TAG->setAutoFillBackground(true);
    QPalette teal = Painel_Aux_TAG->palette();
    teal.setColor(QPalette::Window, QColor(0, 128, 128));
    Painel_Aux_TAG->setPalette(teal);
    VrGradient1 = new Gradient(Painel_Aux_TAG);
    VrGradient1->setObjectName(QStringLiteral("VrGradient1"));
    VrGradient1->setAttribute(Qt::WA_TransparentForMouseEvents);

    QWidget *area = Painel_Aux_TAG;
    auto label = [area](const char *name, const QString &text, int x, int y, int w = 64) {
        auto *l = new QLabel(text, area);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(x, y, w, 21);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(p);
        return l;
    };
    auto edit = [area](const char *name, int limit, int x, int y, int w) {
        auto *e = new QLineEdit(area);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(x, y, w, 21);
        setTypingLimit(e, limit);
        return e;
    };
    auto button = [area](const char *name, const QString &text, int x, int y, int w) {
        auto *b = new QPushButton(text, area);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, y, w, 24);
        return b;
    };

    label("Label1", QStringLiteral("Title:"), 8, 8);
    ed_tagTitle = edit("ed_tagTitle", 250, 76, 8, 268);
    label("Label2", QStringLiteral("Artist:"), 8, 33);
    ed_tagArtist = edit("ed_tagArtist", 250, 76, 33, 268);
    label("Label3", QStringLiteral("Album:"), 8, 58);
    ed_tagAlbum = edit("ed_tagAlbum", 250, 76, 58, 268);
    label("Label4", QStringLiteral("Track:"), 8, 83);
    ed_tagTrack = edit("ed_tagTrack", 2, 76, 83, 40);
    label("Label5", QStringLiteral("Year:"), 160, 83, 40);
    ed_tagYear = edit("ed_tagYear", 4, 204, 83, 60);
    label("Label6", QStringLiteral("Comment:"), 8, 108);
    ed_tagComment = edit("ed_tagComment", 250, 76, 108, 268);
    label("Label7", QStringLiteral("Composer:"), 8, 133);
    ed_tagComposer = edit("ed_tagComposer", 250, 76, 133, 268);
    ed_tagFilename = edit("ed_tagFilename", 250, 8, 163, 250);
    bt_rename = button("bt_rename", QStringLiteral("Rename"), 264, 161, 80);
    bt_RebuildTag = button("bt_RebuildTag", QStringLiteral("Artist - Title"), 8, 192, 120);
    bt_RebuildTag->setToolTip(QStringLiteral("ARTISTA - TITULO.MP3"));
    bt_RebuildFileName = button("bt_RebuildFileName", QStringLiteral("Artist - Title"), 138, 192, 120);
    lbl_tagduration = label("lbl_tagduration", QStringLiteral("duration"), 8, 228, 72);
    lbl_tagkbps = label("lbl_tagkbps", QStringLiteral("kbps"), 80, 228, 62);
    lbl_tagkHz = label("lbl_tagkHz", QStringLiteral("Hz"), 142, 228, 62);
    bt_saveTag = button("bt_saveTag", QStringLiteral("Save Tag"), 206, 226, 68);
    bt_saveTag->setEnabled(false);
    bt_cancel = button("bt_cancel", QStringLiteral("Cancel"), 278, 226, 66);
    grip_ = new QSizeGrip(Painel_Aux_TAG);
    grip_->setObjectName(QStringLiteral("sizeGrip"));
    placePanel();

    connect(bt_cancel, &QPushButton::clicked, this, &Tform_tag::bt_cancelClick);
    connect(bt_saveTag, &QPushButton::clicked, this, [this] {
        if (actions_)
            actions_->bt_saveTagClick();
    });
    connect(bt_rename, &QPushButton::clicked, this, [this] {
        if (actions_)
            actions_->bt_renameClick();
    });
    connect(bt_RebuildTag, &QPushButton::clicked, this, [this] {
        if (actions_)
            actions_->bt_RebuildTagClick();
    });
    connect(bt_RebuildFileName, &QPushButton::clicked, this, [this] {
        if (actions_)
            actions_->bt_RebuildFileNameClick();
    });
    hide();
}

void Tform_tag::setSaving(bool on)
{
    if (on == saving_)
        return;
    saving_ = on;
    if (on)
        saveWasEnabled_ = bt_saveTag->isEnabled();
    bt_saveTag->setEnabled(on ? false : saveWasEnabled_);
    if (on)
        saveCaption_ = bt_saveTag->text();
    bt_saveTag->setText(on ? QStringLiteral("Saving...") : saveCaption_);
    bt_rename->setEnabled(!on);
    bt_cancel->setEnabled(!on);
    if (on)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void Tform_tag::placePanel()
{
    Painel_Aux_TAG->setGeometry(rect());
    VrGradient1->setGeometry(Painel_Aux_TAG->rect().adjusted(3, 3, -3, -3));
    VrGradient1->lower();
    grip_->setGeometry(width() - 14, height() - 14, 14, 14);
}

void Tform_tag::resizeEvent(QResizeEvent *)
{
    placePanel();
}

void Tform_tag::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        dragging_ = true;
        dragFrom_ = e->globalPosition().toPoint() - pos();
    }
}

void Tform_tag::mouseMoveEvent(QMouseEvent *e)
{
    if (dragging_)
        move(e->globalPosition().toPoint() - dragFrom_);
}

void Tform_tag::mouseReleaseEvent(QMouseEvent *)
{
    dragging_ = false;
}

} // namespace windows

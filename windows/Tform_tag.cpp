/*
 * Builds the floating tag editor. A teal-framed panel with a gradient background holds labelled
 * edits in a grid, a filename row, two rebuild buttons and a bottom row of file facts with Save
 * and Cancel. Each edit gets a TypingLimit that undoes operator edits past its limit. Save, Rename
 * and the rebuild buttons forward to the TagWindowActions given by setActions and do nothing while
 * none is set; Cancel only hides. setSaving locks the writing buttons and restores them
 * afterwards, and the mouse handlers let the panel be dragged by its background or sized from its
 * bottom right corner.
 */
#include "Tform_tag.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace windows
{

namespace
{

// Takes back an edit of the operator that makes the text longer than the limit, unless it was
// longer already (set from a file): a stock maximum length would cut such a text on its own.
class TypingLimit final : public QObject
{
public:
    // Parented to the edit, so it is deleted together with the edit.
    TypingLimit(QLineEdit *edit, int limit) : QObject(edit), edit_(edit), limit_(limit)
    {
        // textEdited comes before textChanged, so accepted_ still holds the text before the edit.
        connect(edit, &QLineEdit::textEdited, this, [this](const QString &t) {
            // Reverts only when the new text is over the limit and also longer than before. With
            // limit 4 and "2024", typing a fifth digit gives a size of 5, so the edit is reverted.
            // If a 6-character text came from a file and the operator deletes one character, the
            // size is 5, which is not more than 6, so the edit is kept.
            if (t.size() > limit_ && t.size() > accepted_.size()) {
                // Moves the cursor back by the number of characters just inserted. Typing one
                // character at position 5 puts it back at 4, next to where it was typed.
                const int cursor = edit_->cursorPosition() - int(t.size() - accepted_.size());
                edit_->setText(accepted_);
                edit_->setCursorPosition(qMax(0, cursor));
            }
        });
        // textChanged also fires for setText calls made by the program. That keeps accepted_ equal
        // to file-set texts, and the revert's own setText leaves it unchanged.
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
    // Not leaked: the edit owns the filter as its QObject child.
    new TypingLimit(edit, limit);
}

Tform_tag::Tform_tag(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("form_tag"));
    setWindowTitle(QStringLiteral("Tag Edition"));

    // Painel_Aux_TAG fills the window: a teal frame around the gradient and the controls.
    Painel_Aux_TAG = new QWidget(this);
    Painel_Aux_TAG->setObjectName(QStringLiteral("Painel_Aux_TAG"));
    Painel_Aux_TAG->setAutoFillBackground(true);
    QPalette teal = Painel_Aux_TAG->palette();
    teal.setColor(QPalette::Window, QColor(0, 128, 128));
    Painel_Aux_TAG->setPalette(teal);
    VrGradient1 = new Gradient(Painel_Aux_TAG);
    VrGradient1->setObjectName(QStringLiteral("VrGradient1"));
    // Mouse presses pass through the gradient to the panel and then to this window, where the drag
    // and size handlers see them.
    VrGradient1->setAttribute(Qt::WA_TransparentForMouseEvents);

    QWidget *area = Painel_Aux_TAG;
    auto label = [area](const char *name, const QString &text) {
        auto *l = new QLabel(text, area);
        l->setObjectName(QLatin1String(name));
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(p);
        return l;
    };
    auto edit = [area](const char *name, int limit) {
        auto *e = new QLineEdit(area);
        e->setObjectName(QLatin1String(name));
        setTypingLimit(e, limit);
        return e;
    };
    auto button = [area](const char *name, const QString &text) {
        auto *b = new QPushButton(text, area);
        b->setObjectName(QLatin1String(name));
        return b;
    };

    // Laid out rather than placed, so larger fonts of the main window still fit.
    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(3);
    auto row = [fields, &label](int r, const char *name, const QString &text, QWidget *w) {
        fields->addWidget(label(name, text), r, 0);
        fields->addWidget(w, r, 1);
    };
    ed_tagTitle = edit("ed_tagTitle", 250);
    ed_tagArtist = edit("ed_tagArtist", 250);
    ed_tagAlbum = edit("ed_tagAlbum", 250);
    ed_tagTrack = edit("ed_tagTrack", 2);
    ed_tagYear = edit("ed_tagYear", 4);
    ed_tagComment = edit("ed_tagComment", 250);
    ed_tagComposer = edit("ed_tagComposer", 250);
    ed_tagFilename = edit("ed_tagFilename", 250);
    row(0, "Label1", QStringLiteral("Title:"), ed_tagTitle);
    row(1, "Label2", QStringLiteral("Artist:"), ed_tagArtist);
    row(2, "Label3", QStringLiteral("Album:"), ed_tagAlbum);
    auto *trackYear = new QHBoxLayout;
    // Sized from the font so the field fits four digits' advance plus 12 px, and the year field
    // fits six.
    ed_tagTrack->setFixedWidth(ed_tagTrack->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    ed_tagYear->setFixedWidth(ed_tagYear->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    trackYear->addWidget(ed_tagTrack);
    trackYear->addSpacing(24);
    trackYear->addWidget(label("Label5", QStringLiteral("Year:")));
    trackYear->addWidget(ed_tagYear);
    trackYear->addStretch();
    fields->addWidget(label("Label4", QStringLiteral("Track:")), 3, 0);
    fields->addLayout(trackYear, 3, 1);
    row(4, "Label6", QStringLiteral("Comment:"), ed_tagComment);
    row(5, "Label7", QStringLiteral("Composer:"), ed_tagComposer);

    auto *fileRow = new QHBoxLayout;
    bt_rename = button("bt_rename", QStringLiteral("Rename"));
    fileRow->addWidget(ed_tagFilename, 1);
    fileRow->addWidget(bt_rename);

    auto *rebuildRow = new QHBoxLayout;
    bt_RebuildTag = button("bt_RebuildTag", QStringLiteral("Artist - Title"));
    bt_RebuildTag->setToolTip(QStringLiteral("ARTISTA - TITULO.MP3"));
    bt_RebuildFileName = button("bt_RebuildFileName", QStringLiteral("Artist - Title"));
    rebuildRow->addWidget(bt_RebuildTag);
    rebuildRow->addWidget(bt_RebuildFileName);
    rebuildRow->addStretch();

    auto *bottom = new QHBoxLayout;
    lbl_tagduration = label("lbl_tagduration", QStringLiteral("duration"));
    lbl_tagkbps = label("lbl_tagkbps", QStringLiteral("kbps"));
    lbl_tagkHz = label("lbl_tagkHz", QStringLiteral("Hz"));
    bt_saveTag = button("bt_saveTag", QStringLiteral("Save Tag"));
    // Starts disabled; the main window decides when a save is possible.
    bt_saveTag->setEnabled(false);
    bt_cancel = button("bt_cancel", QStringLiteral("Cancel"));
    bottom->setSpacing(10);
    bottom->addWidget(lbl_tagduration);
    bottom->addWidget(lbl_tagkbps);
    bottom->addWidget(lbl_tagkHz);
    bottom->addStretch();
    bottom->addWidget(bt_saveTag);
    bottom->addWidget(bt_cancel);

    auto *v = new QVBoxLayout(Painel_Aux_TAG);
    v->setContentsMargins(8, 8, 4, 4);
    v->setSpacing(5);
    v->addLayout(fields);
    v->addLayout(fileRow);
    v->addLayout(rebuildRow);
    v->addLayout(bottom);
    resize(kWidth, kHeight);
    // A hidden widget gets its resize event only when it shows, so the panel is placed right away
    // as well.
    placePanel();

    connect(bt_cancel, &QPushButton::clicked, this, &Tform_tag::bt_cancelClick);
    // Each forwarding button checks actions_ and does nothing until setActions has been called.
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
    // Stays hidden until showAt.
    hide();
}

void Tform_tag::setSaving(bool on)
{
    // Without this return, a second setSaving(true) would store the disabled state and the
    // "Saving..." caption as the values to restore later.
    if (on == saving_)
        return;
    saving_ = on;
    if (on)
        saveWasEnabled_ = bt_saveTag->isEnabled();
    // Turning saving off restores whatever state Save had when saving began.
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
    // Lowered so the gradient paints under the controls inside the teal 3 px frame.
    VrGradient1->lower();
}

void Tform_tag::resizeEvent(QResizeEvent *)
{
    placePanel();
}

void Tform_tag::showAt(const QPoint &at)
{
    move(at);
    show();
    raise();
    // Wholly inside the main window, whose edges would cut it off.
    if (QWidget *p = parentWidget())
        move(qBound(0, x(), qMax(0, p->width() - width())), qBound(0, y(), qMax(0, p->height() - height())));
}

void Tform_tag::showEvent(QShowEvent *)
{
    // The main window's font may be larger than the design's: the controls keep their room.
    const QFontMetrics fm = lbl_tagduration->fontMetrics();
    // Minimum widths fit the widest expected text in the current font plus 4 px.
    lbl_tagduration->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("00:00:00")) + 4);
    lbl_tagkbps->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("320 kbps")) + 4);
    lbl_tagkHz->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("48000 Hz")) + 4);
    setMinimumSize(Painel_Aux_TAG->minimumSizeHint());
    // Only grows to the panel's size hint; a size the operator made larger is kept.
    resize(size().expandedTo(Painel_Aux_TAG->sizeHint()));
}

void Tform_tag::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The bottom right corner sizes the panel, the rest of its background moves it.
    const QPoint p = e->position().toPoint();
    // Sizing starts when the press is inside the 14 px corner. In a 352 by 266 window, a press at
    // (345, 260) sizes it and a press at (100, 50) moves it.
    sizing_ = p.x() > width() - kCorner && p.y() > height() - kCorner;
    dragging_ = !sizing_;
    // Stores an offset. When sizing it is the press position minus the size, and when moving it is
    // the press position minus the top-left, so in mouseMoveEvent the global position minus this
    // offset gives the new size or the new position.
    dragFrom_ = e->globalPosition().toPoint() - (sizing_ ? QPoint(width(), height()) : pos());
}

void Tform_tag::mouseMoveEvent(QMouseEvent *e)
{
    // Gives the new top-left when moving and the new width and height when sizing; the size is
    // never allowed below the minimum.
    const QPoint to = e->globalPosition().toPoint() - dragFrom_;
    if (dragging_)
        move(to);
    else if (sizing_)
        resize(QSize(to.x(), to.y()).expandedTo(minimumSize()));
}

void Tform_tag::mouseReleaseEvent(QMouseEvent *)
{
    dragging_ = false;
}

} // namespace windows

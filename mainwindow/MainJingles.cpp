/*
 * Builds the main window's jingle area and wires it to the playout code. The " J" tab gets three
 * file buttons and a grid of JingleButtons, the " T" tab gets a black text pad, and JvPanel4 gets
 * a fader, a progress bar and a hidden Clear button. MainJingles owns the pick adapter, the
 * JinglePage and the JinglePlayer, created in that order because each later one is handed earlier
 * ones and *this as its view. Clicks go to the page (file buttons) or the player (jingles), and
 * the player calls the setters below to show captions, colours, pressed state and progress.
 */
#include "mainwindow/MainJingles.h"

#include <QApplication>
#include <QColorDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "mainwindow/CartPicks.h"
#include "platformgui/QtColor.h"

namespace mainwindow
{

using platform::TColor;

namespace
{

QColor rgb(TColor c)
{
    return platform::toQColor(c);
}

// The look the jingle buttons share: orange-blue glow at rest, lighter under the mouse, red to
// yellow while their jingle is on the air.
TGlowButton::Appearance jingleLook()
{
    // Each call returns a fresh appearance, so apply() always starts from these shared faces
    // before overriding anything.
    TGlowButton::Appearance a;
    const auto face = [](TColor from, TColor to, TColor border, TColor text) {
        return TGlowButton::Face{rgb(from), rgb(to), rgb(from), rgb(to), rgb(border), rgb(text)};
    };
    a.normal = face(0xFF8409, 0xFF9F40, platform::clBlack, platform::clBlack);
    a.hot = face(0xFF9F40, 0xF9D2B2, 0xB0784A, 0x232425);
    a.down = face(platform::clRed, platform::clYellow, 0xB0784A, 0x232425);
    a.disabled = TGlowButton::Face{rgb(0xF2F2F2), rgb(0xF2F2F2), rgb(0xB6B6B6),
                                   rgb(0xF2F2F2), rgb(0xD4D4D4), rgb(0xD4D4D4)};
    return a;
}

} // namespace

// ---- one jingle button ------------------------------------------------------------------------

JingleButton::JingleButton(int n, QWidget *parent) : TGlowButton(parent), slot(n)
{
    // Names run bt_jingle1 upward, and the same number is also kept in the tag property.
    setObjectName(QStringLiteral("bt_jingle%1").arg(n));
    setProperty("tag", n);
    // The button is checkable so that setDown can show a jingle's on-air state through setChecked.
    setCheckable(true);
    setMouseTracking(true);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    setFont(f);
    // Ignored policies let the grid's stretch factors alone decide the button size, whatever the
    // caption's length.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    apply();
}

void JingleButton::setFaceColour(TColor c)
{
    face_ = c;
    // From here on, apply() paints the normal face in this colour instead of the shared gradient.
    designFace_ = false;
    apply();
}

void JingleButton::setBorder(TColor c)
{
    border_ = c;
    apply();
}

void JingleButton::apply()
{
    Appearance a = jingleLook();
    // Only the normal face takes the custom colour, with all four gradient stops set to it for a
    // flat fill. The hot, down and disabled faces keep the shared look.
    if (!designFace_)
        a.normal.color = a.normal.colorTo = a.normal.mirror = a.normal.mirrorTo = rgb(face_);
    // The border is applied in every case, whether the face is custom or not.
    a.normal.border = rgb(border_);
    setAppearance(a);
}

void JingleButton::mouseMoveEvent(QMouseEvent *e)
{
    // Hovering moves keyboard focus to the button under the mouse.
    setFocus();
    TGlowButton::mouseMoveEvent(e);
}

QString JingleButton::displayText() const
{
    QString t = text();
    // Captions store a literal ampersand doubled, because Qt buttons treat a single one as a
    // mnemonic marker; R&&B is shown as R&B.
    return t.replace(QLatin1String("&&"), QLatin1String("&"));
}

// ---- the pick modes as the jingles see them ---------------------------------------------------

class MainJingles::Picks final : public playout::JinglePicks
{
public:
    Picks(CartPicks &p, std::function<void(const QString &)> prelisten, QWidget *parent)
        : p_(p), prelisten_(std::move(prelisten)), parent_(parent)
    {
    }
    Mode mode() const override
    {
        // When several modes are on, Clear wins over Colour, and Colour wins over Prelisten.
        if (p_.modeOn(PickSurface::Mode::Clear))
            return Mode::Clear;
        if (p_.modeOn(PickSurface::Mode::Colour))
            return Mode::Colour;
        if (p_.modeOn(PickSurface::Mode::Prelisten))
            return Mode::Prelisten;
        return Mode::None;
    }
    std::optional<TColor> chooseColour(TColor current) override
    {
        const QColor c =
            QColorDialog::getColor(platform::toQColor(current), parent_ ? parent_->window() : nullptr);
        if (!c.isValid())
            return std::nullopt;
        return platform::fromQColor(c);
    }
    void prelisten(const QString &path) override
    {
        // Without a prelisten service, the request is dropped.
        if (prelisten_)
            prelisten_(path);
    }
    void restoreCursor() override { p_.restoreCursor(); }

private:
    CartPicks &p_;
    std::function<void(const QString &)> prelisten_;
    QWidget *parent_;
};

// ---- the area ---------------------------------------------------------------------------------

MainJingles::MainJingles(const PgSettings &settings, PgState &state, playout::ChannelEngine &engine,
                         CartPicks &picks, const Widgets &w, playout::PlayLogWriter &log,
                         const platform::Clock &clock, platform::MessageService &messages,
                         platform::FileChooser &files, int &jinglesize, QString &dir_jingles,
                         Services services, QObject *parent)
    : QObject(parent), C_AdvOfficePager1(w.pager), Memo1(w.Memo1), jinglesize_(jinglesize)
{
    // " J": the file buttons in column 0, jingles 1-6, 7-12 and 13-18 in three rows beside them.
    GridPanel3 = new QWidget(w.tab_Jingle);
    GridPanel3->setObjectName(QStringLiteral("GridPanel3"));
    auto *page = new QVBoxLayout(w.tab_Jingle);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(GridPanel3);
    auto *grid = new QGridLayout(GridPanel3);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(1);
    const auto fileButton = [this](const char *name, QStyle::StandardPixmap icon, const char *hint) {
        auto *b = new TGlowButton(GridPanel3);
        b->setObjectName(QLatin1String(name));
        b->setIcon(GridPanel3->style()->standardIcon(icon));
        b->setIconSize(QSize(14, 14));
        b->setToolTip(QLatin1String(hint));
        b->setFaceColor(QColor(0x40, 0x9F, 0xFF));
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        return b;
    };
    bt_jinglenew = fileButton("bt_jinglenew", QStyle::SP_FileIcon, "New/Right click to resize font");
    bt_jingleopen =
        fileButton("bt_jingleopen", QStyle::SP_DialogOpenButton, "Open/Right click to resize font");
    bt_jinglesaveas =
        fileButton("bt_jinglesaveas", QStyle::SP_DialogSaveButton, "Saveas/Right click to resize font");
    grid->addWidget(bt_jinglenew, 0, 0);
    grid->addWidget(bt_jingleopen, 1, 0);
    grid->addWidget(bt_jinglesaveas, 2, 0);
    for (int n = 1; n <= pages::kJingles; ++n) {
        buttons_[n] = new JingleButton(n, GridPanel3);
        // Six buttons sit in each row beside the file column: jingle 7 lands in row 1, column 1,
        // and jingle 18 in row 2, column 6.
        grid->addWidget(buttons_[n], (n - 1) / 6, 1 + (n - 1) % 6);
    }
    // The file column gets stretch 1 against 3 for each jingle column, so it takes one part in 19
    // of the width.
    grid->setColumnStretch(0, 1);
    for (int c = 1; c <= 6; ++c)
        grid->setColumnStretch(c, 3);
    for (int r = 0; r < 3; ++r)
        grid->setRowStretch(r, 1);

    // " T": the text pad, white on black.
    if (Memo1) {
        // The pad is optional: without Memo1 nothing is styled here, and the Clear button does
        // nothing.
        Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: white; }"));
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(27);
        Memo1->setFont(f);
        Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }

    // The jingle-channel panel: fader and bar on " J", the pad's Clear button on " T".
    QWidget *panel = w.JvPanel4;
    auto *pl = new QHBoxLayout(panel);
    pl->setContentsMargins(2, 2, 2, 2);
    pl->setSpacing(2);
    trackVolume3 = new QSlider(Qt::Vertical, panel);
    trackVolume3->setObjectName(QStringLiteral("trackVolume3"));
    trackVolume3->setRange(0, 100);
    trackVolume3->setValue(100);
    pb_jingle = new QProgressBar(panel);
    pb_jingle->setObjectName(QStringLiteral("pb_jingle"));
    pb_jingle->setOrientation(Qt::Vertical);
    pb_jingle->setRange(0, 100);
    pb_jingle->setValue(0);
    pb_jingle->setTextVisible(false);
    pb_jingle->setFixedWidth(10);
    pb_jingle->setStyleSheet(QStringLiteral("QProgressBar { background: black; border: 1px solid #404040; } "
                                            "QProgressBar::chunk { background: palette(highlight); }"));
    bt_clean = new QToolButton(panel);
    bt_clean->setObjectName(QStringLiteral("bt_clean"));
    bt_clean->setText(QStringLiteral("Limpa"));
    bt_clean->setToolTip(QStringLiteral("Limpa texto."));
    bt_clean->hide();
    // The panel keeps the height the central column gives it; its controls take what is there.
    for (QWidget *c : std::initializer_list<QWidget *>{trackVolume3, pb_jingle, bt_clean}) {
        c->setSizePolicy(c->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        pl->addWidget(c);
    }

    // The pager: tabs on the left, " J" active, the tabs' hints shown, the font menu.
    C_AdvOfficePager1->setTabPosition(QTabWidget::West);
    C_AdvOfficePager1->setTabText(0, QStringLiteral(" J"));
    C_AdvOfficePager1->setTabText(1, QStringLiteral(" T"));
    // Showing " J" first matches the panel's starting state, with the fader and bar visible and
    // Clear hidden.
    C_AdvOfficePager1->setCurrentIndex(0);
    PopupMenu_jingle = new QMenu(C_AdvOfficePager1);
    PopupMenu_jingle->setObjectName(QStringLiteral("PopupMenu_jingle"));
    QAction *bigger = PopupMenu_jingle->addAction(QStringLiteral("Font +"));
    bigger->setObjectName(QStringLiteral("Font_maior_jingle"));
    QAction *smaller = PopupMenu_jingle->addAction(QStringLiteral("Font -"));
    smaller->setObjectName(QStringLiteral("Font_menor_jingle"));
    connect(bigger, &QAction::triggered, this, [this] { Font_maior_jingleClick(); });
    connect(smaller, &QAction::triggered, this, [this] { Font_menor_jingleClick(); });
    C_AdvOfficePager1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The font menu opens wherever the pager is right-clicked, with the point mapped from pager to
    // screen coordinates.
    connect(C_AdvOfficePager1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu_jingle->popup(C_AdvOfficePager1->mapToGlobal(p)); });
    connect(C_AdvOfficePager1, &QTabWidget::currentChanged, this, &MainJingles::C_AdvOfficePager1Change);

    // The adapter reads the modes of the CartPicks it wraps, so the jingles follow the same pick
    // modes as the carts.
    picks_ = std::make_unique<Picks>(picks, services.prelisten, GridPanel3);
    page_ = std::make_unique<pages::JinglePage>(settings, state, dir_jingles, *this, messages, files,
                                                services.page);
    // The player takes the page and *this as its view, so it is created after them. The
    // connections below call player_ and page_, so they must stay after this point.
    player_ =
        std::make_unique<playout::JinglePlayer>(settings, state, engine, *page_, *this, log, clock, messages);
    player_->setPicks(picks_.get());
    player_->setRealTimer(true);

    for (int n = 1; n <= pages::kJingles; ++n)
        connect(buttons_[n], &QAbstractButton::clicked, this, [this, n] {
            // Ctrl is read from the keyboard at the moment of the click and passed as the player's
            // second argument.
            player_->AGB1Click(n, QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
        });
    connect(bt_jinglenew, &QAbstractButton::clicked, this, [this] { page_->bt_jinglenewClick(); });
    connect(bt_jingleopen, &QAbstractButton::clicked, this, [this] { page_->bt_jingleopenClick(); });
    connect(bt_jinglesaveas, &QAbstractButton::clicked, this, [this] { page_->bt_jinglesaveasClick(); });
    connect(bt_clean, &QAbstractButton::clicked, this, [this] {
        if (Memo1)
            Memo1->clear();
    });
    connect(trackVolume3, &QSlider::valueChanged, this, [this](int v) { player_->trackVolume3Change(v); });
    // Released, the jingle fader runs channel 2's release handler: it has none of its own.
    if (services.fader2Released)
        connect(trackVolume3, &QSlider::sliderReleased, this,
                [f = services.fader2Released, this] { f(trackVolume3->value()); });
}

MainJingles::~MainJingles()
{
    player_.reset(); // frees the jingle's stream while the engine is still there
}

QString MainJingles::caption(int n) const
{
    // Out-of-range numbers give an empty caption, and the setters below ignore them.
    return n >= 1 && n <= pages::kJingles ? buttons_[n]->text() : QString();
}

void MainJingles::setCaption(int n, const QString &text)
{
    if (n >= 1 && n <= pages::kJingles)
        buttons_[n]->setText(text);
}

void MainJingles::setFaceColour(int n, TColor c)
{
    if (n >= 1 && n <= pages::kJingles)
        buttons_[n]->setFaceColour(c);
}

TColor MainJingles::faceColour(int n) const
{
    // Out-of-range numbers give the default jingle colour.
    return n >= 1 && n <= pages::kJingles ? buttons_[n]->faceColour() : pages::kJingleColour;
}

void MainJingles::setPageHint(const QString &text)
{
    // Tab 0 is " J", so the hint shows on the jingle tab.
    C_AdvOfficePager1->setTabToolTip(0, text);
}

void MainJingles::setDown(int n, bool down)
{
    if (n >= 1 && n <= pages::kJingles)
        buttons_[n]->setChecked(down);
}

void MainJingles::setBorder(int n, TColor c)
{
    if (n >= 1 && n <= pages::kJingles)
        buttons_[n]->setBorder(c);
}

void MainJingles::setProgress(int percent)
{
    pb_jingle->setValue(percent);
}

void MainJingles::setFader(int value)
{
    // Blocking signals stops a value set from outside from reaching the player again through
    // trackVolume3Change.
    const QSignalBlocker block(trackVolume3);
    trackVolume3->setValue(value);
}

void MainJingles::C_AdvOfficePager1Change(int index)
{
    const bool jingles = index == 0;
    // Index 0 is " J", which shows the fader and bar; the Clear button shows only on " T".
    trackVolume3->setVisible(jingles);
    pb_jingle->setVisible(jingles);
    bt_clean->setVisible(!jingles);
}

void MainJingles::fontStep(int delta)
{
    // Button 1's current size is the reference. The stepped value is clamped and then written to
    // every button, so all of them share one size.
    int size = pages::clampJingleFont(buttons_[1]->font().pointSize() + delta);
    for (int n = 1; n <= pages::kJingles; ++n) {
        QFont f = buttons_[n]->font();
        f.setPointSize(size);
        buttons_[n]->setFont(f);
        buttons_[n]->update();
    }
    // jinglesize_ refers to the caller's variable, so the new size is visible outside this class.
    jinglesize_ = size;
}

} // namespace mainwindow

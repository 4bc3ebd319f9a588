/*
 * Builds the settings dialog's widgets in code, wires their signals to the handler methods and
 * passes the real work to ConfigController. A show that the application asks for centres the
 * dialog and runs FormShow, which refills every control from the controller and the settings in
 * g_. OK gathers the controls through form() and closes only when the controller accepts them.
 * Colour, folder, language-file and editor choices go through the replaceable escolhas_ functions
 * set in the constructor. Each window activation reloads the language for this dialog and for
 * fm_msg_.
 */
#include "windows/TFM_config.h"
#include "windows/WindowPlacement.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "components/TVYN_ColorButton.h"
#include "components/TVYN_GridPanelGradiente.h"
#include "components/TjanLanguage.h"
#include "platformgui/QtColor.h"
#include "settings/Pgglobal.h"

namespace windows
{

namespace
{

// Returns the same pointer with its type kept, so a widget can be created, named and stored in a
// member in one expression.
template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// White text, matching the group box titles and check boxes styled on the panel in build().
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
}

} // namespace

// controller_ works on the same settings object g as g_, so colours it stores are read back
// straight from g_ by showColours.
TFM_config::TFM_config(PgSettings &g, audio::System &audio, ConfigHost &host,
                       platform::MessageService &messages, const platform::Clock &clock, QWidget *fm_msg,
                       QWidget *parent)
    : QDialog(parent), g_(g), controller_(g, audio, host, messages, clock), fm_msg_(fm_msg)
{
    setObjectName(QStringLiteral("FM_config"));
    setWindowTitle(QStringLiteral("Zorvant2 - configurations"));
    setModal(true);
    // An invalid colour means the dialog was cancelled; nullopt then makes the colour handlers
    // leave the settings and preview untouched.
    escolhas_.cor = [this](platform::TColor current) -> std::optional<platform::TColor> {
        const QColor c = QColorDialog::getColor(platform::toQColor(current), this);
        if (!c.isValid())
            return std::nullopt;
        return platform::fromQColor(c);
    };
    // An empty string means the picker was cancelled; the folder handlers test for it and keep the
    // edit's text.
    escolhas_.pasta = [this](const QString &start) {
        return QFileDialog::getExistingDirectory(this, QString(), start);
    };
    escolhas_.chooseLanguageFile = [this](const QString &folder) {
        return QFileDialog::getOpenFileName(this, QString(), folder,
                                            QStringLiteral("Language Files (*.lng)"));
    };
    escolhas_.editor = [](const QString &file) { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    build();
    // Sized after build() so the layout already exists; the minimum size keeps the two-column grid
    // from being squeezed.
    resize(854, 719);
    setMinimumSize(800, 626);
}

TFM_config::~TFM_config() = default;

void TFM_config::build()
{
    // Layout: menu bar on top, then one gradient panel with a grid holding audio and colours in
    // row 0, interface and fades in row 1, files in row 2, the time announcement in row 3, a
    // stretch row 4 and the buttons in row 5.
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    menu = named(new QMenuBar(this), "MainMenu1");
    QMenu *language = menu->addMenu(QStringLiteral("Language"));
    language->setObjectName(QStringLiteral("Language1"));
    Linguagem1 = named(language->addAction(QStringLiteral("Load")), "Linguagem1");
    Edit1 = named(language->addAction(QStringLiteral("Edit")), "Edit1");
    root->setMenuBar(menu);
    connect(Linguagem1, &QAction::triggered, this, &TFM_config::Linguagem1Click);
    connect(Edit1, &QAction::triggered, this, &TFM_config::Edit1Click);

    auto *back = named(new components::TVYN_GridPanelGradiente(this), "GridPanelGradiente1");
    back->setColor1_Start(0x626200);
    back->setColor2_Center(platform::clBlack);
    back->setColor3_Center(platform::clBlack);
    back->setColor4_End(0x626200);
    back->setColorGradient(true);
    root->addWidget(back, 1);
    // Set on the panel, this style sheet cascades to every group box and check box created inside
    // it.
    back->setStyleSheet(QStringLiteral("QGroupBox { color: white; font-weight: bold; }"
                                       " QCheckBox { color: white; }"));
    auto *grid = new QGridLayout(back);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setSpacing(10);

    // Audio outputs.
    gp_audiocard = named(new QGroupBox(QStringLiteral(" PLACAS DE ÁUDIO "), back), "gp_audiocard");
    {
        auto *l = new QGridLayout(gp_audiocard);
        // Puts a caption in column 0 and a combo in column 1 of row r.
        const auto row = [&](int r, const char *name, const QString &text) {
            auto *cb = named(new QComboBox(gp_audiocard), name);
            cb->setMinimumWidth(260);
            l->addWidget(caption(text, gp_audiocard), r, 0);
            l->addWidget(cb, r, 1);
            return cb;
        };
        // The creation order here must match lista(): canal1, canal2, canal3 and cue are indices 0
        // to 3 there and in ConfigForm::devices.
        cb_canal1 = row(0, "cb_canal1", QStringLiteral("Canal 1:"));
        cb_canal2 = row(1, "cb_canal2", QStringLiteral("Canal 2:"));
        cb_canal3 = row(2, "cb_canal3", QStringLiteral("Canal 3:"));
        cb_cue = row(3, "cb_cue", QStringLiteral("Escuta (Cue):"));
    }
    grid->addWidget(gp_audiocard, 0, 0);

    // Colours.
    gp_colors = named(new QGroupBox(QStringLiteral(" COLORS "), back), "gp_colors");
    {
        auto *l = new QGridLayout(gp_colors);
        bt_corfonte = named(new QToolButton(gp_colors), "bt_corfonte");
        bt_corfonte->setText(QStringLiteral("Font"));
        bt_corfundo = named(new QToolButton(gp_colors), "bt_corfundo");
        bt_corfundo->setText(QStringLiteral("Background"));
        gr_font = named(new components::TVYN_GridPanelGradiente(gp_colors), "gr_font");
        // All four stops start grey; showColours later replaces only the first and last, so the
        // centre stays grey.
        for (auto set : {&components::TVYN_GridPanelGradiente::setColor1_Start,
                         &components::TVYN_GridPanelGradiente::setColor2_Center,
                         &components::TVYN_GridPanelGradiente::setColor3_Center,
                         &components::TVYN_GridPanelGradiente::setColor4_End})
            (gr_font->*set)(0xCBCBCB);
        gr_font->setColorGradient(true);
        gr_font->setMinimumSize(160, 60);
        auto *gl = new QVBoxLayout(gr_font);
        lb_font = named(new QLabel(QStringLiteral("F o n t"), gr_font), "lb_font");
        lb_font->setAlignment(Qt::AlignCenter);
        QFont ff = lb_font->font();
        ff.setPointSize(14);
        ff.setBold(true);
        lb_font->setFont(ff);
        gl->addWidget(lb_font);
        l->addWidget(bt_corfonte, 0, 0);
        l->addWidget(bt_corfundo, 1, 0);
        l->addWidget(gr_font, 0, 1, 2, 1);
        connect(bt_corfonte, &QToolButton::clicked, this, &TFM_config::bt_corfonteClick);
        connect(bt_corfundo, &QToolButton::clicked, this, &TFM_config::bt_corfundoClick);
    }
    grid->addWidget(gp_colors, 0, 1);

    // Interface options.
    gp_interface = named(new QGroupBox(QStringLiteral(" INTERFACE "), back), "gp_interface");
    {
        auto *l = new QVBoxLayout(gp_interface);
        const auto box = [&](const char *name, const QString &text) {
            auto *c = named(new QCheckBox(text, gp_interface), name);
            l->addWidget(c);
            return c;
        };
        ck_letras = box("ck_letras", QStringLiteral("Botões com letras"));
        ck_function = box("ck_function", QStringLiteral("Botões com teclas de funções"));
        ck_serial = box("ck_serial", QStringLiteral("Acionamento pela porta serial"));
        ck_agc = box("ck_agc", QStringLiteral("AGC"));
        ck_stopblank = box("ck_stopblank", QStringLiteral("Stop at empty cart"));
        ck_tag = box("ck_tag", QStringLiteral("Use mp3 TAG to name carts"));
        ck_clock = box("ck_clock", QStringLiteral("Relógio no formato 24 horas"));
        // Only a default before the first showing; FormShow sets it from the settings.
        ck_clock->setChecked(true);
        l->addStretch(1);
        // toggled also fires on programmatic setChecked when the state changes, so FormShow's
        // updates run these handlers too; ck_agc then reaches controller_.ck_agcClick even without
        // the operator touching it.
        connect(ck_letras, &QCheckBox::toggled, this, &TFM_config::ck_letrasClick);
        connect(ck_function, &QCheckBox::toggled, this, &TFM_config::ck_functionClick);
        connect(ck_agc, &QCheckBox::toggled, this, &TFM_config::ck_agcClick);
    }
    grid->addWidget(gp_interface, 1, 0);

    // Mix and fades.
    gp_fades = named(new QGroupBox(QStringLiteral(" MIX AND FADES "), back), "gp_fades");
    {
        auto *l = new QGridLayout(gp_fades);
        const auto row = [&](int r, const char *name, const QString &text) {
            auto *e = named(new QLineEdit(gp_fades), name);
            // Four optional digits, so 0 to 4 digits are accepted; the 2000 default is replaced by
            // FormShow.
            e->setInputMask(QStringLiteral("9999; "));
            e->setMaxLength(4);
            e->setText(QStringLiteral("2000"));
            e->setFixedWidth(70);
            l->addWidget(caption(text, gp_fades), r, 0);
            l->addWidget(e, r, 1);
            l->addWidget(caption(QStringLiteral("ms"), gp_fades), r, 2);
            return e;
        };
        ed_time_mix = row(0, "ed_time_mix", QStringLiteral("Tempo de mixagem :"));
        ed_fadein = row(1, "ed_fadein", QStringLiteral("Tempo de fade-in :"));
        ed_fadeout = row(2, "ed_fadeout", QStringLiteral("Tempo de fade-out :"));
        ed_timefademic = row(3, "ed_timefademic", QStringLiteral("Tempo de fade para mic :"));
        // The empty fourth column takes the spare width, keeping the short fields and their "ms"
        // labels to the left.
        l->setColumnStretch(3, 1);
    }
    grid->addWidget(gp_fades, 1, 1);

    // Files.
    gp_files = named(new QGroupBox(QStringLiteral(" ARQUIVOS "), back), "gp_files");
    {
        auto *l = new QGridLayout(gp_files);
        ck_log = named(new QCheckBox(QStringLiteral("Gerar arquivo de registro (log)  na pasta:"), gp_files),
                       "ck_log");
        Ed_pastalogs = named(new QLineEdit(gp_files), "Ed_pastalogs");
        bt_local_log = named(new QToolButton(gp_files), "bt_local_log");
        bt_local_log->setText(QStringLiteral("..."));
        ed_pastascripts = named(new QLineEdit(gp_files), "ed_pastascripts");
        bt_local_scripts = named(new QToolButton(gp_files), "bt_local_scripts");
        bt_local_scripts->setText(QStringLiteral("..."));
        l->addWidget(ck_log, 0, 0, 1, 2);
        l->addWidget(Ed_pastalogs, 1, 0);
        l->addWidget(bt_local_log, 1, 1);
        l->addWidget(caption(QStringLiteral("Pasta de roteiros (scripts):"), gp_files), 2, 0, 1, 2);
        l->addWidget(ed_pastascripts, 3, 0);
        l->addWidget(bt_local_scripts, 3, 1);
        connect(bt_local_log, &QToolButton::clicked, this, &TFM_config::bt_local_logClick);
        connect(bt_local_scripts, &QToolButton::clicked, this, &TFM_config::bt_local_scriptsClick);
    }
    grid->addWidget(gp_files, 2, 0, 1, 2);

    // Time announcement.
    gp_time = named(new QGroupBox(QStringLiteral(" HORA CERTA "), back), "gp_time");
    {
        auto *l = new QGridLayout(gp_time);
        ed_pasta_time = named(new QLineEdit(gp_time), "ed_pasta_time");
        bt_pasta_time = named(new QToolButton(gp_time), "bt_pasta_time");
        bt_pasta_time->setText(QStringLiteral("..."));
        lb_help_time =
            named(caption(QStringLiteral("Use áudios separados para as horas e os minutos. Horas em ponto: "
                                         "HRSxx_O.mp3 e demais horas: HRSxx.mp3.  Minutos = MINxx.mp3"),
                          gp_time),
                  "lb_help_time");
        lb_help_time->setWordWrap(true);
        l->addWidget(caption(QStringLiteral("Pasta com as locuções para as Horas Certas:"), gp_time), 0, 0, 1,
                     2);
        l->addWidget(ed_pasta_time, 1, 0);
        l->addWidget(bt_pasta_time, 1, 1);
        l->addWidget(lb_help_time, 2, 0, 1, 2);
        connect(bt_pasta_time, &QToolButton::clicked, this, &TFM_config::bt_pasta_timeClick);
    }
    grid->addWidget(gp_time, 3, 0, 1, 2);
    // The empty row 4 absorbs extra height so the groups stay packed at the top.
    grid->setRowStretch(4, 1);

    // OK and Cancel.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Builds a fixed-size coloured button with white text that turns black on hover.
    const auto button = [&](const char *name, const QString &text, platform::TColor face,
                            platform::TColor hover) {
        auto *b = named(new components::TVYN_ColorButton(back), name);
        b->setText(text);
        b->setColor(face);
        b->setColorHover(hover);
        b->setColorFont(platform::clWhite);
        b->setColorFontHover(platform::clBlack);
        b->setFixedSize(120, 36);
        buttons->addWidget(b);
        return b;
    };
    bt_cancel = button("bt_cancel", QStringLiteral("Cancel"), platform::clMaroon, platform::clRed);
    // Cancel is added before OK, so OK sits at the right end after the stretch.
    bt_ok = button("bt_ok", QStringLiteral("OK"), platform::clTeal, 0xB7B700);
    grid->addLayout(buttons, 5, 0, 1, 2);
    connect(bt_ok, &QPushButton::clicked, this, &TFM_config::bt_okClick);
    connect(bt_cancel, &QPushButton::clicked, this, &TFM_config::bt_cancelClick);

    // Created last; FormActivate uses it to translate this dialog and fm_msg_.
    janLanguage1 = new components::TjanLanguage(this);
    janLanguage1->setObjectName(QStringLiteral("janLanguage1"));
}

// i must be 0 to 3; any other value reads past the four-entry array.
QComboBox *TFM_config::lista(int i) const
{
    QComboBox *const l[4] = {cb_canal1, cb_canal2, cb_canal3, cb_cue};
    return l[i];
}

// Example: "  /music  " gives "/music" if that folder exists; an empty or whitespace-only text, a
// file, or a missing path gives the home folder.
QString TFM_config::startFolder(const QString &text)
{
    const QString t = text.trimmed();
    if (!t.isEmpty() && QFileInfo(t).isDir())
        return t;
    return QDir::homePath();
}

// Spontaneous show events come from the window system, such as a restore after minimising;
// skipping them keeps a restore from recentring the dialog and wiping edits in progress.
void TFM_config::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    centreOnScreen(this);
    FormShow();
}

// Runs before the base class handles the event, so each activation reloads the language file named
// in g_.cfg_language.
bool TFM_config::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

void TFM_config::FormShow()
{
    // listas() is fetched before the form so the combos hold the devices before their selection is
    // looked up.
    const auto listas = controller_.listas();
    const ConfigForm f = controller_.FormShow();
    for (int i = 0; i < 4; ++i) {
        QComboBox *cb = lista(i);
        cb->clear();
        for (const DeviceItem &d : listas[static_cast<size_t>(i)])
            cb->addItem(d.text, d.device);
        // findData gives -1 when the stored device is not in the list, leaving the combo with no
        // selection; form() then reads invalid data and reports device 0 for that channel.
        cb->setCurrentIndex(cb->findData(f.devices[static_cast<size_t>(i)]));
    }
    ed_time_mix->setText(f.time_mix);
    ed_fadein->setText(f.fadein);
    ed_fadeout->setText(f.fadeout);
    ed_timefademic->setText(f.fademic);
    ck_letras->setChecked(f.letras);
    ck_function->setChecked(f.function);
    ck_serial->setChecked(f.serial);
    ck_agc->setChecked(f.agc);
    ck_stopblank->setChecked(f.stopblank);
    ck_log->setChecked(f.log);
    ck_tag->setChecked(f.tag);
    Ed_pastalogs->setText(f.pastalogs);
    ed_pastascripts->setText(f.pastascripts);
    ed_pasta_time->setText(f.pasta_time);
    ck_clock->setChecked(f.clock24);
    showColours();
    // The dialog is also raised and activated only while g_.pri_vez is set.
    if (g_.pri_vez) {
        raise();
        activateWindow();
    }
}

void TFM_config::FormActivate()
{
    janLanguage1->LoadLanguage(this, g_.cfg_language);
    // fm_msg_ may be null when the dialog was built without a message window.
    if (fm_msg_)
        janLanguage1->LoadLanguage(fm_msg_, g_.cfg_language);
}

// Reads g_, not the controls, so the preview shows whatever the controller last stored: the
// background colour on the outer gradient stops and the font colour through the label palette's
// WindowText role.
void TFM_config::showColours()
{
    gr_font->setColor1_Start(g_.color_cart);
    gr_font->setColor4_End(g_.color_cart);
    QPalette p = lb_font->palette();
    p.setColor(QPalette::WindowText, platform::toQColor(g_.color_font));
    lb_font->setPalette(p);
}

ConfigForm TFM_config::form() const
{
    ConfigForm f;
    for (int i = 0; i < 4; ++i) {
        const QVariant d = lista(i)->currentData();
        // A combo with no selection or an empty list gives device 0.
        f.devices[static_cast<size_t>(i)] = d.isValid() ? d.toInt() : 0;
    }
    f.time_mix = ed_time_mix->text();
    f.fadein = ed_fadein->text();
    f.fadeout = ed_fadeout->text();
    f.fademic = ed_timefademic->text();
    f.letras = ck_letras->isChecked();
    f.function = ck_function->isChecked();
    f.serial = ck_serial->isChecked();
    f.agc = ck_agc->isChecked();
    f.stopblank = ck_stopblank->isChecked();
    f.tag = ck_tag->isChecked();
    f.clock24 = ck_clock->isChecked();
    f.log = ck_log->isChecked();
    f.pastalogs = Ed_pastalogs->text();
    f.pastascripts = ed_pastascripts->text();
    f.pasta_time = ed_pasta_time->text();
    return f;
}

void TFM_config::bt_okClick()
{
    // When the controller refuses the form, the dialog stays open with the operator's edits
    // intact.
    if (controller_.bt_okClick(form()))
        accept();
}

void TFM_config::bt_cancelClick()
{
    reject();
}

void TFM_config::bt_corfonteClick()
{
    // The dialog starts at the current font colour; only a confirmed choice is stored and the
    // preview then redrawn.
    if (const auto c = escolhas_.cor(g_.color_font)) {
        controller_.corfonte(*c);
        showColours();
    }
}

void TFM_config::bt_corfundoClick()
{
    // Same as the font colour, but for the cart background colour shown on the gradient's outer
    // stops.
    if (const auto c = escolhas_.cor(g_.color_cart)) {
        controller_.corfundo(*c);
        showColours();
    }
}

void TFM_config::bt_local_logClick()
{
    // The picker starts at the folder now typed in the edit when it exists, otherwise at home.
    const QString d = escolhas_.pasta(startFolder(Ed_pastalogs->text()));
    if (!d.isEmpty())
        Ed_pastalogs->setText(d);
}

void TFM_config::bt_local_scriptsClick()
{
    const QString d = escolhas_.pasta(startFolder(ed_pastascripts->text()));
    if (!d.isEmpty())
        ed_pastascripts->setText(d);
}

void TFM_config::bt_pasta_timeClick()
{
    const QString d = escolhas_.pasta(startFolder(ed_pasta_time->text()));
    if (!d.isEmpty())
        ed_pasta_time->setText(d);
}

// Keeps the two key modes exclusive: checking one unchecks the other, and both may be left
// unchecked. The uncheck fires the other's handler, which then does nothing.
void TFM_config::ck_letrasClick()
{
    if (ck_letras->isChecked())
        ck_function->setChecked(false);
}

void TFM_config::ck_functionClick()
{
    if (ck_function->isChecked())
        ck_letras->setChecked(false);
}

void TFM_config::ck_agcClick()
{
    // Sent to the controller at once, not held until OK.
    controller_.ck_agcClick(ck_agc->isChecked());
}

void TFM_config::Linguagem1Click()
{
    // The file dialog opens in g_.pasta_exe; a cancelled choice leaves the language unchanged.
    const QString file = escolhas_.chooseLanguageFile(g_.pasta_exe);
    if (!file.isEmpty())
        controller_.linguagem(file);
}

void TFM_config::Edit1Click()
{
    // Opens the current language file in the desktop's default application for it.
    escolhas_.editor(g_.cfg_language);
}

} // namespace windows

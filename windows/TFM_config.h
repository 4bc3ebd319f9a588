#pragma once
// The settings dialog: devices, times, key mode, options, colours, clock format, folders and the
// language. Created once and shown modally; every showing sets the controls from the settings
// in memory again. Its behaviour lives in ConfigController.
#include <QDialog>
#include <QList>
#include <array>
#include <functional>
#include <optional>

#include "platform/TColor.h"
#include "windows/ConfigController.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QToolButton;

namespace components
{
class TjanLanguage;
class TVYN_ColorButton;
class TVYN_GridPanelGradiente;
} // namespace components

namespace windows
{

class TFM_config : public QDialog
{
    Q_OBJECT
public:
    // The operator's choices in the desktop's own dialogs; replaceable so the dialog runs headless.
    struct Escolhas {
        std::function<std::optional<platform::TColor>(platform::TColor current)> cor; // ColorDialog2
        std::function<QString(const QString &start)> pasta;                           // FileOpenDialog1
        std::function<QString(const QString &folder)> chooseLanguageFile;             // Language > Load
        std::function<void(const QString &file)> editor;                              // Language > Edit
    };

    // fm_msg: the message-text window, translated with this one; may be null.
    TFM_config(PgSettings &g, audio::System &audio, ConfigHost &host, platform::MessageService &messages,
               const platform::Clock &clock, QWidget *fm_msg = nullptr, QWidget *parent = nullptr);
    ~TFM_config() override;

    Escolhas &escolhas() { return escolhas_; }
    ConfigController &controller() { return controller_; }

    // Where a folder picker starts: the folder in the edit when there is one, else home.
    static QString startFolder(const QString &text);

    QGroupBox *gp_audiocard = nullptr;
    QComboBox *cb_canal1 = nullptr;
    QComboBox *cb_canal2 = nullptr;
    QComboBox *cb_canal3 = nullptr;
    QComboBox *cb_cue = nullptr;
    QGroupBox *gp_colors = nullptr;
    QToolButton *bt_corfonte = nullptr;
    QToolButton *bt_corfundo = nullptr;
    components::TVYN_GridPanelGradiente *gr_font = nullptr;
    QLabel *lb_font = nullptr;
    QGroupBox *gp_interface = nullptr;
    QCheckBox *ck_letras = nullptr;
    QCheckBox *ck_function = nullptr;
    QCheckBox *ck_serial = nullptr;
    QCheckBox *ck_agc = nullptr;
    QCheckBox *ck_stopblank = nullptr;
    QCheckBox *ck_tag = nullptr;
    QCheckBox *ck_clock = nullptr;
    QGroupBox *gp_fades = nullptr;
    QLineEdit *ed_time_mix = nullptr;
    QLineEdit *ed_fadein = nullptr;
    QLineEdit *ed_fadeout = nullptr;
    QLineEdit *ed_timefademic = nullptr;
    QGroupBox *gp_files = nullptr;
    QCheckBox *ck_log = nullptr;
    QLineEdit *Ed_pastalogs = nullptr;
    QToolButton *bt_local_log = nullptr;
    QLineEdit *ed_pastascripts = nullptr;
    QToolButton *bt_local_scripts = nullptr;
    QGroupBox *gp_time = nullptr;
    QLineEdit *ed_pasta_time = nullptr;
    QToolButton *bt_pasta_time = nullptr;
    QLabel *lb_help_time = nullptr;
    components::TVYN_ColorButton *bt_cancel = nullptr;
    components::TVYN_ColorButton *bt_ok = nullptr;
    QMenuBar *menu = nullptr;
    QAction *Linguagem1 = nullptr; // Language > Load
    QAction *Edit1 = nullptr;      // Language > Edit
    components::TjanLanguage *janLanguage1 = nullptr;

    void FormShow();
    void FormActivate();
    void bt_okClick();
    void bt_cancelClick();
    void bt_corfonteClick();
    void bt_corfundoClick();
    void bt_local_logClick();
    void bt_local_scriptsClick();
    void bt_pasta_timeClick();
    void ck_letrasClick();
    void ck_functionClick();
    void ck_agcClick();
    void Linguagem1Click();
    void Edit1Click();

    // What the controls hold now.
    ConfigForm form() const;

protected:
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;

private:
    void build();
    void showColours();
    QComboBox *lista(int i) const;

    PgSettings &g_;
    ConfigController controller_;
    QWidget *fm_msg_;
    Escolhas escolhas_;
};

} // namespace windows

#pragma once
// The tag window: the tags of one ".mp3" from the file browser. It holds controls only; the main
// window fills it, places it inside itself and carries out its buttons.
#include <QPoint>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace windows
{

// What the window's buttons ask of the main window.
class TagWindowActions
{
public:
    virtual ~TagWindowActions() = default;
    virtual void bt_saveTagClick() = 0;
    virtual void bt_renameClick() = 0;
    virtual void bt_RebuildTagClick() = 0;
    virtual void bt_RebuildFileNameClick() = 0;
};

// Sets a limit on what the operator types into an edit; a longer text set by the program stays.
void setTypingLimit(QLineEdit *edit, int limit);

class Tform_tag : public QWidget
{
    Q_OBJECT
public:
    explicit Tform_tag(QWidget *parent = nullptr);

    void setActions(TagWindowActions *actions) { actions_ = actions; }

    QWidget *Painel_Aux_TAG = nullptr;
    QWidget *VrGradient1 = nullptr;
    QLineEdit *ed_tagTitle = nullptr;
    QLineEdit *ed_tagArtist = nullptr;
    QLineEdit *ed_tagAlbum = nullptr;
    QLineEdit *ed_tagTrack = nullptr;
    QLineEdit *ed_tagYear = nullptr;
    QLineEdit *ed_tagComment = nullptr;
    QLineEdit *ed_tagComposer = nullptr;
    QLineEdit *ed_tagFilename = nullptr;
    QLabel *lbl_tagduration = nullptr;
    QLabel *lbl_tagkbps = nullptr;
    QLabel *lbl_tagkHz = nullptr;
    QPushButton *bt_RebuildFileName = nullptr;
    QPushButton *bt_RebuildTag = nullptr;
    QPushButton *bt_rename = nullptr;
    QPushButton *bt_saveTag = nullptr;
    QPushButton *bt_cancel = nullptr;

    void bt_cancelClick() { hide(); }
    // Shows the window at `at` in its parent, moved in as far as needed to be seen whole.
    void showAt(const QPoint &at);

    // While a save runs: the buttons that write are off and the window says so.
    void setSaving(bool on);
    bool saving() const { return saving_; }

    static constexpr int kWidth = 352;
    static constexpr int kHeight = 266;

protected:
    // The panel floats over the main window: dragging its background moves it.
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void placePanel();

    static constexpr int kCorner = 14;
    QString saveCaption_;
    TagWindowActions *actions_ = nullptr;
    bool saving_ = false;
    bool saveWasEnabled_ = false;
    QPoint dragFrom_;
    bool dragging_ = false;
    bool sizing_ = false;
};

} // namespace windows

#pragma once
// The jingle page: its table (a page table whose rows 1..18 are the jingles), the page file it
// came from, and the commands New, Open and Save as. The 18 buttons come in as a JingleSlotsView;
// dialogs, messages and the settings key as services, so all of it runs headless.
#include <QString>
#include <array>
#include <functional>

#include "pages/PageFile.h"
#include "pages/PageSaveChecks.h"
#include "pages/PageTable.h"
#include "platform/TColor.h"
#include "settings/Pgglobal.h"

namespace platform
{
class FileChooser;
class MessageService;
} // namespace platform

namespace pages
{

inline constexpr int kJingles = 18;
// The slot colour the program gives a jingle whose column 5 names none.
inline constexpr platform::TColor kJingleColour = 0xFF9F40;
// Font sizes of the jingle buttons stay readable whatever Font + and Font - were asked.
inline constexpr int kJingleFontMin = 6;
inline constexpr int kJingleFontMax = 36;
int clampJingleFont(int points);

// The 18 jingle buttons as the page sees them; n = 1..18.
class JingleSlotsView
{
public:
    virtual ~JingleSlotsView() = default;
    virtual QString caption(int n) const = 0;
    virtual void setCaption(int n, const QString &text) = 0;
    // Color, ColorTo, ColorMirror and ColorMirrorTo: the face in its normal look.
    virtual void setFaceColour(int n, platform::TColor c) = 0;
    virtual platform::TColor faceColour(int n) const = 0;
    // The hint of the jingle page's tab.
    virtual void setPageHint(const QString &text) = 0;
};

// The caption of a jingle filled from a file: "[" + duration text + "] " + the file name without
// its last four characters, or with tags on "title-artist" / "title"; every "&" doubled so the
// button shows one.
QString jingleCaption(bool useTag, const QString &duration, const QString &title, const QString &artist,
                      const QString &fileName);

// The jingle twin of Converte_grid1: the old layout kept the file name in column 11.
void Converte_grid2(PageTable &table);

class JinglePage
{
public:
    struct Services {
        // Config "page" + pagina := pasta in the settings file (SaveDadosPage).
        std::function<bool(const QString &pagina, const QString &pasta)> saveDadosPage;
        // Captions of the message-text window's labels; "" while it has none.
        std::function<QString(const QString &label)> msgText;
        // Whether a jingle's file is there (the "<NOK> " caption).
        std::function<bool(const QString &path)> fileExists;
        // The cart page whose file path is (0 for none), so the jingle page is not saved over it.
        std::function<int(const QString &path)> cartPageOfFile;
    };

    JinglePage(const PgSettings &settings, PgState &state, QString &dir_jingles, JingleSlotsView &view,
               platform::MessageService &messages, platform::FileChooser &files, Services services);

    // asg7_jingle.
    PageTable &table() { return asg7_jingle_; }
    const PageTable &table() const { return asg7_jingle_; }
    QString selecao_jingles() const { return selecao_jingles_; }
    // The file the settings name for the jingle page: "" after New, though Save as still
    // proposes the previous one.
    QString fileInUse() const { return inUse_ ? selecao_jingles_ : QString(); }
    // Folder + file name of jingle n ("" for an empty slot).
    QString path(int n) const;
    // Jingle n holds a file that was there when the page was read: a click plays it.
    bool playable(int n) const;
    // The text the page gave jingle n's button (the play log names the jingle by it).
    QString label(int n) const;

    // Unsaved work: the jingles that differ from what the page's file holds (from the empty page
    // while it has none). New keeps the file's contents as the reference, so what New emptied
    // counts too.
    QList<int> unsavedJingles() const { return changedSlots(asg7_jingle_, saved_, kJingles); }
    // "Jingle page (set.rot): jingles 2 and 7", or "" without unsaved work.
    QString unsavedText() const;
    // Save as, the dialog proposing the page's file; false when nothing was written.
    bool save() { return saveAs(); }
    // Before the page is replaced: Save / Don't save / Cancel when it holds unsaved work. True
    // when the replacement may go on.
    bool askToKeepWork();

    // Loads a jingle page file into the table and the buttons. A file that cannot be read
    // changes nothing and is reported; false then.
    bool Carrega_Jingles(const QString &pasta_jingles);
    void bt_jinglenewClick();
    void bt_jingleopenClick();
    void bt_jinglesaveasClick();

    // The clear pick mode on jingle n: caption and file cells emptied; title, colour and artist
    // stay.
    void clearJingle(int n);
    // The colour pick mode: the slot's colour, on the button and in column 5.
    void setJingleColour(int n, platform::TColor c);

    // What a drop writes; the slot colours (column 5 and the faces) stay with their slots.
    // Jingle n from a file the duration probe opened (durationMs): name, folder, tags, length.
    void fillFromFile(int n, const QString &name, const QString &folder, const QString &title,
                      const QString &artist, qint64 durationMs);
    // Jingle m's file onto jingle n, m emptied. A jingle without a file moves nothing (false):
    // dragging an empty jingle onto a filled one must not wipe it.
    bool moveJingle(int m, int n);
    // Cart c of a cart page (its row, the caption and duration label its button shows) onto
    // jingle n. An empty cart, a video or a picture gives nothing (false).
    bool copyFromCart(int n, const PageTable &cartPage, int c, const QString &cartCaption,
                      const QString &durationLabel);

private:
    void newPage();
    bool saveAs();
    PageLoad readInto(const QString &path, PageTable &into);
    void applyLoaded(const QString &path, PageTable loaded, const PageLoad &load);
    QString text(const QString &label, const char *builtIn) const;
    bool inRange(int n) const { return n >= 1 && n <= kJingles; }
    // The button's text, kept with the slot; a slot given a file afresh is no longer missing.
    void setLabel(int n, const QString &text, bool missing = false);

    const PgSettings &cfg_;
    PgState &g_;
    QString &dir_jingles_;
    JingleSlotsView &view_;
    platform::MessageService &messages_;
    platform::FileChooser &files_;
    Services services_;
    PageTable asg7_jingle_;
    PageTable saved_;
    QString selecao_jingles_;
    std::array<QString, kJingles + 1> labels_;
    std::array<bool, kJingles + 1> missing_{}; // the file was not there when the page was read
    PageFileSeen seen_;                        // the page's file as last read or written
    bool inUse_ = false;
};

} // namespace pages

#pragma once
// The six cart pages: their tables, page files, the page switch, the page total and the
// finish-time column, and the page commands New, Open, Save and Save as. Widget-free: the visible
// controls come in as a CartSlotsView, dialogs, messages and time as services, and what the
// channels hold as a query, so all of it runs headless.
#include <QString>
#include <array>
#include <functional>

#include "pages/CartSlotsView.h"
#include "pages/PageFile.h"
#include "pages/PageSaveChecks.h"
#include "pages/PageTable.h"
#include "platform/TColor.h"
#include "settings/Pgglobal.h"

namespace platform
{
class Clock;
class FileChooser;
class MessageService;
} // namespace platform

namespace pages
{

inline constexpr int kPages = 6;

// What one main channel holds: its cart, the page that cart came from (0 and 0 when free) and its
// state colour (red, yellow, or clBtnFace when its cart carries no mark).
struct ChannelHold {
    int cart = 0;
    int pagina = 0;
    platform::TColor cor = platform::clBtnFace;
};

class PageController
{
public:
    PageController(PgSettings &settings, PgState &state, CartSlotsView &view,
                   platform::MessageService &messages, platform::FileChooser &files,
                   const platform::Clock &clock);

    // Hooks to the rest of the main window; each has a harmless default until it is set.
    void setChannelQuery(std::function<ChannelHold(int k)> q) { channelQuery_ = std::move(q); } // k = 1, 2
    void setAutoQuery(std::function<bool()> q) { autoOn_ = std::move(q); }                      // chk_auto
    // Whether the channels mark cart n of page p: playing, cued, paused, or its picture on screen.
    void setMarkQuery(std::function<bool(int p, int n)> q) { marked_ = std::move(q); }
    // A page opened or cleared: channel 1, unless it holds a cart's stream, takes the next cart
    // from slot 1; true when it did.
    void setStartOver(std::function<bool()> f) { startOver_ = std::move(f); }
    void setJingleLoader(std::function<void(const QString &)> f) { loadJingles_ = std::move(f); }
    // Captions of the message-text window's labels (msg101, msg102).
    void setMessageTexts(std::function<QString(const QString &name)> f) { msgText_ = std::move(f); }
    // Whether a cart's file exists (the "<NOK> " label).
    void setFileExists(std::function<bool(const QString &)> f) { fileExists_ = std::move(f); }
    // The jingle page's file, so no cart page is saved over it.
    void setJingleFileQuery(std::function<QString()> q) { jingleFile_ = std::move(q); }

    // asg_page[p], p = 1..6.
    PageTable &table(int p) { return asg_page_[idx(p)]; }
    const PageTable &table(int p) const { return asg_page_[idx(p)]; }
    PageTable &currentTable() { return table(page_); }
    int page() const { return page_; }
    QString nome_selecao(int p) const { return nome_selecao_[idx(p)]; }
    // The cart page whose file path is, 0 for none.
    int pageOfFile(const QString &path) const;
    int select_cart(int p) const { return select_cart_[idx(p)]; }
    double tempo_total() const { return tempo_total_; }
    // Design colour of cart n as the window's creation stored it.
    platform::TColor cor_cart(int n) const;

    // Caption of slot n of the current page from its row: the tag or file caption, "<NOK> " + path
    // for a missing file, "" for an empty slot.
    QString slotCaption(int n) const;

    // What slot n of the page on screen shows: the caption its button was given (from the row,
    // or the name a drop or copy wrote there), kept here so that nobody reads it back from the
    // button. Every caption of a cart slot goes through setLabel.
    QString label(int n) const;
    void setLabel(int n, const QString &text);

    void LoadDadosPages();
    // Writes Config "page" + pagina := pasta; false (and the operator told) when it fails.
    bool SaveDadosPage(const QString &pagina, const QString &pasta);
    // Loads a page file into the current page; false (the page untouched, the operator told) when
    // it cannot be read.
    bool Carrega_roteiro(const QString &pasta_rot);
    void OpenPlaylist2(const QString &rotname);
    void limpa_grid();
    void muda_pagina(int nova_pag);
    int procura_primeiro_cheio() const;
    void atualiza_total();
    void calcula_timefinished(int cart, qint64 elapsed);
    // Finish times from `cart` on, with the sequence's total on the total label; the page total
    // the label shows again when AUTO goes off is kept.
    void showFinishTimes(int cart, qint64 elapsed);
    // AUTO switched (the query already tells the new state): on with both channels free, the
    // column from the first cart; off, the total of the page on screen and no column.
    void autoSwitched(bool on, bool bothFree);

    // Slot n of the page shown becomes a time cart (its colour kept); the total follows.
    void makeTimeCart(int n);
    // A double click on a clock: the lime target when it is empty, or else the first empty slot,
    // becomes a time cart and the next empty slot after it the target. A full page: nothing.
    void lbl_clockDblClick();

    // Unsaved work: the slots of page p that differ from what its file holds (or, for a page
    // without a file, from the empty page New or the start gave).
    QList<int> unsavedCarts(int p) const { return changedSlots(table(p), saved_[idx(p)], PageTable::kCarts); }
    // "Page 2 (Morning): carts 3 and 5" for a page with unsaved work.
    QString unsavedText(int p) const;
    // Writes page p to its file, or through Save as when it has none; false when it was not
    // written (the operator told, or the dialog cancelled).
    bool savePage(int p);
    // Before page p is replaced: Save / Don't save / Cancel when it holds unsaved work, naming
    // it. True when the replacement may go on.
    bool askToKeepWork(int p);

    // Handlers of the page buttons and the page-file tool buttons.
    void bt_page1Click(int tag) { muda_pagina(tag); }
    void bt_openClick();
    void bt_saveClick();
    void bt_saveasClick();
    void bt_newClick();

private:
    static int idx(int p) { return qBound(1, p, kPages) - 1; }
    ChannelHold canal(int k) const { return channelQuery_ ? channelQuery_(k) : ChannelHold{}; }
    // Slot n of the page on screen is on a channel (playing, cued or paused): emptying spares it.
    bool held(int n) const;

public:
    // Cart n of the page on screen is marked by the channels (the mark query).
    bool marked(int n) const { return marked_ && marked_(page_, n); }

private:
    // The refusal of Open while a cart of this page is on a channel; true when refused.
    bool refuseWhilePlaying();
    // Reads a page file into `into`; not ok with the operator told when it cannot.
    PageLoad readInto(const QString &path, PageTable &into);
    // Steps of a load after the file was read into `loaded`.
    void applyLoaded(const QString &path, PageTable loaded, const PageLoad &load);
    // Save as onto a file another page holds is refused, naming that page; true when refused.
    bool refuseOthersFile(int p, const QString &path);
    // The table side of emptying the idle slots.
    void clearIdleRows(PageTable &t) const;
    bool writePage(int p, const QString &path);
    // The page as it now stands is what its file holds.
    void markSaved(int p) { saved_[idx(p)] = table(p); }
    void paintSlotsAfterLoad();
    static QString pageButtonText(const QString &path);
    bool isGhost(int n) const;
    bool counts(int n) const;

    PgSettings &cfg_; // writable for the folder of the last page file (ultima_pasta_rot) only
    PgState &g_;
    CartSlotsView &view_;
    platform::MessageService &messages_;
    platform::FileChooser &files_;
    const platform::Clock &clock_;

    std::function<ChannelHold(int)> channelQuery_;
    std::function<bool()> autoOn_;
    std::function<bool(int, int)> marked_;
    std::function<bool()> startOver_;
    std::function<void(const QString &)> loadJingles_;
    std::function<QString(const QString &)> msgText_;
    std::function<bool(const QString &)> fileExists_;
    std::function<QString()> jingleFile_;

    std::array<PageTable, kPages> asg_page_;
    std::array<PageTable, kPages> saved_;
    std::array<QString, kPages> nome_selecao_;
    std::array<PageFileSeen, kPages> seen_;             // each page's file as last read or written
    std::array<int, kPages> select_cart_{};             // no target until the operator picks one
    std::array<QString, PageTable::kCarts + 1> labels_; // slots 1..24 of the page on screen
    int page_ = 1;
    double tempo_total_ = 0;
};

} // namespace pages

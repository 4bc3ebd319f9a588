#pragma once
// The About window: version, support address, keyboard help and the maker's web site.
#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QUrl;

class Tfm_sobre : public QDialog
{
    Q_OBJECT
public:
    static inline const QString kSite = QStringLiteral("https://dravonel.example/");
    static inline const QString kSupport = QStringLiteral("support@dravonel.example");

    explicit Tfm_sobre(QWidget *parent = nullptr);
    // How the web address is opened (the desktop's browser unless replaced).
    void setUrlOpener(std::function<void(const QUrl &)> opener) { openUrl_ = std::move(opener); }

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QLabel *lbl_dealer = nullptr;
    QPushButton *BitBtn1 = nullptr;

    void lbl_dealerClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    std::function<void(const QUrl &)> openUrl_;
};

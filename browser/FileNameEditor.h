#pragma once
// The in-place editor of a name in the browser list: one line on black. Enter asks to apply the
// name (the editor stays open when that fails), Esc cancels when released, Up and Down without a
// modifier go to the list, which moves to the neighbouring entry and so ends the edit.
#include <QLineEdit>

#include <functional>

namespace browser
{

class FileNameEditor : public QLineEdit
{
    Q_OBJECT
public:
    FileNameEditor(QWidget *list, QWidget *parent);

    // Applies the typed name; true when the edit may end.
    std::function<bool(const QString &)> apply;
    // While apply runs it may show a message; losing the focus to it does not end the edit.
    bool applying() const { return applying_; }

signals:
    void applied();
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    QWidget *list_;
    bool applying_ = false;
};

} // namespace browser

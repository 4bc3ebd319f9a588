#pragma once
// The in-place editor of a name in the browser list, drawn so it stands out from the list. Enter
// asks to apply the name (the editor stays open when that fails), Esc cancels when released, Up
// and Down without a modifier go to the list, which moves to the neighbouring entry and so ends
// the edit without applying it. Pulling the pointer away with the button held asks for the
// entry's file to be dragged instead.
#include <QLineEdit>
#include <QPoint>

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
    // Ended by its own Enter or Esc (whose release the list still sees or already saw).
    bool endedByKey() const { return endedByKey_; }

signals:
    void applied();
    void cancelled();
    void dragRequested();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QWidget *list_;
    bool applying_ = false;
    bool endedByKey_ = false;
    bool pressed_ = false;
    QPoint pressedAt_;
};

} // namespace browser

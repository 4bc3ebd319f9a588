#pragma once
// The browser's folder box DirectoryListBox1: the current folder and its ancestors, the home
// folder, the mount points, and "Browse…" for any other folder.
#include <QComboBox>
#include <functional>

namespace browser
{

class FolderComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit FolderComboBox(QWidget *parent = nullptr);

    QString path() const { return path_; }
    // Shows a folder without reporting a pick.
    void setPath(const QString &path);
    // The folder dialog of "Browse…": returns the folder picked, "" when cancelled.
    void setChooser(std::function<QString(const QString &start)> chooser) { chooser_ = std::move(chooser); }

signals:
    // The operator picked a folder (directorylistbox1Change).
    void folderPicked(const QString &path);

protected:
    // The box is also a drag source of its folder (onto the favourite tabs): a press that moves
    // drags, a press released in place opens the list as a click would.
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void rebuild();
    void onActivated(int index);

    QString path_;
    QPoint pressAt_;
    bool pressed_ = false;
    std::function<QString(const QString &)> chooser_;
};

} // namespace browser

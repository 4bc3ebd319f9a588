#pragma once
// The serial line's indicator lamp: a round purple lamp, bright while the signal it shows is on.
#include <QWidget>

namespace components
{

class TComLed : public QWidget
{
    Q_OBJECT
public:
    explicit TComLed(QWidget *parent = nullptr);
    void setLit(bool lit);
    bool isLit() const { return lit_; }
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool lit_ = false;
};

} // namespace components

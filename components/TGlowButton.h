#pragma once
// A small glossy push button for the transport strips and the jingle pad: rounded, a vertical
// gradient face, lighter while the mouse is over it, darker and inverted while pressed or checked.
// Transport groups make these checkable and exclusive (QButtonGroup) and set the pressed button
// from code with setChecked; their handlers hang on clicked, so code never runs them.
#include <QAbstractButton>
#include <QColor>
#include <utility>

class TGlowButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TGlowButton(QWidget *parent = nullptr);

    QColor faceColor() const { return face_; }
    void setFaceColor(const QColor &c);
    QColor textColor() const { return text_; }
    void setTextColor(const QColor &c);
    bool isHot() const { return hot_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {16, 16}; }

    // The two gradient stops of a face in a look (what paintEvent draws), for tests and the
    // jingle pad's own borders.
    enum class Look { Normal, Hot, Down, Disabled }; // Disabled: only an Appearance has its own
    static std::pair<QColor, QColor> gradientStops(const QColor &face, Look look);
    Look look() const;

    // Explicit colours per look instead of the ones derived from the face colour: the upper half
    // of the face runs from color to colorTo, the lower half from mirror to mirrorTo.
    struct Face {
        QColor color, colorTo, mirror, mirrorTo, border, text;
    };
    struct Appearance {
        Face normal, hot, down, disabled;
        Face &of(Look l)
        {
            return l == Look::Hot ? hot : l == Look::Down ? down : l == Look::Disabled ? disabled : normal;
        }
        const Face &of(Look l) const
        {
            return l == Look::Hot ? hot : l == Look::Down ? down : l == Look::Disabled ? disabled : normal;
        }
    };
    void setAppearance(const Appearance &a);
    const Appearance *appearance() const { return hasAppearance_ ? &appearance_ : nullptr; }

protected:
    // What the face shows of text(); the text is cut with an ellipsis where it does not fit.
    virtual QString displayText() const { return text(); }
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor face_{0x3A, 0x3A, 0x46};
    QColor text_{Qt::white};
    bool hot_ = false;
    bool hasAppearance_ = false;
    Appearance appearance_;
    void paintAppearance(QPainter &p);
};

#include "ui/placement.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>

namespace ui {

namespace {

// How long after show() the window manager's framing still moves a window to its place;
// after that a move is the user's.
constexpr int kFramingMs = 2000;
constexpr int kLookMs = 50;
// The span is counted in the looks themselves: no clock of its own is read.
constexpr int kLooks = kFramingMs / kLookMs;
const QString kWatchName = QStringLiteral("ui::FramingWatch");

bool Clear(const QRect& place, const QRect& main, const QRect& available,
           const std::vector<QRect>& others)
{
    if (!available.contains(place) || place.intersects(main)) return false;
    return std::none_of(others.begin(), others.end(),
                        [&](const QRect& other) { return place.intersects(other); });
}

// Pulled back onto the available area, the left and top edges winning where it is
// smaller than the window.
QPoint OnArea(QPoint at, const QSize& own, const QRect& available)
{
    at.setX(std::max(available.left(), std::min(at.x(), available.right() + 1 - own.width())));
    at.setY(std::max(available.top(), std::min(at.y(), available.bottom() + 1 - own.height())));
    return at;
}

// The window manager frames a window some time after show(), and says so by no event a
// widget sees: the frame is looked at a few times a second for a short while, and the
// window placed again when its frame, or the anchor's, has changed. A window the user
// moves keeps its frame, so it is not pulled back.
class FramingWatch : public QObject {
public:
    FramingWatch(QWidget& window, QWidget* anchor, Placement place)
        : QObject(&window), window_(&window), anchor_(anchor), place_(std::move(place))
    {
        setObjectName(kWatchName);
        apply();
        timer_.setInterval(kLookMs);
        connect(&timer_, &QTimer::timeout, this, &FramingWatch::look);
        timer_.start();
    }

private:
    void look()
    {
        if (!window_ || ++looks_ > kLooks) {
            timer_.stop();
            deleteLater();
            return;
        }
        if (window_->frameGeometry().size() != framed_ || anchorFrame() != anchorFramed_) apply();
    }
    QRect anchorFrame() const { return anchor_ ? anchor_->frameGeometry() : QRect(); }
    void apply()
    {
        framed_ = window_->frameGeometry().size();
        anchorFramed_ = anchorFrame();
        const QPoint at = place_(framed_);
        if (window_->frameGeometry().topLeft() != at) window_->move(at);
    }

    QPointer<QWidget> window_;
    QPointer<QWidget> anchor_;
    Placement place_;
    int looks_ = 0;
    QTimer timer_;
    QSize framed_;
    QRect anchorFramed_;
};

}  // namespace

QPoint PlaceBeside(const QRect& main, const QSize& own, const QRect& available, Side preferred,
                   const std::vector<QRect>& others)
{
    const QPoint right(main.right() + 1, main.top());
    const QPoint left(main.left() - own.width(), main.top());
    const QPoint below(main.left(), main.bottom() + 1);
    const QPoint above(main.left(), main.top() - own.height());
    const bool sideways = preferred != Side::Below;
    const QPoint first = preferred == Side::Right ? right : preferred == Side::Left ? left : below;
    const QPoint second = preferred == Side::Right ? left : preferred == Side::Left ? right : above;
    // Beside the main window a window may slide along the edge it touches to stay on the
    // area. The main window is kept clear before the other windows are: where there is no
    // room for all, a side window may cover another side window, and only where it cannot
    // be clear even of the main window does it stand over it.
    const auto slide = [&](const QPoint& at, bool alongSide) {
        const QPoint on = OnArea(at, own, available);
        return alongSide ? QPoint(at.x(), on.y()) : QPoint(on.x(), at.y());
    };
    const std::array<QPoint, 2> across =
        sideways ? std::array{below, above} : std::array{right, left};
    for (const std::vector<QRect>& avoid : {others, std::vector<QRect>()}) {
        for (const QPoint& at : {first, second}) {
            const QPoint slid = slide(at, sideways);
            if (Clear(QRect(slid, own), main, available, avoid)) return slid;
        }
        for (const QPoint& at : across) {
            const QPoint slid = slide(at, !sideways);
            if (Clear(QRect(slid, own), main, available, avoid)) return slid;
        }
    }
    return OnArea(first, own, available);
}

void PlaceWhenFramed(QWidget& window, QWidget* anchor, Placement place)
{
    // A window placed anew forgets where it was to go before.
    for (QObject* old : window.findChildren<QObject*>(kWatchName, Qt::FindDirectChildrenOnly))
        delete old;
    new FramingWatch(window, anchor, std::move(place));
}

QRect AvailableArea(const QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

}  // namespace ui

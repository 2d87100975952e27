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
        const QRect frame = window_->frameGeometry();
        anchorFramed_ = anchorFrame();
        const QRect to = place_(frame.size());
        if (to.size() != frame.size())
            window_->resize(window_->size() + (to.size() - frame.size()));
        if (window_->frameGeometry().topLeft() != to.topLeft()) window_->move(to.topLeft());
        framed_ = window_->frameGeometry().size();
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

QRect PlaceBeside(const QRect& main, const QSize& own, const QRect& available, Side preferred,
                  const std::vector<QRect>& others, const std::vector<QRect>& keepClear,
                  const QSize& minimum)
{
    const bool sideways = preferred != Side::Below;
    // Beside the main window a window may slide along the edge it touches to stay on the
    // area. The main window and the windows to keep clear are kept clear before the other
    // windows are: where there is no room for all, a side window may cover another side
    // window, then it shrinks, and only where it cannot be clear even of the main window
    // does it stand over it.
    const auto candidates = [&](const QSize& size) {
        const QPoint right(main.right() + 1, main.top());
        const QPoint left(main.left() - size.width(), main.top());
        const QPoint below(main.left(), main.bottom() + 1);
        const QPoint above(main.left(), main.top() - size.height());
        const auto slide = [&](const QPoint& at, bool alongSide) {
            const QPoint on = OnArea(at, size, available);
            return alongSide ? QPoint(at.x(), on.y()) : QPoint(on.x(), at.y());
        };
        const QPoint first = preferred == Side::Right  ? right
                             : preferred == Side::Left ? left
                                                       : below;
        const QPoint second = preferred == Side::Right  ? left
                              : preferred == Side::Left ? right
                                                        : above;
        const std::array<QPoint, 2> across =
            sideways ? std::array{below, above} : std::array{right, left};
        return std::array{slide(first, sideways), slide(second, sideways),
                          slide(across[0], !sideways), slide(across[1], !sideways)};
    };
    std::vector<QRect> all = others;
    all.insert(all.end(), keepClear.begin(), keepClear.end());
    for (const std::vector<QRect>* avoid :
         {static_cast<const std::vector<QRect>*>(&all), &keepClear})
        for (const QPoint& at : candidates(own))
            if (Clear(QRect(at, own), main, available, *avoid)) return {at, own};

    if (minimum.isValid()) {
        // The strips of the area beside, below and above the main window, the preferred
        // side first: the window takes as much of the first that holds its minimum as it
        // needs.
        const QRect right(main.right() + 1, available.top(), available.right() - main.right(),
                          available.height());
        const QRect left(available.left(), available.top(), main.left() - available.left(),
                         available.height());
        const QRect below(available.left(), main.bottom() + 1, available.width(),
                          available.bottom() - main.bottom());
        const QRect above(available.left(), available.top(), available.width(),
                          main.top() - available.top());
        const std::array<QRect, 4> strips =
            preferred == Side::Right  ? std::array{right, left, below, above}
            : preferred == Side::Left ? std::array{left, right, below, above}
                                      : std::array{below, above, right, left};
        for (const QRect& strip : strips) {
            const QSize size = own.boundedTo(strip.size());
            if (size.width() < minimum.width() || size.height() < minimum.height()) continue;
            for (const QPoint& at : candidates(size)) {
                const QRect place(at, size);
                if (strip.contains(place) && Clear(place, main, available, keepClear)) return place;
            }
        }
    }
    return {OnArea(candidates(own)[0], own, available), own};
}

int MainLeft(const QRect& available, int mainWidth, int leftNeed, int rightNeed)
{
    const int room = available.width() - mainWidth;
    const int centred = available.left() + room / 2;
    if (room / 2 >= leftNeed && room - room / 2 >= rightNeed) return centred;
    if (room >= leftNeed + rightNeed) return available.left() + leftNeed;
    return available.left();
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

/*
 * Draws and animates a progress bar whose range is 0 to 0, and leaves other ranges to the base
 * class. Painting starts the timer, and each tick advances the step and requests a repaint of the
 * changed strip. Whenever the conditions for animating fail, the timer stops, and it takes a new
 * paint to start it again. The step is kept across such pauses, so the block goes on from where it
 * stood.
 */
#include "busy_progress_bar.hpp"

#include <algorithm>

#include <QPainter>
#include <QStyleOptionProgressBar>
#include <QTimerEvent>
#include <QWindow>

namespace bs::app {
namespace {

constexpr int kIntervalMs = 80;   // about 12 steps a second
constexpr int kStepsPerSweep = 24; // from one end to the other in about two seconds

} // namespace

BusyProgressBar::BusyProgressBar(QWidget* parent) : QProgressBar(parent) {}

void BusyProgressBar::SetBlocked(bool blocked) {
    blocked_ = blocked;
    if (blocked)
        timer_.stop();
    else
        update();  // the next paint restarts the animation
}

bool BusyProgressBar::ShouldAnimate() const {
    if (!IsIndeterminate() || blocked_ || !isVisible())
        return false;
    // The native window handle is null until the window has been created, so it is tested before
    // use.
    const QWindow* handle = window()->windowHandle();
    return handle && handle->isExposed() && !(window()->windowState() & Qt::WindowMinimized);
}

QRect BusyProgressBar::BlockRect() const {
    const QRect groove = rect().adjusted(1, 1, -1, -1);
    // The block is a quarter of the groove, but at least one pixel wide.
    const int width = std::max(groove.width() / 4, 1);
    const int travel = groove.width() - width;
    // Back and forth: steps 0..N go right, N..2N come back.
    const int phase = step_ % (2 * kStepsPerSweep);
    // Step 30 gives 48 - 30 = 18, on the way back. In a bar 202 pixels wide the groove is 200, the
    // block 50 and the travel 150, so the block starts 150 * 18 / 24 = 112 pixels in.
    const int along = phase <= kStepsPerSweep ? phase : 2 * kStepsPerSweep - phase;
    return QRect(groove.left() + travel * along / kStepsPerSweep, groove.top(), width, groove.height());
}

void BusyProgressBar::paintEvent(QPaintEvent* event) {
    if (!IsIndeterminate()) {
        timer_.stop();
        QProgressBar::paintEvent(event);
        return;
    }
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    QPainter painter(this);
    style()->drawControl(QStyle::CE_ProgressBarGroove, &option, &painter, this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().brush(QPalette::Highlight));
    painter.drawRoundedRect(BlockRect(), 2, 2);
    // A running timer is left alone, since restarting it on each paint would put off the next
    // tick.
    if (!timer_.isActive() && ShouldAnimate())
        timer_.start(kIntervalMs, Qt::CoarseTimer, this);
}

void BusyProgressBar::timerEvent(QTimerEvent* event) {
    // Other timer ids belong to the base class and must reach it.
    if (event->timerId() != timer_.timerId()) {
        QProgressBar::timerEvent(event);
        return;
    }
    if (!ShouldAnimate()) {
        timer_.stop();  // a later paint (shown, exposed, unblocked) starts it again
        return;
    }
    const QRect before = BlockRect();
    step_ = (step_ + 1) % (2 * kStepsPerSweep);
    // The union covers the old place as well, so the block is erased there and drawn at the new
    // one.
    update(before.united(BlockRect()));
}

void BusyProgressBar::showEvent(QShowEvent* event) {
    QProgressBar::showEvent(event);
    update();
}

void BusyProgressBar::hideEvent(QHideEvent* event) {
    timer_.stop();
    QProgressBar::hideEvent(event);
}

} // namespace bs::app

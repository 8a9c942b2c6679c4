#pragma once
// The window's progress bar. Its indeterminate state is drawn here rather than by the style: a
// block sliding along the groove, moved by a low-rate timer that runs only while the bar is
// indeterminate, shown, exposed and not blocked by a modal box. Each step repaints only the strip
// the block covered and covers. The determinate state is the style's own.
#include <QBasicTimer>
#include <QProgressBar>

namespace bs::app {

// GUI thread only.
class BusyProgressBar final : public QProgressBar {
    Q_OBJECT

public:
    explicit BusyProgressBar(QWidget* parent = nullptr);

    // Called by the window when a modal box starts or stops blocking it.
    void SetBlocked(bool blocked);
    // True while the animation timer runs.
    bool IsAnimating() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool IsIndeterminate() const { return minimum() == 0 && maximum() == 0; }
    bool ShouldAnimate() const;
    // The block's rectangle at the current step.
    QRect BlockRect() const;

    QBasicTimer timer_;
    int step_ = 0;
    bool blocked_ = false;
};

} // namespace bs::app

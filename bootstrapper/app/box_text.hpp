#pragma once
// The text of a message box, shown so that all of it is seen: plain text that wraps at word
// boundaries and, where a run without a break (a long path) is wider than the box, inside that
// run. QMessageBox's own label wraps at word boundaries only and cuts such a run off at the box's
// edge. GUI thread only.
#include <QString>
#include <QWidget>
#include <vector>

class QMessageBox;
class QTextLayout;

namespace bs::app {

class BoxText final : public QWidget {
    Q_OBJECT

public:
    explicit BoxText(QString text, QWidget* parent = nullptr);

    const QString& Text() const { return text_; }

    // The lines as painted at the widget's current width, in order: what each shows and how wide
    // it is drawn.
    struct Line {
        QString text;
        qreal width;
    };
    std::vector<Line> Lines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Lays the text out in lines at most `width` wide, one below the other; the height they take.
    qreal LayOut(QTextLayout& layout, qreal width) const;

    QString text_;
};

// Shows `box`'s text in a BoxText where the box's own label was. The label stays, hidden: it still
// holds the text that QMessageBox::text() returns and that Ctrl+C copies. Call after setText and
// setIcon (setIcon rebuilds the box's layout); does nothing when the box has no such label.
void ShowWrappingText(QMessageBox& box);

} // namespace bs::app

#include "box_text.hpp"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace bs::app {
namespace {

// Text wider than this many average characters wraps rather than widening the box.
constexpr int kWrapColumns = 50;

} // namespace

BoxText::BoxText(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text_);
}

qreal BoxText::LayOut(QTextLayout& layout, qreal width) const {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A line feed ends a line, as in the box's own label; one character for one, so that the
    // lines' positions are the text's.
    QString shown = text_;
    shown.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    layout.setText(shown);
    layout.setFont(font());
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

std::vector<BoxText::Line> BoxText::Lines() const {
    QTextLayout layout;
    LayOut(layout, width());
    std::vector<Line> lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines.push_back({text_.mid(line.textStart(), line.textLength()), line.naturalTextWidth()});
    }
    return lines;
}

QSize BoxText::minimumSizeHint() const {
    // Each line whole when they are short, else the wrapping width; never wider than the text.
    QTextLayout unwrapped;
    LayOut(unwrapped, 1e6);
    qreal natural = 0;
    for (int i = 0; i < unwrapped.lineCount(); ++i) natural = std::max(natural, unwrapped.lineAt(i).naturalTextWidth());
    const int width = std::min(static_cast<int>(std::ceil(natural)), fontMetrics().averageCharWidth() * kWrapColumns);
    return {width, heightForWidth(width)};
}

QSize BoxText::sizeHint() const { return minimumSizeHint(); }

int BoxText::heightForWidth(int width) const {
    QTextLayout layout;
    return static_cast<int>(std::ceil(LayOut(layout, std::max(width, 1))));
}

void BoxText::paintEvent(QPaintEvent*) {
    QTextLayout layout;
    const qreal height = LayOut(layout, width());
    QPainter painter(this);
    // Centred on the box's icon, as the box's own label is.
    layout.draw(&painter, QPointF(0, std::max<qreal>(0, (this->height() - height) / 2)));
}

void BoxText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

void ShowWrappingText(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"), Qt::FindDirectChildrenOnly);
    if (label == nullptr || box.layout() == nullptr) return;
    auto* text = new BoxText(box.text(), &box);
    std::unique_ptr<QLayoutItem> old(box.layout()->replaceWidget(label, text));
    if (!old) {
        delete text;
        return;
    }
    label->hide();
}

} // namespace bs::app

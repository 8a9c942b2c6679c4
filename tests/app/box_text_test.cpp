// The message box's text on Qt's offscreen platform: a long path wraps inside the box with every
// character shown, while the box's text, which Ctrl+C copies, stays exactly the message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <ostream>
#include <vector>

#include "box_text.hpp"
#include "qt_dialog_service.hpp"
#include "qt_test_support.hpp"

namespace bs::app {
namespace {

// A path `depth` characters long: folders of ten characters below a root, each after `separator`.
QString DeepPath(const QString& root, QChar separator, int depth) {
    QString path = root;
    for (int folder = 0; path.size() < depth; ++folder)
        path += separator + QStringLiteral("Folder%1").arg(folder, 3, 10, QLatin1Char('0'));
    return path.left(depth);
}

struct BoxCase {
    const char* name;
    QString message;
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

std::vector<BoxCase> Cases() {
    return {
        {"WindowsPath", "The file \"" + DeepPath("C:\\Games", '\\', 250) + "\\Game.exe\" is missing."},
        {"PosixPath", "Cannot write to " + DeepPath("/home/player", '/', 250) + "."},
        {"GreekWithPath", QString::fromUtf8("Το αρχείο «") + DeepPath("D:\\Παιχνίδια", '\\', 250) +
                              QString::fromUtf8("» λείπει.")},
        {"OneRunWithoutBreaks", "Name: " + QString(250, 'W') + " ends here."},
        {"Short", "An error occurred."},
    };
}

// What the open box showed, read while it is open.
struct Seen {
    QString boxText;
    QString copied;
    bool textWidgetShown = false;
    bool textWithinBox = false;
    bool linesFitHeight = false;
    int textWidth = 0;
    std::vector<BoxText::Line> lines;
    QStringList otherTexts;  // text of any other visible label
};

class BoxTextTest : public testing::AppTest, public ::testing::WithParamInterface<BoxCase> {
protected:
    void SetUp() override {
        if (!SetUiLanguage("en-US")) GTEST_SKIP() << bs::test::kNoUiLanguage;
    }

    // Shows the message through the dialog service, looks at the box, then presses its OK button.
    Seen Show(const QString& message) {
        Seen seen;
        bool done = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (done || box == nullptr || !box->isVisible()) return;
            done = true;
            seen.boxText = box->text();
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty()) seen.otherTexts << label->text();
            if (const auto* text = box->findChild<BoxText*>(); text != nullptr && text->isVisible()) {
                seen.textWidgetShown = true;
                seen.textWidth = text->width();
                seen.textWithinBox = box->rect().contains(QRect(text->mapTo(box, QPoint(0, 0)), text->size()));
                seen.linesFitHeight = text->heightForWidth(text->width()) <= text->height();
                seen.lines = text->Lines();
            }
            QApplication::clipboard()->clear();
            QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
            QApplication::sendEvent(box, &copy);
            seen.copied = QApplication::clipboard()->text();
            box->button(QMessageBox::Ok)->click();
        });
        poll.start(20);
        ViewFinder finder;
        QtDialogService(finder).ShowMessageBox("Title", message.toStdString(), core::MessageBoxIcon::Error);
        poll.stop();
        EXPECT_TRUE(done) << "no box was seen";
        return seen;
    }
};

TEST_P(BoxTextTest, EveryCharacterIsShownWithinTheBoxAndTheTextStaysTheMessage) {
    const QString& message = GetParam().message;
    const Seen seen = Show(message);
    EXPECT_EQ(seen.boxText, message);
#ifdef _WIN32
    // Ctrl+C copies the title, the text and the buttons, each on lines of its own (Qt's boxes do
    // that on Windows only).
    EXPECT_TRUE(seen.copied.contains('\n' + message + '\n')) << seen.copied.toStdString();
#endif
    EXPECT_TRUE(seen.otherTexts.isEmpty()) << "the box's own label shows too";
    ASSERT_TRUE(seen.textWidgetShown);
    EXPECT_TRUE(seen.textWithinBox);
    EXPECT_TRUE(seen.linesFitHeight);
    QString shown;
    for (const BoxText::Line& line : seen.lines) {
        EXPECT_LE(line.width, seen.textWidth) << line.text.toStdString();
        shown += line.text;
    }
    EXPECT_EQ(shown, message);
    if (message.size() < 40) {
        EXPECT_EQ(seen.lines.size(), 1u) << "a short message wraps";
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, BoxTextTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace bs::app

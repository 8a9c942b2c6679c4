// Loaded into the bootstrapper by the end-to-end tests (LD_PRELOAD): every text the program gives
// a message box is appended, one line per box, to the file named by E2E_BOX_LOG before Qt gets
// it. Lets the tests check what a box says, which the X server cannot tell them.
#include <dlfcn.h>

#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <cstdlib>

void QMessageBox::setText(const QString& text) {
    using QtSetText = void (*)(QMessageBox*, const QString&);
    static const auto qtSetText =
        reinterpret_cast<QtSetText>(dlsym(RTLD_NEXT, "_ZN11QMessageBox7setTextERK7QString"));
    if (const char* log = std::getenv("E2E_BOX_LOG")) {
        if (std::FILE* out = std::fopen(log, "a")) {
            const QByteArray utf8 = text.toUtf8();
            std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), out);
            std::fputc('\n', out);
            std::fclose(out);
        }
    }
    if (qtSetText) qtSetText(this, text);
}

// A Qt generic plugin the end-to-end tests load into the bootstrapper (QT_QPA_GENERIC_PLUGINS
// names its key, QT_PLUGIN_PATH finds it in a generic/ folder): it watches the application's
// events and appends the text of every message box, one line per box, to the file named by
// E2E_BOX_LOG when the box is shown. Lets the tests check what a box says, which the desktop
// cannot tell them. Test support only.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QMessageBox>

namespace {

class BoxTextRecorder final : public QObject {
public:
    explicit BoxTextRecorder(QString logFile) : logFile_(std::move(logFile)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (const auto* box = qobject_cast<QMessageBox*>(watched)) Record(box->text());
        return false;
    }

private:
    void Record(const QString& text) const {
        QFile log(logFile_);
        if (log.open(QIODevice::WriteOnly | QIODevice::Append)) log.write(text.toUtf8() + '\n');
    }

    QString logFile_;
};

} // namespace

class BoxTextProbePlugin final : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "box_text_probe.json")

public:
    QObject* create(const QString& key, const QString&) override {
        if (key.compare(QLatin1String("e2eboxtextprobe"), Qt::CaseInsensitive) != 0) return nullptr;
        auto* recorder = new BoxTextRecorder(qEnvironmentVariable("E2E_BOX_LOG"));
        QCoreApplication::instance()->installEventFilter(recorder);
        return recorder;
    }
};

#include "box_text_probe.moc"

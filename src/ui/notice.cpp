#include "ui/notice.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMessageBox>

namespace rz {
namespace {

// A window that fades in comes to the front at the end of its fade, over a notice shown
// meanwhile (one about the files given at start-up). The notice comes forward after each time
// the window does until then, and stays where it is from the end of the fade on.
class ForwardAfterFade : public QObject {
public:
    ForwardAfterFade(QMessageBox* notice, QWidget* window) : QObject(notice), notice_(notice) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowActivate) {
            return false;
        }
        // Queued, so that it comes after the window has been brought forward.
        QMetaObject::invokeMethod(
            notice_,
            [notice = notice_] {
                notice->raise();
                notice->activateWindow();
            },
            Qt::QueuedConnection);
        auto* window = static_cast<QWidget*>(watched);
        if (window->windowOpacity() >= 1.0) {
            window->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QMessageBox* notice_;
};

}  // namespace

QMessageBox* showNotice(QWidget* parent, const QString& text, const QString& detail) {
    auto* notice = new QMessageBox(QMessageBox::Warning, QStringLiteral("Rehearza"), text,
                                   QMessageBox::Ok, parent);
    notice->setObjectName(QLatin1String(kNoticeName));
    notice->setInformativeText(detail);
    notice->setWindowModality(Qt::NonModal);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->show();
    QWidget* window = parent != nullptr ? parent->window() : nullptr;
    if (window != nullptr && window->windowOpacity() < 1.0) {
        new ForwardAfterFade(notice, window);
    }
    return notice;
}

QMessageBox* showListNotice(QWidget* parent, const QString& text, const QStringList& lines,
                            const QString& count) {
    constexpr qsizetype kListedInText = 10;  // as many lines as a notice holds comfortably
    if (lines.size() <= kListedInText) {
        return showNotice(parent, text, lines.join(u'\n'));
    }
    QMessageBox* notice = showNotice(parent, text, count);
    notice->setDetailedText(lines.join(u'\n'));
    // Open from the start: the list is what the notice is about.
    for (QAbstractButton* button : notice->buttons()) {
        if (notice->buttonRole(button) == QMessageBox::ActionRole) {
            button->click();
        }
    }
    return notice;
}

}  // namespace rz

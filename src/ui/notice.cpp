/*
 * Builds a warning box, shows it and returns at once without waiting for an answer.
 */
#include "ui/notice.h"

#include <QMessageBox>

namespace rz {

QMessageBox* showNotice(QWidget* parent, const QString& text, const QString& detail) {
    auto* notice = new QMessageBox(QMessageBox::Warning, QStringLiteral("Rehearza"), text,
                                   QMessageBox::Ok, parent);
    notice->setObjectName(QLatin1String(kNoticeName));
    notice->setInformativeText(detail);
    notice->setWindowModality(Qt::NonModal);
    // Closing deletes the box, so the returned pointer must not be used after that.
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->show();
    return notice;
}

}  // namespace rz

#include "ui/notice.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace rz {

QMessageBox* showNotice(QWidget* parent, const QString& text, const QString& detail) {
    auto* notice = new QMessageBox(QMessageBox::Warning, QStringLiteral("Rehearza"), text,
                                   QMessageBox::Ok, parent);
    notice->setObjectName(QLatin1String(kNoticeName));
    notice->setInformativeText(detail);
    notice->setWindowModality(Qt::NonModal);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->show();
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

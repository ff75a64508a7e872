// The track-information fields of the loaded movie.

#include <QLabel>
#include <QWidget>

#include "controller/controller.h"
#include "ui/number_field.h"

using rz::media::QTStringFromTime;

namespace {

constexpr int kLengthCharacters = 10;  // "D:HH:MM:SS" of the length text

}  // namespace

// Reads the fields afresh from the loaded movie on each call. With no movie they are set to a
// single space and nothing else is read.
void RZController::movieMetaData() {
    const QString blank = QStringLiteral(" ");
    if (!qtMovie) {
        for (QLabel* field : {copyright, format, formatInInfo, duration, movieName}) {
            field->setText(blank);
        }
        movieSize->setText(blank);
        return;
    }
    const auto copyrightText = qtMovie->copyright();
    copyright->setText(
        copyrightText && !copyrightText->empty() ? QString::fromStdString(*copyrightText) : blank);

    movieName->setText(loadedPath);

    const std::vector<std::string> summaries = qtMovie->trackFormatSummaries();
    if (!summaries.empty()) {
        QString text;
        for (const std::string& summary : summaries) {
            if (!summary.empty()) {
                text += QString::fromStdString(summary) + QLatin1Char('\n');
            }
        }
        // Reached when the movie lists summaries but all of them are empty strings; the fallback
        // then stands for the whole list.
        if (text.isEmpty()) {
            text = tr("MPEG-1 Muxed");
        }
        format->setText(text);
        format->setToolTip(text.trimmed());  // the field keeps its size and may cut a long one
        formatInInfo->setText(text);
    }

    if (const auto length = QTStringFromTime(qtMovie->duration())) {
        // Cutting at ten characters drops the fraction: "0:03:25:10.50" becomes "0:03:25:10".
        duration->setText(QString::fromStdString(*length).left(kLengthCharacters));
    }

    movieSize->setStringValue(QString::number(qtMovie->dataSize()));
}

// Opens or closes the information window, but does neither while no row is selected. The fields
// are filled on opening.
void RZController::displayInfo(QObject*) {
    if (selectedRow() < 0) {
        return;
    }
    if (!trackInfoWindow->isVisible()) {
        trackInfoWindow->show();
        trackInfoWindow->raise();
        movieMetaData();
    } else {
        trackInfoWindow->hide();
    }
}

void RZController::displayTrackFormat(QObject*) {
    // isHidden tells whether the field itself was hidden, whatever the state of its window, so the
    // toggle also works while the window is closed.
    format->setVisible(format->isHidden());
}

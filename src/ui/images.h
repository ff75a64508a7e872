#pragma once

// The application's own images, looked up by the file name the program knows them by
// ("db_Play_F_on.png", "default.tiff", "type_VIDEO"). Each is drawn from a vector source in
// the resources, so it stays sharp at 1x and 2x. GUI thread.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QAbstractButton;
class QLabel;

namespace rz {

// The image of that name, or a null icon when the resources have none.
QIcon imageNamed(const QString& name);
// The image with its light lines in another colour: the single-colour artwork drawn for the
// dark panels, legible on a window of the desktop's palette.
QIcon inkedImage(const QString& name, const QColor& ink);
// Its natural size in points (the size it is drawn for); empty when there is no such image.
QSize imageSize(const QString& name);
// The image drawn for a device pixel ratio, at its natural size in points.
QPixmap imagePixmap(const QString& name, qreal devicePixelRatio);

// Gives a button or an image view the named image at its natural size.
void setButtonImage(QAbstractButton* button, const QString& name);
// The artwork lives in this static library; call before anything loads it by resource path
// (the interface files do).
void registerImages();

void setViewImage(QLabel* view, const QString& name);
// The name of the image a button or view shows last set by the two calls above.
QString imageNameOf(const QWidget* widget);

}  // namespace rz

/*
 * Turns the name of a picture into SVG artwork from the compiled-in resources, drawn as a pixmap
 * or an icon. Each load builds its path in one helper, which also registers the resources first.
 * Icons asked for by name are kept in a cache, while pixmaps and recoloured icons are drawn anew
 * at each call. The setters for buttons and labels also store the name on the widget, where it can
 * be read back.
 */
#include "ui/images.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVariant>

// The artwork is compiled into this static library; the linker keeps it only when something
// asks for it by name.
static void initImageResources() {
    // The macro declares a function in the scope around it, so it must stand outside any namespace
    // or the linker would look for the wrong name.
    Q_INIT_RESOURCE(images);
}

namespace rz {
namespace {

const char* const kImageNameProperty = "rzImageName";
// The colour the single-colour artwork is drawn in for the dark panels.
constexpr char kInk[] = "#e8eaed";

// ":/images/NAME.svg" for a name given with or without the extension of a bitmap file.
QString sourcePath(const QString& name) {
    registerImages();
    const QFileInfo info(name);
    static const QStringList kBitmapSuffixes = {QStringLiteral("png"), QStringLiteral("tiff"),
                                                QStringLiteral("tif"), QStringLiteral("icns"),
                                                QStringLiteral("jpg")};
    // Only a known bitmap suffix is cut: "play.png" and "play" both give "play", while "speed.2"
    // stays whole.
    const QString base = kBitmapSuffixes.contains(info.suffix(), Qt::CaseInsensitive)
                             ? info.completeBaseName()
                             : info.fileName();
    return QStringLiteral(":/images/%1.svg").arg(base);
}

// A 24 by 24 picture at ratio 2 gets 48 by 48 pixels and still measures 24 by 24 in layouts. The
// inner block ends the painter before the pixmap is changed and returned.
QPixmap render(QSvgRenderer& renderer, qreal ratio) {
    const QSize points = renderer.defaultSize();
    QPixmap pixmap(points * ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

}  // namespace

void registerImages() {
    static const bool registered = [] {
        initImageResources();
        return true;
    }();
    (void)registered;
}

QPixmap imagePixmap(const QString& name, qreal devicePixelRatio) {
    QSvgRenderer renderer(sourcePath(name));
    if (!renderer.isValid()) {
        return {};
    }
    return render(renderer, devicePixelRatio);
}

QSize imageSize(const QString& name) {
    QSvgRenderer renderer(sourcePath(name));
    return renderer.isValid() ? renderer.defaultSize() : QSize();
}

QIcon inkedImage(const QString& name, const QColor& ink) {
    QFile file(sourcePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray source = file.readAll();
    // The match is on the exact text, case included, so artwork that writes the colour in another
    // form keeps it. HexRgb leaves out the ink's alpha.
    source.replace(kInk, ink.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(source);
    QIcon icon;
    if (renderer.isValid()) {
        constexpr qreal kDensities[] = {1.0, 2.0};
        for (const qreal ratio : kDensities) {
            icon.addPixmap(render(renderer, ratio));
        }
    }
    return icon;
}

QIcon imageNamed(const QString& name) {
    static QHash<QString, QIcon> cache;
    // The path is the key, so a name with and without its bitmap suffix shares one entry. A
    // picture that cannot be loaded is cached too, as an empty icon.
    const QString path = sourcePath(name);
    if (const auto found = cache.constFind(path); found != cache.constEnd()) {
        return *found;
    }
    QSvgRenderer renderer(path);
    QIcon icon;
    if (renderer.isValid()) {
        // Both densities are drawn once, so the icon never scales a bitmap up.
        icon.addPixmap(render(renderer, 1.0));
        icon.addPixmap(render(renderer, 2.0));
    }
    cache.insert(path, icon);
    return icon;
}

void setButtonImage(QAbstractButton* button, const QString& name) {
    button->setIcon(imageNamed(name));
    const QSize size = imageSize(name);
    // Without valid artwork the button keeps the icon size it had.
    if (!size.isEmpty()) {
        button->setIconSize(size);
    }
    button->setProperty(kImageNameProperty, name);
}

void setViewImage(QLabel* view, const QString& name) {
    // Drawn for the pixel ratio the label has now; a later change of screen does not redraw it.
    view->setPixmap(imagePixmap(name, view->devicePixelRatioF()));
    view->setProperty(kImageNameProperty, name);
}

QString imageNameOf(const QWidget* widget) {
    return widget->property(kImageNameProperty).toString();
}

}  // namespace rz

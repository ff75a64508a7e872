// The action table against the interface files: every action a control of a .ui file names, or
// an item the loader adds to the windows they build, is answered by a row, and every row is
// named by some control, so that neither a renamed action nor a row left behind goes unnoticed.
// The files are read as they are, so that one the loader does not build is held to the table
// too.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QXmlStreamReader>

#include "app/action_table.h"
#include "app/main_interface.h"
#include "support/interface_fixture.h"

namespace {

// Each action a control of the interface files names, with the files that name it.
QMap<QString, QStringList> actionsOfInterfaceFiles() {
    QMap<QString, QStringList> actions;
    QDirIterator files(QStringLiteral(REHEARZA_SOURCE_DIR "/src/ui"), {QStringLiteral("*.ui")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("property") &&
                xml.attributes().value(QLatin1String("name")) == QLatin1String("action") &&
                xml.readNextStartElement()) {  // its <string>
                actions[xml.readElementText()].append(QFileInfo(path).fileName());
            }
        }
        EXPECT_FALSE(xml.hasError())
            << path.toStdString() << ": " << xml.errorString().toStdString();
    }
    return actions;
}

// Each action a control of the built windows names, added by the loader or not.
void addActionsOfWindows(const QList<QWidget*>& windows, QMap<QString, QStringList>* actions) {
    for (QWidget* window : windows) {
        QList<QObject*> objects = window->findChildren<QObject*>();
        objects.prepend(window);
        for (const QObject* object : objects) {
            const QString selector = object->property("action").toString();
            if (!selector.isEmpty()) {
                (*actions)[selector].append(window->objectName());
            }
        }
    }
}

using ActionTable = rz::test::InterfaceTest;

TEST_F(ActionTable, EveryActionOfTheInterfaceFilesHasARowAndEveryRowAnAction) {
    QMap<QString, QStringList> named = actionsOfInterfaceFiles();
    ASSERT_GT(named.size(), 50) << "the interface files were not found or not read";
    start();
    addActionsOfWindows(interface().windows(), &named);
    QSet<QString> rows;
    for (const rz::Action& action : rz::actionTable()) {
        const QString selector = QString::fromLatin1(action.selector);
        EXPECT_FALSE(rows.contains(selector)) << selector.toStdString() << " has two rows";
        rows.insert(selector);
        EXPECT_TRUE(named.contains(selector))
            << selector.toStdString() << " has a row but no control of the interface files";
        EXPECT_EQ(rz::findAction(selector), &action) << selector.toStdString();
    }
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        EXPECT_TRUE(rows.contains(it.key()))
            << it.key().toStdString() << ", named in "
            << it.value().join(QStringLiteral(", ")).toStdString() << ", has no row";
    }
    EXPECT_EQ(rz::findAction(QStringLiteral("speedUp")), nullptr);  // a selector keeps its colon
}

}  // namespace

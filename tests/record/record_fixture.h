#pragma once

// The real player with SDL's disk driver as its sound input, fed a known tone, and the ways a
// test answers the recorders' save panel and looks at what they recorded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "support/sound_analysis.h"

namespace rz::test {

class RecordTest : public InterfaceTest {
protected:
    static constexpr int kRate = 48000;  // the capture chain's rate
    static constexpr double kToneHz = 440;

    RecordTest() : savedDriver_(qgetenv("SDL_AUDIODRIVER")) {}
    ~RecordTest() override {
        qputenv("SDL_AUDIODRIVER", savedDriver_);
        qunsetenv("SDL_DISKAUDIOFILEIN");
    }

    // The sound input reads a long tone at the pace of a real device.
    void useToneInput() {
        const std::string tone = media_.file("input.f32");
        makeTone(tone, kToneHz, 60, kRate, 2, 0.5, {"-f", "f32le"});
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILEIN", QByteArray::fromStdString(tone));
        qunsetenv("SDL_DISKAUDIODELAY");  // the driver's own delay keeps real time
    }
    // A driver that does not exist: no sound input at all.
    static void useNoInput() { qputenv("SDL_AUDIODRIVER", "no-such-driver"); }

    QAction* menuItem(const char* name) const {
        auto* item = c().mainWindow->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        return item;
    }

    QString home(const char* relative) const {
        return home_.path() + QLatin1Char('/') + QLatin1String(relative);
    }

    // Answers the next save panel: `name` in `folder`, or what it proposes when `name` is
    // empty. `proposed` receives the path the panel proposed.
    static void saveIn(const QString& folder, const QString& name, QString* proposed = nullptr) {
        answerModal<QFileDialog>([folder, name, proposed](QFileDialog* panel) {
            EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
            if (proposed != nullptr) {
                *proposed = panel->selectedFiles().value(0);
            }
            if (!name.isEmpty()) {
                // Typed into the name field, as a user does. (The panel's selectFile leaves the
                // field as it is once the panel is active and the field has the focus, and the
                // proposed name would be saved.) A name the list had selected would come first.
                panel->setDirectory(folder);
                auto* list = panel->findChild<QAbstractItemView*>(QStringLiteral("listView"));
                auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (list == nullptr || field == nullptr) {
                    ADD_FAILURE() << "the save panel has no list or name field";
                    panel->reject();
                    return;
                }
                list->clearSelection();
                field->setText(name);
                EXPECT_EQ(panel->selectedFiles().value(0), folder + QLatin1Char('/') + name);
            }
            QMetaObject::invokeMethod(panel, "accept");
        });
    }
    static void acceptProposed(QString* proposed = nullptr) { saveIn({}, {}, proposed); }
    static void cancelSave(QString* proposed = nullptr) {
        answerModal<QFileDialog>([proposed](QFileDialog* panel) {
            if (proposed != nullptr) {
                *proposed = panel->selectedFiles().value(0);
            }
            panel->reject();
        });
    }

    // The left channel of a recording, decoded again by ffmpeg at the chain's rate.
    std::vector<float> decodeLeft(const QString& movie) const {
        const std::string raw = media_.file("decoded.f32");
        ffmpeg({"-i", movie.toStdString(), "-af", "pan=mono|c0=FL", "-f", "f32le", "-ar",
                std::to_string(kRate), raw});
        return readFloats(raw);
    }

    static QByteArray bytesOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempDir media_;

private:
    QByteArray savedDriver_;
};

}  // namespace rz::test

#pragma once

// The real player for a test: every window built from its interface file, the controller
// created and set up, in a private home folder. Start it with start(); start it again to
// see what a second run of the program finds.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include "app/main_interface.h"
#include "controller/controller.h"
#include "support/temp_home.h"
#include "ui/notice.h"

namespace rz::test {

class InterfaceTest : public testing::Test {
protected:
    InterfaceTest() {
        if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) {
            qputenv("SDL_AUDIODRIVER", "dummy");
        }
    }

    void start() {
        interface_.reset();
        interface_ = std::make_unique<MainInterface>();
    }
    void stop() { interface_.reset(); }

    RZController& c() const { return interface_->controller(); }
    MainInterface& interface() const { return *interface_; }

    QString listFile() const { return home_.supportFolder() + QStringLiteral("/Rehearza.xml"); }
    QString frameFile() const { return home_.supportFolder() + QStringLiteral("/windowposition"); }

    static void writeFile(const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(text);
    }
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The notices showing now (ui/notice.h), the first shown first.
    static QList<QMessageBox*> notices() {
        QList<QMessageBox*> showing;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* notice = qobject_cast<QMessageBox*>(window);
            if (notice != nullptr && notice->objectName() == QLatin1String(kNoticeName) &&
                notice->isVisible()) {
                showing.append(notice);
            }
        }
        return showing;
    }

    TempHome home_;

private:
    std::unique_ptr<MainInterface> interface_;
};

// Answers the next modal dialog of type T with `answer` once it is up. A dialog that does not
// come within the deadline fails the test; whatever modal is up then is closed, so the test
// never hangs.
template <typename T>
void answerModal(std::function<void(T*)> answer,
                 std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    auto* poll = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, clock, answer, deadline] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            answer(dialog);
        } else if (clock->elapsed() > deadline.count()) {
            poll->deleteLater();
            ADD_FAILURE() << "no dialog came up within the deadline";
            if (QWidget* other = QApplication::activeModalWidget()) {
                other->close();
            }
        }
    });
    constexpr int kPollMs = 10;
    poll->start(kPollMs);
}

}  // namespace rz::test

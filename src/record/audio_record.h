#pragma once

// The recording window's recorder: a start/stop button and an elapsed-time field over a capture
// chain of its own, recording the default sound input into the application-support folder and
// asking with a save panel where each finished recording goes (the music folder first). It
// shares nothing with the controller's recorder. GUI thread.

#include <memory>

#include <QDateTime>
#include <QIcon>
#include <QObject>

namespace rz::media {
class QTCaptureDevice;
class QTCaptureDeviceInput;
class QTCaptureMovieFileOutput;
class QTCaptureSession;
}  // namespace rz::media

class QAbstractButton;
class QLabel;
class QTimer;
class QWidget;

class AudioRecord : public QObject {
    Q_OBJECT

public:
    // init: not recording.
    explicit AudioRecord(QObject* parent = nullptr);
    ~AudioRecord() override;

    // Loads the button's two images; the outlets are filled by then.
    void awakeFromNib();

    // Shows the panel and builds the capture chain when it is not running.
    void displayAudioRecordWindow(QObject* sender);
    // The start/stop button.
    void toggleRecordSession(QObject* sender);
    void setupAudioRecordSession();
    void startAudioRecording();
    void stopAudioRecording();
    // The program is ending: a recording in progress is finished and kept where the save panel
    // would propose (a free name in the music folder), without asking.
    void finishRecordingAtExit();
    void updateAudioRecordTime(QTimer* timer);

    // ---- Outlets (not owned) ----
    QLabel* audioRecordingTime = nullptr;
    QAbstractButton* recordingStartStopButton = nullptr;
    QWidget* recordingWindow = nullptr;

    // ---- State ----
    std::shared_ptr<rz::media::QTCaptureDevice> audioDevice;
    QDateTime audioRecordStartTime;
    QTimer* audioRecordTimer = nullptr;  // a child of this object
    std::shared_ptr<rz::media::QTCaptureDeviceInput> captureAudioDeviceInput;
    std::shared_ptr<rz::media::QTCaptureMovieFileOutput> captureMovieFileOutput;
    std::shared_ptr<rz::media::QTCaptureSession> captureSession;
    bool recordingStatus = false;
    QIcon recordImage;
    QIcon stopImage;
    int auseconds = 0;
    int auminutes = 0;
    int auhours = 0;

    // The file of the recording in progress or just finished.
    QString recordingPath;
};

#pragma once

#include <QMainWindow>

namespace rz {

// The main window as the interface files will build it; for now the bare frame with its title.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace rz

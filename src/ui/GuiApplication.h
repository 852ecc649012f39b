// The Qt application object of graphical mode. Qt lets no exception leave
// an event handler, so this class catches them where events are delivered
// and hands the message to the program's exception handler, which logs it
// and shows the error report.
#pragma once

#include <QApplication>

#include <functional>

class TGuiApplication : public QApplication {
    Q_OBJECT
public:
    using TExceptionHandler = std::function<void(const QString& message)>;

    TGuiApplication(int& argc, char** argv);

    void SetExceptionHandler(TExceptionHandler handler) { m_handler = std::move(handler); }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    TExceptionHandler m_handler;
};

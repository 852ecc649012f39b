// The executable chooses headless mode from its arguments.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

TEST(CommandLineMode, AnyArgumentExitsWithZeroWithoutADisplay) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb"); // a window would fail to open here
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(LARKSPAN_BINARY_DIR "/larkspan"), {QStringLiteral("foo=bar")});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

TEST(CommandLineMode, RunWritesItsArgumentsAndThatNothingRanToTheLogFile) {
    QTemporaryDir dir;
    const QString log = dir.filePath("run.log");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir.path());
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(LARKSPAN_BINARY_DIR "/larkspan"),
                  {"session=/nowhere/a.ldr", "access_password=secret", "LogFile= " + log + " "});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    const QString stamp = R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] )";
    const QRegularExpression form(
        "^" + stamp + "\\[info\\]\tArguments: session=/nowhere/a\\.ldr access_password=\\*\\*\\* LogFile= " +
        QRegularExpression::escape(log) + " \r\n" + stamp +
        "\\[error\\]\tCommand-line runs are not available yet; nothing was run\\.\r\n$");
    EXPECT_TRUE(form.match(text).hasMatch()) << text.toStdString();
    EXPECT_FALSE(text.contains("secret"));
}

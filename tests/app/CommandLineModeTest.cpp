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

#include "DBConvertApp.h"

#include "AppError.h"
#include "FileLogAppender.h"
#include "Log.h"

#include <cstdio>

namespace {

QString ProductCodePart(bool destination) {
    const QString code = QString::fromLatin1(TDBConvertApp::kProductCode);
    const qsizetype to = code.indexOf(QStringLiteral("To"));
    if (to < 0)
        return {};
    return destination ? code.mid(to + 2) : code.left(to);
}

// Keeps an appender on a logger for one scope, also when a log call throws.
class TAttachedAppender {
public:
    TAttachedAppender(TLogger& logger, TLogAppender& appender) : m_logger(logger), m_appender(appender) {
        m_logger.AddAppender(&m_appender);
    }
    ~TAttachedAppender() { m_logger.RemoveAppender(&m_appender); }

private:
    TLogger& m_logger;
    TLogAppender& m_appender;
};

} // namespace

TDBConvertApp& TDBConvertApp::GetDBConvertApp() {
    auto* app = TApp::HasInstance() ? dynamic_cast<TDBConvertApp*>(&TApp::GetInstance()) : nullptr;
    if (!app)
        throw EAppError(QStringLiteral("TDBConvertApp not create."));
    return *app;
}

QString TDBConvertApp::InitSourceDBType() {
    return ProductCodePart(false);
}

QString TDBConvertApp::InitDestDBType() {
    return ProductCodePart(true);
}

void TDBConvertApp::CreateDBObjects() {
    m_sourceDBType = InitSourceDBType();
    m_destDBType = InitDestDBType();
    TLog::Global().Debug(QStringLiteral("TDBConvertApp.CreateDBObjects SourceDBType: %1, DestDBType: %2")
                             .arg(m_sourceDBType, m_destDBType));
    // The database and convert object factories come with the database
    // layer; until then no database can be reached and none is pretended.
    TLog::Global().Debug(QStringLiteral("TDBConvertApp.CreateDBObjects: no database factories in this build"));
}

void TDBConvertApp::FreeDBObjects() {
    m_sourceDBType.clear();
    m_destDBType.clear();
}

QStringList TDBConvertApp::MaskedArguments(const QStringList& arguments) {
    QStringList masked;
    for (const QString& argument : arguments) {
        const qsizetype eq = argument.indexOf(QLatin1Char('='));
        if (eq > 0 && argument.left(eq).contains(QStringLiteral("password"), Qt::CaseInsensitive))
            masked.append(argument.left(eq + 1) + QStringLiteral("***"));
        else
            masked.append(argument);
    }
    return masked;
}

QString TDBConvertApp::ArgumentValue(const QStringList& arguments, const QString& name) {
    for (const QString& argument : arguments) {
        const qsizetype eq = argument.indexOf(QLatin1Char('='));
        if (eq >= 0 && argument.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return argument.mid(eq + 1).trimmed();
    }
    return {};
}

bool TDBConvertApp::RunCmdLine() {
    TLogger& log = TLog::GetLogger(QStringLiteral("cmdline"));
    // The run's log file, as every command-line run will have it.
    TFileLogAppender logFile(ArgumentValue(Arguments(), QStringLiteral("logfile")));
    logFile.SetLevelInfo();
    const TAttachedAppender attached(log, logFile);
    const QString arguments = MaskedArguments(Arguments()).join(QLatin1Char(' '));
    const QString notYet = QStringLiteral("Command-line runs are not available yet; nothing was run.");
    TLog::Global().Debug(QStringLiteral("Command line: ") + arguments);
    TLog::Global().Debug(notYet);
    std::fprintf(stderr, "%s: %s\n", AppName().toLocal8Bit().constData(), notYet.toLocal8Bit().constData());
    log.Info(QStringLiteral("Arguments: ") + arguments);
    log.Error(notYet);
    return false;
}

QString TDBConvertApp::GetSystemInfo() const {
    // Database versions are added for each open connection; this build has
    // no database connections yet.
    return TConvertApp::GetSystemInfo();
}

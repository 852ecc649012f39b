#include "ConvertApp.h"

#include "AppError.h"
#include "ConvertSessionObjectFactory.h"
#include "Log.h"

TConvertApp::~TConvertApp() {
    // Normally Run() has freed everything. Later levels are gone by now, so
    // only this level's own objects can be released here.
    if (TConvertSessionObjectFactory::Current() == m_sessionObjectFactory.get())
        TConvertSessionObjectFactory::SetCurrent(nullptr);
}

TConvertApp& TConvertApp::GetConvertApp() {
    auto* app = TApp::HasInstance() ? dynamic_cast<TConvertApp*>(&TApp::GetInstance()) : nullptr;
    if (!app)
        throw EAppError(QStringLiteral("TConvertApp not create."));
    return *app;
}

bool TConvertApp::Initialize() {
    Publish(this);
    try {
        TLog::Global().Debug(QStringLiteral("TConvertApp.Create CreateSessionObjectFactory"));
        m_sessionObjectFactory = CreateSessionObjectFactory();
        TLog::Global().Debug(QStringLiteral("TConvertApp.Create CreateDBObjects"));
        CreateDBObjects();
        TConvertSessionObjectFactory::SetCurrent(m_sessionObjectFactory.get());
        SetUseStandardDateTimeText(UseStandardDateTimeText());
        // The batch-file creator and the session manager join here once
        // batch files and session saving exist.
        return true;
    } catch (const std::exception& e) {
        Publish(nullptr);
        FreeServices();
        const QString message = QString::fromUtf8(e.what());
        TLog::Global().Error(message);
        ShowErrorReport(message);
        return false;
    }
}

void TConvertApp::Run() {
    TApp::Run();
    FreeServices();
    // The singleton ends with its run: this object is freed when `self`
    // goes out of scope, so nothing below may touch a member.
    std::unique_ptr<TApp> self = TakeInstance();
}

void TConvertApp::FreeServices() {
    if (m_sessionObjectFactory) {
        TLog::Global().Debug(QStringLiteral("TConvertApp.Free SessionObjectFactory"));
        if (TConvertSessionObjectFactory::Current() == m_sessionObjectFactory.get())
            TConvertSessionObjectFactory::SetCurrent(nullptr);
        m_sessionObjectFactory.reset();
        TLog::Global().Debug(QStringLiteral("TConvertApp.Free FreeDBObjects"));
        FreeDBObjects();
    }
}

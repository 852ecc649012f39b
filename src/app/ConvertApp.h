// Second level of the application object: the session object factory,
// published for the session model and the engine for the life of the run,
// and the session services. Initialize() performs the construction steps
// that call overridable operations; Run() runs the base and then frees the
// factories and services in a fixed order and drops the singleton.
#pragma once

#include "App.h"

#include "ConvertSessionObjectFactory.h"

class TConvertApp : public TApp {
public:
    ~TConvertApp() override;

    // The singleton as a TConvertApp; raises "TConvertApp not create.".
    static TConvertApp& GetConvertApp();

    void Run() override;

    virtual void CreateDBObjects() = 0;
    virtual void FreeDBObjects() = 0;
    virtual std::unique_ptr<TConvertSessionObjectFactory> CreateSessionObjectFactory() = 0;
    // Read by the database table reader for date, time and timestamp fields.
    virtual bool UseStandardDateTimeText() const { return false; }

    TConvertSessionObjectFactory* SessionObjectFactory() const { return m_sessionObjectFactory.get(); }

protected:
    using TApp::TApp;

    // Publishes the object, creates the factories and services; an
    // exception is reported and leaves the object unpublished (false).
    bool Initialize();

private:
    void FreeServices();

    std::unique_ptr<TConvertSessionObjectFactory> m_sessionObjectFactory;
};

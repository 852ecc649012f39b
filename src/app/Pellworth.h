// Fourth level of the application object: the text-file product. Its source
// is a text file, not a database; it makes this product's session object
// factory and shows the main window.
#pragma once

#include "DBConvertApp.h"

class TPellworth : public TDBConvertApp {
public:
    QString InitSourceDBType() override { return {}; }
    std::unique_ptr<TConvertSessionObjectFactory> CreateSessionObjectFactory() override;
    // Starts the Qt application titled "Larkspan", shows the main window and
    // runs the event loop until the window closes.
    void RunGUI() override;

protected:
    using TDBConvertApp::TDBConvertApp;
    void ShowErrorReport(const QString& message) override;
};

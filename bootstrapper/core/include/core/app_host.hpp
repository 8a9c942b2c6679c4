#pragma once
// The running application as the core sees it (the "current application object"). Implemented by
// the UI toolkit's application class and by tests; it outlives every view model it hosts.
#include <filesystem>
#include <string>
#include <vector>

namespace bs::core {

class IUiDispatcher;
class ServiceProvider;

class IAppHost {
public:
    virtual ~IAppHost() = default;

    // The service provider; null until start-up has built it. Any thread.
    virtual ServiceProvider* Services() = 0;
    // The UI thread's dispatcher. Any thread.
    virtual IUiDispatcher& Dispatcher() = 0;
    // Ends the application's event loop with `exitCode`. UI thread only.
    virtual void ShutdownLifetime(int exitCode) = 0;
    // The process's command-line arguments, the program's own path first. Any thread.
    virtual std::vector<std::string> CommandLineArgs() = 0;
    // The folder of the running executable. Any thread.
    virtual std::filesystem::path ProgramFolder() = 0;
};

} // namespace bs::core

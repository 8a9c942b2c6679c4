// Program entry: runs the application and ends the process with the exit code of its shutdown
// request.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app.hpp"

int main(int argc, char** argv) {
    int exitCode = 1;
    try {
        bs::app::App app(std::vector<std::string>(argv, argv + argc));
        exitCode = app.Run();
        // Workers may still be running (a shutdown request does not stop its caller), so the
        // process ends here, as it would with background threads, without tearing down objects
        // they might still use.
        std::cout.flush();
        std::fflush(nullptr);
        std::_Exit(exitCode);
    } catch (const std::exception& e) {
        std::cerr << "Unhandled error: " << e.what() << std::endl;
    }
    return exitCode;
}

// Program entry: runs the application and ends the process with the exit code of its shutdown
// request, once every thread the application owns has ended.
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
    } catch (const std::exception& e) {
        std::cerr << "Unhandled error: " << e.what() << std::endl;
    }
    return exitCode;
}

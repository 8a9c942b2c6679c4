// write_sample_game OUTDIR [options]: writes a sample game folder that the bootstrapper boots.
//   --permanent PATH   a lasting cache below the common application-data folder (default: temporary)
//   --strict           check a temporary cache against its catalog
//   --revision N       package version N (default 1); a new revision changes a data file
//   --data DIR         add DIR's files to the second package (benchmark data)
//   --name NAME        the game's name (window title and single-instance name)
//   --extra-args TEXT  extra arguments for the game
//   --version N        manifest version (default 8)
//   --no-splash        no splash picture (the plain window layout)
//   --no-bootstrapper  do not copy the bootstrapper into the folder
#include "sample_game_writer.hpp"

#include <cstdio>
#include <exception>
#include <string>

#ifndef SAMPLE_RUNTIME_PATH
#define SAMPLE_RUNTIME_PATH ""
#endif
#ifndef SAMPLE_BOOTSTRAPPER_PATH
#define SAMPLE_BOOTSTRAPPER_PATH ""
#endif

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [--permanent PATH] [--strict] [--revision N] [--data DIR] "
                             "[--name NAME] [--extra-args TEXT] [--version N] [--no-splash] [--no-bootstrapper]\n",
                     argv[0]);
        return 2;
    }
    bs::tools::SampleGameOptions o;
    o.OutDir = argv[1];
    o.Runtime = SAMPLE_RUNTIME_PATH;
    o.Bootstrapper = SAMPLE_BOOTSTRAPPER_PATH;
#ifdef SAMPLE_BOOTSTRAPPER_FOLDER
    o.BootstrapperFolder = true;
#endif
    try {
        for (int i = 2; i < argc; ++i) {
            const std::string a = argv[i];
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
                return argv[++i];
            };
            if (a == "--permanent") { o.TemporaryCache = false; o.CacheFolderPath = value(); }
            else if (a == "--strict") o.StrictCacheIntegrity = true;
            else if (a == "--revision") o.Revision = std::stoll(value());
            else if (a == "--data") o.ExtraData = value();
            else if (a == "--name") o.GameName = value();
            else if (a == "--extra-args") o.ExtraArgs = value();
            else if (a == "--version") o.ManifestVersion = std::stoi(value());
            else if (a == "--no-splash") o.Splash = false;
            else if (a == "--no-bootstrapper") { o.Bootstrapper.clear(); o.BootstrapperFolder = false; }
            else throw std::invalid_argument("unknown option " + a);
        }
        bs::tools::WriteSampleGame(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "write_sample_game: %s\n", e.what());
        return 1;
    }
    return 0;
}

// Writes the benchmark's tile and font sheets as tiles.ppm and vemo.ppm into a folder, for
// running the program where the game's own pictures are not built.
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/kit/pictures.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: write_sheets <folder>\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    std::ofstream(folder + "/tiles.ppm", std::ios::binary) << vantu::bench::tile_sheet_text();
    std::ofstream(folder + "/vemo.ppm", std::ios::binary) << vantu::bench::font_sheet_text();
    return 0;
}

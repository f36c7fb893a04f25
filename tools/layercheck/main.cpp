// velkor-layercheck TABLE ROOT: checks that the folders below ROOT include
// each other only as the table of layers allows. Prints each problem and
// exits 1 when there is any, 2 when the table cannot be read.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "layercheck/FolderLayers.h"

int main(int argc, char** argv) {
    using namespace vk::layercheck;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TABLE ROOT\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    const auto table = LayerTable::parse(text.str(), &error);
    if (!table) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 2;
    }
    const auto includes = includesBetweenFolders(argv[2]);
    const auto problems = check(*table, includes);
    for (const auto& problem : problems) std::printf("%s\n", problem.c_str());
    std::printf("%zu includes between folders, %zu against the table %s, %zu temporary exceptions\n",
                includes.size(), problems.size(), argv[1], table->exceptions().size());
    return problems.empty() ? 0 : 1;
}

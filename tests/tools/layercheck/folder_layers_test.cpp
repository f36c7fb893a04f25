/*
 * Tests the layer checker. LayerTable::parse reads a table that lists layers highest first; names
 * on one line share a layer, # starts a comment, and a "[temporary exceptions]" section holds
 * "from -> to" lines. allows answers whether one folder may include another, and folderOf maps a
 * path to its folder. includesBetweenFolders scans a tree that the fixture writes to disk, and
 * check compares those includes with the table and returns the problem messages in order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "layercheck/FolderLayers.h"
#include "support/TestEnvironment.h"

namespace vk::layercheck {
namespace {

// The layers the cases below are checked against.
constexpr const char* kLayers = R"(# highest first
app
service
earn pay   # one layer
model
platform/ui
platform/render
platform/core
)";

// Writes each case into its own numbered folder under dataRoot, so no case sees another case's
// files.
class FolderLayersTest : public test::TestEnvironment {
protected:
    // Writes the files (path below the root -> text) into a fresh tree.
    std::filesystem::path tree(const std::map<std::string, std::string>& files) {
        // The counter is raised before use, so each call in a test gets a folder name no earlier
        // call in that test used.
        const auto root = dataRoot / ("tree" + std::to_string(++trees_));
        for (const auto& [path, text] : files) {
            // std::ofstream does not create folders, so the parent folders are made first.
            std::filesystem::create_directories((root / path).parent_path());
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the scan.
            std::ofstream(root / path) << text;
        }
        return root;
    }

private:
    int trees_ = 0;
};

// problems lists the exact messages expected from check, in the order check returns them.
struct TreeCase {
    const char* name;
    std::map<std::string, std::string> files;
    std::string exceptions;  // lines after "[temporary exceptions]"
    std::vector<std::string> problems;
};

TEST_F(FolderLayersTest, ReportsEveryIncludeAgainstTheLayersAndNothingElse) {
    const std::string service = "#pragma once\n";
    const std::vector<TreeCase> cases = {
        {"down the layers, skipping some",
         {{"app/A.cpp", "#include \"service/S.h\"\n#include \"platform/core/C.h\"\n"},
          {"service/S.h", service},
          {"platform/core/C.h", ""}},
         "",
         {}},
        {"up one layer",
         {{"service/S.cpp", "#include \"service/S.h\"\n#include \"app/A.h\"\n"}, {"service/S.h", service},
          {"app/A.h", ""}},
         "",
         {"service -> app is against the layers (service/S.cpp includes app/A.h)"}},
        {"within one layer",
         {{"earn/E.cpp", "#include \"pay/P.h\"\n"}, {"pay/P.h", ""}},
         "",
         {"earn -> pay is against the layers (earn/E.cpp includes pay/P.h)"}},
        {"platform areas among themselves",
         {{"platform/render/R.cpp", "  #  include \"platform/ui/V.h\"\n"}, {"platform/ui/V.h", ""}},
         "",
         {"platform/render -> platform/ui is against the layers (platform/render/R.cpp includes platform/ui/V.h)"}},
        {"the platform reaching into the app",
         {{"platform/core/C.cpp", "#include \"model/M.h\"\n"}, {"model/M.h", ""}},
         "",
         {"platform/core -> model is against the layers (platform/core/C.cpp includes model/M.h)"}},
        {"a path next to the including file",
         {{"model/M.cpp", "#include \"M.h\"\n#include \"../service/S.h\"\n"}, {"model/M.h", ""},
          {"service/S.h", service}},
         "",
         {"model -> service is against the layers (model/M.cpp includes service/S.h)"}},
        {"the first place an include is written is named",
         {{"model/B.cpp", "#include \"app/A.h\"\n"}, {"model/A.cpp", "#include \"app/A.h\"\n"}, {"app/A.h", ""}},
         "",
         {"model -> app is against the layers (model/A.cpp includes app/A.h)"}},
        {"what does not count: other files, system headers, comments, files not in the tree",
         {{"model/M.cpp",
           "#include <app/A.h>\n// #include \"app/A.h\"\n#include \"app/Generated.h\"\n"},
          {"model/notes.txt", "#include \"app/A.h\"\n"},
          {"app/A.h", ""},
          {"Root.cpp", "#include \"app/A.h\"\n"}},
         "",
         {}},
        {"a folder the table does not name",
         {{"extra/X.cpp", "#include \"model/M.h\"\n"}, {"model/M.h", ""}, {"app/A.cpp", "#include \"extra/X.h\"\n"},
          {"extra/X.h", ""}},
         "",
         {"app -> extra: extra is not in the table of layers (app/A.cpp includes extra/X.h)",
          "extra -> model: extra is not in the table of layers (extra/X.cpp includes model/M.h)"}},
        {"an excepted include passes",
         {{"service/S.cpp", "#include \"app/A.h\"\n"}, {"app/A.h", ""}},
         "service -> app\n",
         {}},
        {"an exception no longer needed",
         {{"service/S.cpp", "#include \"model/M.h\"\n"}, {"model/M.h", ""}},
         "service -> app  # being removed\n",
         {"service -> app is no longer included: remove it from the temporary exceptions"}},
    };
    for (const auto& c : cases) {
        std::string error;
        // Every case shares the layers above and adds its own exception lines under the section
        // header.
        const auto table = LayerTable::parse(std::string(kLayers) + "[temporary exceptions]\n" + c.exceptions, &error);
        ASSERT_TRUE(table) << c.name << ": " << error;
        // Includes within one folder are not reported. Relative paths resolve from the including
        // file's folder. The first including file in path order is the one named. System includes,
        // commented lines, non-code files, headers absent from the tree and files at the root are
        // skipped. A folder missing from the table is reported on both sides.
        EXPECT_EQ(check(*table, includesBetweenFolders(tree(c.files))), c.problems) << c.name;
    }
}

TEST(LayerTableTest, LowerLayersOnly) {
    const auto table = LayerTable::parse(kLayers);
    ASSERT_TRUE(table);
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    // Only strictly lower layers are allowed. Names sharing a line block each other both ways, a
    // folder may not include itself, and unknown folders are never allowed.
    const std::vector<Case> cases = {
        {"app", "service", true},           {"app", "platform/core", true}, {"service", "app", false},
        {"earn", "pay", false},             {"pay", "earn", false},         {"pay", "model", true},
        {"platform/ui", "platform/render", true}, {"platform/core", "platform/ui", false},
        {"app", "app", false},              {"app", "unknown", false},      {"unknown", "app", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table->allows(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST(LayerTableTest, MalformedTablesAreRefusedWithTheLine) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"a folder twice", "app\nservice app\n", "line 2: app is named twice"},
        {"an exception without an arrow", "app\nservice\n[temporary exceptions]\nservice app\n",
         "line 4: an exception reads \"from -> to\""},
        {"an exception naming an unknown folder", "app\nservice\n[temporary exceptions]\n\nservice -> web\n",
         "line 5: the exception names a folder the layers do not"},
        {"an exception along the layers", "app\nservice\n[temporary exceptions]\napp -> service\n",
         "line 4: app -> service keeps to the layers: no exception needed"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(LayerTable::parse(c.text, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(FolderOfTest, FirstComponentOrThePlatformArea) {
    const std::vector<std::pair<std::string, std::optional<Folder>>> cases = {
        {"service/UserModuleData.cpp", "service"},
        {"contacts/sub/Deep.h", "contacts"},
        {"platform/ui/View.h", "platform/ui"},
        {"platform/ui/sub/Deep.h", "platform/ui"},
        {"platform/Loose.h", std::nullopt},
        {"main.cpp", std::nullopt},
        {"../outside/X.h", std::nullopt},
    };
    // The folder is the first path component, except under platform, where it is the first two. A
    // file directly in platform, a file at the root and a path starting with ".." have no folder.
    for (const auto& [path, folder] : cases) EXPECT_EQ(folderOf(path), folder) << path;
}

} // namespace
} // namespace vk::layercheck

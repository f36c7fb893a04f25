#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vk::layercheck {

// A folder of the source tree: "service", "platform/ui".
using Folder = std::string;
// One folder including another: {from, to}.
using Edge = std::pair<Folder, Folder>;

// Which folder may include which: the layers of the source tree, highest
// first, and the includes allowed for now against them. A folder may include
// the folders of the layers below its own, never one of its own layer or
// above it.
class LayerTable {
public:
    // The table's text: one layer a line (its folders separated by blanks),
    // highest first; then, after a line "[temporary exceptions]", one allowed
    // include a line as "from -> to". '#' starts a comment. Nothing, with
    // `error` set, when the text is malformed (a folder named twice, an
    // exception between unknown folders or along the layers).
    static std::optional<LayerTable> parse(const std::string& text, std::string* error = nullptr);

    bool knows(const Folder& folder) const { return layerOf_.count(folder) > 0; }
    // Whether `from` may include `to` by the layers alone.
    bool allows(const Folder& from, const Folder& to) const;
    const std::set<Edge>& exceptions() const { return exceptions_; }

private:
    std::map<Folder, int> layerOf_;
    std::set<Edge> exceptions_;
};

// The folder a path below the source root belongs to: its first component,
// or "platform/<area>" below platform/. Nothing for files at the root.
std::optional<Folder> folderOf(const std::filesystem::path& relative);

// Each include between two folders of the tree, with the first place it is
// written ("service/A.cpp includes model/B.h"). Only quoted includes of files
// that exist in the tree count (from the root, or next to the including file).
std::map<Edge, std::string> includesBetweenFolders(const std::filesystem::path& root);

// What breaks the table: includes against the layers (not excepted),
// includes from or to a folder the table does not name, and exceptions no
// longer needed. One sentence each; none when the tree keeps to the table.
std::vector<std::string> check(const LayerTable& table, const std::map<Edge, std::string>& includes);

} // namespace vk::layercheck

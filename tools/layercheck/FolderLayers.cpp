/*
 * Reads a table of layers from text, maps each source file below a root to its folder, gathers the
 * quoted includes that cross from one folder to another, and reports where those includes break
 * the table. `parse` numbers the layers from 0 for the first non-empty line and checks the
 * exceptions only once every layer is read, so an exception may name folders on any line.
 * `includesBetweenFolders` keeps the first include of each edge as its example. `check` then
 * compares the edges against the table.
 */
#include "layercheck/FolderLayers.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace vk::layercheck {

namespace {

// Strips blanks, tabs and the CR of CRLF lines; a line of only these gives "".
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Returns nothing so `parse` can return it directly; `error` may be null.
std::optional<LayerTable> fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
}

} // namespace

std::optional<LayerTable> LayerTable::parse(const std::string& text, std::string* error) {
    LayerTable table;
    std::istringstream in(text);
    std::string line;
    int layer = 0, lineNumber = 0;
    bool inExceptions = false;
    std::vector<std::pair<Edge, int>> exceptions;
    while (std::getline(in, line)) {
        ++lineNumber;
        // '#' cuts the line before trimming, so "model # data" leaves "model".
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        // Every non-empty line after this one is read as an exception, never as a layer.
        if (line == "[temporary exceptions]") {
            inExceptions = true;
            continue;
        }
        if (inExceptions) {
            const auto arrow = line.find("->");
            if (arrow == std::string::npos) return fail(error, where + "an exception reads \"from -> to\"");
            // The line number is kept so the checks after the loop can point to it.
            exceptions.push_back({{trimmed(line.substr(0, arrow)), trimmed(line.substr(arrow + 2))}, lineNumber});
            continue;
        }
        std::istringstream folders(line);
        for (std::string folder; folders >> folder;) {
            // Fails on a folder already placed, on this line or an earlier one.
            if (!table.layerOf_.emplace(folder, layer).second)
                return fail(error, where + folder + " is named twice");
        }
        ++layer;
    }
    for (const auto& [edge, number] : exceptions) {
        const std::string where = "line " + std::to_string(number) + ": ";
        if (!table.knows(edge.first) || !table.knows(edge.second))
            return fail(error, where + "the exception names a folder the layers do not");
        if (table.allows(edge.first, edge.second))
            return fail(error, where + edge.first + " -> " + edge.second + " keeps to the layers: no exception needed");
        table.exceptions_.insert(edge);
    }
    return table;
}

bool LayerTable::allows(const Folder& from, const Folder& to) const {
    const auto a = layerOf_.find(from), b = layerOf_.find(to);
    // Strictly less: folders of the same layer may not include each other, and an unknown folder
    // allows nothing.
    return a != layerOf_.end() && b != layerOf_.end() && a->second < b->second;
}

std::optional<Folder> folderOf(const std::filesystem::path& relative) {
    std::vector<std::string> parts;
    // Normalising first means "service/x/../A.h" gives the parts "service" and "A.h".
    for (const auto& part : relative.lexically_normal()) parts.push_back(part.string());
    // A file at the root, or a path leading above it, has no folder.
    if (parts.size() < 2 || parts[0] == "..") return std::nullopt;
    if (parts[0] == "platform") {
        // "platform/ui/X.h" belongs to "platform/ui"; a file directly in platform/ has no folder.
        if (parts.size() < 3) return std::nullopt;
        return "platform/" + parts[1];
    }
    return parts[0];
}

std::map<Edge, std::string> includesBetweenFolders(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    // Only quoted includes match; angle-bracket includes are not counted.
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    static const std::set<std::string> sources{".h", ".hpp", ".cpp", ".cc"};
    // Sorted, so the example of each edge does not depend on the directory order.
    std::set<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && sources.count(entry.path().extension().string()))
            files.insert(fs::relative(entry.path(), root));
    std::map<Edge, std::string> edges;
    for (const auto& file : files) {
        const auto from = folderOf(file);
        if (!from) continue;
        std::ifstream in(root / file);
        std::smatch match;
        for (std::string line; std::getline(in, line);) {
            if (!std::regex_search(line, match, include)) continue;
            fs::path target = match[1].str();
            // The target is tried from the root first, then next to the including file; it is
            // dropped if neither exists.
            if (!fs::exists(root / target)) {
                target = (file.parent_path() / target).lexically_normal();
                if (!fs::exists(root / target)) continue;
            }
            const auto to = folderOf(target);
            if (!to || *to == *from) continue;
            // `emplace` keeps the first example of an edge, and the files are visited in sorted
            // path order.
            edges.emplace(Edge{*from, *to}, file.generic_string() + " includes " + target.generic_string());
        }
    }
    return edges;
}

std::vector<std::string> check(const LayerTable& table, const std::map<Edge, std::string>& includes) {
    std::vector<std::string> problems;
    for (const auto& [edge, example] : includes) {
        const auto& [from, to] = edge;
        if (!table.knows(from) || !table.knows(to)) {
            // Names the unknown folder, `from` when both are unknown.
            problems.push_back(from + " -> " + to + ": " + (table.knows(from) ? to : from) +
                               " is not in the table of layers (" + example + ")");
        } else if (!table.allows(from, to) && !table.exceptions().count(edge)) {
            problems.push_back(from + " -> " + to + " is against the layers (" + example + ")");
        }
    }
    // An exception with no include left is reported, so the list of exceptions only shrinks.
    for (const auto& edge : table.exceptions())
        if (!includes.count(edge))
            problems.push_back(edge.first + " -> " + edge.second +
                               " is no longer included: remove it from the temporary exceptions");
    return problems;
}

} // namespace vk::layercheck

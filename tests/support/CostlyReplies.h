#pragma once

// Service replies within the HTTP client's reply limit whose parsed value
// would take many times their size, and plain replies of the same size to
// hold them against. The tests and the benchmarks of JSON reading share them.

#include <cstddef>
#include <string>

namespace vk::test {

// A reply whose rows are `element` over and over, `bytes` long in all
// (2.7 million "{}" or "[]" in just under 8 MB).
inline std::string repeatedRowsReply(const std::string& element, size_t bytes = (8u << 20) - 4096) {
    std::string text = R"({"result":1,"tip":"","rows":[)";
    text.reserve(bytes);
    bool first = true;
    while (text.size() + element.size() + 3 <= bytes) {
        if (!first) text += ',';
        text += element;
        first = false;
    }
    return text + "]}";
}

// One object with `bytes` of members "k<n>":0.
inline std::string manyMembersReply(size_t bytes = (8u << 20) - 4096) {
    std::string text = R"({"result":1,"tip":"")";
    text.reserve(bytes);
    for (size_t n = 0; text.size() + 24 <= bytes; ++n) text += ",\"k" + std::to_string(n) + "\":0";
    return text + "}";
}

// A plain reply of `rows` bill rows, each a few short fields and a text of
// `textBytes` characters (the floor: what the service's lists look like).
inline std::string plainRowsReply(size_t rows, size_t textBytes) {
    const std::string text(textBytes, 'x');
    std::string reply = R"({"result":1,"tip":"","total":)" + std::to_string(rows) + R"(,"rows":[)";
    for (size_t i = 0; i < rows; ++i) {
        if (i > 0) reply += ',';
        reply += R"({"ID":)" + std::to_string(i) + R"(,"Minute":0.5,"CreateTime":"2026-01-02 03:04:05","Remark":")" +
                 text + R"(","Type":1})";
    }
    return reply + "]}";
}

} // namespace vk::test

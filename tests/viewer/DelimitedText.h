#pragma once
// Reads tab-delimited text the way a spreadsheet does, for the export tests: lines end in
// CR LF, an item in double quotes may hold tabs and doubled quotes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zkt::test {

inline std::vector<std::vector<std::string>> ReadDelimited(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string item;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                item += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                item += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == '\t') {
            row.push_back(item);
            item.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row.push_back(item);
            rows.push_back(row);
            row.clear();
            item.clear();
            ++i;
        } else {
            item += c;
        }
    }
    EXPECT_TRUE(item.empty() && row.empty()) << "the text does not end with a line end";
    return rows;
}

}  // namespace zkt::test

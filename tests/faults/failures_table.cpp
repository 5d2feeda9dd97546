/*
 * Scans a markdown file line by line, keeps the pipe lines under one heading and splits them into
 * trimmed cells; a file that cannot be opened gives no rows.
 */
#include "failures_table.h"

#include <fstream>

namespace {

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(' ');
    std::string cell = text.substr(first, last - first + 1);
    if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`')
        cell = cell.substr(1, cell.size() - 2);
    return cell;
}

// Expects a leading pipe, hence the start at 1, and drops text after the last pipe. A pipe between
// backticks does not split: "| a | `x|y` |" gives "a" and "x|y".
TableRow Cells(const std::string& line)
{
    TableRow cells;
    size_t start = 1;
    bool inCode = false;
    for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '`')
            inCode = !inCode;
        else if (line[i] == '|' && !inCode) {
            cells.push_back(Trimmed(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    return cells;
}

} // namespace

std::vector<TableRow> ReadTable(const std::string& markdownPath, const std::string& heading)
{
    std::ifstream file(markdownPath);
    std::vector<TableRow> rows;
    std::string line;
    bool inSection = false;
    int tableLine = 0;
    while (std::getline(file, line)) {
        // Deeper headings such as "### " do not match, so they leave the section open.
        if (line.rfind("## ", 0) == 0) {
            inSection = line == "## " + heading;
            continue;
        }
        if (!inSection || line.empty() || line[0] != '|')
            continue;
        // The first two lines of a table are its header and its rule.
        if (++tableLine > 2)
            rows.push_back(Cells(line));
    }
    return rows;
}

// The rows of the tables in docs/FAILURES.md, as the fault tests walk them.
#pragma once

#include <string>
#include <vector>

// One row: its cells in order, with the backticks of code cells removed.
using TableRow = std::vector<std::string>;

// The rows of the table under the "## <heading>" line, without its header and rule rows.
std::vector<TableRow> ReadTable(const std::string& markdownPath, const std::string& heading);

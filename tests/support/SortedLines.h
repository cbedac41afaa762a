#pragma once

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

// What one sorted list of lines has that the other has not, both ways, one line each; empty when
// they are the same.
inline std::string SortedLinesDifference(const std::vector<std::string>& now,
                                         const std::vector<std::string>& expected)
{
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), now.begin(), now.end(),
                        std::back_inserter(missing));
    std::set_difference(now.begin(), now.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    std::string strText;
    for (const std::string& str : missing)
        strText += "\n  missing: " + str;
    for (const std::string& str : extra)
        strText += "\n  not expected: " + str;
    return strText;
}

// What the pay-table files of every machine share: reading the whole file and trimming its
// lines and values.
#pragma once

#include <functional>
#include <string>

// The text without leading and trailing blanks, tabs and carriage returns.
std::string PayTableTrim(const std::string& s);

// Reads the file at path and hands its text to parse. A failure names the file (and, from
// parse, the line).
bool LoadPayTableFile(const std::string& path, std::string* error,
                      const std::function<bool(const std::string& text, std::string* error)>& parse);

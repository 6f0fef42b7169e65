#include "PayTableText.h"

#include <fstream>
#include <sstream>

std::string PayTableTrim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return std::string();
  // Only blanks, tabs and carriage returns are trimmed; text of nothing but these becomes "".
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

bool LoadPayTableFile(const std::string& path, std::string* error,
                      const std::function<bool(const std::string& text, std::string* error)>& parse) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot read the pay table";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (!parse(text.str(), error)) {
    if (error) *error = path + ": " + *error;
    return false;
  }
  return true;
}

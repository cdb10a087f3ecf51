// What a finished run shows: a summary for the terminal, JSON for CI and an
// HTML page with the frames.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Check.h"

namespace qscheck {

namespace {

// The result includes its own surrounding quotes, so callers insert it directly as a JSON value.
// Bytes of 0x80 and above pass through unchanged, which keeps UTF-8 text intact but leaves the
// output valid only if the input was.
std::string JsonText(const std::string& s) {
  std::string out = "\"";
  // The loop variable has to be unsigned: with a signed char, a UTF-8 byte would compare as
  // negative, fall below 0x20 and be written as a broken escape.
  for (const unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Serves both element text and attribute values. Single quotes are left alone, so attributes built
// from it must be enclosed in double quotes.
std::string HtmlText(const std::string& s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// An unknown name yields an empty string rather than null, so the result can go straight into
// HtmlText.
const char* Title(const std::string& name) {
  for (const CheckInfo& c : AllChecks())
    if (name == c.name) return c.title;
  return "";
}

}  // namespace

// A heading is printed whenever the group differs from the previous result's, so results must
// arrive with each group together. The order A, B, A would print A twice.
void PrintSummary(std::FILE* out, const std::string& plugin, const std::vector<CheckResult>& results) {
  std::fprintf(out, "qsharness check: %s\n", plugin.c_str());
  // The verdict's numeric value is the index here, so the enum must stay within 0 to 2, in the
  // order passed, warned, failed.
  int counts[3] = {};
  std::string group;
  for (const CheckResult& r : results) {
    if (r.group != group) {
      group = r.group;
      std::fprintf(out, "\n%s\n", group.c_str());
    }
    ++counts[static_cast<int>(r.verdict)];
    std::fprintf(out, "  %s  %-19s %s\n", VerdictName(r.verdict), r.name.c_str(), r.reason.c_str());
  }
  std::fprintf(out, "\n%d passed, %d warned, %d failed\n", counts[0], counts[1], counts[2]);
}

// The exit code is recorded as the caller gives it and is not derived from the verdicts. The
// function only builds the text; writing it somewhere is left to the caller.
std::string ResultsJson(const std::string& plugin, const std::vector<CheckResult>& results, int exitCode) {
  std::ostringstream j;
  j << "{\n  \"plugin\": " << JsonText(plugin) << ",\n  \"exit_code\": " << exitCode << ",\n  \"checks\": [";
  for (std::size_t i = 0; i < results.size(); ++i) {
    const CheckResult& r = results[i];
    // The comma goes before every entry but the first, so none trails at the end and an empty list
    // still closes as a valid array.
    j << (i ? "," : "") << "\n    {\"name\": " << JsonText(r.name) << ", \"group\": " << JsonText(r.group)
      << ", \"verdict\": " << JsonText(VerdictName(r.verdict)) << ", \"reason\": " << JsonText(r.reason)
      << ", \"frames\": [";
    for (std::size_t f = 0; f < r.frames.size(); ++f)
      j << (f ? ", " : "") << "{\"label\": " << JsonText(r.frames[f].label)
        << ", \"file\": " << JsonText(r.frames[f].file) << "}";
    j << "]}";
  }
  j << "\n  ]\n}\n";
  return j.str();
}

// Returns false with the reason in *why, which is left untouched on success. The directory must
// already exist, since opening the stream creates the file but no folders.
bool WriteHtmlReport(const std::string& dir, const std::string& plugin, const std::vector<CheckResult>& results,
                     std::string* why) {
  const std::filesystem::path path = std::filesystem::path(dir) / "index.html";
  std::ofstream html(path);
  if (!html) return *why = "cannot write " + path.string(), false;
  int counts[3] = {};
  for (const CheckResult& r : results) ++counts[static_cast<int>(r.verdict)];
  html << "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>qsharness check: "
       << HtmlText(plugin) << "</title>\n<style>\n"
       << "body{font:14px/1.4 sans-serif;margin:24px;color:#222}\n"
       << "table{border-collapse:collapse;width:100%}\n"
       << "td,th{border-bottom:1px solid #ddd;padding:6px 8px;text-align:left;vertical-align:top}\n"
       << ".pass{color:#fff;background:#2e7d32}.warn{color:#000;background:#f9a825}.fail{color:#fff;background:#c62828}\n"
       << ".v{font-weight:bold;text-transform:uppercase;text-align:center;width:4em}\n"
       << "figure{display:inline-block;margin:4px 12px 4px 0}figure img{image-rendering:pixelated;"
       << "border:1px solid #999;max-width:320px}figcaption{font-size:12px;color:#555}\n"
       << ".title{color:#666;font-size:12px}\n</style></head><body>\n"
       << "<h1>qsharness check</h1>\n<p>" << HtmlText(plugin) << "</p>\n<p><span class=\"pass\">&nbsp;"
       << counts[0] << " passed&nbsp;</span> <span class=\"warn\">&nbsp;" << counts[1]
       << " warned&nbsp;</span> <span class=\"fail\">&nbsp;" << counts[2] << " failed&nbsp;</span></p>\n"
       << "<table><tr><th>group</th><th>check</th><th>verdict</th><th>reason and frames</th></tr>\n";
  for (const CheckResult& r : results) {
    // The verdict name is used twice, as the visible text and as a CSS class, so it has to match
    // the class names in the style block for the cell to be coloured.
    const char* v = VerdictName(r.verdict);
    html << "<tr id=\"" << r.name << "\"><td>" << HtmlText(r.group) << "</td><td><b>" << HtmlText(r.name)
         << "</b><div class=\"title\">" << HtmlText(Title(r.name)) << "</div></td><td class=\"v " << v << "\">" << v
         << "</td><td>" << HtmlText(r.reason);
    if (!r.frames.empty()) html << "<div>";
    // A relative file name is resolved by the browser against the folder holding index.html, so
    // frames stored beside the page keep working when the whole folder is moved.
    for (const FrameShot& f : r.frames)
      html << "<figure><img src=\"" << HtmlText(f.file) << "\" alt=\"" << HtmlText(f.label) << "\"><figcaption>"
           << HtmlText(f.label) << "</figcaption></figure>";
    if (!r.frames.empty()) html << "</div>";
    html << "</td></tr>\n";
  }
  html << "</table>\n<p class=\"title\">Frames are shown over a checkerboard; marked frames show the offending "
          "pixels in red, the viewport outlined in cyan.</p>\n</body></html>\n";
  return static_cast<bool>(html) || (*why = "cannot write " + path.string(), false);
}

}  // namespace qscheck

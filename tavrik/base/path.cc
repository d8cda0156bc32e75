/*
 * Works on path text alone, so `a/..` becomes `.` even where `a` is a symbolic link. Join, Dir and
 * Rel normalise through Clean, which lets Rel compare elements without meeting doubled separators;
 * Base, Ext and SplitList read their input as it stands. IsClean is the shortcut that spares Clean
 * and Join a rebuild.
 */
#include "tavrik/base/path.h"

#include <algorithm>

namespace tavrik::path {
namespace {

// True when Clean would give `p` back unchanged: no empty element (other
// than the root), no trailing separator, no "." or ".." element. Most paths
// a program builds are already clean, and this one pass is cheaper than
// rebuilding them element by element.
bool IsClean(std::string_view p) {
  if (p.empty()) return false;
  if (p.size() == 1) return p[0] == kSeparator || p[0] != '.';
  std::size_t start = p[0] == kSeparator ? 1 : 0;
  while (start < p.size()) {
    std::size_t end = p.find(kSeparator, start);
    if (end == std::string_view::npos) end = p.size();
    const std::size_t len = end - start;
    if (len == 0) return false;
    // Paths such as `.` and `../../a` also count as not clean, although Clean returns them
    // unchanged; that only sends them through the rebuild.
    if (p[start] == '.' && (len == 1 || (len == 2 && p[start + 1] == '.'))) {
      return false;
    }
    if (end == p.size()) return true;
    start = end + 1;
  }
  return false;  // a trailing separator
}

}  // namespace

std::string Clean(std::string_view p) {
  if (IsClean(p)) return std::string(p);
  if (p.empty()) return ".";
  const bool rooted = p[0] == kSeparator;
  const std::size_t n = p.size();
  std::string out;
  out.reserve(n);
  std::size_t r = 0;
  std::size_t dotdot = 0;  // out[:dotdot] cannot be backtracked over
  // The root is written first and guarded by dotdot, so `..` cannot remove it: `/../x` gives `/x`.
  if (rooted) {
    out.push_back(kSeparator);
    r = 1;
    dotdot = 1;
  }
  while (r < n) {
    if (p[r] == kSeparator) {
      ++r;
    } else if (p[r] == '.' && (r + 1 == n || p[r + 1] == kSeparator)) {
      ++r;
    } else if (p[r] == '.' && p[r + 1] == '.' &&
               (r + 2 == n || p[r + 2] == kSeparator)) {
      r += 2;
      // There is an element to drop. For `a/b/../../c`, `out` goes from `a/b` to `a`, to empty,
      // and ends as `c`.
      if (out.size() > dotdot) {
        // Back up to the previous separator.
        std::size_t w = out.size() - 1;
        while (w > dotdot && out[w] != kSeparator) --w;
        out.resize(w);
      } else if (!rooted) {
        // Nothing is left to drop, so a relative path keeps the `..`. Moving dotdot past it stops
        // a later `..` from cancelling it.
        if (!out.empty()) out.push_back(kSeparator);
        out += "..";
        dotdot = out.size();
      }
    } else {
      if ((rooted && out.size() != 1) || (!rooted && !out.empty())) {
        out.push_back(kSeparator);
      }
      // The element is copied whole.
      const std::size_t end = std::min(p.find(kSeparator, r), n);
      out.append(p.substr(r, end - r));
      r = end;
    }
  }
  if (out.empty()) return ".";
  return out;
}

std::string Join(std::initializer_list<std::string_view> elements) {
  std::string joined;
  bool any = false;
  for (std::string_view e : elements) {
    // Only leading empty elements are skipped. A later one leaves a doubled separator, which Clean
    // collapses: `a`, empty, `b` gives `a//b` and then `a/b`.
    if (e.empty() && !any) continue;
    if (any) joined.push_back(kSeparator);
    joined.append(e);
    any = true;
  }
  if (!any) return "";
  if (IsClean(joined)) return joined;
  return Clean(joined);
}

std::string Dir(std::string_view p) {
  // A trailing separator counts as the last one, so `a//b/` gives `a/b`, not `a`.
  std::size_t i = p.rfind(kSeparator);
  if (i == std::string_view::npos) return ".";
  if (i == 0) return std::string(1, kSeparator);
  // Without its trailing separator the directory is usually clean already.
  return Clean(p.substr(0, i));
}

std::string Base(std::string_view p) {
  if (p.empty()) return ".";
  while (p.size() > 0 && p.back() == kSeparator) p.remove_suffix(1);
  std::size_t i = p.rfind(kSeparator);
  if (i != std::string_view::npos) p = p.substr(i + 1);
  if (p.empty()) return std::string(1, kSeparator);
  return std::string(p);
}

// Scans back from the end and stops at a separator, so a dot in a directory name does not count.
// The result is a view into `p` and lives only as long as that text.
std::string_view Ext(std::string_view p) {
  for (std::size_t i = p.size(); i > 0 && p[i - 1] != kSeparator; --i) {
    if (p[i - 1] == '.') return p.substr(i - 1);
  }
  return {};
}

bool IsAbs(std::string_view p) { return !p.empty() && p[0] == kSeparator; }

Result<std::string> Rel(std::string_view base_path,
                        std::string_view target_path) {
  std::string base = Clean(base_path);
  std::string target = Clean(target_path);
  if (target == base) return std::string(".");
  // As an empty text, the base matches no leading element, and the whole target is returned.
  if (base == ".") base.clear();
  auto fail = [&] {
    return Error("Rel: can't make " + std::string(target_path) +
                 " relative to " + std::string(base_path));
  };
  if (IsAbs(base) != IsAbs(target)) return fail();
  // Walk both paths element by element past their common prefix.
  std::size_t bl = base.size(), tl = target.size();
  // [b0, bi) and [t0, ti) bound the current element of each path.
  std::size_t b0 = 0, bi = 0, t0 = 0, ti = 0;
  while (true) {
    while (bi < bl && base[bi] != kSeparator) ++bi;
    while (ti < tl && target[ti] != kSeparator) ++ti;
    // A path that has run out yields an empty element here, so the longer path ends the loop.
    if (std::string_view(target).substr(t0, ti - t0) !=
        std::string_view(base).substr(b0, bi - b0)) {
      break;
    }
    if (bi < bl) ++bi;
    if (ti < tl) ++ti;
    b0 = bi;
    t0 = ti;
    if (b0 >= bl && t0 >= tl) break;
  }
  // Climbing back down from `..` would need the name of a directory that the text does not give.
  if (std::string_view(base).substr(b0, bi - b0) == "..") return fail();
  // One `..` for the element at b0 and one for each separator after it. From `/a/b` to `/a/c/d`
  // the walk stops with b0 and t0 at 3, `b` is left over, and the result is `../c/d`.
  if (b0 != bl) {
    std::size_t seps = 0;
    for (std::size_t i = b0; i < bl; ++i) {
      if (base[i] == kSeparator) ++seps;
    }
    std::string out = "..";
    for (std::size_t i = 0; i < seps; ++i) out += "/..";
    if (t0 != tl) {
      out.push_back(kSeparator);
      out.append(target, t0, std::string::npos);
    }
    return out;
  }
  return target.substr(t0);
}

std::vector<std::string> SplitList(std::string_view list) {
  std::vector<std::string> out;
  if (list.empty()) return out;
  std::size_t start = 0;
  while (true) {
    std::size_t i = list.find(kListSeparator, start);
    if (i == std::string_view::npos) {
      // What follows the last separator is an entry even when empty, so `a:` gives `a` and an
      // empty text.
      out.emplace_back(list.substr(start));
      return out;
    }
    out.emplace_back(list.substr(start, i - start));
    start = i + 1;
  }
}

}  // namespace tavrik::path

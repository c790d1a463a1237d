#include "http/request.hpp"

namespace quillmere::http {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool stays_as_is(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

void set_header(Headers& headers, std::string name, std::string value) {
  for (auto& [key, existing] : headers) {
    if (same_header_name(key, name)) {
      existing = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}
void append_escaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHexDigits[c >> 4];
  out += kHexDigits[c & 0x0F];
}

}  // namespace

void append_form_component(std::string& out, std::string_view text) {
  for (unsigned char c : text) {
    if (stays_as_is(c)) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      append_escaped(out, c);
    }
  }
}

std::string path_segment(std::string_view text) {
  const bool dots_only = text.find_first_not_of('.') == std::string_view::npos;
  std::string out;
  for (unsigned char c : text) {
    const bool plain = c == '.' ? !dots_only
                                : (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                      std::string_view("-_~+=,@").find(static_cast<char>(c)) != std::string_view::npos;
    if (plain) {
      out += static_cast<char>(c);
    } else {
      append_escaped(out, c);
    }
  }
  return out;
}

std::string form_urlencode(const QueryPairs& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    if (!out.empty()) out += '&';
    append_form_component(out, name);
    out += '=';
    append_form_component(out, value);
  }
  return out;
}

std::string Request::full_url() const {
  if (query.empty()) return url;
  std::string out = url;
  // A fragment never reaches the server; the query goes before it.
  std::string fragment;
  if (const size_t hash = out.find('#'); hash != std::string::npos) {
    fragment = out.substr(hash);
    out.resize(hash);
  }
  const size_t mark = out.find('?');
  if (mark == std::string::npos) {
    out += '?';
  } else if (mark + 1 != out.size() && out.back() != '&') {
    out += '&';
  }
  out += form_urlencode(query);
  return out + fragment;
}

Request& Request::with_query(std::string name, std::string value) & {
  query.emplace_back(std::move(name), std::move(value));
  return *this;
}
Request&& Request::with_query(std::string name, std::string value) && {
  return std::move(with_query(std::move(name), std::move(value)));
}

Request& Request::with_header(std::string name, std::string value) & {
  set_header(headers, std::move(name), std::move(value));
  return *this;
}
Request&& Request::with_header(std::string name, std::string value) && {
  return std::move(with_header(std::move(name), std::move(value)));
}

Request& Request::with_body(std::string bytes) & {
  body = std::move(bytes);
  return *this;
}
Request&& Request::with_body(std::string bytes) && { return std::move(with_body(std::move(bytes))); }

Request& Request::with_json(std::string json_text) & {
  set_header(headers, "Content-Type", "application/json");
  return with_body(std::move(json_text));
}
Request&& Request::with_json(std::string json_text) && { return std::move(with_json(std::move(json_text))); }

Request& Request::with_text(std::string text) & {
  set_header(headers, "Content-Type", "text/plain; charset=utf-8");
  return with_body(std::move(text));
}
Request&& Request::with_text(std::string text) && { return std::move(with_text(std::move(text))); }

Request& Request::with_form(const QueryPairs& pairs) & {
  set_header(headers, "Content-Type", "application/x-www-form-urlencoded");
  return with_body(form_urlencode(pairs));
}
Request&& Request::with_form(const QueryPairs& pairs) && { return std::move(with_form(pairs)); }

}  // namespace quillmere::http

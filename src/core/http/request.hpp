#pragma once
// One HTTP request as the callers build it: method, URL, query pairs,
// headers and body. Nothing is sent until Client::send.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/headers.hpp"

namespace quillmere::http {

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method = "GET";
  std::string url;
  QueryPairs query;  // appended to the URL form-urlencoded, in order
  Headers headers;   // sent after the client's default headers, replacing any of the same name
  std::string body;  // sent as it is; empty means none

  static Request get(std::string url) { return {"GET", std::move(url), {}, {}, {}}; }
  static Request post(std::string url) { return {"POST", std::move(url), {}, {}, {}}; }
  static Request put(std::string url) { return {"PUT", std::move(url), {}, {}, {}}; }
  static Request delete_(std::string url) { return {"DELETE", std::move(url), {}, {}, {}}; }

  Request& with_query(std::string name, std::string value) &;
  Request&& with_query(std::string name, std::string value) &&;
  Request& with_header(std::string name, std::string value) &;
  Request&& with_header(std::string name, std::string value) &&;
  // The body as given; no Content-Type is added.
  Request& with_body(std::string bytes) &;
  Request&& with_body(std::string bytes) &&;
  // A JSON text as the body, with Content-Type application/json.
  Request& with_json(std::string json_text) &;
  Request&& with_json(std::string json_text) &&;
  // Text as the body, with Content-Type text/plain; charset=utf-8.
  Request& with_text(std::string text) &;
  Request&& with_text(std::string text) &&;
  // Pairs form-urlencoded as the body, with Content-Type
  // application/x-www-form-urlencoded.
  Request& with_form(const QueryPairs& pairs) &;
  Request&& with_form(const QueryPairs& pairs) &&;

  // The URL with the query pairs appended ("?" or "&" as the URL needs).
  std::string full_url() const;
};

// application/x-www-form-urlencoded serialisation: letters, digits and
// "*-._" stay, a space becomes "+", every other byte %XX (upper-case hex).
std::string form_urlencode(const QueryPairs& pairs);
void append_form_component(std::string& out, std::string_view text);

// `text` as one path segment of a URL, whatever it holds: letters, digits
// and "-._~+=,@" stay, every other byte is %XX, and so are the dots of a
// text of dots only, which would otherwise name a folder ("." or "..").
std::string path_segment(std::string_view text);

}  // namespace quillmere::http

// The HTTP layer's pure parts: form encoding, URLs with query pairs, status
// texts, charset decoding and the proxy rules.
#include <gtest/gtest.h>

#include <cstdlib>

#include "http/charset.hpp"
#include "http/proxy_env.hpp"
#include "http/request.hpp"
#include "http/response.hpp"

namespace quillmere::http {
namespace {

TEST(FormEncoding, KeepsUnreservedAndEscapesTheRest) {
  EXPECT_EQ(form_urlencode({{"code", "a+b/c=d&e f"}, {"k", "é*-._~"}}), "code=a%2Bb%2Fc%3Dd%26e+f&k=%C3%A9*-._%7E");
  EXPECT_EQ(form_urlencode({}), "");
}

TEST(FormEncoding, QueryPairsJoinTheUrl) {
  struct Case {
    std::string url, expected;
  } cases[] = {
      {"http://h/p", "http://h/p?path=snapshots%2Fa.json&presign=true"},
      {"http://h/p?x=1", "http://h/p?x=1&path=snapshots%2Fa.json&presign=true"},
      {"http://h/p?", "http://h/p?path=snapshots%2Fa.json&presign=true"},
      {"http://h/p#frag", "http://h/p?path=snapshots%2Fa.json&presign=true#frag"},
  };
  for (const auto& c : cases) {
    Request r = Request::get(c.url).with_query("path", "snapshots/a.json").with_query("presign", "true");
    EXPECT_EQ(r.full_url(), c.expected) << c.url;
  }
  EXPECT_EQ(Request::get("http://h/p").full_url(), "http://h/p");
}

TEST(FormEncoding, BodyHelpersSetOneContentType) {
  Request r = Request::post("http://h").with_header("content-type", "text/x").with_json("{}");
  ASSERT_EQ(r.headers.size(), 1u);
  EXPECT_EQ(r.headers[0].second, "application/json");
  Request form = Request::post("http://h").with_form({{"SAMLResponse", "x y"}});
  EXPECT_EQ(form.body, "SAMLResponse=x+y");
  EXPECT_EQ(*find_header(form.headers, "Content-Type"), "application/x-www-form-urlencoded");
}

TEST(PathSegment, KeepsOneSegment) {
  EXPECT_EQ(path_segment("quill-role_2+a=b,c@d.e~"), "quill-role_2+a=b,c@d.e~");
  EXPECT_EQ(path_segment("../x?y#z w"), "..%2Fx%3Fy%23z%20w");
  EXPECT_EQ(path_segment(".."), "%2E%2E");
  EXPECT_EQ(path_segment("."), "%2E");
}

TEST(StatusText, CodeAndStandardPhrase) {
  EXPECT_EQ(status_text(503), "503 Service Unavailable");
  EXPECT_EQ(status_text(404), "404 Not Found");
  EXPECT_EQ(status_text(200), "200 OK");
  EXPECT_EQ(status_text(410), "410 Gone");
  EXPECT_EQ(status_text(599), "599 <unknown status code>");
  EXPECT_EQ(status_text(299), "299 <unknown status code>");
}

TEST(Charset, ReadFromContentType) {
  EXPECT_EQ(charset_of_content_type(""), Charset::Utf8);
  EXPECT_EQ(charset_of_content_type("text/plain"), Charset::Utf8);
  EXPECT_EQ(charset_of_content_type("text/plain; charset=ISO-8859-1"), Charset::Windows1252);
  EXPECT_EQ(charset_of_content_type("text/plain;format=flowed; Charset=\"us-ascii\""), Charset::Windows1252);
  EXPECT_EQ(charset_of_content_type("text/plain; charset=utf-16be"), Charset::Utf16Be);
  EXPECT_EQ(charset_of_content_type("text/plain; charset=klingon"), Charset::Utf8);
}

TEST(Charset, DecodesAndReplacesMalformedSequences) {
  struct Case {
    std::string bytes;
    Charset charset;
    std::string expected;
  } cases[] = {
      {"caf\xC3\xA9", Charset::Utf8, "caf\xC3\xA9"},
      {"caf\xE9 \x80", Charset::Windows1252, "caf\xC3\xA9 \xE2\x82\xAC"},
      // a truncated sequence is one replacement, a stray continuation byte one each
      {"a\xE2\x82z\x80\x80", Charset::Utf8, "a\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", Charset::Utf8, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is not UTF-8
      {std::string("h\0i\0", 4), Charset::Utf16Le, "hi"},
      {std::string("\0h\xD8\x3D\xDE\x00", 6), Charset::Utf16Be, "h\xF0\x9F\x98\x80"},
      {"\xEF\xBB\xBFok", Charset::Windows1252, "ok"},  // a byte-order mark wins over the label
      {std::string("\xFF\xFEo\0k\0", 6), Charset::Utf8, "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_to_utf8(c.bytes, c.charset), c.expected);
}

TEST(Proxy, ChosenByScheme) {
  ProxySettings s{"http://hp:1", "http://sp:2", "", {}};
  EXPECT_EQ(proxy_for_url(s, "http://a/x"), "http://hp:1");
  EXPECT_EQ(proxy_for_url(s, "HTTPS://a/x"), "http://sp:2");
  s.https.clear();
  EXPECT_EQ(proxy_for_url(s, "https://a/x"), "");
  s.all = "socks5://ap:3";
  EXPECT_EQ(proxy_for_url(s, "https://a/x"), "socks5://ap:3");
}

TEST(Proxy, NoProxyEntries) {
  ProxySettings s{"http://p:1", "", "", {"example.com", ".internal", "10.0.0.0/8", "::1", "127.0.0.1"}};
  struct Case {
    const char* url;
    bool direct;
  } cases[] = {
      {"http://example.com/", true},     {"http://api.example.com:8080/", true}, {"http://badexample.com/", false},
      {"http://x.internal/", true},      {"http://internal/", true},             {"http://10.2.3.4/", true},
      {"http://11.0.0.1/", false},       {"http://[::1]:80/", true},            {"http://user@127.0.0.1:9/", true},
      {"http://Example.COM./", true},    {"http://127.0.0.2/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(proxy_for_url(s, c.url).empty(), c.direct) << c.url;
  s.no_proxy = {"*"};
  EXPECT_EQ(proxy_for_url(s, "http://anything/"), "");
}

TEST(Proxy, ReadFromTheEnvironment) {
  setenv("HTTP_PROXY", "http://upper:1", 1);
  setenv("http_proxy", "http://lower:1", 1);
  setenv("https_proxy", "http://lower:2", 1);
  setenv("no_proxy", " A.example , b ", 1);
  unsetenv("HTTPS_PROXY");
  unsetenv("NO_PROXY");
  unsetenv("REQUEST_METHOD");
  ProxySettings s = proxy_settings_from_environment();
  EXPECT_EQ(s.http, "http://upper:1");
  EXPECT_EQ(s.https, "http://lower:2");
  EXPECT_EQ(s.no_proxy, (std::vector<std::string>{"a.example", "b"}));
  setenv("REQUEST_METHOD", "GET", 1);  // a CGI request: its HTTP_PROXY came from a client's header
  s = proxy_settings_from_environment();
  EXPECT_TRUE(s.http.empty() && s.https.empty() && s.all.empty());
  for (const char* name : {"HTTP_PROXY", "http_proxy", "https_proxy", "no_proxy", "REQUEST_METHOD"}) unsetenv(name);
}

}  // namespace
}  // namespace quillmere::http

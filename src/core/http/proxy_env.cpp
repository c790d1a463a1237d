#include "http/proxy_env.hpp"

#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "http/ascii.hpp"
#include "util/url_host.hpp"

namespace quillmere::http {

namespace {

std::string environment(const char* upper, const char* lower) {
  for (const char* name : {upper, lower}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return {};
}



// An address as 16 bytes (IPv4 mapped into IPv6), for prefix comparisons.
struct Address {
  uint8_t bytes[16] = {};
  bool v4 = false;
};

std::optional<Address> parse_address(const std::string& text) {
  Address a;
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    a.v4 = true;
    a.bytes[10] = a.bytes[11] = 0xFF;
    std::memcpy(a.bytes + 12, &v4, 4);
    return a;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
    std::memcpy(a.bytes, &v6, 16);
    return a;
  }
  return std::nullopt;
}

bool prefix_matches(const Address& network, const Address& host, unsigned bits) {
  for (unsigned i = 0; i < 16 && bits > 0; ++i) {
    const unsigned take = bits >= 8 ? 8 : bits;
    const uint8_t mask = static_cast<uint8_t>(0xFF << (8 - take));
    if ((network.bytes[i] & mask) != (host.bytes[i] & mask)) return false;
    bits -= take;
  }
  return true;
}

// An entry is an address, an address range in CIDR form, or a domain that
// covers itself and its subdomains (a leading "." is allowed).
bool entry_covers(std::string_view entry, const std::string& host) {
  if (entry == "*") return true;
  const size_t slash = entry.find('/');
  const std::string address_text(entry.substr(0, slash));
  if (auto network = parse_address(address_text)) {
    auto address = parse_address(host);
    if (!address || address->v4 != network->v4) return false;
    unsigned bits = network->v4 ? 32 : 128;
    if (slash != std::string_view::npos) {
      const std::string bits_text(entry.substr(slash + 1));
      char* end = nullptr;
      const unsigned long given = std::strtoul(bits_text.c_str(), &end, 10);
      if (bits_text.empty() || *end || given > bits) return false;
      bits = static_cast<unsigned>(given);
    }
    return prefix_matches(*network, *address, network->v4 ? bits + 96 : bits);
  }
  if (entry.starts_with('.')) entry.remove_prefix(1);
  if (entry.empty()) return false;
  if (host == entry) return true;
  return host.size() > entry.size() && host.ends_with(entry) && host[host.size() - entry.size() - 1] == '.';
}

}  // namespace

ProxySettings proxy_settings_from_environment() {
  ProxySettings settings;
  if (const char* cgi = std::getenv("REQUEST_METHOD"); cgi) return settings;
  settings.http = environment("HTTP_PROXY", "http_proxy");
  settings.https = environment("HTTPS_PROXY", "https_proxy");
  settings.all = environment("ALL_PROXY", "all_proxy");
  const std::string no_proxy = lower_ascii(environment("NO_PROXY", "no_proxy"));
  std::string_view rest = no_proxy;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view entry = trim_blanks(rest.substr(0, comma));
    if (!entry.empty()) settings.no_proxy.emplace_back(entry);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return settings;
}

std::string url_host(std::string_view url) {
  const size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return {};
  const std::string_view authority = url_authority(url.substr(scheme_end + 3));
  if (authority.starts_with('[')) {
    const size_t close = authority.find(']');
    return lower_ascii(authority.substr(1, close == std::string_view::npos ? close : close - 1));
  }
  std::string host = lower_ascii(authority.substr(0, authority.find(':')));
  if (host.ends_with('.')) host.pop_back();  // "example.com." is example.com
  return host;
}

std::string proxy_display_name(std::string_view proxy) {
  const size_t scheme_end = proxy.find("://");
  const size_t authority_start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  return std::string(proxy.substr(0, authority_start)) + std::string(url_authority(proxy.substr(authority_start)));
}

std::string proxy_for_url(const ProxySettings& settings, std::string_view url) {
  const std::string scheme = lower_ascii(url.substr(0, url.find(':')));
  std::string proxy;
  if (scheme == "http") proxy = settings.http;
  if (scheme == "https") proxy = settings.https;
  if (proxy.empty()) proxy = settings.all;
  if (proxy.empty()) return {};
  const std::string host = url_host(url);
  for (const std::string& entry : settings.no_proxy) {
    if (entry_covers(entry, host)) return {};
  }
  return proxy;
}

}  // namespace quillmere::http

#include "util/secret_mask.hpp"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(SecretMask, HidesEveryOccurrenceLongestFormFirst) {
  SecretMask mask;
  mask.add("");  // no secret: nothing is hidden for it
  mask.add("s3cr");
  mask.add("a2V5OnMzY3I=");  // a form that holds no other secret
  mask.add("xs3crx");        // one that holds "s3cr": hidden whole
  mask.add("s3cr");
  EXPECT_EQ(mask.apply("s3cr, s3crs3cr, xs3crx, a2V5OnMzY3I=, plain"), "***, ******, ***, ***, plain");
  EXPECT_EQ(SecretMask().apply("s3cr"), "s3cr");

  SecretMask joined;
  joined.add_all(mask);
  EXPECT_EQ(joined.apply("xs3crx s3cr"), "*** ***");
}

}  // namespace
}  // namespace quillmere

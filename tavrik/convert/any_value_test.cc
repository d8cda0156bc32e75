/*
 * Exercises a dynamically typed value through its public interface: kinds and accessors, the
 * lifetime of texts, sharing of containers, and records held by pointer. Equality, ordering and
 * hashing are also checked against one another, because hashed and ordered containers find keys
 * only if they agree. The tests share no state.
 */
#include "tavrik/convert/any_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

namespace tavrik::convert {
namespace {

TEST(AnyValueTest, KindsAndAccess) {
  EXPECT_EQ(AnyValue().kind(), Kind::kNothing);
  EXPECT_EQ(AnyValue(true).kind(), Kind::kBool);
  EXPECT_EQ(AnyValue(3).kind(), Kind::kInt);
  EXPECT_EQ(AnyValue::Int8(-3).as_int(), -3);
  // The largest unsigned value would not fit the signed storage.
  EXPECT_EQ(AnyValue::Uint64(~0ull).as_uint(), ~0ull);
  EXPECT_EQ(AnyValue("x").kind(), Kind::kString);
  EXPECT_EQ(AnyValue("x").as_text(), "x");
  EXPECT_FLOAT_EQ(AnyValue::Float32(0.1f).as_float(), 0.1f);
  EXPECT_TRUE(AnyValue::HTML("<b>").is_text());
}

TEST(AnyValueTest, TextsOfEverySizeSurviveCopiesMovesAndAssignments) {
  // Around the size held in place (16 bytes), with a zero byte inside.
  std::vector<std::string> texts;
  // 16 is the last size held in place and 17 the first that needs a block.
  for (std::size_t n : {0, 1, 7, 15, 16, 17, 24, 25, 40, 1000}) {
    std::string t;
    for (std::size_t i = 0; i < n; ++i)
      t.push_back(static_cast<char>('a' + i % 26));
    // A copy that stopped at a zero byte would cut the text here. Sizes 16 and 17 both put it at
    // index 8, so the first text stays a prefix of the second, which the ordering check at the end
    // needs.
    if (n > 2) t[n / 2] = '\0';
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    SCOPED_TRACE(t.size());
    const AnyValue v = AnyValue::Bytes(t);
    AnyValue copy = v;
    EXPECT_EQ(copy.as_text(), t);
    EXPECT_EQ(copy.kind(), Kind::kBytes);
    EXPECT_EQ(copy, v);
    EXPECT_EQ(copy.Hash(), v.Hash());
    // Built separately, so the hash must come from the bytes and not from a shared buffer's
    // address.
    EXPECT_EQ(copy.Hash(), AnyValue::Bytes(std::string(t)).Hash());
    // A long text is one buffer for every copy.
    if (t.size() > 16) {
      EXPECT_EQ(copy.as_text().data(), v.as_text().data());
    }
    AnyValue moved = std::move(copy);
    EXPECT_EQ(moved.as_text(), t);
    // Pairing every size with every other covers assignment from in-place to block form and back.
    for (const std::string& other : texts) {
      AnyValue target = AnyValue::Bytes(other);
      target = v;
      EXPECT_EQ(target.as_text(), t);
      AnyValue source = AnyValue::Bytes(other);
      target = std::move(source);
      EXPECT_EQ(target.as_text(), other);
      // Switching to a number destroys the text held before.
      target = AnyValue(3);
      EXPECT_EQ(target.as_int(), 3);
    }
    AnyValue self = v;
    const AnyValue& alias = self;
    // Assigns the value to itself, which must leave the text intact.
    self = alias;
    EXPECT_EQ(self.as_text(), t);
    EXPECT_EQ(v.as_text(), t);
  }
  // Order and equality are those of the bytes, whatever their form.
  EXPECT_LT(AnyValue(texts[4]), AnyValue(texts[5]));  // 16 and 17 bytes
  // The first byte decides, not the length: a 30-byte block sorts before one in-place byte.
  EXPECT_LT(AnyValue(std::string(30, 'a')), AnyValue("b"));
  EXPECT_NE(AnyValue(texts[5]), AnyValue::Bytes(texts[5]));  // other kind
}

TEST(AnyValueTest, ContainersAreShared) {
  StringMap m;
  AnyValue v = m;
  // Set after v was built, yet visible through v, because both handles refer to one map.
  m.Set("k", 1);
  ASSERT_EQ(v.as_string_map().size(), 1u);
  EXPECT_EQ(*v.as_string_map().Find(std::string_view("k")), AnyValue(1));
  EXPECT_EQ(v.ContainerSize(), 1u);
  EXPECT_EQ(AnyValue(m), AnyValue(m));
  EXPECT_NE(AnyValue(m), AnyValue(StringMap()));
}

TEST(AnyValueTest, OrderingAndHashing) {
  EXPECT_LT(AnyValue(1), AnyValue(2));
  EXPECT_NE(AnyValue(1), AnyValue::Int64(1));  // different kinds differ
  EXPECT_LT(AnyValue("a"), AnyValue("b"));
  AnyMap map;
  map.Set(AnyValue(2), "two");
  map.Set(AnyValue(1), "one");
  map.Set(AnyValue("1"), "text");
  EXPECT_EQ(map.size(), 3u);
  // The key 1 was inserted second but sorts first; the text "1" comes last because kString follows
  // kInt.
  EXPECT_EQ(map.begin()->first, AnyValue(1));
  std::unordered_set<AnyValue> set = {AnyValue(1), AnyValue(1), AnyValue("1")};
  EXPECT_EQ(set.size(), 2u);

  // Equality, ordering and hashing agree for the floats that == alone would
  // get wrong: NaNs (of any payload) are one key, and so are 0 and -0.
  const double nan = std::nan("");
  const double other_nan = -std::nan("1");
  EXPECT_EQ(AnyValue(nan), AnyValue(other_nan));
  EXPECT_TRUE((AnyValue(nan) <=> AnyValue(other_nan)) == 0);
  EXPECT_EQ(AnyValue(nan).Hash(), AnyValue(other_nan).Hash());
  EXPECT_EQ(AnyValue(0.0).Hash(), AnyValue(-0.0).Hash());
  std::unordered_set<AnyValue> floats = {AnyValue(nan), AnyValue(other_nan),
                                         AnyValue(0.0), AnyValue(-0.0)};
  // One NaN and one zero remain.
  EXPECT_EQ(floats.size(), 2u);
  AnyMap by_float;
  by_float.Set(AnyValue(nan), "first");
  by_float.Set(AnyValue(other_nan), "second");
  EXPECT_EQ(by_float.size(), 1u);
  EXPECT_NE(AnyValue(nan), AnyValue(1.0));
}

TEST(AnyValueTest, ErrorsAndBorrowedRecords) {
  AnyValue e = AnyValue::FromError(Error("boom"));
  ASSERT_EQ(e.kind(), Kind::kObject);
  EXPECT_EQ(e.as_object()->ErrorMessage(), "boom");
  struct Rec : Object {
    std::string TypeName() const override { return "*rec"; }
  } rec;
  // The value does not own rec, which is declared earlier and so outlives b.
  AnyValue b = AnyValue::Borrowed(&rec);
  EXPECT_EQ(b.as_object(), &rec);
  EXPECT_EQ(b.as_object()->TypeName(), "*rec");
}

}  // namespace
}  // namespace tavrik::convert

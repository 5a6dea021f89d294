/*
 * Checks TMemoryStream as its callers see it: reads stop at the end and return the count actually
 * read, ReadBuffer raises EReadError where Read would come up short, writing past the end fills
 * the gap with zeros, and TakeBytes hands over the bytes and resets size and position.
 */
#include <gtest/gtest.h>

#include "platform/base/Stream.h"

TEST(MemoryStream, ReadWriteSeekAndShortReads) {
  TMemoryStream s;
  const char data[] = "abcdef";
  EXPECT_EQ(s.Write(data, 6), 6);
  EXPECT_EQ(s.Size(), 6);
  EXPECT_EQ(s.Position(), 6);
  s.SetPosition(4);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 2);
  EXPECT_EQ(std::string(buf, 2), "ef");
  EXPECT_EQ(s.Read(buf, 8), 0);
  // Size 6 minus 1 gives position 5.
  EXPECT_EQ(s.Seek(-1, TSeekOrigin::soEnd), 5);
  s.SetPosition(100);
  EXPECT_EQ(s.Read(buf, 1), 0);
  s.SetPosition(-5);
  EXPECT_EQ(s.Read(buf, 1), 0);
}

TEST(MemoryStream, ReadBufferRaisesOnShortRead) {
  TMemoryStream s;
  s.LoadFromBytes("xy", 2);
  char buf[4];
  EXPECT_THROW(s.ReadBuffer(buf, 3), EReadError);
  s.SetPosition(0);
  EXPECT_NO_THROW(s.ReadBuffer(buf, 2));
}

TEST(MemoryStream, WritingPastEndGrowsWithZeros) {
  TMemoryStream s;
  s.SetPosition(3);
  s.Write("z", 1);
  ASSERT_EQ(s.Size(), 4);
  EXPECT_EQ(s.Bytes()[0], 0);
  EXPECT_EQ(s.Bytes()[3], 'z');
}

TEST(MemoryStream, TakeBytesHandsOverAndEmpties) {
  TMemoryStream s;
  s.Write("abc", 3);
  EXPECT_EQ(s.TakeBytes(), (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
  s.Write("d", 1);
  EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{'d'}));
}

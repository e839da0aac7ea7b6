#include <gtest/gtest.h>

#include "base/ProgramValues.h"

TEST(ProgramValuesTest, FreshBlockDefaults) {
  ProgramValues v;
  EXPECT_EQ(v[0], 1.0);
  EXPECT_EQ(v[21], 0.0);
  EXPECT_EQ(v[42], 0.0);
  EXPECT_EQ(v[160], 1.0);
  EXPECT_EQ(v[100], 0.0);
  for (int s = 139; s < 160; ++s) EXPECT_EQ(v[s], 0.0) << s;
  // Oscillator groups: the pitch sits before tune, volume, saturation and pan.
  for (int b : {0, 21, 42}) {
    EXPECT_EQ(v[b + 5], 1.0);   // volume
    EXPECT_EQ(v[b + 12], 0.75); // filter type right
  }
  EXPECT_DOUBLE_EQ(v[94], 4.0 / 9.0);
  EXPECT_DOUBLE_EQ(v[95], 1.0 / 6.0);
  EXPECT_EQ(v[116], 1.0);  // distortion on
  EXPECT_EQ(v[138], 0.5);
}

TEST(ProgramValuesTest, SetDefaultsLeavesSlot100Alone) {
  ProgramValues v;
  v[100] = 0.25;
  v[5] = 0.0;
  v.SetDefaults();
  EXPECT_EQ(v[100], 0.25);
  EXPECT_EQ(v[5], 1.0);
}

TEST(ProgramValuesTest, IndexToSlotTable) {
  struct Case {
    int index;
    int slot;
  };
  const Case cases[] = {{0, 0},     {3, 4},     {7, 3},     {6, 7},     {8, 8},     {24, 25},
                        {28, 24},   {49, 45},   {62, 62},   {63, 63},   {84, 84},   {85, 93},
                        {87, 95},   {88, 85},   {92, 89},   {93, 90},   {95, 92},   {99, 99},
                        {100, 116}, {101, 112}, {104, 115}, {105, 117}, {109, 121}, {110, 109},
                        {112, 111}, {113, 101}, {120, 108}, {121, 128}, {122, 122}, {127, 127},
                        {128, 129}, {136, 137}, {138, 138}, {137, -1},  {139, -1},  {159, -1},
                        {-1, -1},   {160, -1}};
  for (const Case& c : cases) EXPECT_EQ(ProgramValues::SlotForIndex(c.index), c.slot) << c.index;
}

TEST(ProgramValuesTest, IndexToSlotIsOneToOne) {
  bool used[ProgramSlot::kCount] = {};
  for (int i = 0; i < 160; ++i) {
    const int s = ProgramValues::SlotForIndex(i);
    if (s == ProgramSlot::kNone) continue;
    ASSERT_GE(s, 0);
    ASSERT_LT(s, 139);
    EXPECT_FALSE(used[s]) << "slot " << s << " taken twice";
    used[s] = true;
  }
  EXPECT_FALSE(used[100]);
}

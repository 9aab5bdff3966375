#include "raster/DrawingRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace orrivel {
namespace {

std::vector<Rect> Since(const DrawingRecord& record, uint64_t seen, bool* complete = nullptr) {
  std::vector<Rect> rects;
  const bool whole = record.VisitSince(seen, [&rects](const Rect& r) { rects.push_back(r); });
  if (complete != nullptr) *complete = whole;
  return rects;
}

// Each viewer learns what was drawn after the stamp it saw, cut to the
// picture; a change that touches the last one joins it; an empty rectangle
// is the whole picture and one wholly outside is nothing.
TEST(DrawingRecordTest, EachViewerLearnsWhatWasDrawnSinceItLooked) {
  DrawingRecord record;
  EXPECT_EQ(record.LastStamp(), 0u);
  EXPECT_TRUE(Since(record, 0).empty());

  record.Add(Rect{-5, 2, 4, 6}, 32, 16);
  const uint64_t first = record.LastStamp();
  EXPECT_GT(first, 0u);
  EXPECT_EQ(Since(record, 0), (std::vector<Rect>{{0, 2, 4, 6}}));

  record.Add(Rect{20, 10, 24, 12}, 32, 16);
  const uint64_t second = record.LastStamp();
  EXPECT_GT(second, first);
  EXPECT_EQ(Since(record, 0), (std::vector<Rect>{{0, 2, 4, 6}, {20, 10, 24, 12}}));
  EXPECT_EQ(Since(record, first), (std::vector<Rect>{{20, 10, 24, 12}})) << "a viewer that saw the first";
  EXPECT_TRUE(Since(record, second).empty());

  // Beside the newest: one rectangle round both.
  record.Add(Rect{24, 10, 28, 12}, 32, 16);
  EXPECT_EQ(Since(record, first), (std::vector<Rect>{{20, 10, 28, 12}}));
  EXPECT_EQ(Since(record, second), (std::vector<Rect>{{20, 10, 28, 12}})) << "more than drawn, never less";

  const uint64_t before = record.LastStamp();
  record.Add(Rect{40, 0, 50, 4}, 32, 16);
  EXPECT_EQ(record.LastStamp(), before) << "nothing of the picture was drawn";
  record.Add(Rect{}, 32, 16);
  EXPECT_EQ(Since(record, before), (std::vector<Rect>{{0, 0, 32, 16}})) << "a writer that did not say where";
}

// Past what the record keeps, a viewer from before is told to take the
// whole picture; one that looked since is not.
TEST(DrawingRecordTest, AViewerBehindWhatTheRecordKeepsTakesTheWholePicture) {
  DrawingRecord record;
  std::vector<uint64_t> stamps;
  // Far apart, so that none joins another.
  for (int32_t i = 0; i < int32_t(DrawingRecord::kKept) + 3; ++i) {
    record.Add(Rect{(i % 8) * 20, (i / 8) * 20, (i % 8) * 20 + 2, (i / 8) * 20 + 2}, 160, 60);
    stamps.push_back(record.LastStamp());
  }
  bool complete = true;
  Since(record, 0, &complete);
  EXPECT_FALSE(complete);
  Since(record, stamps[2], &complete);
  EXPECT_TRUE(complete) << "the first three went, the ones after its stamp are kept";
  EXPECT_EQ(Since(record, stamps[2]).size(), DrawingRecord::kKept);
  EXPECT_EQ(Since(record, stamps.back()).size(), 0u);
}

// Stamps come from one sequence for every record: a stamp seen on one
// picture is below every later change of another.
TEST(DrawingRecordTest, StampsRiseAcrossRecords) {
  DrawingRecord a, b;
  a.Add(Rect{0, 0, 1, 1}, 4, 4);
  b.Add(Rect{0, 0, 1, 1}, 4, 4);
  EXPECT_GT(b.LastStamp(), a.LastStamp());
  EXPECT_EQ(Since(b, a.LastStamp()).size(), 1u);
}

}  // namespace
}  // namespace orrivel

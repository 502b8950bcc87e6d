// TraceState: how the trace records (mode, buffer, file, coordinates and the reference cell) and
// what a record in the making holds (typed text waiting for its pair, the object being drawn, the
// cell text read under the cursor).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace kob {

// The trace modes, as the letters that the status line shows.
struct TraceMode {
  static constexpr char Object = 'O';
  static constexpr char Position = 'P';
  static constexpr char Grid = 'G';
  static constexpr char Move = 'M';
  static constexpr char Keys = 'K';
  static constexpr char Off = 'N';
};

// Absolute or relative cursor codes, as the letters the status line reads.
struct CoordMode {
  static constexpr char Absolute = '1';
  static constexpr char Relative = '0';
};

// A cell of the object trail. A plain pair of integers, so that the trail copies as one block.
struct TrailCell {
  int16_t row = 0, col = 0;
  friend bool operator==(const TrailCell&, const TrailCell&) = default;
};

struct TraceState {
  char coordMode = CoordMode::Absolute;
  int16_t refRow = 0, refCol = 0;
  char traceMode = TraceMode::Off;
  int16_t traceBufferNo = 0;
  std::string traceFileName;
  int16_t recordCount = 0;
  std::string pendingText;
  int16_t pendingRow = 0, pendingCol = 0;
  std::string objectText;
  int16_t objectLimit = 0, objectCount = 0;
  std::array<TrailCell, 201> objectTrail{};  // slots 1..200
  std::string cellText;
  uint8_t cellFirstByte = 0;

  friend bool operator==(const TraceState&, const TraceState&) = default;
};

}  // namespace kob

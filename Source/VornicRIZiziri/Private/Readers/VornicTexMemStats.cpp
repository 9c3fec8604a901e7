#include "Readers/VornicTexMemStats.h"

std::atomic<int64> FVornicTexMemStats::DecodedBytes{0};
std::atomic<int64> FVornicTexMemStats::PendingBytes{0};
std::atomic<int64> FVornicTexMemStats::TextureCpuBytes{0};
std::atomic<int32> FVornicTexMemStats::DecodedCount{0};
std::atomic<int32> FVornicTexMemStats::FailedCount{0};
std::atomic<int32> FVornicTexMemStats::TextureCount{0};

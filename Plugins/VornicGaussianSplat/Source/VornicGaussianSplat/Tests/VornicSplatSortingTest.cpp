// Splat ordering: the worker sort's culling, nearest-first thinning and back-to-front order; when a
// view asks for a new sort; how long an order stays in use; and the chunk order with its cap.
#include "VornicSplatRadixSort.h"
#include "VornicSplatSorting.h"

#include "HAL/IConsoleManager.h"
#include "Math/RandomStream.h"
#include "Math/TranslationMatrix.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace
{
	// Chunks of full 64 splats along +x, chunk k centred at Start + k, every splat at its centre.
	TSharedRef<FVornicSplatSortState, ESPMode::ThreadSafe> Row(int32 NumChunks, double Start)
	{
		// Chunk k owns positions 64k to 64k + 63. The tests rely on this layout when they turn an
		// entry back into a splat or a chunk.
		const TSharedRef<FVornicSplatSortState, ESPMode::ThreadSafe> State = MakeShared<FVornicSplatSortState, ESPMode::ThreadSafe>();
		for (int32 Chunk = 0; Chunk < NumChunks; ++Chunk)
		{
			FVornicSplatChunk Info;
			Info.Center = FVector3f(float(Start + Chunk), 0.0f, 0.0f);
			Info.Radius = 0.5f;
			Info.Count = 64;
			State->Chunks.Add(Info);
			for (int32 Splat = 0; Splat < 64; ++Splat)
			{
				// The small step along z keeps the positions distinct without changing their depth
				// for a view along +x. The largest offset, 0.063, stays well inside the radius of
				// 0.5.
				State->CpuPositions.Add(Info.Center + FVector3f(0.0f, 0.0f, float(Splat) * 1e-3f));
			}
		}
		// The splat count has to agree with the number of positions, so it is taken from the
		// filled array.
		State->NumSplats = State->CpuPositions.Num();
		return State;
	}

	// Counts the entries by their top byte, which holds the thinning level: code 0 is full
	// density, 1 a stride of 2, 2 a stride of 4 and 3 a stride of 8. The low bits hold the splat
	// index.
	std::map<uint32, int32> EntriesByCode(const TArray<uint32>& Order)
	{
		std::map<uint32, int32> Counts;
		for (const uint32 Entry : Order)
		{
			++Counts[Entry >> 24];
		}
		return Counts;
	}

	// Unlike a scope object, this puts nothing back. A test that uses it has to write the defaults
	// again at its end.
	void Set(const TCHAR* Name, const TCHAR* Value)
	{
		IConsoleManager::Get().FindConsoleVariable(*(FString(TEXT("r.Vornic.Splat.")) + Name))->Set(Value, ECVF_SetByConsole);
	}

	// A frustum without planes rejects no chunk, so tests that pass it see the effect of thinning
	// and ordering alone.
	const FVornicSplatFrustum Everything;
	const FVector ViewForward(1, 0, 0);
}

TEST(SplatSorting, FarChunksThinInQuarterStepsOfTheBudgetAndTheOrderRunsFarToNear)
{
	// Centres run from 300 to 9299, all past the start distance of 200 set below, so the budget
	// can thin every chunk.
	const auto State = Row(9000, 300.0);
	FVornicSplatSortSettings Settings;
	Settings.Budget = 300000;
	Settings.MaxStride = 8;
	Settings.StartDistance = 200.0f;
	TArray<uint32> Order;
	VornicSplatSort::SortSplats(*State, FMatrix::Identity, FVector::ZeroVector, ViewForward, Everything, Settings, Order);
	// Full density until 75,000 entries were kept, then strides 2, 4 and 8 (one chunk at a time).
	const std::map<uint32, int32> Expected{{0, 1172 * 64}, {1, 2344 * 32}, {2, 4687 * 16}, {3, 797 * 8}};
	// A quarter of the budget is 75,000. The first 1172 chunks give 75,008 entries and cross it,
	// 2344 chunks at 32 bring the total to 150,016, and 4687 at 16 bring it to 225,008. The
	// remaining 797 chunks take 8 each.
	EXPECT_EQ(EntriesByCode(Order), Expected);
	for (int32 Entry = 1; Entry < Order.Num(); ++Entry)
	{
		// The mask removes the level code from the top of the entry. Without it the value would
		// not be a valid index into the positions.
		const float Before = State->CpuPositions[int32(Order[Entry - 1] & VornicSplatSort::IndexMask)].X;
		const float After = State->CpuPositions[int32(Order[Entry] & VornicSplatSort::IndexMask)].X;
		// Halving the depths forgives neighbours that share a key: 300 and 301 both become 150 and
		// may come in either order, but 302 after 301 fails.
		ASSERT_GE(int32(Before) >> 1, int32(After) >> 1) << "farther first, to the key's precision, at entry " << Entry;
	}

	// Near chunks keep full density unless a smallest level says otherwise; no budget or a largest
	// stride of 1 thins nothing.
	const auto Near = Row(4, 10.0);
	// These chunks lie at 10 to 13, nearer than the start distance, so the budget leaves them
	// alone. Level 1 still halves them: 4 chunks of 32 entries. Order still holds the previous
	// result, so the count also shows that it is replaced.
	Settings.MinLevel = 1;
	VornicSplatSort::SortSplats(*Near, FMatrix::Identity, FVector::ZeroVector, ViewForward, Everything, Settings, Order);
	EXPECT_EQ(EntriesByCode(Order), (std::map<uint32, int32>{{1, 4 * 32}}));
	// MinLevel is still 1 here, yet all 576,000 splats are expected: no budget, or a largest
	// stride of 1, overrides the smallest level too.
	for (const auto& [Budget, Stride] : {std::pair{0, 8}, std::pair{300000, 1}})
	{
		Settings.Budget = Budget;
		Settings.MaxStride = Stride;
		VornicSplatSort::SortSplats(*State, FMatrix::Identity, FVector::ZeroVector, ViewForward, Everything, Settings, Order);
		EXPECT_EQ(Order.Num(), 9000 * 64);
	}
}

TEST(SplatSorting, ChunksLaidOutInAnyOrderSortAsWhenLaidOutNearestFirst)
{
	// The same 2,000 chunks (at distinct distances, their splats spread so that keys repeat across
	// chunks) laid out nearest first, and in a shuffled order of slots.
	constexpr int32 NumChunks = 2000;
	const auto InOrder = MakeShared<FVornicSplatSortState, ESPMode::ThreadSafe>();
	const auto Shuffled = MakeShared<FVornicSplatSortState, ESPMode::ThreadSafe>();
	// Maps a chunk's rank by distance to the slot it occupies in the shuffled layout. The
	// nearest-first layout uses the rank itself as the slot.
	TArray<int32> SlotOf;
	for (int32 Chunk = 0; Chunk < NumChunks; ++Chunk)
	{
		SlotOf.Add(Chunk);
	}
	// A fixed seed, so a failure can be repeated.
	FRandomStream Random(11);
	// Walks down from the end and swaps each place with one at or below it, which keeps SlotOf a
	// permutation: no slot is lost or used twice.
	for (int32 Index = NumChunks - 1; Index > 0; --Index)
	{
		Swap(SlotOf[Index], SlotOf[Random.RandRange(0, Index)]);
	}
	TArray<FVector3f> Positions;
	for (int32 Splat = 0; Splat < NumChunks * 64; ++Splat)
	{
		// Offsets reach 40 either way along the view, while chunk centres are 0.5 apart, so the
		// depths of many chunks interleave.
		Positions.Add(FVector3f(Random.FRandRange(-40.f, 40.f), Random.FRandRange(-1.f, 1.f), Random.FRandRange(-1.f, 1.f)));
	}
	// The list copies the shared references, not the states, so both originals are resized. The
	// arrays need their full size first because the shuffled slots are filled out of order.
	for (const auto& State : {InOrder, Shuffled})
	{
		State->Chunks.SetNum(NumChunks);
		State->CpuPositions.SetNum(NumChunks * 64);
		State->NumSplats = NumChunks * 64;
	}
	for (int32 Chunk = 0; Chunk < NumChunks; ++Chunk)
	{
		FVornicSplatChunk Info;
		// Each chunk gets its own distance, so nearest first is a single well-defined order for
		// the two layouts to agree on.
		Info.Center = FVector3f(300.0f + 0.5f * float(Chunk), 0.0f, 0.0f);
		Info.Radius = 40.0f;
		Info.Count = 64;
		InOrder->Chunks[Chunk] = Info;
		Shuffled->Chunks[SlotOf[Chunk]] = Info;
		for (int32 Splat = 0; Splat < 64; ++Splat)
		{
			const FVector3f Position = Info.Center + Positions[Chunk * 64 + Splat];
			InOrder->CpuPositions[Chunk * 64 + Splat] = Position;
			Shuffled->CpuPositions[SlotOf[Chunk] * 64 + Splat] = Position;
		}
	}
	FVornicSplatSortSettings Settings;
	// One pass without a budget and one with a budget well below the 128,000 splats.
	for (const int32 Budget : {0, 40000})
	{
		Settings.Budget = Budget;
		Settings.MaxStride = 8;
		TArray<uint32> Expected;
		TArray<uint32> Order;
		VornicSplatSort::SortSplats(*InOrder, FMatrix::Identity, FVector::ZeroVector, ViewForward, Everything, Settings, Expected);
		VornicSplatSort::SortSplats(*Shuffled, FMatrix::Identity, FVector::ZeroVector, ViewForward, Everything, Settings, Order);
		ASSERT_EQ(Order.Num(), Expected.Num());
		// Rewrites the shuffled result in the numbering of the nearest-first layout, keeping the
		// level code. If chunk 5 sits in slot 9, index 9 * 64 + 3 = 579 becomes 5 * 64 + 3 = 323.
		for (uint32& Entry : Order)
		{
			const uint32 Slot = Entry & VornicSplatSort::IndexMask;
			// The inverse of SlotOf: the position at which the slot is found is the chunk's rank.
			const int32 Chunk = SlotOf.IndexOfByKey(int32(Slot / 64));
			Entry = (Entry & ~VornicSplatSort::IndexMask) | (uint32(Chunk * 64) + Slot % 64);
		}
		// Compared entry by entry, so splats with equal keys must also come out in an order that
		// does not depend on the layout.
		EXPECT_EQ(Order, Expected) << "budget " << Budget;
	}
}

TEST(SplatSorting, TheFarToNearPassesGiveTheRadixSortsValuesReadFromTheBack)
{
	// Keys spread over both bytes, sharing their low or their high byte, all equal, and few pairs.
	const TArray<TPair<int32, TFunction<uint32(FRandomStream&)>>> Cases{
		{50000, [](FRandomStream& R) { return uint32(R.RandRange(0, 0xFFFF)); }},
		{50000, [](FRandomStream& R) { return uint32(R.RandRange(0, 0xFF)) << 8 | 0x5A; }},
		{50000, [](FRandomStream& R) { return 0xA500u | uint32(R.RandRange(0, 0xFF)); }},
		{50000, [](FRandomStream&) { return 0x1234u; }},
		{1, [](FRandomStream& R) { return uint32(R.RandRange(0, 0xFFFF)); }},
		{0, [](FRandomStream&) { return 0u; }},
	};
	FRandomStream Random(3);
	for (int32 Case = 0; Case < Cases.Num(); ++Case)
	{
		TArray<uint64> Pairs;
		// The passes take the key counts ready-made, so each key is added here exactly once, in
		// step with the pairs.
		VornicSplatRadix::FKey16Counts Counts;
		for (int32 Index = 0; Index < Cases[Case].Key; ++Index)
		{
			const uint32 Key = Cases[Case].Value(Random);
			Counts.Add(Key);
			// Key in the upper half, input position in the lower. The position makes every value
			// unique, so the order among equal keys becomes visible.
			Pairs.Add(uint64(Key) << 32 | uint32(Index));
		}
		const TArray<uint64> Given = Pairs;
		// Scratch and output need room for as many elements as there are pairs.
		TArray<uint64> Scratch;
		Scratch.SetNumUninitialized(Pairs.Num());
		TArray<uint32> Values;
		Values.SetNumUninitialized(Pairs.Num());
		VornicSplatRadix::SortKey16FarToNear(Pairs.GetData(), Pairs.Num(), Counts, Scratch.GetData(), Values.GetData());
		// The sort must leave its input as it was. The reference sort below also starts from these
		// pairs.
		EXPECT_EQ(Pairs, Given) << "case " << Case;
		TArray<uint64> Sorted = Pairs;
		VornicSplatRadix::SortPairsByKey(Sorted, 16);
		TArray<uint32> Expected;
		// Reading the ascending result from its end gives the largest key first, and it reverses
		// equal keys as well, so ties are compared too.
		for (int32 Index = Sorted.Num() - 1; Index >= 0; --Index)
		{
			Expected.Add(uint32(Sorted[Index]));
		}
		EXPECT_EQ(Values, Expected) << "case " << Case;
	}
}

TEST(SplatSorting, TheViewVolumeAndTheCloudsTransformDecideWhatIsSorted)
{
	// Centres at -5 to 4, each with a radius of 0.5.
	const auto State = Row(10, -5.0);
	FVornicSplatFrustum Ahead;
	// Only what lies at x > 0 (the plane's normal points out of the volume).
	Ahead.Planes.Add(FPlane(-1, 0, 0, 0));
	FVornicSplatSortSettings Settings;
	TArray<uint32> Order;
	VornicSplatSort::SortSplats(*State, FMatrix::Identity, FVector::ZeroVector, ViewForward, Ahead, Settings, Order);
	// The chunk at -1 lies 1 outside the plane, more than its radius of 0.5, so it is dropped. The
	// one at 0 lies on the plane and stays.
	EXPECT_EQ(Order.Num(), 5 * 64) << "chunks at 0..4 touch or lie in the volume";
	// A margin of 3 turns the radius of 0.5 into 1.5. That reaches the chunk at -1 but not the one
	// at -2.
	Settings.CullMargin = 3.0f;
	VornicSplatSort::SortSplats(*State, FMatrix::Identity, FVector::ZeroVector, ViewForward, Ahead, Settings, Order);
	EXPECT_EQ(Order.Num(), 6 * 64) << "the margin keeps the chunk just behind";
	// Moved 100 along x, every chunk is in front.
	VornicSplatSort::SortSplats(*State, FTranslationMatrix(FVector(100, 0, 0)), FVector::ZeroVector, ViewForward, Ahead, Settings, Order);
	// The centres are local, so the cloud's transform has to be applied before the plane test:
	// they now lie at 95 to 104.
	EXPECT_EQ(Order.Num(), 10 * 64);
}

TEST(SplatSorting, ASortStartsWhenTheViewOrTheCloudMovesAndItsResultLandsOnce)
{
	const auto State = Row(20, 50.0);
	EXPECT_FALSE(VornicSplatSort::StartSortIfNeeded(State, ViewForward, FVector::ZeroVector, Everything, EVornicSplatPlatform::Desktop, 1)) << "the second eye never starts one";
	ASSERT_TRUE(VornicSplatSort::StartSortIfNeeded(State, ViewForward, FVector::ZeroVector, Everything, EVornicSplatPlatform::Desktop, 0));
	// The view has turned by 90 degrees, which would justify a new sort, but the first result has
	// not been taken yet.
	EXPECT_FALSE(VornicSplatSort::StartSortIfNeeded(State, FVector(0, 1, 0), FVector::ZeroVector, Everything, EVornicSplatPlatform::Desktop, 0)) << "one at a time";
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	// Polls the flag without taking the result. The deadline keeps a worker that never finishes
	// from hanging the test.
	while (!State->bSortResultReady.load() && std::chrono::steady_clock::now() < Deadline)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	ASSERT_TRUE(VornicSplatSort::TakeSortResult(*State));
	// The first call used up the result, so a second finds nothing new.
	EXPECT_FALSE(VornicSplatSort::TakeSortResult(*State));
	EXPECT_EQ(State->Order.Num(), 20 * 64);
	EXPECT_FALSE(State->bSortInFlight.load());

	// Resort limits: 4 degrees and 20 centimetres; a moved cloud always.
	const double Turn5 = FMath::DegreesToRadians(5.0);
	const double Turn3 = FMath::DegreesToRadians(3.0);
	// 10 centimetres and 3 degrees stay below the limits, while 5 degrees and 25 centimetres
	// exceed them. Each check changes one quantity and leaves the other at its sorted value.
	EXPECT_FALSE(VornicSplatSort::NeedsResort(*State, ViewForward, FVector(10, 0, 0), State->LocalToWorld));
	EXPECT_FALSE(VornicSplatSort::NeedsResort(*State, FVector(std::cos(Turn3), std::sin(Turn3), 0), FVector::ZeroVector, State->LocalToWorld));
	EXPECT_TRUE(VornicSplatSort::NeedsResort(*State, FVector(std::cos(Turn5), std::sin(Turn5), 0), FVector::ZeroVector, State->LocalToWorld));
	EXPECT_TRUE(VornicSplatSort::NeedsResort(*State, ViewForward, FVector(0, 25, 0), State->LocalToWorld));
	// One centimetre is far below the camera's limit of 20, yet it is enough, because the
	// transform is compared with the one the sort used.
	State->LocalToWorld = FTranslationMatrix(FVector(0, 0, 1));
	EXPECT_TRUE(VornicSplatSort::NeedsResort(*State, ViewForward, FVector::ZeroVector, State->LocalToWorld)) << "a moved cloud is sorted again";

	// The order serves views up to 90 degrees away from the one it was sorted for.
	const double Turn89 = FMath::DegreesToRadians(89.0);
	const double Turn100 = FMath::DegreesToRadians(100.0);
	// 89 and 100 degrees lie either side of SortStaleAngle's default of 90.
	EXPECT_TRUE(VornicSplatSort::IsOrderFresh(*State, FVector(std::cos(Turn89), std::sin(Turn89), 0)));
	EXPECT_FALSE(VornicSplatSort::IsOrderFresh(*State, FVector(std::cos(Turn100), std::sin(Turn100), 0)));
}

TEST(SplatSorting, CapsKeepTheNearestSplatsOrChunks)
{
	int32 Count = 0;
	int32 Offset = 0;
	// The order runs far to near, so keeping the nearest 100,000 of 400,000 means starting at
	// entry 300,000.
	VornicSplatSort::DrawnRange(400000, 100000, Count, Offset);
	EXPECT_EQ(Count, 100000);
	EXPECT_EQ(Offset, 300000) << "the farthest entries are skipped";
	// A cap of 0 means no cap.
	VornicSplatSort::DrawnRange(400000, 0, Count, Offset);
	EXPECT_EQ(Count, 400000);

	const auto State = Row(7000, 10.0);
	TArray<uint32> Chunks;
	// The cap counts splats but whole chunks are kept: 100,000 / 64 is 1562.5, so 1562 chunks
	// remain, holding 99,968 splats.
	VornicSplatSort::BuildChunkOrder(*State, FVector::ZeroVector, ViewForward, Everything, 100000, Chunks);
	ASSERT_EQ(Chunks.Num(), 1562);
	// The row is laid out nearest first, so the kept chunks are 0 to 1561 and the order lists them
	// from the highest index down.
	EXPECT_EQ(Chunks[0], 1561u) << "farthest kept chunk first";
	EXPECT_EQ(Chunks.Last(), 0u);
	VornicSplatSort::BuildChunkOrder(*State, FVector::ZeroVector, ViewForward, Everything, 0, Chunks);
	EXPECT_EQ(Chunks.Num(), 7000);
}

TEST(SplatSorting, ThinningFollowsTheLevelOfDetailMode)
{
	Set(TEXT("LOD"), TEXT("0"));
	Set(TEXT("DesktopLODBudget"), TEXT("100000"));
	// Above the range on purpose: the settings bring it down to 5.
	Set(TEXT("LODMinLevel"), TEXT("9"));
	EXPECT_EQ(VornicSplatSort::SettingsFor(EVornicSplatPlatform::Desktop).Budget, 100000) << "the desktop thins by its own budget whatever the mode";
	EXPECT_EQ(VornicSplatSort::SettingsFor(EVornicSplatPlatform::Desktop).MinLevel, 5);
	EXPECT_EQ(VornicSplatSort::SettingsFor(EVornicSplatPlatform::VR).Budget, 0);
	Set(TEXT("LOD"), TEXT("2"));
	EXPECT_EQ(VornicSplatSort::SettingsFor(EVornicSplatPlatform::Mobile).Budget, 0);
	EXPECT_EQ(VornicSplatSort::SettingsFor(EVornicSplatPlatform::VR).Budget, 300000);
	// The standalone headset has a margin of its own, while the tethered one gets the global 2.
	EXPECT_FLOAT_EQ(VornicSplatSort::SettingsFor(EVornicSplatPlatform::VR).CullMargin, 1.2f);
	EXPECT_FLOAT_EQ(VornicSplatSort::SettingsFor(EVornicSplatPlatform::PCVR).CullMargin, 2.0f);
	// Back to the defaults by hand, since Set restores nothing and later tests in the same process
	// read these variables.
	Set(TEXT("LOD"), TEXT("3"));
	Set(TEXT("DesktopLODBudget"), TEXT("0"));
	Set(TEXT("LODMinLevel"), TEXT("0"));
}

// The splat reader on files written here in the 32-byte record layout: sizes, the spatial order,
// invalid records, flat splats, the texel conversions, chunks and cancelling; and the component that
// loads a cloud through it.
#include "VornicSplatCloud.h"

#include "HAL/IConsoleManager.h"
#include "Misc/Paths.h"
#include "VornicGaussianSplatModule.h"
#include "Tests/ScratchFolder.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace
{
	struct FSplat
	{
		float X = 0, Y = 0, Z = 0, SX = 0.1f, SY = 0.2f, SZ = 0.3f;
		unsigned char R = 255, G = 10, B = 20, A = 200, Q0 = 255, Q1 = 128, Q2 = 128, Q3 = 128;
	};

	void Append(std::vector<unsigned char>& Out, const FSplat& S)
	{
		for (float V : {S.X, S.Y, S.Z, S.SX, S.SY, S.SZ})
		{
			unsigned char Bytes[4];
			std::memcpy(Bytes, &V, 4);
			Out.insert(Out.end(), Bytes, Bytes + 4);
		}
		Out.insert(Out.end(), {S.R, S.G, S.B, S.A, S.Q0, S.Q1, S.Q2, S.Q3});
	}

	std::vector<unsigned char> Bytes(uint32 Packed)
	{
		unsigned char B[4];
		std::memcpy(B, &Packed, 4);
		return {B[0], B[1], B[2], B[3]};
	}

	class SplatReader : public ::testing::Test
	{
	protected:
		FString Write(const std::string& Name, const std::vector<FSplat>& Splats)
		{
			std::vector<unsigned char> Out;
			for (const FSplat& S : Splats)
			{
				Append(Out, S);
			}
			std::ofstream(Folder.Path(Name), std::ios::binary).write(reinterpret_cast<const char*>(Out.data()), std::streamsize(Out.size()));
			return UTF8_TO_TCHAR(Folder.Path(Name).c_str());
		}
		// A file of that many zero bytes, made without writing them.
		FString Sized(const std::string& Name, uintmax_t Size)
		{
			std::ofstream(Folder.Path(Name), std::ios::binary).close();
			std::filesystem::resize_file(Folder.Path(Name), Size);
			return UTF8_TO_TCHAR(Folder.Path(Name).c_str());
		}
		bool Load(const FString& Path, bool b2D = false, const bool* Cancel = nullptr) { return FVornicSplatReader::LoadFromFile(Path, 0, Cloud, b2D, Cancel); }

		// The red byte of each of the first slots: the tests number their records by it.
		std::vector<int> RedOfSlots(int32 Count) const
		{
			std::vector<int> Out;
			for (int32 Slot = 0; Slot < Count; ++Slot)
			{
				Out.push_back(Bytes(Cloud.Colors[Slot])[0]);
			}
			return Out;
		}

		static void ExpectEmpty(const FVornicSplatCloud& C)
		{
			EXPECT_EQ(C.NumSplats, 0);
			EXPECT_EQ(C.NumPaddedSplats, 0);
			EXPECT_FALSE(C.Bounds.IsValid);
			EXPECT_TRUE(C.PositionOpacity.IsEmpty() && C.Scales.IsEmpty() && C.Rotations.IsEmpty() && C.Colors.IsEmpty() && C.Chunks.IsEmpty());
		}

		VornicTests::FScratchFolder Folder{"vornic-splat-reader"};
		FVornicSplatCloud Cloud;
	};
	const float NaN = std::numeric_limits<float>::quiet_NaN();
}

TEST_F(SplatReader, OneRecordBecomesOneChunkWithFillerSlotsAndConvertedTexels)
{
	FSplat S;
	S.X = 1;
	S.Y = 2;
	S.Z = 3;
	S.SX = -70000.0f;
	S.R = 10;
	S.G = 20;
	S.B = 30;
	S.A = 0;
	ASSERT_TRUE(Load(Write("one.splat", {S})));
	EXPECT_EQ(Cloud.NumSplats, 1);
	EXPECT_EQ(Cloud.NumPaddedSplats, 64);
	ASSERT_EQ(Cloud.Chunks.Num(), 1);
	EXPECT_EQ(Cloud.Chunks[0].Count, 1);
	for (const int32 Size : {Cloud.PositionOpacity.Num(), Cloud.Scales.Num(), Cloud.Rotations.Num(), Cloud.Colors.Num()})
	{
		EXPECT_EQ(Size, 64);
	}
	EXPECT_EQ(Cloud.PositionOpacity[0], FVector4f(-1, 2, 3, 0)) << "x is mirrored into the engine's frame";
	EXPECT_EQ(Cloud.Scales[0].X, 0x7C00) << "too large for binary16: infinity";
	EXPECT_EQ(Cloud.Scales[0].Y, FVornicSplatReader::FloatToHalf(0.2f));
	EXPECT_EQ(Cloud.Scales[0].W, 0);
	EXPECT_EQ(Bytes(Cloud.Rotations[0]), (std::vector<unsigned char>{128, 128, 128, 254}));
	EXPECT_EQ(Bytes(Cloud.Colors[0]), (std::vector<unsigned char>{10, 20, 30, 255}));
	EXPECT_EQ(Cloud.PositionOpacity[63], FVector4f(0, 0, 0, 0));
	EXPECT_EQ(Bytes(Cloud.Rotations[63]), (std::vector<unsigned char>{128, 128, 128, 255}));
	EXPECT_EQ(Bytes(Cloud.Colors[63]), (std::vector<unsigned char>{0, 0, 0, 255}));
	// The margin is three times the largest scale.
	EXPECT_FLOAT_EQ(Cloud.Bounds.Max.X, -1.0f + 210000.0f);
	EXPECT_FLOAT_EQ(Cloud.Chunks[0].Radius, FVector3f(210000.0f).Size());

	FSplat Turned;
	Turned.Q0 = 128;
	Turned.Q1 = 0;
	Turned.Q2 = 128;
	Turned.Q3 = 255;
	ASSERT_TRUE(Load(Write("turned.splat", {Turned})));
	EXPECT_EQ(Bytes(Cloud.Rotations[0]), (std::vector<unsigned char>{0, 128, 1, 128}));
}

TEST_F(SplatReader, SizesOutsideWholeRecordsUpTo128MiBAreRefused)
{
	const std::pair<uintmax_t, bool> Sizes[] = {{0, false}, {31, false}, {33, false}, {134217760, false}, {134217728, true}};
	for (const auto& [Size, bAccepted] : Sizes)
	{
		EXPECT_EQ(Load(Sized("sized.splat", Size)), bAccepted) << Size;
		if (bAccepted)
		{
			EXPECT_EQ(Cloud.NumSplats, 4194304);
			EXPECT_EQ(Cloud.Chunks.Num(), 65536);
		}
		else
		{
			ExpectEmpty(Cloud);
		}
	}
	EXPECT_FALSE(Load(UTF8_TO_TCHAR(Folder.Path("missing.splat").c_str())));
}

TEST_F(SplatReader, NonFiniteRecordsKeepSlotsButNeitherShowNorWiden)
{
	std::vector<FSplat> AllBad(3);
	AllBad[0].X = NaN;
	AllBad[1].SY = std::numeric_limits<float>::infinity();
	AllBad[2].SZ = NaN;
	ASSERT_TRUE(Load(Write("good.splat", {FSplat()})));
	EXPECT_FALSE(Load(Write("bad.splat", AllBad)));
	ExpectEmpty(Cloud);

	std::vector<FSplat> Mixed = AllBad;
	FSplat Good;
	Good.X = -5;
	Good.SX = Good.SY = Good.SZ = 0;
	Mixed.push_back(Good);
	Mixed[2].X = 1000;
	ASSERT_TRUE(Load(Write("mixed.splat", Mixed)));
	EXPECT_EQ(Cloud.NumSplats, 4);
	EXPECT_EQ(Cloud.Bounds.Min, FVector3f(5, 0, 0));
	EXPECT_EQ(Cloud.Bounds.Max, FVector3f(5, 0, 0)) << "the NaN scale does not widen the bounds";
	int32 Visible = 0;
	for (int32 Slot = 0; Slot < 4; ++Slot)
	{
		Visible += Cloud.PositionOpacity[Slot].W > 0 ? 1 : 0;
		if (Cloud.PositionOpacity[Slot].W == 0)
		{
			EXPECT_EQ(Cloud.Scales[Slot].X | Cloud.Scales[Slot].Y | Cloud.Scales[Slot].Z, 0);
		}
	}
	EXPECT_EQ(Visible, 1);
}

TEST_F(SplatReader, FiniteRecordsTooLargeToHoldAreInvisibleAndKeepTheBoundsFinite)
{
	// One ordinary splat, then finite ones whose boxes no float holds.
	std::vector<FSplat> Splats(4);
	Splats[0].X = -1;
	Splats[0].SX = Splats[0].SY = Splats[0].SZ = 0.5f;
	Splats[1].SX = 3e38f;
	Splats[2].Y = 3e38f;
	Splats[3].Z = -2e38f;
	Splats[3].SZ = 1e38f;
	ASSERT_TRUE(Load(Write("huge.splat", Splats)));
	EXPECT_EQ(Cloud.NumSplats, 4);
	EXPECT_EQ(Cloud.Bounds.Min, FVector3f(-0.5f, -1.5f, -1.5f));
	EXPECT_EQ(Cloud.Bounds.Max, FVector3f(2.5f, 1.5f, 1.5f));
	ASSERT_EQ(Cloud.Chunks.Num(), 1);
	EXPECT_TRUE(FMath::IsFinite(Cloud.Chunks[0].Radius));
	EXPECT_NEAR(Cloud.Chunks[0].Radius, FVector3f(1.5f, 1.5f, 1.5f).Size(), 1e-5);
	int32 Visible = 0;
	for (int32 Slot = 0; Slot < 4; ++Slot)
	{
		Visible += Cloud.PositionOpacity[Slot].W > 0 ? 1 : 0;
	}
	EXPECT_EQ(Visible, 1);
}

TEST_F(SplatReader, SlotsFollowTheMortonOrderAndKeepFileOrderForEqualCentres)
{
	// The red byte numbers the records; corners of a unit cube (in the engine's frame, x = -file x).
	std::vector<FSplat> Splats;
	const float Corners[][3] = {{-1, 1, 1}, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
	for (int32 Index = 0; Index < 6; ++Index)
	{
		FSplat S;
		S.X = Corners[Index][0];
		S.Y = Corners[Index][1];
		S.Z = Corners[Index][2];
		S.SX = S.SY = S.SZ = 0;
		S.R = (unsigned char)Index;
		Splats.push_back(S);
	}
	ASSERT_TRUE(Load(Write("order.splat", Splats)));
	// The origin twice in file order, then x, y, z (x in the lowest bit), and the far corner.
	EXPECT_EQ(RedOfSlots(6), (std::vector<int>{1, 5, 2, 3, 4, 0}));

	// Flat in x: the order comes from y and z alone, equal codes keeping file order.
	for (FSplat& S : Splats)
	{
		S.X = 7;
	}
	ASSERT_TRUE(Load(Write("flat.splat", Splats)));
	EXPECT_EQ(RedOfSlots(6), (std::vector<int>{1, 2, 5, 3, 4, 0}));
}

TEST_F(SplatReader, FlatSplatsGetAQuarterOfTheirSmallerOtherAxis)
{
	const std::pair<FVector3f, FVector3f> Cases[] = {
		{{1.0f, 2.0f, 0.0f}, {1.0f, 2.0f, 0.25f}},
		{{0.5f, 0.5f, 0.5f}, {0.125f, 0.5f, 0.5f}},
		{{2.0f, 1.0f, 1.0f}, {2.0f, 0.25f, 1.0f}},
		// The thinnest axis is judged by size, not by the stored sign.
		{{-5.0f, 1.0f, 2.0f}, {5.0f, 0.5f, 2.0f}},
	};
	for (const auto& [Stored, Expected] : Cases)
	{
		FSplat S;
		S.SX = Stored.X;
		S.SY = Stored.Y;
		S.SZ = Stored.Z;
		ASSERT_TRUE(Load(Write("flat2d.splat", {S}), true));
		const FVornicSplatHalf4 Half = Cloud.Scales[0];
		const std::string Name = std::to_string(Stored.X) + " " + std::to_string(Stored.Y) + " " + std::to_string(Stored.Z);
		EXPECT_EQ(Half.X, FVornicSplatReader::FloatToHalf(Expected.X)) << Name;
		EXPECT_EQ(Half.Y, FVornicSplatReader::FloatToHalf(Expected.Y)) << Name;
		EXPECT_EQ(Half.Z, FVornicSplatReader::FloatToHalf(Expected.Z)) << Name;
	}
}

TEST_F(SplatReader, ManyRecordsSpanBlocksAndChunksAndACancelStopsTheRead)
{
	// 65,537 records: two blocks a pass, and a last chunk of one splat.
	std::mt19937 Random(7);
	std::uniform_real_distribution<float> Coordinate(-50.0f, 50.0f);
	std::vector<FSplat> Splats(65537);
	for (FSplat& S : Splats)
	{
		S.X = Coordinate(Random);
		S.Y = Coordinate(Random);
		S.Z = Coordinate(Random);
	}
	Splats.back().R = 77;
	Splats.back().X = -1e6f;
	Splats.back().Y = 50.0f;
	Splats.back().Z = 50.0f;
	ASSERT_TRUE(Load(Write("many.splat", Splats)));
	EXPECT_EQ(Cloud.NumSplats, 65537);
	EXPECT_EQ(Cloud.NumPaddedSplats, 65600);
	ASSERT_EQ(Cloud.Chunks.Num(), 1025);
	EXPECT_EQ(Cloud.Chunks.Last().Count, 1);
	// The far record (in the second block) is the last in the spatial order.
	EXPECT_EQ(Cloud.PositionOpacity[65536].X, 1e6f);
	EXPECT_EQ(Bytes(Cloud.Colors[65536])[0], 77);
	// Every chunk's sphere holds its splats.
	for (int32 Slot = 0; Slot < Cloud.NumSplats; ++Slot)
	{
		const FVornicSplatChunk& Chunk = Cloud.Chunks[Slot / 64];
		const FVector4f& P = Cloud.PositionOpacity[Slot];
		ASSERT_LE((FVector3f(P.X, P.Y, P.Z) - Chunk.Center).Size(), Chunk.Radius * 1.0001f) << Slot;
	}

	const bool bCancel = true;
	EXPECT_FALSE(Load(UTF8_TO_TCHAR(Folder.Path("many.splat").c_str()), false, &bCancel));
	ExpectEmpty(Cloud);
}

TEST(SplatHalfFloats, MatchTheCompilersConversion)
{
	// GCC's _Float16 rounds to nearest even: random patterns over the whole range, then a sweep
	// through the subnormal and smallest normal halves.
	std::mt19937 Random(11);
	std::uniform_int_distribution<uint32> Bits(0, 0x7F7FFFFF);
	for (int32 Index = 0; Index < 200000; ++Index)
	{
		const uint32 Pattern = Index < 100000 ? Bits(Random) : (0x33000000u + uint32(Index - 100000) * 0x3A1u);
		float Value;
		std::memcpy(&Value, &Pattern, 4);
		const _Float16 Reference = static_cast<_Float16>(Value);
		uint16 Expected;
		std::memcpy(&Expected, &Reference, 2);
		ASSERT_EQ(FVornicSplatReader::FloatToHalf(Value), Expected) << std::hex << Pattern;
	}
}

TEST(VornicGaussianSplatCommands, RendererSettingsAndTheDumpCommandAreRegistered)
{
	EXPECT_NE(IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.Splat.LODBudget")), nullptr);
	EXPECT_NE(IConsoleManager::Get().FindConsoleObject(TEXT("Vornic.Splat.DumpFile")), nullptr);
}

// Without its plug-in folder the module maps no shaders and waits for nothing: no view extension and
// no dump come after the engine's start.
TEST(VornicGaussianSplatModule, WithoutItsPlugInTheModuleDoesNothingAfterTheEnginesStart)
{
	const FString Project = FPaths::ProjectDir();
	VornicTests::FScratchFolder Empty("vornic-no-plugins");
	ASSERT_TRUE(Empty.IsValid());
	FPaths::SetProjectDir(UTF8_TO_TCHAR(Empty.Path("").c_str()));
	FVornicGaussianSplatModule Lonely;
	Lonely.StartupModule();
	FPaths::SetProjectDir(Project);
	EXPECT_FALSE(Lonely.IsWaitingForEngineInit());
	FVornicGaussianSplatModule Found;
	Found.StartupModule();
	EXPECT_TRUE(Found.IsWaitingForEngineInit());
}

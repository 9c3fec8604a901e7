// Splat files written here in the 32-byte layout: a sound file loads its splats with their colours
// and normalised rotations and bounds; sizes that are not whole splats, missing files and values
// that are not finite are refused with the earlier cloud kept.

#include "VornicGaussianSplatComponent.h"

#include "HAL/IConsoleManager.h"
#include "Tests/ScratchFolder.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
	void Put(std::vector<unsigned char>& Out, float V)
	{
		unsigned char B[4];
		std::memcpy(B, &V, 4);
		Out.insert(Out.end(), B, B + 4);
	}

	// One splat: position, scale, colour, rotation bytes (w, x, y, z).
	void Splat(std::vector<unsigned char>& Out, float X, float Y, float Z, unsigned char R = 255)
	{
		for (float V : {X, Y, Z, 0.1f, 0.2f, 0.3f})
		{
			Put(Out, V);
		}
		Out.insert(Out.end(), {R, 10, 20, 200, 255, 128, 128, 128});
	}

	void Write(const std::string& Path, const std::vector<unsigned char>& Bytes)
	{
		std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
	}
}

TEST(VornicGaussianSplat, ReadsWholeSplatsAndRefusesTheRest)
{
	VornicTests::FScratchFolder Folder("vornic-splat");
	std::vector<unsigned char> Good;
	Splat(Good, 0, 0, 0);
	Splat(Good, 1, 2, 3, 7);
	Splat(Good, -4, 5, -6);
	Write(Folder.Path("cloud.splat"), Good);

	UVornicGaussianSplatComponent* Cloud = NewObject<UVornicGaussianSplatComponent>(GetTransientPackage());
	ASSERT_TRUE(Cloud->LoadSplatFile(UTF8_TO_TCHAR(Folder.Path("cloud.splat").c_str()), 99, true));
	EXPECT_EQ(Cloud->NumSplats, 3);
	EXPECT_TRUE(Cloud->Is2DGS());
	const FVornicSplat& Second = Cloud->GetSplats()[1];
	EXPECT_EQ(Second.Position, FVector3f(1, 2, 3));
	EXPECT_EQ(Second.Color, FColor(7, 10, 20, 200));
	EXPECT_TRUE(Second.Rotation.IsNormalized());
	EXPECT_NEAR(Second.Rotation.W, 1.f, 1e-4f);
	const FBox Box = Cloud->CalcBounds(FTransform::Identity).GetBox();
	EXPECT_TRUE(Box.Min.Equals(FVector(-4, 0, -6), 1e-4));
	EXPECT_TRUE(Box.Max.Equals(FVector(1, 5, 3), 1e-4));

	std::vector<unsigned char> Partial = Good;
	Partial.pop_back();
	Write(Folder.Path("partial.splat"), Partial);
	std::vector<unsigned char> NotFinite;
	Splat(NotFinite, std::numeric_limits<float>::quiet_NaN(), 0, 0);
	Write(Folder.Path("nan.splat"), NotFinite);
	Write(Folder.Path("empty.splat"), {});
	for (const char* Name : {"partial.splat", "nan.splat", "empty.splat", "missing.splat"})
	{
		EXPECT_FALSE(Cloud->LoadSplatFile(UTF8_TO_TCHAR(Folder.Path(Name).c_str()), 3, false)) << Name;
		EXPECT_EQ(Cloud->NumSplats, 3) << Name;
		EXPECT_TRUE(Cloud->Is2DGS()) << Name;
	}
	// The renderer's settings are there for the quality presets.
	EXPECT_NE(IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.Splat.LODBudget")), nullptr);
}

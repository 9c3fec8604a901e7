// The splat component: the shared record it hands to the render thread (attribute textures of 2048
// texels a row, chunks and centres for sorting), the settings and pushes that reach the record, the
// debug samples and their drawing, when the record is drawn, registered with the renderer and
// released, and the test spawn.
#include "VornicGaussianSplatComponent.h"
#include "VornicGaussianSplatModule.h"
#include "VornicGaussianSplatRendering.h"

#include "DrawDebugHelpers.h"
#include "DynamicRHI.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "RendererTestScene.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/ScratchFolder.h"
#include "UObject/UObjectGlobals.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace VornicSplatComponentTests
{
	// Splats along +x, one a centimetre, all the same look.
	std::string WriteRow(VornicTests::FScratchFolder& Folder, const std::string& Name, int32 Count)
	{
		// Each record is 32 bytes: six floats (centre, then scale), four colour bytes and four
		// rotation bytes. A Count of 0 writes an empty file, which the tests use as a file that
		// cannot be loaded.
		std::vector<unsigned char> Out;
		for (int32 Index = 0; Index < Count; ++Index)
		{
			for (float V : {float(Index), 0.0f, 0.0f, 0.1f, 0.2f, 0.3f})
			{
				unsigned char Bytes[4];
				std::memcpy(Bytes, &V, 4);
				Out.insert(Out.end(), Bytes, Bytes + 4);
			}
			// The rotation bytes come w first, with 128 standing for zero, so 255, 128, 128, 128
			// leaves the splat unturned.
			Out.insert(Out.end(), {255, 10, 20, 200, 255, 128, 128, 128});
		}
		// The stream is a temporary that closes at the end of this statement, so the file is
		// complete before its path is returned.
		std::ofstream(Folder.Path(Name), std::ios::binary).write(reinterpret_cast<const char*>(Out.data()), std::streamsize(Out.size()));
		return Folder.Path(Name);
	}

	// Compares addresses rather than contents, so a second record with equal splats does not
	// count. A null record is reported as not registered.
	bool IsRegistered(const FVornicSplatRenderDataPtr& Record)
	{
		for (const FVornicSplatRenderDataRef& Cloud : FVornicSplatSceneRegistry::Get().GetClouds_RenderThread())
		{
			if (Record && &Cloud.Get() == Record.Get())
			{
				return true;
			}
		}
		return false;
	}

	// Gives each test its own world with an actor whose root is a registered, movable component.
	// Members are destroyed in reverse order, so the world goes before the folder holding its
	// files.
	class SplatComponent : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Actor = World.GetWorld()->SpawnActor<AActor>();
			Component = NewObject<UVornicGaussianSplatComponent>(Actor, TEXT("GaussianSplats"));
			Actor->SetRootComponent(Component);
			Component->SetMobility(EComponentMobility::Movable);
			Component->RegisterComponent();
		}
		// The FString result copies the converted text before the temporary path string is gone.
		FString Row(const std::string& Name, int32 Count) { return UTF8_TO_TCHAR(WriteRow(Folder, Name, Count).c_str()); }

		VornicTests::FScratchFolder Folder{"vornic-splat-component"};
		FTestWorld World;
		AActor* Actor = nullptr;
		UVornicGaussianSplatComponent* Component = nullptr;
	};
}

using namespace VornicSplatComponentTests;

TEST_F(SplatComponent, LoadsARecordAndReleasesItBeforeTheNext)
{
	// The negative second argument must not make the load fail.
	ASSERT_TRUE(Component->LoadSplatFile(Row("two.splat", 2), -5, false));
	EXPECT_EQ(Component->GetNumSplats(), 2);
	const FVornicSplatRenderDataPtr First = Component->RenderData;
	ASSERT_TRUE(First.IsValid());
	EXPECT_EQ(First->NumSplats, 2);
	EXPECT_EQ(First->Chunks.Num(), 1);
	ASSERT_EQ(First->CpuPositions.Num(), 2);
	EXPECT_TRUE(IsRegistered(First));
	const FBox Box = Component->CalcBounds(FTransform::Identity).GetBox();
	// 0.9 is three times the largest scale, 0.3, which is the margin the reader adds around a
	// centre. One splat sits at x = 0, so the box must reach at least that far down whichever way
	// the row runs.
	EXPECT_LE(Box.Min.X, -0.9 + 1e-3);

	// A second, unreadable file: the first record is released before, and the component ends empty.
	TWeakPtr<FVornicSplatRenderData, ESPMode::ThreadSafe> Weak = First;
	EXPECT_FALSE(Component->LoadSplatFile(Row("empty.splat", 0), 0, false));
	EXPECT_EQ(Component->GetNumSplats(), 0);
	EXPECT_FALSE(Component->RenderData.IsValid());
	// First still holds the record here, so this shows that the renderer's list let go of it while
	// the record itself was alive.
	EXPECT_FALSE(IsRegistered(First));
	const_cast<FVornicSplatRenderDataPtr&>(First).Reset();
	EXPECT_FALSE(Weak.IsValid()) << "the record dies with its last holder";
}

TEST_F(SplatComponent, SettingsAndPushesReachTheRecord)
{
	const struct
	{
		float Given;
		float Stored;
	} Opacities[] = {{1.5f, 1.0f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}, {0.25f, 0.25f}};
	for (const auto& Case : Opacities)
	{
		Component->SetOpacityScale(Case.Given);
		EXPECT_EQ(Component->OpacityScale, Case.Stored) << Case.Given;
	}
	Component->SetMaxSplatsPerView(-5);
	EXPECT_EQ(Component->MaxSplatsPerView, 0);
	Component->SetMaxSplatsPerView(1000);
	// Values set before the load reach the record with it.
	ASSERT_TRUE(Component->LoadSplatFile(Row("row.splat", 100), 100, false));
	// This extra reference keeps the record readable after the component is destroyed, which the
	// last check needs.
	const FVornicSplatRenderDataPtr Record = Component->RenderData;
	EXPECT_EQ(Record->OpacityScale, 0.25f);
	EXPECT_EQ(Record->MaxSplatsPerView, 1000);
	// From here the setters must write through to the record already handed over, without another
	// load.
	Component->SetOpacityScale(0.5f);
	Component->SetMaxSplatsPerView(7);
	EXPECT_EQ(Record->OpacityScale, 0.5f);
	EXPECT_EQ(Record->MaxSplatsPerView, 7);

	Component->SetWorldLocation(FVector(10, 20, 30));
	EXPECT_EQ(Record->LocalToWorld.GetOrigin(), FVector(10, 20, 30));
	Component->SetVisibility(false);
	EXPECT_FALSE(Record->bVisible);
	EXPECT_FALSE(Record->IsDrawable());
	Component->SetVisibility(true);
	// Just the flag is checked after showing the component again. IsDrawable is expected to be
	// true in the texture test, which first makes sure of a renderer.
	EXPECT_TRUE(Record->bVisible);

	// An unregistered component is not drawn, though its cloud stays with the renderer; it is
	// drawn again once registered. Destroying the component releases the cloud.
	Component->UnregisterComponent();
	EXPECT_TRUE(IsRegistered(Record));
	EXPECT_FALSE(Record->bVisible);
	Component->RegisterComponent();
	EXPECT_TRUE(Record->bVisible);
	Component->SetVisibility(false);
	Component->UnregisterComponent();
	Component->RegisterComponent();
	EXPECT_FALSE(Record->bVisible) << "registering keeps the component's own flag";
	Component->SetVisibility(true);
	Component->DestroyComponent();
	// Starts the object's teardown now instead of at a later garbage collection, so the release
	// can be checked on the next line.
	Component->ConditionalBeginDestroy();
	EXPECT_FALSE(IsRegistered(Record));
}

TEST_F(SplatComponent, DebugSamplesEveryStrideOfChunks)
{
	IConsoleVariable* Count = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.Splat.DebugDrawCount"));
	ASSERT_NE(Count, nullptr);
	EXPECT_EQ(Count->GetInt(), 64);
	ASSERT_TRUE(Component->LoadSplatFile(Row("thousand.splat", 64000), 0, false));
	// 64,000 splats at 64 a chunk make 1,000 chunks. With 64 samples asked for, the whole-number
	// stride is 1000 / 64 = 15, and chunks 0, 15, ... 990 are 67 samples, so the setting is a
	// target and not an upper limit.
	ASSERT_EQ(Component->RenderData->Chunks.Num(), 1000);
	EXPECT_EQ(Component->DebugSampleSpheres.Num(), 67);
	// The samples are taken while loading, so the new count needs another load to show. Zero drops
	// the spheres but keeps the bounds.
	Count->Set(TEXT("0"));
	ASSERT_TRUE(Component->LoadSplatFile(Row("thousand.splat", 64000), 0, false));
	EXPECT_TRUE(Component->DebugSampleSpheres.IsEmpty());
	EXPECT_TRUE(Component->DebugLocalBounds.IsValid);
	// Console variables outlive the test, and the next one counts on 67 samples again.
	Count->Set(TEXT("64"));
}

TEST_F(SplatComponent, TheDebugDrawShowsTheBoundsAndTheSampledSpheresWhereTheComponentIs)
{
	IConsoleVariable* DebugDraw = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.Splat.DebugDraw"));
	ASSERT_NE(DebugDraw, nullptr);
	ASSERT_TRUE(Component->LoadSplatFile(Row("thousand.splat", 64000), 0, false));
	ASSERT_EQ(Component->DebugSampleSpheres.Num(), 67);
	// Moved and scaled after the load, so the drawing has to use the component's present transform
	// and not the one it was loaded with.
	Component->SetWorldLocation(FVector(0, 0, 500));
	Component->SetWorldScale3D(FVector(2.0));
	UWorld* Now = World.GetWorld();
	World.Tick();
	EXPECT_TRUE(GetDebugLines(Now).IsEmpty()) << "off by default";

	DebugDraw->Set(TEXT("1"));
	World.Tick();
	const TArray<FBatchedLine>& Lines = GetDebugLines(Now);
	ASSERT_EQ(Lines.Num(), 12 + 67 * 3 * UVornicGaussianSplatComponent::DebugSphereSegments);
	// The first twelve are the cloud's box, placed and scaled as the component is.
	FBox Drawn(ForceInit);
	for (int32 Index = 0; Index < 12; ++Index)
	{
		Drawn += Lines[Index].Start;
		Drawn += Lines[Index].End;
	}
	// The component is not rotated, so the transformed box stays aligned to the axes and can match
	// the drawn edges exactly.
	const FBox Expected = Component->DebugLocalBounds.TransformBy(Component->GetComponentTransform());
	EXPECT_TRUE(Drawn.Min.Equals(Expected.Min, 1e-3) && Drawn.Max.Equals(Expected.Max, 1e-3)) << TCHAR_TO_UTF8(*Drawn.ToString());
	// Each sphere's lines lie at its radius, doubled with the component, around its centre.
	const FVector4f& First = Component->DebugSampleSpheres[0];
	const FVector Center = Component->GetComponentTransform().TransformPosition(FVector(First.X, First.Y, First.Z));
	EXPECT_NEAR((Lines[12].Start - Center).Size(), 2.0 * First.W, 1e-2);

	// Switched off, the lines go with the next frame.
	DebugDraw->Set(TEXT("0"));
	World.Tick();
	EXPECT_TRUE(GetDebugLines(Now).IsEmpty());
}

TEST_F(SplatComponent, AttributeTexturesHoldTwoThousandAndFortyEightSlotsARow)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	ASSERT_TRUE(Component->LoadSplatFile(Row("one.splat", 1), 1, false));
	const FVornicSplatRenderDataPtr One = Component->RenderData;
	ASSERT_TRUE(One->IsDrawable());
	// The width stays 2048 even for one splat, whose 64 padded slots need a single row.
	EXPECT_EQ(One->PositionOpacityTexture->GetSizeXY(), FIntPoint(2048, 1));
	EXPECT_EQ(One->PositionOpacityTexture->GetFormat(), PF_A32B32G32R32F);
	EXPECT_EQ(One->ScaleTexture->GetFormat(), PF_FloatRGBA);
	EXPECT_EQ(One->RotationTexture->GetFormat(), PF_R8G8B8A8);
	EXPECT_EQ(One->ColorTexture->GetFormat(), PF_R8G8B8A8);

	// 2,049 splats fill 2,112 slots: a second row holds 64 of them, zeros after.
	const FString Path = Row("many.splat", 2049);
	ASSERT_TRUE(Component->LoadSplatFile(Path, 2049, false));
	const FVornicSplatRenderDataPtr Many = Component->RenderData;
	ASSERT_TRUE(Many->IsDrawable());
	EXPECT_EQ(Many->ColorTexture->GetSizeXY(), FIntPoint(2048, 2));
	FVornicSplatCloud Cloud;
	// Reads the same file again, apart from the component, for the expected values. The flat-splat
	// flag must match the component's load, or the two clouds could differ.
	ASSERT_TRUE(FVornicSplatReader::LoadFromFile(Path, 0, Cloud, false, nullptr));
	ASSERT_EQ(Cloud.NumPaddedSplats, 2112);
	TArray<FLinearColor> Pixels;
	ASSERT_TRUE(GDynamicRHI->ReadTexture(Many->PositionOpacityTexture, 0, Pixels));
	ASSERT_EQ(Pixels.Num(), 2048 * 2);
	// Both ends of the first row and of the filled part of the second. Slot 2111 is row 2111 /
	// 2048 = 1, column 63, so a wrong row length would show here. The texture holds 32-bit floats,
	// which lets the values be compared exactly.
	for (const int32 Slot : {0, 2047, 2048, 2111})
	{
		const FVector4f& Expected = Cloud.PositionOpacity[Slot];
		const FLinearColor& Got = Pixels[Slot];
		EXPECT_EQ(FVector4f(Got.R, Got.G, Got.B, Got.A), Expected) << Slot;
	}
	// The first texel past the padded slots and the last of the texture.
	EXPECT_EQ(Pixels[2048 + 64], FLinearColor(0, 0, 0, 0));
	EXPECT_EQ(Pixels[2048 * 2 - 1], FLinearColor(0, 0, 0, 0));
}

TEST_F(SplatComponent, TheSpawnCommandReadsItsPathAndScale)
{
	const struct
	{
		TArray<FString> Args;
		const TCHAR* Path;
		// A last argument that is a number is the scale, but only when a path comes before it, so
		// a lone "2" is a path. Other pieces are joined with a blank, surrounding quotes are
		// dropped, and the scale is 100 when none is given.
		float Scale;
	} Cases[] = {
		{{TEXT("/data/a"), TEXT("b.splat")}, TEXT("/data/a b.splat"), 100.0f},
		{{TEXT("/data/a.splat"), TEXT("1")}, TEXT("/data/a.splat"), 1.0f},
		{{TEXT("2")}, TEXT("2"), 100.0f},
		{{TEXT("\"/data/with space.splat\"")}, TEXT("/data/with space.splat"), 100.0f},
	};
	for (const auto& Case : Cases)
	{
		FString Path;
		// Starts at 0, so the default of 100 must come from the parser.
		float Scale = 0.0f;
		ASSERT_TRUE(VornicSplatModuleLocal::ParseSpawnArguments(Case.Args, Path, Scale));
		EXPECT_EQ(Path, FString(Case.Path));
		EXPECT_EQ(Scale, Case.Scale);
	}
	FString Path;
	float Scale = 0.0f;
	EXPECT_FALSE(VornicSplatModuleLocal::ParseSpawnArguments({}, Path, Scale));
	EXPECT_NE(IConsoleManager::Get().FindConsoleObject(TEXT("Vornic.Splat.SpawnTest")), nullptr);

	// The spawn itself: an actor at the origin at the scale, or nothing left behind.
	UVornicGaussianSplatComponent* Spawned = VornicSplatSpawnTestCloud(Row("spawn.splat", 3), 2.0f);
	ASSERT_NE(Spawned, nullptr);
	EXPECT_EQ(Spawned->GetNumSplats(), 3);
	EXPECT_EQ(Spawned->GetOwner()->GetActorScale3D(), FVector(2.0));
	// The component hangs from the actor's root, so the scale set on the actor carries over to the
	// splats.
	EXPECT_EQ(Spawned->GetAttachParent(), Spawned->GetOwner()->GetRootComponent());
	// Counted after the first spawn, so that actor is included and a failed spawn must leave the
	// number unchanged.
	const int32 Before = World.GetWorld()->GetActorCount();
	EXPECT_EQ(VornicSplatSpawnTestCloud(Row("none.splat", 0), 1.0f), nullptr);
	EXPECT_EQ(World.GetWorld()->GetActorCount(), Before);
}

// Grass generators: how many cards a node and preset are tried with, cards landing on the covered
// node only (other scene nodes are ignored by the traces), each descendant covered in its own pass,
// traces spread over frames, and a second run reusing the first run's components.

#include "Async/TaskGraphInterfaces.h"
#include "../Play/GeometryFixture.h"
#include "../SceneNodes/NodeTestWorld.h"

#include "Components/InstancedStaticMeshComponent.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicGrassGenerator.h"
#include "Tests/GameThreadPump.h"

using namespace VornicNodeTests;

namespace
{
	class NodeGrassTest : public FNodeTest
	{
	protected:
		// A solid box node whose traces hit its top face.
		AVornic3DObjectNode* SpawnBox(const TCHAR* Name, const FVector& Min, const FVector& Max, AVornicTransformNode* Parent = nullptr)
		{
			AVornic3DObjectNode* Node = Spawn<AVornic3DObjectNode>(Name, Parent);
			UVornicStaticMeshComponent* Mesh = Node->GetStaticMeshComponent();
			EXPECT_NE(Mesh, nullptr);
			if (!Mesh)
			{
				return Node;
			}
			EXPECT_TRUE(Mesh->CreateMeshSectionWithoutUpate(0, MakeBoxGeometry(Min, Max)));
			bool bDone = false;
			Mesh->UpdateMeshCompAsync(FSimpleDelegate::CreateLambda([&bDone] { bDone = true; }));
			// Work done on other threads answers through the game-thread queue.
			VornicTests::RunFramesUntil([&bDone] { return bDone; }, [&] {
				FGameThreadQueue::WaitForWork(0.01);
				World->Tick();
			});
			EXPECT_TRUE(bDone);
			return Node;
		}

		static FVornicGrassPresetData MakePreset(const TCHAR* Name, float Density, std::initializer_list<int32> Widths)
		{
			FVornicGrassPresetData Preset;
			Preset.PresetName = Name;
			Preset.Density = Density;
			for (int32 Width : Widths)
			{
				FVornicGrassTextureData Texture;
				Texture.ImageWidth = Width;
				Preset.Textures.Add(Texture);
			}
			return Preset;
		}

		static int32 CountInstances(const FVornicGrassComponent& Drawing)
		{
			int32 Count = 0;
			for (const UInstancedStaticMeshComponent* Plants : Drawing.Objects)
			{
				Count += Plants->GetInstanceCount();
			}
			return Count;
		}
	};
}

TEST_F(NodeGrassTest, AttemptsFollowTheNodeRadiusTheDensitiesAndTheFirstPictureWidth)
{
	// Half size (300, 400, 0): radius 500, area pi * 250,000.
	const FBox Box(FVector(-300, -400, 0), FVector(300, 400, 0));
	struct FCase
	{
		float GeneratorDensity;
		float PresetDensity;
		int32 Width;
		int64 Attempts;
	};
	const FCase Cases[] = {
		{100.f, 100.f, 512, 1534}, // 1533.98 rounds up
		{100.f, 50.f, 512, 767},
		{0.f, 100.f, 512, 0},
		{100.f, 0.f, 512, 0},
		{100.f, 100.f, 0, 0}, // no width: nothing is drawn instead of dividing by zero
		{100.f, 100.f, -4, 0},
		{1e30f, 100.f, 1, 10000000}, // capped
		{1e30f, 250.f, 1, 25000000}, // the cap follows the preset's share
	};
	AVornicGrassGenerator* Generator = World->GetWorld()->SpawnActor<AVornicGrassGenerator>();
	for (const FCase& Case : Cases)
	{
		Generator->Density = Case.GeneratorDensity;
		EXPECT_EQ(Generator->CountAttempts(MakePreset(TEXT("P"), Case.PresetDensity, {Case.Width}), Box), Case.Attempts)
			<< Case.GeneratorDensity << " " << Case.PresetDensity << " " << Case.Width;
	}
	Generator->Density = 100.f;
	EXPECT_EQ(Generator->CountAttempts(MakePreset(TEXT("P"), 100.f, {}), Box), 0);
	EXPECT_EQ(Generator->CountAttempts(MakePreset(TEXT("P"), 100.f, {512}), FBox(ForceInit)), 0);
}

TEST_F(NodeGrassTest, CardsLandOnTheCoveredNodeAndEachChildInItsOwnPass)
{
	// A lawn under a roof that is not covered, and a step standing on the lawn as its child.
	AVornic3DObjectNode* Lawn = SpawnBox(TEXT("Lawn"), FVector(-300, -400, -10), FVector(300, 400, 0));
	AVornic3DObjectNode* Step = SpawnBox(TEXT("Step"), FVector(-50, -50, 0), FVector(50, 50, 40), Lawn);
	AVornic3DObjectNode* Roof = SpawnBox(TEXT("Roof"), FVector(-300, -400, 300), FVector(300, 400, 310));
	(void)Roof;

	const FVornicGrassPresetData Clover = MakePreset(TEXT("Clover"), 100.f, {256, 1024});
	const FVornicGrassPresetData Bare = MakePreset(TEXT("Bare"), 100.f, {0});
	AVornicGrassGenerator* Generator = World->GetWorld()->SpawnActor<AVornicGrassGenerator>();
	Generator->SetGeneratorName(TEXT("Meadow"));
	EXPECT_EQ(Generator->GetGeneratorName(), TEXT("Meadow"));
	Generator->SetData(100.f, {Clover, Bare, MakePreset(TEXT("Empty"), 100.f, {})}, {Lawn, nullptr});

	Generator->GenerateGrass();
	ASSERT_EQ(Generator->InstancedPlants.Num(), 3);
	const FVornicGrassComponent Drawing = Generator->GetPresetComponent(MakePreset(TEXT("CLOVER"), 100.f, {1, 2}));
	ASSERT_EQ(Drawing.Objects.Num(), 2) << "found by its pictures and its name ignoring case";
	EXPECT_TRUE(Generator->GetPresetComponent(MakePreset(TEXT("Clover"), 99.f, {256, 1024})).Objects.IsEmpty());
	for (const UInstancedStaticMeshComponent* Plants : Drawing.Objects)
	{
		EXPECT_EQ(Plants->GetOwner(), Generator);
		EXPECT_FALSE(Plants->CastShadow);
		EXPECT_FALSE(Plants->bCastDynamicShadow);
		EXPECT_EQ(Plants->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	}

	// Traces run a fixed number per frame, not all in the opening frame.
	const int64 LawnAttempts = Generator->CountAttempts(Clover, Lawn->GetOverallBoundingBox());
	const int64 StepAttempts = Generator->CountAttempts(Clover, Step->GetOverallBoundingBox());
	ASSERT_GT(StepAttempts, 0);
	EXPECT_EQ(Generator->GetPendingTraces(), LawnAttempts + StepAttempts) << "the width-0 and empty presets queue nothing";
	EXPECT_EQ(CountInstances(Drawing), 0);
	EXPECT_EQ(Generator->ProcessPendingTraces(100), LawnAttempts + StepAttempts - 100);
	EXPECT_EQ(CountInstances(Drawing), 100);
	for (int32 Frame = 0; Frame < 10 && Generator->GetPendingTraces() > 0; ++Frame)
	{
		World->Tick();
	}
	ASSERT_EQ(Generator->GetPendingTraces(), 0);

	// Every point lies inside the margins, so every trace hits: the roof is ignored, and the
	// lawn's own pass passes through the step.
	EXPECT_EQ(CountInstances(Drawing), LawnAttempts + StepAttempts);
	int64 OnStep = 0;
	for (const UInstancedStaticMeshComponent* Plants : Drawing.Objects)
	{
		for (int32 i = 0; i < Plants->GetInstanceCount(); ++i)
		{
			FTransform Card;
			ASSERT_TRUE(Plants->GetInstanceTransform(i, Card, true));
			const FVector At = Card.GetLocation();
			const bool bStep = FMath::IsNearlyEqual(At.Z, 40.0, 1e-3);
			ASSERT_TRUE(bStep || FMath::IsNearlyEqual(At.Z, 0.0, 1e-3)) << At.Z;
			OnStep += bStep;
			// The 256-pixel picture keeps 15 units from the edges, the 1024-pixel one 30.
			const double Inset = Plants == Drawing.Objects[0] ? 15.0 : 30.0;
			const FVector Half = bStep ? FVector(50, 50, 0) : FVector(300, 400, 0);
			EXPECT_LE(FMath::Abs(At.X), Half.X - Inset + 1e-6);
			EXPECT_LE(FMath::Abs(At.Y), Half.Y - Inset + 1e-6);
			const double Scale = Card.GetScale3D().X;
			EXPECT_TRUE(Scale >= 50.0 && Scale <= 70.0) << Scale;
			// The card stands upright on the flat top: its Y axis is the surface normal.
			EXPECT_TRUE(Card.GetRotation().GetAxisY().Equals(FVector(0, 0, 1), 1e-4));
		}
	}
	EXPECT_EQ(OnStep, StepAttempts) << "the step's grass comes from its own pass only";
	for (const UInstancedStaticMeshComponent* Plants : Drawing.Objects)
	{
		EXPECT_FALSE(Plants->bCastStaticShadow);
		EXPECT_FALSE(Plants->bCastVolumetricTranslucentShadow);
	}

	// A second run reuses the components and adds to them.
	Generator->GenerateGrass();
	EXPECT_EQ(Generator->InstancedPlants.Num(), 3);
	const FVornicGrassComponent Again = Generator->GetPresetComponent(Clover);
	EXPECT_EQ(Again.Objects, Drawing.Objects);
	Generator->ProcessPendingTraces(int64{1} << 40);
	EXPECT_EQ(CountInstances(Again), 2 * (LawnAttempts + StepAttempts));

	// A dense run takes several frames, a fixed number of traces each.
	Generator->Density = 1000.f;
	Generator->GenerateGrass();
	const int64 Dense = Generator->GetPendingTraces();
	ASSERT_GT(Dense, int64{AVornicGrassGenerator::TracesPerFrame});
	World->Tick();
	EXPECT_EQ(Generator->GetPendingTraces(), Dense - AVornicGrassGenerator::TracesPerFrame);
	Generator->ProcessPendingTraces(int64{1} << 40);
	Generator->Density = 100.f;

	// Empty lists change nothing.
	Generator->GenerateGrass(5.f, {}, {Lawn});
	Generator->GenerateGrass(5.f, {Clover}, {});
	EXPECT_EQ(Generator->Density, 100.f);
	EXPECT_EQ(Generator->GetPendingTraces(), 0);
}

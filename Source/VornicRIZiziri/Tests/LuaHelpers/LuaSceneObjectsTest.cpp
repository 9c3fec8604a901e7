// Scene objects that scripts make: curves with derived keys in the main package, and packages
// placed at a transform given in document space.
#include "../Play/PlayTestWorld.h"

#include "Data/VornicTransform.h"
#include "EngineUtils.h"
#include "EventsSystems/VornicEventManager.h"
#include "LuaHelpers/VornicLuaManager.h"
#include "Materials/VornicMaterial.h"
#include "SceneNodes/VornicCurveNode.h"
#include "Readers/VornicPlacementActor.h"
#include "SceneNodes/VornicDocumentNode.h"

using namespace VornicPlayTests;

namespace
{
	// Builds a world with a main document and a script manager wired to it by hand, since no event
	// manager set-up is run here to fill in its two pointers.
	struct FScriptScene
	{
		FScriptScene()
		{
			World.MakeMainDocument();
			Utils = NewObject<UVornicLuaManager>(World.GameState->EventManagerActor);
			Utils->EventManager = World.GameState->EventManagerActor;
			Utils->GameState = World.GameState;
		}

		FPlayWorld World;
		UVornicLuaManager* Utils = nullptr;
	};

	// Gives the keys in a fixed order: node, material, transform record. A missing part yields a
	// zero FGuid instead of a crash, so the caller's check for FGuid() reports it.
	TArray<FGuid> CurveKeys(AVornicCurveNode* Curve)
	{
		const AVornicMaterial* Material = Curve ? Curve->GetMaterial() : nullptr;
		return {Curve ? Curve->GetEntityGuid().Guid : FGuid(), Material ? Material->GetEntityGuid().Guid : FGuid(),
			Curve && Curve->GetVornicTransform() ? Curve->GetVornicTransform()->GetEntityGuid().Guid : FGuid()};
	}
}

TEST(LuaSceneObjects, CurvesGetTheSameDerivedKeysInTheSameOrder)
{
	TArray<TArray<FGuid>> Runs;
	// Each round builds a new scene and drops it at the end of the round, so keys made at random
	// would differ between the two rounds.
	for (int32 Run = 0; Run < 2; ++Run)
	{
		FScriptScene Scene;
		AVornicCurveNode* First = Scene.Utils->CreateCurve(TEXT("Path"), FLinearColor::Red, 2.5f, TEXT("Spline"));
		// Shares the first curve's name on purpose: keys derived from the name alone would collide
		// and leave fewer than six.
		AVornicCurveNode* Second = Scene.Utils->CreateCurve(TEXT("Path"), FLinearColor::Blue, 1.0f, TEXT("Linear"));
		ASSERT_NE(First, nullptr);
		ASSERT_NE(Second, nullptr);
		EXPECT_EQ(First->GetNodeName(), TEXT("Path"));
		ASSERT_NE(First->GetMaterial(), nullptr);
		EXPECT_EQ(First->GetMaterial()->GetMaterialName(), TEXT("Path_Material"));
		EXPECT_EQ(First->GetEntityGuid().PackageID, UVornicData::MainPackageID);
		// The key must also lead back to the same node through the scene's data, not merely be set
		// on it.
		EXPECT_EQ(Scene.World.GameState->GetVornicData()->GetUObjectEntity<AVornicCurveNode>(First->GetEntityGuid()), First);
		TArray<FGuid> Keys = CurveKeys(First);
		Keys.Append(CurveKeys(Second));
		// Six different keys: node, material and transform record of each curve.
		TSet<FGuid> Distinct(Keys);
		EXPECT_EQ(Distinct.Num(), 6);
		EXPECT_FALSE(Distinct.Contains(FGuid()));
		Runs.Add(Keys);
	}
	// Array equality compares position by position, so the same six keys in another order fail
	// too.
	EXPECT_EQ(Runs[0], Runs[1]);
}

TEST(LuaSceneObjects, PackagesArePlacedAtTheirDocumentTransform)
{
	FScriptScene Scene;
	// The arguments are rotation, translation, scale.
	FTransform At(FQuat::Identity, FVector(1.0, 0.0, 0.0), FVector(1.0));
	Scene.Utils->ImportVRPackage(TEXT("/scenes/part.vrsim"), At);
	TArray<AVornicPlacementActor*> Placed;
	// The world is not ticked after the import, so the placement actor has to exist as soon as the
	// call returns.
	for (TActorIterator<AVornicPlacementActor> It(Scene.World.GetWorld()); It; ++It)
	{
		Placed.Add(*It);
	}
	ASSERT_EQ(Placed.Num(), 1);
	ASSERT_NE(Placed[0]->TheDocument, nullptr);
	EXPECT_TRUE(Placed[0]->TheDocument->IsReadStarted());
	EXPECT_EQ(Placed[0]->SourcePath, TEXT("/scenes/part.vrsim"));
	EXPECT_FALSE(Placed[0]->bKeepNodeLocation);
	EXPECT_TRUE(Placed[0]->bMakeGrabbable);
	// One metre along the document's X is 100 units along the engine's negative X; scale 1 keeps
	// the package's own size.
	EXPECT_NEAR(Placed[0]->GetActorLocation().X, -100.0, 1e-6);
	EXPECT_NEAR(Placed[0]->GetActorScale3D().X, 1.0, 1e-6);
	EXPECT_NEAR(Placed[0]->GetActorScale3D().Z, 1.0, 1e-6);
}

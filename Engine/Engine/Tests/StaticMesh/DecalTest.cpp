// Decals: the projection box gives the bounds; fades run on the engine clock and may end the owner.

#include "Components/DecalComponent.h"
#include "Engine/DecalActor.h"
#include "Engine/World.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

TEST(FDecalTest, BoundsFadesAndMaterials)
{
	FTestWorld::FOptions Options;
	Options.bScanContent = false;
	FTestWorld Test(Options);
	ADecalActor* Actor = Test.GetWorld()->SpawnActor<ADecalActor>(FVector(100, 0, 0), FRotator(0, 90, 0));
	ASSERT_NE(Actor, nullptr);
	UDecalComponent* Decal = Actor->GetDecal();
	ASSERT_NE(Decal, nullptr);
	Decal->DecalSize = FVector(10, 20, 30);
	Decal->UpdateBounds();
	// Yaw 90: the box's X and Y swap in the world.
	EXPECT_TRUE(Decal->Bounds.BoxExtent.Equals(FVector(20, 10, 30), 1e-6));
	EXPECT_TRUE(Decal->GetTransformIncludingDecalSize().GetScale3D().Equals(FVector(10, 20, 30)));

	UMaterial* Material = NewObject<UMaterial>(GetTransientPackage());
	Actor->SetDecalMaterial(Material);
	UMaterialInstanceDynamic* MID = Decal->CreateDynamicMaterialInstance();
	ASSERT_NE(MID, nullptr);
	EXPECT_EQ(Decal->GetDecalMaterial(), MID);
	EXPECT_EQ(Decal->CreateDynamicMaterialInstance(), MID);

	// Fade out after half a second over one second, then the owner goes.
	TWeakObjectPtr<ADecalActor> Weak(Actor);
	Decal->SetFadeOut(0.5f, 1.f, true);
	Test.TickFor(0.25f);
	EXPECT_FLOAT_EQ(Decal->GetFadeAlpha(), 1.f);
	Test.TickFor(0.75f);
	EXPECT_NEAR(Decal->GetFadeAlpha(), 0.5f, 0.05f);
	Test.TickFor(1.f);
	EXPECT_FALSE(Weak.IsValid() && !Weak->IsActorBeingDestroyed());
}

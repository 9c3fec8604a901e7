// Collision settings of primitives, profiles, shape sizes, static mesh data, sockets and materials.

#include "CollisionTestWorld.h"

#include "Engine/CollisionProfile.h"
#include "Engine/StaticMeshSocket.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"

using FComponentSettingsTest = FCollisionTestWorld;

TEST_F(FComponentSettingsTest, ProfilesApplyTheirPresets)
{
	struct FCase
	{
		const TCHAR* Profile;
		ECollisionEnabled::Type Enabled;
		ECollisionChannel ObjectType;
		ECollisionResponse ToVisibility;
		ECollisionResponse ToPawn;
	};
	const FCase Cases[] = {
		{TEXT("NoCollision"), ECollisionEnabled::NoCollision, ECC_WorldStatic, ECR_Ignore, ECR_Ignore},
		{TEXT("BlockAll"), ECollisionEnabled::QueryAndPhysics, ECC_WorldStatic, ECR_Block, ECR_Block},
		{TEXT("BlockAllDynamic"), ECollisionEnabled::QueryAndPhysics, ECC_WorldDynamic, ECR_Block, ECR_Block},
		{TEXT("OverlapAll"), ECollisionEnabled::QueryOnly, ECC_WorldStatic, ECR_Overlap, ECR_Overlap},
		{TEXT("OverlapAllDynamic"), ECollisionEnabled::QueryOnly, ECC_WorldDynamic, ECR_Overlap, ECR_Overlap},
		{TEXT("Pawn"), ECollisionEnabled::QueryAndPhysics, ECC_Pawn, ECR_Ignore, ECR_Block},
		{TEXT("Trigger"), ECollisionEnabled::QueryOnly, ECC_WorldDynamic, ECR_Ignore, ECR_Overlap},
		{TEXT("PhysicsActor"), ECollisionEnabled::QueryAndPhysics, ECC_PhysicsBody, ECR_Block, ECR_Block},
		{TEXT("UI"), ECollisionEnabled::QueryOnly, ECC_WorldDynamic, ECR_Block, ECR_Overlap},
	};
	UBoxComponent* Box = NewObject<UBoxComponent>(SpawnEmpty());
	for (const FCase& C : Cases)
	{
		Box->SetCollisionProfileName(FName(C.Profile));
		EXPECT_EQ(Box->GetCollisionProfileName(), FName(C.Profile));
		EXPECT_EQ(Box->GetCollisionEnabled(), C.Enabled);
		EXPECT_EQ(Box->GetCollisionObjectType(), C.ObjectType);
		EXPECT_EQ(Box->GetCollisionResponseToChannel(ECC_Visibility), C.ToVisibility);
		EXPECT_EQ(Box->GetCollisionResponseToChannel(ECC_Pawn), C.ToPawn);
	}
	// An unknown profile changes nothing; a hand-made change makes the profile "Custom".
	Box->SetCollisionProfileName(FName(TEXT("NoSuchProfile")));
	EXPECT_EQ(Box->GetCollisionProfileName(), FName(TEXT("UI")));
	Box->SetCollisionObjectType(ECC_GameTraceChannel2);
	EXPECT_EQ(Box->GetCollisionProfileName(), FName(TEXT("Custom")));
	EXPECT_EQ(Box->GetCollisionObjectType(), ECC_GameTraceChannel2);
	// Defaults of the component kinds.
	EXPECT_EQ(NewObject<USphereComponent>(SpawnEmpty())->GetCollisionProfileName(), FName(TEXT("OverlapAllDynamic")));
	UStaticMeshComponent* MeshComp = NewObject<UStaticMeshComponent>(SpawnEmpty());
	EXPECT_EQ(MeshComp->GetCollisionProfileName(), FName(TEXT("BlockAllDynamic")));
	EXPECT_FALSE(MeshComp->GetGenerateOverlapEvents());
	// Channel numbering as the engine has it.
	EXPECT_EQ(int32(ECC_Destructible), 7);
	EXPECT_EQ(int32(ECC_EngineTraceChannel1), 8);
	EXPECT_EQ(int32(ECC_GameTraceChannel1), 14);
	EXPECT_EQ(int32(ECC_GameTraceChannel18), 31);
}

TEST_F(FComponentSettingsTest, ShapeSizesFollowScale)
{
	AActor* Actor = SpawnEmpty();
	UBoxComponent* Box = AddComponent<UBoxComponent>(Actor, FVector::ZeroVector);
	Box->SetBoxExtent(FVector(-10, 20, 30));
	EXPECT_EQ(Box->GetUnscaledBoxExtent(), FVector(10, 20, 30));
	Box->SetWorldScale3D(FVector(2, -1, 0.5));
	EXPECT_EQ(Box->GetScaledBoxExtent(), FVector(20, 20, 15));
	USphereComponent* Sphere = AddComponent<USphereComponent>(Actor, FVector::ZeroVector);
	Sphere->SetSphereRadius(10);
	EXPECT_FLOAT_EQ(Sphere->GetScaledSphereRadius(), 5.f); // the smallest scale of the parent
	UCapsuleComponent* Capsule = NewObject<UCapsuleComponent>(Actor);
	Capsule->SetCapsuleSize(30, 10);
	EXPECT_EQ(Capsule->GetUnscaledCapsuleHalfHeight(), 30.f);
	EXPECT_EQ(Capsule->GetUnscaledCapsuleHalfHeight_WithoutHemisphere(), 0.f);
}

TEST_F(FComponentSettingsTest, StaticMeshDataSocketsAndMaterials)
{
	UStaticMesh* Mesh = NewObject<UStaticMesh>(World);
	const TArray<FVector3f> V = {FVector3f(0, 0, 0), FVector3f(100, 0, 0), FVector3f(0, 100, 0), FVector3f(0, 0, 100)};
	// Refused: an index out of range, a count that is not a multiple of three, a section too long.
	EXPECT_FALSE(Mesh->BuildFromArrays(V, {0, 1, 4}));
	EXPECT_FALSE(Mesh->BuildFromArrays(V, {0, 1}));
	FStaticMeshSection TooLong;
	TooLong.NumTriangles = 3;
	EXPECT_FALSE(Mesh->BuildFromArrays(V, {0, 1, 2, 0, 2, 3}, {TooLong}));
	EXPECT_EQ(Mesh->GetNumVertices(), 0);
	FStaticMeshSection First, Second;
	First.NumTriangles = 1;
	Second.FirstIndex = 3;
	Second.NumTriangles = 1;
	Second.MaterialIndex = 1;
	ASSERT_TRUE(Mesh->BuildFromArrays(V, {0, 1, 2, 0, 2, 3}, {First, Second}));
	EXPECT_EQ(Mesh->GetNumTriangles(), 2);
	EXPECT_EQ(Mesh->GetNumSections(), 2);
	EXPECT_EQ(Mesh->StaticMaterials.Num(), 2);
	EXPECT_TRUE(Mesh->GetBoundingBox().Equals(FBox(FVector(0, 0, 0), FVector(100, 100, 100))));
	ASSERT_NE(Mesh->GetTriangleMeshCollision(), nullptr);
	Mesh->StaticMaterials[1].MaterialSlotName = FName(TEXT("Glass"));
	Mesh->AddSocket(FName(TEXT("Tip")), FTransform(FRotator(0, 90, 0), FVector(0, 0, 100)));

	AActor* Actor = nullptr;
	UStaticMeshComponent* Comp = SpawnMesh(Mesh, FVector(1000, 0, 0), &Actor);
	EXPECT_EQ(Comp->GetStaticMesh(), Mesh);
	EXPECT_FALSE(Comp->SetStaticMesh(Mesh));
	EXPECT_TRUE(Comp->DoesSocketExist(FName(TEXT("Tip"))));
	EXPECT_FALSE(Comp->DoesSocketExist(FName(TEXT("Nope"))));
	EXPECT_TRUE(Comp->HasAnySockets());
	Comp->SetWorldScale3D(FVector(2));
	const FTransform Tip = Comp->GetSocketTransform(FName(TEXT("Tip")));
	EXPECT_TRUE(Tip.GetLocation().Equals(FVector(1000, 0, 200), 1e-6));
	EXPECT_NEAR(Tip.Rotator().Yaw, 90.0, 1e-6);
	EXPECT_TRUE(Comp->GetSocketTransform(FName(TEXT("Tip")), RTS_Component).GetLocation().Equals(FVector(0, 0, 100), 1e-6));
	EXPECT_TRUE(Comp->Bounds.GetBox().Equals(FBox(FVector(1000, 0, 0), FVector(1200, 200, 200)), 1e-6));

	// Materials per slot: the mesh's, then overrides, and dynamic instances on a slot.
	UMaterial* Base = NewObject<UMaterial>(World);
	Base->SetScalarParameterDefault(FName(TEXT("Alpha")), 1.f);
	Mesh->SetMaterial(0, Base);
	EXPECT_EQ(Comp->GetNumMaterials(), 2);
	EXPECT_EQ(Comp->GetMaterial(0), Base);
	EXPECT_EQ(Comp->GetMaterial(1), nullptr);
	EXPECT_EQ(Comp->GetMaterialIndex(FName(TEXT("Glass"))), 1);
	UMaterial* Other = NewObject<UMaterial>(World);
	Comp->SetMaterialByName(FName(TEXT("Glass")), Other);
	EXPECT_EQ(Comp->GetMaterial(1), Other);
	Comp->SetMaterial(5, Other);
	EXPECT_EQ(Comp->GetMaterial(5), nullptr);
	UMaterialInstanceDynamic* MID = Comp->CreateAndSetMaterialInstanceDynamic(0);
	ASSERT_NE(MID, nullptr);
	EXPECT_EQ(Comp->GetMaterial(0), MID);
	EXPECT_EQ(MID->GetBaseMaterial(), Base);
	EXPECT_EQ(Comp->CreateAndSetMaterialInstanceDynamic(0), MID);
	EXPECT_EQ(Comp->CreateAndSetMaterialInstanceDynamic(7), nullptr);
	Comp->SetScalarParameterValueOnMaterials(FName(TEXT("Alpha")), 0.5f);
	EXPECT_EQ(MID->K2_GetScalarParameterValue(FName(TEXT("Alpha"))), 0.5f);
	// A dynamic instance made elsewhere stays in its slot and takes the value itself.
	UMaterialInstanceDynamic* Shared = UMaterialInstanceDynamic::Create(Base, World);
	Comp->SetMaterial(1, Shared);
	Comp->SetScalarParameterValueOnMaterials(FName(TEXT("Alpha")), 0.25f);
	EXPECT_EQ(Comp->GetMaterial(1), Shared);
	EXPECT_EQ(Shared->K2_GetScalarParameterValue(FName(TEXT("Alpha"))), 0.25f);
	// A static component in a game world keeps its mesh.
	Comp->SetMobility(EComponentMobility::Static);
	EXPECT_FALSE(Comp->SetStaticMesh(nullptr));
}

// Line traces, sweeps and overlaps of the world against boxes, spheres, capsules and triangle meshes.

#include "CollisionTestWorld.h"

#include "Components/InstancedStaticMeshComponent.h"
#include "CollisionQueryParams.h"
#include "CollisionShape.h"
#include "Engine/HitResult.h"
#include "Engine/OverlapResult.h"

namespace
{
	constexpr double Tol = 1e-3;
}

using FWorldQueryTest = FCollisionTestWorld;

TEST_F(FWorldQueryTest, LineTraceHitsBoxAndFillsTheHit)
{
	AActor* Owner = nullptr;
	UBoxComponent* Box = SpawnBox(FVector(200, 0, 0), FVector(50, 50, 50), FName(TEXT("BlockAll")), &Owner);
	FHitResult Hit;
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(1000, 0, 0), ECC_Visibility));
	EXPECT_TRUE(Hit.bBlockingHit);
	EXPECT_FALSE(Hit.bStartPenetrating);
	EXPECT_NEAR(Hit.Time, 0.15, 1e-6);
	EXPECT_NEAR(Hit.Distance, 150.0, Tol);
	EXPECT_TRUE(Hit.ImpactPoint.Equals(FVector(150, 0, 0), Tol));
	EXPECT_TRUE(Hit.Location.Equals(Hit.ImpactPoint, Tol));
	EXPECT_TRUE(Hit.ImpactNormal.Equals(FVector(-1, 0, 0), Tol));
	EXPECT_TRUE(Hit.Normal.Equals(FVector(-1, 0, 0), Tol));
	EXPECT_EQ(Hit.TraceStart, FVector::ZeroVector);
	EXPECT_EQ(Hit.TraceEnd, FVector(1000, 0, 0));
	EXPECT_EQ(Hit.GetActor(), Owner);
	EXPECT_EQ(Hit.GetComponent(), Box);
	EXPECT_EQ(Hit.HitObjectHandle.FetchActor(), Owner);
	EXPECT_EQ(Hit.FaceIndex, INDEX_NONE);

	// Rotated box: the face normal turns with it.
	Box->SetWorldRotation(FRotator(0, 45, 0));
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(1000, 0, 0), ECC_Visibility));
	EXPECT_NEAR(Hit.ImpactPoint.X, 200 - 50 * FMath::Sqrt(2.0), Tol);
}

TEST_F(FWorldQueryTest, MissesAndFiltering)
{
	AActor* Near = nullptr;
	AActor* Far = nullptr;
	SpawnBox(FVector(200, 0, 0), FVector(50), FName(TEXT("BlockAll")), &Near);
	UBoxComponent* FarBox = SpawnBox(FVector(600, 0, 0), FVector(50), FName(TEXT("BlockAll")), &Far);
	FHitResult Hit;
	// Beside, short of, and away from the boxes.
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(0, 60, 0), FVector(1000, 60, 0), ECC_Visibility));
	EXPECT_FALSE(Hit.bBlockingHit);
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(140, 0, 0), ECC_Visibility));
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(-1000, 0, 0), ECC_Visibility));

	// Ignored actor: the trace goes through to the one behind.
	FCollisionQueryParams Params(SCENE_QUERY_STAT(Test), false, Near);
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(1000, 0, 0), ECC_Visibility, Params));
	EXPECT_EQ(Hit.GetActor(), Far);
	FCollisionQueryParams IgnoreComponent;
	IgnoreComponent.AddIgnoredComponent(FarBox);
	IgnoreComponent.AddIgnoredActor(Near);
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(1000, 0, 0), ECC_Visibility, IgnoreComponent));

	// Responses: ignoring the channel hides the box from it; disabled collision hides it from all.
	FarBox->SetCollisionResponseToChannel(ECC_Camera, ECR_Ignore);
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(1000, 0, 0), ECC_Camera, Params));
	EXPECT_TRUE(World->LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(1000, 0, 0), ECC_Visibility, Params));
	FarBox->SetCollisionEnabled(ECollisionEnabled::PhysicsOnly);
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(1000, 0, 0), ECC_Visibility, Params));
	FarBox->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	EXPECT_TRUE(World->LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(1000, 0, 0), ECC_Visibility, Params));
	// The query's own responses: only WorldDynamic objects block it, and the boxes are WorldStatic.
	FCollisionResponseParams OnlyDynamic(ECR_Ignore);
	OnlyDynamic.CollisionResponse.SetResponse(ECC_WorldDynamic, ECR_Block);
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(1000, 0, 0), ECC_Visibility, FCollisionQueryParams::DefaultQueryParam, OnlyDynamic));
}

TEST_F(FWorldQueryTest, MultiTraceReportsOverlapsUpToTheFirstBlock)
{
	UBoxComponent* Overlap1 = SpawnBox(FVector(100, 0, 0), FVector(10), FName(TEXT("OverlapAll")));
	UBoxComponent* Block = SpawnBox(FVector(300, 0, 0), FVector(10));
	UBoxComponent* Overlap2 = SpawnBox(FVector(200, 0, 0), FVector(10), FName(TEXT("OverlapAll")));
	SpawnBox(FVector(400, 0, 0), FVector(10), FName(TEXT("OverlapAll")));
	SpawnBox(FVector(500, 0, 0), FVector(10));
	TArray<FHitResult> Hits;
	ASSERT_TRUE(World->LineTraceMultiByChannel(Hits, FVector::ZeroVector, FVector(1000, 0, 0), ECC_Visibility));
	ASSERT_EQ(Hits.Num(), 3);
	EXPECT_EQ(Hits[0].GetComponent(), Overlap1);
	EXPECT_FALSE(Hits[0].bBlockingHit);
	EXPECT_EQ(Hits[1].GetComponent(), Overlap2);
	EXPECT_EQ(Hits[2].GetComponent(), Block);
	EXPECT_TRUE(Hits[2].bBlockingHit);
	EXPECT_EQ(FHitResult::GetNumBlockingHits(Hits), 1);

	// Without a block the multi trace returns false with every overlap.
	ASSERT_FALSE(World->LineTraceMultiByChannel(Hits, FVector(0, 0, 0), FVector(250, 0, 0), ECC_Visibility));
	EXPECT_EQ(Hits.Num(), 2);
	// A single trace does not stop at overlaps.
	FHitResult Hit;
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(1000, 0, 0), ECC_Visibility));
	EXPECT_EQ(Hit.GetComponent(), Block);
}

TEST_F(FWorldQueryTest, ObjectTypeTraces)
{
	UBoxComponent* StaticBox = SpawnBox(FVector(300, 0, 0), FVector(10));
	UBoxComponent* DynamicBox = SpawnBox(FVector(100, 0, 0), FVector(10), FName(TEXT("BlockAllDynamic")));
	UBoxComponent* PawnBox = SpawnBox(FVector(200, 0, 0), FVector(10), FName(TEXT("Pawn")));
	FHitResult Hit;
	FCollisionObjectQueryParams Objects;
	Objects.AddObjectTypesToQuery(ECC_WorldStatic);
	Objects.AddObjectTypesToQuery(ECC_PhysicsBody);
	ASSERT_TRUE(World->LineTraceSingleByObjectType(Hit, FVector::ZeroVector, FVector(1000, 0, 0), Objects));
	EXPECT_EQ(Hit.GetComponent(), StaticBox);
	EXPECT_TRUE(Hit.bBlockingHit);
	TArray<FHitResult> Hits;
	ASSERT_TRUE(World->LineTraceMultiByObjectType(Hits, FVector::ZeroVector, FVector(1000, 0, 0), FCollisionObjectQueryParams(FCollisionObjectQueryParams::AllObjects)));
	ASSERT_EQ(Hits.Num(), 3);
	EXPECT_EQ(Hits[0].GetComponent(), DynamicBox);
	EXPECT_EQ(Hits[1].GetComponent(), PawnBox);
	EXPECT_EQ(Hits[2].GetComponent(), StaticBox);
	// Object types named the scripting way.
	TArray<TEnumAsByte<EObjectTypeQuery>> Types;
	Types.Add(UEngineTypes::ConvertToObjectType(ECC_Pawn));
	ASSERT_TRUE(World->LineTraceSingleByObjectType(Hit, FVector::ZeroVector, FVector(1000, 0, 0), FCollisionObjectQueryParams(Types)));
	EXPECT_EQ(Hit.GetComponent(), PawnBox);
}

TEST_F(FWorldQueryTest, TraceStartingInsideConvexShapes)
{
	UBoxComponent* Box = SpawnBox(FVector::ZeroVector, FVector(50));
	FHitResult Hit;
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(10, 0, 0), FVector(500, 0, 0), ECC_Visibility));
	EXPECT_TRUE(Hit.bStartPenetrating);
	EXPECT_EQ(Hit.Time, 0.f);
	EXPECT_EQ(Hit.GetComponent(), Box);
	FCollisionQueryParams NoInitial;
	NoInitial.bFindInitialOverlaps = false;
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(10, 0, 0), FVector(500, 0, 0), ECC_Visibility, NoInitial));
}

TEST_F(FWorldQueryTest, SpheresAndCapsules)
{
	AActor* A = SpawnEmpty();
	USphereComponent* Sphere = AddComponent<USphereComponent>(A, FVector(0, 300, 0));
	Sphere->SetSphereRadius(25);
	Sphere->SetCollisionProfileName(FName(TEXT("BlockAll")));
	AActor* B = SpawnEmpty();
	UCapsuleComponent* Capsule = AddComponent<UCapsuleComponent>(B, FVector(0, -300, 0));
	Capsule->SetCapsuleSize(20, 80);
	Capsule->SetCollisionProfileName(FName(TEXT("Pawn")));
	FHitResult Hit;
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(0, 0, 0), FVector(0, 1000, 0), ECC_WorldStatic));
	EXPECT_TRUE(Hit.ImpactPoint.Equals(FVector(0, 275, 0), Tol));
	EXPECT_TRUE(Hit.ImpactNormal.Equals(FVector(0, -1, 0), Tol));
	// Pawns ignore the visibility channel: the capsule is found on WorldStatic only.
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(0, 0, 70), FVector(0, -1000, 70), ECC_Visibility));
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(0, 0, 70), FVector(0, -1000, 70), ECC_WorldStatic));
	// Height 70 lies on the upper cap (cap centre at 60, radius 20).
	EXPECT_NEAR(Hit.ImpactPoint.Y, -300 + FMath::Sqrt(20.0 * 20.0 - 10.0 * 10.0), Tol);
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(0, 0, 0), FVector(0, -1000, 0), ECC_WorldStatic));
	EXPECT_TRUE(Hit.ImpactPoint.Equals(FVector(0, -280, 0), Tol));
}

TEST_F(FWorldQueryTest, ComplexTracesAgainstTriangleMeshes)
{
	UStaticMesh* Mesh = MakeCubeMesh(100, 20);
	AActor* MeshActor = nullptr;
	UStaticMeshComponent* MeshComp = SpawnMesh(Mesh, FVector(500, 0, 0), &MeshActor);
	FHitResult Hit;
	// Simple collision is the bounds box: the hole does not exist for it.
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(1000, 0, 0), FVector(0, 0, 0), ECC_Visibility));
	EXPECT_NEAR(Hit.ImpactPoint.X, 600, Tol);
	// Complex: through the hole in the +X face to the back face of the -X wall, from inside.
	FCollisionQueryParams Complex(SCENE_QUERY_STAT(Complex), true);
	Complex.bReturnFaceIndex = true;
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(1000, 0, 0), FVector(0, 0, 0), ECC_Visibility, Complex));
	EXPECT_NEAR(Hit.ImpactPoint.X, 400, Tol);
	EXPECT_TRUE(Hit.ImpactNormal.Equals(FVector(1, 0, 0), Tol));
	EXPECT_EQ(Hit.GetActor(), MeshActor);
	EXPECT_EQ(Hit.FaceIndex / 2, 4); // the -X quad is the fifth
	// Outside the hole the +X wall is hit from its front.
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(1000, 50, 50), FVector(0, 50, 50), ECC_Visibility, Complex));
	EXPECT_NEAR(Hit.ImpactPoint.X, 600, Tol);
	EXPECT_TRUE(Hit.ImpactNormal.Equals(FVector(1, 0, 0), Tol));
	// Back faces: from inside the closed part of the mesh; single-sided meshes let the ray out.
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(500, 0, 0), FVector(500, 0, 1000), ECC_Visibility, Complex));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 100, Tol);
	EXPECT_TRUE(Hit.ImpactNormal.Equals(FVector(0, 0, -1), Tol));
	Mesh->SetDoubleSidedGeometry(false);
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(500, 0, 0), FVector(500, 0, 1000), ECC_Visibility, Complex));
	Mesh->SetDoubleSidedGeometry(true);
	// Scaled and turned: the mesh's triangles follow the component's transform.
	MeshComp->SetWorldScale3D(FVector(2, 1, 1));
	MeshComp->SetWorldRotation(FRotator(0, 90, 0));
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(500, 1000, 50), FVector(500, 0, 50), ECC_Visibility, Complex));
	EXPECT_NEAR(Hit.ImpactPoint.Y, 200, Tol);
	EXPECT_TRUE(Hit.ImpactNormal.Equals(FVector(0, 1, 0), Tol));
	// Squashed flat (no height at all): a square at the component's height, hit from above and below
	// where its scaled faces lie.
	MeshComp->SetWorldScale3D(FVector(2, 1, 0));
	for (const double From : {500.0, -500.0})
	{
		ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(500, 150, From), FVector(500, 150, -From), ECC_Visibility, Complex)) << From;
		EXPECT_NEAR(Hit.ImpactPoint.Z, 0, Tol) << From;
		EXPECT_TRUE(Hit.ImpactNormal.Equals(FVector(0, 0, From > 0 ? 1 : -1), Tol)) << From;
	}
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(500, 250, 500), FVector(500, 250, -500), ECC_Visibility, Complex)) << "beyond the scaled side";
}

TEST_F(FWorldQueryTest, SphereBoxAndCapsuleSweeps)
{
	UBoxComponent* Box = SpawnBox(FVector(200, 0, 0), FVector(50));
	FHitResult Hit;
	// Sphere onto the face: its centre stops one radius before it.
	ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector::ZeroVector, FVector(400, 0, 0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(10)));
	EXPECT_EQ(Hit.GetComponent(), Box);
	EXPECT_NEAR(Hit.Location.X, 140, Tol);
	EXPECT_NEAR(Hit.Time, 140.0 / 400.0, 1e-5);
	EXPECT_NEAR(Hit.Distance, 140, Tol);
	EXPECT_TRUE(Hit.ImpactPoint.Equals(FVector(150, 0, 0), Tol));
	EXPECT_TRUE(Hit.Normal.Equals(FVector(-1, 0, 0), Tol));
	EXPECT_FALSE(Hit.bStartPenetrating);
	// Sphere grazing the box's edge: the normal points from the edge to the centre.
	ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector(0, 55, 0), FVector(400, 55, 0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(10)));
	const double ExpectedX = 150 - FMath::Sqrt(100.0 - 25.0);
	EXPECT_NEAR(Hit.Location.X, ExpectedX, 1e-2);
	EXPECT_TRUE(Hit.Normal.Equals(FVector(ExpectedX - 150, 5, 0).GetSafeNormal(), 1e-2));
	// A sphere that passes beside the box misses; a line-sized shape behaves as a line trace.
	EXPECT_FALSE(World->SweepSingleByChannel(Hit, FVector(0, 61, 0), FVector(400, 61, 0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(10)));
	ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector::ZeroVector, FVector(400, 0, 0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(0)));
	EXPECT_NEAR(Hit.Location.X, 150, Tol);
	// A box turned 45 degrees reaches the face with its corner.
	ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector::ZeroVector, FVector(400, 0, 0), FRotator(0, 45, 0).Quaternion(), ECC_Visibility, FCollisionShape::MakeBox(FVector(10))));
	EXPECT_NEAR(Hit.Location.X, 150 - 10 * FMath::Sqrt(2.0), 1e-2);
	EXPECT_TRUE(Hit.ImpactNormal.Equals(FVector(-1, 0, 0), 1e-3));
	// A capsule lying along Y sweeps down onto the box top.
	ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector(200, 0, 300), FVector(200, 0, -300), FRotator(0, 0, 90).Quaternion(), ECC_Visibility, FCollisionShape::MakeCapsule(10, 40)));
	EXPECT_NEAR(Hit.Location.Z, 60, 1e-2);
	EXPECT_TRUE(Hit.ImpactNormal.Equals(FVector(0, 0, 1), 1e-3));
}

TEST_F(FWorldQueryTest, SweepStartingInPenetration)
{
	SpawnBox(FVector::ZeroVector, FVector(50));
	FHitResult Hit;
	ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector(0, 0, 55), FVector(0, 0, 300), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(10)));
	EXPECT_TRUE(Hit.bStartPenetrating);
	EXPECT_TRUE(Hit.bBlockingHit);
	EXPECT_EQ(Hit.Time, 0.f);
	EXPECT_NEAR(Hit.PenetrationDepth, 5.0, 1e-3);
	EXPECT_TRUE(Hit.Normal.Equals(FVector(0, 0, 1), 1e-3));
	// Deep inside: the shortest way out.
	ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector(0, 40, 0), FVector(0, 40, 10), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeBox(FVector(5))));
	EXPECT_TRUE(Hit.bStartPenetrating);
	EXPECT_NEAR(Hit.PenetrationDepth, 15.0, 1e-3);
	EXPECT_TRUE(Hit.Normal.Equals(FVector(0, 1, 0), 1e-3));
	FCollisionQueryParams NoInitial;
	NoInitial.bFindInitialOverlaps = false;
	EXPECT_FALSE(World->SweepSingleByChannel(Hit, FVector(0, 0, 55), FVector(0, 0, 300), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(10), NoInitial));
}

TEST_F(FWorldQueryTest, SweepsAgainstTriangleMeshes)
{
	UStaticMesh* Mesh = MakeCubeMesh(100);
	SpawnMesh(Mesh, FVector::ZeroVector);
	FCollisionQueryParams Complex(SCENE_QUERY_STAT(Complex), true);
	Complex.bReturnFaceIndex = true;
	FHitResult Hit;
	// A capsule dropped on the top face stands on it.
	ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector(30, 20, 400), FVector(30, 20, 0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeCapsule(20, 60), Complex));
	EXPECT_NEAR(Hit.Location.Z, 160, 1e-2);
	EXPECT_TRUE(Hit.ImpactNormal.Equals(FVector(0, 0, 1), 1e-4));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 100, 1e-2);
	EXPECT_EQ(Hit.FaceIndex / 2, 1);
	// From inside a two-sided mesh a sphere reaches the top from below: the reported face normal
	// faces the sweep (against it), not the stored outward one.
	ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector(0, 0, 0), FVector(0, 0, 300), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(10), Complex));
	EXPECT_NEAR(Hit.Location.Z, 90, 1e-2);
	EXPECT_TRUE(Hit.ImpactNormal.Equals(FVector(0, 0, -1), 1e-4));
	// Starting across the top wall from inside: pushed back down, out of the wall.
	ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector(0, 0, 95), FVector(0, 0, 300), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(10), Complex));
	EXPECT_TRUE(Hit.bStartPenetrating);
	EXPECT_NEAR(Hit.PenetrationDepth, 5.0, 1e-3);
	EXPECT_TRUE(Hit.Normal.Equals(FVector(0, 0, -1), 1e-4));
	// Sweeps that miss the mesh.
	EXPECT_FALSE(World->SweepSingleByChannel(Hit, FVector(0, 200, 400), FVector(0, 200, -400), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeBox(FVector(20)), Complex));
}

TEST_F(FWorldQueryTest, MultiSweepSortedAndOverlapQueries)
{
	UBoxComponent* Overlap = SpawnBox(FVector(100, 0, 0), FVector(10), FName(TEXT("OverlapAll")));
	UBoxComponent* Block = SpawnBox(FVector(200, 0, 0), FVector(10));
	TArray<FHitResult> Hits;
	ASSERT_TRUE(World->SweepMultiByChannel(Hits, FVector::ZeroVector, FVector(400, 0, 0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(5)));
	ASSERT_EQ(Hits.Num(), 2);
	EXPECT_EQ(Hits[0].GetComponent(), Overlap);
	EXPECT_EQ(Hits[1].GetComponent(), Block);
	EXPECT_LT(Hits[0].Time, Hits[1].Time);

	TArray<FOverlapResult> Overlaps;
	EXPECT_TRUE(World->OverlapMultiByChannel(Overlaps, FVector(150, 0, 0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(45)));
	EXPECT_EQ(Overlaps.Num(), 2);
	EXPECT_FALSE(World->OverlapMultiByChannel(Overlaps, FVector(120, 0, 0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(15)));
	ASSERT_EQ(Overlaps.Num(), 1);
	EXPECT_EQ(Overlaps[0].GetComponent(), Overlap);
	EXPECT_FALSE(Overlaps[0].bBlockingHit);
	EXPECT_TRUE(World->OverlapAnyTestByChannel(FVector(200, 0, 20), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeBox(FVector(5, 5, 11))));
	EXPECT_FALSE(World->OverlapAnyTestByChannel(FVector(200, 0, 20), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeBox(FVector(5, 5, 9))));
	FCollisionObjectQueryParams Statics(ECC_WorldStatic);
	EXPECT_TRUE(World->OverlapMultiByObjectType(Overlaps, FVector(150, 0, 0), FQuat::Identity, Statics, FCollisionShape::MakeCapsule(5, 100)) == false);
	EXPECT_TRUE(World->OverlapMultiByObjectType(Overlaps, FVector(150, 0, 0), FQuat(FVector(0, 1, 0), UE_DOUBLE_PI / 2), Statics, FCollisionShape::MakeCapsule(5, 100)));
	EXPECT_EQ(Overlaps.Num(), 2);
}

// An instanced mesh overlaps once per instance that the shape reaches, each result naming its
// instance; traces pass through it, and without query collision it overlaps nothing.
TEST_F(FWorldQueryTest, InstancedMeshesOverlapPerInstance)
{
	AActor* Owner = SpawnEmpty();
	UInstancedStaticMeshComponent* Rack = AddComponent<UInstancedStaticMeshComponent>(Owner, FVector(0, 0, 0));
	Rack->SetStaticMesh(MakeCubeMesh(10.f));
	for (const double X : {100.0, 200.0, 300.0})
	{
		Rack->AddInstance(FTransform(FVector(X, 0, 0)));
	}
	TArray<FOverlapResult> Overlaps;
	World->OverlapMultiByObjectType(Overlaps, FVector(150, 0, 0), FQuat::Identity, FCollisionObjectQueryParams(FCollisionObjectQueryParams::AllObjects),
		FCollisionShape::MakeSphere(45));
	ASSERT_EQ(Overlaps.Num(), 2);
	TArray<int32> Items;
	for (const FOverlapResult& Overlap : Overlaps)
	{
		EXPECT_EQ(Overlap.GetComponent(), Rack);
		Items.Add(Overlap.ItemIndex);
	}
	Items.Sort();
	EXPECT_EQ(Items, TArray<int32>({0, 1}));
	EXPECT_TRUE(World->OverlapAnyTestByChannel(FVector(300, 0, 0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(5)));
	EXPECT_FALSE(World->OverlapAnyTestByChannel(FVector(250, 0, 0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(5)));
	FHitResult Hit;
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(0, 0, 0), FVector(400, 0, 0), ECC_Visibility));

	Rack->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	EXPECT_FALSE(World->OverlapMultiByObjectType(Overlaps, FVector(150, 0, 0), FQuat::Identity, FCollisionObjectQueryParams(FCollisionObjectQueryParams::AllObjects),
		FCollisionShape::MakeSphere(45)));
	EXPECT_TRUE(Overlaps.IsEmpty());
}

TEST_F(FWorldQueryTest, ShapeAgainstShapeSweepTable)
{
	AActor* A = SpawnEmpty();
	UCapsuleComponent* Capsule = AddComponent<UCapsuleComponent>(A, FVector(200, 0, 0));
	Capsule->SetCapsuleSize(20, 80);
	Capsule->SetCollisionProfileName(FName(TEXT("BlockAll")));
	AActor* B = SpawnEmpty();
	USphereComponent* Sphere = AddComponent<USphereComponent>(B, FVector(0, 200, 0));
	Sphere->SetSphereRadius(25);
	Sphere->SetCollisionProfileName(FName(TEXT("BlockAll")));
	struct FCase
	{
		FCollisionShape Shape;
		FQuat Rotation;
		FVector Start;
		FVector End;
		double ExpectedAlongAxis; // the moving shape's centre on its path axis at the hit
	};
	const FCase Cases[] = {
		// Parallel capsules side by side.
		{FCollisionShape::MakeCapsule(10, 50), FQuat::Identity, FVector(0, 0, 0), FVector(400, 0, 0), 170.0},
		// A capsule lying across the path reaches the vertical one with its side.
		{FCollisionShape::MakeCapsule(10, 50), FRotator(0, 0, 90).Quaternion(), FVector(0, 0, 0), FVector(400, 0, 0), 170.0},
		// A box onto the sphere, face first.
		{FCollisionShape::MakeBox(FVector(10)), FQuat::Identity, FVector(0, 0, 0), FVector(0, 400, 0), 165.0},
		// A sphere onto the sphere.
		{FCollisionShape::MakeSphere(5), FQuat::Identity, FVector(0, 0, 0), FVector(0, 400, 0), 170.0},
		// A capsule from above onto the capsule's top cap.
		{FCollisionShape::MakeCapsule(10, 30), FQuat::Identity, FVector(200, 0, 300), FVector(200, 0, -300), 110.0},
	};
	for (int32 i = 0; i < int32(UE_ARRAY_COUNT(Cases)); ++i)
	{
		const FCase& C = Cases[i];
		FHitResult Hit;
		ASSERT_TRUE(World->SweepSingleByChannel(Hit, C.Start, C.End, C.Rotation, ECC_Visibility, C.Shape)) << i;
		const FVector Axis = (C.End - C.Start).GetSafeNormal();
		const double Along = FMath::Abs(Axis.X) > 0.5 ? Hit.Location.X : (FMath::Abs(Axis.Y) > 0.5 ? Hit.Location.Y : Hit.Location.Z);
		EXPECT_NEAR(Along, C.ExpectedAlongAxis, 1e-2) << i;
		EXPECT_FALSE(Hit.bStartPenetrating) << i;
	}
}

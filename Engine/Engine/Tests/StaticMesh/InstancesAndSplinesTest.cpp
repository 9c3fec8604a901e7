// Instanced static meshes, splines and spline meshes: instances placed, bounded and drawn; curves
// through their points with lengths, distances and nearest keys; a cube bent along a segment.

#include "Components/InstancedStaticMeshComponent.h"
#include "Components/SplineComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Engine/ContentRegistry.h"
#include "Engine/HitResult.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "PrimitiveSceneProxy.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	constexpr double Tol = 1e-3;

	std::string Utf8(const FString& S)
	{
		return std::string(TCHAR_TO_UTF8(*S));
	}

	UStaticMesh* Cube()
	{
		FContentRegistry& Registry = FContentRegistry::Get();
		static const bool bScanned = Registry.Scan(FString(UTF8_TO_TCHAR(VORNIC_SOURCE_DIR)) + TEXT("/Content")) > 0;
		(void)bScanned;
		return Cast<UStaticMesh>(Registry.LoadAsset(TEXT("/Engine/BasicShapes/Cube")));
	}

	FTestWorld::FOptions Blank()
	{
		FTestWorld::FOptions Options;
		Options.bScanContent = false;
		return Options;
	}

	template <typename T>
	T* Place(UWorld* World, const FVector& Location, const FRotator& Rotation = FRotator::ZeroRotator)
	{
		AActor* Actor = World->SpawnActor<AActor>(Location, Rotation);
		T* C = NewObject<T>(Actor);
		Actor->SetRootComponent(C);
		C->SetRelativeLocation_Direct(Location);
		C->SetRelativeRotation_Direct(Rotation);
		C->RegisterComponent();
		return C;
	}
}

TEST(FInstancedStaticMeshTest, InstancesArePlacedBoundedAndDrawn)
{
	FTestWorld Test(Blank());
	UInstancedStaticMeshComponent* Grass = Place<UInstancedStaticMeshComponent>(Test.GetWorld(), FVector(1000, 0, 0));
	ASSERT_TRUE(Grass->SetStaticMesh(Cube()));
	EXPECT_EQ(Grass->AddInstance(FTransform(FVector(0, 0, 0))), 0);
	// World space: placed 300 units beyond the component.
	EXPECT_EQ(Grass->AddInstance(FTransform(FVector(1300, 0, 0)), true), 1);
	EXPECT_EQ(Grass->AddInstance(FTransform(FVector(std::numeric_limits<double>::quiet_NaN(), 0, 0))), INDEX_NONE);
	ASSERT_EQ(Grass->GetInstanceCount(), 2);
	FTransform T;
	ASSERT_TRUE(Grass->GetInstanceTransform(1, T, false));
	EXPECT_TRUE(T.GetLocation().Equals(FVector(300, 0, 0), Tol));
	EXPECT_TRUE(Grass->Bounds.GetBox().Min.Equals(FVector(950, -50, -50), Tol));
	EXPECT_TRUE(Grass->Bounds.GetBox().Max.Equals(FVector(1350, 50, 50), Tol));

	FPrimitiveSceneProxy* Proxy = Grass->GetSceneProxy();
	ASSERT_NE(Proxy, nullptr);
	ASSERT_TRUE(Proxy->IsInstanced());
	ASSERT_EQ(Proxy->GetInstanceTransforms().Num(), 2);
	EXPECT_NEAR(Proxy->GetInstanceTransforms()[1].M[3][0], 300.f, 1e-3f);

	// Updates: one by one and in a batch (all or nothing); removal shifts the later ones down.
	EXPECT_TRUE(Grass->UpdateInstanceTransform(0, FTransform(FVector(0, 0, 500))));
	EXPECT_FALSE(Grass->UpdateInstanceTransform(5, FTransform::Identity));
	EXPECT_FALSE(Grass->BatchUpdateInstancesTransforms(1, {FTransform::Identity, FTransform::Identity}));
	EXPECT_TRUE(Grass->BatchUpdateInstancesTransforms(0, {FTransform(FVector(10, 0, 0)), FTransform(FVector(20, 0, 0))}));
	EXPECT_TRUE(Grass->RemoveInstance(0));
	EXPECT_FALSE(Grass->RemoveInstance(3));
	ASSERT_TRUE(Grass->GetInstanceTransform(0, T, true));
	EXPECT_TRUE(T.GetLocation().Equals(FVector(1020, 0, 0), Tol));
	FPrimitiveSceneProxy* After = Grass->GetSceneProxy();
	ASSERT_NE(After, nullptr);
	EXPECT_EQ(After->GetInstanceTransforms().Num(), 1);
	// No instances: an instanced proxy that draws nothing.
	Grass->ClearInstances();
	ASSERT_NE(Grass->GetSceneProxy(), nullptr);
	EXPECT_TRUE(Grass->GetSceneProxy()->IsInstanced());
	EXPECT_EQ(Grass->GetSceneProxy()->GetInstanceTransforms().Num(), 0);
	// Instances take part in no queries.
	FHitResult Hit;
	Grass->AddInstance(FTransform::Identity);
	EXPECT_FALSE(Test.GetWorld()->LineTraceSingleByChannel(Hit, FVector(1000, 0, 200), FVector(1000, 0, -200), ECC_Visibility));
}

TEST(FSplineTest, LinesAndCurvesThroughTheirPoints)
{
	FTestWorld Test(Blank());
	USplineComponent* Spline = Place<USplineComponent>(Test.GetWorld(), FVector::ZeroVector);
	ASSERT_EQ(Spline->GetNumberOfSplinePoints(), 2); // the default segment
	Spline->ClearSplinePoints();
	EXPECT_EQ(Spline->GetSplineLength(), 0.f);
	EXPECT_TRUE(Spline->GetLocationAtDistanceAlongSpline(10, ESplineCoordinateSpace::Local).Equals(FVector::ZeroVector));

	for (const FVector& P : {FVector(0, 0, 0), FVector(100, 0, 0), FVector(200, 0, 0)})
	{
		Spline->AddSplinePoint(P, ESplineCoordinateSpace::Local, false);
	}
	for (int32 i = 0; i < 3; ++i)
	{
		Spline->SetSplinePointType(i, ESplinePointType::Linear, false);
	}
	Spline->UpdateSpline();
	EXPECT_NEAR(Spline->GetSplineLength(), 200, 1e-2);
	EXPECT_NEAR(Spline->GetDistanceAlongSplineAtSplinePoint(1), 100, 1e-2);
	EXPECT_TRUE(Spline->GetLocationAtDistanceAlongSpline(150, ESplineCoordinateSpace::Local).Equals(FVector(150, 0, 0), 1e-2));
	EXPECT_NEAR(Spline->FindInputKeyClosestToWorldLocation(FVector(150, 40, 0)), 1.5f, 1e-3);
	EXPECT_TRUE(Spline->GetDirectionAtDistanceAlongSpline(30, ESplineCoordinateSpace::Local).Equals(FVector(1, 0, 0), 1e-4));

	// A curve passes through every point; automatic tangents overshoot a step, clamped ones do not.
	Spline->SetSplinePoints({FVector(0, 0, 0), FVector(100, 0, 0), FVector(110, 100, 0), FVector(210, 100, 0)}, ESplineCoordinateSpace::Local);
	auto Extent = [Spline]()
	{
		double MinY = 1e9, MaxY = -1e9;
		for (int32 k = 0; k <= 300; ++k)
		{
			const FVector P = Spline->GetLocationAtSplineInputKey(float(k) / 100.f, ESplineCoordinateSpace::Local);
			MinY = FMath::Min(MinY, P.Y);
			MaxY = FMath::Max(MaxY, P.Y);
		}
		return FVector2D(MinY, MaxY);
	};
	for (int32 i = 0; i < 4; ++i)
	{
		EXPECT_TRUE(Spline->GetLocationAtSplineInputKey(float(i), ESplineCoordinateSpace::Local).Equals(Spline->GetLocationAtSplinePoint(i, ESplineCoordinateSpace::Local), 1e-3));
	}
	const FVector2D Auto = Extent();
	EXPECT_TRUE(Auto.X < -1 || Auto.Y > 101) << Utf8(Auto.ToString());
	for (int32 i = 0; i < 4; ++i)
	{
		Spline->SetSplinePointType(i, ESplinePointType::CurveClamped, false);
	}
	Spline->UpdateSpline();
	const FVector2D Clamped = Extent();
	EXPECT_GE(Clamped.X, -1e-3);
	EXPECT_LE(Clamped.Y, 100 + 1e-3);
	// Distances grow along the curve and map back to keys.
	const float Half = Spline->GetSplineLength() * 0.5f;
	EXPECT_NEAR(Spline->GetDistanceAlongSplineAtSplineInputKey(Spline->GetInputKeyAtDistanceAlongSpline(Half)), Half, 0.5);
	EXPECT_GT(Spline->GetDistanceAlongSplineAtSplinePoint(2), Spline->GetDistanceAlongSplineAtSplinePoint(1));
	// Custom tangents are kept.
	Spline->SetTangentAtSplinePoint(1, FVector(0, 300, 0), ESplineCoordinateSpace::Local);
	EXPECT_EQ(Spline->GetSplinePointType(1), ESplinePointType::CurveCustomTangent);
	EXPECT_TRUE(Spline->GetTangentAtSplinePoint(1, ESplineCoordinateSpace::Local).Equals(FVector(0, 300, 0)));
}

TEST(FSplineTest, WorldSpaceAndClosedLoops)
{
	FTestWorld Test(Blank());
	USplineComponent* Spline = Place<USplineComponent>(Test.GetWorld(), FVector(1000, 0, 0), FRotator(0, 90, 0));
	Spline->SetSplinePoints({FVector(0, 0, 0), FVector(100, 0, 0), FVector(100, 100, 0), FVector(0, 100, 0)}, ESplineCoordinateSpace::Local, false);
	for (int32 i = 0; i < 4; ++i)
	{
		Spline->SetSplinePointType(i, ESplinePointType::Linear, false);
	}
	Spline->SetClosedLoop(true);
	EXPECT_EQ(Spline->GetNumberOfSplineSegments(), 4);
	EXPECT_NEAR(Spline->GetSplineLength(), 400, 1e-2);
	// Yaw 90 turns local X into world Y.
	const FVector World = Spline->GetLocationAtSplinePoint(1, ESplineCoordinateSpace::World);
	EXPECT_TRUE(World.Equals(FVector(1000, 100, 0), 1e-3)) << Utf8(World.ToString());
	Spline->AddSplinePoint(FVector(1000, 300, 0), ESplineCoordinateSpace::World);
	EXPECT_TRUE(Spline->GetLocationAtSplinePoint(4, ESplineCoordinateSpace::Local).Equals(FVector(300, 0, 0), 1e-3));
	EXPECT_NEAR(Spline->FindInputKeyClosestToWorldLocation(FVector(1000, 50, 10)), 0.5f, 1e-3);
	// Out-of-range points change nothing.
	Spline->SetLocationAtSplinePoint(99, FVector::ZeroVector, ESplineCoordinateSpace::Local);
	Spline->RemoveSplinePoint(-1);
	EXPECT_EQ(Spline->GetNumberOfSplinePoints(), 5);
}

TEST(FSplineMeshTest, ACubeBendsAlongItsSegment)
{
	FTestWorld Test(Blank());
	USplineMeshComponent* Beam = Place<USplineMeshComponent>(Test.GetWorld(), FVector::ZeroVector);
	Beam->SetCollisionProfileName(FName(TEXT("BlockAll")));
	ASSERT_TRUE(Beam->SetStaticMesh(Cube()));
	// Straight up: the cube's X runs along Z, 300 long, its cross-section stays 100 wide.
	Beam->SetStartAndEnd(FVector(0, 0, 0), FVector(0, 0, 300), FVector(0, 0, 300), FVector(0, 0, 300));
	FBox Box = Beam->Bounds.GetBox();
	EXPECT_TRUE(Box.Min.Equals(FVector(-50, -50, 0), 1e-2)) << Utf8(Box.Min.ToString());
	EXPECT_TRUE(Box.Max.Equals(FVector(50, 50, 300), 1e-2)) << Utf8(Box.Max.ToString());

	// A quarter bend from +X to +Y, growing from half to double size.
	Beam->SetStartScale(FVector2D(0.5, 0.5), false);
	Beam->SetEndScale(FVector2D(2, 2), false);
	Beam->SetStartAndEnd(FVector(0, 0, 0), FVector(300, 0, 0), FVector(300, 300, 0), FVector(0, 300, 0));
	const FTransform Start = Beam->CalcSliceTransform(-50);
	const FTransform End = Beam->CalcSliceTransform(50);
	EXPECT_TRUE(Start.GetLocation().Equals(FVector(0, 0, 0), 1e-3));
	EXPECT_TRUE(End.GetLocation().Equals(FVector(300, 300, 0), 1e-3));
	EXPECT_TRUE(End.GetUnitAxis(EAxis::X).Equals(FVector(0, 1, 0), 1e-3));
	EXPECT_NEAR(End.GetScale3D().Y, 2, 1e-3);
	Box = Beam->Bounds.GetBox();
	EXPECT_NEAR(Box.Max.Y, 300, 1e-2);
	EXPECT_NEAR(Box.Max.Z, 100, 1e-2); // the end's cross-section: 200 high
	// The drawn geometry is the bent one, and the triangles collide where they are drawn.
	FPrimitiveSceneProxy* Proxy = Beam->GetSceneProxy();
	ASSERT_NE(Proxy, nullptr);
	EXPECT_EQ(Proxy->GetMeshData(), Beam->GetDeformedMeshData().Get());
	FHitResult Hit;
	FCollisionQueryParams Complex(SCENE_QUERY_STAT(Test), true);
	ASSERT_TRUE(Test.GetWorld()->LineTraceSingleByChannel(Hit, FVector(300, 295, 500), FVector(300, 295, -500), ECC_Visibility, Complex));
	// (The cube has vertices only at its ends: its faces stay flat between the two sections.)
	EXPECT_NEAR(Hit.ImpactPoint.Z, 100, 2.0);
	// A change bends the mesh anew and makes a new proxy.
	const uint64 Before = Proxy->GetMeshData()->GetUniqueId();
	Beam->SetEndPosition(FVector(300, 600, 0));
	EXPECT_NE(Beam->GetSceneProxy()->GetMeshData()->GetUniqueId(), Before);
	EXPECT_NEAR(Beam->Bounds.GetBox().Max.Y, 600, 1e-1);
	// A degenerate segment (start = end, no tangents) stays finite.
	Beam->SetStartAndEnd(FVector::ZeroVector, FVector::ZeroVector, FVector::ZeroVector, FVector::ZeroVector);
	EXPECT_FALSE(Beam->Bounds.Origin.ContainsNaN());
	EXPECT_FALSE(Beam->Bounds.BoxExtent.ContainsNaN());
}

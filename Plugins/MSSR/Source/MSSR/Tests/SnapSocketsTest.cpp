// Socket discovery: mesh sockets, instanced meshes once per socket and instance, spline ends, and
// present transforms of socket records.
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/SplineComponent.h"
#include "SnapTestWorld.h"

using FSnapSockets = FSnapTestWorld;

TEST_F(FSnapSockets, MeshSocketsCarryTheirNamePartsAndWorldTransforms)
{
	UStaticMesh* Cube = Mesh({{TEXT("Peg+_RZ90"), Facing(FVector(10, 0, 0), FVector(1, 0, 0))}, {TEXT("Hole"), Facing(FVector(0, 0, 10), FVector(0, 0, 1))}});
	UStaticMeshComponent* Comp = nullptr;
	Part(Cube, FTransform(FRotator(0, 90, 0), FVector(100, 0, 0)), &Comp);
	TArray<FSnapSocket> Sockets;
	Sockets.AddDefaulted();
	ASSERT_TRUE(UMSSRBPLibrary::GetAllSockets(Sockets, Comp));
	ASSERT_EQ(Sockets.Num(), 3);
	EXPECT_EQ(Sockets[1].Name, TEXT("Peg+"));
	EXPECT_EQ(Sockets[1].Rest, TEXT("RZ90"));
	EXPECT_EQ(Sockets[1].FullName, FName(TEXT("Peg+_RZ90")));
	EXPECT_EQ(Sockets[1].Comp.Get(), Comp);
	EXPECT_EQ(Sockets[1].Index, 0);
	EXPECT_TRUE(Sockets[1].bOpen);
	// Yaw 90 turns the socket at +X onto +Y.
	EXPECT_TRUE(Sockets[1].T.GetLocation().Equals(FVector(100, 10, 0), 1e-6)) << Text(Sockets[1].T);
	EXPECT_TRUE(Sockets[2].Rest.IsEmpty());
	EXPECT_FALSE(UMSSRBPLibrary::GetAllSockets(Sockets, nullptr));
	EXPECT_EQ(Sockets.Num(), 3);
}

TEST_F(FSnapSockets, InstancedMeshesGiveEverySocketOnEveryInstanceSocketBySocket)
{
	UStaticMesh* Cube = Mesh({{TEXT("A"), FTransform(FVector(10, 0, 0))}, {TEXT("B"), FTransform(FVector(0, 10, 0))}, {TEXT("C"), FTransform(FVector(0, 0, 10))}});
	AActor* Actor = World()->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	UInstancedStaticMeshComponent* Instanced = AddMesh<UInstancedStaticMeshComponent>(Actor, Cube, FTransform(FVector(0, 0, 500)));
	TArray<FSnapSocket> Sockets;
	EXPECT_FALSE(UMSSRBPLibrary::GetAllSockets(Sockets, Instanced));
	for (int32 I = 0; I < 4; ++I)
	{
		Instanced->AddInstance(FTransform(FVector(100.0 * I, 0, 0)));
	}
	ASSERT_TRUE(UMSSRBPLibrary::GetAllSockets(Sockets, Instanced));
	ASSERT_EQ(Sockets.Num(), 12);
	for (int32 S = 0; S < 3; ++S)
	{
		for (int32 I = 0; I < 4; ++I)
		{
			const FSnapSocket& Socket = Sockets[S * 4 + I];
			EXPECT_EQ(Socket.Name, FString(1, &TEXT("ABC")[S]));
			EXPECT_EQ(Socket.Index, I);
			const FVector Local = S == 0 ? FVector(10, 0, 0) : S == 1 ? FVector(0, 10, 0) : FVector(0, 0, 10);
			EXPECT_TRUE(Socket.T.GetLocation().Equals(Local + FVector(100.0 * I, 0, 500), 1e-6)) << Text(Socket.T);
			EXPECT_TRUE(UMSSRBPLibrary::GetSocketTransform(Socket).Equals(Socket.T, 1e-6));
		}
	}
}

TEST_F(FSnapSockets, SplineEndsFaceAwayFromTheCurve)
{
	AActor* Actor = World()->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	USplineComponent* Rail = NewObject<USplineComponent>(Actor, TEXT("Rail_R90"));
	Actor->SetRootComponent(Rail);
	Rail->SetRelativeLocation_Direct(FVector(0, 0, 50));
	Rail->RegisterComponent();
	Rail->SetSplinePoints({FVector(0, 0, 0), FVector(100, 0, 0), FVector(100, 100, 0)}, ESplineCoordinateSpace::Local);
	TArray<FSnapSocket> Sockets;
	ASSERT_TRUE(UMSSRBPLibrary::GetAllSockets(Sockets, Rail));
	ASSERT_EQ(Sockets.Num(), 2);
	EXPECT_EQ(Sockets[0].FullName, FName(TEXT("Rail_R90_0")));
	EXPECT_EQ(Sockets[1].FullName, FName(TEXT("Rail_R90_1")));
	EXPECT_EQ(Sockets[0].Name, TEXT("Rail"));
	EXPECT_EQ(Sockets[1].Rest, TEXT("R90"));
	const FVector Along0 = Rail->GetDirectionAtSplineInputKey(0.0f, ESplineCoordinateSpace::World);
	EXPECT_LT(FVector::DotProduct(Sockets[0].T.GetRotation().GetAxisX(), Along0), -0.999);
	EXPECT_TRUE(Sockets[0].T.GetLocation().Equals(FVector(0, 0, 50), 1e-6)) << Text(Sockets[0].T);
	EXPECT_TRUE(Sockets[1].T.GetLocation().Equals(FVector(100, 100, 50), 1e-6)) << Text(Sockets[1].T);
	// Any last digit but 0 names the end.
	FSnapSocket Odd = Sockets[0];
	Odd.FullName = FName(TEXT("Rail_R90_7"));
	EXPECT_TRUE(UMSSRBPLibrary::GetSocketTransform(Odd).Equals(Sockets[1].T, 1e-6));

	Rail->SetSplinePoints({FVector(0, 0, 0)}, ESplineCoordinateSpace::Local);
	Sockets.Reset();
	ASSERT_TRUE(UMSSRBPLibrary::GetAllSockets(Sockets, Rail));
	EXPECT_TRUE(Sockets[0].T.GetLocation().Equals(Sockets[1].T.GetLocation(), 1e-6));
	EXPECT_LT(FVector::DotProduct(Sockets[0].T.GetRotation().GetAxisX(), Sockets[1].T.GetRotation().GetAxisX()), -0.999);

	Actor->Destroy();
	EXPECT_TRUE(UMSSRBPLibrary::GetSocketTransform(Sockets[1]).Equals(FTransform::Identity, 0.0));
}

#include "CollisionTestTypes.h"

#include "Interfaces/Interface_CollisionDataProvider.h"
#include "PhysicsEngine/BodySetup.h"
#include "UObject/UObjectGlobals.h"

void AEventRecorderActor::OnBegin(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult)
{
	(void)OtherBodyIndex;
	(void)bFromSweep;
	(void)SweepResult;
	++Begins;
	LastOther = OtherActor;
	Log.Add(FString::Printf(TEXT("begin %s %s"), *OverlappedComponent->GetName(), OtherComp ? *OtherComp->GetName() : TEXT("none")));
}

void AEventRecorderActor::OnEnd(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex)
{
	(void)OtherBodyIndex;
	++Ends;
	LastOther = OtherActor;
	Log.Add(FString::Printf(TEXT("end %s %s"), *OverlappedComponent->GetName(), OtherComp ? *OtherComp->GetName() : TEXT("none")));
}

void AEventRecorderActor::OnHit(UPrimitiveComponent* HitComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, FVector NormalImpulse, const FHitResult& Hit)
{
	(void)HitComponent;
	(void)OtherComp;
	(void)NormalImpulse;
	(void)Hit;
	++Hits;
	LastOther = OtherActor;
}

void AEventRecorderActor::OnActorBegin(AActor* OverlappedActor, AActor* OtherActor)
{
	++ActorBegins;
	Log.Add(FString::Printf(TEXT("actor begin %s %s"), *OverlappedActor->GetName(), OtherActor ? *OtherActor->GetName() : TEXT("none")));
}

void AEventRecorderActor::OnActorEnd(AActor* OverlappedActor, AActor* OtherActor)
{
	Log.Add(FString::Printf(TEXT("actor end %s %s"), *OverlappedActor->GetName(), OtherActor ? *OtherActor->GetName() : TEXT("none")));
}

void AEventRecorderActor::OnBeginPush(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex,
	bool bFromSweep, const FHitResult& SweepResult)
{
	(void)OverlappedComponent;
	(void)OtherActor;
	(void)OtherBodyIndex;
	(void)bFromSweep;
	(void)SweepResult;
	if (MoveEvery > 0 && OtherComp != nullptr && ++Pushes % MoveEvery == 0)
	{
		OtherComp->SetWorldLocation(OtherComp->GetComponentLocation() + FVector(37.0, -11.0, 5.0));
	}
}

bool UOwnBodyComponent::GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const
{
	OutGeometry = FPrimitiveCollisionGeometry();
	if (Body == nullptr)
	{
		return false;
	}
	if (bTraceComplex && Body->GetTriMesh() != nullptr)
	{
		OutGeometry = FPrimitiveCollisionGeometry::MakeTriangleMesh(Body->GetTriMesh(), GetComponentTransform());
		return true;
	}
	const FBox Box = Body->AggGeom.CalcAABB(FTransform::Identity);
	if (!Box.IsValid)
	{
		return false;
	}
	OutGeometry = FPrimitiveCollisionGeometry::MakeBox(Box, GetComponentTransform());
	return true;
}

void UOwnBodyComponent::Rebuild(const FBox& Shape, const TArray<FVector3f>& Triangles)
{
	if (Body == nullptr)
	{
		Body = NewObject<UBodySetup>(this);
	}
	Body->AggGeom.EmptyElements();
	const FVector Size = Shape.GetSize();
	FKBoxElem& Box = Body->AggGeom.BoxElems.Add_GetRef(FKBoxElem(float(Size.X), float(Size.Y), float(Size.Z)));
	Box.Center = Shape.GetCenter();
	Body->InvalidatePhysicsData();
	if (Triangles.Num() >= 3)
	{
		FTriMeshCollisionData Data;
		Data.Vertices = Triangles;
		for (int32 First = 0; First + 2 < Triangles.Num(); First += 3)
		{
			Data.Indices.Add(FTriIndices(First, First + 1, First + 2));
			Data.MaterialIndices.Add(0);
		}
		Body->CookTriangles(Data);
	}
}

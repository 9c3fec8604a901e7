#include "PhysicsEngine/BodySetup.h"

#include "Async/Async.h"
#include "Collision/TriangleMeshBVH.h"
#include "Components/PrimitiveComponent.h"
#include "PhysicsEngine/CollisionCooking.h"
#include "Interfaces/Interface_CollisionDataProvider.h"
#include "Templates/Casts.h"
#include "UObject/WeakObjectPtr.h"

DEFINE_LOG_CATEGORY_STATIC(LogBodySetup, Log, All);

UBodySetup::UBodySetup()
	: bGenerateMirroredCollision(true), bGenerateNonMirroredCollision(true), bDoubleSidedGeometry(false), bConsiderForBounds(true), bCreatedPhysicsMeshes(false),
	  bFailedToCreatePhysicsMeshes(false)
{
	BodySetupGuid = FGuid::NewGuid();
}

UBodySetup::~UBodySetup() = default;

void UBodySetup::InvalidatePhysicsData()
{
	for (FKConvexElem& Convex : AggGeom.ConvexElems)
	{
		Convex.ResetChaosConvexMesh();
	}
	ClearPhysicsMeshes();
}

void UBodySetup::ClearPhysicsMeshes()
{
	TriMesh.Reset();
	bCreatedPhysicsMeshes = false;
	bFailedToCreatePhysicsMeshes = false;
	TellOwnerGeometryChanged();
}

void UBodySetup::TellOwnerGeometryChanged()
{
	if (UPrimitiveComponent* Owner = Cast<UPrimitiveComponent>(GetOuter()))
	{
		Owner->OnCollisionGeometryChanged();
	}
}

void UBodySetup::CookHulls()
{
	for (FKConvexElem& Convex : AggGeom.ConvexElems)
	{
		if (!Convex.HasCookedHull() && !Convex.CookHull())
		{
			UE_LOG(LogBodySetup, Verbose, TEXT("%s: a convex element has no hull (%d points)"), *GetName(), Convex.VertexData.Num());
		}
	}
}

bool UBodySetup::GatherTriangles(UObject* Provider, FTriMeshCollisionData& OutData)
{
	IInterface_CollisionDataProvider* CDP = Provider ? Cast<IInterface_CollisionDataProvider>(Provider) : nullptr;
	if (CDP == nullptr || !CDP->ContainsPhysicsTriMeshData(true))
	{
		return false;
	}
	return CDP->GetPhysicsTriMeshData(&OutData, true);
}

bool UBodySetup::CookTriangles(const FTriMeshCollisionData& Data)
{
	TriMesh = Chaos::Cooking::BuildTriangleMeshes(Data, bDoubleSidedGeometry);
	CookHulls();
	bCreatedPhysicsMeshes = true;
	bFailedToCreatePhysicsMeshes = Data.Indices.Num() > 0 && !TriMesh.IsValid();
	TellOwnerGeometryChanged();
	return !bFailedToCreatePhysicsMeshes;
}

void UBodySetup::CreatePhysicsMeshes()
{
	if (bCreatedPhysicsMeshes)
	{
		return;
	}
	FTriMeshCollisionData Data;
	const bool bHasTriangles = GetCollisionTraceFlag() != CTF_UseSimpleAsComplex && GatherTriangles(GetOuter(), Data);
	CookTriangles(bHasTriangles ? Data : FTriMeshCollisionData());
}

void UBodySetup::CreatePhysicsMeshesAsync(FOnAsyncPhysicsCookFinished OnComplete)
{
	TSharedPtr<FTriMeshCollisionData> Data = MakeShared<FTriMeshCollisionData>();
	const bool bHasTriangles = GetCollisionTraceFlag() != CTF_UseSimpleAsComplex && GatherTriangles(GetOuter(), *Data);
	CookHulls();
	const uint32 Serial = ++CookSerial;
	++PendingCooks;
	const bool bDoubleSided = bDoubleSidedGeometry;
	TWeakObjectPtr<UBodySetup> WeakThis(this);
	Async(EAsyncExecution::ThreadPool, [WeakThis, Data, bHasTriangles, bDoubleSided, Serial, OnComplete = MoveTemp(OnComplete)]() mutable
	{
		TSharedPtr<FTriangleMeshBVH> Cooked = bHasTriangles ? Chaos::Cooking::BuildTriangleMeshes(*Data, bDoubleSided) : nullptr;
		AsyncTask(ENamedThreads::GameThread, [WeakThis, Cooked, bHasTriangles, Serial, OnComplete = MoveTemp(OnComplete)]()
		{
			bool bSuccess = !bHasTriangles || Cooked.IsValid();
			if (UBodySetup* Self = WeakThis.Get())
			{
				--Self->PendingCooks;
				// Only the newest request is installed.
				if (Serial == Self->CookSerial)
				{
					Self->TriMesh = Cooked;
					Self->bCreatedPhysicsMeshes = true;
					Self->bFailedToCreatePhysicsMeshes = !bSuccess;
					Self->TellOwnerGeometryChanged();
				}
			}
			else
			{
				bSuccess = false;
			}
			OnComplete.ExecuteIfBound(bSuccess);
		});
	});
}

void UBodySetup::CopyBodyPropertiesFrom(const UBodySetup* FromSetup)
{
	if (FromSetup == nullptr || FromSetup == this)
	{
		return;
	}
	AggGeom = FromSetup->AggGeom;
	for (FKConvexElem& Convex : AggGeom.ConvexElems)
	{
		Convex.ResetChaosConvexMesh();
	}
	BoneName = FromSetup->BoneName;
	PhysicsType = FromSetup->PhysicsType;
	CollisionTraceFlag = FromSetup->CollisionTraceFlag;
	bDoubleSidedGeometry = FromSetup->bDoubleSidedGeometry;
	bGenerateMirroredCollision = FromSetup->bGenerateMirroredCollision;
	bGenerateNonMirroredCollision = FromSetup->bGenerateNonMirroredCollision;
	bConsiderForBounds = FromSetup->bConsiderForBounds;
	ClearPhysicsMeshes();
}

void UBodySetup::AddCollisionFrom(const FKAggregateGeom& FromAggGeom)
{
	AggGeom.SphereElems.Append(FromAggGeom.SphereElems);
	AggGeom.BoxElems.Append(FromAggGeom.BoxElems);
	AggGeom.SphylElems.Append(FromAggGeom.SphylElems);
	for (const FKConvexElem& Convex : FromAggGeom.ConvexElems)
	{
		FKConvexElem& Added = AggGeom.ConvexElems.Add_GetRef(Convex);
		Added.ResetChaosConvexMesh();
	}
	TellOwnerGeometryChanged();
}

FBox UBodySetup::CalcAABB(const FTransform& Transform) const
{
	FBox Box = AggGeom.CalcAABB(Transform);
	if (TriMesh.IsValid())
	{
		for (const FVector3f& V : TriMesh->GetVertices())
		{
			Box += Transform.TransformPosition(FVector(V));
		}
	}
	return Box;
}

void UBodySetup::BeginDestroy()
{
	TriMesh.Reset();
	UObject::BeginDestroy();
}

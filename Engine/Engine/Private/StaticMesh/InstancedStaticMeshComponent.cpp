#include "Components/InstancedStaticMeshComponent.h"

#include "GameFramework/Actor.h"
#include "PrimitiveSceneProxy.h"

namespace
{
	bool IsFiniteTransform(const FTransform& T)
	{
		return !T.ContainsNaN() && !T.GetTranslation().ContainsNaN() && FMath::IsFinite(T.GetTranslation().GetAbsMax()) && FMath::IsFinite(T.GetScale3D().GetAbsMax());
	}
}

bool UInstancedStaticMeshComponent::ToComponentSpace(const FTransform& InstanceTransform, bool bWorldSpace, FMatrix& Out) const
{
	if (!IsFiniteTransform(InstanceTransform))
	{
		return false;
	}
	const FTransform Local = bWorldSpace ? InstanceTransform.GetRelativeTransform(GetComponentTransform()) : InstanceTransform;
	Out = Local.ToMatrixWithScale();
	return true;
}

void UInstancedStaticMeshComponent::OnInstancesChanged()
{
	++InstancesRevision;
	UpdateBounds();
}

int32 UInstancedStaticMeshComponent::AddInstance(const FTransform& InstanceTransform, bool bWorldSpace)
{
	FMatrix M;
	if (!ToComponentSpace(InstanceTransform, bWorldSpace, M))
	{
		return INDEX_NONE;
	}
	const int32 Index = PerInstanceSMData.Add(FInstancedStaticMeshInstanceData(M));
	OnInstancesChanged();
	return Index;
}

TArray<int32> UInstancedStaticMeshComponent::AddInstances(const TArray<FTransform>& InstanceTransforms, bool bShouldReturnIndices, bool bWorldSpace)
{
	TArray<int32> Indices;
	PerInstanceSMData.Reserve(PerInstanceSMData.Num() + InstanceTransforms.Num());
	for (const FTransform& T : InstanceTransforms)
	{
		FMatrix M;
		if (ToComponentSpace(T, bWorldSpace, M))
		{
			const int32 Index = PerInstanceSMData.Add(FInstancedStaticMeshInstanceData(M));
			if (bShouldReturnIndices)
			{
				Indices.Add(Index);
			}
		}
	}
	OnInstancesChanged();
	return Indices;
}

bool UInstancedStaticMeshComponent::UpdateInstanceTransform(int32 InstanceIndex, const FTransform& NewInstanceTransform, bool bWorldSpace, bool bMarkRenderStateDirty, bool bTeleport)
{
	(void)bTeleport;
	FMatrix M;
	if (!PerInstanceSMData.IsValidIndex(InstanceIndex) || !ToComponentSpace(NewInstanceTransform, bWorldSpace, M))
	{
		return false;
	}
	PerInstanceSMData[InstanceIndex].Transform = M;
	OnInstancesChanged();
	if (bMarkRenderStateDirty)
	{
		MarkRenderStateDirty();
	}
	return true;
}

bool UInstancedStaticMeshComponent::BatchUpdateInstancesTransforms(int32 StartInstanceIndex, const TArray<FTransform>& NewInstancesTransforms, bool bWorldSpace, bool bMarkRenderStateDirty, bool bTeleport)
{
	(void)bTeleport;
	if (StartInstanceIndex < 0 || StartInstanceIndex + NewInstancesTransforms.Num() > PerInstanceSMData.Num())
	{
		return false;
	}
	TArray<FMatrix> Matrices;
	for (const FTransform& T : NewInstancesTransforms)
	{
		if (!ToComponentSpace(T, bWorldSpace, Matrices.AddDefaulted_GetRef()))
		{
			return false;
		}
	}
	for (int32 i = 0; i < Matrices.Num(); ++i)
	{
		PerInstanceSMData[StartInstanceIndex + i].Transform = Matrices[i];
	}
	OnInstancesChanged();
	if (bMarkRenderStateDirty)
	{
		MarkRenderStateDirty();
	}
	return true;
}

bool UInstancedStaticMeshComponent::RemoveInstance(int32 InstanceIndex)
{
	if (!PerInstanceSMData.IsValidIndex(InstanceIndex))
	{
		return false;
	}
	PerInstanceSMData.RemoveAt(InstanceIndex);
	OnInstancesChanged();
	return true;
}

void UInstancedStaticMeshComponent::ClearInstances()
{
	PerInstanceSMData.Reset();
	OnInstancesChanged();
}

bool UInstancedStaticMeshComponent::GetInstanceTransform(int32 InstanceIndex, FTransform& OutInstanceTransform, bool bWorldSpace) const
{
	if (!PerInstanceSMData.IsValidIndex(InstanceIndex))
	{
		return false;
	}
	OutInstanceTransform = FTransform(PerInstanceSMData[InstanceIndex].Transform);
	if (bWorldSpace)
	{
		OutInstanceTransform = OutInstanceTransform * GetComponentTransform();
	}
	return true;
}

TArray<int32> UInstancedStaticMeshComponent::GetInstancesOverlappingSphere(const FVector& Center, float Radius, bool bSphereInWorldSpace) const
{
	TArray<int32> Result;
	if (StaticMesh == nullptr)
	{
		return Result;
	}
	const FVector LocalCentre = StaticMesh->GetBounds().Origin;
	for (int32 i = 0; i < PerInstanceSMData.Num(); ++i)
	{
		FVector P = FVector(PerInstanceSMData[i].Transform.TransformPosition(LocalCentre));
		if (bSphereInWorldSpace)
		{
			P = GetComponentTransform().TransformPosition(P);
		}
		if (FVector::DistSquared(P, Center) <= double(Radius) * Radius)
		{
			Result.Add(i);
		}
	}
	return Result;
}

void UInstancedStaticMeshComponent::SetCullDistances(int32 StartCullDistance, int32 EndCullDistance)
{
	InstanceStartCullDistance = StartCullDistance;
	InstanceEndCullDistance = EndCullDistance;
	MarkRenderStateDirty();
}

FBoxSphereBounds UInstancedStaticMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	if (StaticMesh == nullptr || StaticMesh->GetNumVertices() == 0 || PerInstanceSMData.Num() == 0)
	{
		return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0);
	}
	const FBox MeshBox = StaticMesh->GetBoundingBox();
	const FMatrix ToWorld = LocalToWorld.ToMatrixWithScale();
	FBox Box(ForceInit);
	for (const FInstancedStaticMeshInstanceData& Instance : PerInstanceSMData)
	{
		Box += MeshBox.TransformBy(Instance.Transform * ToWorld);
	}
	FBoxSphereBounds Result(Box);
	Result.BoxExtent *= BoundsScale;
	Result.SphereRadius *= BoundsScale;
	return Result;
}

bool UInstancedStaticMeshComponent::GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const
{
	(void)bTraceComplex;
	OutGeometry = FPrimitiveCollisionGeometry();
	return false;
}

bool UInstancedStaticMeshComponent::GetInstanceCollisionGeometry(int32 InstanceIndex, bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const
{
	OutGeometry = FPrimitiveCollisionGeometry();
	FTransform Instance;
	// The mesh's own geometry decides the kind; the instance places it.
	FPrimitiveCollisionGeometry Mesh;
	if (!GetInstanceTransform(InstanceIndex, Instance, true) || !UStaticMeshComponent::GetCollisionGeometry(bTraceComplex, Mesh))
	{
		return false;
	}
	if (Mesh.Kind == FPrimitiveCollisionGeometry::EKind::TriangleMesh)
	{
		OutGeometry = FPrimitiveCollisionGeometry::MakeTriangleMesh(Mesh.Mesh, Instance);
		return true;
	}
	if (Mesh.Kind == FPrimitiveCollisionGeometry::EKind::Box && StaticMesh)
	{
		OutGeometry = FPrimitiveCollisionGeometry::MakeBox(StaticMesh->GetBoundingBox(), Instance);
		return true;
	}
	return false;
}

FCollisionShape UInstancedStaticMeshComponent::GetCollisionShape(float Inflation) const
{
	(void)Inflation;
	return FCollisionShape();
}

FPrimitiveSceneProxy* UInstancedStaticMeshComponent::CreateSceneProxy()
{
	ProxyInstancesRevision = InstancesRevision;
	FPrimitiveSceneProxy* Proxy = UStaticMeshComponent::CreateSceneProxy();
	if (Proxy)
	{
		TArray<FMatrix44f> Instances;
		Instances.Reserve(PerInstanceSMData.Num());
		for (const FInstancedStaticMeshInstanceData& Instance : PerInstanceSMData)
		{
			Instances.Add(FMatrix44f(Instance.Transform));
		}
		Proxy->SetInstanceTransforms(MoveTemp(Instances));
	}
	return Proxy;
}

bool UInstancedStaticMeshComponent::IsSceneProxyOutOfDate(const FPrimitiveSceneProxy& Proxy) const
{
	return ProxyInstancesRevision != InstancesRevision || UStaticMeshComponent::IsSceneProxyOutOfDate(Proxy);
}

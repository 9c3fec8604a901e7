#include "SceneNodes/Components/VornicMeshComponent.h"

#include "Data/VornicGeometry.h"
#include "PhysicsEngine/BodySetup.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	bool IsValidGeometry(const TSharedPtr<FVornicGeometry>& Geometry)
	{
		return Geometry.IsValid() && Geometry->IsValidGeometry();
	}
}

bool IVornicMeshComponent::SetSection(int32 Index, const TSharedPtr<FVornicGeometry>& Geometry, bool bEnableCollision)
{
	if (Index < 0 || !IsValidGeometry(Geometry))
	{
		return false;
	}
	if (Index >= MeshSections.Num())
	{
		MeshSections.SetNum(Index + 1);
	}
	FVornicMeshSection& Section = MeshSections[Index];
	Section.Reset();
	Section.Geometry = Geometry;
	Section.bSectionVisible = true;
	Section.bEnableCollision = bEnableCollision;
	return true;
}

bool IVornicMeshComponent::CreateMeshSection(int32 Index, TSharedPtr<FVornicGeometry> Geometry, bool bEnableCollision)
{
	if (!SetSection(Index, Geometry, bEnableCollision))
	{
		return false;
	}
	UpdateMeshComp();
	return true;
}

bool IVornicMeshComponent::CreateMeshSectionWithoutUpate(int32 Index, TSharedPtr<FVornicGeometry> Geometry)
{
	return SetSection(Index, Geometry, true);
}

bool IVornicMeshComponent::UpdateMeshSection(int32 Index, TSharedPtr<FVornicGeometry> Geometry)
{
	if (!MeshSections.IsValidIndex(Index) || !IsValidGeometry(Geometry))
	{
		return false;
	}
	MeshSections[Index].Geometry = Geometry;
	UpdateMeshComp();
	return true;
}

bool IVornicMeshComponent::CopyMeshSection(const FVornicMeshSection& Source)
{
	if (!IsValidGeometry(Source.Geometry))
	{
		return false;
	}
	FVornicMeshSection& Section = MeshSections.AddDefaulted_GetRef();
	Section.Geometry = Source.Geometry;
	Section.bSectionVisible = Source.bSectionVisible;
	Section.bEnableCollision = Source.bEnableCollision;
	return true;
}

FVornicMeshSection* IVornicMeshComponent::GetMeshSection(int32 Index)
{
	return MeshSections.IsValidIndex(Index) ? &MeshSections[Index] : nullptr;
}

const FVornicMeshSection* IVornicMeshComponent::GetMeshSection(int32 Index) const
{
	return MeshSections.IsValidIndex(Index) ? &MeshSections[Index] : nullptr;
}

TSharedPtr<FVornicGeometry> IVornicMeshComponent::GetSectionGeometry(int32 Index) const
{
	const FVornicMeshSection* Section = GetMeshSection(Index);
	return Section ? Section->Geometry : nullptr;
}

FBoxSphereBounds IVornicMeshComponent::GetSectionsLocalBounds() const
{
	FBox Box(ForceInit);
	for (const FVornicMeshSection& Section : MeshSections)
	{
		if (Section.Geometry && Section.Geometry->LocalBox.IsValid)
		{
			Box += Section.Geometry->LocalBox;
		}
	}
	if (!Box.IsValid)
	{
		return FBoxSphereBounds(FVector::ZeroVector, FVector::ZeroVector, 0.0);
	}
	const FVector Extent = Box.GetExtent();
	return FBoxSphereBounds(Box.GetCenter(), Extent, Extent.Size());
}

UBodySetup* IVornicMeshComponent::NewMeshBodySetup(UObject* Owner, bool bTemplate, ECollisionTraceFlag TraceFlag)
{
	UBodySetup* Body = NewObject<UBodySetup>(Owner, NAME_None, bTemplate ? RF_Public : RF_NoFlags);
	Body->BodySetupGuid = FGuid::NewGuid();
	Body->bGenerateMirroredCollision = false;
	Body->bDoubleSidedGeometry = true;
	Body->CollisionTraceFlag = TraceFlag;
	return Body;
}

void IVornicMeshComponent::ResetBodySetupForCooking(UBodySetup* Body, ECollisionTraceFlag TraceFlag)
{
	Body->AggGeom.ConvexElems.Reset();
	Body->CollisionTraceFlag = TraceFlag;
	Body->BodySetupGuid = FGuid::NewGuid();
	Body->InvalidatePhysicsData();
}

#include "SceneNodes/Components/VornicNodeAnchorComponent.h"

#include "SceneNodes/VornicTransformNode.h"

UVornicNodeAnchorComponent::UVornicNodeAnchorComponent()
{
	SetIsReplicated(true);
}

AVornicTransformNode* UVornicNodeAnchorComponent::GetOwnerNode() const
{
	return Cast<AVornicTransformNode>(GetOwner());
}

void UVornicNodeAnchorComponent::CreateAnchor(bool /*bSave*/, bool /*bNotify*/)
{
	const AVornicTransformNode* Owner = GetOwnerNode();
	if (!IsValid(Owner))
	{
		return;
	}
	CreatedAnchorTransform = Owner->GetActorTransform();
	bAnchorCreated = true;
}

void UVornicNodeAnchorComponent::SetOwnerBoundingBoxCenter(FVector Location)
{
	AVornicTransformNode* Owner = GetOwnerNode();
	if (!IsValid(Owner))
	{
		return;
	}
	FVector Origin = FVector::ZeroVector;
	FVector Extent = FVector::ZeroVector;
	Owner->GetActorBounds(false, Origin, Extent, true);
	if (Extent.IsNearlyZero())
	{
		Origin = Owner->GetActorLocation();
	}
	Owner->SetActorLocation(Owner->GetActorLocation() + (Location - Origin));
}

#include "SceneNodes/Components/VornicStaticMeshComponent.h"

#include "SceneNodes/VornicTransformNode.h"

AVornicTransformNode* UVornicStaticMeshComponent::SocketOwner() const
{
	if (GetName().Contains(TEXT("Translucent"), ESearchCase::IgnoreCase))
	{
		return nullptr;
	}
	AVornicTransformNode* Owner = Cast<AVornicTransformNode>(GetOwner());
	return IsValid(Owner) ? Owner : nullptr;
}

bool UVornicStaticMeshComponent::HasAnySockets() const
{
	const AVornicTransformNode* Owner = SocketOwner();
	return Owner && Owner->HasAnySocketsRecursive();
}

void UVornicStaticMeshComponent::QuerySupportedSockets(TArray<FComponentSocketDescription>& OutSockets) const
{
	if (const AVornicTransformNode* Owner = SocketOwner())
	{
		Owner->QuerySupportedSockets(OutSockets);
	}
}

FTransform UVornicStaticMeshComponent::GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace) const
{
	const AVornicTransformNode* Owner = SocketOwner();
	if (!Owner || !Owner->DoesSocketExist(InSocketName))
	{
		return Super::GetSocketTransform(InSocketName, TransformSpace);
	}
	const FTransform World = Owner->GetSocketTransform(InSocketName, RTS_World);
	switch (TransformSpace)
	{
	case RTS_World:
		return World;
	case RTS_Actor:
		return Owner->GetSocketTransform(InSocketName, RTS_Actor);
	default:
		return World.GetRelativeTransform(GetComponentTransform());
	}
}

bool UVornicStaticMeshComponent::DoesSocketExist(FName InSocketName) const
{
	const AVornicTransformNode* Owner = SocketOwner();
	return Owner && Owner->DoesSocketExist(InSocketName);
}

#include "Tools/VornicMeasurementActor.h"

#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "SceneNodes/VornicTransformNode.h"

AVornicMeasurementActor::AVornicMeasurementActor()
{
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("Root")));
}

AVornicMeasurementActor* AVornicMeasurementActor::CreateNewIndicator(UWorld* World, AVornicTransformNode* Node, const FVector& Location,
	IVornicCharacterInterface* /*Character*/)
{
	if (!World || !IsValid(Node))
	{
		return nullptr;
	}
	AVornicMeasurementActor* Indicator = World->SpawnActor<AVornicMeasurementActor>();
	if (!Indicator)
	{
		return nullptr;
	}
	Indicator->AttachToActor(Node, FAttachmentTransformRules::KeepRelativeTransform);
	Indicator->SetActorRelativeLocation(AVornicTransformNode::ToUnrealUnits(Location));
	return Indicator;
}

AVornicMeasurementActor* AVornicMeasurementActor::CreateNewConnector(UWorld* World, AVornicTransformNode* Node, AVornicMeasurementActor* First,
	AVornicMeasurementActor* Second, IVornicCharacterInterface* /*Character*/)
{
	if (!World || !IsValid(Node) || !IsValid(First) || !IsValid(Second))
	{
		return nullptr;
	}
	AVornicMeasurementActor* Connector = World->SpawnActor<AVornicMeasurementActor>();
	if (!Connector)
	{
		return nullptr;
	}
	Connector->bIsConnector = true;
	Connector->StartIndicator = First;
	Connector->EndIndicator = Second;
	Connector->AttachToActor(Node, FAttachmentTransformRules::KeepRelativeTransform);
	Connector->Length = AVornicTransformNode::ToVornicUnits(Second->GetActorLocation() - First->GetActorLocation()).Size();
	return Connector;
}

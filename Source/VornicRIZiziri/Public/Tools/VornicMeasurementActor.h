// A measurement of the scene: end-point indicators on a node and the connector between two of them
// (a linear dimension).
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicMeasurementActor.generated.h"

class AVornicTransformNode;
class IVornicCharacterInterface;
class UWorld;

UCLASS()
class VORNICRIZIZIRI_API AVornicMeasurementActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicMeasurementActor();

	// An end-point indicator attached to the node at the location (document space, in the node's frame).
	static AVornicMeasurementActor* CreateNewIndicator(UWorld* World, AVornicTransformNode* Node, const FVector& Location,
		IVornicCharacterInterface* Character);
	// The connector between two indicators; null when either is missing.
	static AVornicMeasurementActor* CreateNewConnector(UWorld* World, AVornicTransformNode* Node, AVornicMeasurementActor* First,
		AVornicMeasurementActor* Second, IVornicCharacterInterface* Character);

	bool bIsConnector = false;
	UPROPERTY()
	AVornicMeasurementActor* StartIndicator = nullptr;
	UPROPERTY()
	AVornicMeasurementActor* EndIndicator = nullptr;
	// The measured length in document units (connectors).
	double Length = 0.0;
};

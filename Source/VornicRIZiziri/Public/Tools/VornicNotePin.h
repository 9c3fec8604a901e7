// A small coloured sphere that marks where a note sits in the scene.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicNotePin.generated.h"

class UMaterial;
class UMaterialInstanceDynamic;
class UStaticMesh;
class UStaticMeshComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicNotePin : public AActor
{
	GENERATED_BODY()

public:
	AVornicNotePin();

	// One of the four pin tones (the index is taken modulo four).
	static FLinearColor ToneAt(int32 Index);
	void Place(const FVector& Location, const FLinearColor& Colour);

	UPROPERTY()
	UStaticMeshComponent* Mesh = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* Tint = nullptr;
	UPROPERTY()
	UStaticMesh* PinMesh = nullptr;
	UPROPERTY()
	UMaterial* PinMaterial = nullptr;
};

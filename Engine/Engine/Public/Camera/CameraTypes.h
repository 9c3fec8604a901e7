// What a camera sees: location, rotation, field of view and projection, as data.
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "UObject/ObjectMacros.h"
#include "CameraTypes.generated.h"

namespace ECameraProjectionMode
{
	enum Type : int
	{
		Perspective,
		Orthographic,
	};
}

USTRUCT(BlueprintType)
struct ENGINE_API FMinimalViewInfo
{
	GENERATED_BODY()

	UPROPERTY()
	FVector Location = FVector::ZeroVector;
	UPROPERTY()
	FRotator Rotation = FRotator::ZeroRotator;
	// Horizontal field of view in degrees (perspective).
	UPROPERTY()
	float FOV = 90.0f;
	UPROPERTY()
	float OrthoWidth = 512.0f;
	UPROPERTY()
	float OrthoNearClipPlane = 0.0f;
	UPROPERTY()
	float OrthoFarClipPlane = 2097152.0f;
	UPROPERTY()
	float AspectRatio = 1.33333333f;
	UPROPERTY()
	bool bConstrainAspectRatio = false;
	TEnumAsByte<ECameraProjectionMode::Type> ProjectionMode = ECameraProjectionMode::Perspective;
	UPROPERTY()
	float PostProcessBlendWeight = 0.0f;

	bool Equals(const FMinimalViewInfo& Other) const
	{
		return Location == Other.Location && Rotation == Other.Rotation && FOV == Other.FOV && OrthoWidth == Other.OrthoWidth
			&& AspectRatio == Other.AspectRatio && ProjectionMode == Other.ProjectionMode;
	}
};
